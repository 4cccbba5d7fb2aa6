// Which side of its enemy a squad goes round by. A soldier counts its squad
// mates on either side of the line from where it (or the mate holding the
// enemy) stands to the enemy, takes the emptier side, and steers its walks
// off the triangles of the other; the mate holding the enemy is told how the
// two sides stand.
#include "patterns/Soldier/BaseSoldier.h"
#include "patterns/Soldier/SquadMembers.h"

#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/KnownActor.h"
#include "core/Base/Hashes.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	// How the two sides stand, as the mate holding the enemy is told: both off the
	// first side, only the holder off it, only the teller off it.
	constexpr INT BothOffFirstSide = 0;
	constexpr INT HolderOffFirstSide = 1;
	constexpr INT TellerOffFirstSide = 2;

	const FName& TakeCoverStateName()
	{
		static const FName Name(TEXT("s_TakeCoverB"), NameAddPermanent);
		return Name;
	}

	using soldiersquad::MindOf;
	using soldiersquad::SameTeam;

	// A soldier holding a firing cover on a side.
	const ABaseSoldier* CoveringOnSide(APawn* Pawn)
	{
		const ABaseSoldier* S = Cast<ABaseSoldier>(AEPattern::PatternOf(Pawn));
		return S && (S->PatternFlags & PTF_EngagedInCover) && S->FlankSide >= 0 ? S : nullptr;
	}
}

// Side 1 is the side Across points to, side 0 the opposite one, and -1 means none chosen. The
// choice is also stored in FlankSide and written to the mover's avoid list.
void ABaseSoldier::ChooseFlankSide(INT& HolderSide, INT& Side, UBOOL bKeepSideOnTie, AActor* Other)
{
	// Both outputs are set before the early returns, so a caller always reads -1 for the holder
	// and the present side when no choice can be made.
	HolderSide = -1;
	Side = FlankSide;
	APawn* Pawn = GetPawn();
	const FKnownActor* Enemy = EnemyRecord();
	UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	if (!Pawn || !Enemy || !Mesh) return;
	const FName Base = Controller->GetNavMeshBaseName();
	const INT Own = Controller->PawnTriangle;
	FVector Dropped;
	INT EnemyTriangle = LocateOnMesh(Mesh, Base, Enemy->LastKnownLocation, Dropped);
	// An enemy off the mesh is treated as being in the soldier's own triangle, and the next line
	// then ends the choice, leaving side, avoid list and choice time untouched.
	if (EnemyTriangle < 0) EnemyTriangle = Own;
	if (EnemyTriangle == Own) return;
	const UBOOL bSameArea = Mesh->InSameArea(Own, EnemyTriangle);

	AEAIManager* Manager = GetAIManager();
	APawn* Holder = Manager ? Manager->GetNearestAttacker(Controller->Enemy) : nullptr;
	if (Holder && MindOf(Holder))
		if (const ABaseSoldier* H = Cast<ABaseSoldier>(PatternOf(Holder))) HolderSide = H->FlankSide;
	// The line runs from the holder's place, but from the soldier's own when Other is given or
	// nobody holds the enemy.
	const FVector From = (Other || !Holder) ? Pawn->Location : Holder->Location;
	const FVector Toward = (Enemy->LastKnownLocation - From).SafeNormal();
	// Across is Toward turned a quarter in the plane. For Toward (1, 0) it is (0, 1), so a mate 50
	// units along +Y of the line gives a dot product of 50 and counts as Plus.
	const FVector Across(-Toward.Y, Toward.X, 0.f);

	INT Plus = 0, Minus = 0;
	TArray<APawn*> Members;
	GetGroupMembers(Members, 1);
	for (APawn* M : Members)
	{
		if (!SameTeam(M, Pawn)) continue;
		const ABaseSoldier* Mate = Cast<ABaseSoldier>(PatternOf(M));
		if (Mate && (Mate->PatternFlags & PTF_EngagedInCover) && Mate->IsInState(TakeCoverStateName()))
		{
			// A mate engaged in cover counts by the side it has chosen, not by where it stands at
			// the moment; one with no side counts for neither.
			if (Mate->FlankSide == 0) ++Minus;
			else if (Mate->FlankSide > 0) ++Plus;
			continue;
		}
		UBOOL bOffMesh = 0;
		if (!IsEnemyOnMesh(MindOf(M), bOffMesh)) continue;
		if (((M->Location - From) | Across) < 0.f) ++Minus;
		else ++Plus;
	}
	// The side with fewer mates wins: Plus 1 and Minus 2 give side 1. On a tie the present side is
	// kept or a coin is tossed, as the caller asks.
	if (Plus == Minus) Side = bKeepSideOnTie ? FlankSide : (appFrand() > 0.5f ? 1 : 0);
	else Side = Plus < Minus ? 1 : 0;

	if (Controller->Host)
	{
		TArray<INT>& Avoid = Controller->Host->Mover.AvoidTriangles;
		// The old list is emptied even when no side results, so the walks are not steered by an
		// earlier choice.
		Avoid.Empty();
		if (Side >= 0)
			for (INT t = 0; t < Mesh->Triangles.Num(); ++t)
			{
				// The two ends of the walk are never listed, as avoiding them would work against
				// reaching the enemy.
				if (t == Own || t == EnemyTriangle) continue;
				// When both stand in one area, triangles outside that area are avoided whichever
				// side they lie on.
				if (bSameArea && !Mesh->InSameArea(t, Own))
				{
					Avoid.AddItem(t);
					continue;
				}
				const FLOAT Dot = (Mesh->Triangles(t).Centroid - Pawn->Location) | Across;
				if ((Side == 0 && Dot > 0.f) || (Side == 1 && Dot < 0.f)) Avoid.AddItem(t);
			}
	}
	FlankSide = Side;
	Controller->FlankChoiceTime = GetTime();
}

// Chooses a side with ties tossed, then reports to the holder. Nothing is sent when Other is
// given, when no side is set, or when the soldier is the holder itself.
void ABaseSoldier::ChooseFlankSideAndTell(AActor* Other)
{
	INT HolderSide = -1, Side = FlankSide;
	ChooseFlankSide(HolderSide, Side, 0, Other);
	FlankSide = Side;
	AEAIManager* Manager = GetAIManager();
	APawn* Pawn = GetPawn();
	if (Other || !Manager || !Controller || FlankSide < 0) return;
	APawn* Holder = Manager->GetNearestAttacker(Controller->Enemy);
	AEAIController* HolderMind = MindOf(Holder);
	if (!Holder || Holder == Pawn || !HolderMind) return;
	FAIEvent& Record = Controller->EventRecord;
	Record.Code = AIEVENT_Code140;
	// A side of -1 also counts as off the first side. A holder on side 1 and a teller on side 0
	// give HolderOffFirstSide.
	if (HolderSide != 0 && FlankSide != 0) Record.ValueA = BothOffFirstSide;
	else if (HolderSide != 0) Record.ValueA = HolderOffFirstSide;
	else if (FlankSide != 0) Record.ValueA = TellerOffFirstSide;
	Manager->SendAIEvent(HolderMind, Record);
}

// Lets covering squad mates reconsider in turn: only the one whose last choice is oldest goes on.
// With choices at 10 and 12 the first goes, and its new time then puts the other next.
void ABaseSoldier::UpdateFlankSide()
{
	APawn* Pawn = GetPawn();
	if (!Pawn || !Controller) return;
	const FLOAT Now = GetTime();
	TArray<APawn*> Members;
	GetGroupMembers(Members, 1);
	// The soldier is added last, and the loop below replaces Oldest on equal times too, so a tie
	// with a mate goes to this soldier.
	Members.AddItem(Pawn);
	APawn* Oldest = nullptr;
	FLOAT OldestTime = Now;
	for (APawn* M : Members)
	{
		const AEAIController* Mind = MindOf(M);
		if (!Mind || !CoveringOnSide(M) || Mind->FlankChoiceTime > OldestTime) continue;
		Oldest = M;
		OldestTime = Mind->FlankChoiceTime;
	}
	if (Oldest != Pawn) return;
	const FKnownActor* Enemy = EnemyRecord();
	if (!Enemy || !Controller->NavMesh) return;
	FVector Dropped;
	INT EnemyTriangle = LocateOnMesh(Controller->NavMesh, Controller->GetNavMeshBaseName(), Enemy->LastKnownLocation, Dropped);
	if (EnemyTriangle < 0) EnemyTriangle = Controller->PawnTriangle;
	const TArray<INT>* Walk = Controller->Host ? &Controller->Host->Mover.PathTriangles : nullptr;
	// A walk that already ends in the enemy's triangle keeps its side; without such a walk the
	// side is chosen again, ties keeping the present one.
	if (!Walk || Walk->Num() == 0 || Walk->Last() != EnemyTriangle)
	{
		INT HolderSide = -1, Side = FlankSide;
		ChooseFlankSide(HolderSide, Side, 1, nullptr);
	}
	// The time is renewed even if no new choice was made. Otherwise this soldier would stay the
	// oldest and hold up its mates' turns.
	Controller->FlankChoiceTime = Now;
}

// Compares path lengths to the enemy with covering mates of the same team: 900 for a mate against
// 600 here gives 300. The result is 0 when no such mate has a longer path, and the soldier's own
// entry never counts because the comparison is strict.
FLOAT ABaseSoldier::GetLeadOverMate()
{
	APawn* Pawn = GetPawn();
	if (!Pawn || !Controller) return 0.f;
	TArray<APawn*> Members;
	GetGroupMembers(Members, 1);
	Members.AddItem(Pawn);
	FLOAT Lead = 0.f;
	for (APawn* M : Members)
	{
		const AEAIController* Mind = MindOf(M);
		if (Mind && SameTeam(M, Pawn) && CoveringOnSide(M) && Mind->EnemyPathLength > Controller->EnemyPathLength)
			Lead = Mind->EnemyPathLength - Controller->EnemyPathLength;
	}
	return Lead;
}

// --- Script natives ---------------------------------------------------------------------------

static void intABaseSoldierexecChooseFlankSide(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_OPT(AActor*, Other, nullptr)
	P_FINISH
	if (ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack)) S->ChooseFlankSideAndTell(Other);
	// The script gets 1 whether or not a side was chosen.
	P_RESULT(UBOOL, 1)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecChooseFlankSide, 1509)

static void intABaseSoldierexecUpdateFlankSide(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack)) S->UpdateFlankSide();
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecUpdateFlankSide, 1676)

static void intABaseSoldierexecGetLeadOverMate(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(FLOAT, S ? S->GetLeadOverMate() : 0.f)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecGetLeadOverMate, 1670)

static void intABaseSoldierexecSquadStub(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	P_GET(FVector, Unused)
	P_FINISH
	(void)Unused;
	P_RESULT(UBOOL, 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecSquadStub, 1511)

// --- An approach point near the enemy ------------------------------------------------------------

namespace
{
	constexpr FLOAT ApproachExposureRadius = 150.f;
	// Door triangles carry the restricted bit, blocked ones the avoided bit.
	constexpr INT DoorTriangleFlag = NTF_Restricted;
	constexpr INT BlockedTriangleFlag = NTF_Avoided;

	struct FApproachPoint
	{
		INT Triangle;
		FVector Centre;
		FLOAT Distance;
	};
}

// Returns -1 when no team mate is fighting. FindApproachPoint depends on that: half of it is still
// negative, so every distance passes its test.
FLOAT ABaseSoldier::NearestFightingMateDistance(const FVector& From) const
{
	APawn* Pawn = GetPawn();
	FLOAT Nearest = -1.f;
	TArray<APawn*> Members;
	GetGroupMembers(Members, 1);
	for (APawn* M : Members)
	{
		const AEPattern* P = PatternOf(M);
		if (!P || !(P->PatternFlags & PTF_Combat) || !SameTeam(M, Pawn)) continue;
		const FLOAT D = (M->Location - From).Size();
		if (Nearest < 0.f || D < Nearest) Nearest = D;
	}
	return Nearest;
}

// Searches breadth first from the pawn's triangle until it meets triangles near the enemy, then
// picks the one whose direction from the enemy differs most from a fighting mate's. Result is
// written only when 1 is returned.
UBOOL ABaseSoldier::FindApproachPoint(AActor* Target, FVector& Result, UBOOL bAllowDoors, UBOOL bAllowBlocked)
{
	APawn* Pawn = GetPawn();
	UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	const FKnownActor* Enemy = EnemyRecord();
	AEAIManager* Manager = GetAIManager();
	if (!Pawn || !Mesh || !Enemy || !Manager || !Mesh->Triangles.IsValidIndex(Controller->PawnTriangle)) return 0;
	const FName Base = Controller->GetNavMeshBaseName();
	const FVector EnemyAt = Enemy->LastKnownLocation;
	FVector Dropped;
	const INT EnemyTriangle = LocateOnMesh(Mesh, Base, EnemyAt, Dropped);
	TArray<INT> Near;
	const INT MaskIndex = Manager->GetExposedTriangles(Mesh, Base, Target, EnemyAt, ApproachExposureRadius, Near);
	const FLOAT MateReach = NearestFightingMateDistance(EnemyAt);

	TArray<INT> Queue, Visited;
	TArray<FApproachPoint> Points;
	// Marking the enemy's triangle as visited keeps the search from stepping into it from a
	// neighbour.
	if (EnemyTriangle >= 0) Visited.AddItem(EnemyTriangle);
	Queue.AddItem(Controller->PawnTriangle);
	// Entries stay in the queue after their turn, so looking a triangle up in it also rules out
	// those already handled.
	for (INT Head = 0; Head < Queue.Num(); ++Head)
	{
		const INT X = Queue(Head);
		const FNavTriangle& T = Mesh->Triangles(X);
		if (Near.ContainsItem(X))
		{
			const FLOAT Z = (T.Centroid - EnemyAt).Size();
			// A point must be farther from the enemy than half the nearest fighting mate's
			// distance: with that mate at 400, only points beyond 200 qualify. A near triangle is
			// not searched past, whether it qualifies or not.
			if (0.5f * MateReach < Z)
			{
				// With the enemy off the mesh there is no scoring; the first point reached is the
				// answer.
				if (EnemyTriangle < 0)
				{
					Result = T.Centroid;
					return 1;
				}
				Points.AddItem({X, T.Centroid, Z});
				Visited.AddItem(X);
				continue;
			}
		}
		else
			for (INT N : T.N)
			{
				if (!Mesh->Triangles.IsValidIndex(N) || Visited.ContainsItem(N) || Queue.ContainsItem(N)) continue;
				const FNavTriangle& Next = Mesh->Triangles(N);
				if (!Next.bEnabled) continue;
				// The mask holds one bit per index, so index 3 tests the value 8. The test is
				// skipped when there is no mesh base or no index.
				if (Controller->NavMeshBase && MaskIndex >= 0 && !(Next.Mask & (1u << (MaskIndex & 31)))) continue;
				const UBOOL bDoor = (Next.Flags & DoorTriangleFlag) != 0, bBlocked = (Next.Flags & BlockedTriangleFlag) != 0;
				if ((bDoor && !bAllowDoors) || (bBlocked && !bAllowBlocked)) continue;
				Queue.AddItem(N);
			}
		Visited.AddItem(X);
	}
	if (EnemyTriangle < 0 || Points.Num() == 0) return 0;
	// With no fighting mate nothing is scored and the first point stands, which is the one fewest
	// triangle steps from the pawn.
	INT Best = 0;
	FLOAT BestScore = -1.f;
	UBOOL bScored = 0;
	TArray<APawn*> Members;
	GetGroupMembers(Members, 1);
	for (INT p = 0; p < Points.Num(); ++p)
		for (APawn* M : Members)
		{
			const AEPattern* Mate = PatternOf(M);
			if (!Mate || !(Mate->PatternFlags & PTF_Combat) || !SameTeam(M, Pawn)) continue;
			// A mate on the move is judged by the point it has reserved, so the soldier spreads
			// away from where that mate will be.
			const FVector Ref = !M->Velocity.IsZero() && !Mate->ReservedPoint.IsZero() ? Mate->ReservedPoint : M->Location;
			const FVector ToMate = FVector(Ref.X - EnemyAt.X, Ref.Y - EnemyAt.Y, 0.f).SafeNormal();
			const FVector ToPoint = FVector(Points(p).Centre.X - EnemyAt.X, Points(p).Centre.Y - EnemyAt.Y, 0.f).SafeNormal();
			// The score runs from 0 for the same direction to 2 for the opposite one. With a mate
			// due east of the enemy, a point to the north scores 1 and one to the west scores 2.
			// Heights are left out of both directions.
			const FLOAT Score = 1.f - (ToMate | ToPoint);
			if (!bScored || Score > BestScore)
			{
				Best = p;
				BestScore = Score;
				bScored = 1;
			}
		}
	Result = Points(Best).Centre;
	return 1;
}

static void intABaseSoldierexecFindApproachPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// The arguments are read from the script in the order it passes them, so these reads must keep
	// their order.
	P_GET(AActor*, Target)
	P_GET_REF(FVector, Point)
	P_GET(UBOOL, bAllowDoors)
	P_GET(UBOOL, bAllowBlocked)
	P_FINISH
	ABaseSoldier* S = ABaseSoldier::FromScript(Self, Stack);
	P_RESULT(UBOOL, S ? S->FindApproachPoint(Target, Point, bAllowDoors, bAllowBlocked) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseSoldierexecFindApproachPoint, 3479)
