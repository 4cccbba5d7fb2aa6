// The civilian's path questions: a point a given way short of the end of the
// path to a destination, and whether a point or someone of a group lies in
// the area of the mesh it stands in.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavMeshRecords.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EAIPawn.h"

void ABaseCivilian::PointShortOfPath(FVector& Dest, FLOAT Distance)
{
	// Emptied before the checks, so an early return leaves no points of an older path.
	PathPoints.Empty();
	PathTriangles.Empty();
	const APawn* Pawn = GetPawn();
	if (!Controller || !Controller->NavMesh || !Pawn) return;
	// The corridor of triangles has to be filled before SmoothPath, which draws the points through
	// it.
	GetCorridor(PathTriangles);
	const FLOAT Length = Controller->NavMesh->SmoothPath(Pawn->Location, Dest, PathTriangles, PathPoints);
	// A path shorter than the distance asked for gives the pawn's own place: it is close enough
	// already.
	if (Length < Distance || PathPoints.Num() <= 1)
	{
		Dest = Pawn->Location;
		return;
	}
	FLOAT Walked = 0.f;
	// Walks back from the destination towards the pawn.
	for (INT i = PathPoints.Num() - 1; i > 0; --i)
	{
		const FVector& Far = PathPoints(i);
		const FVector& Near = PathPoints(i - 1);
		const FLOAT Segment = (Far - Near).Size();
		if (Walked + Segment > Distance)
		{
			// The strict test above means Segment is greater than 0 here. With a last segment of
			// 50, one of 200 before it and Distance 100, the point lies 50 / 200 = 0.25 along the
			// earlier one.
			Dest = Far + (Near - Far) * ((Distance - Walked) / Segment);
			return;
		}
		Walked += Segment;
	}
}

// The triangle holding P, else the nearest one, else -1.
INT ABaseCivilian::MeshTriangleAt(const FVector& P) const
{
	const UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	if (!Mesh) return -1;
	const FName Base = Controller->GetNavMeshBaseName();
	INT Triangle = -1;
	FVector Dropped;
	if (Mesh->FindTriangle(Base, P, Triangle, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL)) return Triangle;
	if (Mesh->FindNearestTriangle(Base, P, Triangle, nullptr, NAV_EXCLUDE_USUAL, -1, 0, 0)) return Triangle;
	return -1;
}

UBOOL ABaseCivilian::IsActorReachable(AActor* A) const
{
	const APawn* Npc = Cast<APawn>(A);
	// Player pawns and pawns without an AI controller count as not reachable.
	const AEAIController* Theirs = Npc && !Npc->IsPlayerPawn() ? Cast<AEAIController>(Npc->Controller) : nullptr;
	const UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	if (!Theirs || !Mesh) return 0;
	// Their stored triangle is an index into their own mesh, so it is used just when both share
	// one; otherwise their location is looked up on ours.
	const INT Triangle = Theirs->NavMesh == Mesh ? Theirs->PawnTriangle : MeshTriangleAt(Npc->Location);
	const INT Ours = GetPawnTriangle();
	return Triangle >= 0 && Ours >= 0 && Mesh->InSameArea(Triangle, Ours);
}

// With an actor given, P is ignored and one reachable group member of the same team is enough.
UBOOL ABaseCivilian::IsReachable(AActor* A, const FVector& P)
{
	if (A)
	{
		const AEAIPawn* Subject = Cast<AEAIPawn>(A);
		if (!Subject) return 0;
		TArray<APawn*> Group;
		if (AEAIManager* Manager = GetAIManager()) Manager->GetGroupMembers(Cast<APawn>(A), Group, 0, 0);
		// Covers a missing manager and a group list that leaves the actor itself out.
		if (Group.FindItemIndex(Cast<APawn>(A)) < 0) Group.AddItem(Cast<APawn>(A));
		for (APawn* M : Group)
		{
			const AEAIPawn* Member = Cast<AEAIPawn>(M);
			if (Member && Member->Controller && Member->TeamByte == Subject->TeamByte && IsActorReachable(M)) return 1;
		}
		return 0;
	}
	// The zero vector stands for no point given.
	if (P.IsZero()) return 0;
	const INT Triangle = MeshTriangleAt(P);
	const INT Ours = GetPawnTriangle();
	// Controller needs no check: MeshTriangleAt returns -1 without a controller or mesh, and the
	// test stops there.
	return Triangle >= 0 && Ours >= 0 && Controller->NavMesh->InSameArea(Triangle, Ours);
}

// --- Script natives -----------------------------------------------------------------------

static void intABaseCivilianexecPointShortOfPath(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Goes in as the destination and comes back as the shortened point.
	P_GET_REF(FVector, Dest)
	P_GET(FLOAT, Distance)
	P_FINISH
	if (ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack)) C->PointShortOfPath(Dest, Distance);
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecPointShortOfPath, 3468)

static void intABaseCivilianexecIsReachable(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(AActor*, A)
	P_GET(FVector, P)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsReachable(A, P) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsReachable, 2283)
