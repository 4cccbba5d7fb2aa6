// Small hand-built navigation meshes. The usual one is a 200 x 100 floor at
// height 0 cut into four triangles.
//
//   3 ------- 4 ------- 5      y = 100
//   |  T1   / |  T3   / |
//   |     /   |     /   |
//   |   /  T0 |   /  T2 |
//   0 ------- 1 ------- 2      y = 0
//   x = 0    100       200
#pragma once

#include "NavMeshGrid.h"
#include "ObjectSystemFixture.h"

#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"

#include <gtest/gtest.h>

#include <vector>

namespace navtest
{
	inline std::vector<INT> Items(const TArray<INT>& A) { return std::vector<INT>(A.GetData(), A.GetData() + A.Num()); }

	inline void FillFloor(UENavMesh& Mesh) { FillGrid(Mesh, 2, 1); }

	inline UENavMesh* NewMesh() { return static_cast<UENavMesh*>(UObject::ConstructObject(UENavMesh::StaticClass(), GTransientPackage)); }

	class NavMeshTest : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			Mesh = NewMesh();
			FillFloor(*Mesh);
		}
		void TearDown() override { delete Mesh; }

		UENavMesh* Mesh = nullptr;
	};
}
