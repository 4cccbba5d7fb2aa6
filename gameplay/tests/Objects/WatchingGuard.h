// A guard that watches the level's changes, as the NPCs of a map do: the
// level's AI manager, an NPC pawn with a guard's eyes and its controller, the
// pawn registered with the changed-actor manager as script registers it. What
// the manager tells the guard waits in the AI manager's queues.
#pragma once

#include "GameplayTestSupport.h"

#include "ai/Controller/EAIController.h"
#include "ai/Manager/AISubManagers.h"
#include "ai/Manager/EAIManager.h"
#include "game/Pawns/EAIPawn.h"
#include "engine/World/Model.h"

#include <vector>

namespace gameplaytest
{
	struct FWatchingGuard
	{
		AEAIManager* Manager = nullptr;
		AEAIController* Mind = nullptr;

		FWatchingGuard(ULevel* Level, ALevelInfo* Info, AEAIManager* InManager, const FVector& At, INT Yaw, UBOOL bNeedsLight = 1)
			: Manager(InManager)
		{
			auto PlaceIn = [&](UClass* Class) {
				AActor* A = static_cast<AActor*>(UObject::ConstructObject(Class, GTransientPackage));
				A->Level = Level;
				A->LevelInfo = Info;
				A->Location = At;
				Level->Actors.AddItem(A);
				return A;
			};
			AEAIPawn* Body = static_cast<AEAIPawn*>(PlaceIn(AEAIPawn::StaticClass()));
			// In the zone of the room it stands in, as a move into place leaves it.
			if (Level->Model) Body->Region = Level->Model->PointRegion(Info, At);
			Body->Rotation = FRotator(0, Yaw, 0);
			Body->Health = 100;
			Body->NPCSightHalfAngleH = 70.f;
			Body->NPCSightHalfAngleV = 35.f;
			Body->NPCSightRadius = 2500.f;
			Mind = static_cast<AEAIController*>(PlaceIn(AEAIController::StaticClass()));
			Mind->Pawn = Body;
			Mind->AIManager = Manager;
			Body->Controller = Mind;
			Body->AIController = Mind;
			Manager->EnsureSubManagers();
			// The AI manager's native registers with type 1 and the light option by default.
			Manager->ChangedActorManager->Changes.AddObserver(Body, 1, bNeedsLight);
		}
		~FWatchingGuard()
		{
			// The level may let go of the manager before the controller.
			Manager->ChangedActorManager->Changes.RemoveObserver(Mind->Pawn);
			Mind->AIManager = nullptr;
		}
		FWatchingGuard(const FWatchingGuard&) = delete;
		FWatchingGuard& operator=(const FWatchingGuard&) = delete;
		// Runs the changed-actor manager for Passes passes.
		void Watch(INT Passes)
		{
			for (INT i = 0; i < Passes; ++i) Manager->ChangedActorManager->Update(0.1f);
		}
		// The codes the guard was told about Subject.
		std::vector<BYTE> ToldAbout(const AActor* Subject) const
		{
			std::vector<BYTE> Out;
			for (const TArray<FAIEvent>* Q : {&Manager->PendingStimuli, &Manager->DirectEvents})
				for (const FAIEvent& E : *Q)
					if (E.Receiver == Mind && E.Subject == Subject) Out.push_back(E.Code);
			return Out;
		}
	};
}
