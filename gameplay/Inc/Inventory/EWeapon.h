// AEWeapon: the native half of every firearm: the ammunition counters, the
// fire modes, the spread that the holder's movement and shots widen, and the
// hitscan shot that hits, damages and passes through what it meets.
#pragma once

#include "gameplay/Inventory/EInventoryItem.h"

class APawn;
class UMaterial;
class UStaticMesh;
class USound;
class AEMuzzleFlash;
class AEWeaponAttachment;

// One fire mode: only the low byte of DamageType reaches TakeDamage.
struct FFireMode
{
	INT DamageType = 0;
	INT Damage = 0;
	INT Momentum = 0;
};

// The parameter block of the script event TakeDamage a shot raises.
struct FShotDamageParms
{
	INT Damage = 0;
	APawn* Instigator = nullptr;
	FVector HitLocation;
	FVector HitNormal;
	FVector Momentum;
	BYTE DamageType = 0;
	FName HitBone;
};

enum EWeaponFlags : DWORD
{
	WF_UpdateAccuracy = 0x1,
	WF_AccuracyActive = 0x1, // in AccuracyFlags
	WF_JustFired = 0x1,      // in FireFlags
};

// Strong shots scatter less when they leave what they passed through.
constexpr INT WEAPON_StrongShotDamage = 1500;
constexpr INT WEAPON_WeakExitSpread = 1250;
constexpr INT WEAPON_StrongExitSpread = 250;
// The axis value a held movement key gives with the default bindings ("Speed=+300.0").
constexpr FLOAT WEAPON_FullMoveInput = 300.f;
// The hit reaction a player's shot leaves on a pawn: heavy above this damage.
constexpr INT WEAPON_HeavyHitDamage = 500;
constexpr BYTE WEAPON_HitReaction = 2;
constexpr BYTE WEAPON_HeavyHitReaction = 3;
// What an NPC's prepared shot marked as forced does to the player.
constexpr FLOAT WEAPON_ForcedDamage = 20.f;
// A shot passes through at most this many actors.
constexpr INT WEAPON_MaxPenetrations = 2;
// The hit actor's answer on the shot's channel that lets a shot pass: through
// its collision primitive, or through its static mesh.
constexpr BYTE WEAPON_PassThroughPrimitive = 3;
constexpr BYTE WEAPON_PassThroughStaticMesh = 4;
// How often a player remarks on a shot into the walls, and the slot the remark plays in.
constexpr FLOAT WEAPON_RemarkChance = 0.2f;
constexpr BYTE WEAPON_RemarkSlot = 1;

// Counters saturate instead of wrapping: clips times capacity, or a count
// from a stored record, can pass the integer's range.
INT appSaturatingAdd(INT A, long long B);
// What AddAmmo and RemoveAmmo move: whole clips when any are named, else rounds.
long long appAmmoAmount(INT Clips, INT Rounds, INT Capacity);
// Moves a carried count by an amount of either sign. A count below nothing
// would travel and be saved as a debt, and a clip may never hold more than
// is carried.
void appChangeAmmo(INT& Total, INT& Clip, long long By);

class AEWeapon : public AEInventoryItem
{
	DECLARE_CLASS(AEWeapon, AEInventoryItem, 0, Tessera)
	void StaticConstructor();

	TArray<FFireMode> FireModes;
	INT ClipAmmo = 0;
	INT ClipCapacity = 0;
	INT Ammo = 0;
	BYTE FireModeIndex = 0;
	FVector LastHitLocation;
	UMaterial* LastHitMaterial = nullptr;
	// What the last shot's first segment hit (none for a miss); a shot's own matter, never saved.
	AActor* LastHitActor = nullptr;
	INT ShotsToFire = 0;
	INT Range = 0;
	USound* NearMissSound = nullptr;
	USound* AltFireSound = nullptr;
	AEMuzzleFlash* MuzzleFlash = nullptr;
	FVector MuzzleOffset;
	UStaticMesh* MuzzleFlashMesh = nullptr;
	AEWeaponAttachment* WeaponPart = nullptr;
	UStaticMesh* WeaponPartMesh = nullptr;
	FVector WeaponPartOffset;
	DWORD WeaponFlags = 0;
	DWORD AccuracyFlags = 0;
	FLOAT MaxSpread = 0.f;
	FLOAT SpreadRecovery = 0.f;
	FLOAT BaseSpread = 0.f;
	FLOAT TargetSpread = 0.f;
	FLOAT CurrentSpread = 0.f;
	FLOAT EffectiveSpread = 0.f;
	DWORD FireFlags = 0;
	// Where an NPC holder last aimed it; a shot's own matter, never saved.
	FVector AimPoint{0.f, 0.f, 0.f};

	// --- The weapon's own virtuals ------------------------------------------------
	virtual FVector GetFireStart();
	virtual FVector GetTargetPosition();
	virtual FVector ApplySpread(const FVector& Direction);
	virtual void AltFire() {}
	virtual void NotifyAttachmentFired() {}
	virtual void AddAmmo(BYTE Kind, INT Clips, INT Rounds);
	virtual void RemoveAmmo(BYTE Kind, INT Clips, INT Rounds);
	virtual void ResetAmmo(BYTE Kind);
	virtual void HandleWeaponEvent(BYTE Kind, UBOOL bOn) { (void)Kind; (void)bOn; }
	virtual UBOOL GetAmmo(INT& Clip, INT& Total)
	{
		Clip = ClipAmmo;
		Total = Ammo;
		return 1;
	}
	virtual UBOOL GetAttachmentAmmo(INT& Clip, INT& Reserve) { (void)Clip; (void)Reserve; return 0; }
	// Where the impact actor goes; the wall hit's own code takes it from there.
	virtual void SpawnWallHit(AActor* HitActor, const FVector& HitLocation, const FVector& HitNormal, const FVector& Direction,
		UMaterial* Material, UBOOL bNoOwner);

	// --- Actor overrides ------------------------------------------------------------
	// The accuracy step of a player's weapon, while script keeps both accuracy flags set.
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	// The weapon part joins the weapon, and the muzzle flash is made ready.
	void PostBeginPlay() override;
	// Script puts the attachment Part back on the weapon at Offset.
	void eventResetAttachment(AEWeaponAttachment* Part, const FVector& Offset);
	// The weapon part goes with the weapon; the muzzle flash is the level's.
	void OnDestroyActor() override;
	// An NPC pulls the trigger through the script event "Fire": a weapon class
	// without script of its own fires one shot natively.
	void DeliverEvent(FName Event, void* Parms) override;

	// --- Operations ---------------------------------------------------------------
	// Spawns the muzzle flash a weapon with a muzzle lacks, and tells it where it sits.
	void UpdateMuzzleFlash();
	// --- What a shot tells the characters it passes (ShotRules.cpp) ------------------
	static UBOOL IsNpcPawn(const AActor* A);
	// NPCs whose heads the segment from Start to End passes within reach, in their own zone, hear it
	// whizz by: those the NPC shooter knows, or (for a player's shot) every NPC of the level.
	void WarnOfNearMiss(APawn* Shooter, const FVector& Start, const FVector& End, UBOOL bNpcShooter);
	// Whether an NPC's shot at Hit goes on: a pawn it neither knows nor fights only as a human
	// shield or a carried body, whose penetration the shot then loses most of.
	UBOOL PassesFriendlyFire(APawn* Shooter, AActor* Hit, FFireMode& FireMode, UBOOL& bShieldHit);
	// The players an NPC's bullet passes close by, far from the shooter, hear it.
	void PlayNearMissSounds(APawn* Shooter, const FVector& Start, const FVector& End);
	// Now and then a player remarks on a shot of theirs into the walls, unless the map is
	// co-operative or the level's music holds the remarks back.
	void PlayShotRemark(AActor* Hit);
	// A shot inside a game volume sets off the volume's effect where the weapon is.
	void TriggerHoldersVolume();
	// Whether a player could see the weapon: its holder is the player, or it lies in front of one.
	UBOOL IsSeenByPlayer() const;
	APawn* HolderPawn() const;
	UBOOL IsPlayerHeld() const;
	// One shot of the current fire mode; false when nothing was fired.
	UBOOL Fire();
	void FillClip();
	// One segment of a shot from Start to End; Depth counts the actors passed through.
	// An NPC holder's prepared shot stands in for the trace once and gives its damage.
	void TraceShot(APawn* Instigator, const FVector& End, const FVector& Start, FFireMode FireMode, INT Depth);
	// The accuracy step of one frame for a player's weapon (the movement input, 0..1, and the stance).
	void UpdateAccuracy(FLOAT DeltaTime, FLOAT MoveInput, UBOOL bReloading, UBOOL bCrouched, UBOOL bStanceChanged,
		FLOAT SpeedFactor, UBOOL bAimHelp);
	// The cone's whole angle in degrees for the spread now.
	INT SpreadCone() const;
	// A direction drawn at random in a cone of Cone degrees around Direction.
	FVector ConeDirection(const FVector& Direction, INT Cone);

	// Whether the shot being traced was prepared by the holder's controller (its damage counts).
	UBOOL bShotPrepared = 0;
	// The holder's crouch when the accuracy last looked: a change of stance widens the spread.
	UBOOL bHolderWasCrouched = 0;

	// The seeded draw of the cones and rolls: one weapon's shots repeat exactly.
	DWORD RandomSeed = 0x2545F491u;
	FLOAT NextRandom();
};
