/*
 * Checks the steps that turn loose triangles into a connected mesh: orientation, centroids, links,
 * outline, flag boundaries, degenerate reports, the cover table and zones. The tests spoil or edit
 * the four-triangle floor, run one step and compare whole index lists, so order counts as well as
 * content. Links come before the outline, because an edge is outline where its link slot is -1.
 * Tests that need reports or zones lend the mesh a local world and take it back before they end.
 */
#include "NavBoxWorld.h"
#include "NavMeshFixture.h"

#include <cstring>
#include <vector>

namespace
{
	using navtest::NavMeshTest;

	using navtest::Items;
	// Slot k belongs to the edge from V[k] to V[(k + 1) % 3], so comparing in order also checks
	// which edge a neighbour sits on.
	std::vector<INT> Links(const FNavTriangle& T) { return {T.N[0], T.N[1], T.N[2]}; }

	// 99 is neither a triangle of the floor nor the border value -1, so a slot that linking fails
	// to write shows up.
	void Unlink(UENavMesh& M)
	{
		for (INT t = 0; t < M.Triangles.Num(); ++t)
			for (INT& N : M.Triangles(t).N) N = 99;
	}

	TEST_F(NavMeshTest, OrientationTurnsClockwiseTrianglesAndCentroidsMultiplyByAThird)
	{
		std::swap(Mesh->Triangles(1).V[1], Mesh->Triangles(1).V[2]);
		const FNavTriangle Before = Mesh->Triangles(1);
		Mesh->OrientTriangles();
		// Turning exchanges the first two vertices, so (0, 3, 4) becomes (3, 0, 4) and not the (0,
		// 4, 3) the fixture began with.
		EXPECT_EQ(Mesh->Triangles(1).V[0], Before.V[1]);
		EXPECT_EQ(Mesh->Triangles(1).V[1], Before.V[0]);
		EXPECT_EQ(Mesh->Triangles(0).V[0], 0) << "a counter-clockwise triangle keeps its order";

		// The x values of triangle 0 now add up to exactly 10, which lets the rounding of the
		// multiplication be compared bit for bit; a tolerance would hide the difference.
		Mesh->Vertices(0) = FVector(10.f, 0.f, 0.f);
		Mesh->Vertices(1) = FVector(0.f, 0.f, 0.f);
		Mesh->Vertices(4) = FVector(0.f, 0.f, 0.f);
		Mesh->ComputeCentroids();
		const FLOAT X = Mesh->Triangles(0).Centroid.X;
		EXPECT_EQ(X, 10.f * 0.33333334f);
		EXPECT_NE(X, 10.f / 3.f) << "the sum is multiplied, not divided";
	}

	TEST_F(NavMeshTest, LinksJoinTrianglesByVertexIndices)
	{
		std::vector<std::vector<INT>> Expected;
		for (INT t = 0; t < 4; ++t) Expected.push_back(Links(Mesh->Triangles(t)));
		Unlink(*Mesh);
		EXPECT_EQ(Mesh->LinkTriangles(Mesh->Triangles, 0, 0, 0), 1);
		for (INT t = 0; t < 4; ++t) EXPECT_EQ(Links(Mesh->Triangles(t)), Expected[t]) << t;

		// With disabled triangles left out, the enabled neighbour sees a border
		// and the disabled one gets no links at all; with them let in, the
		// disabled one links to its neighbours, which still see a border.
		Mesh->Triangles(3).bEnabled = 0;
		Mesh->LinkTriangles(Mesh->Triangles, 0, 0, 0);
		EXPECT_EQ(Links(Mesh->Triangles(0)), (std::vector<INT>{-1, -1, 1}));
		EXPECT_EQ(Links(Mesh->Triangles(3)), (std::vector<INT>{-1, -1, -1}));
		// The third argument lets disabled triangles in. Links are then one-sided: 3 names 0, but
		// 0 does not name 3.
		Mesh->LinkTriangles(Mesh->Triangles, 0, 1, 0);
		EXPECT_EQ(Links(Mesh->Triangles(0)), (std::vector<INT>{-1, -1, 1}));
		EXPECT_EQ(Links(Mesh->Triangles(3)), Expected[3]);
	}

	TEST_F(NavMeshTest, ANonManifoldEdgeGoesToTheHigherTriangleAndCutsRemoveOneDirection)
	{
		// A fifth triangle on T0's diagonal (0, 4) takes T0's slot from T1.
		Mesh->Vertices.AddItem(FVector(-50.f, 80.f, 0.f));
		Mesh->Triangles.AddItem(navtest::MakeTriangle(*Mesh, 0, 4, 6, -1, -1, -1));
		Mesh->LinkTriangles(Mesh->Triangles, 0, 0, 0);
		EXPECT_EQ(Mesh->Triangles(0).N[2], 4);

		// Triangle 0 still names the removed triangle 4 until the relinking below.
		Mesh->Triangles.Remove(4);
		Mesh->LinkCuts.AddItem(0);
		Mesh->LinkCuts.AddItem(3);
		Mesh->LinkTriangles(Mesh->Triangles, 0, 0, 1);
		EXPECT_EQ(Links(Mesh->Triangles(3)), (std::vector<INT>{2, -1, -1})) << "the cut takes 0 from 3";
		EXPECT_EQ(Mesh->Triangles(0).N[1], 3) << "0 keeps its link to 3";
		// A cut naming a triangle of another mesh cuts nothing.
		Mesh->LinkCuts(1) = 40;
		EXPECT_EQ(Mesh->LinkTriangles(Mesh->Triangles, 0, 0, 1), 1);
		EXPECT_EQ(Mesh->Triangles(3).N[0], 2);
	}

	TEST_F(NavMeshTest, ADuplicateTriangleStopsTheLinksWithTheImportReport)
	{
		navtest::FBoxWorld World;
		Mesh->World = &World;
		// The copy has the same three vertices as triangle 2, and linking gives up on that with 0.
		// The two values put into BorderEdges would be replaced if the outline were still built.
		Mesh->Triangles.AddItem(Mesh->Triangles(2));
		Mesh->BorderEdges.AddItem(0);
		Mesh->BorderEdges.AddItem(1);
		EXPECT_EQ(Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0), 0);
		ASSERT_EQ(World.Reports.size(), 1u);
		EXPECT_EQ(World.Reports[0].rfind(u"IMPORT PROBLEM!\nThis ASE is not valid!", 0), 0u);
		EXPECT_EQ(Mesh->BorderEdges.Num(), 2) << "no outline is made";

		// One triangle alone keeps whatever links it had.
		Mesh->Triangles.Empty();
		Mesh->Triangles.AddItem(navtest::MakeTriangle(*Mesh, 0, 1, 4, 7, 8, 9));
		EXPECT_EQ(Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0), 1);
		EXPECT_EQ(Links(Mesh->Triangles(0)), (std::vector<INT>{7, 8, 9}));
		// The world is a local of this test while the mesh lives until TearDown, so the pointer
		// must not outlast it.
		Mesh->World = nullptr;
	}

	TEST_F(NavMeshTest, TheOutlineIsOneChainWithTheMeshOnItsLeft)
	{
		Mesh->BuildBorderEdges(Mesh->Triangles);
		EXPECT_EQ(Items(Mesh->BorderEdges), (std::vector<INT>{0, 1, 1, 2, 2, 5, 5, 4, 4, 3, 3, 0}));
		EXPECT_EQ(Items(Mesh->BorderEdgesCopy), Items(Mesh->BorderEdges));

		// Two separate squares make two loops, one after the other.
		navtest::NavMeshTest::TearDown();
		navtest::NavMeshTest::SetUp();
		// Only the links are parted; both squares still use vertices 1 and 4. At vertex 1 the
		// chain could go on to 4 or to 2, and it has to stay with its own square, so (1, 4) closes
		// the first loop and (4, 1) the second.
		Mesh->Triangles(0).N[1] = -1;
		Mesh->Triangles(3).N[2] = -1;
		Mesh->BuildBorderEdges(Mesh->Triangles);
		EXPECT_EQ(Items(Mesh->BorderEdges), (std::vector<INT>{0, 1, 1, 4, 4, 3, 3, 0, 1, 2, 2, 5, 5, 4, 4, 1}));
		// A disabled triangle has no outline of its own.
		Mesh->Triangles(2).bEnabled = Mesh->Triangles(3).bEnabled = 0;
		Mesh->BuildBorderEdges(Mesh->Triangles);
		EXPECT_EQ(Mesh->BorderEdges.Num(), 8);
	}

	TEST_F(NavMeshTest, FlagBoundariesFollowTheOutlineIntoTheBlockingEdges)
	{
		Mesh->BuildBorderEdges(Mesh->Triangles);
		Mesh->Triangles(3).Flags = NTF_Avoided;
		Mesh->BuildFlagBoundaryEdges();
		// T3 meets T2 on (1, 5), then T0 on (1, 4), in T3's own vertex order.
		EXPECT_EQ(Items(Mesh->FlagBoundaryEdges), (std::vector<INT>{1, 5, 1, 4}));
		// The outline comes first, 12 values for six edges, and the two flag boundaries add four.
		// Index 12 is thus the start of (1, 5).
		EXPECT_EQ(Mesh->BlockingEdges.Num(), Mesh->BorderEdges.Num() + 4);
		EXPECT_EQ(Mesh->BlockingEdges(Mesh->BorderEdges.Num()), 1);
	}

	TEST_F(NavMeshTest, OnlyLinesAreReportedAsDegenerate)
	{
		navtest::FBoxWorld World;
		Mesh->World = &World;
		EXPECT_EQ(Mesh->ReportDegenerateTriangles(), 0);
		Mesh->Vertices(4) = FVector(50.f, 0.f, 0.f); // T0 becomes the line 0-1-4
		Mesh->Vertices(3) = Mesh->Vertices(0); // T1 gets two vertices at one place: not a line
		EXPECT_EQ(Mesh->ReportDegenerateTriangles(), 1);
		ASSERT_EQ(World.Reports.size(), 1u);
		EXPECT_NE(World.Reports[0].find(u"Triangle Index 0"), std::u16string::npos);
		Mesh->World = nullptr;
	}

	TEST_F(NavMeshTest, ANewCoverTableReadsNotComputedAndTakesValues)
	{
		Mesh->AllocCoverTable();
		EXPECT_EQ(Mesh->TableSize, 4);
		for (INT r = 0; r < 4; ++r)
			for (INT c = 0; c < 4; ++c) EXPECT_EQ(Mesh->GetCoverValue(r, c), 3);
		// With four triangles the pair is number 2 * 4 + 1 = 9, bits 18 and 19. Pair (2, 2) shares
		// its byte and (1, 2) is its mirror; neither may change.
		Mesh->SetCoverValue(2, 1, 1);
		EXPECT_EQ(Mesh->GetCoverValue(2, 1), 1);
		EXPECT_EQ(Mesh->GetCoverValue(2, 2), 3);
		EXPECT_EQ(Mesh->GetCoverValue(1, 2), 3);
	}

	TEST_F(NavMeshTest, ZonesComeFromTheCentroids)
	{
		navtest::FBoxWorld World;
		// The box starts at x = 100, where triangle 0 has an edge. Its centroid is at x = 66.7, so
		// it stays outside, while those of 2 and 3, at 166.7 and 133.3, fall inside.
		World.Zones.push_back({FVector(100.f, -10.f, -10.f), FVector(300.f, 200.f, 10.f), 3});
		EXPECT_EQ(Mesh->ComputeZones(), 4);
		EXPECT_EQ(Mesh->Triangles(0).Zone, 255) << "without a level no zone is known";
		Mesh->World = &World;
		Mesh->ComputeZones();
		EXPECT_EQ((std::vector<INT>{Mesh->Triangles(0).Zone, Mesh->Triangles(1).Zone, Mesh->Triangles(2).Zone, Mesh->Triangles(3).Zone}),
			(std::vector<INT>{0, 0, 3, 3}));
		Mesh->World = nullptr;
	}
}
