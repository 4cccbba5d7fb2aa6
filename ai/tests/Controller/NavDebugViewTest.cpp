// The controller hands its body the triangles of its navigation mesh for the
// debug view: corners, the enabled and crouch marks, and nothing for a
// triangle whose vertex indices lie outside the mesh.
#include "../Events/AIEventFixture.h"

#include "ai/NavMesh/NavMesh.h"

#include <gtest/gtest.h>

namespace
{
	using NavDebugViewTest = aitest::AIWorldTest;

	TEST_F(NavDebugViewTest, TheBodySeesEveryTriangleWhoseCornersTheMeshHas)
	{
		AEAIController* C = AddNpc(0.f);
		TArray<FNavDebugTriangle> Out;
		EXPECT_FALSE(C->GetNavMeshTriangles(Out)) << "no mesh yet";

		UENavMesh* Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
		for (const FVector& V : {FVector(0, 0, 0), FVector(100, 0, 0), FVector(0, 100, 0), FVector(100, 100, 0)}) Mesh->Vertices.AddItem(V);
		struct FRow
		{
			INT V0, V1, V2, bEnabled, bCrouch;
		};
		// The third names a vertex past the end and the fourth a negative one: both are left out.
		const FRow Rows[] = {{0, 1, 2, 1, 0}, {1, 3, 2, 0, 1}, {1, 4, 2, 1, 0}, {-1, 0, 1, 1, 0}, {2, 1, 0, 1, 2}};
		for (const FRow& R : Rows)
		{
			FNavTriangle T;
			T.V[0] = R.V0;
			T.V[1] = R.V1;
			T.V[2] = R.V2;
			T.bEnabled = R.bEnabled;
			T.bCrouch = R.bCrouch;
			Mesh->Triangles.AddItem(T);
		}
		C->NavMesh = Mesh;
		ASSERT_TRUE(C->GetNavMeshTriangles(Out));
		ASSERT_EQ(Out.Num(), 3);
		EXPECT_EQ(Out(0).Corners[1], FVector(100, 0, 0));
		EXPECT_TRUE(Out(0).bEnabled);
		EXPECT_FALSE(Out(0).bCrouch);
		EXPECT_EQ(Out(1).Corners[1], FVector(100, 100, 0));
		EXPECT_FALSE(Out(1).bEnabled);
		EXPECT_TRUE(Out(1).bCrouch);
		EXPECT_FALSE(Out(2).bCrouch) << "only a crouch mark of exactly 1 counts";
	}
}
