// Queries over a hand-built box room: regions, point and line checks with and
// without an extent (hits, times, normals), push-out, node and vertex look-ups,
// sphere marking, box collections, physics geometry and projections.
#include "engine/World/Model.h"
#include "engine/World/TraceFlags.h"

#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

	// The room is a cube from -100 to 100 on each axis with six nodes whose planes face inwards:
	// node 0 is the floor, 1 the ceiling, 3 the +X wall. Space in front of all planes is leaf 0 in
	// zone 1; space behind node n is leaf n + 1 in zone 0, as the region cases show. Each test
	// gets a fresh room, so it may change nodes and surfaces freely.
	class BoxRoom : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Room = worldtest::NewObject<UModel>();
			worldtest::BuildBoxRoom(*Room);
			// A failed ASSERT in SetUp keeps the test body from running, so no query works on a
			// badly built room.
			ASSERT_TRUE(Room->IsConsistent());
		}
		void TearDown() override { worldtest::DeleteObject(Room); }
		UModel* Room = nullptr;
	};

	// For a line that is free, Time, Normal, Location and Item are placeholders and are not
	// compared.
	struct FLineCase
	{
		const char* Name;
		FVector Start, End, Extent;
		DWORD Flags;
		UBOOL Free;
		FLOAT Time;
		FVector Normal, Location;
		INT Item;
	};
}

TEST_F(BoxRoom, PointRegionFindsLeafZoneAndZoneActor)
{
	worldtest::FFakeActor DefaultZone, RoomZone;
	// Only zone 1 gets an actor of its own. Zone 0 has none, so points there must report the actor
	// handed to PointRegion.
	Room->Zones(1).ZoneActor = worldtest::AsActor(RoomZone);
	struct FCase { FVector Point; INT Leaf; BYTE Zone; AActor* Actor; };
	// The point (150, 0, 0) is in front of nodes 0 to 2 and behind node 3, which leads to leaf 4.
	// The one at z = -150 already drops out behind the floor, so it gets leaf 1.
	const FCase Cases[] = {
		{{0, 0, 0}, 0, 1, worldtest::AsActor(RoomZone)},
		{{0, 0, -150}, 1, 0, worldtest::AsActor(DefaultZone)},
		{{0, 0, -100}, 0, 1, worldtest::AsActor(RoomZone)}, // on the floor plane counts as in front
		{{150, 0, 0}, 4, 0, worldtest::AsActor(DefaultZone)},
	};
	for (const FCase& C : Cases)
	{
		const FPointRegion R = Room->PointRegion(worldtest::AsActor(DefaultZone), C.Point);
		EXPECT_EQ(R.iLeaf, C.Leaf);
		EXPECT_EQ(R.ZoneNumber, C.Zone);
		EXPECT_TRUE(R.Zone == C.Actor);
	}
	// A model without nodes has no leaf to report, but the zone actor still falls back to the one
	// passed in.
	UModel* Empty = worldtest::NewObject<UModel>();
	const FPointRegion R = Empty->PointRegion(worldtest::AsActor(DefaultZone), FVector(0, 0, 0));
	EXPECT_EQ(R.iLeaf, INDEX_NONE);
	EXPECT_TRUE(R.Zone == worldtest::AsActor(DefaultZone));
	worldtest::DeleteObject(Empty);
}

TEST_F(BoxRoom, ZeroExtentPointCheckAndFastLine)
{
	// Item holds the last node visited and the side taken, as 2 * node + side with 1 for the
	// front. A free point passes in front of all six nodes and ends at 2 * 5 + 1 = 11; one under
	// the floor stops at node 0, back side, which gives 0.
	struct FCase { FVector Point; UBOOL Free; INT Item; };
	const FCase Cases[] = {
		{{0, 0, 0}, 1, 2 * 5 + 1},
		{{0, 0, -150}, 0, 0},
		{{0, 0, -100}, 0, 0}, // on the plane counts as behind here
	};
	for (const FCase& C : Cases)
	{
		FCheckResult Hit;
		EXPECT_EQ(Room->PointCheck(Hit, nullptr, C.Point, FVector(0, 0, 0), 0), C.Free);
		EXPECT_EQ(Hit.Item, C.Item);
		// The primitive is filled in for free points as well as blocked ones.
		EXPECT_EQ(Hit.Primitive, Room);
	}
	// True means that the line is clear.
	EXPECT_TRUE(Room->FastLineCheck(FVector(50, 50, 50), FVector(-50, -50, -50)));
	EXPECT_FALSE(Room->FastLineCheck(FVector(0, 0, -200), FVector(0, 0, 0)));
	EXPECT_FALSE(Room->FastLineCheck(FVector(0, 0, 0), FVector(300, 0, 0)));
	// Both ends lie under the floor. The line crosses no plane, yet it is blocked because it runs
	// through solid.
	EXPECT_FALSE(Room->FastLineCheck(FVector(0, 0, -160), FVector(0, 0, -150)));
}

TEST_F(BoxRoom, LineChecksHitWithTimesAndNormals)
{
	const FVector Zero(0, 0, 0), Box(10, 10, 10);
	// Times are fractions of the way from Start to End: the floor is 100 units into a line of 200,
	// so 0.5. An extent moves the plane towards the room by its reach along the normal, so a box
	// of 10 meets the floor at z = -90, and 90 / 200 = 0.45. With TF_UseResponses a start in solid
	// does not stop the line: it leaves through the floor and hits the ceiling after 250 of 300
	// units.
	const FLineCase Cases[] = {
		{"down through the floor", {0, 0, 0}, {0, 0, -200}, Zero, 0, 0, 0.5f, {0, 0, 1}, {0, 0, -100}, 0},
		{"out through the +X wall", {0, 0, 0}, {300, 0, 0}, Zero, 0, 0, 1.f / 3.f, {-1, 0, 0}, {100, 0, 0}, 3},
		{"inside the room", {0, 0, 0}, {50, 50, 50}, Zero, 0, 1, 0, {}, {}, 0},
		{"within 0.001 of the floor is no crossing", {-50, 0, -99.9995f}, {50, 0, -100.0005f}, Zero, 0, 1, 0, {}, {}, 0},
		{"starts in solid: stopped at once", {0, 0, -150}, {0, 0, 0}, Zero, 0, 0, 0.f, {0, 0, 0}, {0, 0, -150}, INDEX_NONE},
		{"starts in solid with responses: passes out", {0, 0, -150}, {0, 0, 0}, Zero, TF_UseResponses, 1, 0, {}, {}, 0},
		{"starts in solid with responses: stops at the far side", {0, 0, -150}, {0, 0, 150}, Zero, TF_UseResponses, 0, 250.f / 300.f, {0, 0, -1}, {0, 0, 100}, 1},
		{"zero length in solid", {0, 0, -150}, {0, 0, -150}, Zero, 0, 0, 0.f, {0, 0, 0}, {0, 0, -150}, INDEX_NONE},
		{"zero length in the room", {0, 0, 0}, {0, 0, 0}, Zero, 0, 1, 0, {}, {}, 0},
		{"box down onto the floor", {0, 0, 0}, {0, 0, -200}, Box, 0, 0, 0.45f, {0, 0, 1}, {0, 0, -90}, 0},
		{"box into the +X wall", {0, 0, 0}, {200, 0, 0}, FVector(10, 50, 40), 0, 0, 0.45f, {-1, 0, 0}, {90, 0, 0}, 3},
		{"only X and Z of the extent count", {0, 0, 0}, {200, 0, 0}, FVector(10, 10, 40), 0, 0, 0.45f, {-1, 0, 0}, {90, 0, 0}, 3},
		{"box starting inside the pushed-out floor enters at 0", {0, 0, -95}, {0, 0, -200}, Box, 0, 0, 0.f, {0, 0, 1}, {0, 0, -95}, 0},
		{"box leaving the floor does not hit", {0, 0, -95}, {0, 0, 0}, Box, 0, 1, 0, {}, {}, 0},
		{"box inside the room", {0, 0, 0}, {50, 0, 0}, Box, 0, 1, 0, {}, {}, 0},
	};
	for (const FLineCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// The time starts at 1, the full length, and a free line must leave it there.
		FCheckResult Hit(1.f);
		// LineCheck takes the end before the start, the reverse of the order in FLineCase;
		// swapping them would still compile.
		ASSERT_EQ(Room->LineCheck(Hit, nullptr, C.End, C.Start, C.Extent, C.Flags), C.Free);
		if (C.Free)
		{
			EXPECT_EQ(Hit.Time, 1.f);
			continue;
		}
		EXPECT_NEAR(Hit.Time, C.Time, 1e-5f);
		worldtest::ExpectVector(Hit.Normal, C.Normal, 1e-5f);
		worldtest::ExpectVector(Hit.Location, C.Location);
		EXPECT_EQ(Hit.Item, C.Item);
		EXPECT_EQ(Hit.Primitive, Room);
	}
}

TEST_F(BoxRoom, MaterialTraceNamesTheNodeUnderTheHit)
{
	worldtest::FFakeActor Marker;
	// The marker's address merely serves as a recognisable material pointer, and the test does
	// nothing with it but compare.
	UMaterial* Floor = reinterpret_cast<UMaterial*>(&Marker);
	Room->Surfaces(0).Material = Floor;
	FCheckResult Hit;
	// The line runs down from z = 0 to z = -200. TF_Material asks for the material of the surface
	// hit, which takes finding the polygon that holds the hit point and not just the plane.
	ASSERT_EQ(Room->LineCheck(Hit, nullptr, FVector(20, 30, -200), FVector(20, 30, 0), FVector(0, 0, 0), TF_Material), 0);
	EXPECT_EQ(Hit.Item, 0);
	EXPECT_TRUE(Hit.Material == Floor);
}

TEST_F(BoxRoom, ExtentPointChecksPushOut)
{
	struct FCase { const char* Name; FVector Point; UBOOL Free; FVector Normal; FLOAT PushedZ; };
	// The push is 1.02 times the missing distance, so the box ends slightly clear of the floor.
	// From -95 the hull's top at -99.9 is 4.9 away, 5.1 short of the extent, and the box moves up
	// 5.202 to -89.798. From -150 the depth of 50 adds to the extent, and 61.2 leads to -88.8.
	// Both lie above -90, where the box would just touch.
	const FCase Cases[] = {
		{"free in the room", {0, 0, 0}, 1, {}, 0},
		{"touching the floor exactly is free", {0, 0, -90}, 1, {}, 0},
		// The nearest plane in front of the point is the hull box's top, 0.1 above the floor.
		{"overlapping the floor", {0, 0, -95}, 0, {0, 0, 1}, -95.f + 1.02f * (10.f - 4.9f)},
		{"deep inside the floor is pushed out through it", {0, 0, -150}, 0, {0, 0, 1}, -150.f + 1.02f * (10.f + 50.f)},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		FCheckResult Hit;
		ASSERT_EQ(Room->PointCheck(Hit, nullptr, C.Point, FVector(10, 10, 10), 0), C.Free);
		if (C.Free) continue;
		worldtest::ExpectVector(Hit.Normal, C.Normal, 1e-5f);
		EXPECT_NEAR(Hit.Location.Z, C.PushedZ, 1e-3f);
		EXPECT_EQ(Hit.Time, 0.f);
	}
	// With no nodes the answer rests on RootIsOutside alone: a new model counts as open space, and
	// clearing the flag turns the same point check into a hit.
	UModel* Empty = worldtest::NewObject<UModel>();
	FCheckResult Hit;
	EXPECT_EQ(Empty->PointCheck(Hit, nullptr, FVector(0, 0, 0), FVector(10, 10, 10), 0), 1);
	EXPECT_EQ(Empty->LineCheck(Hit, nullptr, FVector(0, 0, 0), FVector(1, 1, 1), FVector(0, 0, 0), 0), 1);
	Empty->RootIsOutside = 0;
	EXPECT_EQ(Empty->PointCheck(Hit, nullptr, FVector(0, 0, 0), FVector(10, 10, 10), 0), 0);
	worldtest::DeleteObject(Empty);
}

TEST_F(BoxRoom, BrushOwnerFrameMovesThePlanes)
{
	worldtest::FHooksScope Scope;
	worldtest::FFakeActor Brush;
	Brush.View.HasFrame = 1;
	// Local to world: a lift by 1000.
	Brush.View.LocalToWorld = FCoords(FVector(0, 0, -1000));
	FCheckResult Hit;
	// From 1000 down to 800 the floor lies halfway. Location and Normal come back in world space,
	// not in the brush's own.
	ASSERT_EQ(Room->LineCheck(Hit, worldtest::AsActor(Brush), FVector(0, 0, 800), FVector(0, 0, 1000), FVector(0, 0, 0), 0), 0);
	EXPECT_NEAR(Hit.Time, 0.5f, 1e-5f);
	worldtest::ExpectVector(Hit.Location, FVector(0, 0, 900));
	worldtest::ExpectVector(Hit.Normal, FVector(0, 0, 1), 1e-5f);
	EXPECT_TRUE(Hit.Actor == worldtest::AsActor(Brush));
	// The extent raises the floor plane from 900 to 910, so the box stops after 90 of 200 units.
	ASSERT_EQ(Room->LineCheck(Hit, worldtest::AsActor(Brush), FVector(0, 0, 800), FVector(0, 0, 1000), FVector(10, 10, 10), 0), 0);
	EXPECT_NEAR(Hit.Time, 0.45f, 1e-5f);
	// The world point at z = 1000 is the room's centre, while the world origin is far under the
	// floor at local z = -1000.
	EXPECT_EQ(Room->PointCheck(Hit, worldtest::AsActor(Brush), FVector(0, 0, 1000), FVector(0, 0, 0), 0), 1);
	EXPECT_EQ(Room->PointCheck(Hit, worldtest::AsActor(Brush), FVector(0, 0, 0), FVector(0, 0, 0), 0), 0);
	const FBox World = Room->GetCollisionBoundingBox(worldtest::AsActor(Brush));
	worldtest::ExpectVector(World.Min, FVector(-100, -100, 900));
	worldtest::ExpectVector(Room->GetEncroachCenter(worldtest::AsActor(Brush)), FVector(0, 0, 1000));
	worldtest::ExpectVector(Room->GetEncroachExtent(worldtest::AsActor(Brush)), FVector(100, 100, 100));
	// Unlike the collision box above, the render box stays in local space even though an owner
	// with a frame is given.
	worldtest::ExpectVector(Room->GetRenderBoundingBox(worldtest::AsActor(Brush)).Min, FVector(-100, -100, -100));
}

TEST_F(BoxRoom, FindNodeAtPointWalksTheCoplanarChain)
{
	// A second floor polygon beyond the +X wall, chained to the floor node.
	const INT First = Room->Points.Num();
	for (const FVector& P : {FVector(120, -10, -100), FVector(140, -10, -100), FVector(140, 10, -100), FVector(120, 10, -100)})
		Room->Points.AddItem(P);
	// The copy keeps the floor's plane, surface and vertex count of 4. Its links have to be
	// cleared, or the children of node 0 would be reached by two ways and the tree would no longer
	// be consistent.
	FBspNode Extra = Room->Nodes(0);
	Extra.Front = Extra.Back = Extra.Coplanar = INDEX_NONE;
	// Has to be read before the four vertices are added, so that it names the first of them.
	Extra.FirstVertex = Room->Vertices.Num();
	for (INT k = 0; k < 4; ++k)
	{
		FBspVertex V;
		V.Point = First + k;
		Room->Vertices.AddItem(V);
	}
	// The room has six nodes, so the new one gets index 6, the answer expected for x = 130.
	Room->Nodes(0).Coplanar = Room->Nodes.AddItem(Extra);
	ASSERT_TRUE(Room->IsConsistent());
	EXPECT_EQ(Room->FindNodeAtPoint(0, FVector(50, -50, -100)), 0);
	EXPECT_EQ(Room->FindNodeAtPoint(0, FVector(130, 0, -100)), 6);
	EXPECT_EQ(Room->FindNodeAtPoint(0, FVector(100, 100, -100)), 0); // a corner
	// The point is on the shared plane but in the gap between the two polygons, which end at x =
	// 100 and begin at x = 120.
	EXPECT_EQ(Room->FindNodeAtPoint(0, FVector(110, 0, -100)), INDEX_NONE);
	// On the line of an edge but beyond the polygon.
	EXPECT_EQ(Room->FindNodeAtPoint(0, FVector(150, 10, -100)), INDEX_NONE);
	// An index past the node table gives INDEX_NONE as well.
	EXPECT_EQ(Room->FindNodeAtPoint(99, FVector(0, 0, -100)), INDEX_NONE);
}

TEST_F(BoxRoom, NearestVertexSphereMarksAndBoxElements)
{
	FVector Out;
	INT Index = -1;
	// The offset to the corner is (10, 10, -5), whose length is the square root of 225, that is
	// 15, within the limit of 50.
	EXPECT_NEAR(Room->FindNearestVertex(FVector(90, 90, -95), Out, 50.f, Index), 15.f, 1e-4f);
	EXPECT_EQ(Out, FVector(100, 100, -100));
	EXPECT_EQ(Index, 3);
	// The corners are about 173 units from the centre, so none lies within 1, and -1 is returned
	// in place of a distance.
	EXPECT_EQ(Room->FindNearestVertex(FVector(0, 0, 0), Out, 1.f, Index), -1.f);

	// One old sphere tag that must be cleared and one unrelated flag that must survive the
	// marking.
	Room->Nodes(0).NodeFlags = NF_SphereBehind | NF_NotCsg;
	// The centre is 5 units above the floor and the radius is 10, so the sphere crosses that
	// plane; it lies wholly in front of the other five.
	Room->MarkNodesForSphere(FVector(0, 0, -95), 10.f);
	EXPECT_EQ(Room->Nodes(0).NodeFlags, NF_NotCsg); // crossing: untagged, old tags cleared
	for (INT i = 1; i < 6; ++i) EXPECT_EQ(Room->Nodes(i).NodeFlags, NF_SphereInFront);
	Room->MarkNodesForSphere(FVector(0, 0, -150), 10.f);
	EXPECT_EQ(Room->Nodes(0).NodeFlags, NF_SphereBehind | NF_NotCsg);

	TArray<INT> List;
	const FBox Around(FVector(-5, -5, -105), FVector(5, 5, -95));
	// The box straddles the floor. The floor is collected for a direction running against its
	// normal and left out for one running along it.
	EXPECT_EQ(Room->CollectBoxElements(Around, nullptr, 0, FVector(0, 0, -1), List), 1);
	EXPECT_EQ(List(0), 0);
	EXPECT_EQ(Room->CollectBoxElements(Around, nullptr, 0, FVector(0, 0, 1), List), 0);
	// The floor reaches only x = 100, so it lies wholly behind the plane at x = 200 and is clipped
	// away. The plane at x = 0 leaves half of it, which is enough to keep it.
	const FPlane Beyond(1, 0, 0, 200), Half(1, 0, 0, 0);
	EXPECT_EQ(Room->CollectBoxElements(Around, &Beyond, 1, FVector(0, 0, -1), List), 0);
	EXPECT_EQ(Room->CollectBoxElements(Around, &Half, 1, FVector(0, 0, -1), List), 1);
	// The clip planes are not applied to an invisible surface, so the floor is returned even with
	// the plane that removed it above.
	Room->Surfaces(0).PolyFlags = PF_Invisible;
	EXPECT_EQ(Room->CollectBoxElements(Around, &Beyond, 1, FVector(0, 0, -1), List), 1);
}

TEST_F(BoxRoom, BoxLeavesArePushedOutAndListedOnce)
{
	struct FCase { FBox Box; std::vector<INT> Leaves; };
	// The order is part of the expectation: the side behind a node is walked before the side in
	// front. A box across the floor and the +X wall gives leaf 1 behind node 0, then leaf 4 behind
	// node 3, and leaf 0 last.
	const FCase Cases[] = {
		{FBox(FVector(-5, -5, -5), FVector(5, 5, 5)), {0}},
		{FBox(FVector(-5, -5, -105), FVector(5, 5, -95)), {1, 0}},
		{FBox(FVector(95, -5, -105), FVector(105, 5, -95)), {1, 4, 0}},
		{FBox(FVector(-5, -5, -160), FVector(5, 5, -150)), {1}},
	};
	TArray<INT> Leaves;
	for (const FCase& C : Cases)
	{
		// The same array is passed each time without being emptied, so the call must replace its
		// contents.
		Room->CollectBoxLeaves(C.Box, Leaves);
		ASSERT_EQ(Leaves.Num(), static_cast<INT>(C.Leaves.size()));
		for (INT i = 0; i < Leaves.Num(); ++i) EXPECT_EQ(Leaves(i), C.Leaves[i]);
	}
	// Now leaf 1 lies behind both the floor and the +X wall. The box reaches it twice, but it is
	// listed once, which leaves leaves 1 and 0.
	Room->Nodes(3).BackLeaf = 1;
	Room->CollectBoxLeaves(FBox(FVector(95, -5, -105), FVector(105, 5, -95)), Leaves);
	EXPECT_EQ(Leaves.Num(), 2);
	// The push-out adds the extents weighted by the absolute parts of the normal: 0.6 * 10 + 0.8 *
	// 20 + 0 * 30 = 22. The plane's distance of 5 plays no part.
	EXPECT_FLOAT_EQ(UModel::BoxPushOut(FPlane(0.6f, -0.8f, 0, 5), FVector(10, 20, 30)), 22.f);
	UModel* Empty = worldtest::NewObject<UModel>();
	Empty->CollectBoxLeaves(FBox(FVector(0, 0, 0), FVector(1, 1, 1)), Leaves);
	EXPECT_EQ(Leaves.Num(), 0);
	worldtest::DeleteObject(Empty);
}

TEST_F(BoxRoom, IntersectPlanes)
{
	FVector Point, Direction;
	ASSERT_TRUE(UModel::IntersectPlanes(Point, Direction, Room->Nodes(0).Plane, Room->Nodes(2).Plane));
	EXPECT_NEAR(Room->Nodes(0).Plane.PlaneDot(Point), 0.f, 1e-4f);
	EXPECT_NEAR(Room->Nodes(2).Plane.PlaneDot(Point), 0.f, 1e-4f);
	// A horizontal plane and an X wall meet in a line along Y. Its sign is left open, so only the
	// size is checked.
	EXPECT_NEAR(std::fabs(Direction.Y), 1.f, 1e-6f);
	// Floor and ceiling are parallel. The call fails and sets both outputs to zero, so results of
	// the earlier call do not linger.
	EXPECT_FALSE(UModel::IntersectPlanes(Point, Direction, Room->Nodes(0).Plane, Room->Nodes(1).Plane));
	EXPECT_EQ(Point, FVector(0, 0, 0));
	EXPECT_EQ(Direction, FVector(0, 0, 0));
}

TEST_F(BoxRoom, PhysicsGeometryHonoursSurfaceFlags)
{
	struct FCase { DWORD Flags0, Flags1; UBOOL FlaggedOnly; INT Triangles; INT Normals; };
	// Each of the six faces gives two triangles and one normal. An invisible floor takes away 2
	// triangles and 1 normal; with FlaggedOnly just the one flagged face remains.
	const FCase Cases[] = {
		{0, 0, 0, 12, 6},
		{PF_Invisible, 0, 0, 10, 5},
		{0, PF_PhysicsFlagged, 1, 2, 1},
	};
	for (const FCase& C : Cases)
	{
		Room->Surfaces(0).PolyFlags = C.Flags0;
		Room->Surfaces(1).PolyFlags = C.Flags1;
		TArray<FVector> Normals, Points;
		TArray<INT> Indices, NormalIndices;
		Room->GatherPhysicsGeometry(0, Normals, Points, Indices, NormalIndices, C.FlaggedOnly, 1);
		EXPECT_EQ(Indices.Num(), 3 * C.Triangles);
		EXPECT_EQ(NormalIndices.Num(), 3 * C.Triangles);
		EXPECT_EQ(Normals.Num(), C.Normals);
		// The cube has 8 corners, so more points would mean that corners are not shared between
		// faces.
		EXPECT_LE(Points.Num(), 8);
	}
	// A point in the middle of an edge is dropped as collinear.
	Room->Surfaces(0).PolyFlags = 0;
	Room->Points.AddItem(FVector(0, -100, -100));
	FBspVertex Mid;
	Mid.Point = Room->Points.Num() - 1;
	// The insertion moves all later vertices up by one. The first vertex of nodes 1 to 5 and the
	// vertex count of node 0 therefore have to be adjusted, or the polygons would be read from the
	// wrong places.
	Room->Vertices.Insert(1);
	Room->Vertices(1) = Mid;
	Room->Nodes(0).VertexCount = 5;
	for (INT i = 1; i < 6; ++i) ++Room->Nodes(i).FirstVertex;
	TArray<FVector> Normals, Points;
	TArray<INT> Indices, NormalIndices;
	Room->GatherPhysicsGeometry(0, Normals, Points, Indices, NormalIndices, 0, 1);
	EXPECT_EQ(Indices.Num(), 36);
	// With a last argument of 0 the middle point stays. The floor then has five corners and three
	// triangles, so 13 triangles give 39 indices; they are appended to the 36 already in the
	// array.
	Room->GatherPhysicsGeometry(0, Normals, Points, Indices, NormalIndices, 0, 0);
	EXPECT_EQ(Indices.Num(), 36 + 39);
}

namespace
{
	// Counts destructions through a reference, so the counter has to outlive the projections.
	struct FCountedProjection : FNodeProjection
	{
		explicit FCountedProjection(INT& InDeleted) : Deleted(InDeleted) {}
		~FCountedProjection() override { ++Deleted; }
		INT& Deleted;
	};

	// A plane 1000 units behind the origin as seen along N. The whole room is in front of it, so
	// it clips nothing.
	FPlane Far(const FVector& N) { return FPlane(N, -1000.f); }
}

TEST_F(BoxRoom, ProjectionsClipToTheFrustumAndDropTheirReferences)
{
	INT Deleted = 0;
	FCountedProjection* Whole = new FCountedProjection(Deleted);
	// Without a frustum the projection covers the whole polygon, which is recorded by leaving its
	// own Polygon empty.
	Room->AttachProjection(0, Whole, nullptr);
	ASSERT_EQ(Room->Nodes(0).Projections.Num(), 1);
	EXPECT_EQ(Room->Nodes(0).Projections(0).Polygon.Num(), 0);
	EXPECT_EQ(Whole->GetReferenceCount(), 1);

	// Only the first plane cuts: it keeps the half of the floor with x of 0 or more, which is
	// again a four-cornered shape.
	const FPlane HalfFrustum[6] = {FPlane(1, 0, 0, 0), Far(FVector(-1, 0, 0)), Far(FVector(0, 1, 0)), Far(FVector(0, -1, 0)), Far(FVector(0, 0, 1)), Far(FVector(0, 0, -1))};
	FCountedProjection* Half = new FCountedProjection(Deleted);
	Room->AttachProjection(0, Half, HalfFrustum);
	ASSERT_EQ(Room->Nodes(0).Projections.Num(), 2);
	// This refers into the node's own array, so it is used only before the next projection is
	// attached.
	const TArray<FVector>& Clipped = Room->Nodes(0).Projections(1).Polygon;
	EXPECT_EQ(Clipped.Num(), 4);
	for (INT i = 0; i < Clipped.Num(); ++i)
	{
		EXPECT_GE(Clipped(i).X, 0.f);
		// The clipped copy is lifted half a unit off the floor, from -100 to -99.5.
		EXPECT_FLOAT_EQ(Clipped(i).Z, -99.5f);
	}

	FPlane Outside[6] = {FPlane(1, 0, 0, 1000), Far(FVector(-1, 0, 0)), Far(FVector(0, 1, 0)), Far(FVector(0, -1, 0)), Far(FVector(0, 0, 1)), Far(FVector(0, 0, -1))};
	// No part of the floor reaches x = 1000, so no entry is added. Nothing else holds the new
	// projection, and it is deleted within the call.
	Room->AttachProjection(0, new FCountedProjection(Deleted), Outside);
	EXPECT_EQ(Room->Nodes(0).Projections.Num(), 2);
	EXPECT_EQ(Deleted, 1);

	Room->AttachProjection(1, Whole, nullptr);
	EXPECT_EQ(Whole->GetReferenceCount(), 2);
	// Whole is held by two nodes but must be deleted once, when its last reference goes. Together
	// with Half this brings the count from 1 to 3, and neither pointer may be used afterwards.
	Room->DestroyOnce();
	EXPECT_EQ(Deleted, 3);
	EXPECT_EQ(Room->ZoneCount, 0);
	EXPECT_EQ(Room->Zones.Num(), 0);
}
