// A generated hall for the skill walks: a floor of twelve squares along x
// (y from 0 to 100), and NPCs with recording patterns that walk it toward
// its far end.
#pragma once

#include "../Events/AIEventFixture.h"
#include "../NavMesh/NavMeshFixture.h"
#include "SkillTestPattern.h"

#include "ai/Controller/EAIControllerHost.h"
#include "ai/NavMesh/NavMesh.h"

#include <vector>

namespace skilltest
{
	class HallWalkTest : public aitest::AIWorldTest
	{
	protected:
		void SetUp() override
		{
			AIWorldTest::SetUp();
			Mesh = navtest::NewMesh();
			navtest::FillGrid(*Mesh, 12, 1);
			Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
		}
		void TearDown() override
		{
			for (AEAIController* C : Npcs) C->NavMesh = nullptr;
			for (ASkillTestPattern* P : Made) P->Destroy();
			Made.clear();
			AIWorldTest::TearDown();
			Npcs.clear();
			delete Mesh;
			Mesh = nullptr;
		}
		// An NPC at X on the hall's middle line, walking to x = 1100 (or 1150) with a goal of priority 50.
		AEAIController* HallWalker(FLOAT X, FLOAT GoalX)
		{
			AEAIController* C = AddNpc(X, 0);
			AEAIPawn* Body = C->EPawn;
			Body->Location = FVector(X, 50.f, 0.f);
			Body->CollisionRadius = 20.f;
			Body->CollisionHeight = 50.f;
			C->NavMesh = Mesh;
			C->Host = new FEAIControllerHost(*C, nullptr);
			ASkillTestPattern* P = ::ConstructObject<ASkillTestPattern>(ASkillTestPattern::StaticClass(), GTransientPackage);
			Made.push_back(P);
			C->Pattern = P;
			UEGoal* G = appNewGoal(GTransientPackage, Manager->Goals);
			G->GoalType = GOAL_MoveTo;
			G->Priority = 50;
			G->GoalLocation = FVector(GoalX, 50.f, 0.f);
			C->AddGoal(G, 0);
			return C;
		}
		INT Locate(const FVector& At) const
		{
			INT T = -1;
			FVector Dropped;
			Mesh->FindTriangle(NAME_None, At, T, Dropped, -1, 1, 0, NAV_EXCLUDE_USUAL);
			return T;
		}
		ASkillTestPattern& PatternOf(AEAIController* C) { return *static_cast<ASkillTestPattern*>(dynamic_cast<AActor*>(C->Pattern)); }

		UENavMesh* Mesh = nullptr;
		std::vector<ASkillTestPattern*> Made;
	};
}
