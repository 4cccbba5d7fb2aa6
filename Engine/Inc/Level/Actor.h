// AActor: the base of everything placed in a map or spawned into a level. The
// reflected members below are the stored layout that script class defaults
// and packages fill; their order must not change.
#pragma once

#include "core/Object/UnObject.h"
#include "core/Object/UnClass.h"
#include "core/Math/Vector.h"
#include "core/Math/Rotator.h"
#include "core/Math/Coords.h"
#include "core/Math/Matrix.h"
#include "core/Math/CheckResult.h"
#include "core/Math/TimedBlend.h"
#include "engine/World/PointRegion.h"
#include "engine/Level/ActorFlags.h"

class ULevel;
class ALevelInfo;
class APawn;
class APhysicsVolume;
class AWindEmitter;
class UWindMaker;
class UMeshInstance;
struct FSequenceStartEntry;
class UMesh;
class UStaticMesh;
class UStaticMeshInstance;
struct FStaticMeshLightEntry;
struct FColor;
class UModel;
class UMaterial;
class UTexture;
class UPrimitive;
struct FRotationParams;
struct FZoneMask;
struct FBox;
struct FAnimOwner;

// A render item shared between actors; the last release deletes it.
struct FActorRenderItem
{
	INT RefCount = 1;
	virtual ~FActorRenderItem() = default;
};

// One queued wetness state to blend to after the current fade.
// A surface as a shot meets it: its penetration kind (1-4: what it takes to
// pass, other kinds stop every shot) and its surface type.
struct FPenetrationSurface
{
	INT Kind = 0;
	INT SurfaceType = 0;
};

// A request to switch an actor to one of its states: the state's key and four values.
struct FStateRequest
{
	INT Key = 0;
	INT Values[4] = {0, 0, 0, 0};
};

struct FWetnessStep
{
	BYTE State = 0;
	FLOAT Duration = 0.f;
};

class USound;

// What a pawn's foot placement feeds: each foot from the floor under it, the
// hips and the hand toward their records' places, and the feet's heights
// kept relative to the record's reference height.
enum EFootPlacementFlags : DWORD
{
	FOOTPLACE_FootA = 0x1,
	FOOTPLACE_FootB = 0x2,
	FOOTPLACE_Hips = 0x4,
	FOOTPLACE_Hand = 0x8,
	FOOTPLACE_KeepHeight = 0x10,
	FOOTPLACE_AtPosition = 0x40,
};

class AActor : public UObject
{
	DECLARE_BASE_CLASS(AActor, UObject, 0, Engine)
	void StaticConstructor();

	// --- Reflected members (stored layout) ------------------------------------
	DWORD ActorFlags1 = 0;
	DWORD ActorFlags2 = 0;
	DWORD ActorFlags3 = 0;
	DWORD ActorFlags4 = 0;
	TArray<AActor*> VisibilityRelatives;
	BYTE Physics = 0;
	BYTE DrawType = 0;
	BYTE SoundVolumeLine = 0;
	FLOAT LastRenderTime = 0.f;
	FLOAT TimerRate = 0.f;
	FLOAT TimerCounter = 0.f;
	FLOAT LifeSpan = 0.f;
	UMeshInstance* MeshInstance = nullptr;
	// The saved animation state of a skeletal instance, until the next instance takes it over.
	UObject* AnimSnapshot = nullptr;
	AActor* Owner = nullptr;
	ALevelInfo* LevelInfo = nullptr;
	ULevel* Level = nullptr;
	APawn* Instigator = nullptr;
	TArray<INT> AuxList1;
	FLOAT FadeTime = 0.f;
	AActor* Base = nullptr;
	FPointRegion Region;
	TArray<INT> Leaves;
	TArray<AActor*> Touching;
	// A dynamic actor's cached render data (the level frees it when unseen).
	void* RenderBlock1 = nullptr;
	// A static actor's lighting (the level frees it when unseen).
	void* RenderCache = nullptr;
	APhysicsVolume* PhysicsVolume = nullptr;
	FVector Location;
	FRotator Rotation;
	FVector Velocity;
	FVector Acceleration;
	TArray<AActor*> Attached;
	FVector RelativeLocation;
	FRotator RelativeRotation;
	// Rotation rate, desired rotation and turning flags; none for actors that never turn by themselves.
	FRotationParams* RotationParams = nullptr;
	FName AttachBoneName;
	INT AttachBoneIndex = INDEX_NONE;
	// What the attachment by bone gave besides the bone: its flag and nine offset values.
	INT AttachBoneFlag = 0;
	FLOAT AttachBoneOffsets[9] = {};
	TArray<FActorRenderItem*> RenderItems;
	UMaterial* ActorMaterial = nullptr;
	BYTE WetnessPrevious = 0;
	BYTE WetnessState = 0;
	UMesh* Mesh = nullptr;
	// The sprite the actor shows by (a light's is picked by its kind in the editor).
	UTexture* Texture = nullptr;
	UStaticMesh* StaticMesh = nullptr;
	// The simpler mesh that stands in for StaticMesh in collision (none: StaticMesh itself).
	UStaticMesh* CollisionStaticMesh = nullptr;
	UModel* Brush = nullptr;
	FLOAT DrawScale = 1.f;
	FVector DrawScale3D = FVector(1, 1, 1);
	FVector PrePivot;
	// How far behind its owner's facing a sprite in PM_FollowOwner stays (with bFollowRotation).
	FLOAT FollowDistance = 0.f;
	TArray<UMaterial*> SectionMaterials;
	TArray<UObject*> AuxItems;
	UPrimitive* OwnPrimitive = nullptr;
	FTimedBlend WetnessFade;
	INT RainVolumeCount = 0;
	TArray<FWetnessStep> WetnessQueue;
	BYTE PenetrationKind = 0;
	// What the actor is made of, for what hits it (impacts, their sounds and noise).
	BYTE SurfaceType = 0;
	TArray<INT> AuxList2;
	void* RenderCache2 = nullptr;
	void* RenderBlock2 = nullptr;
	FLOAT CollisionRadius = 0.f;
	FLOAT CollisionHeight = 0.f;
	// How heavy the actor is for what it bumps into and what pushes it.
	FLOAT Mass = 100.f;
	UPrimitive* SecondaryPrimitive = nullptr;
	BYTE ColType = 0;
	BYTE ChannelResponse[8] = {};
	TArray<INT> AuxList3;
	// The wind state a wind emitter gave the actor; none for actors no wind reaches.
	UWindMaker* WindObject = nullptr;
	FLOAT TickMarkValue = 0.f;
	BYTE PriorityByte = 0;
	TArray<INT> AuxList4;
	// What the audio subsystem reads of every actor: the scale of its sound
	// distances, its four roll-off distances (inner, second, outer, third; 0
	// or -1: none), the emitter radii that switch its start and stop sounds,
	// its noise category and the two sounds.
	FLOAT SoundScale = 1.f;
	FLOAT SoundInnerRadius = 0.f, SoundSecondRadius = 0.f, SoundOuterRadius = 0.f, SoundThirdRadius = 0.f;
	FLOAT SoundActivationRadius = 0.f, SoundDeactivationRadius = 0.f;
	BYTE NoiseCategory = 0;
	USound* StartSound = nullptr;
	USound* StopSound = nullptr;
	// Seconds over which the masking of the actor's sounds rises as one starts
	// and dies away once a lasting one ends (0: at once, and no dying away),
	// and the volume offset (dB) the audio last ducked the actor's sounds by.
	FLOAT SoundMaskAttack = 0.f, SoundMaskRelease = 0.f;
	FLOAT SoundDuckOffset = 0.f;
	// Two words the sound engine's switch queries test: while the first is
	// non-zero the actor's first switch is its player's pawn's, and its second
	// switch answers only while the second is.
	INT SoundPlayerRedirect = 0, SoundSecondSwitchEnabled = 0;
	// What the actor is made of for the sound that passes it (static meshes
	// and doors in the floor plans), and the id by which a map's occlusion
	// file named it as a door.
	BYTE SoundMaterial = 0;
	INT SoundOccluderId = 0;

	// --- Construction and object-level overrides --------------------------------
	// Fresh storage from the object system: only WetnessFade has a native default.
	explicit AActor(EInternal X);
	~AActor() override { DestroyOnce(); }
	void Destroy() override;
	void PostLoad() override;
	UBOOL IsPendingDelete() override { return (ActorFlags1 & AF1_PendingDestroy) != 0; }
	void OnPropertyChanged(UObject* Property) override;
	// An edit of any of the actor's properties: in the editor the actor is
	// marked as edited there; its render data is made again.
	void OnPropertiesChanged() override;
	// Script events pass on only once play has begun in the actor's level.
	void CallScriptEvent(UFunction* Function, void* Parms) override;
	void Serialize(FArchive& Ar) override;

	// --- Flag helpers -----------------------------------------------------------
	UBOOL HasFlag1(DWORD Bit) const { return (ActorFlags1 & Bit) != 0; }
	UBOOL HasFlag2(DWORD Bit) const { return (ActorFlags2 & Bit) != 0; }
	UBOOL HasFlag3(DWORD Bit) const { return (ActorFlags3 & Bit) != 0; }
	UBOOL HasFlag4(DWORD Bit) const { return (ActorFlags4 & Bit) != 0; }
	static void SetBit(DWORD& Word, DWORD Bit, UBOOL On) { Word = On ? (Word | Bit) : (Word & ~Bit); }
	UBOOL IsPendingDestroy() const { return HasFlag1(AF1_PendingDestroy); }
	UBOOL IsWorldGeometry() const { return HasFlag1(AF1_WorldGeometry); }
	UBOOL IsPawnActor() const { return HasFlag2(AF2_IsPawn); }
	UBOOL IsPlayerPawn() const { return HasFlag2(AF2_IsPlayerPawn); }
	UBOOL IsCollidingActors() const { return HasFlag3(AF3_CollideActors); }
	UBOOL IsOnBone() const { return AttachBoneName != NAME_None || AttachBoneIndex != INDEX_NONE; }

	// --- Script events ------------------------------------------------------------
	// Whether the state's probe mask lets the event through (names 300-363 can be masked).
	UBOOL IsProbing(FName Event) const;
	// Raises a script event by name with a filled parameter block; dropped when
	// not probed or when no function of that name exists.
	void RaiseEvent(FName Event, void* Parms = nullptr);
	// The last step of an event: finds the script function and calls it.
	virtual void DeliverEvent(FName Event, void* Parms);
	// Play has begun in the actor's level (events flow only then).
	UBOOL HasBegunPlay() const;
	void eventTouch(AActor* Other);
	void eventUnTouch(AActor* Other);
	void eventAttach(AActor* Other);
	void eventDetach(AActor* Other);
	void eventBaseChange();
	void eventGainedChild(AActor* Other);
	void eventLostChild(AActor* Other);
	void eventAnimEnd(INT Channel);
	void eventTimer();
	void eventTick(FLOAT DeltaTime);
	void eventTrigger(AActor* Other, APawn* EventInstigator, FName Kind = NAME_None);
	// Physics events (raised by the level's physics).
	void eventLanded(const FVector& HitNormal);
	void eventHitWall(const FVector& HitNormal, AActor* Wall);
	void eventFalling();
	void eventFellOutOfWorld();
	void eventEndedRotation();
	void eventBump(AActor* Other);

	// --- Placement, attachment and collision ------------------------------------
	void SetOwner(AActor* NewOwner);
	UBOOL SetLocation(const FVector& NewLocation, UBOOL bNoCheck = 0);
	UBOOL SetRotation(const FRotator& NewRotation);
	UBOOL SetRelativeLocation(const FVector& NewLocation);
	UBOOL SetRelativeRotation(const FRotator& NewRotation);
	void UpdateRelativeRotation();
	void SetCollision(UBOOL bNewCollideActors);
	UBOOL SetCollisionSize(FLOAT NewRadius, FLOAT NewHeight, UBOOL bNoEncroachCheck = 0);
	void SetDrawScale(FLOAT NewScale);
	void SetDrawScale3D(const FVector& NewScale3D);
	void SetDrawType(BYTE NewDrawType);
	// Two-sided touch: A touches B, and when that still holds, B touches A.
	static void BeginTouch(AActor* A, AActor* B);
	// One side: answers whether Other is still touched after the script ran.
	UBOOL BeginTouchOneSide(AActor* Other);
	void EndTouch(AActor* Other, UBOOL bNoNotifySelf);
	UBOOL IsBasedOn(const AActor* Other) const;
	// Volumes and projectors by their shape, other actors by their cylinders
	// (strictly: touching is no overlap); two brushes never overlap, nor an
	// actor and its level information.
	UBOOL IsOverlapping(AActor* Other);
	UBOOL SharesRegionWith(const AActor* Other) const;
	FVector LocalToWorld(const FVector& Offset) const;
	FVector RotateToWorld(const FVector& Dir) const;
	FVector RotateToLocal(const FVector& Dir) const;
	// A world point in the actor's frame: moved to its location, turned back by its rotation.
	FVector WorldToLocal(const FVector& World) const { return RotateToLocal(World - Location); }
	// The first actor of the level's list with this tag; none for None.
	AActor* FindActorByTag(FName Name) const;
	// How far a fade of the actor has gone (renderers draw 1 minus it as the
	// fade amount): elapsed over total of the fade counts of the classes that
	// keep them, 1.0 for the others.
	virtual FLOAT GetFadeRatio() { return 1.f; }
	static FLOAT FadeRatio(INT Elapsed, INT Total) { return Total <= 0 ? 1.f : static_cast<FLOAT>(Elapsed) / static_cast<FLOAT>(Total); }
	// The actor itself when it is world geometry, else none.
	AActor* GetWorldGeometry() { return IsWorldGeometry() ? this : nullptr; }
	UBOOL IsBrush() const;
	UBOOL IsVolume() const;
	// The point lies inside the actor's brush (none without a brush).
	UBOOL EncompassesPoint(const FVector& Point);
	// The actor draws NewMesh (none: nothing); anything but a static mesh is refused.
	UBOOL SetStaticMesh(UObject* NewMesh);
	// Tints the materials the actor draws with (the shared materials, so every
	// actor drawing one shows it): each tintable one takes D, C, B, A.
	void SetRenderTint(BYTE A, BYTE B, BYTE C, BYTE D);
	// The world location of the named bone of the actor's skeletal mesh; the
	// zero vector without a skeletal mesh or for a bone it does not have.
	FVector GetBoneLocation(FName Bone, UBOOL bForceUpdate = 0);
	// The actor collides with NewMesh; none or anything but a static mesh changes nothing.
	void SetCollisionStaticMesh(UObject* NewMesh);
	// The actor draws a skeletal mesh whose instance animates the channel.
	UBOOL IsAnimating(INT Channel);
	// The start of a wait for the end of the channel's animation: a looping
	// channel stops looping; true when there is an end still to wait for.
	UBOOL StartAnimWait(INT Channel);

	// --- Traces (the script natives' engine halves) -------------------------------
	// A line check of the trace type's flags (a pawn's cache slots 1 and 2 answer
	// repeated requests within one frame); the hit actor or none. The outs take
	// the hit record's location and normal also when nothing was hit.
	AActor* Trace(FVector& HitLocation, FVector& HitNormal, const FVector& End, const FVector& Start, const FVector& Extent,
		UMaterial** Material, INT TraceType, UBOOL bTraceVolumes, UPrimitive** Primitive = nullptr, INT CacheSlot = 0);
	// True when the line meets nothing.
	UBOOL FastTraceLine(const FVector& End, const FVector& Start, const FVector& Extent, INT TraceType, UBOOL bTraceVolumes);
	// True when the box at Point touches nothing this actor does not ignore.
	UBOOL PointCheck(const FVector& Point, const FVector& Extent, INT TraceType, UBOOL bTraceVolumes);
	// A line check against bones; on a miss none, and the outs stay as they are.
	AActor* TraceBone(FName& HitBone, FVector& HitLocation, FVector& HitNormal, const FVector& End, const FVector& Start,
		UMaterial** Material, UBOOL bOwnerOfGameplayCollision, UBOOL bAIChannel);
	// The trace flags of a trace type (types beyond the table: the base flags).
	static DWORD TraceTypeFlags(INT TraceType, UBOOL bWithChannel8);

	// Render data reset after a move, resize or redraw: frees the cached blocks,
	// finds the leaves the render bounds touch and moves the actor between zone lists.
	void ResetRenderData();
	// The distinct zone numbers of Leaves (none for a light listed in zone 0 only).
	void CollectZones(TArray<INT>& OutZones) const;
	// Leaves the actor lists of its zones and of zone 0 (not in the editor).
	void RemoveFromZoneLists();
	// Leaves the lists of the zones in Previous it no longer touches and joins those it now does.
	void UpdateZoneLists(const TArray<INT>& Previous);

	// --- Tick steps ---------------------------------------------------------------
	// Fires "Timer" when TimerCounter reaches TimerRate.
	virtual void UpdateTimers(FLOAT DeltaSeconds);
	// The slide rule of actor and pawn physics along two walls.
	void TwoWallAdjust(const FVector& DesiredDir, FVector& Delta, const FVector& HitNormal, const FVector& OldHitNormal, FLOAT HitTime);
	// Level-side physics helpers whose bodies live with the physics code.
	void FindBase();
	UBOOL MoveSmooth(const FVector& Delta);
	void PhysFollowOwner(FLOAT DeltaTime);
	// Turns the actor by its rotation rate (toward its desired rotation when asked).
	void PhysicsRotation(FLOAT DeltaTime);
	// One 16-bit angle turned by Delta under the rotation flags.
	INT FixedTurn(INT Current, INT Desired, INT Delta) const;
	// A rotation of the given yaw lined up with a floor of this normal (upright on near-flat floors).
	virtual FRotator FindSlopeRotation(const FVector& FloorNormal, const FRotator& NewRotation);
	// A pawn's IK weight fade (nothing for other actors): start a fade to Target
	// over Duration, advance it, snap it to 0 or 1, and whether it has run out.
	void StartIKFade(FLOAT Target, FLOAT Duration);
	void TickIKFade(FLOAT DeltaTime);
	void ResetIKFade(UBOOL bToZero);
	UBOOL IsIKFadeDone() const;

	// --- Bones of the actor's skeletal mesh (nothing without one) -----------
	// Seats Attachment at the named bone, or by index at a bone the name does
	// not find; false without a skeleton, a live attachment or a bone.
	UBOOL AttachToBone(AActor* Attachment, FName Bone, INT BoneIndex, INT Flag, FLOAT O1, FLOAT O2, FLOAT O3,
		const FVector& O4, const FVector& O5);
	UBOOL DetachFromBone(AActor* Attachment);
	// Moves every actor seated at one of the actor's bones to its bone's place
	// in the pose of this frame.
	void UpdateBoneAttachments();
	// Box grown to hold the static meshes seated at the actor's bones, each
	// carried from the world by ToSpace (none: the actor's own space).
	void GrowByBoneAttachments(FBox& Box, const FMatrix* ToSpace = nullptr) const;
	// The same for a sphere in the actor's own space: the smallest sphere
	// that holds it and each of them.
	void GrowByBoneAttachments(FSphere& Sphere) const;
	// Places Child at the bone it is seated at, by name or by index; false when it has none.
	UBOOL PlaceOnBone(AActor* Child);
	// Places one attached actor at its point; false when the point is unknown.
	UBOOL UpdateBoneAttachment(AActor* AttachedActor, FName AttachName, UBOOL bAltRelative);
	// A second point the actor on a bone blends toward, its weight and the
	// rate the weight fades at; none by default.
	virtual UBOOL GetSecondaryAttachment(FName& Point, FLOAT& Weight, FLOAT& FadeRate)
	{
		(void)Point;
		(void)Weight;
		(void)FadeRate;
		return 0;
	}
	virtual void SetSecondaryAttachWeight(FLOAT Weight) { (void)Weight; }
	virtual void ClearBodyImpulses();
	void AddMeshDisplacement(const FVector& Delta);
	// A pawn's feet: the foot records' second fade in or out, the floor under
	// a foot point, and the foot, hand and hips records fed from the floor (FOOTPLACE_* bits).
	void SetFeetIKFade(UBOOL bOn);
	AActor* TraceFootPlacement(FVector& HitLocation, FVector& HitNormal, const FVector& Point, UPrimitive** Primitive, INT CacheSlot);
	void UpdateFootPlacement(DWORD Flags);
	void PreAttachedMove(const FVector& Delta);
	// Set for one frame after a teleport.
	UBOOL bJustTeleported = 0;
	// Next actor of the level's destroyed list.
	AActor* NextDeleted = nullptr;
	// The actor's tag: its class name when spawned; view actors carry their viewport's name.
	FName Tag;
	// The event the actor triggers: the actors whose Tag it names.
	FName Event;
	// When play begins the actor is based on the first actor whose Tag equals
	// this one; without it, an actor that asks to be based at start-up and
	// collides with the world looks for a base below it instead.
	FName AttachTag;
	UBOOL bShouldBaseAtStartup = 0;
	// The actor's physics object (a rigid body or a ragdoll system of the physics
	// library); none for most actors. Stored with the actor in maps and saves.
	UObject* PhysicsObject = nullptr;
	// Stamp of the last collision-hash query that considered the actor, and
	// the placement its hash links were made for.
	DWORD CollisionStamp = 0;
	FVector HashedLocation;
	FRotator HashedRotation;

	// --- Virtual interface ----------------------------------------------------------
	// Whether a shot of Power passes through this actor where it hit Surface:
	// Power loses the kind's cost and the exit, a direction scattered by Spread
	// rotation units, the far face's normal and material come back.
	virtual UBOOL ComputePenetration(INT Spread, const FPenetrationSurface* Surface, const FVector& HitLocation, const FVector& ShotDir,
		INT& Power, FVector& ExitLocation, FVector& NewDir, FVector& ExitNormal, UMaterial*& ExitMaterial, UPrimitive* Primitive);
	// The far face of Primitive behind HitLocation, one unit beyond it; false when none lies within reach.
	UBOOL FindPenetrationExit(const FVector& HitLocation, const FVector& ShotDir, UMaterial*& ExitMaterial, FVector& ExitLocation,
		FVector& ExitNormal, UPrimitive* Primitive);
	virtual void TickGame(FLOAT DeltaSeconds) { (void)DeltaSeconds; }
	// The actor's body in the level's physics world, through the installed level physics.
	virtual void HkInitBody();
	virtual void HkInitRagdoll() {}
	// A new mesh instance took over the actor's saved animation state; its physics body follows.
	void HkAnimationTakenOver();
	// Ends a ragdoll and puts the actor back on its feet: with bTeleport at Location turned to
	// Rotation, else at the first spot by Location with room for it.
	virtual void HkStartRagdoll(UBOOL bTeleport, const FVector& Location, const FRotator& Rotation);
	virtual void HkSetBodyTransform();
	// The body is put where the actor stands now and registered again with the world.
	void HkRefreshBody();
	virtual void HkTermBody();
	virtual void HkStopRagdoll() {}
	// What the physics world reports about the actor's body, through the body's
	// listener; the event is the physics kit's contact record.
	virtual void HkBodyActivated() {}
	virtual void HkBodyDeactivated() {}
	virtual void HkContactPointAdded(const struct KitContactEvent& Event) { (void)Event; }
	virtual void HkContactPointConfirmed(const struct KitContactEvent& Event) { (void)Event; }
	virtual void HkContactPointRemoved(const struct KitContactEvent& Event) { (void)Event; }
	virtual INT GetTraceCollisionMode(AActor* Tested, DWORD QueryFlags);
	virtual AActor* GetRegionZone() { return Region.Zone; }
	// The per-frame tick (body with the level's tick code).
	virtual UBOOL Tick(FLOAT DeltaSeconds, INT TickType);
	virtual void PostEditMove() {}
	// The actor's own material for a section of its mesh (its skins), or none.
	virtual UMaterial* GetSkin(INT Index);
	// A noise of Loudness units around NoiseLocation for the AI pawns to hear:
	// every AI pawn's controller whose hearing reaches it hears it (in a
	// lock-step game a pawn's script noise goes to the audio, which sounds it
	// alike on every station).
	virtual void MakeNoise(FLOAT Loudness, BYTE NoiseType, const FVector& NoiseLocation, AActor* NoiseMaker, const FVector& Extra,
		INT Extra2, UBOOL bFromScript);
	virtual FCoords GetLocalToWorldCoords() const;
	virtual FCoords GetWorldToLocalCoords() const;
	virtual FMatrix GetLocalToWorldMatrix() const;
	virtual FMatrix GetWorldToLocalMatrix() const;
	virtual void OnDestroyActor() { HkTermBody(); }
	virtual UPrimitive* GetCollisionPrimitiveFor(AActor* Other, DWORD QueryFlags, UBOOL& bOutFlag);
	virtual UPrimitive* GetPrimitive(UBOOL bSimpleCollision = 0);
	virtual void ProcessBump(AActor* Other);
	// Something riding on this actor pushes it with Force (an impulse in
	// engine units). A plain actor stays put; an actor that can be shoved
	// answers it.
	virtual void ReceivePush(AActor* Pusher, const FVector& Force) { (void)Pusher; (void)Force; }
	virtual void SetBase(AActor* NewBase, FVector FloorNormal = FVector(0, 0, 1), UBOOL bNotify = 1);
	virtual void NotifyAnimEnd(INT Channel);
	// Advances the channels of the actor's skeletal mesh, with the actor as their owner.
	virtual void TickMeshAnimation(FLOAT DeltaSeconds);
	// Where the actor stands, as its skeletal instance reads it: location, rotation, pivot and scales.
	FAnimOwner AnimPlacement() const;
	// Latent waits of state code: FinishSequence waits one poll; FinishAnim
	// waits for the channel numbered by LatentFloat (controllers: on their pawn).
	virtual void BeginFinishSequence();
	virtual void BeginFinishAnim();
	virtual UBOOL IsAnimFinished(INT Channel);
	virtual UBOOL CheckOwnerTicked();
	// The actor this one waits for before it ticks this frame (its owner until that ticked); none when it need not wait.
	virtual AActor* TickAwaited();
	virtual void TickScriptAndPhysics(FLOAT DeltaSeconds);
	virtual void PostTick(FLOAT DeltaSeconds) { TickGame(DeltaSeconds); }
	virtual UBOOL AllowRestrictedTick() { return 0; }
	virtual void SetZone(UBOOL bTest, UBOOL bForceRefresh);
	// Touches the volumes of the list that hold the actor's location (no events)
	// and takes the physics volume of highest priority among them.
	virtual void UpdateVolumeTouches(const TArray<AActor*>& Volumes);
	virtual void BeginPlayHook() {}
	// Alternative poses (movers take one while a pose is shown, then go back).
	virtual void BeginAltPose() {}
	virtual void EndAltPose() {}
	// What movers report to the renderer, the AI and the game: four state
	// identifiers (none when Always is false and all are 0), two scales, a
	// flag and a linked object.
	virtual const INT* GetStateIds(UBOOL bAlways) { (void)bAlways; return nullptr; }
	virtual FLOAT GetScaleA() { return 1.f; }
	virtual FLOAT GetScaleB() { return 1.f; }
	virtual UBOOL IsMoverFlagged() { return 0; }
	virtual UBOOL HasLinkedObject() { return 0; }
	virtual UObject* GetLinkedObject() { return nullptr; }
	virtual void PostBeginPlay() {}
	virtual void SetPhysics(BYTE NewPhysics, AActor* NewFloor = nullptr, FVector NewFloorNormal = FVector(0, 0, 1));
	virtual void PerformPhysics(FLOAT DeltaSeconds);
	virtual void ProcessHitWall(const FVector& HitNormal, AActor* HitActor);
	virtual void ProcessLanded(const FVector& HitNormal, AActor* HitActor, FLOAT RemainingTime, INT Iterations);
	virtual void PhysFalling(FLOAT DeltaTime, INT Iterations);
	virtual void PhysRootMotion(FLOAT DeltaTime);
	virtual void StepUp(const FVector& GravDir, const FVector& DesiredDir, const FVector& Delta, FCheckResult& Hit);
	// A wall hit handed to script (pawns let their controller veto it first).
	virtual void NotifyHitWallDispatch(const FVector& HitNormal, AActor* Wall);
	virtual FVector GetTargetLocation() { return Location; }
	// Animation on the actor's skeletal mesh; without one nothing starts.
	virtual UBOOL PlayAnim(INT Channel, FName Sequence, FLOAT Rate, FLOAT TweenTime, UBOOL bLoop, UBOOL bBackward = 0,
		UBOOL bKeepPosition = 0, UBOOL bForceRestart = 0);
	virtual void AnimBlendToAlpha(INT Channel, FLOAT Alpha, FLOAT Time);
	// Channel plays Sequence in step with SyncChannel's position.
	virtual void PlayAnimSynced(INT Channel, FName Sequence, FLOAT TweenTime, UBOOL bLoop, INT SyncChannel, FLOAT BlendAlpha,
		FName BoneName, UBOOL bBackward, UBOOL bKeepPosition, UBOOL bProportional, UBOOL bTweenAlpha);
	// From is copied to To, which fades out while From fades to Alpha.
	virtual void SwapAnimChannels(INT From, INT To, FLOAT Alpha, FLOAT Time, UBOOL bForce);
	// The sequence's length in seconds, 0 when the actor's instance lacks it.
	FLOAT GetAnimDuration(FName Sequence);
	// The pose override of the actor's mesh instance (no mesh: nothing, 0).
	void SetPoseOverride(INT Mode, INT Flag);
	INT GetPoseOverride();
	// Stops a channel of the actor's skeletal mesh where it is, or lets it go on.
	void SetChannelFlag80(INT Channel, UBOOL bOn);
	// A sequence started on a channel hands over its start events, or else its
	// start sounds; the base actor does nothing with either.
	virtual void NotifySequenceEvents(const TArray<FSequenceStartEntry>& Events) { (void)Events; }
	// Something carrying the actor (a conveyor) moved it from OldLocation to NewLocation.
	virtual void NotifyCarried(const FVector& OldLocation, const FVector& NewLocation) { (void)OldLocation; (void)NewLocation; }
	// InRotation laid onto a floor of FloorNormal: kept on a floor within about 18 degrees of level
	// (or with no normal), else turned so its up is the floor's and its heading runs along it.
	FRotator AlignRotationToFloor(const FVector& FloorNormal, const FRotator& InRotation) const;
	virtual void NotifySequenceSounds(const TArray<FSequenceStartEntry>& Sounds, FName Sequence) { (void)Sounds; (void)Sequence; }
	// Recomputes the opaque, translucent and unlit pass bits of the first flag
	// word from the materials the actor draws with (its draw type decides which).
	virtual void RefreshMaterialFlags();
	// The level information's priority list, highest first: an actor comes in
	// ahead of those of its own priority (not with the no-list bit); leaving
	// takes its related actors along, unless bAlone (a priority-60 actor
	// leaves those of other non-zero priorities listed).
	virtual void AddToPriorityList(BYTE NewPriority);
	virtual void RemoveFromPriorityList(UBOOL bAlone);
	// The actors that leave the priority list with this one (none for a plain actor).
	virtual void CollectRelatedActors(TArray<AActor*>& OutList, INT Flag) { (void)OutList; (void)Flag; }
	// Whether the game's rules may give Key to a zone of the level, and the
	// news that key A now goes with key B; allowed and nothing for an actor.
	virtual UBOOL ZoneKeyAllowed(INT Key) { (void)Key; return 1; }
	virtual void ZoneKeyPairChanged(INT A, INT B) { (void)A; (void)B; }
	// The points the actor stands for (its location; game classes add theirs).
	virtual void CollectLocations(TArray<FVector>& OutList) { OutList.AddItem(Location); }
	// The actors its Event names: each actor of the level tagged so, once.
	virtual void CollectEventTargets(TArray<AActor*>& OutList);
	// What NPCs read of an object they use: its interaction record (interactive objects)
	// and its (value, flags) pairs (list actors); none for a plain actor.
	virtual struct FInteractionRecord* GetInteractionRecord() { return nullptr; }
	virtual const TArray<struct FListPair>* GetListPairs() const { return nullptr; }
	// Next actor of the priority list.
	AActor* PriorityNext = nullptr;
	virtual FLOAT GetVisibility() { return 255.f; }
	// --- Sight: what the NPCs ask of the actors they might notice -----------------
	// Whether Viewer cannot see the actor: 1 unseen, 0 seen (2 from actors with
	// several sample points: ask again with the next). Sample is the point the
	// asker is at; bCheckLight lets darkness hide the actor.
	virtual INT IsUnseenBy(AActor* Viewer, INT Sample, UBOOL bCheckLight);
	// The viewer's side of it: whether a point lies in its view (a plain actor
	// looks every way), and whether a sight trace to it meets nothing but Target.
	virtual INT CanSeePoint(const FVector& Point) { (void)Point; return 1; }
	virtual INT HasLineOfSight(const FVector& Point, AActor* Target);
	virtual void PostTickAll();
	// A device with no power left or broken: its start sound is not switched on.
	virtual UBOOL IsDeviceSwitchedOff() { return 0; }
	// A light its holder switches (a carried torch); other actors ignore it.
	virtual void SetCarriedLightOn(UBOOL bOn) { (void)bOn; }
	// The sound it kept playing could not be started again when a saved game's
	// sounds came back: whatever the actor counts as running is not.
	virtual void NotifyKeptSoundRefused() {}
	virtual FLOAT GetOpenness() { return HasFlag4(AF4_IsOpen) ? 1.f : 0.f; }
	// The kind of actor the AI tells apart: 3 for most, 0 for the AI's own actors, 1 emitters, 2 soft bodies.
	virtual INT GetActorCategory() { return 3; }
	virtual UBOOL GetQueryMark() { return HasFlag1(AF1_QueryMark); }
	// Whether the actor counts as visible for a view that sees the zones of
	// ZoneMask (none: every zone). An actor marked to skip its next visibility
	// answers false once, unless it is always tested. Frame is the view's
	// render frame, which the actors that pass it on hand to what they carry.
	virtual UBOOL IsInVisibleZones(UObject* Frame, const FZoneMask* ZoneMask);
	virtual void CollectVisibleStaticMesh() {}
	// What a zone gather asks of an actor: whether one of the zones it lies in
	// is in Mask, and then its static mesh (and whatever else it draws),
	// resp. the textures of its materials, appended once each.
	virtual UBOOL CollectVisibleMeshes(TArray<UStaticMesh*>& List, const FZoneMask& Mask);
	virtual void GatherZoneTextures(TArray<UTexture*>& List, const FZoneMask& Mask);
	// The per-instance mesh data some actors keep (a flag word, its
	// presence, and its two lists: the colour per vertex and the per-instance
	// light lists); a plain actor keeps none and leaves Out as it is.
	virtual INT GetMeshInstanceFlags() { return 0; }
	virtual void SetMeshInstanceFlags(INT Flags) { (void)Flags; }
	virtual UBOOL HasMeshInstance() { return 0; }
	virtual UBOOL HasMeshInstanceAlt() { return 0; }
	virtual void GetMeshInstanceListA(const TArray<FColor>*& Out) { (void)Out; }
	virtual void GetMeshInstanceListB(const TArray<TArray<FStaticMeshLightEntry>>*& Out) { (void)Out; }
	virtual void ReleaseMeshInstance() {}
	// Whether one of the zones the actor lies in is in Mask (its own zone when
	// it keeps to one, else the zones of its leaves).
	UBOOL LiesInZones(const FZoneMask& Mask) const;
	// A wind emitter's news: its wind and gusts every tick (turned into the
	// actor's frame and kept in its wind state), the start and end of blowing.
	virtual void UpdateWind(AWindEmitter* Emitter, FLOAT DeltaSeconds, INT Phase);
	// Advances the wetness fade; a finished fade takes the next queued state.
	virtual void UpdateWetness(FLOAT DeltaSeconds);
	// Script or a zone asks the actor to switch to the state of a key; most actors have none.
	virtual void RequestState(const FStateRequest* Request) { (void)Request; }
	// The zone actors an acoustic grouping of zones holds; none for any other actor.
	virtual const TArray<AActor*>* GetGroupedZones() const { return nullptr; }
	// Rain volumes say so, and whether they cover a point or an actor.
	virtual UBOOL IsRainVolume() { return 0; }
	virtual UBOOL CoversPointWithRain(const FVector& Point) { (void)Point; return 0; }
	virtual UBOOL CoversActorWithRain(AActor* Other) { (void)Other; return 0; }
	// The actor comes under or leaves a rain volume (none: the level's own
	// rain); counted, so overlapping volumes wet it once and dry it once.
	virtual void EnterRain(AActor* RainVolume);
	virtual void LeaveRain(AActor* RainVolume);
	// What a rain volume hears of the actors it wets: their arrival, every
	// frame they stay, their leaving, and a fade of their wetness it runs.
	virtual void RainActorEntered(AActor* Actor) { (void)Actor; }
	virtual void RainActorInside(AActor* Actor) { (void)Actor; }
	virtual void RainActorLeft(AActor* Actor) { (void)Actor; }
	virtual void RainFadeActor(AActor* Actor, FLOAT Seconds) { (void)Actor; (void)Seconds; }
	// How long an actor takes to dry after this volume's rain.
	virtual FLOAT GetRainDryTime() { return 10.f; }
	// An order target that goes away: whoever keeps orders drops those that
	// aim at Target with Value.
	virtual void ClearOrderTarget(AActor* Target, INT Value) { (void)Target; (void)Value; }
	// Points a link at New where it pointed at Old; answers what it pointed at.
	virtual AActor* ReplaceLink(AActor* Old, AActor* New) { (void)Old; (void)New; return nullptr; }
	// Whether the actor's group name begins with Text.
	virtual UBOOL MatchesGroupPrefix(const FString& Text) { (void)Text; return 0; }
	virtual void PostLoadGame() {}
	// Back to the state the level was made with; doors implement it, and a
	// navigation-mesh door switch calls it on every door it governs.
	virtual void ResetState() {}
	// Applies a door switch to the navigation mesh this actor owns; actors
	// that own none ignore it.
	virtual void ApplyNavDoorSwitch(struct FNavDoorSwitch& Switch, INT Quiet) { (void)Switch; (void)Quiet; }

	// --- Drawing queries (static mesh actors answer some with their own fields) ---
	// Called first and last by every static mesh draw of the actor.
	virtual void PreRender() {}
	virtual void PostRender() {}
	virtual FLOAT GetBrightnessScale() { return 1.f; }
	virtual FLOAT GetAmbientScale() { return 1.f; }
	virtual UBOOL GetRenderFlag() { return 0; }
	virtual UBOOL HasLightingOverride() { return 0; }
	virtual UObject* GetLightingOverride() { return nullptr; }
	virtual UBOOL IsPlainRender() { return HasFlag1(AF1_QueryMark); }
	virtual UBOOL IsTransparent() const { return Opacity < 1.f; }
	// 1: a translucent actor the view may hold back until after its post-processing.
	virtual INT GetRenderPhase() { return 0; }
	virtual UBOOL GetMode42Flag() { return 0; }
	virtual BYTE GetMode42Byte() { return 0; }
	virtual UBOOL HasExtraObjectA() { return 0; }
	virtual UBOOL HasExtraObjectB() { return 0; }
	// The per-placement data of the actor's static mesh (its vertex colours).
	virtual UStaticMeshInstance* GetStaticMeshInstance() { return nullptr; }

	// --- Hooks the actor families override (defaults in ActorOperations.cpp) ---------
	// The base actor answers each with a fixed default; the family named beside
	// a hook gives it its meaning. Hooks without a family only hold their place.
	// Carried items: the blend by which an item moves from one bone of its carrier to another.
	virtual void GetAttachBlend(FName& PreviousBone, FLOAT& Alpha, FLOAT& Rate);
	virtual void SetAttachBlendAlpha(FLOAT Alpha);
	virtual void BeginAttachBlend();
	// Pawns, sensors, cameras and drones pass a view's render frame to what is attached to them.
	virtual void NotifyAttachedList(UObject* Frame);
	virtual void PawnHookA(INT A, INT B);
	// Projectors, the game's level information and sprinklers.
	virtual void UpdateHookA();
	// Lights, gameplay lights and displays, lightning.
	virtual void LightHookA();
	virtual void LightHookB();
	// AI zones, constraints, emitters, rope actors, movers, navigation points.
	virtual void UpdateHookB();
	virtual void PawnHookB(INT A);
	virtual void PawnHookC(INT A, INT B);
	virtual void PawnHookD(INT A, INT B);
	virtual void ReservedHookA();
	virtual void ReservedHookB(INT A);
	virtual void ReservedHookC(INT A);
	// Sounds through the engine's audio subsystem: a request (0 without one,
	// or while the actor is being destroyed), and every sound of the actor
	// stopped; classes that route their own sounds take script's forwarded ones.
	INT PlaySound(USound* Sound, BYTE Slot, INT A, BYTE B, INT C, INT D);
	virtual void StopAllSoundsActor(INT A, INT B, BYTE C);
	virtual void SoundForward(USound* Sound, BYTE Slot) { (void)Sound; (void)Slot; }
	// Script's hooks: a reset of the actor's game state, and a hit to react to
	// (pawns and gameplay objects push their ragdoll bones or parts).
	virtual void ResetHook() {}
	virtual void ApplyHitReaction(BYTE Kind, INT Type, const FVector& Dir, const FVector& Other, INT Flag, INT Extra)
	{
		(void)Kind; (void)Type; (void)Dir; (void)Other; (void)Flag; (void)Extra;
	}
	// Gameplay objects take the actor that drives them.
	virtual void SetGameplayLink(AActor* Link);
	// Whether Key may be used; the game's level information keeps the registry.
	virtual INT LevelKeyQuery(INT Key);
	virtual void ReservedHookE();
	virtual void ReservedHookF();
	// Emitters answer 1 whatever their blend.
	virtual UBOOL IsBlendBelowOne();
	virtual void PairHookA(INT A, INT B);
	virtual void PairHookB(INT A, INT B);
	// Seats and beds: their kind (beds 2), a flag of chairs, and the sides one may use.
	virtual INT GetSeatKind();
	virtual INT GetSeatFlag();
	virtual void GetSeatSides(INT& Left, INT& Right);
	virtual void ReservedHookG();
	virtual FLOAT GetFloatParamC();
	virtual UBOOL StateQueryA();
	virtual UBOOL StateQueryB();
	virtual UBOOL StateQueryC();
	virtual void PairHookC(INT A, INT B);
	// Forgets both state bytes; always answers false.
	virtual UBOOL ClearStateBytes();
	// A push of Impulse at Point (zero: through the centre); pawns and gameplay
	// objects with a rigid body take it, other actors ignore it.
	virtual void ApplyImpulse(INT A, INT B, const FVector& Impulse, const FVector& Point, INT C, INT D);
	// Wind emitters, rain volumes, pawns, lightning and zone infos.
	virtual void WeatherHook(INT A);
	// The level's weather switched to another preset, resp. ticked with the preset in force.
	virtual void WeatherChanged(const struct FWeatherChange* Change) { (void)Change; }
	virtual void UpdateWeatherWetness(FLOAT DeltaSeconds, const struct FWeatherChange* Change) { (void)DeltaSeconds; (void)Change; }
	virtual void SprinklerQuery(INT A, INT B, INT C);
	// Emitters and electrochromatic glass.
	virtual void EffectHookA();
	virtual void EffectHookB();
	virtual INT IsPawnFlagged();
	// An object linked to the actor (static meshes, gameplay lights and displays, computer systems).
	virtual DWORD GetLinkedFlags();
	virtual void SetLinkedFlags(DWORD Flags);
	virtual UBOOL HasLinked();
	virtual UBOOL HasLinkedB();
	virtual void GetLinkedText(FString& Text);
	virtual void GetLinkedTextB(FString& Text);
	virtual void ReleaseLinked();

	// --- Native-only state ------------------------------------------------------------
	// Light received at the last point a lighting estimate was asked for;
	// a value of -1 means nothing is cached.
	FVector LightCachePoint = FVector(0, 0, 0);
	FLOAT LightCacheValue = -1.f;
	// Heat this actor adds in thermal views, and its heat in the thermal and remote-view passes.
	FLOAT ThermalHeat = 0.f;
	FLOAT HeatIntensity = 0.f;
	// Drawing: the glow added to the zones' ambient (of 255), the zone whose
	// visibility row limits the zones the ambient is taken from (0: none),
	// the distance beyond which the actor fades out (0: never) and its factor,
	// a second static mesh drawn plain over the first, the byte each section
	// draw carries, and the actor's entry of the engine's highlight table.
	BYTE AmbientGlow = 0;
	BYTE VisibilityRow = 0;
	FLOAT FadeDistance = 0.f;
	FLOAT FadeFactor = 0.f;
	UStaticMesh* OverlayStaticMesh = nullptr;
	BYTE RenderGroup = 0;
	INT HighlightHandle = 0;
	// The scene's sorting: the translucent layer the actor draws in (0 first,
	// 16 last), the actor whose nearness puts it among the opaque actors drawn
	// near to far first, and how opaque it is (below 1 it sorts with the
	// translucents of the vision views).
	BYTE SortLayer = 0;
	AActor* NearSortReference = nullptr;
	FLOAT Opacity = 1.f;
	// The argument of the latent action state code waits in: the seconds left
	// of a Sleep, the channel (as a float) of a FinishAnim.
	FLOAT LatentFloat = 0.f;
	// A blend weight the emitters keep, and two state bytes the families set.
	FLOAT BlendValue = 0.f;
	BYTE StateByteA = 0;
	BYTE StateByteB = 0;

	// Lights that neither light nor shadow this actor; a zone actor's list keeps
	// the lights out of its whole zone.
	TArray<AActor*> ExcludedLights;
	// The projections this actor receives, one reference held per entry.
	TArray<class UProjectorRenderInfo*> Projectors;
	// Whether lights bound to zones may cast this actor's shadow (lights of
	// every zone always do); no kind of actor here turns them away.
	virtual UBOOL AcceptsDynamicShadows() const { return 1; }
	// Whether the light may light or shadow the actor at all: the lighting, the light's
	// depth views and its kept shadow view all ask this one question.
	UBOOL AcceptsLight(const AActor* Light) const
	{
		return !HasFlag4(AF4_TakesNoLights) && !ExcludedLights.ContainsItem(const_cast<AActor*>(Light));
	}
};

// The level's stand-ins for an actor below this layer (mesh instances, the
// world's primitive owner view) are installed from here.
void appInstallActorLinks();
// The mesh layer's ways back to the actor for animation: sequence start lists and the saved snapshot.
void appAddActorAnimationLinks(struct FMeshActorLink& Link);
// Before a save, every actor with a skeletal instance gets a snapshot of its
// animation (held by the level) that is saved with it; others hold none.
// After the save the snapshots go again.
void appCaptureAnimSnapshots(class ULevel* Level);
void appReleaseAnimSnapshots(class ULevel* Level);
