// The built-in content's carry, throw and close action, played from the
// player's buttons the way the game's script states would: a pick-able thing
// within reach is lifted to the throw's start, thrown along the arc the view
// shows, the close action breaks or strikes what lies ahead, and the torch
// is taken out and switched.
#include "game/Pawns/EPlayerController.h"

#include "core/Math/Coords.h"
#include "core/Math/GlobalMath.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/KnockOut.h"
#include "game/Pawns/PawnExtrasDisplay.h"

namespace
{
	// How far beyond the pawn's own radius a thing can be lifted from.
	constexpr FLOAT PickUpReach = 60.f;
	// Where the throw aims: this far ahead along the floor the pawn stands on.
	constexpr FLOAT ThrowAimDistance = 400.f;
	// A throw that meets nothing still ends after this many of the arc's steps.
	constexpr INT ThrowMaxSteps = 40;

	const FName& BreakState()
	{
		static const FName Name(TEXT("s_BreakObject"), NameAddPermanent);
		return Name;
	}
	const FName& AttackState()
	{
		static const FName Name(TEXT("s_ShortRangeAttack"), NameAddPermanent);
		return Name;
	}

	// A thing comes to rest standing on what its flight met.
	void Land(AActor* Thing, const FVector& At)
	{
		if (Thing->Level) Thing->Level->FarMoveActor(Thing, At + FVector(0.f, 0.f, Thing->CollisionHeight), 0, 1);
		Thing->SetCollision(1);
	}
}

AActor* AEPlayerController::FindPickUp() const
{
	if (!Level || !Pawn) return nullptr;
	static const FName Mark(PickUpActorTag, NameAddPermanent);
	AActor* Best = nullptr;
	FLOAT BestDistSq = 0.f;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AActor* A = Level->Actors(i);
		if (!A || A == Pawn || A->IsPendingDelete() || A->Tag != Mark || A == ThrownObject) continue;
		const FLOAT Reach = Pawn->CollisionRadius + A->CollisionRadius + PickUpReach;
		const FVector Delta = A->Location - Pawn->Location;
		const FLOAT DistSq = Delta.SizeSquared();
		if (DistSq > Reach * Reach) continue;
		if (!Best || DistSq < BestDistSq)
		{
			Best = A;
			BestDistSq = DistSq;
		}
	}
	return Best;
}

void AEPlayerController::PlayCarryMove(FLOAT DeltaTime, UBOOL bPickUpPressed, UBOOL bFirePressed)
{
	const UBOOL bPickUpPress = bPickUpPressed && !bPickUpHeld;
	const UBOOL bFirePress = bFirePressed && !bFireHeld;
	bPickUpHeld = bPickUpPressed ? 1 : 0;
	bFireHeld = bFirePressed ? 1 : 0;
	AEPawn* Body = Cast<AEPawn>(Pawn);
	if (ThrownObject)
	{
		// The flight keeps the arc's fixed steps whatever the frame's length.
		if (ThrownObject->IsPendingDelete())
		{
			ThrownObject = nullptr;
		}
		else
		{
			ThrownStepTime += DeltaTime;
			while (ThrownObject && ThrownStepTime >= ThrowArcTimeStep)
			{
				ThrownStepTime -= ThrowArcTimeStep;
				FVector Next;
				const UBOOL bHit = appStepThrowArc(ThrownObject, ThrownAt, ThrownVelocity, Next);
				ThrownAt = Next;
				if (bHit || ++ThrownStepCount >= ThrowMaxSteps)
				{
					Land(ThrownObject, ThrownAt);
					ThrownObject = nullptr;
				}
				else if (ThrownObject->Level)
				{
					ThrownObject->Level->FarMoveActor(ThrownObject, ThrownAt, 0, 1);
				}
			}
		}
	}
	if (!Body) return;
	AActor* Held = Body->HandItem;
	if (Held && Held->IsPendingDelete())
	{
		Body->HandItem = nullptr;
		ActionFlags &= ~PEAF_AimingThrow;
		Held = nullptr;
	}
	UBOOL bJustLifted = 0;
	if (!Held)
	{
		if (!bPickUpPress) return;
		Held = FindPickUp();
		if (!Held) return;
		// Held things pass through the body holding them.
		Held->SetCollision(0);
		Body->HandItem = Held;
		ActionFlags |= PEAF_AimingThrow;
		bJustLifted = 1;
	}
	// Aim at the floor ahead of the view, then hold the thing where the throw leaves from.
	const FCoords Axes = GMath.IdentityCoords / FRotator(0, Rotation.Yaw, 0);
	FVector Start, Velocity;
	appThrowArcLaunch(this, Start, Velocity);
	ThrowTarget = Body->Location + Axes.XAxis * ThrowAimDistance - FVector(0.f, 0.f, Body->CollisionHeight);
	appAimThrowArc(this, ComputeThrowVelocity(Start, FVector(0.f, 0.f, 0.f)));
	if (Held->Level) Held->Level->FarMoveActor(Held, Start, 0, 1);
	// The lifting press only lifts; the next press of either button throws along the shown arc.
	if (bJustLifted || !(bPickUpPress || bFirePress)) return;
	appThrowArcLaunch(this, ThrownAt, ThrownVelocity);
	ThrownObject = Held;
	ThrownStepTime = 0.f;
	ThrownStepCount = 0;
	Body->HandItem = nullptr;
	ActionFlags &= ~PEAF_AimingThrow;
}

void AEPlayerController::PlayCloseAction(UBOOL bPressed)
{
	const UBOOL bPress = bPressed && !bCloseActionHeld;
	bCloseActionHeld = bPressed ? 1 : 0;
	AEPawn* Body = Cast<AEPawn>(Pawn);
	if (bPress && Body && !IsInState(BreakState()) && !IsInState(AttackState()))
	{
		const FCoords Axes = GMath.IdentityCoords / Body->Rotation;
		TryBreakOrAttack(Axes.XAxis, Axes.YAxis);
	}
	if (IsInState(BreakState()))
	{
		// The broken thing is gone from the level.
		if (BreakTarget && Level && !BreakTarget->IsPendingDelete()) Level->DestroyActor(BreakTarget);
		BreakTarget = nullptr;
		GotoState(NAME_None);
	}
	else if (IsInState(AttackState()))
	{
		appKnockOut(Cast<APawn>(AttackTarget));
		AttackTarget = nullptr;
		GotoState(NAME_None);
	}
}

void AEPlayerController::PlayTorchSwitch(UBOOL bPressed)
{
	const UBOOL bPress = bPressed && !bTorchHeld;
	bTorchHeld = bPressed ? 1 : 0;
	AEPawn* Body = Cast<AEPawn>(Pawn);
	if (!bPress || !Body) return;
	bTorchOn = bTorchOn ? 0 : 1;
	Body->SwitchFlashLight(bTorchOn);
	// Put out, it is put away too.
	if (!bTorchOn) Body->SetFlashLight(0);
}
