// Model life cycle: brush set-up, moving brush polygons, splitting by a node,
// the hull plane limit and the render vertex stream.
#include "engine/World/Model.h"
#include "engine/World/Polys.h"

#include "WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

// Two hook-backed steps share one model here: InitForBrush attaches it to the brush, then
// TransformPolygons moves the polygon list hung on it.
TEST(ModelLifeCycle, BrushModelAndItsPolygons)
{
	worldtest::FHooksScope Scope;
	worldtest::FFakeActor Brush;
	Brush.View.PrePivot = FVector(10, 0, 0);
	Brush.View.Location = FVector(0, 100, 0);
	UModel* Model = worldtest::NewObject<UModel>();
	EXPECT_EQ(Model->RootIsOutside, 1u);
	Model->InitForBrush(worldtest::AsActor(Brush), 0);
	EXPECT_EQ(Model->RootIsOutside, 0u);
	EXPECT_TRUE(Model->GetFlags() & OF_Transactional);
	EXPECT_TRUE(Scope.Hooks.AttachedModel == Model);
	EXPECT_TRUE(Scope.Hooks.AttachedBrush == worldtest::AsActor(Brush));

	UPolys* Polys = worldtest::NewObject<UPolys>();
	FPoly P;
	P.Init();
	// TransformPolygons takes PrePivot off each point and adds Location, so (20, 10, 0) becomes
	// (10, 10, 0) and then (10, 110, 0). Base moves like a vertex, while the normal is a direction
	// and must stay put.
	for (const FVector& V : {FVector(10, 0, 0), FVector(20, 0, 0), FVector(20, 10, 0)}) P.Vertices[P.VertexCount++] = V;
	P.Base = P.Vertices[0];
	P.Normal = FVector(0, 0, 1);
	Polys->List.AddItem(P);
	Model->Polygons = Polys;
	Model->TransformPolygons(worldtest::AsActor(Brush));
	EXPECT_EQ(Polys->List(0).Vertices[0], FVector(0, 100, 0));
	EXPECT_EQ(Polys->List(0).Vertices[2], FVector(10, 110, 0));
	EXPECT_EQ(Polys->List(0).Base, FVector(0, 100, 0));
	EXPECT_EQ(Polys->List(0).Normal, FVector(0, 0, 1));
	// Shrinking reaches through Polygons into the list, whose capacity must fall to the one
	// polygon it holds.
	Model->ShrinkModel();
	EXPECT_EQ(Polys->List.Max(), 1);
	worldtest::DeleteObject(Model);
	worldtest::DeleteObject(Polys);
}

TEST(ModelLifeCycle, SplitWithNodeUsesTheNodesPointAndSurfaceNormal)
{
	UModel* Room = worldtest::NewObject<UModel>();
	worldtest::BuildBoxRoom(*Room);
	FPoly Wall;
	Wall.Init();
	// The wall stands upright from Z -150 to -50, so the room's floor at Z -100 cuts it in the
	// middle.
	for (const FVector& V : {FVector(0, 0, -150), FVector(10, 0, -150), FVector(10, 0, -50), FVector(0, 0, -50)}) Wall.Vertices[Wall.VertexCount++] = V;
	FPoly Front, Back;
	EXPECT_EQ(Wall.SplitWithNode(Room, 0, &Front, &Back, 0), SP_Split);
	for (INT i = 0; i < Front.VertexCount; ++i) EXPECT_GE(Front.Vertices[i].Z, -100.f);
	EXPECT_EQ(Wall.SplitWithNode(Room, 1, &Front, &Back, 0), SP_Front);
	EXPECT_EQ(Wall.SplitWithNode(Room, 42, &Front, &Back, 0), SP_Coplanar);
	worldtest::DeleteObject(Room);
}

TEST(ModelLifeCycle, HullsUseTheirFirst64Planes)
{
	UModel* Room = worldtest::NewObject<UModel>();
	worldtest::BuildBoxRoom(*Room);
	FCheckResult Hit;
	// A result of 0 means blocked. The box reaches from Z -95 down to -105, 5 units below the
	// floor.
	ASSERT_EQ(Room->PointCheck(Hit, nullptr, FVector(0, 0, -95), FVector(10, 10, 10), 0), 0);
	// The floor's hull again, with 64 floor planes ahead of a plane that would clear it.
	const INT Start = Room->HullIndices.Num();
	// A hull is a run of plane indices, then INDEX_NONE, then six more values. These 64 entries
	// use up the limit, so the plane 1 that follows is the 65th and is ignored.
	for (INT i = 0; i < 64; ++i) Room->HullIndices.AddItem(0);
	Room->HullIndices.AddItem(1);
	Room->HullIndices.AddItem(INDEX_NONE);
	// The original hull has one plane index and its terminator, hence the + 2. The values must be
	// copied before AuxIndex0 is redirected below.
	for (INT i = 0; i < 6; ++i) Room->HullIndices.AddItem(Room->HullIndices(Room->Nodes(0).AuxIndex0 + 2 + i));
	Room->Nodes(0).AuxIndex0 = Start;
	ASSERT_TRUE(Room->IsConsistent());
	EXPECT_EQ(Room->PointCheck(Hit, nullptr, FVector(0, 0, -95), FVector(10, 10, 10), 0), 0);
	// With 63 floor planes the clearing plane is used.
	Room->Nodes(0).AuxIndex0 = Start + 1;
	EXPECT_EQ(Room->PointCheck(Hit, nullptr, FVector(0, 0, -95), FVector(10, 10, 10), 0), 1);
	worldtest::DeleteObject(Room);
}

TEST(ModelLifeCycle, VertexStreamsCountCacheIdsAndCopyTheirVertices)
{
	FBspVertexStream A, B;
	// Ids advance in steps of 256, which leaves the low byte at 54 for every stream.
	EXPECT_EQ(B.CacheId - A.CacheId, 256u);
	EXPECT_EQ(A.CacheId & 0xFF, 54u);
	FBspStreamVertex V;
	V.Position = FVector(1, 2, 3);
	V.TexCoords[3] = 7.f;
	A.Vertices.AddItem(V);
	A.Vertices.AddItem(V);
	// Three position floats and four texture coordinates make 7 floats, or 28 bytes. Out[13] is
	// therefore the second vertex's TexCoords[3].
	EXPECT_EQ(A.GetStride(), 28);
	ASSERT_EQ(A.GetSize(), 56);
	FLOAT Out[14];
	A.GetStreamData(Out);
	EXPECT_EQ(Out[2], 3.f);
	EXPECT_EQ(Out[13], 7.f);
}
