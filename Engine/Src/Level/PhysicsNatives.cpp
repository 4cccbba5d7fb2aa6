// The movement physics' script natives: changing the physics mode, running
// a frame of physics on demand, the smooth move, the crawl-surface probe and
// the slope rotation.
#include "engine/Level/Actor.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsConstants.h"

#include "ActorNativeSupport.h"

#include "core/Base/SafeArith.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"

namespace
{
	// The actor a physics native runs on; a call on another object changes
	// nothing (its parameters have been read, so the calling code stays in step).
	AActor* PhysicsNativeSelf(UObject* Self, FScriptFrame& Stack)
	{
		if (Self && Self->IsA(AActor::StaticClass())) return static_cast<AActor*>(Self);
		Stack.Logf(NAME_ScriptWarning, TEXT("A physics native was called on an object of the wrong class"));
		return nullptr;
	}

	// One decimal, cut toward zero: a client and the server that replays its
	// moves then run physics on the same acceleration.
	FLOAT OneDecimal(FLOAT Value) { return appTruncToInt(static_cast<DOUBLE>(Value) * 10.0) * 0.1f; }
}

static void intAActorexecSetPhysics(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(BYTE, NewPhysics)
	P_GET_OPT(UBOOL, bKeepOnGround, 0)
	P_FINISH
	AActor* Actor = PhysicsNativeSelf(Self, Stack);
	if (!Actor) return;
	// Only a pawn's controller keeps the ground flag; other actors take the plain change.
	if (APawn* Pawn = Cast<APawn>(Actor))
		Pawn->SetPhysics(NewPhysics, nullptr, FVector(0.f, 0.f, 1.f), bKeepOnGround);
	else
		Actor->SetPhysics(NewPhysics, nullptr, FVector(0.f, 0.f, 1.f));
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetPhysics, 3970)

static void intAActorexecAutonomousPhysics(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FLOAT, DeltaSeconds)
	P_FINISH
	AActor* Actor = PhysicsNativeSelf(Self, Stack);
	if (!Actor) return;
	Actor->Acceleration.X = OneDecimal(Actor->Acceleration.X);
	Actor->Acceleration.Y = OneDecimal(Actor->Acceleration.Y);
	Actor->Acceleration.Z = OneDecimal(Actor->Acceleration.Z);
	if (Actor->Physics != PM_None) Actor->PerformPhysics(DeltaSeconds);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecAutonomousPhysics, 3971)

static void intAActorexecMoveSmooth(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Delta)
	P_FINISH
	AActor* Actor = PhysicsNativeSelf(Self, Stack);
	UBOOL bMoved = 0;
	if (Actor && Actor->Level)
	{
		Actor->bJustTeleported = 0;
		bMoved = Actor->MoveSmooth(Delta) ? 1 : 0;
	}
	P_RESULT(UBOOL, bMoved)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecMoveSmooth, 3969)

static void intAPawnexecFindCrawlSurface(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_REF(FVector, OutNormal)
	UObject* ActorLocal = nullptr;
	UClass* ActorClass = nullptr;
	UObject** ActorOut = appStepObjectOutParm(Stack, ActorLocal, ActorClass);
	P_GET(FVector, AtLocation)
	P_GET(FRotator, AtRotation)
	P_FINISH
	if (ActorOut) *ActorOut = nullptr;
	APawn* Pawn = Cast<APawn>(Self);
	UBOOL bFound = 0;
	if (Pawn)
	{
		AActor* Surface = nullptr;
		bFound = Pawn->FindCrawlSurface(OutNormal, &Surface, AtLocation, AtRotation);
		UObject* AsObject = Surface;
		if (bFound && ActorOut && (!AsObject || !ActorClass || AsObject->IsA(ActorClass))) *ActorOut = AsObject;
	}
	else
		Stack.Logf(NAME_ScriptWarning, TEXT("FindCrawlSurface was called on an object that is no pawn"));
	P_RESULT(UBOOL, bFound)
}
IMPLEMENT_NATIVE_FUNCTION(intAPawnexecFindCrawlSurface, 1104)

static void intAActorexecFindSlopeRotation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, FloorNormal)
	P_GET(FRotator, NewRotation)
	P_FINISH
	AActor* Actor = PhysicsNativeSelf(Self, Stack);
	P_RESULT(FRotator, Actor ? Actor->FindSlopeRotation(FloorNormal, NewRotation) : FRotator(0, 0, 0))
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecFindSlopeRotation, 1229)
