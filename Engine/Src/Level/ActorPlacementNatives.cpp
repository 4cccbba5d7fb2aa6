// The actor family's script natives that place, turn, size, re-base and
// re-own actors, read their bounding box and containment, and change a
// pawn's posture.
#include "ActorNativeSupport.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Brush.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Controller.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Mesh/StaticMesh.h"

// Unpacks script calls and passes them on to actor, pawn, controller and volume methods. Each
// native reads its parameters from the frame in order, closes the list with P_FINISH and then
// resolves Self, so the arguments are consumed even when there is no object to act on. Without a
// usable Self a call does nothing, and most of those with a result answer 0.
// IMPLEMENT_NATIVE_FUNCTION ties some of the functions to a number, while the tables at the end
// list them by class and name.
static void intAActorexecSetCollision(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, bEnable)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->SetCollision(bEnable != 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetCollision, 262)

static void intAActorexecMove(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Delta)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// Stays 0 for an actor outside a level, so script sees the same answer as for a move that
	// failed.
	UBOOL bMoved = 0;
	if (Actor && Actor->Level)
	{
		FCheckResult Hit(1.0f);
		bMoved = Actor->Level->MoveActor(Actor, Delta, Actor->Rotation, Hit);
	}
	P_RESULT(INT, bMoved)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecMove, 266)

static void intAActorexecSetLocation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, NewLocation)
	P_GET_OPT(INT, bFlag, 0)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// The optional flag becomes SetLocation's bNoCheck. Script that leaves it out gets 0, a
	// checked placement.
	P_RESULT(INT, Actor ? Actor->SetLocation(NewLocation, bFlag != 0) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetLocation, 267)

static void intAActorexecSetOwner(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, NewOwner)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// Only an actor can own one; anything else clears the owner.
	if (Actor) Actor->SetOwner(Cast<AActor>(NewOwner));
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetOwner, 272)

static void intAActorexecSetCollisionSize(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FLOAT, NewRadius)
	P_GET(FLOAT, NewHeight)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->SetCollisionSize(NewRadius, NewHeight, 0);
	// Script gets 1 whatever happened, even without an actor. The encroachment check still runs
	// inside SetCollisionSize, but its answer is dropped here.
	P_RESULT(INT, 1)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetCollisionSize, 283)

static void intAActorexecSetBase(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// A null or non-actor argument becomes a null base, which detaches the actor. The floor normal
	// defaults to straight up; it has to be read to keep the parameters in step, though SetBase
	// does not use it. The final 1 makes a real change of base send eventBaseChange.
	P_GET(UObject*, NewBase)
	P_GET_OPT(FVector, FloorNormal, FVector(0, 0, 1))
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->SetBase(Cast<AActor>(NewBase), FloorNormal, 1);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetBase, 298)

static void intAActorexecSetRotation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FRotator, NewRotation)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	P_RESULT(INT, Actor ? Actor->SetRotation(NewRotation) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetRotation, 299)

static void intAActorexecSetDrawScale(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FLOAT, NewScale)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack))
	{
		// Goes through the setter and not the field, because the setter also renews the actor's
		// entry in the collision hash around the change.
		Actor->SetDrawScale(NewScale);
		Actor->ResetRenderData();
	}
}

static void intAActorexecSetDrawScale3D(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FVector, NewScale3D)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack))
	{
		Actor->SetDrawScale3D(NewScale3D);
		Actor->ResetRenderData();
	}
}

static void intAActorexecSetDrawType(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(BYTE, NewDrawType)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack))
	{
		Actor->SetDrawType(NewDrawType);
		Actor->ResetRenderData();
	}
}

static void intAActorexecSetRelativeLocation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, NewLocation)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// 1 can also mean that the actor hangs on a bone and the offset was merely stored. A 0 for an
	// actor without a base still leaves the new offset in place.
	P_RESULT(INT, Actor ? Actor->SetRelativeLocation(NewLocation) : 0)
}

static void intAActorexecSetRelativeRotation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FRotator, NewRotation)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	P_RESULT(INT, Actor ? Actor->SetRelativeRotation(NewRotation) : 0)
}

static void intAControllerexecPickWallAdjust(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// The wall normal is read but the pawn's own look at its destination decides.
	P_GET(FVector, WallNormal)
	P_FINISH
	(void)WallNormal;
	AController* Controller = NativeSelf<AController>(Self, Stack);
	// The Pawn test matters because a controller can be without a pawn; it then answers 0 and no
	// adjustment is tried.
	P_RESULT(INT, Controller && Controller->Pawn ? Controller->Pawn->PickWallAdjust() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAControllerexecPickWallAdjust, 526)

static void intAActorexecFindBase(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// P_FINISH is needed even without parameters, as it closes the parameter list in the script
	// stream.
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->FindBase();
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecFindBase, 1144)

static void intAActorexecGetBoundingBox(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Min and Max are references to the script's own variables, so writing them is the whole
	// result of the call.
	P_GET_REF(FVector, Min)
	P_GET_REF(FVector, Max)
	P_GET_OPT(INT, bCollision, 0)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// Actors carry no separate collision mesh here, so both kinds of box come
	// from the static mesh; without one both outs stay as they are.
	(void)bCollision;
	UStaticMesh* Mesh = Actor ? Actor->StaticMesh : nullptr;
	if (!Mesh) return;
	// The box stays in mesh space: scaled, never turned or moved.
	const FVector Scale = Actor->DrawScale3D * Actor->DrawScale;
	const FBox& Box = Mesh->BoundingBox;
	// Each axis is scaled on its own. With DrawScale 2 and DrawScale3D (1,1,0.5) the factors are
	// (2,2,1), so a box from (-10,-10,0) to (10,10,40) is reported as (-20,-20,0) to (20,20,40).
	Min = FVector(Box.Min.X * Scale.X, Box.Min.Y * Scale.Y, Box.Min.Z * Scale.Z);
	Max = FVector(Box.Max.X * Scale.X, Box.Max.Y * Scale.Y, Box.Max.Z * Scale.Z);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecGetBoundingBox, 1405)

static void intAVolumeexecEncompasses(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Other)
	P_FINISH
	AVolume* Volume = NativeSelf<AVolume>(Self, Stack);
	AActor* OtherActor = Cast<AActor>(Other);
	// Tests the other actor's Location alone. Its collision cylinder plays no part, so an actor
	// whose edge reaches into the volume while its centre is outside does not count.
	P_RESULT(INT, Volume && OtherActor ? Volume->EncompassesPoint(OtherActor->Location) : 0)
}

static void intAVolumeexecEncompassesPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Point)
	P_FINISH
	AVolume* Volume = NativeSelf<AVolume>(Self, Stack);
	P_RESULT(INT, Volume ? Volume->EncompassesPoint(Point) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAVolumeexecEncompassesPoint, 1551)

static void intAPawnexecStartCrouch(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Script passes booleans as whole INTs; the comparison with 0 turns any non-zero value into a
	// plain 1 for Crouch.
	P_GET(INT, bClientSimulation)
	P_FINISH
	if (APawn* Pawn = NativeSelf<APawn>(Self, Stack)) Pawn->Crouch(bClientSimulation != 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAPawnexecStartCrouch, 1115)

static void intAPawnexecEndCrouch(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, bForce)
	P_FINISH
	if (APawn* Pawn = NativeSelf<APawn>(Self, Stack)) Pawn->UnCrouch(bForce != 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAPawnexecEndCrouch, 1116)

static void intAPawnexecIsCrouched(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	APawn* Pawn = NativeSelf<APawn>(Self, Stack);
	P_RESULT(INT, Pawn ? Pawn->IsCrouched() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAPawnexecIsCrouched, 1121)

static void intAPawnexecStartLowPosture(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (APawn* Pawn = NativeSelf<APawn>(Self, Stack)) Pawn->EnterLowPosture();
}
IMPLEMENT_NATIVE_FUNCTION(intAPawnexecStartLowPosture, 1183)

namespace
{
	// The float of the pawn's skeletal instance that script reads and sets:
	// the step-damping offset, the one value of its instance the pawn keeps
	// up itself. None without a skeletal instance.
	FLOAT* PawnInstanceScalar(APawn* Pawn)
	{
		// The cast yields null for a mesh instance of another kind, so both natives below cover a
		// missing and a non-skeletal instance with one test. The pointer leads into the instance
		// itself and is used at once, not kept, since the pawn's instance can be replaced.
		USkeletalMeshInstance* Instance = Pawn ? Cast<USkeletalMeshInstance>(Pawn->MeshInstance) : nullptr;
		return Instance ? &Instance->StepDampingOffset : nullptr;
	}
}

static void intAPawnexecGetMeshInstanceScalar(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const FLOAT* Scalar = PawnInstanceScalar(NativeSelf<APawn>(Self, Stack));
	// 0 is also the answer without a skeletal instance, so script cannot tell that case from an
	// offset of 0. The setter drops its value silently then.
	P_RESULT(FLOAT, Scalar ? *Scalar : 0.f)
}
IMPLEMENT_NATIVE_FUNCTION(intAPawnexecGetMeshInstanceScalar, 1321)

static void intAPawnexecSetMeshInstanceScalar(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FLOAT, Value)
	P_FINISH
	if (FLOAT* Scalar = PawnInstanceScalar(NativeSelf<APawn>(Self, Stack))) *Scalar = Value;
}
IMPLEMENT_NATIVE_FUNCTION(intAPawnexecSetMeshInstanceScalar, 1322)

FNativeSymbol GActorPlacementNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AActor, SetCollision)
	ACTOR_NATIVE_SYMBOL(AActor, Move)
	ACTOR_NATIVE_SYMBOL(AActor, SetLocation)
	ACTOR_NATIVE_SYMBOL(AActor, SetOwner)
	ACTOR_NATIVE_SYMBOL(AActor, SetCollisionSize)
	ACTOR_NATIVE_SYMBOL(AActor, SetBase)
	ACTOR_NATIVE_SYMBOL(AActor, SetRotation)
	ACTOR_NATIVE_SYMBOL(AActor, SetDrawScale)
	ACTOR_NATIVE_SYMBOL(AActor, SetDrawScale3D)
	ACTOR_NATIVE_SYMBOL(AActor, SetDrawType)
	ACTOR_NATIVE_SYMBOL(AActor, SetRelativeLocation)
	ACTOR_NATIVE_SYMBOL(AActor, SetRelativeRotation)
	ACTOR_NATIVE_SYMBOL(AActor, FindBase)
	ACTOR_NATIVE_SYMBOL(AActor, GetBoundingBox)
	ACTOR_NATIVE_SYMBOL(APawn, StartCrouch)
	ACTOR_NATIVE_SYMBOL(APawn, EndCrouch)
	ACTOR_NATIVE_SYMBOL(APawn, IsCrouched)
	ACTOR_NATIVE_SYMBOL(APawn, StartLowPosture)
	ACTOR_NATIVE_SYMBOL(APawn, GetMeshInstanceScalar)
	ACTOR_NATIVE_SYMBOL(APawn, SetMeshInstanceScalar)
	{nullptr, nullptr}};

// The pair of nulls marks the end of the table, so new entries belong above it. Controllers and
// volumes have tables of their own, apart from the actor and pawn one.
FNativeSymbol GControllerNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AController, PickWallAdjust)
	{nullptr, nullptr}};

FNativeSymbol GVolumeNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AVolume, Encompasses)
	ACTOR_NATIVE_SYMBOL(AVolume, EncompassesPoint)
	{nullptr, nullptr}};
