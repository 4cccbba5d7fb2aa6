// A group of three NPCs on a generated floor with two pillars, an enemy
// standing in the open before them. The AI manager, frame after frame,
// works out which triangles see the enemy (a few line checks a frame, over
// the whole group's mesh) and where the pillars hide from it; each NPC takes
// the cover nearest to it. The level's line checks are the truth both are
// measured against.
//
//   y = 800 +-----------------------------------+
//           |   N0           N1           N2    |
//   y = 600 |         +--+         +--+         |
//           |         |//|         |//|         |   pillars: x 300..400 and 600..700, y 500..600
//   y = 500 |         +--+         +--+         |
//           |                                   |
//           |                 E                 |   the enemy at (500, 100)
//   y = 0   +-----------------------------------+
//          x = 0                              1000
#include "../NavMesh/NavMeshFixture.h"

#include "ai/Controller/EAIController.h"
#include "ai/Events/AIEventPattern.h"
#include "ai/Manager/AIManagerGroups.h"
#include "ai/Manager/EAIManager.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

// The pillars as the only solid things of the level; line checks are counted.
class UPillarLevel : public ULevel
{
	DECLARE_CLASS(UPillarLevel, ULevel, 0, AITest)

public:
	struct FBox2
	{
		FLOAT MinX, MinY, MaxX, MaxY, Top;
	};
	std::vector<FBox2> Pillars;
	INT LineChecks = 0;

	static UBOOL Crosses(const FBox2& B, const FVector& A, const FVector& C)
	{
		FLOAT T0 = 0.f, T1 = 1.f;
		const FLOAT S[3] = {A.X, A.Y, A.Z}, D[3] = {C.X - A.X, C.Y - A.Y, C.Z - A.Z};
		const FLOAT Lo[3] = {B.MinX, B.MinY, 0.f}, Hi[3] = {B.MaxX, B.MaxY, B.Top};
		for (INT k = 0; k < 3; ++k)
		{
			if (D[k] == 0.f)
			{
				if (S[k] < Lo[k] || S[k] > Hi[k]) return 0;
				continue;
			}
			FLOAT A0 = (Lo[k] - S[k]) / D[k], A1 = (Hi[k] - S[k]) / D[k];
			if (A0 > A1) std::swap(A0, A1);
			T0 = std::max(T0, A0);
			T1 = std::min(T1, A1);
			if (T0 > T1) return 0;
		}
		return 1;
	}
	UBOOL Blocked(const FVector& A, const FVector& C) const
	{
		for (const FBox2& B : Pillars)
			if (Crosses(B, A, C)) return 1;
		return 0;
	}
	UBOOL SingleLineCheck(FCheckResult& Hit, AActor*, const FVector& End, const FVector& Start, DWORD, FVector, UBOOL, UBOOL) override
	{
		++LineChecks;
		Hit = FreshCheckResult();
		return !Blocked(Start, End);
	}
};
IMPLEMENT_CLASS(UPillarLevel)

namespace coverscenariotest
{
	constexpr INT GX = 10;
	constexpr INT GY = 8;
	constexpr FLOAT Raise = 120.f;
	constexpr FLOAT Reach = 1500.f;

	// The group the NPCs belong to, and each NPC's own pattern: both take part in squad work.
	class FSquad : public FAIEventPattern
	{
	public:
		TArray<APawn*> Pawns;
		const TArray<APawn*>* GetGroupPawns() const override { return &Pawns; }
		UBOOL IsActiveGroup() const override { return 1; }
	};
	class FSquadWork : public FAIEventPattern
	{
	public:
		DWORD GetPatternFlags() const override { return GPF_GroupWork; }
	};

	struct FRun
	{
		std::vector<INT> Exposed;
		std::vector<FVector> Spots;
		INT MostChecksInAFrame = 0, ChecksOnEvenFrames = 0;
	};

	class CoverScenarioTest : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			Mesh = navtest::NewMesh();
			navtest::FillGrid(*Mesh, GX, GY);
			for (INT Square : {5 * GX + 3, 5 * GX + 6})
				for (INT t : {2 * Square, 2 * Square + 1})
				{
					Mesh->Triangles(t).bEnabled = 0;
					Mesh->Triangles(t).Flags |= 0x1;
				}
			Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
			Mesh->AddWholeMeshArea(0);
			for (INT e = 0; e + 1 < Mesh->BorderEdges.Num(); e += 2)
				for (INT V : {Mesh->BorderEdges(e), Mesh->BorderEdges(e + 1), 6}) Mesh->Edges.AddItem(V);

			Level = ::ConstructObject<UPillarLevel>(UPillarLevel::StaticClass(), GTransientPackage);
			Level->Pillars = {{300.f, 500.f, 400.f, 600.f, 300.f}, {600.f, 500.f, 700.f, 600.f, 300.f}};
			Manager = ::ConstructObject<AEAIManager>(AEAIManager::StaticClass(), GTransientPackage);
			Manager->Level = Level;
			Manager->FrameOverride = 1000;
			Manager->GroupPatterns.AddItem(&Squad);
			for (const FVector& At : {FVector(150.f, 720.f, 0.f), FVector(500.f, 760.f, 0.f), FVector(850.f, 720.f, 0.f)})
			{
				AEAIPawn* Body = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
				Body->Location = At;
				Body->Health = 100;
				AEAIController* C = ::ConstructObject<AEAIController>(AEAIController::StaticClass(), GTransientPackage);
				C->AIManager = Manager;
				C->Possess(Body);
				C->NavMesh = Mesh;
				C->Pattern = &Work;
				Squad.Pawns.AddItem(Body);
				Npcs.push_back(C);
			}
			Enemy = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			Enemy->Location = FVector(500.f, 100.f, 0.f);
			Enemy->CollisionHeight = 90.f;
			Manager->Groups().Knowledge.Sightings[0].Enemy = Enemy;
		}
		void TearDown() override
		{
			for (AEAIController* C : Npcs) C->Destroy();
			Manager->GroupPatterns.Empty();
			Manager->Destroy();
			delete Mesh;
			coretest::ObjectSystemTest::TearDown();
		}

		FVector Eye() const { return Enemy->Location + FVector(0.f, 0.f, 0.8f * Enemy->CollisionHeight); }

		// Every candidate triangle whose raised centre sees the enemy's eye, found the slow way.
		std::vector<INT> SeeTheEnemy() const
		{
			std::vector<INT> Out;
			for (INT t = 0; t < Mesh->Triangles.Num(); ++t)
			{
				const FNavTriangle& T = Mesh->Triangles(t);
				if ((T.Flags & 0x1005) || (T.Centroid - Eye()).Size() > Reach) continue;
				if (!Level->Blocked(T.Centroid + FVector(0.f, 0.f, Raise), Eye())) Out.push_back(t);
			}
			return Out;
		}

		// Frames of the level: every NPC asks for cover from the enemy, then the manager's end of frame.
		FRun Play(INT Frames)
		{
			FRun Run;
			for (INT f = 0; f < Frames; ++f)
			{
				for (AEAIController* C : Npcs) Manager->RequestCoverGroup(C, Mesh, nullptr, Enemy, 4000.f, 180.f, 0, 0);
				const INT Before = Level->LineChecks;
				const UBOOL bOdd = (Manager->FrameOverride & 1) != 0;
				Manager->PostTickAll();
				++Manager->FrameOverride;
				const INT Checks = Level->LineChecks - Before;
				Run.MostChecksInAFrame = std::max(Run.MostChecksInAFrame, Checks);
				if (!bOdd) Run.ChecksOnEvenFrames += Checks;
			}
			TArray<INT> Exposed;
			Manager->GetExposedTriangles(Mesh, NAME_None, Enemy, Enemy->Location, 5000.f, Exposed);
			Run.Exposed = navtest::Items(Exposed);
			std::sort(Run.Exposed.begin(), Run.Exposed.end());
			// Each NPC takes the middle of the nearest run of cover, a little
			// inside the mesh. A result two frames old no longer counts: the
			// NPCs ask again and read it in the next frame.
			const FCoverMesh* Cover = nullptr;
			for (INT Again = 0; Again < 2 && !Manager->FindCoverGroupEntry(Mesh, Enemy, 0, Cover); ++Again)
			{
				for (AEAIController* C : Npcs) Manager->RequestCoverGroup(C, Mesh, nullptr, Enemy, 4000.f, 180.f, 0, 0);
				Manager->PostTickAll();
				++Manager->FrameOverride;
			}
			if (!Cover) return Run;
			for (AEAIController* C : Npcs)
			{
				FLOAT Best = 1e30f;
				FVector Spot(0.f, 0.f, 0.f);
				for (const FCoverEdge& R : Cover->CoverEdges)
					for (INT k = 0; k + 1 < R.Polyline.Num(); ++k)
					{
						const FVector A = Mesh->Vertices(R.Polyline(k)), B = Mesh->Vertices(R.Polyline(k + 1));
						const FVector D = B - A;
						const FVector Inside = (A + B) * 0.5f + FVector(-D.Y, D.X, 0.f).SafeNormal() * 30.f;
						const FLOAT Dist = (Inside - C->Pawn->Location).Size();
						if (Dist < Best)
						{
							Best = Dist;
							Spot = Inside;
						}
					}
				Run.Spots.push_back(Spot);
			}
			return Run;
		}

		UENavMesh* Mesh = nullptr;
		UPillarLevel* Level = nullptr;
		AEAIManager* Manager = nullptr;
		FSquad Squad;
		FSquadWork Work;
		std::vector<AEAIController*> Npcs;
		AActor* Enemy = nullptr;
	};

	TEST_F(CoverScenarioTest, TheGroupFindsCoverFromTheEnemyAndKnowsWhereItIsSeen)
	{
		// Both halves of the candidates take a pass of one call per candidate, on odd frames only.
		const FRun Run = Play(4 * 2 * Mesh->Triangles.Num() + 8);
		EXPECT_LE(Run.MostChecksInAFrame, 10) << "the work is spread over frames";
		EXPECT_EQ(Run.ChecksOnEvenFrames, 0);
		const std::vector<INT> Truth = SeeTheEnemy();
		ASSERT_FALSE(Truth.empty());
		ASSERT_LT(Truth.size(), static_cast<size_t>(Mesh->Triangles.Num() - 4)) << "the pillars hide some of the floor";
		EXPECT_EQ(Run.Exposed, Truth);
		EXPECT_EQ(Manager->Exposure[0].Num(), 1) << "one record for the group's one mesh";

		ASSERT_EQ(Run.Spots.size(), Npcs.size());
		std::set<std::pair<INT, INT>> Distinct;
		for (size_t i = 0; i < Run.Spots.size(); ++i)
		{
			SCOPED_TRACE(i);
			const FVector& Spot = Run.Spots[i];
			EXPECT_GT(Spot.Y, 600.f) << "cover lies behind a pillar";
			EXPECT_TRUE(Level->Blocked(Spot + FVector(0.f, 0.f, Raise), Eye())) << "the enemy sees the spot";
			INT Triangle = -1;
			FVector Dropped;
			ASSERT_TRUE(Mesh->FindTriangle(NAME_None, Spot, Triangle, Dropped, -1, 0, 0, 0));
			EXPECT_FALSE(std::binary_search(Run.Exposed.begin(), Run.Exposed.end(), Triangle)) << "taken where the enemy is seen from";
			Distinct.insert({static_cast<INT>(Spot.X), static_cast<INT>(Spot.Y)});
		}
		EXPECT_EQ(Distinct.size(), 2u) << "the outer two take a pillar each, the middle one the nearer";
	}

	// The enemy steps aside a little: the list stands and the pass goes on.
	// He walks off: the list starts over and comes to match the new place.
	TEST_F(CoverScenarioTest, AnEnemyWhoWalksOffStartsTheExposureOver)
	{
		const INT Full = 4 * 2 * Mesh->Triangles.Num() + 8;
		Play(Full);
		const std::vector<INT> Before = SeeTheEnemy();
		Enemy->Location.X += 100.f;
		const FRun Stayed = Play(2);
		// A call checks ten triangles again from the new place; the rest stay as found.
		EXPECT_GE(Stayed.Exposed.size() + 10, Before.size()) << "a short step keeps what was found";

		Enemy->Location = FVector(850.f, 250.f, 0.f);
		const FRun Fresh = Play(2);
		EXPECT_LE(Fresh.Exposed.size(), 10u) << "the old place's triangles are gone";
		const std::vector<INT> Now = SeeTheEnemy();
		for (INT t : Fresh.Exposed) EXPECT_TRUE(std::binary_search(Now.begin(), Now.end(), t)) << t;
		const FRun Later = Play(Full);
		EXPECT_EQ(Later.Exposed, SeeTheEnemy());
		EXPECT_NE(Later.Exposed, Before);
	}

	// The same frames give the same answers.
	TEST_F(CoverScenarioTest, TheSameFramesGiveTheSameCoverAndExposure)
	{
		const FRun A = Play(300);
		Manager->Exposure[0].Empty();
		Manager->CoverGroups.Groups.Empty();
		Manager->Groups().Knowledge.Sightings[0].GroupCursor = 0;
		Manager->Groups().Knowledge.Sightings[0].MeshCursor = 0;
		Manager->FrameOverride = 1000;
		const FRun B = Play(300);
		EXPECT_EQ(A.Exposed, B.Exposed);
		ASSERT_EQ(A.Spots.size(), B.Spots.size());
		for (size_t i = 0; i < A.Spots.size(); ++i) EXPECT_TRUE((A.Spots[i] - B.Spots[i]).IsZero());
	}
}

namespace coverscenariotest
{
	// Far off, the enemy sees the near half of the floor only as far as the
	// candidates reach; an enemy nobody tracks is seen from nowhere.
	TEST_F(CoverScenarioTest, TrianglesOutOfReachAndUntrackedEnemiesGiveNoExposure)
	{
		Enemy->Location = FVector(500.f, -900.f, 0.f);
		INT Beyond = 0;
		for (const FNavTriangle& T : Mesh->Triangles) Beyond += (T.Centroid - Eye()).Size() > Reach;
		ASSERT_GT(Beyond, 20) << "the fixture puts part of the floor out of reach";
		const FRun Run = Play(4 * 2 * Mesh->Triangles.Num() + 8);
		ASSERT_FALSE(Run.Exposed.empty());
		for (INT t : Run.Exposed) EXPECT_LE((Mesh->Triangles(t).Centroid - Eye()).Size(), Reach) << t;
		EXPECT_EQ(Run.Exposed, SeeTheEnemy());

		AActor* Stranger = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		Stranger->Location = Enemy->Location;
		TArray<INT> Out;
		Out.AddItem(7);
		EXPECT_EQ(Manager->GetExposedTriangles(Mesh, NAME_None, Stranger, Stranger->Location, 5000.f, Out), -1);
		EXPECT_EQ(Out.Num(), 0);
		EXPECT_EQ(Manager->GetExposedTriangles(Mesh, NAME_None, nullptr, Stranger->Location, 5000.f, Out), 0);
	}
}
