// The confirmation of a device whose two sides two players work: with a
// headset each the partners talk it through and each side confirms on its own;
// without, a player with a valid selection first tells his partner he is
// ready, and once both are the two sides confirm together.
#pragma once

#include "core/Base/CoreTypes.h"

#include <functional>

class AController;

// The side of User confirms; bValid and bPartnerValid say whether his and his
// partner's selections are the ones asked. The partner's readiness may be
// older than his selection (it travels over the network): both sides are
// confirmed together only while both selections are right.
void appConfirmCoopDevice(AController* User, UBOOL bValid, UBOOL bPartnerValid, const std::function<void()>& ConfirmOwnSide,
	const std::function<void()>& ConfirmBothSides);
