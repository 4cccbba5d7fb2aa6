// The controller's latent moves: MoveTo and MoveToward step the pawn toward a
// point or an actor once at their start and then once per tick from their
// polls until the pawn's step reports arrival (or its move time ran out);
// FinishRotation waits for the pawn's turn and WaitForLanding for its fall.
#include "ActorNativeSupport.h"
#include "engine/Level/Controller.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Level/PhysicsRotation.h"

#include <cmath>

namespace
{
	// A value stored as the state frame's latent action picks the poll that runs each tick, so
	// each move value must match the number in its IMPLEMENT_LATENT_POLL line. Sleep is only
	// compared against, in StopWaiting.
	enum EMoveLatents
	{
		LATENT_Sleep = 384,
		LATENT_MoveTo = 501,
		LATENT_MoveToward = 503,
		LATENT_FinishRotation = 509,
		LATENT_WaitForLanding = 528,
	};
	constexpr FLOAT PAWN_GOAL_MOVE_TIME = 1.2f;
	constexpr FLOAT LANDING_WAIT = 4.f;
	// In yaw units, of which 65536 make a full turn: 2000 is about 11 degrees.
	constexpr INT ROTATION_CLOSE_ENOUGH = 2000;

	INT LatentOf(AController* C)
	{
		const FStateFrame* State = C->GetStateFrame();
		return State ? State->LatentAction : 0;
	}
	// A latent poll receives the tick's seconds through its Result pointer; a null pointer counts
	// as no time passed.
	FLOAT PollDelta(void* Result) { return Result ? *static_cast<const FLOAT*>(Result) : 0.f; }

	void SetMoveSpeed(APawn* Pawn, FLOAT Requested)
	{
		// The script's request is capped by the pawn's own limit: with MaxSpeedFactor 0.5 a
		// request of 1 gives 0.5. A negative limit gives 0.
		Pawn->SpeedFactor = Pawn->MaxSpeedFactor < 0.f ? 0.f : std::fmin(Pawn->MaxSpeedFactor, Requested);
	}
	AActor* AsActor(UObject* Object) { return Object && Object->IsA(AActor::StaticClass()) ? static_cast<AActor*>(Object) : nullptr; }
}

static void intAControllerexecMoveTo(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FVector, Dest)
	P_GET_OPT(UObject*, Focus, nullptr)
	P_GET_OPT(FLOAT, Speed, 1.f)
	P_FINISH
	AController* C = NativeSelf<AController>(Self, Stack);
	// Returning before a latent action is set lets the script run on without waiting. The
	// parameters are read before this test because they must be consumed from the script stream in
	// either case.
	if (!C || !C->Pawn) return;
	APawn* Pawn = C->Pawn;
	Pawn->PawnFlags &= ~PF_WantsToCrouch;
	const FLOAT Distance = (Dest - Pawn->Location).Size();
	C->MoveTarget = nullptr;
	SetMoveSpeed(Pawn, Speed);
	C->FocusActor = AsActor(Focus);
	Pawn->SetMoveTimer(Distance);
	appSetLatentAction(C, LATENT_MoveTo);
	C->Destination = Dest;
	// Without an actor to look at, the pawn faces the point it walks to.
	if (!C->FocusActor) C->FocusPoint = Dest;
	// A detour left over from an earlier move would make the poll head for the old DetourPoint
	// first.
	C->ControllerFlags &= ~CF_Detouring;
	// The result of this first step is ignored: even a pawn already at its goal is released by the
	// next poll, not here.
	Pawn->MoveToward(C->Destination, nullptr);
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecMoveTo, 500)

static void intAControllerexecPollMoveTo(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	AController* C = NativeSelf<AController>(Self, Stack);
	if (!C) return;
	// A pawn lost during the move ends the wait, or the script would hang in it.
	if (!C->Pawn)
	{
		appSetLatentAction(C, 0);
		return;
	}
	// While detouring, only DetourPoint is approached. On reaching it the flag drops and the same
	// poll already takes a step toward the real destination.
	if (C->ControllerFlags & CF_Detouring)
	{
		if (!C->Pawn->MoveToward(C->DetourPoint, nullptr)) return;
		C->ControllerFlags &= ~CF_Detouring;
	}
	if (C->Pawn->MoveToward(C->Destination, nullptr)) appSetLatentAction(C, 0);
}
IMPLEMENT_LATENT_POLL(intAControllerexecPollMoveTo, LATENT_MoveTo)

static void intAControllerexecMoveToward(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, GoalObject)
	// The focus defaults to the goal; a None given by the script stays None.
	UObject* const Unset = reinterpret_cast<UObject*>(&Stack);
	P_GET_OPT(UObject*, Focus, Unset)
	P_GET_OPT(FLOAT, Speed, 1.f)
	P_FINISH
	AController* C = NativeSelf<AController>(Self, Stack);
	AActor* Goal = AsActor(GoalObject);
	if (!C || !C->Pawn || !Goal) return;
	APawn* Pawn = C->Pawn;
	Pawn->PawnFlags &= ~PF_WantsToCrouch;
	SetMoveSpeed(Pawn, Speed);
	C->MoveTarget = Goal;
	// Unset is the address of Stack and not a real object, so it must be compared before AsActor
	// would call through it.
	C->FocusActor = Focus == Unset ? Goal : AsActor(Focus);
	// A pawn goal can walk away, so its distance now says little about the time needed; it gets a
	// fixed allowance instead.
	if (Goal->IsPawnActor()) C->MoveTimer = PAWN_GOAL_MOVE_TIME;
	else Pawn->SetMoveTimer((Goal->Location - Pawn->Location).Size());
	C->Destination = Goal->Location;
	appSetLatentAction(C, LATENT_MoveToward);
	C->ControllerFlags &= ~CF_Detouring;
	if (Goal->IsA(ANavigationPoint::StaticClass()) && static_cast<ANavigationPoint*>(Goal)->HasNavFlag(NPF_PrepareMove))
		static_cast<ANavigationPoint*>(Goal)->eventSuggestMovePreparation(Pawn);
	// The preparation event above runs first, so a hold it places on the controller already
	// suppresses this first step.
	if (!(C->ControllerFlags & CF_MoveOnHold)) Pawn->MoveToward(C->Destination, C->MoveTarget);
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecMoveToward, 502)

static void intAControllerexecPollMoveToward(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	AController* C = NativeSelf<AController>(Self, Stack);
	if (!C) return;
	if (!C->MoveTarget || !C->Pawn)
	{
		appSetLatentAction(C, 0);
		return;
	}
	// On hold the latent action stays set: the script keeps waiting and the pawn gets no step
	// until the flag is cleared.
	if (C->ControllerFlags & CF_MoveOnHold) return;
	APawn* Pawn = C->Pawn;
	AActor* Goal = C->MoveTarget;
	if (C->ControllerFlags & CF_Detouring)
	{
		if (!Pawn->MoveToward(C->DetourPoint, Goal)) return;
		C->ControllerFlags &= ~CF_Detouring;
	}
	// The goal may have moved since the last tick, so its location is read afresh.
	C->Destination = Goal->Location;
	// A flying pawn aims at the upper body of a pawn it flies toward.
	if (Pawn->Physics == PM_Flying && Goal->IsPawnActor()) C->Destination.Z += 0.7f * Goal->CollisionHeight;
	// Remembered because the step may change SpeedFactor; while the goal is a pawn the old value
	// is put back below, so one step's change doesn't carry into the next.
	const FLOAT Speed = Pawn->SpeedFactor;
	if (Pawn->MoveToward(C->Destination, Goal))
	{
		appSetLatentAction(C, 0);
		return;
	}
	// Takes back the raised aim of a flying pawn, which for a CollisionHeight of 100 was 70 units,
	// so Destination holds the goal's true location between ticks.
	C->Destination = Goal->Location;
	if (Goal->IsPawnActor()) Pawn->SpeedFactor = Speed;
}
IMPLEMENT_LATENT_POLL(intAControllerexecPollMoveToward, LATENT_MoveToward)

static void intAControllerexecFinishRotation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AController* C = NativeSelf<AController>(Self, Stack)) appSetLatentAction(C, LATENT_FinishRotation);
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecFinishRotation, 508)

static void intAControllerexecPollFinishRotation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	AController* C = NativeSelf<AController>(Self, Stack);
	if (!C) return;
	if (!C->Pawn)
	{
		appSetLatentAction(C, 0);
		return;
	}
	// Without rotation parameters there is no desired yaw to wait for.
	if (!C->Pawn->RotationParams)
	{
		appSetLatentAction(C, 0);
		return;
	}
	const INT Desired = C->Pawn->RotationParams->DesiredRotation.Yaw;
	const INT Yaw = C->Pawn->Rotation.Yaw & 0xFFFF;
	const INT D = std::abs(Desired - Yaw);
	// The second test covers the wrap at a full turn: with a desired yaw of 100 and a yaw of
	// 65000, D is 64900, above 63535, so the two count as close although the plain difference is
	// large.
	if (D < ROTATION_CLOSE_ENOUGH || D > 65536 - ROTATION_CLOSE_ENOUGH - 1) appSetLatentAction(C, 0);
}
IMPLEMENT_LATENT_POLL(intAControllerexecPollFinishRotation, LATENT_FinishRotation)

static void intAControllerexecWaitForLanding(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	AController* C = NativeSelf<AController>(Self, Stack);
	if (!C) return;
	// LatentFloat counts down the time until LongFall; it is set even if the pawn isn't falling
	// and no wait starts.
	C->LatentFloat = LANDING_WAIT;
	if (C->Pawn && C->Pawn->Physics == PM_Falling) appSetLatentAction(C, LATENT_WaitForLanding);
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecWaitForLanding, 527)

static void intAControllerexecPollWaitForLanding(UObject* Self, FScriptFrame& Stack, void* Result)
{
	AController* C = NativeSelf<AController>(Self, Stack);
	if (!C) return;
	if (C->Pawn && C->Pawn->Physics != PM_Falling)
	{
		appSetLatentAction(C, 0);
		return;
	}
	C->LatentFloat -= PollDelta(Result);
	// The wait itself goes on: once the 4 seconds are used up the event is raised on each further
	// poll until the pawn leaves PM_Falling or the script changes the latent action.
	if (C->LatentFloat < 0.f) C->eventLongFall();
}
IMPLEMENT_LATENT_POLL(intAControllerexecPollWaitForLanding, LATENT_WaitForLanding)

static void intAControllerexecStopWaiting(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	AController* C = NativeSelf<AController>(Self, Stack);
	// LatentFloat also serves as WaitForLanding's countdown, so it is cut short only if the
	// controller really sleeps.
	if (C && LatentOf(C) == LATENT_Sleep) C->LatentFloat = -1.f;
}

static void intAControllerexecEAdjustJump(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_OPT(FLOAT, BaseZ, 0.f)
	P_GET_OPT(FLOAT, XYSpeed, 0.f)
	P_FINISH
	AController* C = NativeSelf<AController>(Self, Stack);
	// The jump is computed toward Destination, which the move natives set, so a script should have
	// chosen its move first. Without a pawn the result is the zero vector.
	P_RESULT(FVector, C && C->Pawn ? C->Pawn->SuggestJumpVelocity(C->Destination, XYSpeed, BaseZ) : FVector(0, 0, 0))
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecEAdjustJump, 523)

void AController::eventLongFall() { RaiseEvent(FName(TEXT("LongFall"))); }

// The null pair ends the table and must stay last.
FNativeSymbol GControllerMoveNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AController, MoveTo)
	ACTOR_NATIVE_SYMBOL(AController, PollMoveTo)
	ACTOR_NATIVE_SYMBOL(AController, MoveToward)
	ACTOR_NATIVE_SYMBOL(AController, PollMoveToward)
	ACTOR_NATIVE_SYMBOL(AController, FinishRotation)
	ACTOR_NATIVE_SYMBOL(AController, PollFinishRotation)
	ACTOR_NATIVE_SYMBOL(AController, WaitForLanding)
	ACTOR_NATIVE_SYMBOL(AController, PollWaitForLanding)
	ACTOR_NATIVE_SYMBOL(AController, StopWaiting)
	ACTOR_NATIVE_SYMBOL(AController, EAdjustJump)
	{nullptr, nullptr}};
