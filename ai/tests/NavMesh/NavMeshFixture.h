// A small hand-built navigation mesh: a 200 x 100 floor at height 0 cut into
// four triangles.
//
//   3 ------- 4 ------- 5      y = 100
//   |  T1   / |  T3   / |
//   |     /   |     /   |
//   |   /  T0 |   /  T2 |
//   0 ------- 1 ------- 2      y = 0
//   x = 0    100       200
#pragma once

#include "ai/NavMesh/NavMesh.h"
#include "ObjectSystemFixture.h"

#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"

#include <gtest/gtest.h>

namespace navtest
{
	inline FNavTriangle MakeTriangle(const UENavMesh& Mesh, INT A, INT B, INT C, INT NA, INT NB, INT NC)
	{
		FNavTriangle T;
		T.V[0] = A; T.V[1] = B; T.V[2] = C;
		T.N[0] = NA; T.N[1] = NB; T.N[2] = NC;
		T.Centroid = (Mesh.Vertices(A) + Mesh.Vertices(B) + Mesh.Vertices(C)) * (1.f / 3.f);
		return T;
	}

	inline void FillFloor(UENavMesh& Mesh)
	{
		for (const FVector& P : {FVector(0, 0, 0), FVector(100, 0, 0), FVector(200, 0, 0),
				 FVector(0, 100, 0), FVector(100, 100, 0), FVector(200, 100, 0)})
			Mesh.Vertices.AddItem(P);
		Mesh.Triangles.AddItem(MakeTriangle(Mesh, 0, 1, 4, -1, 3, 1));
		Mesh.Triangles.AddItem(MakeTriangle(Mesh, 0, 4, 3, 0, -1, -1));
		Mesh.Triangles.AddItem(MakeTriangle(Mesh, 1, 2, 5, -1, -1, 3));
		Mesh.Triangles.AddItem(MakeTriangle(Mesh, 1, 5, 4, 2, -1, 0));
		Mesh.TableSize = UENavMesh::TableBytesFor(Mesh.Triangles.Num());
	}

	class NavMeshTest : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			Mesh = static_cast<UENavMesh*>(UObject::ConstructObject(UENavMesh::StaticClass(), GTransientPackage));
			FillFloor(*Mesh);
		}
		void TearDown() override { delete Mesh; }

		UENavMesh* Mesh = nullptr;
	};
}
