// The first map's navigation mesh as the game finds it in the map's file:
// read back through the loader's checks, laid over the three floors, and
// leading NPCs from room A through the corridor into room B.
#include "FirstMapPlay.h"
#include "MapNavMesh.h"
#include "MapWriter.h"
#include "MapDoor.h"

#include "ai/NavMesh/NavLevelWorld.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavMeshActor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/World/TraceFlags.h"
#include "gameplay/Objects/EBaseDoor.h"
#include "gameplay/Objects/SlidingDoorScript.h"
#include "engine/Level/Level.h"
#include "core/Base/CoreGlobals.h"
#include "core/Package/UnLinker.h"
#include "core/Package/StaticClassRegistry.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{
	using namespace FirstMap;

	// Builds the level and its mesh, saves them to a file and loads the mesh again. BuiltMesh is
	// the one made in memory and Mesh the one read back, and the tests compare the two or query
	// either.
	class FirstMapNavMeshTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// A static, so the classes are registered once per process however many tests use this
			// fixture.
			static const INT Classes = appRegisterStaticClasses();
			ASSERT_GT(Classes, 0);
			// Counts up across the tests in this process, giving NavCheck1, NavCheck2 and so on,
			// so that no test meets the package or file name of an earlier one.
			static INT Run = 0;
			const std::string Name = "NavCheck" + std::to_string(++Run);
			Built = UObject::CreatePackage(nullptr, PackageName);
			FString Error;
			Level = appBuildFirstMapLevel(Built, Error);
			ASSERT_NE(nullptr, Level) << enginetest::Narrow(Error);
			// The mesh is made from the finished level and has to be in the package before the
			// save below, or the file would hold no mesh to load.
			BuiltMesh = appBuildFirstMapNavMesh(Built, Level, Error);
			ASSERT_NE(nullptr, BuiltMesh) << enginetest::Narrow(Error);
			File = Env.Dir / (Name + ".gh3");
			ASSERT_TRUE(appSaveMapPackage(Built, Level, FString(enginetest::Wide(File).c_str()), Error)) << enginetest::Narrow(Error);
			// A package under another name than the built one, so the mesh found in it comes from
			// the file and not from memory.
			UObject* Loaded = UObject::CreatePackage(nullptr, enginetest::Wide(Name).c_str());
			Mesh = Cast<UENavMesh>(appLoadObjectByPath(UENavMesh::StaticClass(), Loaded, NavMeshName, enginetest::Wide(File).c_str(), LOAD_None));
			ASSERT_NE(nullptr, Mesh);
		}

		// The triangle below a point, with the AI's usual exclusions.
		INT Below(const FVector& P) const
		{
			// Stays -1 when no triangle is found, which callers use to tell floor from no floor. Q
			// has to be passed but isn't read.
			INT T = -1;
			FVector Q;
			Mesh->FindTriangle(NAME_None, P, T, Q, -1, 1, 0, NAV_EXCLUDE_USUAL);
			return T;
		}

		enginetest::FEngineEnvironment Env{""};
		std::string File;
		UObject* Built = nullptr;
		ULevel* Level = nullptr;
		UENavMesh* BuiltMesh = nullptr;
		UENavMesh* Mesh = nullptr;
	};
}

TEST_F(FirstMapNavMeshTest, TheStoredMeshIsTheBuiltOneAndWhole)
{
	EXPECT_EQ(Mesh->Version, NAVMESH_VERSION);
	EXPECT_EQ(Mesh->bNeedsRebuild, 0);
	FString Why;
	EXPECT_TRUE(Mesh->IsConsistent(&Why)) << enginetest::Narrow(Why);
	// Fatal, because the loop below uses one index for both meshes.
	ASSERT_EQ(Mesh->Triangles.Num(), BuiltMesh->Triangles.Num());
	EXPECT_GT(Mesh->Triangles.Num(), 100);
	EXPECT_EQ(Mesh->Vertices.Num(), BuiltMesh->Vertices.Num());
	// BorderEdges holds two vertex indices for each outline edge and Edges three values: 40 edges
	// make 80 entries in the one and 120 in the other.
	EXPECT_EQ(Mesh->Edges.Num(), Mesh->BorderEdges.Num() / 2 * 3);
	ASSERT_EQ(Mesh->Areas.Num(), 1);
	EXPECT_EQ(Mesh->Areas(0).Triangles.Num(), Mesh->Triangles.Num());
	for (INT t = 0; t < Mesh->Triangles.Num(); ++t)
	{
		const FNavTriangle& T = Mesh->Triangles(t);
		for (INT k = 0; k < 3; ++k) EXPECT_EQ(T.N[k], BuiltMesh->Triangles(t).N[k]);
		// The corridor belongs to room A's zone, so the ledge, not the step, divides zone 1 from
		// zone 2.
		EXPECT_EQ(T.Zone, T.Centroid.X < LedgeX ? 1 : 2) << "triangle " << t;
	}
}

TEST_F(FirstMapNavMeshTest, NpcsFindTheWayFromRoomAToRoomB)
{
	const INT From = Below(PlayerStart);
	const INT To = Below(FVector(1800.f, -300.f, RoomBFloor + 50.f));
	// Both indices must be real before they go into the path search, as -1 means that no triangle
	// was found.
	ASSERT_GE(From, 0);
	ASSERT_GE(To, 0);
	TArray<INT> Corridor;
	Mesh->FindCoverPath(NAME_None, From, To, Corridor, NSM_AvoidListed, 0, nullptr, nullptr);
	// The path includes both end triangles, so more than two means it crosses others on the way.
	ASSERT_GT(Corridor.Num(), 2);
	EXPECT_EQ(Corridor(0), From);
	EXPECT_EQ(Corridor.Last(), To);
	UBOOL ThroughTheCorridor = 0;
	for (INT i = 0; i < Corridor.Num(); ++i)
	{
		const FVector& C = Mesh->Triangles(Corridor(i)).Centroid;
		// One centroid between the step and the ledge is enough to show that the path uses the
		// corridor.
		ThroughTheCorridor |= C.X > StepX && C.X < LedgeX;
	}
	EXPECT_TRUE(ThroughTheCorridor);
	EXPECT_EQ(Below(FVector(-256.f, -320.f, RoomAFloor + 50.f)), -1) << "no floor under a crate";
}

TEST_F(FirstMapNavMeshTest, TheOutlineKnowsItsWallsAndTheCoverTableItsRooms)
{
	std::map<INT, INT> Kinds;
	// The third value of each triple is the edge's kind, hence the start at 2 and the stride of 3.
	for (INT e = 2; e < Mesh->Edges.Num(); e += 3) ++Kinds[Mesh->Edges(e)];
	EXPECT_GT(Kinds[14], 40) << "the rooms' flat walls";
	// The listed kinds have to account for every edge. A single edge of any other kind would leave
	// the sum one short. Looking up a kind that doesn't occur just adds a zero.
	EXPECT_EQ(Kinds[14] + Kinds[6] + Kinds[2] + Kinds[66] + Kinds[1] + Kinds[16] + Kinds[4] + Kinds[34], Mesh->Edges.Num() / 3);
	// Room A's far corner sees the player start; room B's corner level with it
	// lies behind the wall between the rooms.
	const INT Start = Below(PlayerStart), CornerA = Below(FVector(-400.f, 400.f, 0.f));
	const INT CornerB = Below(FVector(1900.f, 400.f, RoomBFloor + 50.f));
	EXPECT_EQ(Mesh->GetCoverValue(Start, CornerA), 2);
	EXPECT_EQ(Mesh->GetCoverValue(CornerA, CornerB), 0) << "the wall between the rooms";
	EXPECT_EQ(Mesh->GetCoverValue(CornerB, CornerA), 0);
	// Goes through every ordered pair, more than 10,000 with over 100 triangles, so the check is
	// fatal: one bad table would otherwise flood the log.
	for (INT r = 0; r < Mesh->Triangles.Num(); ++r)
		for (INT c = 0; c < Mesh->Triangles.Num(); ++c) ASSERT_NE(Mesh->GetCoverValue(r, c), 3);
}

TEST_F(FirstMapNavMeshTest, ARebuildDropsTheOutlineFromTheOwnersDrawnLines)
{
	ANavMeshActor* Owner = Cast<ANavMeshActor>(BuiltMesh->Owner);
	ASSERT_NE(Owner, nullptr);
	ASSERT_NE(Owner->StaticMesh, nullptr);
	// A reference, not a copy, so the counts after the rebuild see the changed list.
	const TArray<_WORD>& Lines = Owner->StaticMesh->LineIndexBuffer.Indices;
	// Counts drawn lines that lie on an outline edge. Both arrays are flat lists of vertex pairs,
	// and a line matches in either direction, since nothing here fixes which end comes first.
	auto OutlineLines = [&] {
		INT Count = 0;
		for (INT l = 0; l + 1 < Lines.Num(); l += 2)
			for (INT e = 0; e + 1 < BuiltMesh->BorderEdges.Num(); e += 2)
				if ((Lines(l) == BuiltMesh->BorderEdges(e) && Lines(l + 1) == BuiltMesh->BorderEdges(e + 1))
					|| (Lines(l + 1) == BuiltMesh->BorderEdges(e) && Lines(l) == BuiltMesh->BorderEdges(e + 1)))
					++Count;
		return Count;
	};
	// The first build knew no outline yet when it looked at the lines.
	const INT Before = Lines.Num();
	// Every outline edge is drawn once: 40 matching lines go with 80 border indices.
	EXPECT_EQ(OutlineLines() * 2, BuiltMesh->BorderEdges.Num());
	BuiltMesh->bNeedsRebuild = 1;
	FNavLevelWorld World(*Level);
	ASSERT_TRUE(BuiltMesh->Build(World));
	// The world object lives on this test's stack while the mesh outlives it, so the pointer is
	// cleared before it can dangle.
	BuiltMesh->World = nullptr;
	EXPECT_EQ(OutlineLines(), 0);
	// Only the outline may go. With 200 line indices and 80 border indices, 120 must remain.
	EXPECT_EQ(Lines.Num(), Before - BuiltMesh->BorderEdges.Num());
	EXPECT_EQ(Owner->StaticMesh->LineCount * 2, Lines.Num());
}

TEST_F(FirstMapNavMeshTest, ZonesPastTheModelsRecordsAreInNoSet)
{
	FNavLevelWorld World(*Level);
	// A real zone first, to show that the zeros below come from the zone numbers and not from a
	// world that answers nothing.
	EXPECT_EQ(World.ZoneOf(PlayerStart), 1);
	// Out-of-range numbers are tried on both sides and below zero, and each must get a plain no.
	EXPECT_EQ(World.ZoneConnects(200, 1), 0);
	EXPECT_EQ(World.ZoneSees(-1, 1), 0);
	EXPECT_EQ(World.ZoneConnects(1, 200), 0);
}

namespace
{
	// The whole map as the game loads it: the mesh comes in with the actor
	// that owns it, and the corridor's door switches come in with the level
	// information.
	class FirstMapNavMeshDoorTest : public firstmapplay::FirstMapPlayTest
	{
	protected:
		// Tells whether a path leads from the player start to room B as the mesh stands now. No
		// triangle under either point counts as no way, just like an empty path.
		static UBOOL PathBetweenTheRooms(const UENavMesh& Mesh)
		{
			INT From = -1, To = -1;
			FVector Q;
			Mesh.FindTriangle(NAME_None, PlayerStart, From, Q, -1, 1, 0, NAV_EXCLUDE_USUAL);
			Mesh.FindTriangle(NAME_None, FVector(1800.f, -300.f, RoomBFloor + 50.f), To, Q, -1, 1, 0, NAV_EXCLUDE_USUAL);
			if (From < 0 || To < 0) return 0;
			TArray<INT> Corridor;
			// The search isn't a const method, so the const has to be cast away here.
			const_cast<UENavMesh&>(Mesh).FindCoverPath(NAME_None, From, To, Corridor, NSM_AvoidListed, 0, nullptr, nullptr);
			return Corridor.Num() > 0;
		}
	};
}

TEST_F(FirstMapNavMeshDoorTest, TheMeshComesInWithItsActorReadyForPlay)
{
	firstmapplay::FLoadedMap Map = Load();
	ASSERT_NE(Map.Level, nullptr);
	ANavMeshActor* Owner = firstmapplay::FindActor<ANavMeshActor>(Map.Level);
	ASSERT_NE(Owner, nullptr);
	ASSERT_NE(Owner->NavMesh, nullptr);
	UENavMesh* Mesh = Owner->NavMesh;
	EXPECT_EQ(Mesh->Owner, Owner);
	EXPECT_EQ(Mesh->VertexCopy.Num(), Mesh->Vertices.Num()) << "the owner's load refreshed the copies";
	ASSERT_NE(Mesh->World, nullptr);
	EXPECT_EQ(Mesh->World->ZoneOf(PlayerStart), 1) << "zone queries ask the loaded level";
	EXPECT_TRUE(Owner->HasFlag3(AF3_Hidden));
	EXPECT_FALSE(Owner->HasFlag3(AF3_CollideActors));

	// The build shaped the owner's geometry: bounds round the triangles and
	// the corners as collision vertices.
	UStaticMesh* Geometry = Owner->StaticMesh;
	ASSERT_NE(Geometry, nullptr);
	EXPECT_EQ(Geometry->VertexStream.Vertices.Num(), Mesh->Vertices.Num());
	EXPECT_EQ(Geometry->CollisionVertices.Num(), Mesh->Vertices.Num()) << "each corner once";
	EXPECT_LT(Geometry->BoundingBox.Min.X, -400.f);
	EXPECT_GT(Geometry->BoundingBox.Max.X, 1900.f);

	// The leaves round the mesh's vertices are an editor's question only.
	TArray<INT> Leaves;
	// A marker that is no valid leaf index. Outside the editor it has to stay alone in the list.
	// After the editor's call the loop below expects valid indices only, so that call must also
	// have dropped it.
	Leaves.AddItem(-7);
	Owner->GetNavMeshLeaves(Leaves);
	EXPECT_EQ(Leaves.Num(), 1) << "outside the editor the list is left as it was";
	const UBOOL WasEditor = GIsEditor;
	GIsEditor = 1;
	Owner->GetNavMeshLeaves(Leaves);
	// Restored before the next fatal check, which could leave the test and pass editor mode on to
	// later tests.
	GIsEditor = WasEditor;
	ASSERT_GT(Leaves.Num(), 1);
	for (INT i = 0; i < Leaves.Num(); ++i)
	{
		EXPECT_TRUE(Map.Level->Model->Leaves.IsValidIndex(Leaves(i))) << Leaves(i);
		for (INT j = 0; j < i; ++j) EXPECT_NE(Leaves(i), Leaves(j)) << "each leaf once";
	}

	// The NPC finds the same mesh in play.
	Map.Step();
	EXPECT_EQ(Map.Mind->NavMesh, Mesh);
}

TEST_F(FirstMapNavMeshDoorTest, ShuttingTheCorridorsDoorCutsTheWayAndOpeningItLeadsThroughAgain)
{
	firstmapplay::FLoadedMap Map = Load();
	ASSERT_NE(Map.Mind, nullptr);
	ALevelInfo* Info = Map.Level->GetLevelInfo();
	ASSERT_EQ(Info->DoorSwitches.Num(), 2);
	ANavMeshActor* Owner = firstmapplay::FindActor<ANavMeshActor>(Map.Level);
	ASSERT_NE(Owner, nullptr);
	UENavMesh* Mesh = Owner->NavMesh;
	EXPECT_EQ(Info->DoorSwitches(0).NavMeshActor, Owner);
	EXPECT_GT(Info->DoorSwitches(0).DisableTriangles.Num(), 0);
	EXPECT_GT(Info->DoorSwitches(0).EdgeChanges.Num(), 0) << "the build worked out what shutting changes";
	// The NPC has to have picked up the mesh before the switch is thrown, as the replan flag is
	// expected on a mind that uses this mesh.
	Map.Step();
	ASSERT_EQ(Map.Mind->NavMesh, Mesh);
	// Cleared so that a replan flag seen later can only have come from the switch.
	Map.Mind->StatusFlags = 0;

	EXPECT_TRUE(PathBetweenTheRooms(*Mesh));
	Info->ApplyDoorSwitch(FName(CorridorShutSwitch), 0);
	EXPECT_FALSE(PathBetweenTheRooms(*Mesh)) << "the shut door leaves no way between the rooms";
	EXPECT_NE(Map.Mind->StatusFlags & ACS_Replan, 0u) << "the NPC on the mesh plans again";
	EXPECT_NE(Info->DoorSwitches(0).SwitchFlags & NSF_Applied, 0);
	FString Why;
	// Shutting rewrites the mesh in place, and the result must still pass the same check as a
	// newly loaded one.
	EXPECT_TRUE(Mesh->IsConsistent(&Why)) << enginetest::Narrow(Why);

	Map.Mind->StatusFlags = 0;
	Info->ApplyDoorSwitch(FName(CorridorOpenSwitch), 0);
	EXPECT_TRUE(PathBetweenTheRooms(*Mesh)) << "the opened door leads through again";
	EXPECT_NE(Map.Mind->StatusFlags & ACS_Replan, 0u);
	// Goes through the shut switch's own list: opening has to enable again every triangle that
	// shutting disabled.
	for (INT s : Info->DoorSwitches(0).DisableTriangles) EXPECT_EQ(Mesh->Triangles(s).bEnabled, 1) << s;
}

TEST_F(FirstMapNavMeshDoorTest, TheCorridorsGateBeginsOpenAndShuttingItInPlayCutsTheWayUntilItRisesAgain)
{
	// The gate is of the game's script class, which this program holds in
	// memory and no package file: the load is offered it as the game's own.
	UClass* GateClass = FindObject<UClass>(UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE), SLIDING_DOOR_SCRIPT_CLASS);
	ASSERT_NE(GateClass, nullptr);
	const DWORD Offered = OF_Native | OF_Transient;
	// Remembers which of the two flags were already set, so that only those added here are cleared
	// after the load. If the class already had OF_Native, just OF_Transient is taken away.
	const DWORD Had = GateClass->GetFlags() & Offered;
	GateClass->SetFlags(Offered);
	firstmapplay::FLoadedMap Map = Load();
	GateClass->ClearFlags(Offered & ~Had);
	ASSERT_NE(Map.Mind, nullptr);
	AEBaseDoor* Gate = firstmapplay::FindActor<AEBaseDoor>(Map.Level);
	ASSERT_NE(Gate, nullptr);
	UENavMesh* Mesh = firstmapplay::FindActor<ANavMeshActor>(Map.Level)->NavMesh;
	ASSERT_NE(Mesh, nullptr);
	EXPECT_EQ(Gate->DoorState, DS_Open);
	EXPECT_EQ(Gate->ClosedLocation, FirstMap::CorridorGate) << "its closed pose is where it was placed";
	// Location is the gate's middle, so taking off half its height gives the lower edge.
	EXPECT_GT(Gate->Location.Z - FirstMap::CorridorGateHalfSize.Z, FirstMap::Ceiling - 128.f) << "open, it is up in the ceiling";
	ASSERT_NE(Gate->StaticMesh, nullptr);
	Map.Step();
	Map.Mind->StatusFlags = 0;
	EXPECT_TRUE(PathBetweenTheRooms(*Mesh));

	// A line along the corridor's middle, at a pawn's height.
	auto Blocked = [&] {
		// SingleLineCheck returns true for a free line, hence the negation. Each call starts from
		// a new result, so no earlier hit carries over.
		FCheckResult Hit = FreshCheckResult();
		return !Map.Level->SingleLineCheck(Hit, nullptr, FVector(900.f, 0.f, 0.f), FVector(600.f, 0.f, 0.f), TF_Movers | TF_Level | TF_Channel1 | TF_Channel2 | TF_Channel3);
	};
	EXPECT_FALSE(Blocked()) << "the raised gate leaves the corridor free";

	Gate->StartClosing();
	// Tested before any physics frame runs: the path is cut by the call itself, while the gate is
	// still up.
	EXPECT_FALSE(PathBetweenTheRooms(*Mesh)) << "the way goes as the gate starts down";
	EXPECT_NE(Map.Mind->StatusFlags & ACS_Replan, 0u) << "the NPC on the mesh plans again";
	// The division is cut to a whole number and two frames are added to make up for it. A move of
	// 1 s at 0.03 s a frame gives 33 + 2 = 35 frames, or 1.05 s.
	const INT Frames = static_cast<INT>(FirstMap::CorridorGateMoveTime / firstmapplay::Dt) + 2;
	// Only the gate is advanced, not the level, so the NPC can't act on its replan flag in the
	// meantime.
	for (INT i = 0; i < Frames; ++i) Gate->PerformPhysics(firstmapplay::Dt);
	EXPECT_EQ(Gate->DoorState, DS_Closed);
	EXPECT_NEAR(Gate->Location.Z, FirstMap::CorridorGate.Z, 0.01f);
	EXPECT_TRUE(Blocked()) << "shut, the gate stops a trace down the corridor";

	Map.Mind->StatusFlags = 0;
	Gate->StartOpening();
	Gate->PerformPhysics(firstmapplay::Dt);
	// Opening is the reverse of closing: the way comes back only once the gate is fully up, not
	// when it starts to move.
	EXPECT_FALSE(PathBetweenTheRooms(*Mesh)) << "a rising gate is no way through yet";
	for (INT i = 0; i < Frames; ++i) Gate->PerformPhysics(firstmapplay::Dt);
	EXPECT_EQ(Gate->DoorState, DS_Open);
	EXPECT_TRUE(PathBetweenTheRooms(*Mesh));
	EXPECT_NE(Map.Mind->StatusFlags & ACS_Replan, 0u);
	EXPECT_FALSE(Blocked());
}
