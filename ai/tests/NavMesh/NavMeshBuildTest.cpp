/*
 * Builds a small corridor mesh against a world of boxes and checks what the build derives from it:
 * door links, areas, boundary edges, the second triangle set and the further tables. The fixture
 * flags the mesh for rebuilding and hands it to Build together with the world, which answers line
 * checks, counts them and collects reports. Tests then change the mesh or the world and build
 * again, or call one stage directly. Build acts when the rebuild flag is set or a door link has
 * lost its door, so a test that changes anything else must set the flag itself.
 */
#include "NavBoxWorld.h"
#include "NavMeshFixture.h"

#include "ReferenceArchives.h"

#include "engine/Level/Actor.h"

namespace
{
	using navtest::Items;

	// A corridor of three squares (FillGrid 3 x 1) whose middle square is a
	// door: its two triangles (2 and 3) are door triangles, and a door actor's
	// box stands on their shared diagonal.
	class NavMeshDoor : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			Mesh = navtest::NewMesh();
			navtest::FillGrid(*Mesh, 3, 1);
			Door = static_cast<AActor*>(UObject::ConstructObject(AActor::StaticClass(), GTransientPackage));
			Mesh->Triangles(2).Flags = Mesh->Triangles(3).Flags = NTF_Slow;
			Mesh->bNeedsRebuild = 1;
			// The box is centred on (150, 50), the middle of the door square, so a line between
			// its two triangles meets it.
			World.AddSolid(FVector(140, 40, 20), FVector(160, 60, 80), Door);
			// Standing in the way is not enough: the world also has to list the actor as a door.
			World.Doors.push_back(Door);
		}
		void TearDown() override { delete Mesh; }

		UENavMesh* Mesh = nullptr;
		AActor* Door = nullptr;
		navtest::FBoxWorld World;
	};

	TEST_F(NavMeshDoor, ADoorPairFindsItsDoorAndSeparatesTwoAreas)
	{
		ASSERT_EQ(Mesh->Build(World), 1);
		ASSERT_EQ(Mesh->DoorLinks.Num(), 1);
		EXPECT_EQ(Mesh->DoorLinks(0).Door, Door);
		EXPECT_EQ(Mesh->DoorLinks(0).TriangleA, 2);
		EXPECT_EQ(Mesh->DoorLinks(0).TriangleB, 3);
		ASSERT_EQ(Mesh->Areas.Num(), 2);
		// Triangles 4 and 5 form the area on one side of the door, 0, 1 and 3 the one on the
		// other. Triangle 2 is in neither Triangles list, just an extra of the first area.
		EXPECT_EQ(Items(Mesh->Areas(0).Triangles), (std::vector<INT>{5, 4}));
		EXPECT_EQ(Items(Mesh->Areas(0).Extra), (std::vector<INT>{2}));
		EXPECT_EQ(Items(Mesh->Areas(1).Triangles), (std::vector<INT>{3, 0, 1})) << "the door's partner joins the far side";
		EXPECT_EQ(Mesh->InSameArea(0, 4), 0);
		// Triangle 2 counts as sharing an area with triangle 0 although it is listed as an extra
		// of the other side.
		EXPECT_EQ(Mesh->InSameArea(0, 2), 1);
		EXPECT_EQ(Mesh->GetCoverValue(0, 4), 0) << "triangles of different areas never see each other";
		EXPECT_TRUE(World.Reports.empty());
		EXPECT_EQ(Mesh->bNeedsRebuild, 0);
		EXPECT_EQ(Items(Mesh->AltEdges), Items(Mesh->Edges)) << "without switches the second set is the first";
		EXPECT_EQ(Mesh->AltTriangles.Num(), Mesh->Triangles.Num());
		for (INT t = 0; t < 6; ++t) EXPECT_NE(Mesh->Triangles(t).Zone, 255) << "zones are known after a build";
	}

	TEST_F(NavMeshDoor, ADoorPairWithoutADoorIsReportedAndStaysUnlinked)
	{
		// The door is still in World.Doors, but without its box no line can hit it. The build
		// succeeds all the same, as a missing door is reported and not treated as a failure.
		World.Solids.clear();
		ASSERT_EQ(Mesh->Build(World), 1);
		EXPECT_EQ(Mesh->DoorLinks.Num(), 0);
		ASSERT_EQ(World.Reports.size(), 1u);
		EXPECT_NE(World.Reports[0].find(u"Did not find Door for triangles (2,3)"), std::u16string::npos);
		// A door triangle alone has no partner to pair with.
		Mesh->Triangles(3).Flags = 0;
		Mesh->bNeedsRebuild = 1;
		World.Reports.clear();
		EXPECT_EQ(Mesh->BuildDoorLinks(World, 0), 0);
		ASSERT_EQ(World.Reports.size(), 1u);
		EXPECT_NE(World.Reports[0].find(u"Did not find adjacent door triangle for door triangle (2)"), std::u16string::npos);
		// The second argument silences the reports; the result stays 0.
		EXPECT_EQ(Mesh->BuildDoorLinks(World, 1), 0);
		EXPECT_EQ(World.Reports.size(), 1u) << "a quiet pass reports nothing";
	}

	TEST_F(NavMeshDoor, AHitActorNamingTheDoorLeadsToIt)
	{
		AActor* Frame = static_cast<AActor*>(UObject::ConstructObject(AActor::StaticClass(), GTransientPackage));
		// The line now hits the frame, which is not listed as a door itself; the pair in
		// World.Links leads on from it to the door.
		World.Solids[0].Actor = Frame;
		World.Links.push_back({Frame, Door});
		EXPECT_EQ(Mesh->BuildDoorLinks(World, 0), 1);
		ASSERT_EQ(Mesh->DoorLinks.Num(), 1);
		EXPECT_EQ(Mesh->DoorLinks(0).Door, Door);
	}

	TEST_F(NavMeshDoor, AMeshWithoutDoorsGetsOneAreaAndAnInfoPointSplitsIt)
	{
		Mesh->Triangles(2).Flags = Mesh->Triangles(3).Flags = 0;
		ASSERT_EQ(Mesh->Build(World), 1);
		ASSERT_EQ(Mesh->Areas.Num(), 1);
		EXPECT_EQ(Items(Mesh->Areas(0).Triangles), (std::vector<INT>{0, 1, 2, 3, 4, 5}));
		EXPECT_EQ(Mesh->Areas(0).Extra.Num(), 0);

		World.SeparatorPoints.AddItem(FVector(170.f, 20.f, 50.f)); // above triangle 2
		// Areas can be computed again on their own after a build. The point cuts the corridor at
		// triangle 2, which becomes an extra just as a door's triangle does.
		Mesh->ComputeAreas(World);
		EXPECT_EQ(Mesh->Areas.Num(), 2);
		EXPECT_EQ(Items(Mesh->Areas(0).Extra), (std::vector<INT>{2}));
	}

	TEST_F(NavMeshDoor, ABuiltMeshIsLeftAloneUntilItsDoorsChange)
	{
		ASSERT_EQ(Mesh->Build(World), 1);
		const std::vector<INT> Boundaries = Items(Mesh->FlagBoundaryEdges);
		// The flag changes without a request to rebuild, so the boundary edges show whether a
		// build really ran: they stay the same after the second Build and differ after the third.
		Mesh->Triangles(0).Flags = NTF_Avoided;
		const INT Checks = World.LineChecks;
		EXPECT_EQ(Mesh->Build(World), 1);
		EXPECT_EQ(World.LineChecks, Checks) << "nothing to do";
		EXPECT_EQ(Items(Mesh->FlagBoundaryEdges), Boundaries);
		// A link without its door is invalid, and that alone makes Build run again although
		// bNeedsRebuild is 0.
		Mesh->DoorLinks(0).Door = nullptr;
		EXPECT_EQ(Mesh->AreDoorLinksValid(), 0);
		EXPECT_EQ(Mesh->Build(World), 1);
		EXPECT_GT(World.LineChecks, Checks);
		EXPECT_NE(Items(Mesh->FlagBoundaryEdges), Boundaries);
	}

	TEST_F(NavMeshDoor, TwoBuildsOfOneMeshWriteTheSameBytes)
	{
		// Each call builds a new mesh from the same input, so content that depended on memory left
		// over from before could show up as a difference.
		auto BuiltBytes = [&] {
			UENavMesh* M = navtest::NewMesh();
			navtest::FillGrid(*M, 3, 1);
			M->Triangles(2).Flags = M->Triangles(3).Flags = NTF_Slow;
			M->bNeedsRebuild = 1;
			M->Build(World);
			TArray<BYTE> Bytes;
			coretest::FRefTable Refs;
			coretest::FRefWriter Writer(Bytes, Refs);
			M->Serialize(Writer);
			delete M;
			return std::vector<BYTE>(Bytes.GetData(), Bytes.GetData() + Bytes.Num());
		};
		const std::vector<BYTE> First = BuiltBytes();
		EXPECT_EQ(BuiltBytes(), First);
		// Two empty outputs would be equal as well, so the size is checked too.
		EXPECT_GT(First.size(), 100u);
	}

	TEST_F(NavMeshDoor, MeshesPastTheIndexLimitsAreRefusedWithAReport)
	{
		while (Mesh->Vertices.Num() <= UENavMesh::MAX_VERTICES) Mesh->Vertices.AddItem(FVector(0, 0, 0));
		EXPECT_EQ(Mesh->Build(World), 0);
		ASSERT_EQ(World.Reports.size(), 1u);
		EXPECT_EQ(Mesh->bNeedsRebuild, 1) << "a refused mesh still needs its build";
		EXPECT_EQ(Mesh->Areas.Num(), 0);
		Mesh->Vertices.Remove(8, Mesh->Vertices.Num() - 8);
		// The grid has 4 x 2 = 8 vertices, numbered 0 to 7, so 8 is the first index without a
		// vertex.
		Mesh->Triangles(5).V[2] = 8;
		EXPECT_EQ(Mesh->Build(World), 0) << "a triangle naming a missing vertex";
	}

	TEST_F(NavMeshDoor, MoreMaskRecordsThanMaskBitsAreReported)
	{
		// The mask has 32 bits, so 33 records are one too many. They are reported, yet the build
		// goes through.
		for (INT i = 0; i < 33; ++i) Mesh->MaskEntries.AddItem(FNavMaskEntry());
		EXPECT_EQ(Mesh->Build(World), 1);
		ASSERT_EQ(World.Reports.size(), 1u);
		EXPECT_NE(World.Reports[0].find(u"33 mask records"), std::u16string::npos);
	}

	TEST_F(NavMeshDoor, FurtherTablesFollowANewTriangleCount)
	{
		// Stored with the tables of a mesh of two triangles fewer.
		Mesh->bHasNavTables = 1;
		Mesh->TableSize = UENavMesh::TableBytesFor(4);
		BYTE* Old = static_cast<BYTE*>(appMalloc(Mesh->TableSize, TEXT("UENavTable")));
		Mesh->NavTables.AddItem(Old);
		ASSERT_EQ(Mesh->Build(World), 1);
		// Six triangles make 36 pairs, which at two bits each take 72 bits, or nine bytes.
		EXPECT_EQ(Mesh->TableSize, 9);
		TArray<BYTE> Bytes;
		coretest::FRefTable Refs;
		coretest::FRefWriter Writer(Bytes, Refs);
		Mesh->Serialize(Writer);
		UENavMesh* Back = navtest::NewMesh();
		coretest::FRefReader Reader(Bytes, Refs);
		Back->Serialize(Reader);
		EXPECT_FALSE(Reader.IsError());
		EXPECT_EQ(Back->NavTables.Num(), 1);
		// Index 8 is the last of the nine bytes, so the stored table itself must have followed the
		// new size, not just TableSize.
		EXPECT_EQ(Back->NavTables(0)[8], 0xFF);
		delete Back;
	}
}
