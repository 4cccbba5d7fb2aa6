// Water planes, interactive water and terrain placeholders: primitives kept
// or made afresh, line checks that never hit (water) or always stop (terrain),
// the grid stream's vertices, and terrain that stores nothing.
#include "engine/Level/TerrainInfo.h"
#include "engine/Level/WaterPlanes.h"
#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using worldtest::NewObject;

TEST(WaterPlanes, GridStreamsListTheirVerticesRowByRow)
{
	FWaterGridVertexStream Grid;
	// A 2-by-1 grid has 3 x 2 = 6 vertices of two words each, so 24 bytes. X runs fastest in the
	// stream.
	Grid.SetGridSize(2, 1);
	ASSERT_EQ(Grid.GetSize(), 24);
	// The buffer starts at 0xFFFF, a value no vertex of this grid has, so a word that was not
	// written shows up in the comparison.
	std::vector<_WORD> Out(12, 0xFFFF);
	Grid.CopyData(Out.data(), 0, 6);
	EXPECT_EQ(Out, (std::vector<_WORD>{0, 0, 1, 0, 2, 0, 0, 1, 1, 1, 2, 1}));
	EXPECT_NE(Grid.GetRevision(), 0);
	// One empty side is enough to bring the revision back to 0, whichever side it is.
	for (const auto& Size : {std::pair{0, 3}, std::pair{3, 0}})
	{
		Grid.SetGridSize(Size.first, Size.second);
		EXPECT_EQ(Grid.GetRevision(), 0);
	}
	Grid.SetGridSize(-5, 1 << 30);
	EXPECT_EQ(Grid.GetSize(), 0) << "a size no grid can have holds nothing";
}

TEST(WaterPlanes, InteractiveWaterMakesItsPrimitiveAfreshOnEveryChange)
{
	AEInteractiveWaterInfo* Water = NewObject<AEInteractiveWaterInfo>();
	UPrimitive* First = Water->GetPrimitive();
	ASSERT_TRUE(First);
	EXPECT_EQ(First, Water->GetPrimitive());
	Water->SizeX = 300.f;
	// The index is read before the change because First must not be dereferenced once the
	// primitive has been replaced.
	const INT OldIndex = First->GetIndex();
	Water->OnPropertiesChanged();
	UPrimitive* Second = Water->GetPrimitive();
	ASSERT_TRUE(Second);
	EXPECT_EQ(Water->AppliedSizeX, 300.f);
	// The new primitive may take over the freed slot, so the old index may hold either nothing or
	// Second.
	UObject* AtOld = UObject::GetIndexedObject(OldIndex);
	EXPECT_TRUE(AtOld == nullptr || AtOld == Second) << "the old primitive no longer exists";
	FCheckResult Hit;
	// A nonzero result means no hit, although the line runs from Z -10 to 10 right through the
	// water's height.
	EXPECT_TRUE(Second->LineCheck(Hit, Water, FVector(0, 0, -10), FVector(0, 0, 10), FVector(0, 0, 0), 0)) << "never a hit";

	AEVirtualWaterPlane* Plane = NewObject<AEVirtualWaterPlane>();
	// The second link stays unset, so the primitive must not take over this one alone.
	Plane->LinkA = Water;
	UEVirtualWaterPrimitive* P = Cast<UEVirtualWaterPrimitive>(Plane->GetPrimitive());
	ASSERT_TRUE(P);
	EXPECT_EQ(P->Owner, Plane);
	EXPECT_EQ(P->LinkA, nullptr) << "copied only when both are set";
	EXPECT_TRUE(P->LineCheck(Hit, Plane, FVector(0, 0, -10), FVector(0, 0, 10), FVector(0, 0, 0), 0));
}

TEST(TerrainPlaceholders, TerrainStoresNothingAndAnswersThePlainPrimitive)
{
	ATerrainInfo* Terrain = NewObject<ATerrainInfo>();
	Terrain->Location = FVector(1, 2, 3);
	EXPECT_EQ(worldtest::Save(Terrain).Num(), 0);
	// Loading from no bytes succeeds and leaves the location as it was, which matches the empty
	// form saved above.
	EXPECT_TRUE(worldtest::Load(Terrain, TArray<BYTE>{}));
	EXPECT_EQ(Terrain->Location, FVector(1, 2, 3));
	AActor* Plain = NewObject<AActor>();
	EXPECT_EQ(Terrain->GetPrimitive(), Plain->GetPrimitive());

	UTerrainSector* Sector = NewObject<UTerrainSector>();
	EXPECT_EQ(worldtest::Save(Sector).Num(), 0);
	Sector->PostLoad();
	EXPECT_TRUE(Sector->GetFlags() & TERRAINSECTOR_LoadedFlag);
	UTerrainPrimitive* Prim = NewObject<UTerrainPrimitive>();
	EXPECT_EQ(worldtest::Save(Prim).Num(), 0);
	FCheckResult Hit;
	// The 0.25 is a marker: the check reports a block by returning 0 but fills in no hit, so a
	// caller cannot take a hit time from it.
	Hit.Time = 0.25f;
	EXPECT_FALSE(Prim->LineCheck(Hit, Terrain, FVector(0, 0, -10), FVector(0, 0, 10), FVector(0, 0, 0), 0));
	EXPECT_EQ(Hit.Time, 0.25f) << "the hit record is left alone";
}
