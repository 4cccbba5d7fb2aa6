/*
 * Drives door switches through a three-square corridor and checks how the mesh reacts: enabled
 * bits, links, outline, classified edges and the calls made on the world. The fixture holds one
 * mesh whose two triangle sets start equal, and two switches that shut and open the same middle
 * square. Most tests call ApplyDoorSwitch themselves and read the order of its effects from
 * World.Events; the last one goes through Build. In this grid square i holds triangles 2i and 2i +
 * 1, with vertices i and i + 1 below and i + 4 and i + 5 above.
 */
#include "NavBoxWorld.h"
#include "NavMeshFixture.h"

#include "engine/Level/Actor.h"

#include <algorithm>

namespace
{
	using navtest::Items;

	// Whether a vertex-pair list (Stride 2) or an edge list (Stride 3) holds the pair (A, B), either way.
	bool HasPair(const TArray<INT>& L, INT Stride, INT A, INT B)
	{
		// The pair is the first two values of a record; at stride 3 the third value, the flag, is
		// never compared.
		for (INT e = 0; e + 1 < L.Num(); e += Stride)
			if ((L(e) == A && L(e + 1) == B) || (L(e) == B && L(e + 1) == A)) return true;
		return false;
	}

	// The 3 x 1 corridor, linked, with its outline and classified edges; the
	// switch shuts its middle square (triangles 2 and 3).
	class NavMeshSwitch : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			Mesh = navtest::NewMesh();
			navtest::FillGrid(*Mesh, 3, 1);
			Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 1);
			Mesh->ClassifyBorderEdges(World);
			// Copied only after linking and classifying, so that the second set starts with the
			// same links and flags as the first.
			Mesh->AltTriangles = Mesh->Triangles;
			Mesh->AltEdges = Mesh->Edges;
			Shut.Key = FName(TEXT("Shut"));
			for (INT t : {2, 3}) Shut.DisableTriangles.AddItem(t);
			Open.Key = FName(TEXT("Open"));
			for (INT t : {2, 3}) Open.EnableTriangles.AddItem(t);
		}
		void TearDown() override { delete Mesh; }
		AActor* NewActor() { return static_cast<AActor*>(UObject::ConstructObject(AActor::StaticClass(), GTransientPackage)); }

		UENavMesh* Mesh = nullptr;
		navtest::FBoxWorld World;
		FNavDoorSwitch Shut, Open;
	};

	// Without triangles 2 and 3 the corridor falls into two squares. Each has four outline edges,
	// so eight edges make 16 values in BorderEdges (two per edge) and 24 in Edges (three per
	// edge).
	TEST_F(NavMeshSwitch, ShuttingASquareCutsItsLinksAndRedrawsTheOutline)
	{
		Mesh->ApplyDoorSwitch(Shut, 0, World);
		for (INT t : {2, 3})
		{
			EXPECT_EQ(Mesh->Triangles(t).bEnabled, 0);
			EXPECT_EQ(Mesh->AltTriangles(t).bEnabled, 0);
			for (INT k = 0; k < 3; ++k) EXPECT_EQ(Mesh->Triangles(t).N[k], -1) << t;
		}
		// The enabled neighbours lose their side too: slot 1 of triangle 0 is the edge (1, 5) to
		// 3, and slot 2 of triangle 5 is the edge (6, 2) to 2.
		EXPECT_EQ(Mesh->Triangles(0).N[1], -1);
		EXPECT_EQ(Mesh->Triangles(5).N[2], -1);
		EXPECT_EQ(Mesh->BorderEdges.Num(), 16) << "two loops of four edges";
		EXPECT_TRUE(HasPair(Mesh->BorderEdges, 2, 1, 5));
		EXPECT_EQ(Mesh->Edges.Num(), 24);
		// The two sides the shut square leaves open were never classified: no flags.
		std::vector<INT> Flags;
		for (INT e = 2; e < Mesh->Edges.Num(); e += 3) Flags.push_back(Mesh->Edges(e));
		// The open corridor has eight outline edges. Two of them, (1, 2) and (6, 5), belong to the
		// shut square and go; the other six keep the flag they were given in SetUp.
		EXPECT_EQ(std::count(Flags.begin(), Flags.end(), 16), 6);
		EXPECT_EQ(std::count(Flags.begin(), Flags.end(), 0), 2);
		EXPECT_EQ(Mesh->AltEdges.Num(), 24) << "the second set's edges follow";
		EXPECT_TRUE(Shut.SwitchFlags & NSF_Applied);
		EXPECT_EQ(World.Events, (std::vector<std::u16string>{u"replan"}));

		// Opening it again links the full corridor back.
		Mesh->ApplyDoorSwitch(Open, 0, World);
		EXPECT_EQ(Mesh->Triangles(0).N[1], 3);
		EXPECT_EQ(Mesh->AltTriangles(5).N[2], 2);
		EXPECT_FALSE(HasPair(Mesh->BorderEdges, 2, 1, 5));
		EXPECT_FALSE(HasPair(Mesh->Edges, 3, 1, 5));
	}

	// Applying a switch links the triangles again, and that pass has to honour LinkCuts. Disabling
	// 5 proves the relinking ran, since 2 loses its slot 1, while the cut between 0 and 3 still
	// holds in its one direction.
	TEST_F(NavMeshSwitch, CutLinksStayCutAcrossAShuttingSwitch)
	{
		// The cut (0, 3) takes 0 out of 3's links; T0 still leads to 3.
		Mesh->LinkCuts.AddItem(0);
		Mesh->LinkCuts.AddItem(3);
		Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 1);
		FNavDoorSwitch Far;
		Far.DisableTriangles.AddItem(5);
		Mesh->ApplyDoorSwitch(Far, 0, World);
		EXPECT_EQ(Mesh->Triangles(3).N[2], -1);
		EXPECT_EQ(Mesh->Triangles(0).N[1], 3);
		EXPECT_EQ(Mesh->Triangles(2).N[1], -1);
	}

	TEST_F(NavMeshSwitch, TrianglesGetTheirStatesAndBadIndicesAreSkipped)
	{
		FNavDoorSwitch W;
		W.CrouchTriangles.AddItem(1);
		W.BlockTriangles.AddItem(4);
		W.ClearTriangles.AddItem(0);
		Mesh->Triangles(0).Flags = NTF_Avoided;
		// Entries of a switch made for another mesh, and a cut naming no triangle.
		for (INT Bad : {-1, 6, 100000})
			for (TArray<INT>* L : {&W.DisableTriangles, &W.CrouchTriangles, &W.BlockTriangles, &W.ClearTriangles}) L->AddItem(Bad);
		// Read in pairs this is (0, 50) and (50, 0), so the bad index is tried in both places of a
		// cut.
		for (INT Cut : {0, 50, 50, 0}) Mesh->LinkCuts.AddItem(Cut);
		Mesh->ApplyDoorSwitch(W, 0, World);
		EXPECT_EQ(Mesh->Triangles(1).bCrouch, 1);
		EXPECT_EQ(Mesh->AltTriangles(1).bCrouch, 0) << "states beyond enabling touch the first set only";
		EXPECT_EQ(Mesh->Triangles(4).Flags, NTF_Restricted);
		EXPECT_EQ(Mesh->Triangles(0).Flags, 0);
		for (INT t = 0; t < 6; ++t) EXPECT_EQ(Mesh->Triangles(t).bEnabled, 1) << t;
		// The enable list is not in the loop above, so its index past the end gets a pass of its
		// own.
		W.EnableTriangles.AddItem(7);
		Mesh->ApplyDoorSwitch(W, 0, World);
		EXPECT_EQ(Mesh->Triangles(0).N[1], 3);
	}

	TEST_F(NavMeshSwitch, MovesTellDoorsAndPlaceOrGlideTheOtherActors)
	{
		AActor* Door = NewActor();
		AActor* Crate = NewActor();
		World.Doors.push_back(Door);
		FNavSwitchMove DoorMove;
		DoorMove.Actor = Door;
		FNavSwitchMove CrateMove;
		CrateMove.Actor = Crate;
		CrateMove.LocationB = FVector(10, 20, 30);
		CrateMove.RotationB = FRotator(0, 16384, 0);
		Shut.Moves.AddItem(DoorMove);
		Shut.Moves.AddItem(CrateMove);
		Shut.GeometryOff.AddItem(FName(TEXT("Ladder")));
		Shut.GeometryOn.AddItem(FName(TEXT("Pipe")));

		// The second argument makes the switch quiet: the crate is not moved, but the door, the
		// geometry and the replan are still handled, in that order.
		Mesh->ApplyDoorSwitch(Shut, 1, World);
		EXPECT_EQ(Crate->Location, FVector(0, 0, 0)) << "a quiet switch leaves other actors standing";
		EXPECT_EQ(World.Events, (std::vector<std::u16string>{u"door notified", u"Ladder off", u"Pipe on", u"replan"}));

		World.Events.clear();
		Mesh->ApplyDoorSwitch(Shut, 0, World);
		EXPECT_EQ(Crate->Location, FVector(10, 20, 30));
		EXPECT_EQ(Crate->Rotation, FRotator(0, 16384, 0));
		EXPECT_EQ(World.Events.front(), u"door notified") << "a door is told even at its second pose";

		// Moved away again because an actor already at its second pose is skipped, and then no
		// glide would be seen.
		Crate->Location = FVector(0, 0, 0);
		Shut.SwitchFlags |= NSF_SmoothMove;
		World.Events.clear();
		Mesh->ApplyDoorSwitch(Shut, 0, World);
		// Events follow the order of Moves: the door is entry 0, so entry 1 belongs to the crate,
		// or to the ladder when the crate has nothing to do.
		EXPECT_EQ(World.Events[1], u"glide");
		World.Events.clear();
		Mesh->ApplyDoorSwitch(Shut, 0, World);
		EXPECT_EQ(World.Events[1], u"Ladder off") << "an actor at its second pose is not moved again";
	}

	TEST_F(NavMeshSwitch, TheBuildWorksOutEachSwitchsEdgesAndTheAlternateState)
	{
		Mesh->bNeedsRebuild = 1;
		Shut.SwitchFlags = NSF_AltState;
		World.Switches.AddItem(Shut);
		FNavDoorSwitch Other = Open;
		Other.NavMeshActor = NewActor(); // another mesh's switch
		World.Switches.AddItem(Other);
		// A wall along the far side of the middle square's x = 100 edge.
		World.AddSolid(FVector(110, -1000, -50), FVector(130, 1000, 300));
		ASSERT_EQ(Mesh->Build(World), 1);
		EXPECT_GT(World.Switches(0).EdgeChanges.Num(), 0);
		EXPECT_EQ(World.Switches(0).EdgeChanges.Num() % 3, 0);
		EXPECT_EQ(World.Switches(1).EdgeChanges.Num(), 0) << "only the mesh's own switches are worked out";
		for (INT t : {2, 3})
		{
			EXPECT_EQ(Mesh->Triangles(t).bEnabled, 1) << "the first set is restored";
			EXPECT_EQ(Mesh->AltTriangles(t).bEnabled, 0) << "the alternate state has the marked switch applied";
		}
		// The edge (1, 5) lies between triangles 0 and 3 and is an outline edge only while the
		// square is shut. It therefore tells the restored first set from the alternate edges and
		// from the switch's own changes.
		EXPECT_FALSE(HasPair(Mesh->BorderEdges, 2, 1, 5)) << "the outline of the open corridor";
		EXPECT_FALSE(HasPair(Mesh->Edges, 3, 1, 5));
		EXPECT_TRUE(HasPair(Mesh->AltEdges, 3, 1, 5));
		EXPECT_TRUE(HasPair(World.Switches(0).EdgeChanges, 3, 1, 5));
		EXPECT_EQ(Items(Mesh->SavedEdges), Items(Mesh->Edges));
	}
}
