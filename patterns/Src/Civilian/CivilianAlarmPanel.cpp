// The alarm panel an alarmed civilian of an open, active group runs to: the
// nearest of its group's panels in its own mesh area that does not lead it
// into the enemy's arms, else the nearest one in a zone it can see.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavWorld.h"
#include "core/Object/NativeRegistry.h"
#include "core/Object/UnClass.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	constexpr FLOAT PanelStandOff = 50.f;
	constexpr FLOAT PanelCrowdDistance = 450.f;
	// The group object's flag bits the search needs: on, not closed, active.
	constexpr DWORD GroupOn = 0x1, GroupClosed = 0x2, GroupActive = 0x4;
	constexpr DWORD PawnNoAlarmSearch = 0x1;

	// The panels' class belongs to the gameplay objects above the patterns: it is known by name.
	UBOOL IsAlarmPanel(const AActor* A)
	{
		static const FName PanelClass(TEXT("EAlarmPanelObject"));
		for (const UClass* C = A ? A->GetClass() : nullptr; C; C = C->GetSuperClass())
			if (C->GetFName() == PanelClass) return 1;
		return 0;
	}

	struct FPanelChoice
	{
		AActor* Panel = nullptr;
		FVector Point{0.f, 0.f, 0.f};
		FLOAT BestSquared = 0.f;

		void Offer(AActor* A, const FVector& S, const FVector& From)
		{
			const FLOAT D = (S - From).SizeSquared();
			if (D >= BestSquared) return;
			Panel = A;
			Point = S;
			BestSquared = D;
		}
	};
}

UBOOL ABaseCivilian::FindAlarmPanel(AActor*& Panel, FVector& Point, FLOAT MaxDistance)
{
	AEAIPawn* Pawn = Cast<AEAIPawn>(GetPawn());
	ALevelInfo* Info = LevelInfo;
	UENavMesh* Mesh = GetNavMesh();
	if (!Pawn || !Info || !Mesh || !Controller) return 0;
	if ((Info->PatternLevelFlags & LPF_NoAlarmSearch) || (Pawn->AlarmSearchFlags & PawnNoAlarmSearch) || !IsAwayFromKnownActors()) return 0;
	const AEPattern* Group = Cast<AEPattern>(Pawn->GroupObject);
	if (!Group || (Group->GroupFlags & (GroupOn | GroupClosed | GroupActive)) != (GroupOn | GroupActive)) return 0;
	TArray<APawn*> Members;
	GetGroupMembers(Members, 0);
	for (APawn* M : Members)
	{
		AEAIController* Theirs = Cast<AEAIController>(M->Controller);
		if (Theirs && (Theirs->GetPatternFlags() & PTF_StopClears)) return 0;
	}
	const APawn* Enemy = Controller->Enemy;
	const FVector EnemyAt = Enemy ? Enemy->Location : FVector(0.f, 0.f, 0.f);
	const INT EnemyArea = AEAIManager::FindMeshArea(Mesh, EnemyAt);
	const FName Base = Controller->GetNavMeshBaseName();
	const INT BaseBit = Controller->NavMeshBase ? Mesh->FindMaskEntry(Base) : -1;
	const INT Ours = GetPawnTriangle();
	FPanelChoice Choice;
	Choice.BestSquared = MaxDistance * MaxDistance;
	TArray<FLevelGroupActor*> Fallbacks;
	TArray<FVector> FallbackPoints;
	for (FLevelAIGroup& Record : Info->AIGroups)
	{
		if (!Record.Members.ContainsItem(Pawn)) continue;
		for (FLevelGroupActor& Entry : Record.Actors)
		{
			AActor* A = Entry.Actor;
			if (!IsAlarmPanel(A)) continue;
			const FVector S = A->Location + A->Rotation.Vector() * PanelStandOff;
			if (Entry.Triangle == -2)
			{
				FVector Dropped;
				Entry.Triangle = -1;
				if (!Mesh->FindTriangle(Base, S, Entry.Triangle, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL)) Entry.Triangle = -1;
			}
			const INT T = Entry.Triangle;
			if (T < 0 || T >= Mesh->Triangles.Num()) continue;
			if (BaseBit >= 0 && BaseBit < 32 && !(Mesh->Triangles(T).Mask & (1u << BaseBit))) continue;
			const FLOAT d = (Pawn->Location - S).Size(), f = (EnemyAt - S).Size(), e = (Pawn->Location - EnemyAt).Size();
			// Nobody known is nobody near the panel: read as a distance of -1, every panel on the
			// enemy's side would count as crowded by no one.
			const UBOOL bCrowded = KnownActorDistance(S) < PanelCrowdDistance;
			if (bCrowded && AEAIManager::FindMeshArea(Mesh, S) == EnemyArea && (d > f || e < d)) continue;
			if (Ours >= 0 && Mesh->InSameArea(T, Ours)) Choice.Offer(A, S, Pawn->Location);
			else
			{
				Fallbacks.AddItem(&Entry);
				FallbackPoints.AddItem(S);
			}
		}
	}
	if (!Choice.Panel)
	{
		const INT Zone = ZoneOf(Pawn->Location);
		const UModel* Model = Level ? Level->Model : nullptr;
		for (INT i = 0; i < Fallbacks.Num(); ++i)
		{
			const INT Theirs = ZoneOf(FallbackPoints(i));
			if (Theirs == Zone || (Model && appZoneSeesZone(Model, Zone, Theirs))) Choice.Offer(Fallbacks(i)->Actor, FallbackPoints(i), Pawn->Location);
		}
	}
	if (!Choice.Panel) return 0;
	Panel = Choice.Panel;
	Point = Choice.Point;
	return 1;
}

// --- Script natives -----------------------------------------------------------------------

static void intABaseCivilianexecFindAlarmPanel(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_REF(AActor*, Panel)
	P_GET_REF(FVector, Point)
	P_GET_OPT(FLOAT, MaxDistance, 4500.f)
	P_GET_OPT(UBOOL, bUnused, 0)
	(void)bUnused;
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->FindAlarmPanel(Panel, Point, MaxDistance) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecFindAlarmPanel, 1461)
