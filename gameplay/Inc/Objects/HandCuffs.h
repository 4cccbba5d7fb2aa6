// AEHandCuffs: handcuffs a player picks open with the lock-picking rig; they
// carry only the lock the rig is given.
#pragma once

#include "gameplay/Objects/EPickLockSystem.h"

class AEHandCuffs : public AEGameplayObject
{
	DECLARE_CLASS(AEHandCuffs, AEGameplayObject, 0, TesseraGameplay)
	void StaticConstructor();

	INT LockValues[PICK_LOCK_VALUE_COUNT] = {};
};
