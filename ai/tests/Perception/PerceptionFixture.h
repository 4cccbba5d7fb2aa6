// A small lit level for the NPC's senses: pawns made without a level, lamps
// that light the pawns standing under them (everything else is in shadow),
// solid boxes that block sight, a manual clock, and a log of the AI events
// the knowledge raised.
#pragma once

#include "../AiTestPawns.h"
#include "../NavMesh/NavBoxWorld.h"
#include "ObjectSystemFixture.h"

#include "ai/Perception/NpcKnowledge.h"

#include <gtest/gtest.h>

#include <vector>

namespace perceptiontest
{
	struct FLamp
	{
		FVector Center;
		FLOAT Radius;
		FLOAT Visibility;
	};

	class FLampSenses : public FPawnSenses
	{
	public:
		std::vector<FLamp> Lamps;
		FLOAT ShadowVisibility = 5.f;
		DWORD State = 0; // the sight state of every pawn

		FLOAT GetVisibility(APawn* Pawn) const override
		{
			for (const FLamp& L : Lamps)
				if (FDistSquared(L.Center, Pawn->Location) <= L.Radius * L.Radius) return L.Visibility;
			return ShadowVisibility;
		}
		DWORD GetSightState(APawn*) const override { return State; }
		// The test pawns are no characters: they see the half space ahead of them, within the NPC's radius.
		FLOAT Reach = 2000.f;
		UBOOL CanSee(APawn* Viewer, const FVector& Point, INT) const override
		{
			const FVector To = Point - GetViewPoint(Viewer);
			return To.SizeSquared() <= Reach * Reach && (To | Viewer->Rotation.Vector()) >= 0.f;
		}
	};

	class FTestHost : public FPerceptionHost
	{
	public:
		FLOAT Time = 10.f;
		navtest::FBoxWorld World;
		FLampSenses Senses;
		FSightRules Rules;
		UBOOL bCombat = 0;
		std::vector<FAIEventNote> Events;
		std::vector<APawn*> Detections;
		INT FiringResets = 0;

		FLOAT GetTime() const override { return Time; }
		FNavWorld& GetWorld() override { return World; }
		const FPawnSenses& GetSenses() const override { return Senses; }
		const FSightRules& GetRules() const override { return Rules; }
		void SendAIEvent(FNpcKnowledge&, const FAIEventNote& Event) override { Events.push_back(Event); }
		UBOOL InCombatMode() const override { return bCombat; }
		void RecordDetection(APawn* Player) override { Detections.push_back(Player); }
		void ResetFiring() override { ++FiringResets; }

		INT CountEvents(BYTE Code) const
		{
			INT N = 0;
			for (const FAIEventNote& E : Events) N += E.Code == Code;
			return N;
		}
	};

	using aitest::NewPawn;

	class PerceptionTest : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			Npc = NewPawn(FVector(0.f, 0.f, 0.f), 0);
			Player = NewPawn(FVector(1000.f, 0.f, 0.f), 1);
			Ally = NewPawn(FVector(-200.f, 0.f, 0.f), 0);
			Knowledge = new FNpcKnowledge(Host, Npc);
		}
		void TearDown() override
		{
			delete Knowledge;
			for (APawn* P : {Npc, Player, Ally}) delete P;
		}

		// The usual set-up of a level: the player and an ally known, the player the enemy.
		void KnowPlayerAndAlly()
		{
			Knowledge->AddKnownActor(Player);
			Knowledge->AddKnownActor(Ally);
			Knowledge->SetEnemy(Player, 0, 0);
		}
		void RunFrames(INT Frames)
		{
			for (INT i = 0; i < Frames; ++i)
			{
				Knowledge->PerceptionPass(1);
				Host.Time += 1.f / 30.f;
			}
		}
		FKnownActor& PlayerRecord() { return Knowledge->KnownActors(Knowledge->FindKnownActor(Player)); }

		FTestHost Host;
		APawn* Npc = nullptr;
		APawn* Player = nullptr;
		APawn* Ally = nullptr;
		FNpcKnowledge* Knowledge = nullptr;
	};
}
