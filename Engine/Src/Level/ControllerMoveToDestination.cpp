// MoveToDestination: a controller's pawn walks straight to a point and turns
// to a yaw; the controller then hears whether it got there.
#include "engine/Level/Controller.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Anim/SkeletalMeshInstance.h"

#include "core/Math/MathFunctions.h"

#include "ActorNativeSupport.h"

using namespace Physics;

namespace
{
	constexpr INT LATENT_MoveToDestination = 1101;
	// The move's animation plays on this channel, over the whole skeleton.
	constexpr INT DestinationAnimChannel = 10;
	constexpr FLOAT DestinationBlendOut = 0.1f;
	// Closer than this the pawn stands on its destination.
	constexpr FLOAT DestinationReached = 0.01f;
	// A pawn slower than this fraction of its move's speed has been stopped (its squared speed is compared).
	constexpr FLOAT DestinationStalled = 0.02f;

	FLOAT FrameTimeOf(const APawn* Pawn) { return Pawn->LevelInfo ? Pawn->LevelInfo->FrameDeltaTime : 0.f; }

	// Compared as plain 16-bit numbers, without wrapping round the full turn.
	INT YawGap(const APawn* Pawn)
	{
		const INT Gap = (Pawn->Rotation.Yaw & 0xFFFF) - (Pawn->DesiredYaw & 0xFFFF);
		return Gap < 0 ? -Gap : Gap;
	}

	void TurnTowardDesiredYaw(APawn* Pawn)
	{
		if (!Pawn->Level) return;
		const INT Yaw = appTurnToward(Pawn->DestinationTurnRate * FrameTimeOf(Pawn), Pawn->Rotation.Yaw, Pawn->DesiredYaw);
		FCheckResult Hit = NewHit();
		Pawn->Level->MoveActor(Pawn, FVector(0.f, 0.f, 0.f), FRotator(Pawn->Rotation.Pitch, Yaw, Pawn->Rotation.Roll), Hit, 0, 0, 0, 0);
	}


	UBOOL Arrived(const AController* C, const APawn* Pawn)
	{
		const FVector D = Pawn->Location - Pawn->MoveDestination;
		auto Near = [](FLOAT V) { return V <= DestinationReached && V >= -DestinationReached; };
		return Near(D.X) && Near(D.Y) && ((C->ControllerFlags & CF_KeepOnGround) || Near(D.Z));
	}
}

UBOOL AController::StepToDestination(APawn* InPawn)
{
	if (!InPawn) return 0;
	FVector Delta = InPawn->MoveDestination - InPawn->Location;
	if (ControllerFlags & CF_KeepOnGround) Delta.Z = 0.f;
	const FLOAT Dist = Delta.Size();
	if (Dist < DestinationReached || InPawn->DestinationSpeed == 0.f) return 0;
	const FLOAT Dt = FrameTimeOf(InPawn);
	const FVector Step = Delta.SafeNormal() * (InPawn->DestinationSpeed * Dt);
	const FVector Chosen = Dist < Step.Size() ? Delta : Step;
	// A frame of no time moves nothing (the acceleration would be a division by zero).
	InPawn->Acceleration = Dt > 0.f ? Chosen / Dt : FVector(0.f, 0.f, 0.f);
	TurnTowardDesiredYaw(InPawn);
	return 1;
}

static void intAControllerexecMoveToDestination(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FLOAT, Speed)
	P_GET(UBOOL, bKeepOnGround)
	P_GET(FName, Anim)
	P_GET_OPT(FLOAT, TurnRate, 80000.f)
	P_GET_OPT(FLOAT, BlendTime, 0.1f)
	P_FINISH
	AController* C = NativeSelf<AController>(Self, Stack);
	APawn* Pawn = C ? C->Pawn : nullptr;
	if (!Pawn) return;
	Pawn->DestinationSpeed = Speed;
	Pawn->DestinationTurnRate = TurnRate;
	AActor::SetBit(C->ControllerFlags, CF_KeepOnGround, bKeepOnGround);
	const UBOOL bMove = Pawn->Controller && (C->StepToDestination(Pawn) || YawGap(Pawn) > 4);
	if (!bMove)
	{
		Pawn->Acceleration = FVector(0.f, 0.f, 0.f);
		appSetLatentAction(C, 0);
		C->ControllerFlags &= ~static_cast<DWORD>(CF_KeepOnGround);
		return;
	}
	appSetLatentAction(C, LATENT_MoveToDestination);
	if (Anim == NAME_None) return;
	if (USkeletalMeshInstance* Instance = Cast<USkeletalMeshInstance>(Pawn->MeshInstance)) Instance->SetStartBone(DestinationAnimChannel, NAME_None);
	Pawn->PlayAnim(DestinationAnimChannel, Anim, 1.f, BlendTime, 0);
	Pawn->AnimBlendToAlpha(DestinationAnimChannel, 1.f, BlendTime);
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecMoveToDestination, 1100)

static void intAControllerexecPollMoveToDestination(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	AController* C = NativeSelf<AController>(Self, Stack);
	APawn* Pawn = C ? C->Pawn : nullptr;
	if (!Pawn)
	{
		if (C) appSetLatentAction(C, 0);
		return;
	}
	const UBOOL bOnGround = (C->ControllerFlags & CF_KeepOnGround) != 0;
	const FLOAT Speed2 = bOnGround ? Pawn->Velocity.SizeSquared2D() : Pawn->Velocity.SizeSquared();
	if (Pawn->Controller && C->StepToDestination(Pawn) && !(Speed2 < Pawn->DestinationSpeed * DestinationStalled)) return;
	Pawn->Acceleration = FVector(0.f, 0.f, 0.f);
	if (YawGap(Pawn) >= 5)
	{
		TurnTowardDesiredYaw(Pawn);
		return;
	}
	appSetLatentAction(C, 0);
	C->RaiseEvent(FName(Arrived(C, Pawn) ? TEXT("MoveToDestinationSucceeded") : TEXT("MoveToDestinationFailed")));
	Pawn->AnimBlendToAlpha(DestinationAnimChannel, 0.f, DestinationBlendOut);
	C->ControllerFlags &= ~static_cast<DWORD>(CF_KeepOnGround);
}
IMPLEMENT_LATENT_POLL(intAControllerexecPollMoveToDestination, 1101)
