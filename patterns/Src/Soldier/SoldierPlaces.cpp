// Small place questions of the soldier's: where its enemy's eyes are, a point
// dropped onto the floor and the mesh, a side it may step to, and where to
// search for an enemy it lost.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/NpcKnowledge.h"
#include "core/Base/Hashes.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/EPawn.h"

namespace
{
	constexpr FLOAT DropDepth = 200.f;
	constexpr FLOAT DropRaise = 10.f;
	constexpr DWORD DropTraceFlags = 0x8008;
	constexpr FLOAT SideStepPointReach = 100.f;
	constexpr FLOAT DodgeFarReach = 100.f;
	constexpr FLOAT DodgeStep = 56.f;
	constexpr FLOAT DodgeKeepAway = 200.f;
	// Draws for a search point before the first candidate in order that differs is taken.
	constexpr INT SearchPointDraws = 64;

	UBOOL OnMesh(const AEAIController* C, const FVector& P, INT Exclusions)
	{
		INT Triangle = -1;
		FVector Dropped;
		return C->NavMesh->FindTriangle(C->GetNavMeshBaseName(), P, Triangle, Dropped, -1, 0, 0, Exclusions) && Triangle >= 0;
	}
}

UBOOL ABaseSoldier::GetEnemyEyePoint(FVector& Out)
{
	AEPawn* Enemy = Controller ? Cast<AEPawn>(Controller->Enemy) : nullptr;
	if (!Enemy || !Enemy->HasFlag2(AF2_IsPawn)) return 0;
	FVector Direction;
	Enemy->GetViewPoint(Out, Direction, nullptr);
	return 1;
}

FVector ABaseSoldier::DropPointToMesh(FVector P)
{
	APawn* Pawn = GetPawn();
	if (!Controller || !Pawn) return P;
	if (Level)
	{
		FCheckResult Hit;
		if (!Level->SingleLineCheck(Hit, nullptr, P - FVector(0.f, 0.f, DropDepth), P, DropTraceFlags)) P = Hit.Location + FVector(0.f, 0.f, DropRaise);
	}
	if (!Controller->NavMesh) return Pawn->Location;
	if (OnMesh(Controller, P, NAV_EXCLUDE_WIDE)) return P;
	INT Triangle = -1;
	FVector Nearest;
	if (Controller->NavMesh->FindNearestTriangle(Controller->GetNavMeshBaseName(), P, Triangle, &Nearest, NAV_EXCLUDE_WIDE, -1, 0, 0) && Triangle >= 0)
		return Nearest + FVector(0.f, 0.f, DropRaise);
	return Pawn->Location;
}

UBOOL ABaseSoldier::GetSideStepPoint(FVector& Out, UBOOL& bFlipped)
{
	APawn* Pawn = GetPawn();
	if (!Controller || !Pawn || !Controller->NavMesh) return 0;
	const FVector Facing = Pawn->Rotation.Vector();
	const FVector Right(Facing.Y, -Facing.X, 0.f);
	FVector Side = Right;
	bFlipped = 0;
	if (!(appFrand() > 0.5f))
	{
		Side = -Right;
		bFlipped = 1;
	}
	UBOOL bOnMesh = OnMesh(Controller, Pawn->Location + SideStepPointReach * Side, NAV_EXCLUDE_USUAL);
	if (!bOnMesh)
	{
		Side = -Side;
		bFlipped = !bFlipped;
		bOnMesh = OnMesh(Controller, Pawn->Location + SideStepPointReach * Side, NAV_EXCLUDE_USUAL);
	}
	// The script takes the side as a direction: the right-hand axis, whichever side was tried.
	Out = Right.SafeNormal();
	return bOnMesh;
}

UBOOL ABaseSoldier::FindDodgePoint(INT RecordIndex, FVector& P, INT& Side, UBOOL bFar)
{
	APawn* Pawn = GetPawn();
	const FNpcKnowledge* K = Controller ? Controller->Knowledge() : nullptr;
	UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	// An index past the records names nobody to dodge.
	if (!Pawn || !K || !Mesh || RecordIndex < 0 || RecordIndex >= K->KnownActors.Num()) return 0;
	const FVector Known = K->KnownActors(RecordIndex).LastKnownLocation;
	const FVector D = (Known - Pawn->Location).SafeNormal();
	AActor* Door = nullptr;
	FVector Mid;
	const UBOOL bByDoor = FindDoorEdgeNear(Pawn->Location, Door, Mid, 0);
	FVector Across(D.Y, -D.X, 0.f);
	Side = 0;
	if (appFrand() > 0.5f)
	{
		Across = -Across;
		Side = 1;
	}
	const FName Base = Controller->GetNavMeshBaseName();
	const INT Here = Controller->PawnTriangle;
	auto Acceptable = [&](const FVector& Q) -> UBOOL {
		INT Triangle = -1;
		FVector Dropped;
		if (!Mesh->FindTriangle(Base, Q, Triangle, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL) || Triangle < 0) return 0;
		if (!Mesh->InSameArea(Triangle, Here)) return 0;
		const FLOAT DX = Q.X - Known.X, DY = Q.Y - Known.Y;
		if (DX * DX + DY * DY < DodgeKeepAway * DodgeKeepAway) return 0;
		AActor* OtherDoor = nullptr;
		FVector OtherMid;
		return bByDoor || !FindDoorEdgeNear(Q, OtherDoor, OtherMid, 0);
	};
	if (bFar)
	{
		P = Pawn->Location + DodgeFarReach * Across;
		return Acceptable(P);
	}
	P = Pawn->Location + DodgeStep * Across + DodgeStep * D;
	if (Acceptable(P)) return 1;
	Across = -Across;
	Side = 1 - Side;
	P = Pawn->Location + DodgeStep * Across + DodgeStep * D;
	return Acceptable(P);
}

void ABaseSoldier::PickSearchPoint(FVector& Result, UBOOL bNearest)
{
	APawn* Pawn = GetPawn();
	if (!Controller || !Pawn) return;
	const FKnownActor* Enemy = EnemyRecord();
	const FVector EnemyAt = Enemy ? Enemy->LastKnownLocation : FVector(0.f, 0.f, 0.f);
	const AEAIPawn* Body = Cast<AEAIPawn>(Pawn);
	const INT N = Body ? Body->SearchActors.Num() : 0;
	// Triangle 0 is a triangle like any other: the place is on the mesh when any triangle holds it.
	const UBOOL bOnMesh = Controller->NavMesh && OnMesh(Controller, EnemyAt, NAV_EXCLUDE_USUAL);
	if (bOnMesh || N == 0)
	{
		Result = EnemyAt;
		return;
	}
	auto Candidate = [&](INT i) {
		if (i == N) return EnemyAt;
		const AActor* A = Body->SearchActors(i);
		return A ? A->Location : FVector(0.f, 0.f, 0.f);
	};
	if (bNearest)
	{
		const AActor* Best = nullptr;
		FLOAT BestDistance = 0.f;
		for (const AActor* A : Body->SearchActors)
		{
			if (!A) continue;
			const FLOAT D = (A->Location - EnemyAt).Size();
			if (!Best || D < BestDistance)
			{
				Best = A;
				BestDistance = D;
			}
		}
		if (Best && BestDistance > 0.f) Result = Best->Location;
		return;
	}
	// The draw repeats while it names the last point searched; when every
	// candidate is that point no draw can end, and the enemy's place is answered.
	INT Differing = -1;
	for (INT i = 0; i <= N && Differing < 0; ++i)
		if (Candidate(i) != LastSearchPoint) Differing = i;
	if (Differing < 0)
	{
		Result = EnemyAt;
		return;
	}
	for (INT Draw = 0; Draw < SearchPointDraws; ++Draw)
	{
		const FVector P = Candidate(static_cast<INT>(static_cast<DWORD>(appRand()) % static_cast<DWORD>(N + 1)));
		if (P != LastSearchPoint)
		{
			Result = P;
			return;
		}
	}
	Result = Candidate(Differing);
}
