// AEGameplayObjectPickup: a gameplay object a player can take, such as the
// cruise missile's payload; its script half does the taking.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

class AEGameplayObjectPickup : public AEGameplayObject
{
	DECLARE_CLASS(AEGameplayObjectPickup, AEGameplayObject, 0x100000, TesseraGameplay)
};
