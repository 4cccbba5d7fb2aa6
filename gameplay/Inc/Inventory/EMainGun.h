// AEMainGun: the player's two-handed rifle with interchangeable attachments.
// Of the four it may own (foregrip, launcher, sniper barrel, shotgun) two
// are mounted: the active one that the alternate fire uses and a second one
// a swap makes active. A reflex sight is always there; three part actors
// show the mounted attachments' meshes, and a switch animation carries one
// of them to the hand and back while its mesh changes.
#pragma once

#include "gameplay/Inventory/ETwoHandedWeapon.h"

class AEWeaponAttachment;
class AEScopeAttachment;
class AEReflexSightAttach;
class AEForegripAttach;
class AELauncherAttach;
class AESniperAttach;
class AEShotgunAttach;
class UStaticMesh;
struct FCartridgeMagazine;

// The meshes the scope and grip parts show while one attachment kind is active.
struct FAttachmentMeshes
{
	UStaticMesh* ScopeMesh = nullptr;
	UStaticMesh* GripMesh = nullptr;
};

// Attachment kinds, the order of the owned references.
enum EAttachmentKind : BYTE
{
	ATTACH_Foregrip = 0,
	ATTACH_Launcher = 1,
	ATTACH_Sniper = 2,
	ATTACH_Shotgun = 3,
	ATTACH_KindCount = 4,
};

// The ammunition kinds of the common ammunition operations.
enum EMainGunAmmoKind : BYTE
{
	GUNAMMO_Own = 0,
	GUNAMMO_Sniper = 1,
	GUNAMMO_Shotgun = 2,
};

// The parts the switch animation moves, and the bones it carries them to.
enum ESwitchPart : BYTE
{
	SWITCH_Scope = 0,
	SWITCH_Grip = 1,
};
#define MAINGUN_ScopeBone TEXT("tagRifleScope")
#define MAINGUN_GripBone TEXT("tagRifleGrip")
// How far along the gun's x axis the shift part moves away from its rest.
inline constexpr FLOAT MAINGUN_ShiftDistance = 7.3f;

class AEMainGun : public AETwoHandedWeapon
{
	DECLARE_CLASS(AEMainGun, AETwoHandedWeapon, 0, Tessera)
	void StaticConstructor();

	TArray<FAttachmentMeshes> AttachmentMeshes;
	BYTE ActiveIndex = 0;
	BYTE OtherIndex = 0;
	BYTE SwitchPart = 0;
	AEWeaponAttachment* ScopePart = nullptr;
	AEWeaponAttachment* GripPart = nullptr;
	AEWeaponAttachment* ShiftPart = nullptr;
	AEWeaponAttachment* ActiveAttachment = nullptr;
	AEWeaponAttachment* OtherAttachment = nullptr;
	AEReflexSightAttach* ReflexSight = nullptr;
	AEForegripAttach* Foregrip = nullptr;
	AELauncherAttach* Launcher = nullptr;
	AESniperAttach* SniperAttachment = nullptr;
	AEShotgunAttach* ShotgunAttachment = nullptr;

	// --- The weapon's virtuals -------------------------------------------------
	FVector GetTargetPosition() override;
	FVector ApplySpread(const FVector& Direction) override;
	void AltFire() override;
	void NotifyAttachmentFired() override;
	void AddAmmo(BYTE Kind, INT Clips, INT Rounds) override;
	void RemoveAmmo(BYTE Kind, INT Clips, INT Rounds) override;
	void ResetAmmo(BYTE Kind) override;
	void HandleWeaponEvent(BYTE Kind, UBOOL bOn) override;
	UBOOL GetAttachmentAmmo(INT& Clip, INT& Reserve) override;
	void PostBeginPlay() override;
	void OnDestroyActor() override;

	// --- Operations --------------------------------------------------------------
	void RemoveAttachments(UBOOL bForegrip, UBOOL bLauncher, UBOOL bSniper, UBOOL bShotgun);
	void AttachLoadout(UBOOL bForegrip, UBOOL bLauncher, UBOOL bSniper, UBOOL bShotgun);
	void SwapAttachments();
	void PlaceShiftPart(UBOOL bAtRest);
	void UpdateAttachments();
	AEWeaponAttachment* SpawnAttachment(UClass* Class);
	void RecomputeAccuracy();
	// Whether the scope (0) or the grip (1) mesh differs between the second and the active kind.
	UBOOL PartDiffers(BYTE Part);
	void SwitchStep(INT Step);
	// The scope in use, as the gun's script answers GetScope (none without an answer).
	AEScopeAttachment* GetScope();
	// The owned attachment's kind, INDEX_NONE for one the gun does not own.
	INT KindOf(const AEWeaponAttachment* A) const;

private:
	FCartridgeMagazine* MagazineOf(BYTE Kind);
};
