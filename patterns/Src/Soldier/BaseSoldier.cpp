// The soldier pattern's frame and hooks.
#include "patterns/Soldier/BaseSoldier.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/EAIManager.h"
#include "ai/Movement/NpcMover.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/ReferenceWalk.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Perception/NpcKnowledge.h"
#include "game/Pawns/EAIPawn.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/NativeMembers.h"
#include "core/Script/ScriptFrame.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Pawn.h"

IMPLEMENT_CLASS(ABaseSoldier)

ABaseSoldier* ABaseSoldier::FromScript(UObject* Self, FScriptFrame& Stack) { return Cast<ABaseSoldier>(Self ? Self : Stack.Object); }

namespace
{
	// The value matters less than its initialiser: running it at static initialisation registers
	// the accessor under the class name.
	const UBOOL GBaseSoldierInstalled = appInstallStaticClassAccessor(TEXT("ABaseSoldier"), &ABaseSoldier::StaticClass);
}

void ABaseSoldier::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("SoldierFlags"), CPP_PROPERTY_OFFSET(SoldierFlags), NMK_Int},
		{TEXT("LookRoundSeconds"), CPP_PROPERTY_OFFSET(LookRoundSeconds), NMK_Float},
		{TEXT("SearchWalkLimit"), CPP_PROPERTY_OFFSET(SearchWalkLimit), NMK_Float},
	};
	// Each entry ties a script name to an offset and a type, so changing a member's C++ type means
	// changing its entry too.
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	LookRoundSeconds = 2.f;
	SearchWalkLimit = 30.f;
}

void ABaseSoldier::TickPattern(FLOAT DeltaSeconds)
{
	ABaseCivilian::TickPattern(DeltaSeconds);
	APawn* Pawn = GetPawn();
	if (!Controller || !Pawn || Controller->IsPendingDestroy() || Pawn->Health <= 0 || !Controller->NavMesh) return;
	// Outside combat the corridor, the second-threat flag and the timer are wiped, so the next
	// fight starts with ActiveTime at 0 and no stale route.
	if (!(PatternFlags & PTF_Combat))
	{
		EnemyPathTriangles.Empty();
		CivilianFlags &= ~CVF_SecondThreat;
		ActiveTime = 0.f;
		return;
	}
	// Partner and Leader are cleared on each combat tick that gets this far, so a value set during
	// an earlier tick must not be relied on here.
	PartnerFlags &= ~0x1u;
	Partner = nullptr;
	Leader = nullptr;
	ActiveTime += DeltaSeconds;
	ShareEnemyWithGroup();
	PickSecondThreat();
	AEAIManager* Manager = GetAIManager();
	if (!Manager) return;
	// With no latent action running and both slots free, the length is refreshed at once.
	// Otherwise it takes a nearest attacker and a phased turn, and the turn is not even asked for
	// when there is no attacker.
	if (!(LatentFlags & PLT_Running) && !Manager->SoldierSlotPawn && !Manager->CivilianSlotPawn)
		UpdateEnemyPathLength();
	else if (Manager->GetNearestAttacker(Controller->Enemy) && Manager->TakePhasedTurn(Controller, 1))
		UpdateEnemyPathLength();
}

void ABaseSoldier::ShareEnemyWithGroup()
{
	AEAIManager* Manager = GetAIManager();
	APawn* Enemy = Controller ? Controller->Enemy : nullptr;
	const FNpcKnowledge* Own = Controller ? Controller->Knowledge() : nullptr;
	const AEAIPawn* Body = Cast<AEAIPawn>(GetPawn());
	if (!Manager || !Enemy || !Own || !Body) return;
	const INT OwnIndex = Own->FindKnownActor(Enemy);
	if (OwnIndex < 0) return;
	const FKnownActor& OwnRecord = Own->KnownActors(OwnIndex);
	TArray<APawn*> Members;
	GetGroupMembers(Members, 1);
	for (APawn* M : Members)
	{
		AEPattern* Other = PatternOf(M);
		const AEAIPawn* Mate = Cast<AEAIPawn>(M);
		if (!Other || !Mate || (Other->PatternFlags & PTF_Combat) || Mate->TeamByte == Body->TeamByte) continue;
		// A member this soldier knows as a pawn is an opponent, not someone to tell.
		if (M->IsPawnActor() && Own->FindKnownActor(M) >= 0) continue;
		AEAIController* MateMind = Cast<AEAIController>(M->Controller);
		FNpcKnowledge* Theirs = MateMind ? MateMind->Knowledge() : nullptr;
		const INT TheirIndex = Theirs ? Theirs->FindKnownActor(Enemy) : -1;
		// Sharing refreshes a record the member already holds. One that has no record of the enemy
		// is passed over, not taught about it.
		if (TheirIndex < 0) continue;
		if (Other->FocusRegion != FocusRegion && Theirs->KnownActors(TheirIndex).KnownTriangle != Other->FocusRegion) continue;
		if (Other->LatentFlags & PLT_Running) Other->Interrupt();
		// The sighting carries the time this soldier last sensed the enemy, not the current time,
		// so passed-on news keeps its age. The event below goes out only once the sighting is
		// accepted.
		if (!Theirs->AcceptSharedSighting(Enemy, Manager->GetKnownLocation(Enemy), OwnRecord.LastSensedTime)) continue;
		if (!Manager->HasNoFlaggedKnownPawn(MateMind)) continue;
		MateMind->EventRecord.Code = AIEVENT_EnemySpotted;
		MateMind->EventRecord.Subject = Enemy;
		MateMind->EventRecord.Other = Controller;
		Manager->SendAIEvent(MateMind, MateMind->EventRecord);
	}
}

// Measures the way to the enemy's last known position and stores it in
// Controller->EnemyPathLength, with the corridor in EnemyPathTriangles. The early returns come
// before either is touched, so a failed precondition leaves the previous results standing.
void ABaseSoldier::UpdateEnemyPathLength()
{
	static const FName TakeCoverB(TEXT("s_TakeCoverB"), NameAddPermanent);
	AEAIManager* Manager = GetAIManager();
	APawn* Pawn = GetPawn();
	const FNpcKnowledge* K = Controller ? Controller->Knowledge() : nullptr;
	UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	if (!Manager || !Pawn || !K || !Mesh) return;
	APawn* Nearest = Manager->GetNearestAttacker(Controller->Enemy);
	if (!Nearest) return;
	const INT Index = K->FindKnownActor(Controller->Enemy);
	if (Index < 0) return;
	EnemyPathTriangles.Empty();
	const FVector From = Pawn->Location;
	const FVector To = K->KnownActors(Index).LastKnownLocation;
	const FName Base = Controller->GetNavMeshBaseName();
	if (((PatternFlags & PTF_EngagedInCover) && IsInState(TakeCoverB)) || Nearest == Pawn)
	{
		// The way it walks is the way to the enemy.
		if (Controller->Host) EnemyPathTriangles = Controller->Host->Mover.PathTriangles;
	}
	else
	{
		// The goal triangle is looked up in three stages: the one containing the point, the
		// nearest one, and at last the soldier's own.
		INT Target = -1;
		FVector Dropped;
		if (!Mesh->FindTriangle(Base, To, Target, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL) || Target < 0)
			if (!Mesh->FindNearestTriangle(Base, To, Target, nullptr, NAV_EXCLUDE_USUAL, -1, 0, 0) || Target < 0) Target = Controller->PawnTriangle;
		if (Target >= 0 && Controller->PawnTriangle >= 0)
			Mesh->FindCoverPath(Base, Controller->PawnTriangle, Target, EnemyPathTriangles, 0, 0, nullptr, nullptr);
	}
	TArray<FVector> Points;
	if (EnemyPathTriangles.Num())
		Mesh->SmoothPath(From, To, EnemyPathTriangles, Points);
	else
	{
		// Without a corridor the straight line stands in, which is the shortest the way could be.
		Points.AddItem(From);
		Points.AddItem(To);
	}
	// Sums the legs between neighbouring points: (0,0,0), (300,400,0), (300,600,0) gives 500 + 200
	// = 700.
	FLOAT Length = 0.f;
	for (INT i = 1; i < Points.Num(); ++i) Length += (Points(i) - Points(i - 1)).Size();
	Controller->EnemyPathLength = Length;
}

UBOOL ABaseSoldier::IsReadyToPeek() const
{
	return PeekStateName != NAME_None && IsInState(PeekStateName) && (PatternFlags & PTF_EngagedInCover) &&
		!(CivilianFlags & CVF_NotReadyToPeek) && !(SoldierFlags & SDF_NoPeek);
}

// Ends the latent action and gives back the manager's soldier slot. The slot is cleared only when
// this pawn holds it, so another soldier's search keeps its claim. If a holder kept it, the others
// would stay waiting in CoverWaitForSlot.
void ABaseSoldier::Interrupt()
{
	ABaseCivilian::Interrupt();
	SoldierFlags &= ~(SDF_FromSearchStart | SDF_LatentA);
	SoldierFlags2 &= ~SDF2_CoverSearchReset;
	AEAIManager* Manager = GetAIManager();
	APawn* Pawn = GetPawn();
	if (Manager && Pawn && Manager->SoldierSlotPawn == Pawn) Manager->SoldierSlotPawn = nullptr;
}

// Puts the search back to step 0 and drops its lists, anchor, area and advancing flag. Target,
// NavMesh and the cover points stay as they were, so the start methods must set what they need
// after this call.
void ABaseSoldier::ResetCoverSearch()
{
	SoldierFlags2 |= SDF2_CoverSearchReset;
	CoverSearch.Step = 0;
	CoverSearch.Candidates.Empty();
	CoverSearch.Ranked.Empty();
	CoverSearch.Anchor = nullptr;
	CoverSearch.SearchFlags &= ~CSF_Advancing;
	CoverSearch.AreaTriangle = -1;
}

void ABaseSoldier::Serialize(FArchive& Ar)
{
	ABaseCivilian::Serialize(Ar);
	// Loading and saving are left to the parent. For other archives the actor pointers held here
	// are walked one by one; a new actor pointer in these structures needs an entry in the list to
	// be visited.
	if (Ar.IsLoading() || Ar.IsSaving()) return;
	for (AActor** Ref : {&StepCoverActor, &LastCoverAnchor, &CoverSearch.Target, &CoverSearch.Anchor, &CoverSearch.NavMeshBase,
			 &CurrentCover.CoverObject, &ChosenCover.CoverObject})
		appWalkReference(Ar, *Ref);
}

void ABaseSoldier::Destroy()
{
	// The soldier's own arrays are emptied first and the parent's Destroy runs last.
	EnemyPathTriangles.Empty();
	BorderPoints.Empty();
	FlankPathB.Empty();
	FlankPathA.Empty();
	UsedBorderEdges.Empty();
	ScriptPoints.Empty();
	UsedCorners.Empty();
	for (FCoverSpot* Spot : {&ChosenCover, &CurrentCover})
	{
		Spot->BlockedTriangles.Empty();
		Spot->PathTriangles.Empty();
	}
	RegroupSearch.AvoidTriangles.Empty();
	RegroupSearch.Points.Empty();
	CoverSearch.Candidates.Empty();
	CoverSearch.Ranked.Empty();
	CoverSearch.PathToTarget.Empty();
	ABaseCivilian::Destroy();
}
