// A small world for the AI event and controller tests: an AI manager, NPC
// controllers with pawns placed on a line, and patterns that record what they
// were told and can be made busy, in combat or claiming.
#pragma once

#include "ObjectSystemFixture.h"

#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Manager/EAIManager.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "game/Pawns/EAIPawn.h"

#include <memory>
#include <vector>

namespace aitest
{
	struct FDelivered
	{
		BYTE Code;
		AEAIController* Receiver;
	};

	class FRecordingPattern : public FAIEventPattern
	{
	public:
		std::vector<FDelivered>* Log = nullptr;
		DWORD Latent = 0;
		DWORD Mode = 0;
		DWORD Behaviour = 0;
		FVector Reserved{0.f, 0.f, 0.f};
		UBOOL Claims = 0;
		UBOOL ReflexTakes = 0;
		UBOOL AskedToInterrupt = 0;
		INT Interrupts = 0;
		std::vector<const AEAIController*> Members;

		void EventCallBack(const FAIEvent& Event, AEAIController* Controller) override
		{
			if (Log) Log->push_back({Event.Code, Controller});
		}
		UBOOL ReflexCallBack(const FAIEvent&) override { return ReflexTakes; }
		UBOOL IsHandlingEvent(const FAIEvent&) override { return Claims; }
		UBOOL InternEventShouldInterrupt(const FAIEvent&) override { return AskedToInterrupt; }
		void Interrupt() override
		{
			++Interrupts;
			Latent &= ~PLF_LatentBusy;
		}
		DWORD GetLatentFlags() const override { return Latent; }
		DWORD GetPatternFlags() const override { return Mode; }
		DWORD GetBehaviourFlags() const override { return Behaviour; }
		FVector GetReservedPoint() const override { return Reserved; }
		UBOOL HasMember(const AEAIController* C) const override
		{
			for (const AEAIController* M : Members)
				if (M == C) return 1;
			return 0;
		}
	};

	class AIWorldTest : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			Manager = ::ConstructObject<AEAIManager>(AEAIManager::StaticClass(), GTransientPackage);
			Manager->FrameOverride = 100;
		}
		void TearDown() override
		{
			for (AEAIController* C : Npcs) C->Destroy();
			Manager->Destroy();
		}

		// An NPC standing at X along the line, with its own recording pattern.
		AEAIController* AddNpc(FLOAT X, UBOOL WithPattern = 1)
		{
			AEAIPawn* Body = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Body->Location = FVector(X, 0.f, 0.f);
			Body->Health = 100;
			AEAIController* C = ::ConstructObject<AEAIController>(AEAIController::StaticClass(), GTransientPackage);
			C->AIManager = Manager;
			C->Possess(Body);
			if (WithPattern)
			{
				Patterns.push_back(std::make_unique<FRecordingPattern>());
				Patterns.back()->Log = &Log;
				C->Pattern = Patterns.back().get();
			}
			Npcs.push_back(C);
			return C;
		}
		FRecordingPattern& PatternOf(AEAIController* C) { return *static_cast<FRecordingPattern*>(C->Pattern); }

		void Send(AEAIController* To, BYTE Code, FLOAT X = 0.f, AActor* Subject = nullptr)
		{
			FAIEvent E;
			E.Code = Code;
			E.Location = FVector(X, 0.f, 0.f);
			E.Subject = Subject;
			Manager->SendAIEvent(To, E);
		}
		// The end of one frame: the delivery pass and the turn lists' prune.
		void EndFrame()
		{
			Manager->PostTickAll();
			++Manager->FrameOverride;
		}
		std::vector<BYTE> Codes() const
		{
			std::vector<BYTE> Out;
			for (const FDelivered& D : Log) Out.push_back(D.Code);
			return Out;
		}

		AEAIManager* Manager = nullptr;
		std::vector<AEAIController*> Npcs;
		std::vector<std::unique_ptr<FRecordingPattern>> Patterns;
		std::vector<FDelivered> Log;
	};
}
