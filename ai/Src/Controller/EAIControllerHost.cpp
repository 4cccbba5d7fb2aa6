// The NPC controller's answers to its mover, goals, patrol and knowledge,
// taken from the level it plays in.
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Controller/EAIController.h"
#include "ai/Controller/OpenNavWorld.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Manager/AIManagerGroups.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavLevelWorld.h"

#include "core/Base/Hashes.h"
#include "core/Math/MathFunctions.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	// Corridor searches are spread over the frames: kind 0 of the manager's phased turns.
	constexpr INT SearchTurnKind = 0;

	// Yields null for a null actor, an actor without a mesh and a mesh that is not skeletal. The
	// mesh class is tested before the instance is asked for, and the animation methods below take
	// null as "nothing can play here".
	USkeletalMeshInstance* SkeletalOf(AActor* Actor)
	{
		if (!Actor || !Actor->Mesh || !Actor->Mesh->IsA(USkeletalMesh::StaticClass())) return nullptr;
		return Cast<USkeletalMeshInstance>(Actor->Mesh->MeshGetInstance(Actor));
	}
}

// The mover and the knowledge are given the pawn as it is now, which is why the controller's tick
// deletes this host and builds another when it finds itself with a different body.
FEAIControllerHost::FEAIControllerHost(AEAIController& InController, ULevel* InLevel)
	: Controller(InController), Level(InLevel), Mover(*this, InController.Pawn), Executor(*this, Mover), Patrol(*this, Mover),
	  Knowledge(*this, InController.Pawn), Shoot(InController, Mover), Grenade(InController, Mover)
{
	if (Level)
		World = std::make_unique<FNavLevelWorld>(*Level);
	else
		World = std::make_unique<FOpenNavWorld>();
	Mover.NavMesh = Controller.NavMesh;
	Executor.GoalList = Controller.GoalList;
	Executor.Patrol = &Patrol;
	// The name is folded into a whole number from 0 to 99, so an NPC gets the same seed each time
	// its host is rebuilt. An empty name leaves the start value, and 2166136261 % 100 gives 61.
	// Two names may share a seed.
	DWORD Hash = 2166136261u;
	for (const TCHAR* C = Controller.GetName(); C && *C; ++C) Hash = (Hash ^ static_cast<DWORD>(*C)) * 16777619u;
	SpeedNoiseSeed = static_cast<FLOAT>(Hash % 100u);
	if (Level)
	{
		appBuildPatrolTable(*Level, PatrolTable);
		if (const ALevelInfo* Info = Level->GetLevelInfo()) Rules.Difficulty = Info->MissionDifficulty;
	}
}

void FEAIControllerHost::BeginFrame(FLOAT DeltaSeconds)
{
	DeltaTime = DeltaSeconds;
	// Mesh and goal list are copied again each frame, so mover and executor follow whatever the
	// controller holds now.
	Mover.NavMesh = Controller.NavMesh;
	Executor.GoalList = Controller.GoalList;
	// The own list is emptied first and is the fallback. With a level and a manager, Pawns points
	// at the manager's list instead and the own one stays empty; with neither, the NPC sees no
	// pawns at all.
	PawnList.Reset();
	Pawns = &PawnList;
	if (Level && Controller.AIManager)
		Pawns = &Controller.AIManager->LevelPawns(*Level);
	else if (Level)
		FLevelPawnList::Scan(*Level, PawnList);
	else if (Controller.AIManager)
		for (AEAIController* Other : Controller.AIManager->Controllers)
			if (Other && Other->Pawn) PawnList.AddItem(Other->Pawn);
	if (const AEAIPawn* Body = Controller.EPawn) Knowledge.Profile.SightRadius = Body->NPCSightRadius;
}

UBOOL FEAIControllerHost::IsAlerted() const
{
	// Combat counts as alerted too. Without a pattern the flags are 0, so the answer is no.
	return (Controller.GetPatternFlags() & (PMF_Alerted | PMF_Combat)) != 0;
}

UBOOL FEAIControllerHost::TakeSearchTurn()
{
	AEAIManager* Manager = Controller.AIManager;
	// With no manager to share turns out, every search may run at once.
	return Manager ? Manager->TakePhasedTurn(&Controller, SearchTurnKind) : 1;
}

UBOOL FEAIControllerHost::GetEnemyLastKnownLocation(FVector& Out) const
{
	const INT Index = Knowledge.EnemyIndex;
	// The index is checked against the records because they can shrink between updates. On 0, Out
	// is left as the caller had it.
	if (!Knowledge.Enemy || Index < 0 || Index >= Knowledge.KnownActors.Num()) return 0;
	Out = Knowledge.KnownActors(Index).LastKnownLocation;
	return 1;
}

FNpcMover* FEAIControllerHost::MoverOf(AActor* Pawn)
{
	APawn* Other = Cast<APawn>(Pawn);
	AEAIController* Mind = Other ? Cast<AEAIController>(Other->Controller) : nullptr;
	// Null for anything but a pawn whose NPC controller already has a host. The pointer lives only
	// as long as that host, so it should not be kept across frames.
	return Mind && Mind->Host ? &Mind->Host->Mover : nullptr;
}

void FEAIControllerHost::SendBlockedEvent(AActor* Blocker)
{
	// The NPC in the way is told to move, by its own controller's record.
	APawn* Other = Cast<APawn>(Blocker);
	AEAIController* Mind = Other ? Cast<AEAIController>(Other->Controller) : nullptr;
	if (Mind && Mind != &Controller) Mind->SendEvent(AIEVENT_Code180, Controller.Pawn, Controller.Pawn ? Controller.Pawn->Location : FVector(0.f, 0.f, 0.f));
}

void FEAIControllerHost::SendDestinationBlockedEvent(AActor* Blocker)
{
	// Unlike the event above, this one goes out from the NPC's own controller, with the blocker as
	// its subject.
	if (Blocker) Controller.SendEvent(AIEVENT_Code170, Blocker, Blocker->Location);
}

UBOOL FEAIControllerHost::IsMoveHeld() const
{
	// The controller settles this flag before it runs the goal, so a mover asking during the goal
	// gets this frame's answer.
	return Controller.bTransitionHolds;
}

void FEAIControllerHost::NoteBlockingPawn(AActor* Blocker)
{
	// A blocker that is not a pawn clears the earlier note.
	Controller.BlockingPawn = Cast<APawn>(Blocker);
}

FLOAT FEAIControllerHost::TransitionPace(FLOAT Pace) const
{
	return Controller.TransitionPace(Pace);
}

void FEAIControllerHost::AskMoveSpeed(FMoveSpeedAsk& Ask) const
{
	Ask.bCombat = InCombatMode();
	if (FAIEventPattern* Pattern = Controller.Pattern)
	{
		// The joint view names the pattern's own partner (the pawn following it) its leader.
		FJointView View;
		Ask.bHasPartner = Pattern->GetJointView(View) && View.Leader && *View.Leader;
	}
	Ask.SearchSpeed = Executor.Glance.SearchSpeed;
	Ask.SearchAccel = Executor.Glance.SearchAccel;
	// The seed shifts each NPC along the same noise: seed 61 at 50 seconds reads it at 61 + 5 =
	// 66. Without a level the ask keeps the noise it came with.
	if (Level) Ask.Noise = appClamp(Level->NoiseTable.Evaluate(SpeedNoiseSeed + 0.1f * GetTime()), -1.f, 1.f);
}

UBOOL FEAIControllerHost::CheckMoveTransition(const FVector& Destination, const FVector& Direction, BYTE MoveKind,
	const FVector& StopOffset, UBOOL bStop, FLOAT SpeedValue)
{
	// A walk to a seat ends in sitting down, not in a stop of its own.
	if (Controller.SeatCandidate && Controller.Seat.State != SST_Seated) bStop = 0;
	return Controller.CheckMoveTransition(Destination, Direction, MoveKind, StopOffset, bStop, SpeedValue);
}

void FEAIControllerHost::SendGoalEvent(BYTE Code, UEGoal* Goal)
{
	if (!Goal || !Controller.AIManager) return;
	// A fresh event is filled here, not the controller's shared record, so nothing from earlier
	// events travels with it.
	FAIEvent Report;
	Report.Code = Code;
	Report.Param = Goal->GoalName.GetIndex();
	Controller.AIManager->SendAIEvent(&Controller, Report);
}

UBOOL FEAIControllerHost::IsGrabbed() const
{
	return Controller.IsHeldByPlayer();
}

UBOOL FEAIControllerHost::IsChainHeld() const
{
	const FAIEventPattern* P = Controller.Pattern;
	// Both flags are needed: a pattern that holds the chain but is not busy lets the NPC go on.
	return P && (P->GetBehaviourFlags() & PBF_ChainHold) && (P->GetLatentFlags() & PLF_LatentBusy);
}

UBOOL FEAIControllerHost::HasAnimInstance() const
{
	return SkeletalOf(Controller.Pawn) != nullptr;
}

FName FEAIControllerHost::PlayGoalAnim(const FGoalAnimPlay& Play)
{
	APawn* Pawn = Controller.Pawn;
	USkeletalMeshInstance* Instance = SkeletalOf(Pawn);
	if (!Instance || Play.Anim == NAME_None) return NAME_None;
	if (!Pawn->PlayAnim(Play.Channel, Play.Anim, Play.Rate, Play.Tween < 0.f ? 0.f : Play.Tween, Play.bLoop)) return NAME_None;
	// A bone limits the blend to part of the body. Without one, channel 0 is left as PlayAnim set
	// it and only the other channels are blended in.
	if (Play.Bone != NAME_None)
		Instance->SetBlendParams(Play.Channel, Play.Blend, 0.f, 0.f, Play.Bone);
	else if (Play.Channel != 0)
		Pawn->AnimBlendToAlpha(Play.Channel, Play.Blend, Play.Tween < 0.f ? 0.f : Play.Tween);
	// The name is read back from the channel, and IsAnimFinished later compares against it to
	// notice that another sequence took over.
	const FName Played = Instance->GetChannelSequence(Play.Channel);
	GoalAnimOnChannel[Play.Channel] = Played;
	return Played;
}

void FEAIControllerHost::BlendChannelOut(INT Channel, FLOAT Time)
{
	if (SkeletalOf(Controller.Pawn)) Controller.Pawn->AnimBlendToAlpha(Channel, 0.f, Time);
}

FLOAT FEAIControllerHost::GetAnimLength(FName Anim) const
{
	return Controller.Pawn && Anim != NAME_None ? Controller.Pawn->GetAnimDuration(Anim) : 0.f;
}

UBOOL FEAIControllerHost::IsAnimFinished(INT Channel) const
{
	// A sequence that reached its end stops the channel; a looping one plays on
	// until the goal's own end fraction or time lets it go. A channel another
	// sequence took over no longer plays the goal's, which must not wait for ever.
	USkeletalMeshInstance* Instance = SkeletalOf(Controller.Pawn);
	// A body that cannot animate counts as finished, or its goal would never end.
	if (!Instance || !Instance->IsAnimating(Channel)) return 1;
	const auto Started = GoalAnimOnChannel.find(Channel);
	return Started != GoalAnimOnChannel.end() && Instance->GetChannelSequence(Channel) != Started->second;
}

FLOAT FEAIControllerHost::GetPlayedFraction(INT Channel) const
{
	USkeletalMeshInstance* Instance = SkeletalOf(Controller.Pawn);
	if (!Instance || !Instance->IsValidChannel(Channel)) return 1.f;
	const FAnimChannel& Ch = Instance->Channels(Channel);
	// Tweening into the sequence has played none of it.
	if (Ch.AnimFrame < 0.f) return 0.f;
	// Frame 0.45 of a last frame 0.9 gives 0.5. A sequence with no length counts as fully played.
	return Ch.AnimLast > 0.f ? appClamp(Ch.AnimFrame / Ch.AnimLast, 0.f, 1.f) : 1.f;
}

void FEAIControllerHost::OnRouteTurnedBack()
{
	Controller.MarkInterestPoints(1);
}

void FEAIControllerHost::SendPatternEvent(FName Name, FName Label)
{
	if (ALevelInfo* Info = Level ? Level->GetLevelInfo() : nullptr) Info->SendPatternLabel(Name, Label, nullptr);
}

INT FEAIControllerHost::Rand()
{
	// The mask keeps the result between 0 and 32767.
	return appRand() & 0x7fff;
}

FLOAT FEAIControllerHost::GetTime() const
{
	// Stays at 0 outside a level, so time does not advance there.
	return Controller.LevelTime();
}

void FEAIControllerHost::SendAIEvent(FNpcKnowledge&, const FAIEventNote& Event)
{
	Controller.SendKnowledgeEvent(Event);
}

UBOOL FEAIControllerHost::HasPattern() const
{
	return Controller.Pattern != nullptr;
}

UBOOL FEAIControllerHost::IsHeldByPlayer() const
{
	return Controller.IsHeldByPlayer();
}

UBOOL FEAIControllerHost::HasAIManager() const
{
	return Controller.AIManager != nullptr;
}

void FEAIControllerHost::ShareSighting(APawn* Enemy, FNpcKnowledge& Sender, UBOOL bAlreadyShared, UBOOL bForce, UBOOL bQuiet)
{
	if (Controller.AIManager) Controller.AIManager->Groups().Knowledge.ShareSighting(Enemy, Sender, bAlreadyShared, bForce, bQuiet);
}

UBOOL FEAIControllerHost::InCombatMode() const
{
	// Narrower than IsAlerted: an NPC that is alerted but not fighting gets 0 here.
	return (Controller.GetPatternFlags() & PMF_Combat) != 0;
}

AActor* FEAIControllerHost::CombatEnemyOf(APawn* Npc) const
{
	const AEAIController* Other = FAIManagerGroups::ControllerOf(Npc);
	// Null unless that NPC's pattern is in combat, even when its controller has an enemy noted.
	return Other && Other->Pattern && (Other->Pattern->GetPatternFlags() & PMF_Combat) ? Other->Enemy : nullptr;
}

UBOOL FEAIControllerHost::CheckLadderPortal(INT A, INT B, const FVector& Midpoint)
{
	return Controller.CheckLadderEdge(A, B, Midpoint);
}

UBOOL FEAIControllerHost::CheckDoorPortal(INT A, INT B, const FVector& Midpoint)
{
	return Controller.CheckDoorPortal(A, B, Midpoint);
}
