// The civilian pattern: its frame (area, shared alert, reaction timer), its
// hook overrides, the latent pick of the next search point and the flight of
// an alarmed civilian.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/GoalList.h"
#include "ai/Manager/AIManagerGroups.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/ReferenceWalk.h"
#include "ai/Search/ESearchPoint.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EAIPawn.h"
#include "engine/World/Model.h"

IMPLEMENT_CLASS(ABaseCivilian)

namespace
{
	// Exists for its initialiser, which makes the class known by name before any code here is
	// called.
	const UBOOL GBaseCivilianInstalled = appInstallStaticClassAccessor(TEXT("ABaseCivilian"), &ABaseCivilian::StaticClass);

	// Above the 29 to 50 that the pattern's own reaction goals use, so a flight goes ahead of
	// them.
	constexpr BYTE FleePriority = 60;
	// A flight goes at least this far from the threat, or as far as the area allows.
	constexpr FLOAT FleeMinDistance = 600.f;
}

void ABaseCivilian::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("ReactionTimer"), CPP_PROPERTY_OFFSET(ReactionTimer), NMK_Float},
		{TEXT("CivilianFlags"), CPP_PROPERTY_OFFSET(CivilianFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	// Negative means not running: TickPattern counts down only from zero upwards.
	ReactionTimer = -1.f;
	HideVertex = -1;
	// These four repeat the values in ResetMoveParameters; a change to one place belongs in the
	// other as well.
	MoveStepTime = -1.f;
	MoveNearDistance = 150.f;
	MoveFarDistance = 500.f;
	MoveSpeedScale = 1.5f;
}

UBOOL ABaseCivilian::PawnIsAble() const
{
	const APawn* P = GetPawn();
	return P && !P->IsPendingDestroy() && P->Health > 0;
}

// The order matters. The region is brought up to date first because ShareGroupAlert compares it
// with the members' regions, and the alert is settled before the change in it is looked for. A
// dead or vanishing pawn skips the whole tick.
void ABaseCivilian::TickPattern(FLOAT DeltaSeconds)
{
	if (!Controller || Controller->IsPendingDestroy() || !PawnIsAble()) return;
	// Off the mesh the last known region stays in force.
	if (Controller->NavMesh && Controller->PawnTriangle >= 0) RegionIndex = Controller->NavMesh->GetAreaOf(Controller->PawnTriangle, RegionIndex);
	// Taken before any sharing, so that OnAlerted runs once, in the tick where a calm civilian
	// catches the alert from someone else.
	const UBOOL bWasAlerted = IsAlerted();
	// A leader takes precedence over a partner. The level is only ever raised from here: own 1 and
	// leader 3 gives 3, own 3 and leader 1 stays 3.
	APawn* Followed = Leader ? Leader : Partner;
	// An incapacitated leader has nothing to share.
	if (AEPattern* Other = PatternOf(Followed))
		if (Followed->Health > 0 && !IsSceneDriven(Followed) && Other->AlertLevel > AlertLevel) AlertLevel = Other->AlertLevel;
	// The group is asked only when the leader or partner left the civilian calm, which saves
	// gathering the members every tick.
	if (!IsAlerted()) ShareGroupAlert();
	if (!bWasAlerted && IsAlerted()) OnAlerted(nullptr);
	// The flag is only set here, so it outlasts the combat flag it is taken from.
	if (PatternFlags & PTF_Combat) CivilianFlags |= CVF_InCombat;
	// The timer stops at its first value below zero: 0.01 less a step of 0.03 leaves -0.02, and
	// later ticks leave that alone.
	if (ReactionTimer >= 0.f) ReactionTimer -= DeltaSeconds;
	APawn* Pawn = GetPawn();
	if (USkeletalMeshInstance* Mesh = Pawn ? Cast<USkeletalMeshInstance>(Pawn->MeshInstance) : nullptr)
	{
		const FLOAT Rate = GetMeshUpdateRate();
		Mesh->SetUpdateRates(Rate, Rate);
	}
}

// The first matching case wins, so the order is part of the result. Moving in combat gives 10 and
// must be tested before plain combat, which would give 20. Outside combat an aiming body gets 20
// even on the move, a timed behaviour 5, anything else 1.
FLOAT ABaseCivilian::GetMeshUpdateRate() const
{
	const APawn* Pawn = GetPawn();
	const AEAIPawn* Body = Cast<AEAIPawn>(const_cast<APawn*>(Pawn));
	const UBOOL bCombat = (PatternFlags & PTF_Combat) != 0;
	if (bCombat && Pawn && !Pawn->Velocity.IsZero()) return 10.f;
	if (bCombat || (Body && Body->bAiming)) return 20.f;
	if (PatternFlags & PTF_TimedBehaviour) return 5.f;
	return 1.f;
}

void ABaseCivilian::GetGroupMembers(TArray<APawn*>& Out, UBOOL bGroupWork) const
{
	Out.Empty();
	// Out was emptied first, so without a manager the caller gets an empty list and not its old
	// contents.
	if (AEAIManager* Manager = GetAIManager()) Manager->GetGroupMembers(GetPawn(), Out, 0, bGroupWork);
}

void ABaseCivilian::ShareGroupAlert()
{
	TArray<APawn*> Members;
	GetGroupMembers(Members, 0);
	for (APawn* M : Members)
	{
		AEPattern* Other = PatternOf(M);
		// Members who are down, in another region or driven by a scene pass nothing on.
		if (!Other || M->Health <= 0 || Other->RegionIndex != RegionIndex || IsSceneDriven(M)) continue;
		// The highest level among the members wins, whatever their order: own 0 with members at 2,
		// 4 and 1 ends at 4.
		if (Other->AlertLevel > AlertLevel) AlertLevel = Other->AlertLevel;
		if (Other->AlertFlags & PAF_Disturbed) AlertFlags |= PAF_Disturbed;
	}
	if (IsAlerted()) StopPatternsWith(Controller);
}

// Members of other teams in the same group do not count. When the owner is no AI pawn there is no
// team to compare, and the answer is yes.
UBOOL ABaseCivilian::HasNoTeamMates() const
{
	const AEAIPawn* Body = Cast<AEAIPawn>(GetPawn());
	TArray<APawn*> Members;
	GetGroupMembers(Members, 1);
	for (APawn* M : Members)
	{
		const AEAIPawn* Mate = Cast<AEAIPawn>(M);
		if (Mate && Body && Mate->TeamByte == Body->TeamByte) return 0;
	}
	return 1;
}

void ABaseCivilian::AbortTimedBehavior()
{
	// Cuts short only a timed behaviour that is in its own state and has time left; one whose end
	// time has been reached is not touched here.
	if ((PatternFlags & PTF_TimedBehaviour) && IsInState(TimedStateName) && TimedBehaviorEnd > GetTime())
	{
		// Set before the call, so it is already in place while the behaviour ends.
		BehaviourEndFlags |= 0x1;
		EndBehavior(0);
	}
}

void ABaseCivilian::StopBehavior()
{
	ABasePattern::StopBehavior();
	AEAIManager* Manager = GetAIManager();
	APawn* Pawn = GetPawn();
	if (Manager && Pawn)
	{
		// A slot is given back only if this pawn holds it; clearing it blindly would take it from
		// another NPC.
		if (Manager->SoldierSlotPawn == Pawn) Manager->SoldierSlotPawn = nullptr;
		if (Manager->CivilianSlotPawn == Pawn) Manager->CivilianSlotPawn = nullptr;
	}
	// The source hears of the end only when the behaviour stopped was the scripted event's own
	// state.
	if (ScriptedEventSource && IsInState(EventStateName)) ScriptedEventSource->RaiseEvent(FName(TEXT("EndEvent")));
}

void ABaseCivilian::Interrupt()
{
	ABasePattern::Interrupt();
	AEAIManager* Manager = GetAIManager();
	APawn* Pawn = GetPawn();
	// Unlike StopBehavior, an interruption gives back the civilian slot alone.
	if (Manager && Pawn && Manager->CivilianSlotPawn == Pawn) Manager->CivilianSlotPawn = nullptr;
}

INT ABaseCivilian::GetOpenDoorType()
{
	RegisterTesseraAINames();
	// This block is handed to the script event as its parameters, so the order and size of the
	// fields must match the script function. The result starts at 0, which is also the answer when
	// nothing fills it in.
	struct
	{
		INT Kind = 0;
		INT ReturnValue = 0;
	} Parms;
	RaiseEvent(TESSERAAI_GetOpenDoorType, &Parms);
	return Parms.ReturnValue;
}

void ABaseCivilian::ResetMoveParameters()
{
	MoveStepIndex = 0;
	MoveStepTime = -1.f;
	MoveNearDistance = 150.f;
	MoveFarDistance = 500.f;
	MoveSpeedScale = 1.5f;
	// Clears bits 0x1 and 0x8, sets 0x2 and 0x4 and keeps the rest: 0x19 becomes 0x16.
	MoveFlags = (MoveFlags & ~0x9u) | 0x6u;
}

void ABaseCivilian::OnAlerted(const FAIEvent* Event)
{
	(void)Event;
	++TimesAlerted;
}

void ABaseCivilian::ResetFleeRoute()
{
	FleeVectorA = FVector(0.f, 0.f, 0.f);
	FleeVectorB = FVector(0.f, 0.f, 0.f);
	FleeTriangles.Empty();
	FleePoints.Empty();
	for (FLOAT& Score : FleeScores) Score = 0.f;
	// -1 stands for no entry, because 0 is a valid index.
	for (INT& Index : FleeIndices) Index = -1;
}

void ABaseCivilian::Serialize(FArchive& Ar)
{
	ABasePattern::Serialize(Ar);
	// Loading and saving stop after the base class; the references below are for archives that
	// walk live objects.
	if (Ar.IsLoading() || Ar.IsSaving()) return;
	for (AActor** Ref : {&AreaVolume, &ScriptedEventSource, &MoveThreat, &ViewTarget, &GoalActor})
		appWalkReference(Ar, *Ref);
	appWalkReference(Ar, SearchResultPoint);
	for (AActor*& A : MarkedActors) appWalkReference(Ar, A);
	// The walk gets each entry by reference and may clear it. Nulls are removed only afterwards,
	// since removing inside the loop would shift the array being walked.
	MarkedActors.RemoveItem(nullptr);
	for (AESearchPoint*& P : SearchPointsOutsideLevel) appWalkReference(Ar, P);
	SearchPointsOutsideLevel.RemoveItem(nullptr);
}

void ABaseCivilian::Destroy()
{
	SearchPoints.Empty();
	MoveWorkspace.Empty();
	MoveSteps.Empty();
	HideCoverEdges.Empty();
	ReservedPoints.Empty();
	MarkedActors.Empty();
	PathPoints.Empty();
	PathTriangles.Empty();
	FleePoints.Empty();
	FleeTriangles.Empty();
	SearchPointsOutsideLevel.Empty();
	// The search manager points back at its host and would be left with a dead pointer. Only the
	// current host clears it, and GetSearchManager can then set up another.
	if (Controller && Controller->SearchManager && Controller->SearchManager->Host == this) Controller->SearchManager->Host = nullptr;
	ABasePattern::Destroy();
}

// --- Events and flight ---------------------------------------------------------------

void ABaseCivilian::HandleEvent(FAIEvent& Event)
{
	// The filter may change the event, so the copy is stored only after it has run.
	FilterAIEvent(Event);
	CurrentEvent = Event;
	// Events reaching a civilian who already hides or flees are stored but start nothing new.
	if (!IsAlerted() || CivilianBehaviour != CB_Default) return;
	FVector Threat = Event.Location;
	if (Event.Subject) Threat = Event.Subject->Location;
	// A civilian without script of its own first looks for a spot out of the threat's
	// sight; only when there is none, or no one to hide from, does it run.
	if (Event.Subject && !LatentAction && HasCoverFrom(Threat))
	{
		// Marks this hide search as the civilian's own. PollLatent relies on it to send him on to
		// the spot when the search ends.
		CivilianBehaviour = CB_Hiding;
		StartHideFromThreat(Event.Subject, FVector(0.f, 0.f, 0.f), 0);
		return;
	}
	Flee(Threat);
}

UBOOL ABaseCivilian::HasCoverFrom(const FVector& Threat)
{
	UENavMesh* Mesh = GetNavMesh();
	if (!Mesh) return 0;
	// The edges stay in HideCoverEdges after the test, so asking the question also replaces the
	// list from the last threat.
	appComputeCoverEdges(*Mesh, Threat, HideCoverEdges);
	return HideCoverEdges.Num() > 0;
}

void ABaseCivilian::GoToHidingSpot()
{
	// Back to default first: if no goal comes of this, the next event can still make the civilian
	// react.
	CivilianBehaviour = CB_Default;
	if (LatentFlags & PLT_Success)
	{
		// A posture of 0 means none was chosen, and he jogs.
		FleeGoal = GiveGoal(GOAL_MoveTo, Destination, FName(TEXT("Hide")), FleePriority, MovePosture ? MovePosture : static_cast<BYTE>(MOVE_StandJog));
		if (FleeGoal) CivilianBehaviour = CB_Hiding;
		if (FleeGoal) StayAt(Destination);
		return;
	}
	// Standing in a shadow already is hiding too; else run.
	if (MoveThreat && !IsSheltered()) Flee(MoveThreat->Location);
}

void ABaseCivilian::Flee(const FVector& Threat)
{
	UENavMesh* Mesh = GetNavMesh();
	const INT Here = GetPawnTriangle();
	if (!Mesh || Here < 0) return;
	// The centre of the triangle of the NPC's area that lies farthest from the
	// threat; the first one wins ties, so the same flight is taken every run.
	INT Best = -1;
	FLOAT BestDistance = 0.f;
	for (INT t = 0; t < Mesh->Triangles.Num(); ++t)
	{
		const FNavTriangle& T = Mesh->Triangles(t);
		// Disabled triangles and those in other areas are passed over, so the goal is not set in a
		// part of the mesh cut off from him.
		if (!T.bEnabled || !Mesh->InSameArea(t, Here)) continue;
		// Distances are measured flat; a spot straight above the threat counts as no distance at
		// all.
		const FLOAT D = (T.Centroid - Threat).Size2D();
		if (Best < 0 || D > BestDistance)
		{
			Best = t;
			BestDistance = D;
		}
	}
	if (Best < 0) return;
	const FVector Away = Mesh->Triangles(Best).Centroid;
	// He already stands on the best spot and it is still close to the threat, so a goal would gain
	// nothing. Standing 0.5 away from a best spot at 450 gives no flight; with the best at 700 the
	// goal is still given.
	if ((Away - GetPawnLocation()).Size2D() < 1.f && BestDistance < FleeMinDistance) return;
	FleeGoal = GiveGoal(GOAL_MoveTo, Away, FName(TEXT("Flee")), FleePriority, MOVE_StandJog);
	// Without a goal the behaviour stays default, leaving the next event free to try again.
	if (FleeGoal) CivilianBehaviour = CB_Fleeing;
	if (FleeGoal) StayAt(Away);
}

// --- Goals ----------------------------------------------------------------------------

UEGoal* ABaseCivilian::GiveGoal(BYTE Type, const FVector& Where, FName Name, BYTE Priority, BYTE MoveFlag)
{
	UEGoal* Goal = MakeOwnerGoal(Type, Name, Priority);
	if (!Goal) return nullptr;
	Goal->GoalLocation = Where;
	Goal->MoveFlag = MoveFlag;
	Controller->AddGoal(Goal, 0);
	return Goal;
}

void ABaseCivilian::StayAt(const FVector& Where)
{
	// Once there, a frightened civilian keeps away: his waiting place moves with him, or he would walk back to the threat.
	UEGoal* Default = Controller ? Controller->GetDefaultGoal() : nullptr;
	// Only a waiting default goal is moved; any other kind keeps its place.
	if (Default && Default->GoalType == GOAL_Wait) Default->GoalLocation = Where;
}

UBOOL ABaseCivilian::IsGoalOver(const UEGoal* Goal) const
{
	// With no goal, controller or list there is nothing left to wait for, which counts as over.
	if (!Goal || !Controller || !Controller->GoalList) return 1;
	// Only compared, never read: a finished goal may already be gone.
	for (const UEGoal* G = Controller->GoalList->Head; G; G = G->NextGoal)
		if (G == Goal) return 0;
	return 1;
}

UBOOL ABaseCivilian::HasLadderTriangle(const TArray<INT>& Triangles) const
{
	// The ladder flag is the one the usual location queries leave out.
	constexpr INT LadderFlag = NTF_Avoided;
	const UENavMesh* Mesh = Controller ? Controller->NavMesh : nullptr;
	if (!Mesh) return 0;
	for (INT T : Triangles)
		if (T >= 0 && T < Mesh->Triangles.Num() && (Mesh->Triangles(T).Flags & LadderFlag)) return 1;
	return 0;
}

// --- Searching --------------------------------------------------------------------------

UESearchManager* ABaseCivilian::GetSearchManager()
{
	UESearchManager* Search = Controller ? Controller->GetSearchManager() : nullptr;
	// Set up on first use: the first pattern to ask while there is no host takes that part, and
	// later calls leave it alone.
	if (Search && !Search->Host) Search->Init(this);
	return Search;
}

void ABaseCivilian::StartPickNextSearchPoint(const FVector& Direction)
{
	// Kept for the poll, which does the picking over later ticks.
	SearchVector = Direction;
	BeginLatent(CLT_PickNextSearchPoint);
}

void ABaseCivilian::PollLatent(INT Action)
{
	if (Action == CLT_WaitForSignal)
	{
		PollWaitForSignal();
		return;
	}
	if (Action == CLT_HideFromThreat)
	{
		PollHideFromThreat();
		// The poll clears LatentAction once the search is over. A search begun by HandleEvent then
		// leads to the walk there, while one begun by script finds another behaviour set and
		// simply returns.
		if (!LatentAction && CivilianBehaviour == CB_Hiding) GoToHidingSpot();
		return;
	}
	if (Action == CLT_PickNextSearchPoint) PollPickNextSearchPoint();
	else if (Action == CLT_FindViewSpot || Action == CLT_FindViewSpotNear) PollFindViewSpot(Action == CLT_FindViewSpotNear);
	else if (Action == CLT_MoveToActor) PollMoveToActor();
	else EndLatent(0);
}

// --- What the search manager asks -----------------------------------------------------------

UENavMesh* ABaseCivilian::GetNavMesh() const
{
	return Controller ? Controller->NavMesh : nullptr;
}

FVector ABaseCivilian::GetPawnLocation() const
{
	const APawn* P = GetPawn();
	return P ? P->Location : Location;
}

INT ABaseCivilian::GetPawnTriangle() const
{
	if (!Controller) return -1;
	// A triangle the controller knows is used as it is, and without a mesh the negative value goes
	// back unchanged. Otherwise the mesh is searched at the pawn's location; the find is not
	// stored, so each call repeats the search.
	if (Controller->PawnTriangle >= 0 || !Controller->NavMesh) return Controller->PawnTriangle;
	INT Triangle = -1;
	FVector Dropped;
	if (Controller->NavMesh->FindTriangle(NAME_None, GetPawnLocation(), Triangle, Dropped, -1, 0, 0, NAV_EXCLUDE_WIDE)) return Triangle;
	return -1;
}

FLOAT ABaseCivilian::GetPawnCollisionHeight() const
{
	const APawn* P = GetPawn();
	return P ? P->CollisionHeight : 0.f;
}

UBOOL ABaseCivilian::CanSee(const FVector& Eye, const FVector& Point, AActor* Target)
{
	if (!Level) return 1;
	FCheckResult Hit;
	// The check returns nonzero when nothing is in the way. A line stopped by the target itself
	// still counts as seeing it, and without a level there is nothing to block the view.
	if (Level->SingleLineCheck(Hit, GetPawn(), Point, Eye, 0x80008)) return 1;
	return Target && Hit.Actor == Target;
}

INT ABaseCivilian::ZoneOf(const FVector& Point) const
{
	return Level && Level->Model ? Level->Model->PointRegion(Level->GetLevelInfo(), Point).ZoneNumber : 0;
}

UBOOL ABaseCivilian::GetEnemyLocation(FVector& Out) const
{
	// On failure Out is left as it was, so the caller must look at the result first.
	if (!Controller || !Controller->Enemy) return 0;
	Out = Controller->Enemy->Location;
	return 1;
}

UBOOL ABaseCivilian::TakePathTurn()
{
	AEAIManager* Manager = GetAIManager();
	// The manager spreads the costly path work by handing out turns; without one, every request
	// may go ahead.
	return Manager ? Manager->TakePhasedTurn(Controller, 2) : 1;
}

UBOOL ABaseCivilian::IsGroupSearching() const
{
	// A member counts as searching while in a timed behaviour without a partner; one who shares it
	// with a partner does not.
	TArray<APawn*> Members;
	GetGroupMembers(Members, 0);
	for (APawn* M : Members)
		if (const AEPattern* Other = PatternOf(M))
			if ((Other->PatternFlags & PTF_TimedBehaviour) && !Other->Partner) return 1;
	return 0;
}

void ABaseCivilian::GetExposedTriangles(AActor* Target, const FVector& Point, FLOAT Radius, TArray<INT>& Out)
{
	Out.Empty();
	AEAIManager* Manager = GetAIManager();
	if (!Manager || !Controller || !Controller->NavMesh) return;
	const FName Base = Controller->GetNavMeshBaseName();
	Manager->GetExposedTriangles(Controller->NavMesh, Base, Target, Point, Radius, Out);
}

void ABaseCivilian::GetLevelSearchPoints(TArray<AESearchPoint*>& Out) const
{
	Out.Empty();
	if (!Level)
	{
		// Outside a level there are no actors to walk, so the list kept by the pattern itself
		// stands in.
		Out = SearchPointsOutsideLevel;
		return;
	}
	// Gathered afresh on every call, so points added or removed since the last one are accounted
	// for. The class test is what makes the static cast valid.
	for (AActor* A : Level->Actors)
		if (A && !A->IsPendingDestroy() && A->IsA(AESearchPoint::StaticClass())) Out.AddItem(static_cast<AESearchPoint*>(A));
}
