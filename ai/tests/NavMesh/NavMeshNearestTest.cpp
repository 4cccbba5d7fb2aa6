/*
 * Checks the search for the triangle closest to a point, on the fixture's floor of four triangles,
 * x from 0 to 200. The first test covers the snapped point and the filters by flag, area and
 * enabled state; the second covers the filter by zone, with a FBoxWorld standing for the level.
 * Both change the mesh or the world step by step, so an expectation depends on the changes above
 * it.
 */
#include "NavBoxWorld.h"
#include "NavMeshFixture.h"

namespace
{
	using navtest::NavMeshTest;

	TEST_F(NavMeshTest, TheNearestTriangleIsTakenAndThePointSetTwoUnitsInside)
	{
		INT T = -1;
		FVector Q(9, 9, 9);
		// Beyond the floor's right end, level with it.
		ASSERT_EQ(Mesh->FindNearestTriangle(NAME_None, FVector(260.f, 20.f, 0.f), T, &Q, NAV_EXCLUDE_USUAL, -1, 0, 0), 1);
		EXPECT_EQ(T, 2);
		// 2 units from the nearest edge point (200, 20), towards the centroid.
		EXPECT_NEAR((Q - FVector(200.f, 20.f, 0.f)).Size(), 2.f, 1e-3f);
		EXPECT_LT(Q.X, 200.f);
		EXPECT_GT(Q.Y, 20.f);
		EXPECT_EQ(Mesh->FindNearestTriangle(NAME_None, FVector(260.f, 20.f, 0.f), T, nullptr, NAV_EXCLUDE_USUAL, -1, 0, 0), 1)
			<< "the point is optional";

		// With triangle 2 out, triangle 3 is next: its slanted edge is about 99 units away, while
		// triangle 0 ends at x = 100, 160 units away.
		Mesh->Triangles(2).Flags = NTF_Restricted;
		Mesh->FindNearestTriangle(NAME_None, FVector(260.f, 20.f, 0.f), T, &Q, NAV_EXCLUDE_USUAL, -1, 0, 0);
		EXPECT_EQ(T, 3) << "excluded triangles are passed over";

		FNavArea Left;
		for (INT t : {0, 1}) Left.Triangles.AddItem(t);
		Mesh->Areas.AddItem(Left);
		Mesh->FindNearestTriangle(NAME_None, FVector(260.f, 20.f, 0.f), T, &Q, 0, 0, 0, 0);
		EXPECT_EQ(T, 0) << "only the area's triangles";
		for (INT t = 0; t < 4; ++t) Mesh->Triangles(t).bEnabled = 0;
		EXPECT_EQ(Mesh->FindNearestTriangle(NAME_None, FVector(0, 0, 0), T, &Q, 0, -1, 0, 0), 0);
		EXPECT_EQ(T, -1);
		EXPECT_EQ(Q, FVector(0, 0, 0));
	}

	TEST_F(NavMeshTest, ZoneFiltersFallBackToConnectedThenVisibleZones)
	{
		// The point stands in zone 1 (x < 0); the left square lies in zone 2, the right one in zone 3.
		navtest::FBoxWorld World;
		World.Zones.push_back({FVector(-1000, -1000, -1000), FVector(-1, 1000, 1000), 1});
		World.Zones.push_back({FVector(0, -1000, -1000), FVector(149, 1000, 1000), 2});
		World.Zones.push_back({FVector(150, -1000, -1000), FVector(1000, 1000, 1000), 3});
		Mesh->World = &World;
		const FVector P(-40.f, 50.f, 0.f);
		INT T = -1;
		FVector Q;
		EXPECT_EQ(Mesh->FindNearestTriangle(NAME_None, P, T, &Q, 0, -1, 1, 0), 0) << "no triangle has a vertex in zone 1";
		EXPECT_EQ(Mesh->FindNearestTriangle(NAME_None, P, T, &Q, 0, -1, 1, 1), 0) << "and no zone is connected or visible";
		World.Seen.push_back({1, 2});
		World.Connected.push_back({1, 3});
		// Triangle 3 has just one vertex at x = 200, in zone 3, and that is enough to qualify it.
		// It lies 140 units from P, triangle 1 in zone 2 only 40.
		ASSERT_EQ(Mesh->FindNearestTriangle(NAME_None, P, T, &Q, 0, -1, 1, 1), 1);
		EXPECT_EQ(T, 3) << "a connected zone wins over a nearer visible one";
		World.Connected.clear();
		ASSERT_EQ(Mesh->FindNearestTriangle(NAME_None, P, T, &Q, 0, -1, 0, 1), 1);
		EXPECT_EQ(T, 1);
		World.Zones[0].Zone = 2; // the point now shares the left square's zone
		ASSERT_EQ(Mesh->FindNearestTriangle(NAME_None, P, T, &Q, 0, -1, 1, 0), 1);
		EXPECT_EQ(T, 1);
		// World is a local, and the fixture's mesh outlives it.
		Mesh->World = nullptr;
	}
}
