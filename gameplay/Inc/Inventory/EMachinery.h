// AEMachinery: a mounted or heavy two-handed weapon. An NPC working it aims
// with the body: two animation channels blend the aim to the left or right
// and up or down towards the target.
#pragma once

#include "gameplay/Inventory/ETwoHandedWeapon.h"

// One set of aim animations; the first name is not read by the aim.
struct FMachineryAimSet
{
	FName Unused, Left, Right, Up, Down;
};

// The channels that carry the sideways and the upward aim.
inline constexpr INT MACHINERY_SideChannel = 6;
inline constexpr INT MACHINERY_UpChannel = 7;

class AEMachinery : public AETwoHandedWeapon
{
	DECLARE_CLASS(AEMachinery, AETwoHandedWeapon, 0, Tessera)
	void StaticConstructor();

	FMachineryAimSet AimSet;
	// Used while the holder's controller has its alternate aim ("bAlternateAim").
	FMachineryAimSet AlternateAimSet;
	// What each aim channel plays now: a channel's sequence is set only when it changes.
	FName AimSequence[2];

	void AimAt(APawn* Pawn, AActor* Target);
	// The sideways (2 y) and upward (z) parts of the unit direction to the target in the pawn's frame.
	static void AimParts(const APawn* Pawn, const FVector& TargetLocation, FLOAT& H, FLOAT& V);
};
