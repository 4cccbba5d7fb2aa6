// Script natives that forward to an actor's frame, the level's rain queries,
// the static-mesh setter and the level's map name.
#include "ActorMeshAccess.h"
#include "ActorNativeSupport.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/Actor.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Mesh/StaticMesh.h"

#include "core/Base/SafeArith.h"
#include "core/Math/MathFunctions.h"

namespace
{
	// The hash links were made for the old mesh's bounds: the actor leaves the
	// hash before its mesh changes and comes back with the new bounds.
	template <class FChange> void RehashAround(AActor& Actor, FChange Change)
	{
		// The hash is picked once, before the change, so the removal and the later add hang on the
		// same answer. It is null for an actor that does not collide, has no level, or whose level
		// has no hash; then only the mesh and the render data change.
		FCollisionHashBase* Hash = Actor.IsCollidingActors() && Actor.Level ? Actor.Level->CollisionHash : nullptr;
		if (Hash) Hash->RemoveActor(&Actor);
		Change();
		if (Hash) Hash->AddActor(&Actor);
		// Runs for actors outside the hash too, since what is drawn depends on the mesh whether or
		// not the actor collides.
		Actor.ResetRenderData();
	}
}

// Returns 1 whenever the mesh was assigned, also when it was cleared or is the same as before. On
// 0 the old mesh, the hash entry and the render data are all left as they were.
UBOOL AActor::SetStaticMesh(UObject* NewMesh)
{
	// None clears the mesh; anything but a static mesh is refused.
	UStaticMesh* Mesh = NewMesh ? Cast<UStaticMesh>(NewMesh) : nullptr;
	if (NewMesh && !Mesh) return 0;
	RehashAround(*this, [&] { StaticMesh = Mesh; });
	return 1;
}

void AActor::SetCollisionStaticMesh(UObject* NewMesh)
{
	// Unlike the drawn mesh, none is no way to clear it.
	UStaticMesh* Mesh = NewMesh ? Cast<UStaticMesh>(NewMesh) : nullptr;
	// None and an object of another class both end here, with the old collision mesh kept. Nothing
	// is returned, so the caller is not told.
	if (!Mesh) return;
	RehashAround(*this, [&] { CollisionStaticMesh = Mesh; });
}

// Gives the zero vector when there is no skeletal instance or no such bone, so a caller cannot
// tell a missing bone from one that lies at the origin.
FVector AActor::GetBoneLocation(FName Bone, UBOOL bForceUpdate)
{
	USkeletalMeshInstance* Instance = appActorSkeletalInstance(this);
	// A missing instance gives -1 as well, so the one test on Index below also keeps a null
	// Instance from being used.
	const INT Index = Instance ? Instance->FindBone(Bone) : -1;
	return Index < 0 ? FVector(0.f, 0.f, 0.f) : Instance->GetBoneLocation(Index, bForceUpdate);
}

namespace
{
	// The transform is a template argument, not a runtime one, so each wrapper below keeps the
	// plain handler signature while the four share this body. A Self of the wrong class yields the
	// zero vector.
	template <FVector (AActor::*Transform)(const FVector&) const>
	void FrameNative(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		P_GET(FVector, V)
		P_FINISH
		AActor* Actor = NativeSelf<AActor>(Self, Stack);
		P_RESULT(FVector, Actor ? (Actor->*Transform)(V) : FVector(0.f, 0.f, 0.f))
	}

	// The map part of a URL's map text: after its last folder, and without
	// its extension when asked.
	FString MapNameOf(const FString& Map, UBOOL bNoExtension)
	{
		// With "Maps/Arena.unr" the slash at index 4 sets Start to 5, Mid gives "Arena.unr", the
		// dot is found at 5 and Left(5) leaves "Arena".
		INT Start = 0;
		// Runs through the whole text so that the last separator of either kind wins. Text without
		// one keeps Start at 0, and text that ends in one gives an empty name.
		for (INT i = 0; i < Map.Len(); ++i)
			if (Map[i] == '\\' || Map[i] == '/') Start = i + 1;
		FString Name = Map.Mid(Start);
		if (bNoExtension)
		{
			// The dot is looked for only after the folders are cut off, so a dot in a folder's
			// name cannot shorten the result. A name without a dot is returned whole.
			const INT Dot = Name.InStr(TEXT("."), 1);
			if (Dot >= 0) Name = Name.Left(Dot);
		}
		return Name;
	}
}

// The function names must keep the pattern "int" + class + "exec" + name, because
// ACTOR_NATIVE_SYMBOL builds both the lookup string and the handler's address from it in the table
// at the end.
static void intAActorexecLocalToWorld(UObject* Self, FScriptFrame& Stack, void* Result) { FrameNative<&AActor::LocalToWorld>(Self, Stack, Result); }
IMPLEMENT_NATIVE_FUNCTION(intAActorexecLocalToWorld, 1130)
static void intAActorexecRotateToWorld(UObject* Self, FScriptFrame& Stack, void* Result) { FrameNative<&AActor::RotateToWorld>(Self, Stack, Result); }
IMPLEMENT_NATIVE_FUNCTION(intAActorexecRotateToWorld, 1131)
static void intAActorexecWorldToLocal(UObject* Self, FScriptFrame& Stack, void* Result) { FrameNative<&AActor::WorldToLocal>(Self, Stack, Result); }
IMPLEMENT_NATIVE_FUNCTION(intAActorexecWorldToLocal, 1132)
static void intAActorexecRotateToLocal(UObject* Self, FScriptFrame& Stack, void* Result) { FrameNative<&AActor::RotateToLocal>(Self, Stack, Result); }
IMPLEMENT_NATIVE_FUNCTION(intAActorexecRotateToLocal, 1133)

static void intAActorexecIsPointInRain(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Point)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// An actor without a level counts as out of the rain.
	P_RESULT(UBOOL, Actor && Actor->Level ? Actor->Level->IsPointInRain(Point) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecIsPointInRain, 3082)

static void intAActorexecIsActorInRain(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(AActor*, Other)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// Other comes from script and may be none; it is tested here so that the level is not asked
	// about a null actor.
	P_RESULT(UBOOL, Actor && Actor->Level && Other ? Actor->Level->IsActorInRain(Other) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecIsActorInRain, 3083)

// Drawn from appFrand, which a lock-step game points at its shared generator.
static void intAActorexecRandomConeDirection(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// Self is not used, so unlike its neighbours this native gives no wrong-class warning. The
	// angle arrives as a float and loses its fraction before the call: 8192.7 is passed as 8192.
	P_GET(FRotator, Direction)
	P_GET(FLOAT, ConeAngle)
	P_FINISH
	P_RESULT(FVector, appRandomConeDirection(Direction, appTruncToInt(ConeAngle)))
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecRandomConeDirection, 1233)

static void intAActorexecGetBoneLocation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FName, Bone)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// Script has no parameter for bForceUpdate, so the default argument of the method's
	// declaration applies.
	P_RESULT(FVector, Actor ? Actor->GetBoneLocation(Bone) : FVector(0.f, 0.f, 0.f))
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecGetBoneLocation, 1234)

static void intAActorexecSetStaticMesh(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Taken as a plain UObject, because SetStaticMesh does the class check itself and answers 0
	// for a wrong one.
	P_GET(UObject*, Mesh)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	P_RESULT(UBOOL, Actor ? Actor->SetStaticMesh(Mesh) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetStaticMesh, 1231)

static void intAActorexecSetCollisionStaticMesh(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Mesh)
	P_FINISH
	if (AActor* Actor = NativeSelf<AActor>(Self, Stack)) Actor->SetCollisionStaticMesh(Mesh);
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecSetCollisionStaticMesh, 1232)

static void intAActorexecGetMapName(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UBOOL, bNoExtension)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// Without a level the script gets an empty string.
	P_RESULT(FString, Actor && Actor->Level ? MapNameOf(Actor->Level->URL.Map, bNoExtension) : FString())
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecGetMapName, 1419)

// Prone is the pawn's low posture: leaving it for a crouch skips the standing test.
static void intAPawnexecStandFromProne(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UBOOL, bToCrouch)
	P_GET(UBOOL, bNoCheck)
	P_FINISH
	if (APawn* Pawn = NativeSelf<APawn>(Self, Stack)) Pawn->LeaveLowPosture(bToCrouch, bNoCheck);
}
IMPLEMENT_NATIVE_FUNCTION(intAPawnexecStandFromProne, 1184)

static void intAActorexecFindSlopeRotation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, FloorNormal)
	P_GET(FRotator, NewRotation)
	P_FINISH
	AActor* Actor = NativeSelf<AActor>(Self, Stack);
	// A Self of the wrong class gives the zero rotation, not NewRotation handed back.
	P_RESULT(FRotator, Actor ? Actor->FindSlopeRotation(FloorNormal, NewRotation) : FRotator(0, 0, 0))
}
IMPLEMENT_NATIVE_FUNCTION(intAActorexecFindSlopeRotation, 1229)

FNativeSymbol GActorForwardNativeSymbols[] = {
	ACTOR_NATIVE_SYMBOL(AActor, FindSlopeRotation)
	ACTOR_NATIVE_SYMBOL(AActor, LocalToWorld)
	ACTOR_NATIVE_SYMBOL(AActor, RotateToWorld)
	ACTOR_NATIVE_SYMBOL(AActor, WorldToLocal)
	ACTOR_NATIVE_SYMBOL(AActor, RotateToLocal)
	ACTOR_NATIVE_SYMBOL(AActor, IsPointInRain)
	ACTOR_NATIVE_SYMBOL(AActor, IsActorInRain)
	ACTOR_NATIVE_SYMBOL(AActor, RandomConeDirection)
	ACTOR_NATIVE_SYMBOL(AActor, GetBoneLocation)
	ACTOR_NATIVE_SYMBOL(AActor, SetStaticMesh)
	ACTOR_NATIVE_SYMBOL(AActor, SetCollisionStaticMesh)
	ACTOR_NATIVE_SYMBOL(AActor, GetMapName)
	ACTOR_NATIVE_SYMBOL(APawn, StandFromProne)
	{nullptr, nullptr}};
