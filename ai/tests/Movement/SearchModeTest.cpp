#include "WalkWorld.h"

#include <algorithm>
#include <vector>

namespace
{
	using walktest::WalkTest;

	// A floor of 10 x 3 squares; the NPC walks from its west end to its east end along the middle row.
	class SearchModeTest : public WalkTest
	{
	protected:
		void SetUp() override
		{
			WalkTest::SetUp();
			MakeFloor({});
			Npc->Location = FVector(50.f, 150.f, 87.5f);
		}
		void MakeFloor(const std::set<std::pair<INT, INT>>& Holes)
		{
			delete Mesh;
			UseMesh(10, 3, Holes);
			// Nothing on the floor sees anything: only the watched triangles themselves are dear to leave.
			Mesh->CoverTable = static_cast<BYTE*>(appMalloc(Mesh->TableSize, TEXT("UECoverTable")));
			for (INT i = 0; i < Mesh->TableSize; ++i) Mesh->CoverTable[i] = 0;
		}
		static INT Square(INT i, INT j) { return j * 10 + i; }
		// The corridor the first frame of the walk searches.
		std::vector<INT> Corridor(const FMoveRequest& Request)
		{
			Mover->PathTriangles.Empty();
			Mover->PathFlags = PF_SearchNeeded;
			Mover->GoalTriangle = -1;
			Mover->MoveToPoint(Request);
			return std::vector<INT>(Mover->PathTriangles.GetData(), Mover->PathTriangles.GetData() + Mover->PathTriangles.Num());
		}
		static UBOOL Crosses(const std::vector<INT>& Corridor, const TArray<INT>& Set)
		{
			for (INT t : Corridor)
				if (Set.FindItemIndex(t) >= 0) return 1;
			return 0;
		}
	};

	TEST_F(SearchModeTest, EachWalkKeepsOutOfItsOwnTriangles)
	{
		// The two triangles of the middle row's square 5, and the enemy standing on it.
		TArray<INT> Middle;
		Middle.AddItem(2 * Square(5, 1));
		Middle.AddItem(2 * Square(5, 1) + 1);
		Host.bEnemyKnown = 1;
		Host.EnemyAt = FVector(560.f, 150.f, 0.f);
		TArray<INT> Corners;
		Mover->GetCorridorCorners(Corners);
		ASSERT_GE(Corners.Num(), 2);
		EXPECT_EQ(Corners(0), 2 * Square(5, 1)) << "the enemy's own triangle first";
		for (INT i = 1; i < Corners.Num(); ++i)
		{
			const FNavTriangle& T = Mesh->Triangles(Corners(0));
			EXPECT_TRUE(T.N[0] == Corners(i) || T.N[1] == Corners(i) || T.N[2] == Corners(i)) << "then its neighbours";
		}

		FMoveRequest Request;
		Request.Destination = FVector(950.f, 150.f, 0.f);
		Request.MoveKind = MK_Walk;
		// An avoid-marked walk with nothing marked takes the plain way, straight through the middle.
		Request.bAvoidMarked = 1;
		const std::vector<INT> Plain = Corridor(Request);
		ASSERT_FALSE(Plain.empty());
		EXPECT_TRUE(Crosses(Plain, Middle));

		Mover->AvoidTriangles = Middle;
		const std::vector<INT> Avoiding = Corridor(Request);
		ASSERT_FALSE(Avoiding.empty());
		EXPECT_FALSE(Crosses(Avoiding, Middle)) << "the marked triangles are walked round";

		FMoveRequest Hidden = Request;
		Hidden.bAvoidMarked = 0;
		Hidden.bHidden = 1;
		const std::vector<INT> Way = Corridor(Hidden);
		ASSERT_FALSE(Way.empty());
		EXPECT_FALSE(Crosses(Way, Corners)) << "the enemy's triangles are walked round";
		EXPECT_EQ(Way.back(), Mover->GoalTriangle);
		EXPECT_EQ(Mesh->ThreatTriangles.Num(), Corners.Num()) << "the hidden search watches from them";

		// A set walk goes straight where it can, and keeps out of the set where it must search.
		FMoveRequest Set = Request;
		Set.bAvoidMarked = 0;
		Set.bSetSearch = 1;
		EXPECT_TRUE(Corridor(Set).empty()) << "the straight way is open";
		MakeFloor({{3, 1}});
		Corners.Empty();
		Mover->GetCorridorCorners(Corners);
		Mover->AvoidTriangles.Empty();
		const std::vector<INT> Around = Corridor(Request);
		ASSERT_FALSE(Around.empty());
		EXPECT_TRUE(Crosses(Around, Corners)) << "the plain way round the hole comes back to the middle";
		const std::vector<INT> SetWay = Corridor(Set);
		ASSERT_FALSE(SetWay.empty());
		EXPECT_FALSE(Crosses(SetWay, Corners));
	}

	TEST_F(SearchModeTest, WithoutAnEnemyAHiddenWalkSearchesThePlainWay)
	{
		FMoveRequest Request;
		Request.Destination = FVector(950.f, 150.f, 0.f);
		Request.MoveKind = MK_Walk;
		Request.bHidden = 1;
		const std::vector<INT> Way = Corridor(Request);
		ASSERT_FALSE(Way.empty()) << "a hidden walk never takes the straight line, but it still walks";
		TArray<INT> Corners;
		Mover->GetCorridorCorners(Corners);
		EXPECT_EQ(Corners.Num(), 0);
	}
}
