// What an NPC's shoot goal knows of the weapon in its pawn's hand. Weapons are
// the gameplay module's, which sits above the AI: it installs the reader of
// its own weapons here. Until one is installed no item is a weapon an NPC can
// fire, and a shoot goal fails as it would for an unarmed NPC.
#pragma once

#include "core/Base/Names.h"
#include "core/Math/Vector.h"

class AActor;
class APawn;

// Bits of FNpcWeaponView::Flags.
enum ENpcWeaponFlags : DWORD
{
	NWF_Automatic = 0x2,
	NWF_SingleShot = 0x4,
};

struct FNpcWeaponView
{
	INT ClipAmmo = 0;
	DWORD Flags = 0;
	FLOAT Range = 0.f;
	FVector Muzzle{0.f, 0.f, 0.f};
	// The unit direction the barrel points.
	FVector Facing{1.f, 0.f, 0.f};
	// In its firing state with its refire timer not yet run out within this frame.
	UBOOL bRefiring = 0;
	// What one shot of its fire mode does: a shot the controller works out carries it to the weapon.
	FLOAT Damage = 0.f;
	// How far the weapon reaches out in front of the hand that holds it.
	FLOAT Length = 0.f;
	// The point its holder last aimed it at.
	FVector AimPoint{0.f, 0.f, 0.f};
};

class FNpcWeaponLink
{
public:
	virtual ~FNpcWeaponLink() = default;
	// False for an item that is no weapon.
	virtual UBOOL Read(AActor* Item, FLOAT DeltaSeconds, FNpcWeaponView& Out) = 0;
	// The clip is filled from what the weapon carries besides.
	virtual void RefillClip(AActor* Item) = 0;
	virtual void SetFireMode(AActor* Item, BYTE Mode) = 0;
	// The weapon keeps the point its holder aims it at.
	virtual void SetAimPoint(AActor* Item, const FVector& Point)
	{
		(void)Item;
		(void)Point;
	}
	// A mounted or heavy weapon its user works with the whole body: the
	// animation the user plays at it; false for any other item.
	virtual UBOOL ReadMachinery(AActor* Item, FName& UserAnim)
	{
		(void)Item;
		(void)UserAnim;
		return 0;
	}
	// The machinery turns its user's arms toward Target.
	virtual void AimMachinery(AActor* Item, APawn* User, AActor* Target)
	{
		(void)Item;
		(void)User;
		(void)Target;
	}
};

// The one reader of the game's weapons; none uninstalls it.
void appSetNpcWeaponLink(FNpcWeaponLink* Link);
FNpcWeaponLink* appNpcWeaponLink();
