// The changed-actor manager's answers for a real level: kinds from the actor's
// class, zones from the level's model, notice tests by line of sight, and AI
// events handed to the observing NPC's controller.
#include "ai/Manager/AISubManagers.h"

#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavWorld.h"
#include "ai/Perception/NpcKnowledge.h"
#include "ai/Perception/ReferenceWalk.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Light.h"
#include "engine/Level/Pawn.h"
#include "engine/World/Model.h"

namespace
{
	// Bit of the first actor flag word that door-like objects carry.
	constexpr DWORD DoorActorFlag = 0x40000;

	class FLevelChangedActorWorld : public FChangedActorWorld
	{
	public:
		explicit FLevelChangedActorWorld(UEChangedActorManager& InOwner) : Owner(InOwner) {}

		DWORD KindOf(AActor* Actor) override
		{
			if (!Actor) return 0;
			// The player's pawn is watched as the objects are, not as the NPCs: a
			// camera that watches objects sees him walk by.
			if (Actor->IsPlayerPawn()) return CAK_Object;
			if (Actor->ActorFlags2 & AF2_IsPawn) return CAK_Pawn;
			if (Actor->IsA(ALight::StaticClass()) || Actor->HasFlag1(DoorActorFlag)) return CAK_Device;
			if (IsObjectObserver(Actor)) return CAK_Camera;
			return CAK_Object;
		}
		INT ZoneOf(AActor* Actor) override { return Actor ? Actor->Region.ZoneNumber : 0; }
		UBOOL ZoneSeesZone(INT From, INT To) override
		{
			const UModel* Model = Owner.Level ? Owner.Level->Model : nullptr;
			// A level without a model has no zones to part the actors.
			return !Model || appZoneSeesZone(Model, From, To);
		}
		UBOOL IsGone(AActor* Actor) override
		{
			APawn* P = Cast<APawn>(Actor);
			return !P || P->Health <= 0 || !P->Controller || P->IsPendingDestroy();
		}
		UBOOL KnowsPawn(AActor* Observer, AActor* Pawn) override
		{
			APawn* P = Cast<APawn>(Observer);
			AEAIController* C = P ? Cast<AEAIController>(P->Controller) : nullptr;
			const FNpcKnowledge* K = C ? C->Knowledge() : nullptr;
			return K && K->FindKnownActor(Pawn) != INDEX_NONE;
		}
		INT CheckNoticedBy(AActor* Changed, AActor* Observer, INT Frame, UBOOL bOption, INT& Counter) override
		{
			(void)Counter;
			if (!Changed || !Observer) return CAA_NotNoticed;
			// The changed actor's own sight test: a light offers the points it
			// lights, one a tick, and answers "ask again" until one is seen.
			return Changed->IsUnseenBy(Observer, Frame, bOption);
		}
		UBOOL IsHandledByReaction(AActor* Changed) override
		{
			for (const FChangedObserver& R : Owner.Changes.Observers)
				if (const FAIEventPattern* P = PatternOf(R.Observer); P && P->IsPassageHandling(Changed)) return 1;
			return 0;
		}
		UBOOL HasPattern(AActor* Pawn) override { return PatternOf(Pawn) != nullptr; }
		UBOOL QueueReaction(AActor* Pawn, const char* Label, const FAIEvent& Event) override
		{
			FAIEventPattern* P = PatternOf(Pawn);
			if (!P || !Label) return 0;
			TCHAR State[32] = {};
			for (INT i = 0; Label[i] && i < 31; ++i) State[i] = static_cast<TCHAR>(static_cast<unsigned char>(Label[i]));
			return P->QueueBehaviourAfterCurrent(FName(State), FName(TEXT("Begin")), Event);
		}
		void EndBehaviour(AActor* Pawn) override
		{
			if (FAIEventPattern* P = PatternOf(Pawn)) P->EndCurrentBehaviour();
		}
		void ReceiveAIEvent(AActor* Observer, const FAIEvent& Event) override
		{
			if (IsObjectObserver(Observer))
			{
				// The manager itself records what the object was told.
				const FChangedObjectObserverLink* Link = appChangedObjectObserverLink();
				if (Link->ReceiveAIEvent) Link->ReceiveAIEvent(Observer, Event);
				return;
			}
			APawn* P = Cast<APawn>(Observer);
			AEAIController* C = P ? Cast<AEAIController>(P->Controller) : nullptr;
			if (!C || !C->AIManager) return;
			C->AIManager->SendAIEvent(C, Event);
			// The NPC takes the change in hand; it is not told again until it is forgotten.
			Owner.Changes.AddKnown(*this, Observer, Event.Subject);
		}
		void ControllerPawns(TArray<AActor*>& Out) override
		{
			Out.Empty();
			ALevelInfo* Info = Owner.Level ? Owner.Level->GetLevelInfo() : nullptr;
			INT Guard = 0;
			// A broken controller chain (a loop) must not hang the pass.
			for (AController* C = Info ? Info->FirstController : nullptr; C && Guard < 4096; C = C->NextController, ++Guard)
				if (C->Pawn) Out.AddItem(C->Pawn);
		}

	private:
		static FAIEventPattern* PatternOf(AActor* Actor)
		{
			APawn* P = Cast<APawn>(Actor);
			AEAIController* C = P ? Cast<AEAIController>(P->Controller) : nullptr;
			return C ? C->Pattern : nullptr;
		}
		static UBOOL IsObjectObserver(AActor* Actor)
		{
			const FChangedObjectObserverLink* Link = appChangedObjectObserverLink();
			return Actor && Link && Link->IsObjectObserver && Link->IsObjectObserver(Actor);
		}

		UEChangedActorManager& Owner;
	};

	const FChangedObjectObserverLink* GObjectObserverLink = nullptr;
}

void appInstallChangedObjectObserverLink(const FChangedObjectObserverLink* Link) { GObjectObserverLink = Link; }

FChangedActors* appLevelChangedActors(ULevel* Level)
{
	if (!Level) return nullptr;
	for (AActor* A : Level->Actors)
		if (AEAIManager* Manager = Cast<AEAIManager>(A); Manager && !Manager->IsPendingDestroy())
		{
			Manager->EnsureSubManagers();
			return Manager->ChangedActorManager ? &Manager->ChangedActorManager->Changes : nullptr;
		}
	return nullptr;
}

void appMarkChangedInLevel(AActor* Actor, BYTE Code, AActor* Responsible)
{
	if (FChangedActors* Changes = Actor ? appLevelChangedActors(Actor->Level) : nullptr) Changes->MarkChanged(Actor, Code, Responsible);
}

void appClearChangedInLevel(AActor* Actor)
{
	if (FChangedActors* Changes = Actor ? appLevelChangedActors(Actor->Level) : nullptr) Changes->ClearChanged(Actor);
}

const FChangedObjectObserverLink* appChangedObjectObserverLink() { return GObjectObserverLink; }

FChangedActorWorld* UEChangedActorManager::GetWorld()
{
	if (World) return World;
	if (!Level) return nullptr;
	if (!LevelWorld) LevelWorld = std::make_unique<FLevelChangedActorWorld>(*this);
	return LevelWorld.get();
}

void UEChangedActorManager::Update(FLOAT DeltaSeconds)
{
	UEAISubManager::Update(DeltaSeconds);
	if (FChangedActorWorld* W = GetWorld()) Changes.ProcessChangedActors(*W);
}

void UEChangedActorManager::Serialize(FArchive& Ar)
{
	UEAISubManager::Serialize(Ar);
	appWalkReference(Ar, Level);
	Changes.WalkReferences(Ar);
}
