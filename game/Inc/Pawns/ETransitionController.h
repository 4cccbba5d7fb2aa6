// UETransitionController: the queue of steps an NPC plays between its own
// moves (a start from standing, a stop on the right foot, a turn on the spot).
// The controller that drives the pawn asks it each move whether a transition
// must start, and holds its own movement back while a blocking step runs.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Base/Names.h"
#include "core/Math/Vector.h"
#include "core/Object/UnObject.h"

class AActor;
class AEPawn;
class UETransitionController;

// Step actions (FTransitionStep::Kind).
enum ETransitionStepKind : BYTE
{
	TSK_Wait = 1,
	TSK_AnimTransition = 2,
	TSK_BlendTime = 3,
	TSK_Move = 4,
	TSK_Turn = 5,
	TSK_Overlay = 6,
	TSK_Look = 7,
	TSK_OverlayFade = 8,
	TSK_Glide = 9,
	TSK_Callback = 10,
	TSK_PartnerPoint = 11,
	TSK_Reservation = 12,
	TSK_CollisionSize = 13,
};

// How a step ends (FTransitionStep::EndType).
enum ETransitionEndType : BYTE
{
	TET_AtOnce = 0,
	TET_Timer = 1,
	TET_AnimEnd = 2,
	TET_AnimPosition = 3,
	TET_FirstFoot = 4,
	TET_SecondFoot = 5,
	TET_Callback = 7,
	TET_Partner = 8,
};

// FTransitionStep::Flags.
enum ETransitionStepFlags : DWORD
{
	TSF_Done = 0x1,
	TSF_Blocking = 0x2,
	TSF_Finished = 0x4,
	TSF_Parallel = 0x8,
	TSF_RestorePhysics = 0x10,
	TSF_SetStartPhase = 0x20,
};

// A bit of FTransitionStep::StepFlags no builder sets: the animation transition found
// nothing to play (the pawn's mesh lacks it), so its end does not wait for one.
constexpr DWORD TSSF_NothingPlayed = 0x10;

// UETransitionController::ControlFlags.
enum ETransitionControlFlags : DWORD
{
	TCF_HoldMovement = 0x1,
	TCF_Updating = 0x2,
	TCF_Reserved = 0x4,
};

// The physics mode of a pawn moved by its animation's root bone.
constexpr BYTE TRANSITION_RootMotionPhysics = 7;

// A callback of a callback step: context, a, b. The record is never stored, so
// the values are pointer-sized.
typedef BYTE (*FTransitionCallback)(UObject* Context, PTRINT A, PTRINT B);

struct FTransitionStep
{
	BYTE EndType = 0;
	BYTE Kind = 0;
	BYTE SubKind = 0;
	INT Serial = 0;
	DWORD Flags = TSF_Blocking;
	BYTE TransitionKind = 0;
	INT GoalId = -1;
	UObject* Subject = nullptr;
	FVector VectorA{0.f, 0.f, 0.f};
	FVector VectorB{0.f, 0.f, 0.f};
	FVector VectorC{0.f, 0.f, 0.f};
	INT SavedPhysics = 0;
	PTRINT Token = 0;
	PTRINT ArgA = 0, ArgB = 0;
	FTransitionCallback EndCallback = nullptr;
	PTRINT EndArgA = 0, EndArgB = 0;
	FLOAT Time = 0.f;
	FLOAT Amount = 0.f;
	FLOAT Position = 0.f;
	FLOAT LastPosition = 0.f;
	FLOAT Tween = 0.f;
	FLOAT Rate = 0.f;
	FName AnimName;
	DWORD StepFlags = 0;
};

// What the transition controller needs of the controller that owns it. The
// AI library's controller implements it; each answer here is a mind's neutral one.
class FTransitionOwner
{
public:
	virtual ~FTransitionOwner() = default;
	virtual AEPawn* GetTransitionPawn() = 0;
	// The engine's frame counter and this frame's time.
	virtual QWORD GetFrameCounter() = 0;
	virtual FLOAT GetFrameTime() = 0;
	// The identifier of the current goal; -1 without a goal list.
	virtual INT GetCurrentGoalId() { return -1; }
	// Whether the current goal plays a scripted transition, and whether that goal has a source.
	virtual UBOOL IsScriptedTransitionGoal(UBOOL& bOutHasSource) { bOutHasSource = 0; return 0; }
	virtual void OnTransitionStarted() {}
	virtual void ClearTransitioning() {}
	virtual void SetHandBusy() {}
	// The pawn's collision mode a size step leaves: 0 while a swap thins it, 3 once its size is back.
	virtual void SetCollisionMode(BYTE Mode) { (void)Mode; }
	// A move step has put the pawn somewhere: the walk's move-blend values start over for MoveType.
	virtual void SetMoveBlend(BYTE MoveType) { (void)MoveType; }
	// The head turn toward one side as a fraction of a quarter turn (negative: the other side).
	virtual void SetHeadTurn(FLOAT Weight, FLOAT BlendTime) { (void)Weight; (void)BlendTime; }
	// Where the pawn looks this frame (a point far along the way it turns to).
	virtual void SetLookTarget(const FVector& Where) { (void)Where; }
	// The actor that keeps the pawn's reserved locations; none: reservations do nothing.
	virtual AActor* GetReservationActor() { return nullptr; }
	virtual void ReserveLocation(const FVector& Where, UBOOL bReserve) { (void)Where; (void)bReserve; }
	// The free-space test: a box of Extent swept from From to To meets nothing.
	virtual UBOOL IsSpaceFree(const FVector& From, const FVector& To, const FVector& Extent)
	{
		(void)From; (void)To; (void)Extent; return 1;
	}
	// Both points project onto the navigation mesh within 5 units of height of each other.
	virtual UBOOL BothOnNavMesh(const FVector& From, const FVector& To) { (void)From; (void)To; return 0; }
	// A start from standing: a positive pass timer goes back to 0.
	virtual void ResetPassTimer() {}
	// The transition controller of a partner pawn's controller; none: a partner step ends at once.
	virtual class UETransitionController* GetPartnerController(UObject* Partner) { (void)Partner; return nullptr; }
	// A stop at the point the move asked for: the foot it lands on is kept in the stop flags.
	virtual void RecordStopFoot(UBOOL bRight) { (void)bRight; }

	// --- Passing another NPC --------------------------------------------------------
	// The NPC that blocks this one's way, and the one that blocks Other's; none without.
	virtual AEPawn* GetBlockingPawn() { return nullptr; }
	virtual AEPawn* BlockingPawnOf(AEPawn* Other) { (void)Other; return nullptr; }
	virtual void ForgetBlockingPawn() {}
	// Seconds before another pass may be tried; below 0 it may be now.
	virtual FLOAT GetPassTimer() { return 0.f; }
	virtual void SetPassTimer(FLOAT Seconds) { (void)Seconds; }
	// The next point of the controller's path; false without a path.
	virtual UBOOL GetNextPathPoint(FVector& Out) { (void)Out; return 0; }
	// Whether Pawn may play a switch with another now (its goal, transition, pattern and state allow it).
	virtual UBOOL CanPerformSwitchTransition(AEPawn* Pawn) { (void)Pawn; return 0; }
	// An AI event about this pawn goes to Other's controller through the AI manager.
	virtual void SendEventTo(AEPawn* Other, BYTE Code) { (void)Other; (void)Code; }
	// Whether the pattern lets its character, holding its weapon, swap places the fast way.
	virtual UBOOL PatternAllowsHeldPair() { return 0; }
	// The pair flag is set this frame and Other's controller becomes the pair controller.
	virtual void PairWith(AEPawn* Other) { (void)Other; }

	// --- Running starts and stance switches ----------------------------------------------
	// The straight line from From to To stays on the navigation mesh.
	virtual UBOOL StraightOnNavMesh(const FVector& From, const FVector& To) { (void)From; (void)To; return 0; }
	// The stance flags: 0x1 a switch is asked for, 0x4 the alternate stance.
	virtual DWORD GetStanceFlags() { return 0; }
	virtual void SetStanceFlags(DWORD Flags) { (void)Flags; }
	// Bit 0x1 of the animation-set word, which picks the member of a stance switch's pair.
	virtual UBOOL GetAnimSetFlag() { return 0; }
	// The points of the path ahead, the next first; none without a path.
	virtual void GetPathAhead(TArray<FVector>& Out) { (void)Out; }
};

// One transition check and one action of the pawn (indices 0-6 and 0-3).
struct FTransitionCheckArgs
{
	AEPawn* Pawn = nullptr;
	FTransitionOwner* Owner = nullptr;
	UETransitionController* Controller = nullptr;
	INT Mode = 0;
	INT MoveType = 0;
	FVector LastLocation{0.f, 0.f, 0.f};
	FVector Location{0.f, 0.f, 0.f};
	FVector Facing{0.f, 0.f, 0.f};
	FVector Direction{0.f, 0.f, 0.f};
	FVector Vector{0.f, 0.f, 0.f};
	INT E = 0;
	INT F = 0;
};
typedef INT (*FTransitionCheck)(const FTransitionCheckArgs& Args);
typedef void (*FTransitionAction)(const FTransitionCheckArgs& Args, FLOAT G, FLOAT Distance2D, UBOOL& bOutParallel);

// The pawn's transition animations: for each side (0 left, 1 right) the starts
// for turns of 0, 60, 120 and 180 degrees, its start phase and start offset, and
// the three turns in place; the neutral standing animation ends the first turn band.
struct FTransitionAnims
{
	FName Starts[2][4];
	FLOAT StartPhase[2] = {};
	FVector StartOffset[2] = {FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f)};
	FName Turns[2][3];
	FName Neutral;
	// The stop glides (short, long, holding; left and right foot) and their overlays.
	FName StopGlides[3][2];
	FName StopOverlays[3];
	// The pairing animations of a swap of places: normal and fast.
	FName PairAnims[2];
	// The running start (sub-kind 11) and the start while holding (10), by the flashlight.
	FName RunStarts[2];
	FName HoldStarts[2];
	// The run's overlay while holding, by the flashlight.
	FName RunOverlays[2];
	// Into the alternate stance (sub-kind 12) and out of it (13), by the animation-set flag.
	FName StanceSwitches[2][2];
	// The steps played on channel 5 after a switch while sprinting.
	FName StepAnim;
	// The stance's overlay a walking start fades out of (by the flashlight), and the sprint's.
	FName StartOverlays[2];
	FName SprintOverlay;
	// The head turned a quarter to the pawn's left and to its right; a head turn needs both.
	FName HeadTurns[2];
};

// The two animations an angle's 60-degree band blends and the in-band fraction.
struct FAnimBandPick
{
	FName First, Second;
	FLOAT Fraction = 0.f;
	INT Band = 1;
};
FAnimBandPick appPickStartBand(const FTransitionAnims& Anims, INT Side, FLOAT Angle);
FAnimBandPick appPickTurnBand(const FTransitionAnims& Anims, INT Side, FLOAT Angle);

// The table a pawn hands out; null entries are skipped.
struct FTransitionTable
{
	FTransitionAnims Anims;
	FTransitionCheck Checks[7] = {};
	FTransitionAction Actions[4] = {};
};

class UETransitionController : public UObject
{
	DECLARE_CLASS(UETransitionController, UObject, 0, Tessera)
	void StaticConstructor() {}

	FVector LastLocation{0.f, 0.f, 0.f};
	BYTE LastMoveMode = 0;
	TArray<FTransitionStep> Steps;
	DWORD ResultFlags = 0;
	INT RestorePhysics = 0;
	FTransitionOwner* Owner = nullptr;
	FVector RootOffset{0.f, 0.f, 0.f};
	INT TransitionSerial = 0;
	BYTE Disabled = 0;
	DWORD StepParity = 0;
	BYTE LastFinishedKind = 0;
	INT LastFinishedFrame = 0;
	DWORD ControlFlags = 0;
	// The checks and actions of the pawn the owner drives.
	const FTransitionTable* Table = nullptr;

	// Asks the checks in index order whether a transition starts now; the value of the one that fired, or 0.
	INT CheckForTransition(INT Mode, const FVector& Location, const FVector& MoveDirection, INT MoveType,
		const FVector& Vector, INT E, FLOAT G, INT F);
	// Runs the queue for this frame; true when the owner must not move the pawn itself.
	UBOOL Update(const FVector& MoveDirection, INT MoveType);
	void Abort(AEPawn* Pawn);
	UBOOL IsTransitioning() const { return Steps.Num() > 0; }
	UBOOL IsBlockingTransition() const { return Steps.Num() > 0 && (StepParity & 0x1) == 0; }

	// Builders: each appends a fresh blocking step of the current serial and returns it.
	FTransitionStep* QueueStep(BYTE Kind, BYTE EndType, FLOAT Value, UBOOL bWaitForWrap);
	FTransitionStep* QueueLook(FLOAT Time, UBOOL bBlocking);
	FTransitionStep* QueueGlide(const FVector& Target, FLOAT Time);
	FTransitionStep* QueueAnimTransition(const FVector& Direction, BYTE SubKind, FLOAT EndPosition, FLOAT StartPhase,
		FLOAT Tween, FLOAT Rate);
	FTransitionStep* QueueBlendTime(FLOAT BlendTime, BYTE EndType);
	FTransitionStep* QueueMove(const FVector& Target, const FVector& Velocity, UBOOL bNoCheck, UBOOL bAbsolute);
	FTransitionStep* QueueTurn(const FVector& FinalDirection, const FVector& StartDirection, FLOAT Time);
	FTransitionStep* QueueOverlay(FName Anim, FLOAT SpeedValue, FLOAT StartAlpha, FLOAT TargetAlpha, FLOAT FadeRate,
		FLOAT StartPhase, UBOOL bEndOnTarget);
	FTransitionStep* QueueOverlayFade(FLOAT Rate, FLOAT Length, const FVector& Target, FLOAT Value, FLOAT Value2,
		UBOOL bClearWhenDone);
	FTransitionStep* QueueCallback(UObject* Context, FTransitionCallback Start, PTRINT A, PTRINT B,
		FTransitionCallback End, PTRINT EndA, PTRINT EndB);
	FTransitionStep* QueuePartnerPoint(AActor* Partner, PTRINT Token);
	FTransitionStep* QueueReservation(const FVector& Location, UBOOL bReserve);
	FTransitionStep* QueueCollisionSize(UBOOL bMode3, FLOAT Radius, FLOAT Height);
	void NextTransition() { ++TransitionSerial; }

	void Destroy() override;

private:
	FTransitionStep* NewStep(BYTE Kind);
	FLOAT ChannelPosition(INT Channel) const;
	void StartStep(FTransitionStep& Step, const FVector& MoveDirection, INT MoveType);
	void StartAnimTransition(FTransitionStep& Step, const FVector& MoveDirection);
	UBOOL EvaluateEnd(FTransitionStep& Step, const FVector& MoveDirection, INT MoveType);
	void FinishStep(FTransitionStep& Step, INT MoveType);
	// The head turns toward Direction (by its angle from the facing, a quarter turn at most) and
	// the look goes far along it.
	void LookAlong(AEPawn& Pawn, const FVector& Direction, FLOAT BlendTime);
};

// The foot-phase windows of the walk cycle an end type 4 or 5 waits for:
// row 0 walking, row 1 fast (squared speed above 62500), row 2 move type 2.
struct FFootPhaseWindow
{
	FLOAT Start, End;
};
// Whether the window [Start, End] (or, when Start >= End, the one across the cycle's end)
// is crossed between positions Q and P of this frame.
UBOOL appFootWindowCrossed(const FFootPhaseWindow& Window, FLOAT P, FLOAT Q);
FFootPhaseWindow appFootWindow(INT Row, UBOOL bSecond);
