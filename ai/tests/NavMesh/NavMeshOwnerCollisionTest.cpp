// What the build leaves on the owner's static mesh: bounds and collision
// vertices in the owner's frame, and drawn lines without the outline.
#include "NavBoxWorld.h"
#include "NavMeshFixture.h"

#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/World/WorldHooks.h"

namespace
{
	std::vector<_WORD> Words(const TArray<_WORD>& A) { return std::vector<_WORD>(A.GetData(), A.GetData() + A.Num()); }

	// The 300 x 100 floor of FillGrid(3, 1) (vertices 0-3 along y = 0, 4-7
	// along y = 100), owned by an actor standing at x = 1000.
	class NavMeshOwner : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			// The hooks are global, so the previous set is kept for TearDown to put back;
			// otherwise the level's hooks would stay in place for later tests.
			PreviousHooks = appGetWorldHooks();
			appSetWorldHooks(nullptr);
			appInstallLevelWorldHooks();
			Mesh = navtest::NewMesh();
			navtest::FillGrid(*Mesh, 3, 1);
			Owner = static_cast<AActor*>(UObject::ConstructObject(AActor::StaticClass(), GTransientPackage));
			Owner->Location = FVector(1000.f, 0.f, 0.f);
			Static = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage));
			Owner->StaticMesh = Static;
			Mesh->Owner = Owner;
			Mesh->bNeedsRebuild = 1;
		}
		void TearDown() override
		{
			delete Mesh;
			appSetWorldHooks(PreviousHooks);
		}
		// A failed ASSERT_EQ returns only from this helper, so the calling test carries on after a
		// failed build.
		void Rebuild()
		{
			Mesh->bNeedsRebuild = 1;
			ASSERT_EQ(Mesh->Build(World), 1);
		}

		FWorldHooks* PreviousHooks = nullptr;
		UENavMesh* Mesh = nullptr;
		AActor* Owner = nullptr;
		UStaticMesh* Static = nullptr;
		navtest::FBoxWorld World;
	};

	TEST_F(NavMeshOwner, TheOwnersMeshTakesTheTrianglesInItsOwnFrame)
	{
		// What an older build or an import left behind goes.
		Static->CollisionVertices.AddItem(FVector(5.f, 5.f, 5.f));
		Static->CollisionNodes.AddItem(FStaticMeshCollisionNode());
		Static->CollisionTriangleData.AddZeroed(8);
		Rebuild();
		// World x from 0 to 300 less the owner's 1000 gives -1000 to -700, and the sphere's centre
		// is the midpoint, -850.
		EXPECT_EQ(Static->BoundingBox.Min, FVector(-1000.f, 0.f, 0.f));
		EXPECT_EQ(Static->BoundingBox.Max, FVector(-700.f, 100.f, 0.f));
		EXPECT_EQ(Static->BoundingSphere.Center, FVector(-850.f, 50.f, 0.f));
		ASSERT_EQ(Static->CollisionVertices.Num(), 8) << "each corner once";
		for (INT v = 0; v < Mesh->Vertices.Num(); ++v)
			EXPECT_TRUE(Static->CollisionVertices.ContainsItem(Mesh->Vertices(v) - Owner->Location)) << v;
		ASSERT_EQ(Static->CollisionMaterials.Num(), 1) << "every triangle shares the first empty slot";
		EXPECT_TRUE(Static->CollisionMaterials(0) == nullptr);
		EXPECT_EQ(Static->CollisionNodes.Num(), 0);
		EXPECT_EQ(Static->CollisionTriangleData.Num(), 0);
	}

	// Indices are read in pairs, each pair one line. A pair goes when the last build's outline
	// holds that edge in either direction; the outline here runs 0-1-2-3-7-6-5-4-0.
	TEST_F(NavMeshOwner, DrawnLinesLoseTheOutlineOfTheLastBuild)
	{
		struct FCase
		{
			const char* What;
			std::vector<_WORD> Lines, Kept;
		};
		// In the fourth case the pairs are 0-1, 1-2, 2-3, 1-5 and 3-7; all but 1-5, the side
		// shared by the first two squares, lie on the outline.
		const FCase Cases[] = {
			{"an outline edge", {0, 1}, {}},
			{"an outline edge the other way round", {5, 4}, {}},
			{"an inner edge", {1, 5}, {1, 5}},
			{"outline edges one after the other", {0, 1, 1, 2, 2, 3, 1, 5, 3, 7}, {1, 5}},
			{"a lone last index", {1, 5, 0}, {1, 5, 0}},
			{"two vertices of the outline that are no edge of it", {0, 7}, {0, 7}},
		};
		Rebuild(); // the outline the next build reads
		for (const FCase& Case : Cases)
		{
			Static->LineIndexBuffer.Indices.Empty();
			for (_WORD W : Case.Lines) Static->LineIndexBuffer.Indices.AddItem(W);
			Rebuild();
			EXPECT_EQ(Words(Static->LineIndexBuffer.Indices), Case.Kept) << Case.What;
			// Integer division: the three indices {1, 5, 0} count as one line, though the lone
			// last index stays in the buffer.
			EXPECT_EQ(Static->LineCount, static_cast<INT>(Case.Kept.size()) / 2) << Case.What;
		}
	}

	// The pair 0-1 is an outline edge, yet it survives: lines are filtered by the outline an
	// earlier build left, and here there was none.
	TEST_F(NavMeshOwner, AFirstBuildKnowsNoOutlineYet)
	{
		Static->LineIndexBuffer.Indices.AddItem(0);
		Static->LineIndexBuffer.Indices.AddItem(1);
		Rebuild();
		EXPECT_EQ(Words(Static->LineIndexBuffer.Indices), (std::vector<_WORD>{0, 1}));
	}
}

namespace
{
	TEST_F(NavMeshOwner, BrokenTrianglesAreReportedWhereTheDesignerEditsThem)
	{
		// Locally, triangle 0's third corner lies on the line through its
		// first two; in the level it does not.
		for (INT v = 0; v < Mesh->Vertices.Num(); ++v)
		{
			// The local copies keep the mesh's vertex order, so a triangle's corner indices pick
			// the same corner in both arrays.
			FStaticMeshVertex Vertex;
			Vertex.Position = Mesh->Vertices(v) - Owner->Location;
			Static->VertexStream.Vertices.AddItem(Vertex);
		}
		const FNavTriangle& T = Mesh->Triangles(0);
		const FVector A = Static->VertexStream.Vertices(T.V[0]).Position, B = Static->VertexStream.Vertices(T.V[1]).Position;
		// B becomes the midpoint of A and the third corner, so the triangle has no area.
		// Neighbours share the moved vertex and may collapse too, hence at least one report rather
		// than exactly one.
		Static->VertexStream.Vertices(T.V[2]).Position = A + (B - A) * 2.f;
		EXPECT_GE(Mesh->ReportDegenerateTriangles(), 1);
		// With the stream empty the check goes by the mesh's own vertices, which were never moved.
		Static->VertexStream.Vertices.Empty();
		EXPECT_EQ(Mesh->ReportDegenerateTriangles(), 0) << "the level's positions are a proper floor";
	}
}
