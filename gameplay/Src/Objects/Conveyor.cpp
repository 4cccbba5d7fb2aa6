/*
 * Carries actors along a belt and feeds new ones onto it. The belt is a volume whose navigation
 * mesh gives the path: each triangle's first stored neighbour is the next one along. Every tick,
 * unless the conveyor is off, Tick places the initial actors once, spawns at most one new load,
 * then moves what touches the volume in the direction BeltDirection finds under it. That direction
 * comes either from the conveyor's own facing or from the chain of triangles, where predecessors
 * on a loop are kept in a small cache.
 */
#include "gameplay/Objects/Conveyor.h"

#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavMeshRecords.h"
#include "core/Base/CoreGlobals.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Brush.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"

#include <cstddef>

IMPLEMENT_CLASS(AEConveyor)

namespace
{
	const UBOOL GConveyorInstalled = appInstallStaticClassAccessor(TEXT("AEConveyor"), &AEConveyor::StaticClass);
}

void AEConveyor::StaticConstructor()
{
	// Names are written out beside their offsets here, so renaming a member means changing both.
	const FNativeMember Members[] = {
		{TEXT("BeltSpeed"), CPP_PROPERTY_OFFSET(BeltSpeed), NMK_Float},
		{TEXT("BeltVolume"), CPP_PROPERTY_OFFSET(BeltVolume), NMK_Object, 1, AActor::StaticClass()},
		{TEXT("MaxSpawned"), CPP_PROPERTY_OFFSET(MaxSpawned), NMK_Int},
		{TEXT("SpawnInterval"), CPP_PROPERTY_OFFSET(SpawnInterval), NMK_Float},
		{TEXT("CacheNext"), CPP_PROPERTY_OFFSET(CacheNext), NMK_Int},
		{TEXT("SpawnClass"), CPP_PROPERTY_OFFSET(SpawnClass), NMK_Object, 1, UClass::StaticClass()},
		{TEXT("SpawnStartTime"), CPP_PROPERTY_OFFSET(SpawnStartTime), NMK_Float},
		{TEXT("SpawnCount"), CPP_PROPERTY_OFFSET(SpawnCount), NMK_Int},
		{TEXT("ConveyorFlags"), CPP_PROPERTY_OFFSET(ConveyorFlags), NMK_Int},
		{TEXT("InitialActors"), CPP_PROPERTY_OFFSET(InitialActors), NMK_ObjectArray, 1, AActor::StaticClass()},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// The first neighbour that is not -1 decides, so the order in which N is stored sets the belt's
// direction. The result is -1 at the end of a chain or for an index out of range.
INT AEConveyor::NextTriangle(const TArray<FNavTriangle>& Triangles, INT T)
{
	if (T < 0 || T >= Triangles.Num()) return -1;
	for (INT k = 0; k < 3; ++k)
	{
		const INT N = Triangles(T).N[k];
		if (N == -1) continue;
		// A stored neighbour the mesh does not hold ends the chain here.
		return N >= 0 && N < Triangles.Num() ? N : -1;
	}
	return -1;
}

// Follows the chain for at most as many steps as there are triangles. It returns 0 if the chain
// ends, 1 with bLoop set if it comes back to T, and 1 without bLoop if it never does. With links 0
// to 1, 1 to 2 and 2 to 1, triangle 1 is on the loop while 0 only leads into it.
UBOOL AEConveyor::IsLoopOrLong(const TArray<FNavTriangle>& Triangles, INT T, UBOOL& bLoop)
{
	bLoop = 0;
	if (T < 0 || T >= Triangles.Num()) return 0;
	INT At = T;
	for (INT Steps = 0; Steps < Triangles.Num(); ++Steps)
	{
		At = NextTriangle(Triangles, At);
		if (At < 0) return 0;
		if (At == T)
		{
			bLoop = 1;
			return 1;
		}
	}
	return 1;
}

// Returns the first triangle whose next one is T. Where several lead into T, the lowest index
// wins. The whole list may be searched, and nothing is cached.
INT AEConveyor::FindPredecessorScan(const TArray<FNavTriangle>& Triangles, INT T)
{
	if (T < 0) return -1;
	for (INT i = 0; i < Triangles.Num(); ++i)
		if (NextTriangle(Triangles, i) == T) return i;
	return -1;
}

INT AEConveyor::FindPredecessorCached(const TArray<FNavTriangle>& Triangles, INT T)
{
	// Entries are matched by triangle index alone, so they hold only as long as the mesh keeps the
	// same links.
	for (const FConveyorPredecessor& Entry : PredecessorCache)
		if (Entry.Triangle == T && Entry.Predecessor >= 0) return Entry.Predecessor;
	if (T < 0 || T >= Triangles.Num()) return -1;
	// A walk that has not come back after every triangle is on a tail, not the loop.
	INT Before = T, At = NextTriangle(Triangles, T);
	for (INT Steps = 0; At != T; ++Steps)
	{
		if (At < 0 || Steps >= Triangles.Num()) return -1;
		Before = At;
		At = NextTriangle(Triangles, At);
	}
	// The cache is a ring: the newest entry overwrites the oldest slot, and a CacheNext outside
	// the array starts again at 0.
	const INT Slot = CacheNext >= 0 && CacheNext < CONVEYOR_CacheSize ? CacheNext : 0;
	PredecessorCache[Slot] = FConveyorPredecessor{T, Before};
	CacheNext = (Slot + 1) % CONVEYOR_CacheSize;
	return Before;
}

// The time due grows with the count: with a start at 10 and an interval of 5, the third load, at
// count 2, is due once the time passes 20. After a long gap several loads may be overdue, and they
// come one per call.
UBOOL AEConveyor::IsSpawnDue(FLOAT LevelTime) const
{
	return SpawnClass && SpawnCount < MaxSpawned && LevelTime - SpawnStartTime > static_cast<FLOAT>(SpawnCount) * SpawnInterval;
}

namespace
{
	// Belt triangles are found as the NPCs' meshes look for standing room: ladders and drop edges are no belt.
	constexpr INT BeltTriangleExclusions = 4097;
	constexpr FLOAT BeltSearchRaise = 10.f;
	constexpr FLOAT PlaceTraceLength = 1000.f;
	// The plain trace of the world and colliding actors, no channel of its own.
	constexpr INT PlaceTraceType = 0;
	const FName OffState(TEXT("s_Off"));
	const FName OnState(TEXT("s_On"));

	UENavMesh* BeltMeshOf(AActor* BeltVolume)
	{
		AVolume* Volume = Cast<AVolume>(BeltVolume);
		return Volume ? Volume->NavMesh : nullptr;
	}

	FVector EdgeMiddle(const UENavMesh& Mesh, const INT Edge[2])
	{
		return (Mesh.Vertices(Edge[0]) + Mesh.Vertices(Edge[1])) * 0.5f;
	}
}

void AEConveyor::PostLoad()
{
	if (GIsEditor)
		if (AVolume* Volume = Cast<AVolume>(BeltVolume)) Volume->VolumeFlags &= ~1u;
	AEGameplayObject::PostLoad();
}

// Finds the unit direction of travel and the surface normal at Point. It returns 0 if no belt
// triangle is found there or no direction can be worked out; Normal may have been written by then,
// so the outputs count only on success.
UBOOL AEConveyor::BeltDirection(const FVector& Point, FVector& Direction, FVector& Normal)
{
	UENavMesh* Mesh = BeltMeshOf(BeltVolume);
	if (!Mesh) return 0;
	const TArray<FNavTriangle>& Triangles = Mesh->Triangles;
	INT T = -1;
	FVector OnBelt;
	// The search starts a little above the point, and OnBelt receives the matching place on the
	// mesh.
	if (!Mesh->FindTriangle(NAME_None, Point + FVector(0.f, 0.f, BeltSearchRaise), T, OnBelt, -1, 0, 0, BeltTriangleExclusions)) return 0;
	if (T < 0 || T >= Triangles.Num()) return 0;
	if (ActorFlags3 & AF3_ConveyorFacing)
	{
		const FNavTriangle& Tri = Triangles(T);
		const FVector& A = Mesh->Vertices(Tri.V[0]);
		const FVector N = (Mesh->Vertices(Tri.V[1]) - A) ^ (Mesh->Vertices(Tri.V[2]) - A);
		const FVector Facing = Rotation.Vector();
		// The double cross product takes out the part of the facing that lies along the normal,
		// leaving the facing laid flat on the triangle. Its length depends on the triangle's size,
		// which the normalising at the end removes.
		Direction = (N ^ Facing) ^ N;
		Normal = N.SafeNormal();
	}
	else
	{
		Mesh->GetTriangleNormal(T, Normal);
		UBOOL bLoop = 0;
		// A chain that ends gives no direction at all; only a loop or a tail leading into one goes
		// on from here.
		if (!IsLoopOrLong(Triangles, T, bLoop)) return 0;
		INT X = NextTriangle(Triangles, T);
		if (X < 0) return 0;
		INT P = bLoop ? FindPredecessorCached(Triangles, T) : FindPredecessorScan(Triangles, T);
		// The first triangle of an open chain has no way in: the second's way in and out steer it.
		if (P < 0)
		{
			P = T;
			T = X;
			X = NextTriangle(Triangles, T);
			if (X < 0) return 0;
		}
		INT In[2], Out[2];
		if (!Mesh->GetSharedEdge(T, P, In) || !Mesh->GetSharedEdge(T, X, Out)) return 0;
		const FVector M1 = EdgeMiddle(*Mesh, In), M2 = EdgeMiddle(*Mesh, Out);
		// Three quarters follow the line between the two edge middles and one quarter aims at the
		// way out, so loads drift towards the middle. From M1 (0,0) to M2 (100,0), a load at
		// (50,20) gets (87.5,-5).
		Direction = (M2 - OnBelt) * 0.25f + (M2 - M1) * 0.75f;
	}
	Direction = Direction.SafeNormal();
	return !Direction.IsZero();
}

// The trace starts at the conveyor, not at the actor, and uses the actor's collision size so that
// the hit is a place where it fits. If nothing is hit, the actor stays where it was and 0 is
// returned.
UBOOL AEConveyor::PlaceOnBelt(AActor* Actor)
{
	if (!Actor || !Level) return 0;
	const FVector End = Location + FVector(0.f, 0.f, (ConveyorFlags & CVF_TraceUpward) ? PlaceTraceLength : -PlaceTraceLength);
	FVector HitLocation, HitNormal;
	AActor* Hit = Trace(HitLocation, HitNormal, End, Location, FVector(Actor->CollisionRadius, Actor->CollisionRadius, Actor->CollisionHeight),
		nullptr, PlaceTraceType, 0);
	if (!Hit) return 0;
	Level->FarMoveActor(Actor, HitLocation);
	FCheckResult Moved(1.f);
	Level->MoveActor(Actor, FVector(0.f, 0.f, 0.f), Actor->Rotation, Moved);
	Actor->SetBase(Hit, FVector(0.f, 0.f, 1.f));
	return 1;
}

void AEConveyor::SpawnStep()
{
	if (!Level || !IsSpawnDue(static_cast<FLOAT>(Level->TimeSeconds))) return;
	// The new load starts inside the conveyor's own body and is set on the belt at once: no room is needed there.
	if (AActor* Spawned = Level->SpawnActor(SpawnClass, NAME_None, Location, Rotation, nullptr, 1, 0, this)) PlaceOnBelt(Spawned);
	// A spawn that found no room still counts, so a blocked belt does not spawn every tick.
	++SpawnCount;
}

UBOOL AEConveyor::Tick(FLOAT DeltaSeconds, INT TickType)
{
	if (!AEGameplayObject::Tick(DeltaSeconds, TickType)) return 0;
	// The off state returns before the initial actors are handled, so they are placed on the first
	// tick that finds the conveyor running with a belt mesh.
	if (IsInState(OffState) || !BeltMeshOf(BeltVolume) || !Level) return 1;
	if (!(ConveyorFlags & CVF_InitialPlaced))
	{
		for (INT i = 0; i < InitialActors.Num(); ++i) PlaceOnBelt(InitialActors(i));
		ConveyorFlags |= CVF_InitialPlaced;
	}
	SpawnStep();
	// A carried actor's move may change who is inside: the list is read afresh for each actor.
	for (INT i = 0; BeltVolume && i < BeltVolume->Touching.Num(); ++i)
	{
		AActor* A = BeltVolume->Touching(i);
		if (!A || A->IsPendingDelete()) continue;
		FVector Direction, Normal;
		if (!BeltDirection(A->Location, Direction, Normal)) continue;
		// Direction has length one, so BeltSpeed is in units per second: 200 over a tick of 0.05
		// seconds moves a load 10 units.
		const FVector Step = Direction * (BeltSpeed * DeltaSeconds);
		FRotator NewRotation = A->Rotation;
		if (A->IsPawnActor())
		{
			// Pawns are left alone unless the flag allows carrying them, and even then they keep
			// their rotation; other loads are turned towards the belt's slope.
			if (!(ConveyorFlags & CVF_CarryPawns)) continue;
		}
		else
			NewRotation = appSlerpRotator(1.f - 10.f * DeltaSeconds, A->Rotation, AlignRotationToFloor(Normal, A->Rotation));
		const FVector Old = A->Location;
		FCheckResult Hit(1.f);
		Level->MoveActor(A, Step, NewRotation, Hit);
		// The actor's real location is reported, since a blocked move may have covered less than
		// Step.
		A->NotifyCarried(Old, A->Location);
	}
	return 1;
}

void AEConveyor::eventSetPower(UBOOL bOn, INT Param)
{
	AEGameplayObject::eventSetPower(bOn, Param);
	// Tick tests for the off state by name, so this switch is what halts both carrying and
	// spawning.
	GotoState(bOn ? OnState : OffState);
}
