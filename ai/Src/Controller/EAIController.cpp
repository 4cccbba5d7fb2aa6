// The NPC controller: taking the pawn, preparing its goals, the per-frame
// update in its fixed order, its neighbours and what it tells its body.
#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Emotion/Emotion.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Manager/AISubManagers.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/ReferenceWalk.h"
#include "ai/Search/SearchManager.h"

#include "core/Base/Archive.h"
#include "core/Base/Hashes.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "core/System/Clock.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/World/Model.h"
#include "game/Pawns/EAIPawn.h"

IMPLEMENT_CLASS(AEAIController)

namespace
{
	const UBOOL GEAIControllerInstalled = appInstallStaticClassAccessor(TEXT("AEAIController"), &AEAIController::StaticClass);

	// The level's tick that only updates viewports: nothing of the NPC runs.
	constexpr INT ViewportsOnlyTick = 1;
	constexpr FLOAT NeighbourDistanceSquared = 490000.f;
	// Pawns rendered this recently count as seen for the idle test.
	constexpr FLOAT RecentRenderSeconds = 0.2f;

	// One zone, or the level's model says the first pawn's zone sees the
	// other's. Outside a level every zone sees every other; a zone number the
	// model has no record of sees nothing but itself.
	UBOOL ZonesSeeEachOther(const ULevel* Level, const APawn& A, const APawn& B)
	{
		const INT Mine = A.Region.ZoneNumber;
		const INT Theirs = B.Region.ZoneNumber;
		if (Mine == Theirs) return 1;
		const UModel* Model = Level ? Level->Model : nullptr;
		if (!Model) return 1;
		return Mine < Model->Zones.Num() && Model->Zones(Mine).Visibility.Contains(Theirs);
	}

	UBOOL IsNeutralised(const APawn* Pawn)
	{
		static const FName Unconscious(TEXT("s_Unconscious"), NameAddPermanent);
		if (!Pawn || Pawn->IsPendingDestroy() || Pawn->Health <= 0 || Pawn->IsInState(Unconscious)) return 1;
		const AEAIController* Mind = Cast<AEAIController>(Pawn->Controller);
		return Mind && Mind->IsHeldByPlayer();
	}
}

FLOAT AEAIController::LevelTime() const
{
	return Level ? static_cast<FLOAT>(Level->TimeSeconds) : 0.f;
}

FGoalRegistry& AEAIController::GoalRegistry()
{
	return AIManager ? AIManager->Goals : OwnGoals;
}

FVector AEAIController::GetPawnLocation() const
{
	return Pawn ? Pawn->Location : Location;
}

void AEAIController::Possess(AEAIPawn* NewPawn)
{
	if (!NewPawn) return;
	Pawn = NewPawn;
	EPawn = NewPawn;
	NewPawn->Controller = this;
	NewPawn->SetAIController(this, this);
	InitController();
}

void AEAIController::InitController()
{
	if (!EPawn) return;
	if (GoalList) return;
	UObject* Outer = Level ? static_cast<UObject*>(Level) : GetOuter();
	if (!Outer) Outer = GTransientPackage;
	GoalList = static_cast<UEGoalList*>(ConstructObject(UEGoalList::StaticClass(), Outer));
	GoalList->Init(GoalRegistry(), this);
	GetSearchManager();
	InitTransition();
	UEGoal* Default = appNewGoal(Outer, GoalRegistry());
	// Without an initial goal of its own the NPC waits where it stands.
	Default->GoalType = GOAL_Wait;
	Default->Priority = 0;
	Default->PatrolPoint = -1;
	ApplyInitialGoal(*Default);
	Default->GoalLocation = EPawn->Location;
	GoalList->InsertGoal(Default);
	if (AIManager) AIManager->RegisterController(this);
	AIControllerFlags |= ACF_ReapplyStance;
	if (NavMesh) PawnTriangle = -1;
	NeighbourTimer = 0.2f + 0.05f * appFrand();
	IdleSinceTime = LevelTime();
	if (UEEmotion* Emotion = Cast<UEEmotion>(EPawn->Emotion)) Emotion->SetEmotion(EMO_Calm, 255, 0.f, 0.2f, -1.f, 1, NAME_None);
}

void AEAIController::AddGoal(UEGoal* Goal, UBOOL bReplaceDefault)
{
	if (!Goal || !GoalList || IsHeldByPlayer()) return;
	if (bReplaceDefault)
		GoalList->ReplaceDefaultGoal(Goal);
	else
		GoalList->InsertGoal(Goal);
}

UESearchManager* AEAIController::GetSearchManager()
{
	if (!SearchManager)
	{
		SearchManager = static_cast<UESearchManager*>(ConstructObject(UESearchManager::StaticClass(), GetOuter() ? GetOuter() : static_cast<UObject*>(GTransientPackage)));
		SearchManager->Controller = this;
	}
	return SearchManager;
}

void AEAIController::ApplyInitialGoal(UEGoal& Default) const
{
	if (EPawn) ApplyGoalRecord(Default, EPawn->InitialGoal());
}

void AEAIController::ApplyGoalRecord(UEGoal& Default, const FNpcGoalRecord& Record)
{
	if (Record.Type == GOAL_None) return;
	Default.GoalType = Record.Type;
	Default.Priority = 0;
	Default.Tag = Record.Tag;
	Default.Target = Record.Target;
	Default.WaitFlag = Record.Wait;
	Default.FocusLocation = Record.Focus ? Record.Focus->Location : FVector(0.f, 0.f, 0.f);
	Default.PatrolPoint = -1;
	Default.Anim = Record.Anim;
	if (Default.GoalType == GOAL_Wait) GoalWaitSpeed(Default) = -1.f;
}

void AEAIController::SetDefaultGoalFrom(const FNpcGoalRecord& Record)
{
	if (!EPawn || !GoalList || !GoalList->Head || Record.Type == GOAL_None) return;
	UEGoal* Default = appNewGoal(GetOuter() ? GetOuter() : static_cast<UObject*>(GTransientPackage), GoalRegistry());
	if (!Default) return;
	Default->PatrolPoint = -1;
	ApplyGoalRecord(*Default, Record);
	Default->GoalLocation = EPawn->Location;
	GoalList->ReplaceDefaultGoal(Default);
	GoalList->RemoveGoals(0, NAME_None, 0, 0);
}

void AEAIController::EnsurePawnEmotion()
{
	if (!EPawn) return;
	UEEmotion* Emotion = Cast<UEEmotion>(EPawn->Emotion);
	if (!Emotion)
	{
		const USkeletalMesh* Body = Cast<USkeletalMesh>(EPawn->Mesh);
		if (!Body || Body->EmotionAnims.Rows.Num() == 0) return;
		UObject* Outer = Level ? static_cast<UObject*>(Level) : GetOuter();
		Emotion = static_cast<UEEmotion*>(ConstructObject(UEEmotion::StaticClass(), Outer ? Outer : GTransientPackage));
		EPawn->Emotion = Emotion;
	}
	// The emotion object's owner is not stored: a loaded one learns its pawn here.
	if (!Emotion->Owner) Emotion->Owner = EPawn;
}

void AEAIController::BindToLevel()
{
	if (!EPawn && Pawn && Pawn->IsA(AEAIPawn::StaticClass())) EPawn = static_cast<AEAIPawn*>(Pawn);
	if (EPawn && EPawn->ControllerLink != this) EPawn->SetAIController(this, this);
	EnsurePawnEmotion();
	if (!Level) return;
	if (!AIManager)
		for (AActor* A : Level->Actors)
			if (A && !A->IsPendingDestroy() && A->IsA(AEAIManager::StaticClass())) { AIManager = static_cast<AEAIManager*>(A); break; }
	if (!NavMesh && !bSoughtMesh && Level->GetOuter())
	{
		// The map keeps its mesh as a standalone object beside the level: loaded
		// once on the first ask, and not asked again when the map has none.
		bSoughtMesh = 1;
		NavMesh = ::FindObject<UENavMesh>(Level->GetOuter(), TEXT("NavMesh"));
		if (!NavMesh) NavMesh = Cast<UENavMesh>(appLoadObjectByPath(UENavMesh::StaticClass(), Level->GetOuter(), TEXT("NavMesh"), nullptr, LOAD_None));
	}
	if (EPawn && !GoalList) InitController();
	if (AIManager && GoalList) AIManager->RegisterController(this);
}

void AEAIController::NavMeshChanged(UObject* Mesh)
{
	if (Mesh && Mesh == NavMesh) StatusFlags |= ACS_Replan;
}

UBOOL AEAIController::Tick(FLOAT DeltaSeconds, INT TickType)
{
	SetBit(ActorFlags1, AF1_TickParity, Level && Level->TickParity);
	LastTickMs = 0.f;
	FrameDelta = DeltaSeconds;
	CurrentDestination = FVector(0.f, 0.f, 0.f);
	TickFlags &= ~ATF_FrameBit;
	BindToLevel();
	if (EPawn) EPawn->ForgetEyes();

	if (!NavMesh || TickType == ViewportsOnlyTick || !Pawn || Pawn->Health <= 0) return 1;
	if (Host && Host->Mover.Pawn != Pawn)
	{
		// Another body: what the NPC knew and where it walked belonged to the old one.
		delete Host;
		Host = nullptr;
	}
	if (!Host) Host = new FEAIControllerHost(*this, Level);
	Host->BeginFrame(DeltaSeconds);
	if (StatusFlags & ACS_Replan)
	{
		// A door switched on the mesh since the last frame: the corridor may cross a shut doorway or miss an opened one.
		StatusFlags &= ~ACS_Replan;
		Host->Mover.Replan();
	}

	const DOUBLE Started = appSeconds();
	UpdateFeetIK();
	if (Level && (Location - Pawn->Location).SizeSquared() > 0.f) Level->FarMoveActor(this, Pawn->Location, 0, 1, 0);
	Rotation = Pawn->Rotation;
	BlockedEventCooldown -= DeltaSeconds;
	StepDoorsLeftBehind(DeltaSeconds);
	FocusPoint = FVector(0.f, 0.f, 0.f);

	UpdateTargets();

	if (!Transition && EPawn) InitTransition();
	PassTimer -= DeltaSeconds;
	if (EPawn) EPawn->PairTimer -= DeltaSeconds;
	UpdateTransition();
	ExecuteCurrentGoal();
	TickScriptAndPhysics(DeltaSeconds);

	if (!(ActivityFlags & AAF_DrivenElsewhere))
	{
		if (IsHeldByPlayer())
		{
			// Held: script and physics go on, perception waits.
		}
		else
		{
			if (AIManager && AIManager->TakeTurn(this, AIManager->ControllerTickTurns, 0))
			{
				++PerceptionTurns;
				PerceptionTurn();
			}
			NeighbourTimer -= DeltaSeconds;
			if (NeighbourTimer < 0.f)
			{
				RebuildNeighbours();
				if (!IsIdle()) IdleSinceTime = LevelTime();
				else if (AIManager && AIManager->SRAManager) AIManager->SRAManager->OfferScene(this, LevelTime());
				NeighbourTimer += 0.2f + 0.05f * appFrand();
			}
		}
	}
	if (EPawn) UpdateUpperBodyTwist(EPawn->Rotation.Vector(), 0);
	if (!FocusPoint.IsZero() && EPawn) EPawn->LookAtPoint(FocusPoint);
	// The body shows every frame what it does: its walk while it moves, its idle while it stands;
	// while a transition moves it, the transition's animation is what it shows.
	if (EPawn && !bTransitionHolds) EPawn->UpdateLocomotion(0);

	if (TickFlags & ATF_SwapPawns)
	{
		TickFlags &= ~ATF_SwapPawns;
		if (AEAIController* Partner = SwapPartner)
		{
			SwapPawns(Partner);
			Partner->TickFlags &= ~ATF_SwapPawns;
		}
	}
	LastTickMs = static_cast<FLOAT>((appSeconds() - Started) * 1000.0);
	return 1;
}

void AEAIController::UpdateTargets()
{
	FNpcKnowledge& K = Host->Knowledge;
	// The local player is every NPC's enemy: the first time he is met he gets a record.
	APawn* Player = FindLocalPlayerPawn();
	if (Player && K.FindKnownActor(Player) < 0) K.AddKnownActor(Player);
	if (K.KnownActors.Num() >= 2)
	{
		if (K.Enemy && IsNeutralised(K.Enemy)) K.ReportEnemyChoice();
	}
	else
		K.Enemy = Player;
	K.EnemyIndex = K.FindKnownActor(K.Enemy);
	// The records of the NPCs it knows are fresh every frame; sight waits for the perception turn.
	K.PerceptionPass(0);
	Enemy = K.Enemy;
	EnemyIndex = K.EnemyIndex;
}

INT AEAIController::ExecuteCurrentGoal()
{
	if (!Host || !GoalList) return GRR_Running;
	Host->Executor.GoalList = GoalList;
	const INT Result = Host->Executor.ExecuteCurrentGoal();
	if (!Host->Executor.FocusPoint.IsZero()) FocusPoint = Host->Executor.FocusPoint;
	// On a route whose point names nothing to face, the NPC's eyes wander to what is of interest.
	const FPatrolWalker* Route = Host->Executor.Patrol;
	if (GoalList->Head && GoalList->Head->GoalType == GOAL_Patrol && Route && !Route->CurrentLookActor()) UpdateIdleLook(1);
	WaitFocus = Host->Executor.FacingPoint;
	return Result;
}

void AEAIController::PerceptionTurn()
{
	if (!Host) return;
	Host->Knowledge.PerceptionPass(1);
	Enemy = Host->Knowledge.Enemy;
	EnemyIndex = Host->Knowledge.EnemyIndex;
}

FNpcKnowledge* AEAIController::Knowledge() const
{
	return Host ? &Host->Knowledge : nullptr;
}

void AEAIController::SendKnowledgeEvent(const FAIEventNote& Note)
{
	EventRecord.Code = Note.Code;
	EventRecord.Subject = Note.Subject;
	EventRecord.Other = Note.Other;
	EventRecord.Location = Note.Location;
	EventRecord.SecondLocation = Note.SecondLocation;
	EventRecord.ValueA = Note.ValueA;
	EventRecord.ValueB = Note.ValueB;
	EventRecord.Value = Note.Value;
	EventRecord.EventFlags = Note.Flags;
	EventRecord.ExtraFlags = Note.Flags2;
	if (AIManager) AIManager->SendAIEvent(this, EventRecord);
}

UBOOL AEAIController::IsIdle() const
{
	if (!Pattern) return 1;
	if (Pattern->GetPatternFlags() & (PMF_Alerted | PMF_Combat)) return 0;
	const UEGoal* Head = GoalList ? GoalList->Head : nullptr;
	const UBOOL OnDefault = Head && Head->Priority == 0;
	return OnDefault && const_cast<AEAIController*>(this)->WasPawnRenderedRecently();
}

void AEAIController::RebuildNeighbours()
{
	Neighbours.Reset();
	if (!AIManager || !Pawn) return;
	for (AEAIController* Other : AIManager->Controllers)
	{
		if (!Other || Other == this || !Other->Pawn || Other->IsPendingDestroy()) continue;
		// The distance first: most of a crowd is too far, and the zone test reads the model.
		if (!((Other->Pawn->Location - Pawn->Location).SizeSquared() < NeighbourDistanceSquared)) continue;
		if (ZonesSeeEachOther(Level, *Pawn, *Other->Pawn)) Neighbours.AddItem(Other);
	}
}

UBOOL AEAIController::IsBusyForEvents() const
{
	static const FName Jump(TEXT("s_Jump"), NameAddPermanent);
	static const FName Groggy(TEXT("s_Groggy"), NameAddPermanent);
	return IsHeldByPlayer() || IsInState(Jump) || IsInState(Groggy);
}

void AEAIController::SendEvent(BYTE Code, AActor* Subject, const FVector& Where)
{
	// The record keeps what earlier events left in the fields this code does not use.
	EventRecord.Subject = Subject;
	EventRecord.Location = Where;
	EventRecord.Code = Code;
	if (AIManager) AIManager->SendAIEvent(this, EventRecord);
}

BYTE AEAIController::GetAwareness(INT KnownIndex)
{
	const FNpcKnowledge* K = Knowledge();
	return K && KnownIndex >= 0 && KnownIndex < K->KnownActors.Num() ? K->KnownActors(KnownIndex).Awareness : 0;
}

AActor* AEAIController::GetCurrentEnemy()
{
	return Enemy;
}

UBOOL AEAIController::WasPawnRenderedRecently()
{
	return Pawn && Pawn->LastRenderTime > 0.f && LevelTime() - Pawn->LastRenderTime < RecentRenderSeconds;
}

DWORD AEAIController::GetPatternFlags()
{
	return Pattern ? Pattern->GetPatternFlags() : 0;
}

void AEAIController::RaisePatternAlert()
{
	if (Pattern) Pattern->RaiseAlertLevel();
}

UBOOL AEAIController::IsPatternAlerted()
{
	return Pattern && Pattern->IsAlerted();
}

void AEAIController::ReplayPatternTriggers()
{
	if (Pattern) Pattern->ReplayPawnTriggers();
}

void AEAIController::NotifyPattern(INT A, INT B)
{
	if (Pattern) Pattern->OnPawnNotify(A, B);
}

UBOOL AEAIController::GetNavMeshTriangles(TArray<FNavDebugTriangle>& Out)
{
	if (!NavMesh) return 0;
	for (const FNavTriangle& T : NavMesh->Triangles)
	{
		FNavDebugTriangle View;
		UBOOL bCorners = 1;
		// A loaded mesh's vertex indices are not trusted: a triangle that names no vertex is left out.
		for (INT k = 0; k < 3 && bCorners; ++k)
			if ((bCorners = NavMesh->Vertices.IsValidIndex(T.V[k]))) View.Corners[k] = NavMesh->Vertices(T.V[k]);
		if (!bCorners) continue;
		View.bEnabled = T.bEnabled != 0;
		View.bCrouch = T.bCrouch == 1;
		Out.AddItem(View);
	}
	return 1;
}

APawn* AEAIController::FindLocalPlayerPawn() const
{
	if (Enemy && !Enemy->IsPendingDestroy() && (Enemy->PawnFlags & PF_LocalPlayerActive)) return Enemy;
	if (!Level && Host)
	{
		// Outside a level the pawns known to the NPC are all there is.
		for (const FKnownActor& R : Host->Knowledge.KnownActors)
			if (R.Actor && !R.Actor->IsPendingDestroy() && (R.Actor->PawnFlags & PF_LocalPlayerActive)) return R.Actor;
		return nullptr;
	}
	if (!Level) return nullptr;
	for (AActor* A : Level->Actors)
		if (A && !A->IsPendingDestroy() && A->IsA(APawn::StaticClass()) && (static_cast<APawn*>(A)->PawnFlags & PF_LocalPlayerActive))
			return static_cast<APawn*>(A);
	return nullptr;
}

void AEAIController::Serialize(FArchive& Ar)
{
	AAIController::Serialize(Ar);
	// Neither read nor written: these never go into a map or a save.
	if (Ar.IsLoading() || Ar.IsSaving()) return;
	appWalkReference(Ar, Enemy);
	// The level's cleanup clears the engine's pawn link, but not the body's own.
	appWalkReference(Ar, EPawn);
	appWalkReference(Ar, AIManager);
	appWalkReference(Ar, GoalList);
	appWalkReference(Ar, NavMesh);
	appWalkReference(Ar, NavMeshBase);
	appWalkReference(Ar, SwapPartner);
	appWalkReference(Ar, ActiveReaction);
	appWalkReference(Ar, Transition);
	appWalkReference(Ar, BlockingPawn);
	if (UObject* Object = dynamic_cast<UObject*>(Pattern))
	{
		Ar.SerializeObject(Object);
		if (!Object) Pattern = nullptr;
	}
	OwnGoals.WalkReferences(Ar);
	appWalkReference(Ar, SearchManager);
	// The level's cleanup walks actors only: it reaches the search manager's points through their owner.
	if (SearchManager) SearchManager->WalkReferences(Ar);
	for (AEAIController*& Other : Neighbours) appWalkReference(Ar, Other);
	for (FInterestPoint& P : InterestPoints) appWalkReference(Ar, P.Object);
	Neighbours.RemoveItem(nullptr);
	if (!Host) return;
	FNpcKnowledge& K = Host->Knowledge;
	appWalkReference(Ar, K.Enemy);
	for (FKnownActor& R : K.KnownActors) appWalkReference(Ar, R.Actor);
	// A pawn gone is a pawn forgotten; the enemy's index is found again on the next update.
	for (INT i = K.KnownActors.Num() - 1; i >= 0; --i)
		if (!K.KnownActors(i).Actor) K.KnownActors.Remove(i);
	K.EnemyIndex = K.FindKnownActor(K.Enemy);
	FNpcMover& M = Host->Mover;
	appWalkReference(Ar, M.BypassActor);
	appWalkReference(Ar, M.FollowedPawn);
	for (AActor*& A : M.IgnoredPawns) appWalkReference(Ar, A);
	M.IgnoredPawns.RemoveItem(nullptr);
}

void AEAIController::OnDestroyActor()
{
	AAIController::OnDestroyActor();
	if (AIManager)
	{
		for (AEAIController* Other : AIManager->Controllers)
			if (Other) Other->Neighbours.RemoveItem(this);
		AIManager->UnregisterController(this);
	}
	if (EPawn && EPawn->AIController == this) EPawn->SetAIController(nullptr, nullptr);
}

void AEAIController::Destroy()
{
	delete Host;
	Host = nullptr;
	// Gone without the level's notice (the level's end): the manager forgets it all the same.
	if (AIManager) AIManager->UnregisterController(this);
	if (GoalList)
	{
		GoalList->Destroy();
		GoalList = nullptr;
	}
	SearchManager = nullptr;
	if (Transition)
	{
		// The queue outlives its owner in the level until the level goes: it must not reach back.
		Transition->Steps.Empty();
		Transition->Owner = nullptr;
		Transition->Table = nullptr;
		Transition = nullptr;
	}
	OwnGoals.DestroyAll();
	Neighbours.Empty();
	AAIController::Destroy();
}
