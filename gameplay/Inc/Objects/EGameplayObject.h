// AEGameplayObject: the native half of every gameplay object, inventory item
// and weapon: delayed destruction, derived velocity, hit points and damage
// stages, power, the enabled switch and the object events that reach the AI
// through the level information's patterns.
#pragma once

#include "engine/Level/Actor.h"
#include "engine/Level/ActorRecords.h"
#include "gameplay/Objects/GameplayRecords.h"

class APawn;
class AController;
struct FPawnAttachment;
class UExplosionComponent;
class USound;

enum EGameplayObjectFlags : DWORD
{
	GOF_HurtOnImpact = 0x1,
	GOF_DropInteractionOnStage = 0x2,
};

enum EGameplayLockStepFlags : DWORD
{
	GLF_LockStepCheck = 0x1,
	GLF_Running = 0x2,
};

enum EGameplayStateFlags : DWORD
{
	GSF_Enabled = 0x1,
};

enum EGameplayEffectFlags : BYTE
{
	GEF_ExplosionEffectPending = 0x1,
	GEF_AlwaysPerceived = 0x2,
};

enum EGameplayDamageFlags : DWORD
{
	GDF_Destructible = 0x01,
	GDF_ShatterOnImpact = 0x02,
	GDF_QuietDamage = 0x04,
	GDF_LoudDamage = 0x10,
	GDF_Untouched = 0x20,
};

enum EGameplaySoundFlags : BYTE
{
	GSNF_KeepAmbientWhenDisabled = 0x01,
	GSNF_AltHardImpact = 0x02,
};

enum EGameplayObjectFlags2 : BYTE
{
	GOF2_AlwaysHollywood = 0x01,
	GOF2_DamagePriority = 0x04,
	GOF2_NoUsePriority = 0x10,
};

// The actor flags this class reads or sets.
enum EGameplayActorFlags : DWORD
{
	GAF1_InFlight = 0x80000000,        // in ActorFlags1: thrown and still able to hurt what it meets
	GAF2_HurtsInFlight = 0x00010000,   // in ActorFlags2: hurts the pawns it bumps while flying
	GAF2_BumpVictim = 0x00000004,      // in ActorFlags2: hurt by any falling object that bumps into it
	GAF3_DerivedVelocity = 0x00040000, // in ActorFlags3: velocity follows the moves
	GAF3_Disabled = 0x00000200,        // in ActorFlags3
	GAF4_PhysicsKitObject = 0x00000080, // in ActorFlags4: simulated by the physics kit
};

// Entries of the level's priority list that the AI scans.
enum EGameplayPriority : BYTE
{
	GPR_Disabled = 60,
	GPR_DisabledLight = 81,
	GPR_Used = 82,
	GPR_Damaged = 92,
};

// Interaction codes NotifyInteraction reads and object-event codes it reports.
enum
{
	GOE_Disabled = 3,
	GOE_InteractionStarted = 8,
	GOE_InteractionEnded = 9,
	GOE_InteractionStopped = 11,
	GHR_HackFailed = 5,
	GHR_HackSucceeded = 6,
};

class AEGameplayObject : public AActor
{
	DECLARE_CLASS(AEGameplayObject, AActor, 0, Tessera)
	void StaticConstructor();

	FVector OldLocation;
	FLOAT BounceFactor = 0.f;
	DWORD ObjectFlags = 0;
	DWORD LockStepFlags = 0;
	BYTE InteractionState = 0;
	BYTE ObjectKind = 0;
	BYTE HackLevel = 0;
	DWORD StateFlags = 0;
	// The light list the level's lighting query last handed the object, under its key.
	INT LightingCacheKey = 0;
	TArray<INT> LightingCache;
	AEGameplayObject* PowerSource = nullptr;
	BYTE EffectFlags = 0;
	UClass* CompanionClass = nullptr;
	UClass* ExplosionEffectClass = nullptr;
	FLOAT ImpactLoudness = 0.f;
	DWORD DamageFlags = 0;
	INT HitPoints = 0;
	INT InitialHitPoints = 0;
	TArray<FDamageMesh> DamageMeshes;
	TArray<FDamageEffect> DamageEffects;
	UExplosionComponent* Explosion = nullptr;
	// One sound per damage stage; without them DamageSound sounds on every hit.
	TArray<USound*> DamageSounds;
	USound* DamageSound = nullptr;
	// The sounds of a thrown object's impacts, by the surface it lands on.
	USound* ImpactSound = nullptr;
	BYTE SoundFlags = 0;
	USound* HardImpactSoundAlt = nullptr;
	USound* HardImpactSound = nullptr;
	USound* WaterImpactSound = nullptr;
	FLOAT DestructTimer = 0.f;
	FLOAT DamagePercent = 0.f;
	TArray<FObjectEvent> ObjectEvents;
	BYTE ObjectFlags2 = 0;
	FName NavigationTag;
	INT NavigationTagDone = 0;
	AActor* InteractionZone = nullptr;

	// --- Actor overrides ------------------------------------------------------
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostBeginPlay() override;
	void OnDestroyActor() override;
	FLOAT GetOpenness() override { return HitPoints > 0 ? 1.f : 0.f; }
	FLOAT GetVisibility() override { return GetVisibilityAt(Location); }
	// The viewer's view of the target point, then, asked to, its light by the
	// object's notice priority and the viewer's vision, then the line of sight.
	INT IsUnseenBy(AActor* Viewer, INT Sample, UBOOL bCheckLight) override;
	// The actor's answer; a seen object also lists the meshes of its damage stages.
	UBOOL CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask) override;
	void StoreLightCache(INT Key, const TArray<INT>& List);
	// A falling object hurts what it bumps into by its mass and speed.
	void ProcessBump(AActor* Other) override;
	// The object's base, when it takes every bump, is shoved by Force.
	void PushBase(const FVector& Force);
	void ProcessLanded(const FVector& HitNormal, AActor* HitActor, FLOAT RemainingTime, INT Iterations) override;
	// A thrown object bounces off what it hits (never faster than 2000) and
	// comes to rest on a floor it meets slowly.
	void ProcessHitWall(const FVector& HitNormal, AActor* Wall) override;
	// A physics-kit object takes the kit's physics mode and, unless its body is
	// not simulated, is woken and pushed at Point (through its centre for a zero point).
	void ApplyImpulse(INT A, INT B, const FVector& Impulse, const FVector& Point, INT C, INT D) override;
	// The body came to rest in the physics world.
	void HkBodyDeactivated() override;
	// A new contact of the body: the object hears of the actor it touched
	// ("PhyskitBump"), and its impact sound plays once on the first hard one.
	void HkContactPointAdded(const struct KitContactEvent& Event) override;

	// --- The object's own virtuals ---------------------------------------------
	virtual UObject* GetControlledObject() { return nullptr; }
	// The level's light (0..255) at Point.
	virtual FLOAT GetVisibilityAt(const FVector& Point);
	virtual void SetupObject() {}
	virtual void ProcessDamage(INT Damage, BYTE DamageKind, const FVector& HitLocation, const FVector& Momentum);
	// Damage reaches an object as the script event "TakeDamage"; an object
	// whose class has no script of its own takes it through ProcessDamage, as
	// the script classes' handlers do.
	void DeliverEvent(FName Event, void* Parms) override;
	virtual void SetDisabled(UBOOL bDisable);
	virtual void eventDestructed();
	virtual void AffectBlastVictim(AActor* Victim, FLOAT Distance, const FVector& Direction)
	{
		(void)Victim;
		(void)Distance;
		(void)Direction;
	}
	// Powered when no source is set, else exactly when the source says it is, so
	// every source along a chain is asked and one with its own switch (a power
	// box) decides for those behind it. A chain that loops back to an object
	// still being asked answers unpowered instead of following it for ever.
	virtual UBOOL IsPowered();
	// A powered object whose kept sound did not come back with a saved game
	// is no longer running.
	void NotifyKeptSoundRefused() override;
	void eventPhyskitBump(AActor* Other, FLOAT Speed, const FVector& Position);
	virtual void eventSetPower(UBOOL bOn, INT Param);
	virtual void NotifyInteraction(INT Code, AController* User);
	virtual void NotifyInteractionStop(AController* User);
	virtual void OnHackResult(INT Code, AController* User);
	// Carried by Pawn on the record's bone, without offset, showing the record's
	// static mesh when it names one. Only the carried kinds 2 and 3 keep their collision.
	virtual void AttachToPawn(APawn* Pawn, const FPawnAttachment& Info);
	// Where a device's close-up copy sits relative to the pawn in a split-screen
	// co-operative game; the devices that show one fill it.
	virtual void GetCoopViewPlacement(FVector& RelativeLocation, FRotator& RelativeRotation)
	{
		(void)RelativeLocation;
		(void)RelativeRotation;
	}
	// The centre of the collision primitive's box, else the location.
	virtual FVector GetTargetPoint();

	// --- Operations for the other gameplay classes -----------------------------
	// Sends the pattern event of every entry of ObjectEvents for Code; a failed
	// condition ends the walk, a fired once-only entry is removed.
	void NotifyObjectEvent(INT Code, APawn* User);
	void SendMessageToOwner(BYTE Code, AActor* Sender);
	void ShatterOnImpact(AActor* Other, const FVector& HitNormal);
	void Explode();
	BYTE GetAIFlags();
	BYTE GetAIFlagsPowered();
	UBOOL IsInPriorityList() const { return PriorityByte != 0; }
	UBOOL IsEnabled() const { return (StateFlags & GSF_Enabled) != 0; }
	UBOOL IsDestructible() const { return (DamageFlags & GDF_Destructible) != 0; }
	// Of the level's player controllers, the one whose pawn is nearest to Point
	// (the earlier one on a tie); none without a player with a pawn.
	static AController* FindNearestPlayer(ULevel* InLevel, const FVector& Point);
	// Whether Pawn belongs to one of the level's player controllers.
	static UBOOL IsPlayerPawn(ULevel* InLevel, APawn* Pawn);
	// The AI noise radius of a loudness: x5 up to 40, x10 up to 80, x20 above.
	static FLOAT NoiseRadius(FLOAT Loudness);
	// An AI noise of Kind, as far as Loudness carries, at the object and
	// instigated by its instigator.
	void MakeObjectNoise(FLOAT Loudness, BYTE Kind);
	// The surface type under an impact: what the line through the object
	// along the hit normal meets tells it (0 when it meets nothing).
	BYTE TraceSurfaceType(const FVector& HitNormal);
	// The AI noise of an impact that sounded on a surface (some surfaces, and
	// thrown ammunition on the hard ones, make none).
	void MakeImpactNoise(USound* Sound, INT Surface);

	// Events raised on the object.
	void eventReceiveMessage(AActor* Sender, BYTE Code);
	UBOOL eventExplodeAtTheEnd();
	UBOOL eventIsDisruptorActive(INT Param);
	void eventSpawnWaveBlasts();
	void eventStoppedMoving();
	FRotator eventGetStillRotation(const FVector& HitNormal);

protected:
	BYTE InteractionStateAIFlags() const;
	// The effect walk of a hit: every entry at or below the damage percentage.
	void FireDamageEffects(BYTE DamageKind, const FVector& HitLocation, const FVector& Momentum);
	// The damage stage of a hit: the entry nearest below the damage percentage
	// (its index, or INDEX_NONE when none applies yet).
	INT ChooseDamageStage();
	// The hit's sound: the stage's, or DamageSound with the noise a player's hit makes.
	void PlayStageSound(INT Stage);
	void PlayDamageSound();

public:
	// Where an NPC stands and faces to use the object.
	FInteractionRecord InteractionRecord;
	FInteractionRecord* GetInteractionRecord() override { return &InteractionRecord; }

private:
	// Set while this object waits for its source's answer: meeting it again
	// means the chain came round in a loop.
	UBOOL bAskingPowerSource = 0;
};

// Lists Mesh once when it has something to draw; answers whether a mesh was given at all.
UBOOL appGatherResource(UStaticMesh* Mesh, TArray<UStaticMesh*>& List);
