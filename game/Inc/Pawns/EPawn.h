// AEPawn: the game's character pawn, the body the player and every human NPC
// inhabit: its tick (culling with mesh recycling, ragdoll knocks, the speed
// ring, blinks and eye wander), its start-up after spawn and after load, and
// the state the animation, bone, perception and prop code of the pawn shares.
#pragma once

#include "engine/Audio/Footsteps.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/LocomotionSet.h"
#include "game/Pawns/PawnReaction.h"

class USound;
class USkeletalMeshInstance;
class ANavigationPoint;
struct FMeshAnimSeq;
struct FBoneFadeController;
struct FDirectionalAnimSet;
struct FHeadTrackingRequest;
class FNpcControllerLink;
struct FNpcEventRecord;

// Bits of AEPawn::PawnFlagsA.
enum EPawnFlagsA : DWORD
{
	PAFA_NoTriggerReplay = 0x1,
	PAFA_DownedLoop = 0x8,
	PAFA_LoopBaseAnim = 0x10,
	PAFA_NoRecyclingA = 0x100,
	PAFA_NoRecyclingB = 0x400,
	PAFA_BreathDirection = 0x80000,
	PAFA_IdleFidget = 0x100000,
	// The camera's collision rise and rotation windows treat these as hanging postures.
	PAFA_HangingA = 0x200000,
	PAFA_HangingB = 0x400000,
	PAFA_Blinking = 0x4000000,
	PAFA_EyeWander = 0x8000000,
	PAFA_EyesShut = 0x10000000,
	PAFA_LoopTurnBlend = 0x20000000,
	PAFA_AltArmedSet = 0x40000000,
	// An NPC has already counted the pawn as a hostage in the player's hands.
	PAFA_HostageNoticed = 0x80000000,
};

// Bits of AEPawn::ActorExtraFlags and AEPawn::PawnStatus.
enum EPawnExtraFlags : DWORD
{
	PXF_Restless = 0x1,
};
enum EPawnStatus : DWORD
{
	// The pawn's voice is of the higher kind: a partner of the other kind speaks with the next voice set.
	PST_HigherVoice = 0x10000,
	PST_Stirred = 0x80000,
};

// Bits of AEPawn::PawnFlagsB.
enum EPawnFlagsB : DWORD
{
	// With PAFA_NoTriggerReplay: the pawn's pattern does not replay what the pawn keeps.
	PAFB_NoTriggerReplay = 0x10000000,
	PAFB_RestartBaseAnim = 0x1,
	PAFB_StartAtPhase = 0x2,
	PAFB_UseBlendOverride = 0x4,
	PAFB_OverlayFading = 0x8,
	PAFB_EndOverlayAtTarget = 0x10,
	PAFB_AltAnimSet = 0x100,
	// The pawn says no barks.
	PAFB_NoBarks = 0x1000,
	PAFB_Blind = 0x4000,
	PAFB_Speaking = 0x100000,
	PAFB_SecondFoot = 0x800000,
	PAFB_UpperBodySynced = 0x1000000,
	PAFB_NoAiming = 0x2000000,
	PAFB_RotatedByCarrier = 0x4000000,
	PAFB_AmbientImmune = 0x20000000,
	PAFB_MouthOpen = 0x40000000,
};

// Bits of AEPawn::ProceduralFlags, the bones the late update moves.
enum EPawnProceduralFlags : DWORD
{
	PPF_Breathing = 0x1,
	PPF_FootPlant = 0x2,
	PPF_ArmsNoise = 0x8,
	PPF_Swing = 0x10,
	PPF_BreathingAlt = 0x40,
	PPF_Glances = 0x80,
	PPF_PoseForearm = 0x100,
	PPF_PoseTwist = 0x200,
	PPF_PoseArms = 0x400,
	PPF_PoseAim = 0x800,
	PPF_PoseLean = 0x1000,
	PPF_FixedSpineTurn = 0x2000,
	PPF_FixedSpineBack = 0x4000,
	PPF_FixedChestShift = 0x8000,
	PPF_PoseShoulder = 0x10000,
	PPF_Talking = 0x20000,
};

// Bits of AEPawn::StatFlags.
enum EPawnStatFlags : BYTE
{
	// Its deaths and knock-outs are not counted.
	PSF_ExcludedFromStats = 0x2,
	// Its death or knock-out spoils the mission's score.
	PSF_SpoilsScore = 0x8,
};

// Bits of AEPawn::CullFlags.
enum EPawnCullFlags : DWORD
{
	PCF_CullWhenUnseen = 0x2,
	PCF_NotCountedCulled = 0x4,
};

// An accessory the pawn creates and attaches at start-up.
struct FPawnAttachment
{
	UClass* AccessoryClass = nullptr;
	AActor* PlacedAccessory = nullptr;
	BYTE Kind = 0;
	UObject* DisplayObject = nullptr;
	FName Bone;
	INT AttachParameter = 0;
	AActor* InUse = nullptr;
};

struct FPawnLightSample
{
	FName Bone;
	FLOAT Light = 0.f;
};

struct FPawnAmbientEffect
{
	AActor* Effect = nullptr;
	BYTE State = 0;
};

enum
{
	// Every character has at least this many animation channels after start-up.
	PAWN_MIN_ANIM_CHANNELS = 18,
	PAWN_SPEED_SAMPLES = 10,
	// Physics mode of a ragdoll.
	PHYS_PawnRagdoll = 11,
};

class AEPawn : public APawn
{
	DECLARE_CLASS(AEPawn, APawn, 0, Tessera)
	void StaticConstructor();

	UObject* PawnTuning = nullptr;
	UObject* Inventory = nullptr;
	AActor* PrimaryWeapon = nullptr;
	AActor* FlashLight = nullptr;
	AActor* HandItem = nullptr;
	INT ActionAnimLock = 0;
	INT AnimVariant = 0;
	FLOAT TickMilliseconds = 0.f;
	FLOAT LastSplashCheckTime = 0.f;
	BYTE InitialPhysics = 1;
	DWORD PawnFlagsA = 0;
	DWORD PawnFlagsB = 0;
	// What the body keeps for its pattern to replay: a reaction it was handed (kept while
	// its Kind is not 0) and a pattern event (key and label, none when empty).
	FPawnReaction PendingReaction;
	FName PatternTriggerKey = NAME_None;
	FName PatternTriggerLabel = NAME_None;
	FLOAT SwayNoisePhase[5] = {};
	FLOAT SwayWeight = 0.f, SwayAmount = 0.f, BreathPhase = 0.f, SwingPhase = 0.f, SwayLimit = 0.f;
	FLOAT LastSpeedSampleTime = 0.f;
	BYTE SpeedSampleIndex = 0;
	FLOAT SpeedSamples[PAWN_SPEED_SAMPLES] = {};
	UObject* Emotion = nullptr;
	// Bit 0 (PXF_Restless): the emotion shows the pawn's pace anew every tick. Kept on the pawn,
	// the only actor whose emotion reads it.
	DWORD ActorExtraFlags = 0;
	// Bit 19 (PST_Stirred): a restless pawn's pace shows at its full intensity, not at 0.
	DWORD PawnStatus = 0;
	// Which of the nine voices the pawn's barks are said in.
	BYTE VoiceIndex = 0;
	// A number the pawn's script keeps for its behaviour pattern to read.
	INT PawnValue = 0;
	FLOAT IdleIntervalStand = 0.f, IdleIntervalCrouch = 0.f;
	FLOAT LastIdleTime = 0.f, IdleStartTime = 0.f;
	FLOAT GlanceTimer = 0.f;
	INT GlanceRotation[3] = {};
	FLOAT PoseWeights[5][2] = {};
	FLOAT AnimStartPhase = 0.f, BlendTimeOverride = 0.f;
	FLOAT NextBlinkTime = 0.f, NextEyeWanderTime = 0.f;
	INT EyeWanderPitch = 0, EyeWanderYaw = 0;
	INT ViewBoneIndex = -1;
	FName ViewBone, HeadBone, NeckBone;
	FLOAT LocomotionBlend = 0.f;
	FLOAT OverlayAlpha = 0.f, OverlayTargetAlpha = 0.f, OverlayFadeRate = 0.f;
	FName OverlayAnim;
	USound* TalkSound = nullptr;
	FLOAT MouthTimer = 0.f, TalkTime = 0.f;
	TArray<FPawnAttachment> Attachments;
	AActor* ReactionNavActor = nullptr;
	AActor* ReactionNavTarget = nullptr;
	FLOAT SightConeAngle = 0.f, SightRadius = 0.f, SightPitchTolerance = 0.f;
	USound* ImpactSound = nullptr;
	USound* HardImpactSound = nullptr;
	BYTE HitClass = 0;
	BYTE FootSurface = 0;
	BYTE PostureClass = 0;
	USound* AmbientLoopSound = nullptr;
	USound* AmbientLoopStopSound = nullptr;
	USound* DownedLoopSound = nullptr;
	USound* DownedLoopStopSound = nullptr;
	INT TurnRate = 0;
	INT bNoIdleFidget = 0;
	FName WakeUpAnim;
	TArray<FPawnLightSample> LightSamples;
	INT LightCacheKey = 0;
	TArray<INT> LightCache;
	FLOAT IdleSince = 0.f;
	FLOAT LeanRate = 0.f;
	// The spoken line's lip-sync player, the pawn's own.
	class FLipSyncPlayer* LipSync = nullptr;
	FPawnAmbientEffect AmbientEffects[5];
	FLOAT AmbientEffectTimer = 0.f;
	FName ReactAnimA, ReactAnimB, ReactAnimC, ReactAnimD, ReactAnimE, ReactAnimE2, ReactFollowUpAnim;
	AActor* LocationMarker = nullptr;
	AActor* NavMaskActor = nullptr;
	FName NavMaskName;
	// The pawn's state before this frame's move, the culling word and the
	// recycled mesh with the physics it had when released.
	FVector PreviousLocation;
	// Steps walked since the last footstep (not saved: a loaded pawn starts a new step).
	FFootsteps Footsteps;
	FRotator PreviousRotation;
	DWORD CullFlags = 0;
	// The locomotion step (bit 0x1 of the flags runs it while the gate is above
	// 0): per foot (first, second) the lock weights, the lock window and its
	// release; the torso's lagging yaw and the three twist values the skeleton takes.
	DWORD LocomotionStepFlags = 0;
	FLOAT LocomotionStepGate = 0.f;
	FLOAT FootLockAlpha[2] = {};
	FLOAT FootLocked[2] = {};
	FLOAT FootReleaseA[2] = {};
	FLOAT FootReleaseB[2] = {};
	DWORD FootLockState = 0;
	FLOAT FootLockEnd[2] = {};
	FLOAT FootReleaseWeight[2] = {};
	FLOAT FootTurnLimit[2] = {};
	FLOAT FootSpeedLimit[2] = {};
	FLOAT TwistBlendA = 0.f, TwistBlendB = 0.f;
	FLOAT SmoothedYaw = 0.f;
	FLOAT TwistAmount[3] = {};
	FLOAT TwistShare[3] = {};
	FLOAT UpperBodyTwist = 0.f;
	BYTE CrouchGaitStyle = 0;
	// The walking speed fraction, always and while walking (the animation blends read them).
	FLOAT PawnSpeedFraction = 0.f;
	FLOAT PawnMovingFraction = 0.f;
	UMesh* RecyclingMesh = nullptr;
	BYTE SavedPhysics = 0;
	// The current (0) and secondary (1) locomotion records, the per-type source names
	// (without and with a flashlight out) and the alternate set.
	FLocomotionRecord LocomotionParams[2];
	FLocomotionTypeAnims LocomotionTypeAnims[LOCOMOTION_RECORD_TYPES][2];
	FAltLocomotionSet AltLocomotionSet;
	// The base set of the postures, the fidgets and the posture the last idle update saw.
	FName IdleAnim, CrouchIdleAnim, WalkAnim, CrouchWalkAnim, RunAnim, CrouchRunAnim;
	FName FidgetAnim, CrouchFidgetAnim;
	BYTE bWasCrouched = 0;
	// The mean light of the visibility samples, 0..255.
	FLOAT CachedVisibility = 0.f;
	// The bones the late update moves; negative asks it to clear the word and skip a frame.
	INT ProceduralFlags = 0;
	// The last head turn asked for (pitch and yaw relative to the reference direction).
	FRotator HeadLookTurn;
	// How fast the head's turn blends in and out, and the limb bit of the last IK request.
	FLOAT LookRateIn = 4.f;
	FLOAT LookRateOut = 4.f;
	DWORD LastLimbRequest = 0;
	// The actor whose cylinder stands in for the pawn's when an NPC is close (a hiding place).
	AActor* ProximityActor = nullptr;
	// Objects the script keeps with an NPC.
	TArray<UObject*> ListedActors;
	// How the mission's statistics count the pawn (PSF_ bits).
	BYTE StatFlags = 0;
	// --- Physical reactions --------------------------------------------------------------
	// The landings by fall (hard past the tuning's hard-fall speed, heavy from 700 down,
	// soft otherwise), the one that ends them, and whether the last fall was a heavy one.
	FName HardLandAnim, SoftLandAnim, HeavyLandAnim, LandedAnim;
	BYTE bHeavyFall = 0;
	// The special-geometry element a traversal move holds: the side of a side
	// move (1 or 2), its ends in the move's orientation and its unit direction.
	INT GESide = 0;
	FVector GEPointA;
	FVector GEPointB;
	FVector GEDirection;

	// --- Actor overrides ----------------------------------------------------------------
	void PostLoad() override;
	void Destroy() override;
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostTick(FLOAT DeltaSeconds) override;
	void PostBeginPlay() override;

	// --- The character's own operations ----------------------------------------------------
	// Whether the pawn may skip its tick while unseen (an NPC answers from its state).
	virtual UBOOL AgreesToCull() { return 1; }
	// Culled while unseen: marked for it, and agreeing to it now.
	UBOOL IsCulled() { return (CullFlags & PCF_CullWhenUnseen) && AgreesToCull(); }
	virtual void SetDormant(UBOOL bDormant) { (void)bDormant; }
	virtual UClass* GetPatternClass() { return nullptr; }
	virtual void SetPatternClass(UClass* Class) { (void)Class; }
	// A body tells its pattern to replay what it keeps for it; only an NPC has one to tell.
	virtual void OnPatternNotify() {}
	virtual void PlayHitReaction(INT Type, const FVector& Direction, BYTE Flags) { (void)Type; (void)Direction; (void)Flags; }
	virtual FLOAT GetMoveSpeedForType(INT Type);
	virtual INT CheckSight(const FVector& Point, INT KnownIndex) { (void)Point; (void)KnownIndex; return 0; }
	virtual void LookAtPoint(const FVector& Point) { (void)Point; }
	virtual UBOOL HasFlashLightOn() { return 0; }
	virtual void ReleaseMesh();
	virtual void RestoreMesh();
	// The flags of the controller's behaviour pattern; false when the controller has none.
	virtual UBOOL GetControllerPatternFlags(DWORD& OutFlags) { OutFlags = 0; return 0; }
	// A controller with a pattern that is busy.
	UBOOL IsPatternBusy();
	// An AI reaction: its goal for the controller, its navigation hints, a culled body placed at its actor.
	void ReactToEvent(const struct FPawnReaction& Reaction);
	// The mind behind an NPC body; none for a body nobody thinks for.
	virtual FNpcControllerLink* GetNpcLink() { return nullptr; }
	// Game events reaching an NPC's mind. SendAIEvent answers 1 when the controller took it.
	INT SendAIEvent(AActor* Subject, const FVector& Where, AActor* Other, UBOOL bRefreshOnly, UBOOL bAlert);
	void NotifyAIManager(const FNpcEventRecord& Record);
	FVector GetGoalLocation();
	// Channel 2, 3 or 5 still blends in: a cross-fade is under way.
	UBOOL HasActiveUpperBodyChannels() const;
	FVector GetFootLocation() const { return Location - FVector(0.f, 0.f, CollisionHeight); }
	UBOOL IsBreathSoundSwitched() const { return (PawnFlagsA & PAFA_DownedLoop) != 0; }
	UBOOL HasPlayerFlag() const { return HasFlag2(AF2_IsPlayerPawn); }
	UBOOL HasAIFlag() const { return HasFlag2(PawnAIActorBit); }
	// The mean of the speed ring: how fast the pawn went lately.
	FLOAT RecentSpeed() const;
	// Turns the pawn's yaw toward Yaw by at most Rate x DeltaTime.
	void TurnToward(INT Yaw, FLOAT Rate, FLOAT DeltaTime);
	// The body's lean for this frame: the roll eased toward TargetRoll at the
	// lean rate and the pitch relaxed (more, and at half the rate, when carried).
	FRotator ComputeBodyLean(INT TargetRoll);
	// Applies it once this frame with a move in place.
	void UpdateBodyLean(INT TargetRoll);
	// Whether the pawn's skeletal mesh instance draws it mirrored.
	UBOOL IsMeshMirrored() const;
	// The zone test with the visible-leaf mask (or none) and the render frame;
	// a visible pawn passes the frame to its attachments' display objects.
	UBOOL IsInVisibleZones(const BYTE* LeafMask, INT LeafCount, UObject* Frame);
	UBOOL IsInVisibleZones(UObject* Frame, const FZoneMask* ZoneMask) override;
	void PassFrameToDisplays(UObject* Frame);

	// Word B: NPC pawns and NPC controllers.
	static constexpr DWORD PawnAIActorBit = 0x40;

	// The steps of the tick that other code may drive alone.
	void SampleSpeed(FLOAT Now);
	void RagdollKnock();
	void TickEyes(FLOAT Now);
	// An NPC's ambient and downed voice loops, switched by its pattern's alert and its health.
	void TickVoiceLoops();
	// Gives up the mesh while culled when every recycling condition holds.
	void ReleaseWhenAllowed();

	// --- Animation channels and locomotion ---------------------------------------------
	USkeletalMeshInstance* GetSkelInstance() const;
	// Picks and plays the base animations from speed and posture (the NPC form for AI pawns).
	void UpdateLocomotion(INT bNpcFlag);
	void PlayerLocomotion();
	void NpcLocomotion(INT bNpcFlag);
	void UpdateIdle(FLOAT TurnSpeed, FLOAT Tween, UBOOL bPostureChange);
	void PlayBaseSet(FLOAT StartFrame, FLOAT Tween, UBOOL bClearIdleBlend);
	UBOOL CanFidget();
	void StartFidget();
	void StopFidget(FLOAT FadeTime);
	void PlayWaitAnim(UBOOL bFlag);
	void PlayFullBodyClearing(FName Anim, FLOAT Rate, FLOAT Tween);
	void PlayFullBodyFading(FName Anim, FLOAT Rate, FLOAT Tween, UBOOL bKeepRecovery, UBOOL bHardCut);
	// One layer on its own channel: faded to Alpha over FadeTime, the animation (if any) played
	// on it, and with a StartFraction in 0..1 held at that point of the animation.
	void PlayAnimOnChannel(INT Channel, FName Anim, FLOAT Rate, FLOAT Tween, UBOOL bLoop, UBOOL bSwitch,
		FLOAT Alpha, FLOAT FadeTime, FName StartBone, FLOAT StartFraction);
	// A head pose held on the two channels of its pair, alternating between them so that a new
	// pose fades in while the old one fades out; only while a player is near and not facing the
	// pawn's way, else the head channels fade out.
	virtual void UpdateHeadTracking(const FHeadTrackingRequest& Request);
	void StartHeadTracking(FLOAT AlphaLower, FLOAT TimeLower, FLOAT AlphaUpper, FLOAT TimeUpper);
	void StopHeadTracking();
	UBOOL IsHeadTrackingWanted() const;
	void StartOverlay(FName Anim, FLOAT StartAlpha, FLOAT TargetAlpha, FLOAT Rate, FLOAT StartPhase, UBOOL bEndOnTarget);
	void StepOverlayFade();
	// The forward or backward cycle by the movement's direction against the facing, with the
	// side cycle weighted by the angle between them (bNoBackward: forward even when moving back).
	void PlayDirectionalBlend(const FDirectionalAnimSet& Set, const FVector& Direction, UBOOL bNoBackward, FLOAT MaxAlpha);
	// Fills both locomotion records for a locomotion type (1-14, 0 as 1) and takes the base set from them.
	void SelectLocomotionSet(INT Type);
	void FillLocomotionRecord(INT Type, FLocomotionRecord& Record);
	// An NPC's animation in its own variant, or its idle when the mesh lacks that variant.
	FName AnimVariantOf(FName Anim);
	static INT VariantGroupOf(FMeshAnimSeq* Seq);
	// length(A) / length(B), 1 when either is missing.
	FLOAT AnimLengthRatio(FName A, FName B) const;
	UBOOL eventIsJumpingForward();
	UBOOL eventIsWaiting();
	// Script's wish for a wait animation (0), to crouch (1) or to stand (2) while idle.
	UBOOL eventIsExtraWaiting(INT Kind);
	// An upper body that moved in step with an action lets go: the layers cross-fade back over
	// a second and the walk stands still under the idle layer.
	void EndSynchronisedUpperBody();
	// The upper body's synchronisation ends (the layers cross-fade back over Time) unless a
	// cross-fade still runs; false when there was nothing to end.
	UBOOL ReleaseSynchronisedUpperBody(FLOAT Time);
	// The player's controller says its player is waiting (no idle fidgets then).
	UBOOL IsControllerWaiting() const;

	// --- Procedural bones ----------------------------------------------------------------
	// A fading rotation of one bone (rates per second in and out, starting weight); false
	// when the mesh lacks the bone or the controller table is full.
	UBOOL SetBoneRotation(FName Bone, const FRotator& Turn, FLOAT RateIn, FLOAT RateOut, FLOAT Alpha);
	UBOOL SetBoneOffset(FName Bone, const FVector& Offset, FLOAT RateIn, FLOAT RateOut, FLOAT Alpha);
	FBoneFadeController* FindBoneFader(FName Bone);
	// The late per-frame update of the procedural bones (its delta held to 0..0.33 s).
	void TickGame(FLOAT DeltaSeconds) override;
	void TickGlances(FLOAT D);
	// The arms' slow gradient-noise sway with the breath's swing.
	void TickArmsSway(FLOAT D);
	// The breath of a body standing still: spine, neck and arms rise and fall, deeper after a run
	// (bStanding: the standing variant, spine and neck only).
	void TickBreathing(FLOAT D, UBOOL bStanding);
	// The sway's noise phases back at their start, the speed ring emptied.
	void ResetSway();
	// The level's gradient noise at one of the five sway phases (0 outside a level).
	FLOAT SwayNoise(INT Phase) const;
	void TickBlendedPoses(FLOAT D);
	void ApplyPose(DWORD Bit, FLOAT Weight);
	void TickFixedPoses();
	void Blink();
	void ApplyEyeWander();
	// The talking jaw: started for a voice without lip-sync data, ended with the voice.
	virtual void StartTalking(USound* Sound);
	virtual void StopTalking();
	void BeginTalking(USound* Sound);
	void TickTalking(FLOAT D);
	// A voice with lip-sync data starts its line's player in Mode (the audio play kind).
	void StartLipSync(USound* Sound, INT Mode);
	// A new player for the line, in place of the last one, started and stepped once.
	void BeginLipSync(USound* Sound, INT Mode);
	// The line's player advanced by D, while the pawn wears a skeletal mesh.
	void TickLipSync(FLOAT D);
	// Whether the bone has no rotation under way.
	UBOOL IsBoneTurnIdle(FName Bone);
	// Spine, neck and head lean toward the aim direction V (world space): the two
	// upper spine bones shift against it by SpineAmount, the neck and head turn
	// about its horizontal side axis by HeadAmount degrees.
	void SetAimOffset(const FVector& V, FLOAT SpineAmount, FLOAT HeadAmount, FLOAT Alpha, FLOAT RateA, FLOAT RateB);
	// Spine and pelvis make up for the planted feet, once per request.
	void TickFootPlant();
	// Whether the pawn's foot bones both carry the instance's foot flag and
	// stand more than 2 units apart in height (one foot on a step).
	UBOOL AreFeetUneven();
	// Turns the head from Reference toward Wanted, the turn held inside the limits (degrees).
	void TurnHeadToward(const FVector& Wanted, const FVector& Reference, FLOAT YawMin, FLOAT YawMax, FLOAT PitchMin, FLOAT PitchMax);
	// A limb IK request of a head-look type 0..3 (limb bit 1 for types 0 and 2, 4 for 1, 512 for 3):
	// the head turns from Facing toward Direction inside the limits (degrees, yaw pair then pitch
	// pair). False, with nothing done, without a skeletal mesh or for another type.
	UBOOL RequestLimbIK(BYTE Type, const FVector& Direction, const FVector& Facing, FLOAT YawMin, FLOAT YawMax, FLOAT PitchMin, FLOAT PitchMax);
	// The rates (per second) at which the head's turn blends in and back out; nothing without a mesh.
	void SetLookRates(FLOAT RateIn, FLOAT RateOut);

	// --- Visibility and sight ---------------------------------------------------------------
	// The world location of a bone, the zero vector when the mesh lacks it.
	FVector GetBoneLocation(FName Bone) const;
	// Whether the pawn may take its eyes from the view bone this frame.
	UBOOL MayUseViewBone();
	// The animation on the base channel asks for the eyes on the view bone.
	UBOOL AnimationAsksForViewBone();
	// The view bone's world frame (its index resolved once); false when the skeleton lacks it.
	UBOOL GetViewBoneFrame(FCoords& Out);
	// Whether the light is measured at the left foot rather than the pelvis (NPCs that ask for it).
	virtual UBOOL MeasuresFeetLight() { return 0; }
	virtual void GetViewPoint(FVector& OutLocation, FVector& OutDirection, FCoords* OutFrame);
	FLOAT GetLightAtPoint(const FVector& Point);
	void SetLightSamples(const TArray<INT>& Values, INT Key);
	FLOAT GetVisibility() override { return CachedVisibility; }
	// The light on the body now (measured) or as sampled over the last frames.
	FLOAT GetVisibility(INT bMeasureNow);
	void SampleVisibilityLight();
	// Fills an empty LightSamples with the bones of the measured visibility.
	void GiveDefaultLightSamples();
	virtual void GetVisibilityTestPoints(TArray<FVector>& Out);
	void CollectTestPoints(TArray<FVector>& Out) { GetVisibilityTestPoints(Out); }
	void GetBodyGrabPoints(TArray<FVector>& Out);
	virtual INT IsPointInViewCone(const FVector& Point);
	INT CanSeePoint(const FVector& Point) override { return IsPointInViewCone(Point); }
	INT HasLineOfSight(const FVector& Point, AActor* Accept) override;

	// --- Physical reactions (body parts 0-16 of the ragdoll) ---------------------------------
	void ApplyHitImpulses(BYTE Class, INT Region, const FVector& Momentum, UBOOL bStrong, UBOOL bExtra);
	void AddBoneImpulse(INT Part, const FVector& Impulse);
	void JitterBones(FLOAT Scale);
	void StartRagdollImpulse(const FVector& Impulse);
	// The yaw turned toward Desired by at most Rate (0: TurnRate) per frame, then blended
	// toward it by Blend; 1 when the yaw arrived (within 4 units with a blend).
	INT ComputeTurnToward(const FRotator& Current, const FRotator& Desired, FRotator& Out, INT Rate, FLOAT Blend);
	INT TurnToward(const FRotator& Desired, INT Rate, FLOAT Blend);
	// 1 when a landing animation started, 0 when none was chosen.
	INT PlayLanding();
	void WakeUp(const FVector& Impulse, UBOOL bAsGoal);
	void RealignRootMotion(FName Anim);
	void UpdatePostureClass();
	FVector GetFacingVector() const;
	// The surface under foot 1 or 2 (the hit actor or none), and FootSurface from the foot in front.
	AActor* TraceFootSurface(INT Foot, FVector& OutLocation, FVector& OutNormal, BYTE& OutSurface);
	BYTE UpdateFootSurface(FVector& OutLocation, FVector& OutNormal);
	// A footprint of kind 0-2 on soft ground (surface types 11 and 16).
	void SpawnFootprint(INT Kind);

	// --- Props, flashlight and ambient effects ------------------------------------------------
	static UBOOL IsProp(const AActor* Actor);
	void DropAttachedTools(UBOOL bWithBriefcase);
	// The facial expression: Anim on emotion channel Channel (0 or 1), blended to Intensity (0..1)
	// over BlendTime; false without a skeletal mesh, a name or a channel of the two.
	UBOOL PlayEmotionAnim(FName Anim, FLOAT Intensity, FLOAT BlendTime, INT Channel);
	// The expression of emotion channel Channel goes at once; nothing without a skeletal mesh.
	void StopEmotionAnim(INT Channel);
	void DropBoneProps();
	void DropProp(AActor* Prop);
	AActor* FindPropByBone(FName Bone);
	AActor* FindPropByAttachValue(INT Value);
	void SetFlashLight(UBOOL bOn);
	void SwitchFlashLight(UBOOL bOn);
	void UpdateAmbientEffect(INT Region);
	void IgniteAmbientEffects(const FVector& Direction, BYTE Class);
	void ClearAmbientEffects(FLOAT Probability, INT Count);
	// 1 with the first region whose emitter still runs.
	UBOOL HasAmbientEffect(INT* OutRegion = nullptr);
	ANavigationPoint* FindNavPointNear(const FVector& Point);
	ANavigationPoint* FindNearestNavPoint();
	// 0 seen, 1 not seen, 2 not seen at this point with more points left.
	INT CheckSeenBy(AEPawn* Viewer, INT PointIndex, UBOOL bUseLight);
};

// The system ini's "UseSkelMeshRecycling" of section "Init", read at every map load.
void appSetSkelMeshRecycling(UBOOL bOn);
UBOOL appIsSkelMeshRecycling();
