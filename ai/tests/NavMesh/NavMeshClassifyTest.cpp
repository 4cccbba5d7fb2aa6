/*
 * Checks how the mesh judges its surroundings by line checks against boxes: first the flags each
 * outline edge gets from what stands beside it, then the value stored for how well two triangles
 * see each other. The edge tests place boxes next to one side of a square floor, classify again
 * and read that side's record of two vertices and its flags. The cover tests put a wall between
 * two separate triangles and rebuild the table. In both, the fixture keeps mesh and world
 * together, and a test changes the world between passes.
 */
#include "NavBoxWorld.h"
#include "NavMeshFixture.h"

namespace
{
	// A 400 x 400 square of floor (two triangles, z = 0) on a slab of ground,
	// with something beside its edge along y = 0, which faces -Y.
	class NavMeshClassify : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			Mesh = navtest::NewMesh();
			for (const FVector& P : {FVector(0, 0, 0), FVector(400, 0, 0), FVector(400, 400, 0), FVector(0, 400, 0)}) Mesh->Vertices.AddItem(P);
			// The last three arguments are the neighbours across the three sides, -1 for none. The
			// triangles name each other across their shared diagonal, so just the four outer sides
			// are left as outline.
			Mesh->Triangles.AddItem(navtest::MakeTriangle(*Mesh, 0, 1, 2, -1, -1, 1));
			Mesh->Triangles.AddItem(navtest::MakeTriangle(*Mesh, 0, 2, 3, 0, -1, -1));
			Mesh->BuildBorderEdges(Mesh->Triangles);
			// The top of the slab is level with the floor at z = 0, so there is ground under the
			// square and none beyond its edges.
			World.AddSolid(FVector(0, 0, -20), FVector(400, 400, 0));
		}
		void TearDown() override { delete Mesh; }

		// The flags the classification gives the edge from vertex 0 to vertex 1.
		INT FrontFlags()
		{
			Mesh->ClassifyBorderEdges(World);
			for (INT e = 0; e + 2 < Mesh->Edges.Num(); e += 3)
				if (Mesh->Edges(e) == 0 && Mesh->Edges(e + 1) == 1) return Mesh->Edges(e + 2);
			// No expected flags equal -1, so the caller's own check fails too.
			ADD_FAILURE() << "the front edge has no record";
			return -1;
		}
		// The wall runs from X = -1000 to 1400, well past both ends of the 400 unit edge, so
		// checks near the corners or at a slant still meet it. Away is the gap between the edge
		// and its face.
		void Wall(FLOAT Height, FLOAT Away = 30.f) { World.AddSolid(FVector(-1000, -Away - 50, -20), FVector(1400, -Away, Height)); }

		UENavMesh* Mesh = nullptr;
		navtest::FBoxWorld World;
	};

	TEST_F(NavMeshClassify, WhatStandsBesideTheEdgeDecidesItsFlags)
	{
		// The flags are sums of bits: 14 is 2 + 4 + 8 and 66 is 2 + 64. Ten more units of height,
		// from 120 to 130, add the 64.
		struct { FLOAT Height; INT Flags; const char* What; } Cases[] = {
			{200.f, 14, "a straight wall higher than a man, its hits all at one distance"},
			{120.f, 2, "a balustrade"},
			{130.f, 66, "a wall reaching the chest"},
			{60.f, 1, "a low step is not a wall at the waist"},
		};
		for (const auto& C : Cases)
		{
			// Solid 0 is the ground; cutting the list to one entry removes the wall of the case
			// before.
			World.Solids.resize(1);
			Wall(C.Height);
			EXPECT_EQ(FrontFlags(), C.Flags) << C.What;
		}
		World.Solids.resize(1);
		EXPECT_EQ(FrontFlags(), 16) << "nothing beside and no floor below beyond: a drop";
		World.AddSolid(FVector(-1000, -200, -100), FVector(1400, 0, -60));
		EXPECT_EQ(FrontFlags(), 1) << "floor within reach below beyond the edge: an opening";
	}

	TEST_F(NavMeshClassify, AWallWithAnOverhangAndAWallOfUnevenDepth)
	{
		Wall(200.f);
		// The box reaches from Y = -40 to 30 and so hangs over the edge at Y = 0. It adds 32 and,
		// although the wall is as high as before, 4 and 8 are gone.
		World.AddSolid(FVector(-1000, -40, 160), FVector(1400, 30, 170));
		EXPECT_EQ(FrontFlags(), 34) << "a roof above the edge";
		World.Solids.resize(1);
		// Flush at the sample points' heights up to 110, set back higher up.
		World.AddSolid(FVector(-1000, -60, -20), FVector(1400, -10, 120));
		// The upper part stands 50 units further back than the lower. The hits no longer share one
		// distance, which takes the 8 from 14 and leaves 6.
		World.AddSolid(FVector(-1000, -90, 120), FVector(1400, -60, 200));
		EXPECT_EQ(FrontFlags(), 6) << "a wall all the way up, not flat";
	}

	TEST_F(NavMeshClassify, DoorEdgesGetTheirBitAndAnOpenOutlineEndsUnbent)
	{
		Wall(200.f);
		FNavDoorLink Link;
		Link.TriangleA = -1;
		// Triangle 0 owns the front edge, and being named on either side of a link is enough:
		// TriangleA matches nothing here.
		Link.TriangleB = 0;
		Mesh->DoorLinks.AddItem(Link);
		EXPECT_EQ(FrontFlags(), 14 + 0x80);
		// An outline that does not close: its loose ends have no neighbours to bend towards.
		Mesh->BorderEdgesCopy.Empty();
		// The classification reads its edges from this list, so one pair of vertices gives exactly
		// one record of three numbers.
		Mesh->BorderEdgesCopy.AddItem(0);
		Mesh->BorderEdgesCopy.AddItem(1);
		Mesh->DoorLinks.Empty();
		EXPECT_EQ(FrontFlags(), 14);
		EXPECT_EQ(Mesh->Edges.Num(), 3);
	}

	TEST_F(NavMeshClassify, EveryOutlineEdgeGetsOneRecordInOutlineOrder)
	{
		Mesh->ClassifyBorderEdges(World);
		ASSERT_EQ(Mesh->Edges.Num(), Mesh->BorderEdgesCopy.Num() / 2 * 3);
		for (INT e = 0; e < Mesh->BorderEdgesCopy.Num() / 2; ++e)
		{
			EXPECT_EQ(Mesh->Edges(3 * e), Mesh->BorderEdgesCopy(2 * e));
			EXPECT_EQ(Mesh->Edges(3 * e + 1), Mesh->BorderEdgesCopy(2 * e + 1));
			// With nothing beside the square and no floor beyond it, each side is a drop.
			EXPECT_EQ(Mesh->Edges(3 * e + 2), 16);
		}
	}

	// Two triangles far apart on one floor, with a wall between them.
	class NavMeshCover : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			Mesh = navtest::NewMesh();
			for (const FVector& P : {FVector(0, 0, 0), FVector(200, 0, 0), FVector(0, 200, 0), FVector(800, 0, 0), FVector(1000, 0, 0),
					 FVector(800, 200, 0)})
				Mesh->Vertices.AddItem(P);
			Mesh->Triangles.AddItem(navtest::MakeTriangle(*Mesh, 0, 1, 2, -1, -1, -1));
			Mesh->Triangles.AddItem(navtest::MakeTriangle(*Mesh, 3, 4, 5, -1, -1, -1));
		}
		void TearDown() override { delete Mesh; }

		INT Build()
		{
			appFree(Mesh->CoverTable);
			// The old table is freed and allocated anew on each call, so a test can change the
			// world or the number of triangles and simply build again.
			Mesh->CoverTable = nullptr;
			Mesh->AllocCoverTable();
			Mesh->BuildCoverInfos(World);
			for (INT t = 0; t < Mesh->Triangles.Num(); ++t) EXPECT_EQ(Mesh->GetCoverValue(t, t), 2);
			EXPECT_EQ(Mesh->GetCoverValue(0, 1), Mesh->GetCoverValue(1, 0)) << "the table is symmetric";
			return Mesh->GetCoverValue(0, 1);
		}

		UENavMesh* Mesh = nullptr;
		navtest::FBoxWorld World;
	};

	TEST_F(NavMeshCover, TheWallBetweenDecidesHowWellTwoTrianglesSeeEachOther)
	{
		// The value is 2 when both lines between the triangles pass, 1 when just the higher one
		// does and 0 when neither does.
		EXPECT_EQ(Build(), 2);
		World.AddSolid(FVector(450, -1000, 0), FVector(500, 1000, 150));
		EXPECT_EQ(Build(), 1) << "low cover: the line at 175 passes, the one at 110 does not";
		World.Solids.clear();
		World.AddSolid(FVector(450, -1000, 0), FVector(500, 1000, 200));
		EXPECT_EQ(Build(), 0);
	}

	TEST_F(NavMeshCover, TrianglesOfDifferentAreasNeverLookAndOneTriangleSeesItself)
	{
		for (INT a = 0; a < 2; ++a)
		{
			FNavArea Area;
			Area.Triangles.AddItem(a);
			Mesh->Areas.AddItem(Area);
		}
		EXPECT_EQ(Build(), 0);
		// The areas settle the answer before the world is asked. The count runs from the start of
		// the test, so this has to follow the first build.
		EXPECT_EQ(World.LineChecks, 0);
		Mesh->Triangles.Remove(1);
		Mesh->Areas.Empty();
		Build();
		EXPECT_EQ(Mesh->TableSize, 1);
		// Each pair takes two bits; the lowest two hold triangle 0 against itself.
		EXPECT_EQ(Mesh->CoverTable[0] & 3, 2);
	}

	TEST_F(NavMeshCover, ProgressIsToldAtMostThreeTimesBetweenStartAndEnd)
	{
		struct FCounting : navtest::FBoxWorld
		{
			std::vector<INT> Done;
			void Progress(const FString& Text, INT D, INT Total) override
			{
				EXPECT_EQ(std::u16string(*Text), u"Building Cover Infos");
				EXPECT_EQ(Total, 100);
				Done.push_back(D);
			}
		} Counting;
		// Eight more triangles make ten, each with three vertices of its own: triangle 2 uses 6, 7
		// and 8.
		for (INT t = 2; t < 10; ++t)
		{
			Mesh->Vertices.AddItem(FVector(2000.f * t, 0, 0));
			Mesh->Vertices.AddItem(FVector(2000.f * t + 100, 0, 0));
			Mesh->Vertices.AddItem(FVector(2000.f * t, 100, 0));
			Mesh->Triangles.AddItem(navtest::MakeTriangle(*Mesh, 3 * t, 3 * t + 1, 3 * t + 2, -1, -1, -1));
		}
		Mesh->AllocCoverTable();
		// The table is built here without the fixture's Build, which would pass its own world and
		// not the counting one.
		Mesh->BuildCoverInfos(Counting);
		// Progress comes at the start, just past each quarter of the total (26, 51, 76) and at the
		// end.
		EXPECT_EQ(Counting.Done, (std::vector<INT>{0, 26, 51, 76, 100}));
	}
}
