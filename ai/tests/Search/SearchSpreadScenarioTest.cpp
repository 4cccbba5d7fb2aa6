// Three NPCs of one group search a generated floor (1200 x 600, squares of
// 100) for an enemy last seen at (1000, 100). Each NPC keeps its own search
// manager; the level's search points are shared, so a point one member takes
// counts as searched for the others. A free NPC picks its next point (the pick
// runs to its end in the frame it is free), walks there at a fixed pace and
// marks what lies around it searched.
#include "NavMesh/NavMeshFixture.h"

#include "ai/Search/ESearchPoint.h"
#include "ai/Search/SearchManager.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace
{
	constexpr FLOAT SpreadStep = 0.1f;
	constexpr FLOAT SpreadPace = 200.f;
	constexpr FLOAT SpreadArrived = 20.f;

	struct FGroup;

	class FMemberHost : public FSearchHost
	{
	public:
		FGroup* Group = nullptr;
		UENavMesh* Mesh = nullptr;
		FVector Pawn{0.f, 0.f, 0.f};
		UBOOL bGroupSearching = 0;

		FLOAT GetTime() const override;
		UENavMesh* GetNavMesh() const override { return Mesh; }
		FVector GetPawnLocation() const override { return Pawn; }
		INT GetPawnTriangle() const override
		{
			INT T = -1;
			FVector Out;
			return Mesh && Mesh->FindTriangle(NAME_None, Pawn + FVector(0, 0, 50), T, Out, -1, 0, 0, 0) ? T : -1;
		}
		UBOOL GetEnemyLocation(FVector& Out) const override
		{
			Out = FVector(1000.f, 100.f, 0.f);
			return 1;
		}
		UBOOL TakePathTurn() override { return 1; }
		FLOAT GetPawnCollisionHeight() const override { return 84.f; }
		void GetLevelSearchPoints(TArray<AESearchPoint*>& Out) const override;
		UBOOL IsGroupSearching() const override { return bGroupSearching; }
	};

	struct FMember
	{
		FMemberHost Host;
		UESearchManager* Search = nullptr;
		AESearchPoint* Heading = nullptr;
		UBOOL bDone = 0;
	};

	// One visit: the frame it was picked, the member and the point's index.
	using FVisit = std::tuple<INT, INT, INT>;

	struct FGroup
	{
		FLOAT Time = 100.f;
		std::vector<AESearchPoint*> Points;
		std::vector<std::unique_ptr<FMember>> Members;
	};

	FLOAT FMemberHost::GetTime() const { return Group->Time; }
	void FMemberHost::GetLevelSearchPoints(TArray<AESearchPoint*>& Out) const
	{
		Out.Empty();
		for (AESearchPoint* P : Group->Points) Out.AddItem(P);
	}

	class SearchSpreadScenarioTest : public navtest::NavMeshTest
	{
	protected:
		void SetUp() override
		{
			navtest::NavMeshTest::SetUp();
			Mesh->Vertices.Empty();
			Mesh->Triangles.Empty();
			navtest::FillGrid(*Mesh, 12, 6);
			Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
		}
		void TearDown() override
		{
			for (AESearchPoint* P : Made) P->Destroy();
			navtest::NavMeshTest::TearDown();
		}

		void Build(FGroup& G)
		{
			for (const FVector& Where : {FVector(300.f, 100.f, 40.f), FVector(300.f, 500.f, 40.f), FVector(900.f, 100.f, 40.f),
					 FVector(900.f, 500.f, 40.f), FVector(1100.f, 300.f, 40.f), FVector(100.f, 300.f, 40.f)})
			{
				AESearchPoint* P = ::ConstructObject<AESearchPoint>(AESearchPoint::StaticClass(), GTransientPackage);
				P->Location = Where;
				G.Points.push_back(P);
				Made.push_back(P);
			}
			for (const FVector& Start : {FVector(100.f, 100.f, 0.f), FVector(100.f, 500.f, 0.f), FVector(500.f, 300.f, 0.f)})
				AddMember(G, Start);
		}
		FMember& AddMember(FGroup& G, const FVector& Start)
		{
			auto M = std::make_unique<FMember>();
			M->Host.Group = &G;
			M->Host.Mesh = Mesh;
			M->Host.Pawn = Start;
			M->Search = ::ConstructObject<UESearchManager>(UESearchManager::StaticClass(), GTransientPackage);
			M->Search->Init(&M->Host);
			G.Members.push_back(std::move(M));
			return *G.Members.back();
		}
		static INT IndexOf(const FGroup& G, const AESearchPoint* P)
		{
			for (size_t i = 0; i < G.Points.size(); ++i)
				if (G.Points[i] == P) return static_cast<INT>(i);
			return -1;
		}
		// Runs one pick to its end; the point, or none when nothing is left.
		static AESearchPoint* Pick(FMember& M)
		{
			FVector Where;
			AESearchPoint* Out = nullptr;
			for (INT i = 0; i < 200; ++i)
			{
				const INT R = M.Search->PickNextSearchPoint(Where, FVector(0.f, 0.f, 0.f), Out);
				if (R != SR_InProgress) return R == SR_Done ? Out : nullptr;
			}
			ADD_FAILURE() << "the pick never ended";
			return nullptr;
		}
		// The first member collects the level's points as the search starts; the others join a search under way.
		static void StartSearch(FGroup& G)
		{
			for (size_t i = 0; i < G.Members.size(); ++i)
			{
				G.Members[i]->Host.bGroupSearching = i > 0;
				G.Members[i]->Search->CollectSearchPoints();
			}
		}
		// Frames of the whole search: free members pick in the group's order, then every member walks.
		static std::vector<FVisit> Run(FGroup& G, INT Frames)
		{
			std::vector<FVisit> Visits;
			for (INT F = 0; F < Frames; ++F)
			{
				for (size_t i = 0; i < G.Members.size(); ++i)
				{
					FMember& M = *G.Members[i];
					if (M.Heading || M.bDone) continue;
					M.Heading = Pick(M);
					if (M.Heading)
						Visits.emplace_back(F, static_cast<INT>(i), IndexOf(G, M.Heading));
					else
						M.bDone = 1;
				}
				for (auto& Ptr : G.Members)
				{
					FMember& M = *Ptr;
					if (!M.Heading) continue;
					const FVector To = FVector(M.Heading->Location.X, M.Heading->Location.Y, 0.f) - M.Host.Pawn;
					const FLOAT Left = To.Size();
					M.Host.Pawn += Left <= SpreadPace * SpreadStep ? To : To * (SpreadPace * SpreadStep / Left);
					if (Left > SpreadArrived) continue;
					// There: what lies about the place counts as searched, and the NPC is free again.
					M.Search->AddVisitedPoint(M.Host.Pawn);
					M.Search->MarkSearchedNear(M.Host.Pawn);
					M.Heading = nullptr;
				}
				G.Time += SpreadStep;
			}
			return Visits;
		}

		std::vector<AESearchPoint*> Made;
	};

	TEST_F(SearchSpreadScenarioTest, TheGroupSpreadsOverThePointsNearestTheEnemyFirstAndSearchesEachOnce)
	{
		FGroup G;
		Build(G);
		StartSearch(G);
		const std::vector<FVisit> Visits = Run(G, 200);

		// The first round: three members, three points, in order of their way to the enemy.
		ASSERT_GE(Visits.size(), 3u);
		EXPECT_EQ(Visits[0], FVisit(0, 0, 2)) << "(900, 100) lies next to where the enemy was seen";
		EXPECT_EQ(Visits[1], FVisit(0, 1, 4));
		EXPECT_EQ(Visits[2], FVisit(0, 2, 3));
		// Every point is searched, none twice, and every member takes its share.
		std::multiset<INT> Searched;
		std::set<INT> Searchers;
		for (const FVisit& V : Visits)
		{
			Searched.insert(std::get<2>(V));
			Searchers.insert(std::get<1>(V));
		}
		EXPECT_EQ(Searched, (std::multiset<INT>{0, 1, 2, 3, 4, 5}));
		EXPECT_EQ(Searchers.size(), 3u);
		for (auto& M : G.Members) EXPECT_TRUE(M->bDone) << "each member found nothing left to search";
		for (AESearchPoint* P : G.Points) EXPECT_GT(P->SearchedUntil, G.Time) << "searched for the next minute";
	}

	TEST_F(SearchSpreadScenarioTest, AMemberJoiningTheSearchKeepsWhatTheGroupSearchedAndANewSearchStartsOver)
	{
		FGroup G;
		Build(G);
		StartSearch(G);
		Run(G, 200);
		FMember& Late = AddMember(G, FVector(600.f, 300.f, 0.f));
		Late.Host.bGroupSearching = 1;
		Late.Search->CollectSearchPoints();
		EXPECT_EQ(Pick(Late), nullptr) << "the group searched everything within the minute";
		// A search of its own, with nobody of the group searching, counts nothing as searched.
		Late.Host.bGroupSearching = 0;
		Late.Search->CollectSearchPoints();
		EXPECT_EQ(IndexOf(G, Pick(Late)), 2);
	}

	TEST_F(SearchSpreadScenarioTest, TheSameStartGivesTheSameSearchFrameForFrame)
	{
		FGroup A, B;
		Build(A);
		Build(B);
		StartSearch(A);
		StartSearch(B);
		const std::vector<FVisit> First = Run(A, 200), Second = Run(B, 200);
		EXPECT_EQ(First, Second);
		EXPECT_EQ(First.size(), 6u);
		for (size_t i = 0; i < A.Members.size(); ++i) EXPECT_EQ(A.Members[i]->Host.Pawn, B.Members[i]->Host.Pawn);
	}
}
