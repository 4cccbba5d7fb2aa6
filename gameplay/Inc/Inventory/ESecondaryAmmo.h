// AESecondaryAmmo: thrown or launched ammunition, which the inventory keeps
// ready beside the item in the hand instead of in it. The launcher fires it
// straight (it lands where the line meets something) or throws it.
#pragma once

#include "gameplay/Inventory/EInventoryItem.h"

enum ELaunchKind : BYTE
{
	LAUNCH_Straight = 0,
	LAUNCH_Thrown = 1,
};

class AESecondaryAmmo : public AEInventoryItem
{
	DECLARE_CLASS(AESecondaryAmmo, AEInventoryItem, 0, Tessera)
	void StaticConstructor();

	INT AmmoScriptValue = 0; // script's
	BYTE LaunchKind = LAUNCH_Straight;

	// Straight-fired ammunition has landed; false lets the launcher raise AmmoContact.
	// The round shows again wherever it lands.
	virtual UBOOL HandleContact(const FVector& Direction, const FVector& HitNormal, UBOOL bMissed, AActor* HitActor);
};
