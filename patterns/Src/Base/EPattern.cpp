// The pattern actor: its tie to the controller that owns it, the frame it
// runs (script events, then the latent poll or the behaviour), latent actions
// and the group services the AI manager and the behaviours use.
#include "patterns/Base/EPattern.h"

#include "ai/Controller/EAIController.h"
#include "ai/Goals/GoalList.h"
#include "ai/Manager/AISubManagers.h"
#include "ai/Manager/EAIManager.h"
#include "ai/Perception/ReferenceWalk.h"
#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/ScriptFrame.h"
#include "core/System/Clock.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/UnEngine.h"
#include "game/Pawns/EAIPawn.h"

IMPLEMENT_CLASS(AEPattern)

namespace
{
	const UBOOL GEPatternInstalled = appInstallStaticClassAccessor(TEXT("AEPattern"), &AEPattern::StaticClass);
	// The observer type the AI manager's registration native takes when script names none.
	constexpr INT ScriptObserverType = 1;
}

FLOAT AEPattern::GetTime() const
{
	return static_cast<FLOAT>(Level ? Level->TimeSeconds : TimeOutsideLevel);
}

AEAIManager* AEPattern::GetAIManager() const
{
	return Controller ? Controller->AIManager : nullptr;
}

APawn* AEPattern::GetPawn() const
{
	return Controller ? Controller->Pawn : nullptr;
}

AEPattern* AEPattern::PatternOf(APawn* Other)
{
	AEAIController* C = Other ? Cast<AEAIController>(Other->Controller) : nullptr;
	return C ? dynamic_cast<AEPattern*>(C->Pattern) : nullptr;
}

UBOOL AEPattern::IsSceneDriven(const APawn* Pawn)
{
	const AEPawn* Body = Cast<AEPawn>(const_cast<APawn*>(Pawn));
	return Body && (Body->PawnFlagsB & PatternSceneDrivenPawnBit);
}

UBOOL AEPattern::IsCharacterCulled(const AController* C)
{
	AEPawn* Body = C ? Cast<AEPawn>(C->Pawn) : nullptr;
	return Body && Body->IsCulled();
}

void AEPattern::CountCulledCharacters(INT& OutWithPawn, INT& OutCulled) const
{
	OutWithPawn = OutCulled = 0;
	for (INT i = 1; i < PatternMemberSlots; ++i)
	{
		const AController* C = Members[i];
		if (!C || !C->Pawn) continue;
		++OutWithPawn;
		// A body marked to count as present keeps its pattern running while it is culled.
		const AEPawn* Body = Cast<AEPawn>(C->Pawn);
		if (IsCharacterCulled(C) && !(Body->CullFlags & PCF_NotCountedCulled)) ++OutCulled;
	}
}

void AEPattern::EndConversation()
{
	if (UAudioSubsystem* Audio = GTheEngine ? GTheEngine->Audio : nullptr) Audio->NotifyAudioEndConversation(this);
	ConversationMode = 0;
}

UBOOL AEPattern::IsScriptBlocked() const
{
	if (!Controller) return 0;
	static const FName Jump(TEXT("s_Jump"), NameAddPermanent);
	static const FName Groggy(TEXT("s_Groggy"), NameAddPermanent);
	return Controller->IsTransitioning() || Controller->IsInState(Jump) || Controller->IsInState(Groggy);
}

UBOOL AEPattern::Tick(FLOAT DeltaSeconds, INT TickType)
{
	(void)TickType;
	if (IsPendingDestroy()) return 1;
	Controller = Cast<AEAIController>(Owner);
	// A loaded map stores who owns the pattern, not the controller's tie back to it.
	if (Controller && !Controller->Pattern)
	{
		Controller->Pattern = this;
		// Nor the NPC's watch on the level's changes, which its script asks of
		// the AI manager when it starts: registered as that native's defaults do.
		if (FChangedActors* Changes = Controller->Pawn ? appLevelChangedActors(Level) : nullptr)
			Changes->AddObserver(Controller->Pawn, ScriptObserverType, 1);
		// Nor the squad its pawn starts in, which its script joins as it begins.
		JoinStartGroup();
	}
	// The behaviour names the goal its list never lets go of. While that name
	// is None the unnamed default goal counts as locked once it started, and
	// no goal of the behaviour could ever go before it.
	if (Controller && Controller->GoalList && Controller->GoalList->LockName == NAME_None)
		Controller->GoalList->LockName = FName(TEXT("PatternLock"));
	// A pattern has no body: no physics, life span or animation, only its script and its timers.
	SetBit(ActorFlags1, AF1_TickParity, Level && Level->TickParity);
	if (Controller ? IsCharacterCulled(Controller) : (ControlFlags & 0x2) != 0) return 1;
	const UBOOL bBlocked = IsScriptBlocked();
	AEAIManager* Manager = GetAIManager();
	// One pattern a frame holds the polling turn; the others hear "OtherTick".
	const UBOOL bTurn = !Controller || !Manager || Manager->TakeTurn(Controller, Manager->PatternTickTurns, 0);
	if (!(IgnoreCulling & 0x1))
	{
		INT WithPawn = 0, Culled = 0;
		CountCulledCharacters(WithPawn, Culled);
		// A character asleep unseen cannot speak its lines: the conversation ends, even while the others run on.
		if (Culled > 0 && ConversationMode != 0) EndConversation();
		if (Culled > 0 && Culled == WithPawn) return 1;
	}
	const DOUBLE Started = appSeconds();
	if (!bBlocked)
	{
		const UBOOL bWasBusy = (LatentFlags & PLT_Running) != 0;
		appRunStateCode(this, DeltaSeconds);
		struct { FLOAT DeltaSeconds; } Parms{DeltaSeconds};
		if (!bTurn) RaiseEvent(FName(TEXT("OtherTick")), &Parms);
		else if (bWasBusy || (LatentFlags & PLT_Running)) RaiseEvent(FName(TEXT("PollingTick")), &Parms);
		else eventTick(DeltaSeconds);
		UpdateTimers(DeltaSeconds);
		// The behaviour the native side plays for a class without state code of its own.
		TickPattern(DeltaSeconds);
		if (LatentAction) PollLatent(LatentAction);
		else TickBehaviour(DeltaSeconds);
	}
	TickMilliseconds = static_cast<FLOAT>((appSeconds() - Started) * 1000.0);
	return 1;
}

void AEPattern::BeginLatent(INT Action, UBOOL bPresetSuccess)
{
	LatentFlags |= PLT_Running;
	LatentFlags = bPresetSuccess ? (LatentFlags | PLT_Success) : (LatentFlags & ~PLT_Success);
	LatentAction = Action;
}

void AEPattern::EndLatent(UBOOL bSuccess)
{
	LatentFlags = bSuccess ? (LatentFlags | PLT_Success) : (LatentFlags & ~PLT_Success);
	Interrupt();
}

void AEPattern::Interrupt()
{
	LatentAction = 0;
	LatentFlags &= ~PLT_Running;
}

void AEPattern::StopBehavior()
{
	Interrupt();
	// The state code's own latent step ends with the behaviour, as the native poll does.
	if (FStateFrame* Frame = GetStateFrame()) Frame->LatentAction = 0;
	LatentFlags &= ~(PLT_Busy | PLT_StoppedByMember);
	PatternFlags &= ~PTF_StopClears;
	// The follower learns when and where its leader stopped.
	if (AEPattern* Follower = PatternOf(Partner))
		if (const APawn* Own = GetPawn())
		{
			Follower->LeaderStopTime = GetTime();
			Follower->LeaderStopLocation = Own->Location;
		}
	PreviousBehaviour = CurrentBehaviour;
}

void AEPattern::EndBehavior(UBOOL bFlag)
{
	(void)bFlag;
	StopBehavior();
}

void AEPattern::eventStopPattern()
{
	RaiseEvent(FName(TEXT("StopPattern")));
}

void AEPattern::RaiseAlertLevel()
{
	APawn* Pawn = Controller ? Controller->Pawn : nullptr;
	if (!Pawn || IsSceneDriven(Pawn)) return;
	if (AlertLevel < PatternAlertedLevel) AlertLevel = PatternAlertedLevel;
	OnAlertRaised(0);
}

void AEPattern::ReplayPawnTriggers()
{
	AEPawn* Body = Controller ? Cast<AEPawn>(Controller->Pawn) : nullptr;
	if (!Body || (Body->PawnFlagsA & PAFA_NoTriggerReplay) || (Body->PawnFlagsB & PAFB_NoTriggerReplay)) return;
	// A copy: the reaction's handlers may store a new one in the pawn's record.
	if (Body->PendingReaction.Kind != 0)
	{
		const FPawnReaction Kept = Body->PendingReaction;
		Body->ReactToEvent(Kept);
	}
	if (Body->PatternTriggerKey != NAME_None && Body->PatternTriggerLabel != NAME_None) SendPatternEvent(Body->PatternTriggerKey, Body->PatternTriggerLabel, nullptr);
}

void AEPattern::OnAlertRaised(INT Reason)
{
	struct { INT Reason; } Parms{Reason};
	RaiseEvent(FName(TEXT("OnAlertRaised")), &Parms);
}

void AEPattern::OnPawnNotify(INT A, INT B)
{
	struct { INT A; INT B; } Parms{A, B};
	RaiseEvent(FName(TEXT("OnPawnNotify")), &Parms);
}

INT AEPattern::StopPatternsWith(AEAIController* C)
{
	AEAIManager* Manager = GetAIManager();
	if (!Manager || !C) return 0;
	// The manager's group patterns are the level's table of them, each met once.
	TArray<AEPattern*> Done;
	for (FAIEventPattern* Entry : Manager->GroupPatterns)
	{
		AEPattern* P = dynamic_cast<AEPattern*>(Entry);
		if (!P || P == this || Done.FindItemIndex(P) != INDEX_NONE || !P->HasMember(C)) continue;
		Done.AddItem(P);
		for (INT j = 1; j < PatternMemberSlots; ++j)
			if (P->Members[j]) P->RemoveMemberGoals(j, P->GetFName());
		P->eventStopPattern();
		P->LatentFlags |= PLT_StoppedByMember;
	}
	return Done.Num();
}

void AEPattern::RemoveMemberGoals(INT Index, FName OwnerName)
{
	if (Index < 0 || Index >= PatternMemberSlots) return;
	AEAIController* Member = Members[Index];
	if (!Member || !Member->GoalList) return;
	// RemoveOwnerGoals keeps the transition goals itself.
	Member->GoalList->RemoveOwnerGoals(OwnerName);
}

UBOOL AEPattern::HasMember(const AEAIController* C) const
{
	if (!C) return 0;
	for (INT i = 1; i < PatternMemberSlots; ++i)
		if (Members[i] == C) return 1;
	return 0;
}

void AEPattern::EventCallBack(const FAIEvent& Event, AEAIController* Receiver)
{
	if (!Controller && Receiver && Receiver->Pattern == this) Controller = Receiver;
	FAIEvent Copy = Event;
	HandleEvent(Copy);
}

void AEPattern::AddGroupPawn(APawn* Pawn)
{
	if (!Pawn) return;
	GroupPawns.AddUniqueItem(Pawn);
	if (AEAIPawn* Body = Cast<AEAIPawn>(Pawn)) Body->GroupObject = this;
}

void AEPattern::Serialize(FArchive& Ar)
{
	AActor::Serialize(Ar);
	// A walk of references (the level's cleanup of destroyed actors) also sees
	// the group's pawns, the controllers it drives and the pawns of its joint action.
	if (Ar.IsLoading() || Ar.IsSaving()) return;
	for (APawn*& P : GroupPawns) appWalkReference(Ar, P);
	GroupPawns.RemoveItem(nullptr);
	appWalkReference(Ar, Controller);
	for (AEAIController*& M : Members) appWalkReference(Ar, M);
	appWalkReference(Ar, Partner);
	appWalkReference(Ar, Leader);
	appWalkReference(Ar, LinkedPawnA);
	appWalkReference(Ar, LinkedPawnB);
	appWalkReference(Ar, LinkedObject);
	appWalkReference(Ar, PlayerCharacter);
	appWalkReference(Ar, GoalWaitObject);
	// The queued behaviours keep the actors of their events.
	auto WalkEvent = [&Ar](FAIEvent& E) {
		appWalkReference(Ar, E.Subject);
		appWalkReference(Ar, E.Other);
		appWalkReference(Ar, E.Receiver);
		appWalkReference(Ar, E.Reporter);
	};
	for (FPatternBehaviour& B : EventQueue) WalkEvent(B.Event);
	WalkEvent(CurrentBehaviour.Event);
	WalkEvent(PreviousBehaviour.Event);
	WalkEvent(OutgoingEvent);
	WalkEvent(PartnerTemplate);
	appWalkReference(Ar, FormerFollowerPawn);
	appWalkReference(Ar, FormerLeaderPawn);
	for (APawn*& P : ConversationPawns) appWalkReference(Ar, P);
}

void AEPattern::Destroy()
{
	if (Controller && Controller->Pattern == this) Controller->Pattern = nullptr;
	Controller = nullptr;
	// No pawn keeps a group that is gone.
	for (APawn* P : GroupPawns)
		if (AEAIPawn* Body = Cast<AEAIPawn>(P))
			if (Body->GroupObject == this) Body->GroupObject = nullptr;
	GroupPawns.Empty();
	AActor::Destroy();
}

void AEPattern::JoinStartGroup()
{
	AEAIPawn* Body = Controller ? Cast<AEAIPawn>(Controller->Pawn) : nullptr;
	AEPattern* Group = Body ? Cast<AEPattern>(Body->StartGroup) : nullptr;
	if (!Group || Group == this) return;
	JoinGroup(Group, Body->StartTeam);
	// A group its members join is in play: its events, its exposure and its squad work.
	Group->GroupFlags |= PGF_Active;
	if (AEAIManager* Manager = GetAIManager()) Manager->GroupPatterns.AddUniqueItem(Group);
	PatternFlags |= PTF_GroupWork;
}

void AEPattern::LogStateChange(const TCHAR* State) const
{
	const APawn* Pawn = Controller ? Controller->Pawn : nullptr;
	if (GLog) GLog->Logf(TEXT("The NPC: %s %s at %.2f s"), Pawn ? Pawn->GetName() : GetName(), State, static_cast<DOUBLE>(GetTime()));
}
