// The thrown and launched ammunition that reacts on its own: the shock dart
// that takes half of what it hits, the sticky camera that sticks where it
// lands or falls off, the impact ring that knocks people down, and the
// grenades (flash, fragmentation, gas, smoke) whose timing is script's.
#pragma once

#include "gameplay/Inventory/ESecondaryAmmo.h"

class USound;

enum EStickyCameraFlags : DWORD
{
	SCAM_OddPlacement = 0x8,
	// Its link rests: set while its picture is live, cleared while the camera screen connects or disconnects.
	SCAM_LinkIdle = 0x4,
};

class AEShockDart : public AESecondaryAmmo
{
	DECLARE_CLASS(AEShockDart, AESecondaryAmmo, 0, TesseraGameplay)
	USound* ShockSound = nullptr;
	UBOOL HandleContact(const FVector& Direction, const FVector& HitNormal, UBOOL bMissed, AActor* HitActor) override;
	// Half of what the actor has left: a pawn's health, a gameplay object's hit points.
	static INT DamageFor(AActor* HitActor);
};

class AEStickyCamera : public AESecondaryAmmo
{
	DECLARE_CLASS(AEStickyCamera, AESecondaryAmmo, 0, TesseraGameplay)
	DWORD CameraFlags = 0;
	UBOOL IsOddlyPlaced() const { return (CameraFlags & SCAM_OddPlacement) != 0; }
	UBOOL HandleContact(const FVector& Direction, const FVector& HitNormal, UBOOL bMissed, AActor* HitActor) override;
	void ProcessHitWall(const FVector& HitNormal, AActor* Wall) override;
	// Whether the camera can stick to HitActor: no pawn on its chain of bases, nor another camera.
	static UBOOL CanStickTo(AActor* HitActor);
	// Unseen as any object is, and also from beyond 300 units when its priority is 'D'.
	INT IsUnseenBy(AActor* Viewer, INT Sample, UBOOL bCheckLight) override;
};

class AEImpactRing : public AESecondaryAmmo
{
	DECLARE_CLASS(AEImpactRing, AESecondaryAmmo, 0, TesseraGameplay)
	INT RingScriptValue = 0; // script's
	USound* HitSound = nullptr;
	DWORD RingFlags = 0; // bit 0: the hit sound has played
	void ProcessBump(AActor* Other) override;
	// The damage type and bone code a knock on a pawn's bone code gives.
	static void KnockOf(INT BoneCode, BYTE& DamageType, INT& Bone);
};

class AEGazGrenade : public AESecondaryAmmo
{
	DECLARE_CLASS(AEGazGrenade, AESecondaryAmmo, 0, TesseraGameplay)
};

class AEFlashGrenade : public AEInventoryItem
{
	DECLARE_CLASS(AEFlashGrenade, AEInventoryItem, 0, TesseraGameplay)
	void StaticConstructor();
	FLOAT FlashCloseRange = 0.f;
	FLOAT FlashCone = 0.f; // degrees
	FLOAT FlashMin = 0.f;
	FLOAT FlashMax = 0.f;
	void AffectBlastVictim(AActor* Victim, FLOAT Distance, const FVector& Direction) override;
	// How strongly a flash seen at Angle degrees off the victim's facing from Distance blinds.
	FLOAT StrengthAt(FLOAT Angle, FLOAT Distance) const;
};

class AEFragGrenade : public AEInventoryItem
{
	DECLARE_CLASS(AEFragGrenade, AEInventoryItem, 0, TesseraGameplay)
};

class AESmokeGrenade : public AEInventoryItem
{
	DECLARE_CLASS(AESmokeGrenade, AEInventoryItem, 0, TesseraGameplay)
	INT SmokeScriptValue = 0; // script's
	AActor* SmokeBlocker = nullptr;
	FLOAT SmokeRadius = 0.f;
	FLOAT SmokeRadiusScale = 0.f;

	// Whether the smoke hides itself from Viewer, one test point at a time:
	// 0 seen, 1 hidden, 2 ask again with point Point + 1 (the last point never answers 2).
	INT IsUnseenBy(AActor* Viewer, INT Point, UBOOL bCheckLight) override;
	// Test point Point (0..8) around the smoke, before the trace that may pull it in.
	FVector TestPoint(INT Point) const;
};

// The smoke's test points: the top, the four sides, the cube's four upper corners.
inline constexpr INT SMOKE_TestPoints = 9;
// A sticky camera of this priority is unseen from beyond 300 units.
inline constexpr BYTE STICKYCAM_FarHiddenPriority = 'D';
inline constexpr FLOAT STICKYCAM_HiddenBeyond = 300.f;
inline constexpr BYTE SMOKE_PlainTestPriority = '^';
// The trace that brings a test point in to where the level stops it.
inline constexpr DWORD SMOKE_PointTraceFlags = 0x20007;

// A ring faster than this knocks a pawn it bumps.
inline constexpr FLOAT IMPACTRING_KnockSpeed = 1000.f;
// The damage types of a dart's shock and of a ring's knock on the upper body.
inline constexpr BYTE DAMAGE_Shock = 4;
inline constexpr BYTE DAMAGE_Knock = 5;
