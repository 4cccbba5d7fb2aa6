// AEWeaponAttachment: a small gameplay object that rides on a weapon: a mesh
// part of it, or one of the main gun's attachments, which fire, reload and
// tune the gun's accuracy through the hooks here. The foregrip, which only
// steadies the gun, lives here too.
#pragma once

#include "core/Base/Strings.h"
#include "gameplay/Objects/EGameplayObject.h"

#include <cstddef>

class AEWeapon;
class APawn;
class AController;

class AEWeaponAttachment : public AEGameplayObject
{
	DECLARE_CLASS(AEWeaponAttachment, AEGameplayObject, 0, Tessera)
	void StaticConstructor();

	AEWeapon* Weapon = nullptr;
	FVector AttachOffset;
	FString AttachName;

	// A point the shot should aim at instead of the holder's; false for none.
	virtual UBOOL GetTargetOverride(FVector& Point) { (void)Point; return 0; }
	virtual void Fire();
	virtual void ReloadStep(BYTE Step) { (void)Step; }
	// Tunes the gun's spread values; false when nothing changed.
	virtual UBOOL AdjustAccuracy(FLOAT& BaseSpread, FLOAT& MaxSpread, FLOAT& SpreadRecovery)
	{
		(void)BaseSpread; (void)MaxSpread; (void)SpreadRecovery;
		return 0;
	}

	AController* HolderController() const;
	APawn* HolderPawn() const;
};

// Steadies the gun it is mounted on; firing it does nothing.
class AEForegripAttach : public AEWeaponAttachment
{
	DECLARE_CLASS(AEForegripAttach, AEWeaponAttachment, 0, Tessera)
	void Fire() override {}
	UBOOL AdjustAccuracy(FLOAT& BaseSpread, FLOAT& MaxSpread, FLOAT& SpreadRecovery) override;
};

// The counters and the reload of an attachment that is loaded one cartridge
// at a time (the sniper barrel and the shotgun): TotalAmmo counts the clip too.
struct FCartridgeMagazine
{
	INT ClipAmmo = 0;
	INT ClipCapacity = 0;
	INT TotalAmmo = 0;
	// The word after the counters: the sniper's fire mode, the shotgun's script value.
	INT Extra = 0;
	USound* BeginSound = nullptr;
	USound* ShellSound = nullptr;
	USound* EndSound = nullptr;
	BYTE ReloadState = 0;
};

// A reflected member of an attachment's magazine, for the save and the class defaults.
#define MAGAZINE_MEMBER(Name, Member) TEXT(Name), CPP_PROPERTY_OFFSET(Magazine) + static_cast<INT>(offsetof(FCartridgeMagazine, Member))

// The animations of a cartridge reload on the holder's upper-body channel.
#define RELOAD_BEGIN_ANIM TEXT("ShoGStRlBg2")
#define RELOAD_NEXT_ANIM TEXT("ShoGStRlNt2")
#define RELOAD_END_ANIM TEXT("ShoGStRlEd2")
inline constexpr INT RELOAD_AnimChannel = 7;
// Reload states: begun, more rounds follow, the end animation runs.
enum ECartridgeReloadState : BYTE
{
	CRS_Begun = 0,
	CRS_Continuing = 1,
	CRS_Ending = 2,
};

// Sends Target's script to State through its GotoStateSafe event (no label).
void appGotoStateSafe(AActor* Target, const TCHAR* State);

// One step of a cartridge reload (0 begin, 1 a cartridge goes in, 2 an animation ended) on Part's magazine.
void appCartridgeReloadStep(AEWeaponAttachment* Part, FCartridgeMagazine& Magazine, BYTE Step);
// Whether the holder's controller asks for more rounds (its reload-continue byte, "bReloadContinue").
UBOOL appWantsMoreRounds(AController* C);
