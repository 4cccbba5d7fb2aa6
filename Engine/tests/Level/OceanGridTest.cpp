// The ocean actor's grid: its corners and centre, the fixed vertex and index
// counts, a trace that never hits it, and a fresh primitive on every change.
#include "engine/Level/OceanGridPrimitive.h"
#include "engine/Level/OceanInfo.h"
#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

using worldtest::NewObject;

TEST(OceanGrid, TheGridSpansTheRectangleWithFixedCounts)
{
	AEOceanInfo* Ocean = NewObject<AEOceanInfo>();
	Ocean->SizeX = 3000.f;
	Ocean->SizeY = 1500.f;
	Ocean->TileU = 4.f;
	Ocean->TileV = 2.f;
	UEOceanPrimitive* P = Cast<UEOceanPrimitive>(Ocean->GetPrimitive());
	ASSERT_TRUE(P);
	EXPECT_EQ(P, Ocean->GetPrimitive()) << "kept once made";
	const TArray<FOceanGridVertex>& V = P->Vertices.Vertices;
	ASSERT_EQ(V.Num(), 961);
	EXPECT_EQ(P->Indices.Indices.Num(), 5400);
	EXPECT_FLOAT_EQ(V(0).X, -1500.f);
	EXPECT_FLOAT_EQ(V(0).Y, -750.f);
	EXPECT_NEAR(V(960).X, 1500.f, 1e-3f);
	EXPECT_NEAR(V(960).Y, 750.f, 1e-3f);
	EXPECT_NEAR(V(480).X, 0.f, 1e-3f);
	EXPECT_NEAR(V(480).Y, 0.f, 1e-3f);
	EXPECT_NEAR(V(960).U, 4.f, 1e-5f);
	EXPECT_NEAR(V(960).V2, 1.f, 1e-5f);
	const _WORD First[6] = {0, 31, 1, 1, 31, 32};
	for (INT i = 0; i < 6; ++i) EXPECT_EQ(P->Indices.Indices(i), First[i]);
	EXPECT_EQ(P->Indices.Indices(5399), 960);
	FCheckResult Hit;
	EXPECT_FALSE(P->LineCheck(Hit, Ocean, FVector(0, 0, -100), FVector(0, 0, 100), FVector(0, 0, 0), 0)) << "always answers a hit";

	// A property change replaces the primitive; zero sizes put every vertex at the origin.
	Ocean->SizeX = Ocean->SizeY = 0.f;
	Ocean->OnPropertiesChanged();
	UEOceanPrimitive* Fresh = Cast<UEOceanPrimitive>(Ocean->GetPrimitive());
	ASSERT_TRUE(Fresh);
	ASSERT_EQ(Fresh->Vertices.Vertices.Num(), 961);
	for (const FOceanGridVertex& G : Fresh->Vertices.Vertices) EXPECT_TRUE(G.X == 0.f && G.Y == 0.f && G.Z == 0.f);
	Ocean->Tick(0.5f, 0);
	Ocean->Tick(0.25f, 0);
	EXPECT_FLOAT_EQ(Ocean->OceanTime, 0.75f);
}
