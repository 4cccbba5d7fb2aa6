// A civilian steps out of a threat's way: a short step straight away from it,
// or towards an edge of its own triangle away from it, never into another
// pawn, a wall or a way blocked by a door; it also knows when it stands just
// above a door's edge of the mesh.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"

namespace
{
	constexpr FLOAT DoorEdgeReach = 200.f;
	constexpr FLOAT DoorEdgeRise = 120.f;
	// A step is refused until this many seconds have passed since LastLedgeCheckTime, which this
	// search reads but doesn't set.
	constexpr FLOAT LedgeCheckPause = 1.5f;
	constexpr FLOAT StepLength = 70.f;
	// Measured from the threat towards the edge's middle, unlike StepLength, which is measured
	// from the pawn.
	constexpr FLOAT NeighbourStep = 140.f;
	constexpr FLOAT SweepHalfWidth = 35.f;
	constexpr FLOAT SweepHeightCut = 32.f;
	constexpr DWORD SweepTraceFlags = 39;
	constexpr FLOAT LedgeReach = 225.f;
}

// Lists each door once that another living, patterned NPC is using. The civilian's own door is
// left out, so it never counts as a door to keep clear of.
void ABaseCivilian::CollectDoorsInUse(TArray<AActor*>& Doors) const
{
	Doors.Empty();
	const AEAIManager* Manager = Controller ? Controller->AIManager : nullptr;
	if (!Manager) return;
	constexpr DWORD Passing = DPB_Found | DPB_Ahead;
	for (const AEAIController* Other : Manager->Controllers)
	{
		if (!Other || Other == Controller || Other->IsPendingDestroy() || !Other->DoorUse.Door) continue;
		APawn* Body = Other->Pawn;
		if (!Body || Body->IsPendingDestroy() || Body->Health <= 0 || !PatternOf(Body)) continue;
		// Both bits must be set; testing for a nonzero result would also accept a door with only
		// one of them.
		if ((Other->DoorUse.Passage & Passing) == Passing) Doors.AddUniqueItem(Other->DoorUse.Door);
	}
}

// Takes the first door link that fits, not the nearest one. Door and Mid are written only on
// success, so callers must not read them after a 0.
UBOOL ABaseCivilian::FindDoorEdgeNear(const FVector& P, AActor*& Door, FVector& Mid, UBOOL bOnlyUsed) const
{
	const UENavMesh* Mesh = GetNavMesh();
	if (!Mesh) return 0;
	TArray<AActor*> Used;
	if (bOnlyUsed)
	{
		CollectDoorsInUse(Used);
		// With no door in use no link could pass, so the walk over the links is spared.
		if (!Used.Num()) return 0;
	}
	for (const FNavDoorLink& L : Mesh->DoorLinks)
	{
		if (bOnlyUsed && !Used.ContainsItem(L.Door)) continue;
		if (L.TriangleA < 0 || L.TriangleA >= Mesh->Triangles.Num() || L.TriangleB < 0 || L.TriangleB >= Mesh->Triangles.Num()) continue;
		INT Shared[2];
		if (!Mesh->GetSharedEdge(L.TriangleA, L.TriangleB, Shared)) continue;
		const FVector M = (Mesh->Vertices(Shared[0]) + Mesh->Vertices(Shared[1])) * 0.5f;
		// P must be strictly above the edge and less than 120 above it. For an edge at height 100,
		// a P at 150 passes, while 100 and 220 both fail.
		const FLOAT Above = P.Z - M.Z;
		if ((P - M).Size2D() >= DoorEdgeReach || Above <= 0.f || Above >= DoorEdgeRise) continue;
		Door = L.Door;
		Mid = M;
		return 1;
	}
	return 0;
}

// Tries the straight step first, then, if asked, the neighbours' ways, and returns the first
// candidate that passes each test. P is left alone on failure. With no threat given, the
// controller's enemy is taken.
UBOOL ABaseCivilian::FindStepAwayPoint(FVector& P, UBOOL bDirectionOnly, UBOOL bWhileMoving, AActor* Threat, UBOOL bUseNeighbours)
{
	static const FName Ledge(TEXT("s_Ledge"));
	APawn* Pawn = GetPawn();
	UENavMesh* Mesh = GetNavMesh();
	if (!Threat && Controller) Threat = Controller->Enemy;
	if (GetTime() < LastLedgeCheckTime + LedgeCheckPause || !Pawn || !Mesh || !Threat) return 0;
	// A plain request is refused while the pawn moves or plays an animation on channel 0; either
	// flag lifts that.
	if (!bWhileMoving && !bUseNeighbours)
	{
		USkeletalMeshInstance* Anim = Cast<USkeletalMeshInstance>(Pawn->MeshInstance);
		if (!Pawn->Velocity.IsZero() || (Anim && Anim->IsAnimating(0))) return 0;
	}
	const FVector D = appFlatVector(Pawn->Location - Threat->Location).SafeNormal();
	const FName Base = Controller->GetNavMeshBaseName();
	// A value of -1 means there is no mask to respect, and neighbours are then not filtered by it.
	const INT BaseBit = Controller->NavMeshBase ? Mesh->FindMaskEntry(Base) : -1;
	auto Neighbours = [&](TArray<FVector>& Out) {
		const INT Here = GetPawnTriangle();
		if (Here < 0 || Here >= Mesh->Triangles.Num()) return;
		for (INT k = 0; k < 3; ++k)
		{
			const INT N = Mesh->Triangles(Here).N[k];
			if (N < 0 || N >= Mesh->Triangles.Num()) continue;
			const FNavTriangle& T = Mesh->Triangles(N);
			// The range test on BaseBit comes before the shift because shifting a 32-bit value by
			// a negative count or by 32 and more is undefined.
			if (!T.bEnabled || T.Flags != 0 || (BaseBit >= 0 && BaseBit < 32 && !(T.Mask & (1u << BaseBit)))) continue;
			INT Shared[2];
			if (!Mesh->GetSharedEdge(Here, N, Shared)) continue;
			FVector M = (Mesh->Vertices(Shared[0]) + Mesh->Vertices(Shared[1])) * 0.5f;
			M.Z = Pawn->Location.Z;
			const FVector Q = Threat->Location + appFlatVector(M - Threat->Location).SafeNormal() * NeighbourStep;
			// A positive dot product keeps only edges less than a right angle off the direction
			// from threat to pawn.
			if ((appFlatVector(Q - Threat->Location).SafeNormal() | D) > 0.f) Out.AddItem(FVector(Q.X, Q.Y, Pawn->Location.Z));
		}
	};
	TArray<FVector> Candidates;
	Candidates.AddItem(Pawn->Location + D * StepLength);
	if (bUseNeighbours) Neighbours(Candidates);
	for (INT Pass = 0; Pass < 2; ++Pass)
	{
		for (const FVector& C : Candidates)
		{
			AActor* Door = nullptr;
			FVector DoorMid;
			const UBOOL bAlone = HasNoTeamMates();
			const UBOOL bDoorNearMe = bAlone && FindDoorEdgeNear(Pawn->Location, Door, DoorMid, 0);
			if (Controller->Host && Controller->Host->Mover.IsPointOccupied(C)) continue;
			// Beside a door, alone, any step out of its way will do.
			UBOOL bTry = bDoorNearMe;
			// The path test is skipped for a lone civilian beside a door. Otherwise the point must
			// be reachable, and for a civilian with team mates it must also lie clear of door
			// edges.
			if (!bTry && Mesh->FindPath(Base, C, Pawn->Location, FVector(0.f, 0.f, 0.f), 1, -1, -1))
			{
				AActor* NearC = nullptr;
				FVector MidC;
				bTry = !FindDoorEdgeNear(C, NearC, MidC, 0) || bAlone;
			}
			if (!bTry) continue;
			const FVector Extent(SweepHalfWidth, SweepHalfWidth, Pawn->CollisionHeight - SweepHeightCut);
			FCheckResult Hit;
			// A zero return means the swept box hit something between pawn and candidate. The box
			// is 32 lower than the pawn's collision height, so contacts near its top and bottom
			// edges don't count.
			if (Level && !Level->SingleLineCheck(Hit, Pawn, C, Pawn->Location, SweepTraceFlags, Extent)) continue;
			// With the threat directly above or below, D is zero and the straight candidate is the
			// pawn's own place; this test drops it.
			if ((C - Pawn->Location).Size2D() <= 1.f) continue;
			// The candidate is at the height of the pawn's centre and is lowered to its feet: a
			// centre at 100 with a collision height of 78 gives 22. For a direction-only request P
			// is the flat unit vector D, not a place.
			P = bDirectionOnly ? D : C - FVector(0.f, 0.f, Pawn->CollisionHeight);
			return 1;
		}
		// A player hanging on a ledge close by: the neighbours' ways alone, once more.
		const UBOOL bLedge = Threat->IsPlayerPawn() && Cast<APawn>(Threat) && static_cast<APawn*>(Threat)->Controller
			&& static_cast<APawn*>(Threat)->Controller->IsInState(Ledge) && (Threat->Location - Pawn->Location).Size2D() < LedgeReach;
		if (Pass == 1 || !bLedge) break;
		// The straight step has just failed, so the second pass holds only the neighbours, whether
		// or not the caller asked for them.
		Candidates.Empty();
		Neighbours(Candidates);
	}
	return 0;
}

static void intABaseCivilianexecIsNearDoorEdge(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, P)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	// Door and Mid are needed only to make the call; script gets just the yes or no.
	AActor* Door = nullptr;
	FVector Mid;
	P_RESULT(UBOOL, C ? C->FindDoorEdgeNear(P, Door, Mid, 0) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsNearDoorEdge, 1587)

static void intABaseCivilianexecApproachUsedDoor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_REF(FVector, V)
	P_GET_REF(UBOOL, bAwayFromEnemy)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	UBOOL bFound = 0;
	if (C && C->GetPawn())
	{
		// Emptying with the old capacity keeps the memory for the search that follows. The list is
		// cleared even when no used door is near.
		C->ReservedPoints.Empty(C->ReservedPoints.Max());
		AActor* Door = nullptr;
		FVector Mid;
		if (C->FindDoorEdgeNear(C->GetPawn()->Location, Door, Mid, 1)) bFound = C->FindCoverBesideDoor(Door, Mid, V, bAwayFromEnemy);
	}
	P_RESULT(UBOOL, bFound)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecApproachUsedDoor, 1585)

static void intABaseCivilianexecFindStepAwayPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_REF(FVector, P)
	P_GET(UBOOL, bDirectionOnly)
	P_GET(UBOOL, bWhileMoving)
	P_GET_OPT(AActor*, Threat, nullptr)
	P_GET_OPT(UBOOL, bUseNeighbours, 0)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->FindStepAwayPoint(P, bDirectionOnly, bWhileMoving, Threat, bUseNeighbours) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecFindStepAwayPoint, 1593)
