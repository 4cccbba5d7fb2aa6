// AEShoulderChargeInteraction: a charge set while standing on the partner's
// shoulders. Placing is offered only up there; once placed, only the player
// who placed it may set it off, back on his feet.
#pragma once

#include "gameplay/Objects/PlaceableCharge.h"

class AEShoulderChargeInteraction : public AEChargeInteraction
{
	DECLARE_CLASS(AEShoulderChargeInteraction, AEChargeInteraction, 0, TesseraGameplay)
	void StaticConstructor();

	AController* PlacingController = nullptr;

	UBOOL IsReachable() override;
	void InitInteract(AController* User, BYTE Kind) override;
	void StopInteract(AController* User) override;
};
