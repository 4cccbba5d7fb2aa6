// Static meshes: packed vertex forms, a mesh rebuilt from triangles, saved and
// loaded back, hit by line, swept-box and point checks, and damaged data refused.
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/MaterialClasses.h"
#include "engine/Render/RenderGlobals.h"
#include "../Render/RenderTestSupport.h"

#include <gtest/gtest.h>
#include <cstring>

using rendertest::Make;

namespace
{
	// A flat square of two triangles at height Z, 200 units wide, centred on the origin.
	UStaticMesh* Floor(FLOAT Z, UMaterial* Material)
	{
		UStaticMesh* Mesh = Make<UStaticMesh>();
		TArray<FStaticMeshTriangle> Tris;
		const FVector A(-100, -100, Z), B(100, -100, Z), C(100, 100, Z), D(-100, 100, Z);
		// Both triangles share the diagonal A-C and are wound alike, so both face up: (200, 0, 0)
		// x (200, 200, 0) points along +Z.
		const FVector Corners[2][3] = { {A, B, C}, {A, C, D} };
		for (const auto& Corner : Corners)
		{
			FStaticMeshTriangle& T = Tris(Tris.Add());
			for (INT v = 0; v < 3; ++v)
			{
				T.Vertices[v] = Corner[v];
				// The coordinates depend only on the position, so both triangles give a shared
				// corner the same values and the 6 corners can weld to 4 vertices.
				T.UVs[v][0] = Corner[v].X / 200.0f;
				T.UVs[v][1] = Corner[v].Y / 200.0f;
			}
			T.Material = Material;
		}
		Mesh->Rebuild(Tris);
		return Mesh;
	}
}

TEST(StaticMeshForms, PackedVectorsAndCoordinates)
{
	// X sits in bits 16 to 23, Y in 8 to 15 and Z in the lowest byte; a component of 0 packs to
	// 0x80 and 1 to 0xFF.
	EXPECT_EQ(appPackUnitVector(FVector(0, 0, 1)), 0x008080FFu);
	EXPECT_EQ(appPackUnitVector(FVector(1, 0, 0)), 0x00FF8080u);
	// The scale is 2048 per unit, as 0.5 giving 1024 shows. 20 would be 40960, which does not fit
	// in 16 signed bits and is held at the limit instead of wrapping.
	EXPECT_EQ(appPackTexCoord(20.0f), 32767);
	EXPECT_EQ(appPackTexCoord(-20.0f), -32768);
	EXPECT_EQ(appPackTexCoord(0.5f), 1024);
}

TEST(StaticMeshBuild, RebuildSavedAndLoaded)
{
	UConstantColor* Mat = Make<UConstantColor>();
	UStaticMesh* Mesh = Floor(10.0f, Mat);
	EXPECT_EQ(Mesh->CollisionVertices.Num(), 4);
	EXPECT_EQ(Mesh->CollisionMaterials.Num(), 1);
	EXPECT_EQ(Mesh->CollisionFlags, 1u);
	// Two triangles at four bytes each: three corners and one more entry, in the single-byte form
	// that the flag above marks.
	EXPECT_EQ(Mesh->CollisionTriangleData.Num(), 8);
	EXPECT_EQ(Mesh->GetCollisionTriangleCount(), 2);
	ASSERT_EQ(Mesh->CollisionNodes.Num(), 1);
	EXPECT_EQ(Mesh->CollisionNodes(0).Children.Num(), 2);
	ASSERT_EQ(Mesh->Materials.Num(), 1);
	EXPECT_EQ(Mesh->Materials(0).NumTriangles, 2);
	EXPECT_EQ(Mesh->VertexStream.Vertices.Num(), 4);
	EXPECT_EQ(Mesh->IndexBuffer.Indices.Num(), 6);
	EXPECT_EQ(Mesh->BoundingBox.Min, FVector(-100, -100, 10));
	EXPECT_EQ(Mesh->BoundingBox.Max, FVector(100, 100, 10));
	EXPECT_TRUE(Mesh->ValidateData());
	EXPECT_TRUE(Mesh->HasOpaqueSections);

	rendertest::FRefTable Refs;
	// Read before the first save, because saving itself raises the revision.
	const INT Before = Mesh->Revision;
	const TArray<BYTE> Bytes = rendertest::Save(Mesh, Refs);
	EXPECT_EQ(Mesh->Revision, Before + 1);
	// A save made while this flag is set must leave the revision alone. The flag is global, so it
	// is cleared straight after.
	GIsSaveGame = 1;
	rendertest::Save(Mesh, Refs);
	GIsSaveGame = 0;
	EXPECT_EQ(Mesh->Revision, Before + 1);

	// Error starts at 1, so a load that never reported its result would fail the check.
	UBOOL Error = 1;
	UStaticMesh* L = rendertest::Load<UStaticMesh>(Bytes, Refs, Error);
	EXPECT_FALSE(Error);
	EXPECT_EQ(L->VertexStream.Vertices.Num(), 4);
	// A vertex is 28 bytes, and the packed fields must come back bit for bit, not just nearly
	// equal.
	EXPECT_EQ(std::memcmp(&L->VertexStream.Vertices(0), &Mesh->VertexStream.Vertices(0), 4 * 28), 0);
	EXPECT_EQ(L->IndexBuffer.Indices.Num(), 6);
	ASSERT_EQ(L->Materials.Num(), 1);
	EXPECT_EQ(L->Materials(0).Material, Mat);
	EXPECT_EQ(L->CollisionMaterials(0), Mat);
	EXPECT_EQ(L->CollisionNodes.Num(), 1);
	EXPECT_EQ(L->CollisionTriangleData.Num(), 8);
	EXPECT_EQ(L->ExportWordA, 8426u);
	EXPECT_EQ(L->ExportWordB, 3265.25f);
	// The revision counts saves; it is not part of the stored form.
	EXPECT_EQ(L->Revision, 0);
	EXPECT_EQ(L->BoundingBox.Max, FVector(100, 100, 10));
}

TEST(StaticMeshCollision, LineBoxAndPointChecks)
{
	UConstantColor* Mat = Make<UConstantColor>();
	UStaticMesh* Mesh = Floor(0.0f, Mat);
	struct FCase
	{
		const char* What;
		FVector Start, End, Extent;
		UBOOL Hits;
		// A miss must leave 1, the whole path. A hit gives the crossing less 0.2 units as a
		// fraction of the path, but the pull-back is never more than 0.2 of it: the half-unit
		// segment gives 0.5 - 0.2 = 0.3, not 0.5 - 0.4.
		FLOAT Time;
	};
	const FCase Cases[] = {
		// Length 100, hit at half way, pulled back by 0.2 / 100.
		{"down through the middle", FVector(30, -10, 50), FVector(30, -10, -50), FVector(0, 0, 0), 1, 0.5f - 0.002f},
		{"up from below", FVector(30, -10, -50), FVector(30, -10, 50), FVector(0, 0, 0), 1, 0.5f - 0.002f},
		{"beside the mesh", FVector(150, 10, 50), FVector(150, 10, -50), FVector(0, 0, 0), 0, 1.0f},
		{"stops short", FVector(30, -10, 50), FVector(30, -10, 5), FVector(0, 0, 0), 0, 1.0f},
		// Length 0.5: pulled back by 0.2 of its length, clamped at 0.
		{"short segment", FVector(30, -10, 0.25f), FVector(30, -10, -0.25f), FVector(0, 0, 0), 1, 0.3f},
		// A box of half height 10 meets the floor when its centre is 10 above it: t = 0.4.
		{"swept box", FVector(30, -10, 50), FVector(30, -10, -50), FVector(5, 5, 10), 1, 0.4f - 0.002f},
		{"swept box beside", FVector(150, 10, 50), FVector(150, 10, -50), FVector(5, 5, 10), 0, 1.0f},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FCheckResult Hit;
		// The end is passed before the start, and the result is nonzero on a miss, hence the
		// negation below.
		const UBOOL Missed = Mesh->LineCheck(Hit, nullptr, C.End, C.Start, C.Extent, 0);
		EXPECT_EQ(!Missed, C.Hits);
		EXPECT_NEAR(Hit.Time, C.Time, 1e-5f);
		if (C.Hits)
		{
			EXPECT_EQ(Hit.Primitive, Mesh);
			EXPECT_EQ(Hit.Material, Mat);
			// The floor is hit from above and from below, so only the size of Z is compared.
			EXPECT_NEAR(std::fabs(Hit.Normal.Z), 1.0f, 1e-6f);
			// The location is the pulled-back point: from z = 50 down 100 * 0.498 gives 0.2, just
			// short of the floor.
			EXPECT_NEAR(Hit.Location.Z, C.Start.Z + (C.End.Z - C.Start.Z) * C.Time, 1e-3f);
		}
	}

	// A box swept sideways meets the floor's edge with its front face: centre at x = -105.
	FCheckResult Side;
	// The centre goes from x = -200 to 0 and the front face meets the edge at -100 after 95 of 200
	// units, t = 0.475; the pull-back is 0.2 / 200. At z = 5 with half height 10 the box straddles
	// the floor.
	EXPECT_EQ(Mesh->LineCheck(Side, nullptr, FVector(0, 20, 5), FVector(-200, 20, 5), FVector(5, 5, 10), 0), 0);
	EXPECT_NEAR(Side.Time, 0.475f - 0.001f, 1e-5f);
	EXPECT_NEAR(Side.Normal.X, -1.0f, 1e-6f);

	// A cylinder overlapping the floor is pushed out to its half height above the plane.
	FCheckResult Push;
	EXPECT_EQ(Mesh->PointCheck(Push, nullptr, FVector(0, 0, 4), FVector(10, 10, 8), 0), 0);
	EXPECT_NEAR(Push.Location.Z, 8.0f, 1e-5f);
	EXPECT_EQ(Push.Material, Mat);
	FCheckResult Clear;
	// The first volume ends at z = 12, above the floor. The second overlaps it in height but
	// starts at x = 120, past the edge at 100.
	EXPECT_EQ(Mesh->PointCheck(Clear, nullptr, FVector(0, 0, 20), FVector(10, 10, 8), 0), 1);
	EXPECT_EQ(Mesh->PointCheck(Clear, nullptr, FVector(130, 0, 4), FVector(10, 10, 8), 0), 1);

	UStaticMesh* Empty = Make<UStaticMesh>();
	EXPECT_EQ(Empty->PointCheck(Clear, nullptr, FVector(0, 0, 0), FVector(10, 10, 10), 0), 1);
	EXPECT_EQ(Empty->LineCheck(Clear, nullptr, FVector(0, 0, -5), FVector(0, 0, 5), FVector(0, 0, 0), 0), 1);
}

TEST(StaticMeshCollision, WithoutNodesOnlyTheFirstTriangleCounts)
{
	UStaticMesh* Mesh = Floor(0.0f, nullptr);
	// The triangle data still holds both triangles; only the tree that leads to them is gone.
	Mesh->CollisionNodes.Empty();
	FCheckResult Hit;
	// (50, -20) lies in the first triangle (A, B, C), (-50, 20) in the second.
	EXPECT_EQ(Mesh->LineCheck(Hit, nullptr, FVector(50, -20, -5), FVector(50, -20, 5), FVector(0, 0, 0), 0), 0);
	EXPECT_EQ(Mesh->LineCheck(Hit, nullptr, FVector(-50, 20, -5), FVector(-50, 20, 5), FVector(0, 0, 0), 0), 1);
}

TEST(StaticMeshLoad, DamagedDataIsRefused)
{
	struct FCase { const char* What; void (*Damage)(UStaticMesh*); };
	// The floor has 4 vertices, 6 indices and 2 collision triangles. Three primitives would need 9
	// indices, 0x8000 is the node mark with number 0, the node itself, and removing the last byte
	// leaves 7 where two triangles need 8.
	const FCase Cases[] = {
		{"index past the vertices", [](UStaticMesh* M) { M->IndexBuffer.Indices(0) = 40; }},
		{"section past its indices", [](UStaticMesh* M) { M->Materials(0).NumPrimitives = 3; }},
		{"triangle names a missing vertex", [](UStaticMesh* M) { M->CollisionTriangleData(1) = 9; }},
		{"node names a missing triangle", [](UStaticMesh* M) { M->CollisionNodes(0).Children(0) = 7; }},
		{"node names itself", [](UStaticMesh* M) { M->CollisionNodes(0).Children(0) = 0x8000; }},
		{"triangle data cut short", [](UStaticMesh* M) { M->CollisionTriangleData.Remove(7); }},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// Each case gets a new mesh, so one kind of damage cannot hide behind another.
		UStaticMesh* Mesh = Floor(0.0f, nullptr);
		C.Damage(Mesh);
		rendertest::FRefTable Refs;
		UBOOL Error = 0;
		// The save writes the damaged values as they are; it is the load that has to refuse them.
		UStaticMesh* L = rendertest::Load<UStaticMesh>(rendertest::Save(Mesh, Refs), Refs, Error);
		EXPECT_TRUE(Error);
		// A refusal empties the whole mesh, undamaged parts included, so no half-checked data is
		// left.
		EXPECT_EQ(L->CollisionVertices.Num(), 0);
		EXPECT_EQ(L->Materials.Num(), 0);
		FCheckResult Hit;
		// This line would hit an intact floor; the emptied mesh must answer with a miss.
		EXPECT_EQ(L->LineCheck(Hit, nullptr, FVector(0, 0, -5), FVector(0, 0, 5), FVector(0, 0, 0), 0), 1);
	}
}
