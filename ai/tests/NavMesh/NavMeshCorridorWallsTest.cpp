#include "NavMeshFixture.h"

#include <utility>
#include <vector>

namespace
{
	using navtest::NavMeshTest;

	struct FWall
	{
		INT V0, V1, Triangle, Border;
		bool operator==(const FWall& O) const { return V0 == O.V0 && V1 == O.V1 && Triangle == O.Triangle && Border == O.Border; }
	};
	std::ostream& operator<<(std::ostream& Out, const FWall& W)
	{
		return Out << "{" << W.V0 << "->" << W.V1 << " t" << W.Triangle << (W.Border ? " border" : "") << "}";
	}

	std::vector<FWall> Walls(const UENavMesh& M, std::initializer_list<INT> Triangles)
	{
		TArray<INT> Corridor, Chain;
		for (INT T : Triangles) Corridor.AddItem(T);
		TArray<FNavCorridorEdge> Records;
		M.CollectCorridorWalls(Corridor, Chain, Records);
		EXPECT_EQ(Chain.Num(), Records.Num());
		std::vector<FWall> Out;
		for (INT i = 0; i < Chain.Num(); ++i)
		{
			const FNavCorridorEdge& W = Records(Chain(i));
			Out.push_back({W.V0, W.V1, W.Triangle, W.bBorder});
		}
		return Out;
	}

	TEST_F(NavMeshTest, CorridorWallsBoundTheCorridorAndChainEndToEnd)
	{
		struct FCase
		{
			const char* Name;
			std::initializer_list<INT> Corridor;
			std::vector<FWall> Expected;
		} Cases[] = {
			// Alone, triangle 0 is walled on all three sides: the floor's edge and its two neighbours.
			{"OneTriangle", {0}, {{0, 1, 0, 1}, {1, 4, 0, 0}, {4, 0, 0, 0}}},
			// The whole floor: the edges between consecutive triangles drop out and
			// the outline comes back as one closed run.
			{"WholeFloor", {1, 0, 3, 2}, {{4, 3, 1, 1}, {3, 0, 1, 1}, {0, 1, 0, 1}, {1, 2, 2, 1}, {2, 5, 2, 1}, {5, 4, 3, 1}}},
			// Triangle 0 and 3 are neighbours but not next to each other in the
			// list: their shared edge is a wall, seen from each side, and the
			// chain breaks where no wall continues it.
			{"NeighboursApartInTheList", {0, 1, 3}, {{0, 1, 0, 1}, {1, 4, 0, 0}, {4, 3, 1, 1}, {3, 0, 1, 1}, {1, 5, 3, 0}, {5, 4, 3, 1}, {4, 1, 3, 0}}},
		};
		for (const FCase& C : Cases) EXPECT_EQ(Walls(*Mesh, C.Corridor), C.Expected) << C.Name;
	}

	TEST_F(NavMeshTest, ACutLinkBetweenCorridorNeighboursIsNoWall)
	{
		// The link between 0 and 3 was cut: both see a border there.
		Mesh->Triangles(0).N[1] = -1;
		Mesh->Triangles(3).N[2] = -1;
		const std::vector<FWall> Uncut = Walls(*Mesh, {0, 3});
		EXPECT_EQ(Uncut.size(), 6u) << "without the cut list both halves of the cut edge are walls";
		Mesh->LinkCuts.AddItem(3);
		Mesh->LinkCuts.AddItem(0);
		const std::vector<FWall> Cut = Walls(*Mesh, {0, 3});
		EXPECT_EQ(Cut, (std::vector<FWall>{{0, 1, 0, 1}, {1, 5, 3, 0}, {5, 4, 3, 1}, {4, 0, 0, 0}}));
		// A cut pair that names triangles not next to each other in the corridor excuses nothing.
		EXPECT_EQ(Walls(*Mesh, {0, 1, 3}).size(), 7u);
	}

	TEST_F(NavMeshTest, CorridorWallsIgnoreTrianglesTheMeshDoesNotHave)
	{
		EXPECT_EQ(Walls(*Mesh, {0, 99, -1}), (std::vector<FWall>{{0, 1, 0, 1}, {1, 4, 0, 0}, {4, 0, 0, 0}}));
	}

	TEST_F(NavMeshTest, BorderWallLengthCountsOnlyTheOutline)
	{
		TArray<INT> Corridor, Chain;
		Corridor.AddItem(0);
		TArray<FNavCorridorEdge> Records;
		Mesh->CollectCorridorWalls(Corridor, Chain, Records);
		EXPECT_FLOAT_EQ(Mesh->GetBorderWallLength(Chain, Records), 100.f);
		Mesh->Vertices(1).Z = 100.f; // the length is measured in 3D
		EXPECT_NEAR(Mesh->GetBorderWallLength(Chain, Records), 141.42136f, 1e-3f);
	}

	TEST(NavMeshEdges, IntersectEdges2DGivesTheFractionsAlongBoth)
	{
		struct FCase
		{
			const char* Name;
			FVector A0, A1, B0, B1;
			UBOOL Expected;
			FLOAT S, T;
		} Cases[] = {
			{"Cross", FVector(0, 0, 0), FVector(10, 0, 5), FVector(2, -4, 0), FVector(2, 4, 0), 1, 0.2f, 0.5f},
			{"BeyondBothEnds", FVector(0, 0, 0), FVector(1, 0, 0), FVector(4, 1, 0), FVector(4, 3, 0), 1, 4.f, -0.5f},
			{"Parallel", FVector(0, 0, 0), FVector(10, 0, 0), FVector(0, 5, 0), FVector(10, 5, 0), 0, 0.f, 0.f},
			{"NearlyParallel", FVector(0, 0, 0), FVector(10, 0, 0), FVector(0, 5, 0), FVector(10, 5.00009f, 0), 0, 0.f, 0.f},
			// The numerator of s is 1 here (det 4): taken as no crossing.
			{"NumeratorOne", FVector(0, 0, 0), FVector(4, 0, 0), FVector(1, -1, 0), FVector(1, 0, 0), 0, 0.f, 0.f},
			{"NumeratorTwo", FVector(0, 0, 0), FVector(4, 0, 0), FVector(2, -1, 0), FVector(2, 0, 0), 1, 0.5f, 1.f},
		};
		for (const FCase& C : Cases)
		{
			const FVector Points[4] = {C.A0, C.A1, C.B0, C.B1};
			const INT A[2] = {0, 1}, B[2] = {2, 3};
			FLOAT S = -7.f, T = -7.f;
			EXPECT_EQ(UENavMesh::IntersectEdges2D(A, S, B, T, Points), C.Expected) << C.Name;
			if (!C.Expected) continue;
			EXPECT_NEAR(S, C.S, 1e-5f) << C.Name;
			EXPECT_NEAR(T, C.T, 1e-5f) << C.Name;
		}
	}

	TEST(NavMeshEdges, EdgeQuarterPointStartsFromTheEndOnTheEdge)
	{
		const FVector E[2] = {FVector(0, 0, 0), FVector(0, 100, 0)};
		const FVector Touching[2] = {FVector(0, 100, 0), FVector(40, 100, 0)};
		const FVector Away[2] = {FVector(40, 0, 0), FVector(0, 0, 0)};
		FVector Q;
		UENavMesh::GetEdgeQuarterPoint(Q, E, Touching);
		EXPECT_EQ(Q, FVector(10, 100, 0));
		UENavMesh::GetEdgeQuarterPoint(Q, E, Away);
		EXPECT_EQ(Q, FVector(10, 0, 0));
	}
}
