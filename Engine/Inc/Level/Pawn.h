// APawn: the base of every character. A controller drives it; the movement
// helpers here answer the controllers' reach, steering and posture questions.
#pragma once

#include "engine/Level/Actor.h"
#include "engine/Level/RouteSearch.h"

class AController;
class ANavigationPoint;
class AEAIZone;

enum EPawnFlags : DWORD
{
	PF_TryToUncrouch = 1u << 0,
	// The same bit as the movement reads it: the pawn wants to crouch.
	PF_WantsToCrouch = 1u << 0,
	PF_IsCrouched = 1u << 1,
	// The same bit as the ragdoll step reads it: the pawn may hold its ragdoll still (IsRagdollHeld).
	PF_RagdollHoldAsked = 1u << 1,
	PF_IsLowPosture = 1u << 2,
	// The last floor check of walking started embedded in a static mesh.
	PF_StuckInStaticMesh = 1u << 3,
	PF_ShortReachTest = 1u << 4,
	PF_Alarmed = 1u << 5,
	PF_NpcBit6 = 1u << 6,
	// The pawn of the local player its viewport has selected.
	PF_LocalPlayerActive = 1u << 7,
	// An AI-channel line check of the pawn met an actor only through that channel.
	PF_TraceMetAIChannel = 1u << 8,
	// Walking may ask the controller "MayFall" before the pawn walks off.
	PF_CanMayFall = 1u << 10,
	PF_CanWalk = 1u << 11,
	// Root-motion moves of the pawn pass through other pawns.
	PF_RootMotionIgnoresPawns = 1u << 13,
};

enum EPawnZoneFlags : DWORD
{
	PZF_ZonePlayerAbsent = 1u << 1,
	PZF_IgnoreZonePresence = 1u << 2,
};

// Results of the walk simulation.
enum EWalkMoveResult
{
	WM_Stopped = 0,
	WM_Moved = 1,
	WM_Fell = 2,
	WM_HitGoal = 5,
};

// Reach flag bits that the reach tests set.
enum EReachFlags : INT
{
	R_WALK = 0x1,
	R_NOFLOOR = 0x8,
};

// An order record an AI zone hands a pawn (nine 32-bit words; the sixth is a
// target actor, the seventh the value that goes with it).
struct FZoneOrder
{
	INT Words[5] = {};
	AActor* Target = nullptr;
	INT TargetValue = 0;
	INT More[2] = {};
};

struct FAITarget
{
	AActor* Actor = nullptr;
	INT Value = 0;
};

// Bits of a pawn's speech state.
enum EPawnSpeechState : DWORD
{
	SPEECH_Gagged = 0x8,
	// Something covers the pawn's mouth: its voice is heard obstructed.
	SPEECH_VoiceObstructed = 0x20,
	SPEECH_MayStillTalk = 0x100,
};

enum EPawnFlags2 : DWORD
{
	PF2_OnCrawlSurface = 1u << 0,
};

// A pawn's IK weight fade: the weight moves linearly from Start to Target over
// Duration; Remaining counts down. The limb blend block belongs to the IK glue,
// which reads it; the fade's reset puts it back to its rest values.
struct FPawnIKFade
{
	FLOAT Current = 0.f, Target = 0.f, Duration = 0.f, Remaining = 0.f, Start = 0.f;
	FLOAT Mirror = 0.f;
	FLOAT LimbBlendA[5] = {};
	FLOAT LimbBlendB[8] = {};
	DWORD LimbFlags = 0;
	INT LimbInts[2] = {};
	FLOAT LimbYaw = 0.f;
	FLOAT LimbOnes[6] = {1.f, 1.f, 1.f, 1.f, 1.f, 1.f};
	FLOAT LimbMinusOnes[4] = {-1.f, -1.f, -1.f, -1.f};
	enum : DWORD
	{
		LimbFlagA = 0x1,
		LimbFlagB = 0x2,
		Active = 0x4,
	};
};

class APawn : public AActor
{
	DECLARE_CLASS(APawn, AActor, 0, Engine)
	void StaticConstructor();

	AController* Controller = nullptr;
	DWORD PawnFlags = 0;
	FLOAT DesiredSpeed = 1.f;
	FLOAT ArrivalLeadTime = 0.f;
	FLOAT PawnReachRange = 0.f;
	ANavigationPoint* Anchor = nullptr;
	FLOAT GroundSpeed = 0.f;
	FLOAT Mode3Speed = 0.f;
	FLOAT AccelRate = 0.f;
	FLOAT JumpZ = 0.f;
	FLOAT MaxFallSpeed = 0.f;
	FLOAT BaseEyeHeight = 0.f;
	FVector FloorNormal = FVector(0, 0, 1);
	FLOAT CrouchHeight = 0.f;
	FLOAT CrouchRadius = 0.f;
	FLOAT StandHeight = 0.f;
	FLOAT StandRadius = 0.f;
	FLOAT LowHeight = 0.f;
	FLOAT LowRadius = 0.f;
	TArray<INT> PhysicsList1;
	TArray<INT> PhysicsList2;
	// Trace cache: slots 1 and 2 are used, entry 0 never.
	FVector TraceHitLocation[3];
	FVector TraceHitNormal[3];
	UMaterial* TraceHitMaterial[3] = {};
	AActor* TraceHitActor[3] = {};
	UPrimitive* TraceHitPrimitive[3] = {};
	FLOAT TraceStamp[3] = {};
	INT Health = 0;
	DWORD ZoneFlags = 0;
	AEAIZone* AIZone = nullptr;
	BYTE AIGroup = 0;
	FZoneOrder ZoneOrders[3];
	DWORD OrderFlags = 0;
	TArray<FAITarget> AITargets[4];
	DWORD MovementAbilities = 0;
	TArray<AActor*> AIObjects;
	TArray<BYTE> PawnRecords;
	TArray<INT> PawnEntries;
	// Members of the pawn physics.
	FLOAT AirSpeed = 0.f;
	FLOAT AirControl = 0.f;
	FLOAT SpeedFactor = 1.f;
	// A move's speed is capped at this; below 0 the pawn's moves stand still.
	FLOAT MaxSpeedFactor = 1.f;
	FLOAT OldZ = 0.f;
	FLOAT MinHitWall = 0.f;
	DWORD LedgeFlags = 0;
	AActor* Floor = nullptr;
	// The physics frame time, smoothed; the acceleration after the last physics frame.
	FLOAT SmoothedDeltaTime = 0.f;
	FVector LastAcceleration = FVector(0, 0, 0);
	// Exact frame counters of the trace cache slots: a float stamp stops
	// telling frames apart once the counter passes 2^24.
	QWORD TraceFrame[3] = {};
	// Where the pawn stood before this frame's physics: step damping compares
	// its height over the floor plane with the pawn's after the move.
	FVector StepReference = FVector(0, 0, 0);
	// The limbs the animation's IK drives: 0x1 the feet, 0x2 the hand and
	// hips (their blend records then advance, and the pelvis is left to them).
	DWORD IKEnableFlags = 0;
	// The limb IK records of the skeletal instance that serve the hips, the hand and the two feet; -1 for none.
	INT IKHipsTarget = -1, IKHandTarget = -1, IKFootTargetA = -1, IKFootTargetB = -1;
	// Foot-plant compensation: while the feet stand planted the spine turns
	// and the pelvis lowers by the amount the physics leaves here, once per
	// request; the byte stays set until the spine's turn has faded.
	BYTE FootPlantActive = 0;
	FLOAT FootPlantAmount = 0.f;
	INT FootPlantBones[2] = {-1, -1};
	UBOOL bFootPlantEnabled = 0;
	BYTE FootPlantSpine = 0;
	FLOAT FootPlantSpineYaw = 0.f, FootPlantSpineRateA = 0.f, FootPlantSpineRateB = 0.f;
	UBOOL bFootPlantPelvis = 0;
	FLOAT FootPlantPelvisHeight = 0.f, FootPlantPelvisRateA = 0.f, FootPlantPelvisRateB = 0.f;
	// What the pawn may say: a gagged pawn speaks no lines unless it may still
	// talk, and barks only its muffled cries (SPEECH_* bits).
	DWORD SpeechState = 0;
	// What the pawn's sounds vary by (0..1: its effort, its loudness), and the
	// two switch values a networked partner sent for it.
	FLOAT SoundParameters[2] = {0.f, 0.f};
	BYTE StoredSoundSwitches[2] = {0, 0};
	// MoveToDestination: the speed and yaw rate of the move, its goal and the yaw to end facing.
	FLOAT DestinationSpeed = 0.f;
	FLOAT DestinationTurnRate = 80000.f;
	FVector MoveDestination = FVector(0, 0, 0);
	INT DesiredYaw = 0;
	// Second flag word: bit 0x1, the last surface probe of PM_SurfaceCrawl found a crawlable surface.
	DWORD PawnFlags2 = 0;
	// The weight the limbs' IK is faded in with, and the limb blend state its reset clears.
	FPawnIKFade IKFade;
	// Routes are sized for the crouched pawn, and low paths cost 1.1 / CrouchCostScale more.
	UBOOL bCrouchCapable = 0;
	FLOAT CrouchCostScale = 1.f;
	// What the player's traversal moves read, set by script: where the hands and
	// the feet reach (offsets in the pawn's yaw frame) and how far (0 switches a
	// scan off), and how the pawn hangs from each kind of special geometry.
	FVector GrabOffset = FVector(0, 0, 0);
	FLOAT GrabRadius = 0.f;
	FVector FeetOffset = FVector(0, 0, 0);
	FLOAT FeetRadius = 0.f;
	// Bit 0x1: the walking pawn's feet stand at a ledge's edge (the feet scan's).
	DWORD LedgeEdgeFlags = 0;
	FLOAT LedgeHangDistance = 0.f;
	FLOAT LedgeHangHeight = 0.f;
	FLOAT FenceReachHeight = 0.f;
	FLOAT HOHHangHeight = 0.f;
	FLOAT ZipHangDistance = 0.f;
	FLOAT ZipHangHeight = 0.f;
	FLOAT ZipEndDistance = 0.f;
	FLOAT LadderHangDistance = 0.f;
	FLOAT LadderHandHeight = 0.f;
	FLOAT PipeHangDistance = 0.f;
	FLOAT PipeHandHeight = 0.f;
	// The move an accepted traversal hands its script state: from here to there.
	FVector MoveStartLocation = FVector(0, 0, 0);
	FRotator MoveStartRotation;
	FVector MoveTargetLocation = FVector(0, 0, 0);
	FRotator MoveTargetRotation;

	UBOOL HasPawnFlag(DWORD Bit) const { return (PawnFlags & Bit) != 0; }
	UBOOL IsCrouched() const { return HasPawnFlag(PF_IsCrouched); }
	UBOOL IsLowPosture() const { return HasPawnFlag(PF_IsLowPosture); }

	// --- Actor overrides ----------------------------------------------------------
	UPrimitive* GetCollisionPrimitiveFor(AActor* Other, DWORD QueryFlags, UBOOL& bOutFlag) override;
	void SetBase(AActor* NewBase, FVector InFloorNormal = FVector(0, 0, 1), UBOOL bNotify = 1) override;
	// Its owner, then its controller.
	AActor* TickAwaited() override;
	UBOOL AllowRestrictedTick() override { return IsPlayerPawn(); }
	void NotifyAnimEnd(INT Channel) override;
	void ClearOrderTarget(AActor* Target, INT Value) override { (void)Target; (void)Value; }
	// Physics overrides (bodies with the pawn physics).
	void ProcessBump(AActor* Other) override;
	void SetZone(UBOOL bTest, UBOOL bForceRefresh) override;
	void SetPhysics(BYTE NewPhysics, AActor* NewFloor = nullptr, FVector NewFloorNormal = FVector(0, 0, 1)) override;
	// The same, first telling the controller whether direct and root-motion moves keep to the ground.
	void SetPhysics(BYTE NewPhysics, AActor* NewFloor, FVector NewFloorNormal, UBOOL bKeepOnGround);
	void PerformPhysics(FLOAT DeltaSeconds) override;
	void ProcessHitWall(const FVector& HitNormal, AActor* HitActor) override;
	void ProcessLanded(const FVector& HitNormal, AActor* HitActor, FLOAT RemainingTime, INT Iterations) override;
	void PhysFalling(FLOAT DeltaTime, INT Iterations) override;
	void PhysRootMotion(FLOAT DeltaTime) override;
	void StepUp(const FVector& GravDir, const FVector& DesiredDir, const FVector& Delta, FCheckResult& Hit) override;
	void NotifyHitWallDispatch(const FVector& HitNormal, AActor* Wall) override;

	// --- Pawn virtual interface -----------------------------------------------------
	virtual INT Reachable(FVector Destination, INT ReachFlags, AActor* Goal);
	virtual UBOOL HurtByVolume(AActor* Actor);
	// A deaf pawn hears no noise (the game's pawns have a deafness state).
	virtual UBOOL IsDeaf() { return 0; }
	// Whether the pawn's ragdoll is held this step: its ragdoll step is skipped while
	// the pawn flag asks for the hold and this answers true.
	virtual UBOOL IsRagdollHeld() { return 0; }
	virtual void ForwardHandIK(INT First, FLOAT Value) { (void)First; (void)Value; }
	virtual void SetAIValue(INT Value) { (void)Value; }
	virtual INT GetAIValue() { return 0; }
	virtual void SwapAIListEntries(INT IndexA, INT IndexB) { (void)IndexA; (void)IndexB; }
	virtual void FindAIListEntry(INT Value) { (void)Value; }
	virtual void RemoveAIListEntry(INT Index) { (void)Index; }
	virtual TArray<INT> GetAIList() { return TArray<INT>(); }
	virtual UBOOL IsAvailableForAI() { return 1; }
	virtual void SetAIAttention(UBOOL Flag) { (void)Flag; }
	virtual void ClearAIAttention() {}
	virtual INT GetAIListIndex() { return -1; }
	virtual void GetViewInfo(FLOAT& A, FLOAT& B, FLOAT& C, FLOAT& D, FLOAT& E, FLOAT& F, FLOAT& G, FLOAT& H, FLOAT& I)
	{
		(void)C; (void)D; (void)E; (void)F; (void)G; (void)H; (void)I;
		A = 0.f;
		B = 0.f;
	}
	virtual void PhysWalking(FLOAT DeltaTime, INT Iterations);
	virtual void ReceiveZoneOrder(const FZoneOrder& Order) { (void)Order; }
	// An AI zone asks the pawn to act on an alarm; non-zero when it accepts.
	virtual INT RequestAIAction(INT EventType, const FVector& EventLocation, AActor* Instigator, INT bRefresh, INT bFromZone)
	{
		(void)EventType; (void)EventLocation; (void)Instigator; (void)bRefresh; (void)bFromZone;
		return 0;
	}
	virtual UBOOL IsZoneBusy() { return 0; }
	virtual void SetAIHold(UBOOL Flag) { (void)Flag; }
	virtual void NotifyAIEvent(INT A, INT B, INT C, INT D, INT E) { (void)A; (void)B; (void)C; (void)D; (void)E; }
	virtual void HandleAIObject(UObject* Object) { (void)Object; }
	// Turns the pawn toward its controller's wishes and banks it into turns;
	// OldVelocity is the velocity before this frame's move.
	virtual void UpdatePawnRotation(FLOAT DeltaTime, FVector OldVelocity);
	virtual void RefreshEditorLinks() {}
	virtual void PutOnAlarmGear() {}
	// Whether the pawn has dropped out of play for now: a member of an alerted
	// AI group whose zone presence bit is set and that says so wakes no zones.
	virtual UBOOL IsInactive() { return 0; }
	// The pawn's own and its third sound switch (the game's pawns work them
	// out from their stance and ground); the mode of the item its controller
	// holds (INDEX_NONE: none); the slowest and fastest speed of the zip line
	// it rides (false: none).
	virtual INT ComputeSoundSwitch() { return 0; }
	virtual INT ComputeThirdSoundSwitch() { return 0; }
	virtual INT GetHeldItemMode() { return INDEX_NONE; }
	virtual UBOOL GetZipLineSpeeds(FLOAT& Slowest, FLOAT& Fastest) { (void)Slowest; (void)Fastest; return 0; }

	// --- Movement helpers -----------------------------------------------------------
	UBOOL ReachedDestination(const FVector& Dir, AActor* Goal, UBOOL bAnyHeight);
	INT ActorReachable(AActor* Goal, UBOOL bKnowVisible = 0, UBOOL bNoAnchorCheck = 0);
	INT PointReachable(FVector Point, UBOOL bKnowVisible = 0, UBOOL bNoFloorCheck = 0);
	INT WalkMove(FVector Delta, FCheckResult& Hit, AActor* Goal, FLOAT MinDistance);
	UBOOL JumpLanding(FVector TestVelocity, UBOOL bKeepPosition);
	FVector SuggestJumpVelocity(FVector Destination, FLOAT XYSpeed, FLOAT BaseZ);
	UBOOL MoveToward(const FVector& Destination, AActor* Goal);
	void SetMoveTimer(FLOAT MoveSize);
	INT GetReachFlags();
	UBOOL PickWallAdjust();
	void Crouch(UBOOL bClientSimulation);
	void UnCrouch(UBOOL bForce);
	void EnterLowPosture();
	void LeaveLowPosture(UBOOL bSkipStanding, UBOOL bNoTest);
	AActor* CachedTrace(INT Slot, FVector& HitLocation, FVector& HitNormal, const FVector& End, const FVector& Start,
		const FVector& Extent, UMaterial** Material, INT TraceType, UBOOL bIncludeVolumes, UPrimitive** Primitive);
	// The gravity of the pawn's physics volume (downward by default).
	FVector GetGravity() const;

	// --- Pawn physics (bodies with the pawn physics) ---------------------------------
	void StartNewPhysics(FLOAT DeltaTime, INT Iterations);
	void CalcVelocity(FVector AccelDir, FLOAT DeltaTime, FLOAT MaxSpeed, FLOAT Friction, INT bFluid, INT bBrake, INT bBuoyant);
	FVector NewFallVelocity(FVector OldVelocity, FVector OldAcceleration, FLOAT TimeTick);
	void PhysFlying(FLOAT DeltaTime, INT Iterations);
	void PhysSurfaceCrawl(FLOAT DeltaTime, INT Iterations);
	void PhysDirectMove(FLOAT DeltaTime);
	void PhysFollowBase(FLOAT DeltaTime, INT Iterations);
	// The hit and floor handling of direct and root-motion moves: with bKeepOnGround
	// the pawn steps over what it met and snaps down to a floor within a step.
	void ProcessDirectMoveHit(FCheckResult& Hit, UBOOL bKeepOnGround, FVector Delta);
	// Whether the controller asks direct and root-motion moves to keep to the ground.
	UBOOL KeepsOnGround() const;
	// After a walking frame: a step taken moves the mesh's offset by the height
	// gained or lost, so the mesh eases over it instead of jumping.
	void DampStep(const FVector& OldFloor);
	// Whether the surface the pawn faces from Location with Rotation is crawlable:
	// the centre and four corner probes all meet it, in one plane.
	UBOOL FindCrawlSurface(FVector& OutNormal, AActor** OutActor, FVector AtLocation, FRotator AtRotation);
	// A crawlable hit: its actor carries AF3_CrawlableSurface.
	static UBOOL IsCrawlableHit(const FCheckResult& Hit);
	// Raises "StartCrouch" / "EndCrouch" with the height offset.
	void eventStartCrouch(FLOAT HeightAdjust);

	// Route search over the navigation points; its state lives on the points.
	FLOAT FindRoute(AActor* Goal, FVector GoalPoint, FRouteWeight Weight, INT bClear, FLOAT BestWeight);
	ANavigationPoint* SearchRouteGraph(FRouteWeight Weight, ANavigationPoint* Start, INT MoveFlags, FLOAT& BestWeight);
	ANavigationPoint* PickStartNode(const FNavCandidateList& Candidates);
	ANavigationPoint* PickGoalNode(const FNavCandidateList& Candidates, AActor* Goal, FVector GoalPoint, UBOOL bAcceptNear);
	UBOOL HasUsableAnchor();
	void ResetNodeSearch(ANavigationPoint* Point);
	void ResetAllNodeSearch();
	// The search state of every point of the list that starts at First.
	void ResetNodeSearchFrom(ANavigationPoint* First);
	// The cost of the cheapest route from Start to Goal, 0 when none.
	INT RouteCostBetween(ANavigationPoint* Start, ANavigationPoint* Goal);
	virtual UBOOL NodeInPainVolume(ANavigationPoint* Point) { (void)Point; return 0; }
	void eventEndCrouch(FLOAT HeightAdjust);

protected:
	// Moves the pawn back to Start after a simulation (test and no-check flags).
	void TeleportBack(const FVector& Start);
};

class AScout : public APawn
{
	DECLARE_CLASS(AScout, APawn, 0, Engine)

	FLOAT MaxLandingSpeed = 0.f;

	UBOOL HurtByVolume(AActor* Actor) override { (void)Actor; return 0; }
};
