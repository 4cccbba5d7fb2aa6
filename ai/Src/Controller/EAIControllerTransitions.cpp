// The NPC controller's side of its pawn's transitions: the queue it owns, run
// once a frame before the goal, the question the walk asks before each steered
// move, and what the queue asks of the controller in return.
#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Goals/Goal.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavMeshRecords.h"

#include "core/Object/UnObjectTable.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/Mesh.h"
#include "engine/Session/GameEngine.h"
#include "engine/World/TraceFlags.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/NpcTransitions.h"
#include "game/Pawns/PawnAnimChannels.h"

#include <algorithm>
#include <cmath>

namespace
{
	constexpr DWORD FreeSpaceTrace = TF_Pawns | TF_Movers | TF_Level | TF_Blocking | TF_StopAtFirstHit;
	// Both ends of a start lie on the mesh at heights this close.
	constexpr FLOAT OnMeshHeightSlack = 5.f;
	constexpr FLOAT HeadTurnTween = 0.5f;
	// The head turn bends the body from the spine up: the legs go on with their walk or stand.
	const TCHAR* const HeadTurnBone = TEXT("B Spine");
	constexpr FLOAT QuarterTurn = 1.5707963705062866f;
}

void AEAIController::InitTransition()
{
	if (Transition) return;
	UObject* Outer = Level ? static_cast<UObject*>(Level) : GetOuter();
	if (!Outer) Outer = GTransientPackage;
	Transition = static_cast<UETransitionController*>(ConstructObject(UETransitionController::StaticClass(), Outer));
	Transition->Owner = this;
	Transition->Table = &TransitionTable;
	TransitionTableMesh = nullptr;
	if (EPawn) appBuildNpcTransitionTable(*EPawn, TransitionTable);
}

void AEAIController::UpdateTransition()
{
	bTransitionHolds = 0;
	if (!Transition || !EPawn) return;
	// The table names the animations the body's mesh has: a new body or mesh looks them up again.
	if (TransitionTableMesh != EPawn->Mesh)
	{
		TransitionTableMesh = EPawn->Mesh;
		appBuildNpcTransitionTable(*EPawn, TransitionTable);
	}
	// A swap of places holds the pawn through the frame it ends in; the walk's next question
	// would clear that, but a standing NPC asks none, so the hold ends with the empty queue here.
	if (!Transition->IsTransitioning()) Transition->ControlFlags &= ~TCF_HoldMovement;
	bTransitionHolds = Transition->Update(TransitionDirection, TransitionMoveKind);
	if (Transition->ResultFlags & 0x1)
	{
		// An animation that carried the pawn by its root has ended: the pawn walks again as before it.
		Transition->ResultFlags &= ~0x1u;
		EPawn->SetPhysics(static_cast<BYTE>(Transition->RestorePhysics));
	}
}

void AEAIController::AbortTransition()
{
	if (Transition) Transition->Abort(EPawn);
	bTransitionHolds = 0;
	TransitionFlags &= ~0x1u;
}

UBOOL AEAIController::CheckMoveTransition(const FVector& Destination, const FVector& Direction, BYTE MoveKind, const FVector& StopOffset,
	UBOOL bStop, FLOAT SpeedValue)
{
	if (!Transition || !EPawn) return 0;
	TransitionDirection = FVector(Direction.X, Direction.Y, 0.f).SafeNormal();
	TransitionMoveKind = MoveKind;
	// Toward its destination the pawn may start or stop; on its way there it may turn.
	const FLOAT G = SpeedValue > 0.f ? SpeedValue : 0.f;
	INT Fired = Transition->CheckForTransition(0, Destination, TransitionDirection, MoveKind, StopOffset, bStop ? 1 : 0, G, 0);
	const UBOOL bStanding = EPawn->Velocity.SizeSquared() < 10.f;
	if (!Fired && !bStanding && !Transition->IsTransitioning())
		Fired = Transition->CheckForTransition(1, EPawn->Location, TransitionDirection, MoveKind, FVector(0.f, 0.f, 0.f), 0, 0.f, 0);
	if (!Fired || !Transition->IsTransitioning()) return 0;
	// The first steps run now, so a stop that fades in while the pawn walks on does not cost it a frame.
	bTransitionHolds = Transition->Update(TransitionDirection, MoveKind);
	return bTransitionHolds;
}

FLOAT AEAIController::TransitionPace(FLOAT Pace) const
{
	// The stop's fade keeps the stop's speed beside its weight. Eased by that weight from the walk
	// to it, the pawn covers in the fade's time just the distance the stop foretold, and its glide
	// then starts at the right foot on the last stretch.
	if (!Transition || !EPawn) return Pace;
	for (const FTransitionStep& Step : Transition->Steps)
		if (Step.Kind == TSK_OverlayFade && Step.Tween > 0.f)
		{
			const FLOAT A = std::clamp(EPawn->OverlayAlpha, 0.f, 1.f);
			return (1.f - A) * Pace + A * Step.Tween;
		}
	return Pace;
}

AEPawn* AEAIController::GetTransitionPawn()
{
	return EPawn;
}

QWORD AEAIController::GetFrameCounter()
{
	return GFrameCounter;
}

INT AEAIController::GetCurrentGoalId()
{
	return GoalList && GoalList->Head ? GoalList->Head->GoalSerial : -1;
}

UBOOL AEAIController::IsScriptedTransitionGoal(UBOOL& bOutHasSource)
{
	static const FName Scripted(TEXT("IDTransition"), NameAddPermanent);
	const UEGoal* Head = GoalList ? GoalList->Head : nullptr;
	bOutHasSource = Head && Head->Target;
	return Head && Head->GoalName == Scripted;
}

UBOOL AEAIController::IsSpaceFree(const FVector& From, const FVector& To, const FVector& Extent)
{
	if (!Host) return 1;
	FNavLineHit Hit;
	return !Host->World->LineBlocked(Hit, From, To, Extent, FreeSpaceTrace, Pawn);
}

UBOOL AEAIController::BothOnNavMesh(const FVector& From, const FVector& To)
{
	if (!NavMesh) return 0;
	const FName Mask = GetNavMeshBaseName();
	INT A = -1, B = -1;
	FVector OnA, OnB;
	if (!NavMesh->FindTriangle(Mask, From, A, OnA, PawnTriangle, 1, 0, NAV_EXCLUDE_USUAL)) return 0;
	if (!NavMesh->FindTriangle(Mask, To, B, OnB, A, 1, 0, NAV_EXCLUDE_USUAL)) return 0;
	return std::fabs(OnA.Z - OnB.Z) <= OnMeshHeightSlack;
}

UETransitionController* AEAIController::GetPartnerController(UObject* Partner)
{
	APawn* Other = Cast<APawn>(Partner);
	AEAIController* Mind = Other ? Cast<AEAIController>(Other->Controller) : nullptr;
	return Mind ? Mind->Transition : nullptr;
}

AEPawn* AEAIController::GetBlockingPawn()
{
	return Cast<AEPawn>(BlockingPawn);
}

AEPawn* AEAIController::BlockingPawnOf(AEPawn* Other)
{
	AEAIController* Mind = Other ? Cast<AEAIController>(Other->Controller) : nullptr;
	return Mind ? Cast<AEPawn>(Mind->BlockingPawn) : nullptr;
}

UBOOL AEAIController::GetNextPathPoint(FVector& Out)
{
	if (!Host || Host->Mover.PathPoints.Num() == 0) return 0;
	Out = Host->Mover.PathPoints(0);
	return 1;
}

UBOOL AEAIController::CanPerformSwitchTransition(AEPawn* Body)
{
	AEAIController* Mind = Body ? Cast<AEAIController>(Body->Controller) : nullptr;
	if (!Mind) return 0;
	if (const UEGoal* Head = Mind->GoalList ? Mind->GoalList->Head : nullptr)
		if (Head->GoalType == GOAL_Anim || Head->GoalType == GOAL_ThrowGrenade || Head->GoalType == GOAL_UseMachinery) return 0;
	if (Mind->IsTransitioning()) return 0;
	// The pattern's script may keep its character from a switch; a pattern without an answer allows it.
	if (AActor* Script = dynamic_cast<AActor*>(Mind->Pattern))
	{
		struct
		{
			UBOOL ReturnValue;
		} Parms{1};
		Script->RaiseEvent(FName(TEXT("CanPerformSwitchTransition")), &Parms);
		if (!Parms.ReturnValue) return 0;
	}
	static const FName Groggy(TEXT("s_Groggy"), NameAddPermanent);
	return !Mind->IsInState(Groggy) && !Mind->HasAnimSetBit2();
}

void AEAIController::SendEventTo(AEPawn* Other, BYTE Code)
{
	AEAIController* Mind = Other ? Cast<AEAIController>(Other->Controller) : nullptr;
	if (Mind && Mind != this && Pawn) Mind->SendEvent(Code, Pawn, Pawn->Location);
}

UBOOL AEAIController::PatternAllowsHeldPair()
{
	// The pattern's pair test decides; an NPC without a pattern swaps at its normal pace.
	return Pattern && Pattern->ReservedQuery() != 0;
}

void AEAIController::PairWith(AEPawn* Other)
{
	TickFlags |= ATF_SwapPawns;
	SwapPartner = Other ? Cast<AEAIController>(Other->Controller) : nullptr;
}

UBOOL AEAIController::StraightOnNavMesh(const FVector& From, const FVector& To)
{
	return NavMesh && NavMesh->FindPath(GetNavMeshBaseName(), To, From, FVector(0.f, 0.f, 0.f), 0, -1, -1);
}

void AEAIController::GetPathAhead(TArray<FVector>& Out)
{
	Out.Empty();
	if (Host)
		for (const FVector& P : Host->Mover.PathPoints) Out.AddItem(P);
}

void AEAIController::SetMoveBlend(BYTE MoveType)
{
	// A walk or jog eases in from slightly behind its cycle; every other gait resumes at full weight.
	if (MoveType == 2 || MoveType == 3)
	{
		MoveBlend[0] = 0.f;
		MoveBlend[1] = -0.1f;
		MoveBlend[2] = 0.3f;
	}
	else
		MoveBlend[0] = 1.f;
}

AActor* AEAIController::GetReservationActor()
{
	return EPawn ? EPawn->LocationMarker : nullptr;
}

void AEAIController::ReserveLocation(const FVector& Where, UBOOL bReserve)
{
	AActor* Marker = GetReservationActor();
	if (!Marker) return;
	if (!bReserve)
	{
		Marker->RaiseEvent(FName(TEXT("ClearLocation")));
		return;
	}
	// The marker's script takes the place and whether to force it; a transition never forces.
	struct
	{
		FVector Location;
		UBOOL bForce;
	} Parms{Where, 0};
	Marker->RaiseEvent(FName(TEXT("ReserveLocation")), &Parms);
}

void AEAIController::SetHeadTurn(FLOAT Weight, FLOAT BlendTime)
{
	// The sight follows the head even on a body that cannot show the turn.
	const FLOAT Amount = std::min(std::fabs(Weight), 1.f);
	const INT Side = Weight >= 0.f ? 1 : 0;
	LookYawOffset = Side ? Amount * QuarterTurn : -Amount * QuarterTurn;
	const FPawnAnimChannels Ch(EPawn ? EPawn->GetSkelInstance() : nullptr);
	if (!Ch.Instance) return;
	const FName* Turns = TransitionTable.Anims.HeadTurns;
	if (Amount <= 0.001f || Turns[0] == FName(NAME_None) || Turns[1] == FName(NAME_None))
	{
		Ch.SetAlpha(PAC_HeadTurn, 0.f);
		return;
	}
	Ch.PlayBlended(PAC_HeadTurn, Turns[Side], HeadTurnTween, 0, 0, -1.f, FName(HeadTurnBone), 1);
	if (BlendTime > 0.f) Ch.Fade(PAC_HeadTurn, Amount, BlendTime, 1);
	else Ch.SetAlpha(PAC_HeadTurn, Amount);
}
