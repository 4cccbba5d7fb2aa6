// The first map's model answers the world's own point and line queries the
// way its layout says: open rooms in their zones, solid walls, a floor that
// a cylinder lands on, a step it runs into and a ledge it falls off.
#include "MapModelBuilder.h"

#include "engine/World/Model.h"
#include "core/Base/MemoryArchives.h"
#include "core/Math/CheckResult.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/CoreClasses.h"
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	using namespace FirstMap;

	// The game's pawn as a cylinder: radius 34, half height 84 (Y is never read).
	constexpr FLOAT PawnHeight = 84.f;
	// Only X and Z carry meaning here: the checks below expect contact 34 units from a wall and 84
	// above a floor.
	const FVector PawnExtent(34.f, 34.f, PawnHeight);
	const FVector NoExtent(0.f, 0.f, 0.f);

	// Makes an empty model in the transient package. The object system has to be up before
	// ConstructObject can run, so it is started here rather than in each test. The caller owns the
	// result and deletes it.
	UModel* NewModel()
	{
		enginetest::StartObjectSystem();
		return static_cast<UModel*>(UObject::ConstructObject(UModel::StaticClass(), GTransientPackage));
	}

	// Runs the model's own Serialize into memory, so two models can be compared byte for byte. The
	// saving flag is set by hand before the call. The parameter isn't const because the same
	// Serialize also loads.
	TArray<BYTE> Stored(UModel& Model)
	{
		TArray<BYTE> Bytes;
		FMemoryWriter Writer(Bytes);
		Writer.ArIsSaving = 1;
		Model.Serialize(Writer);
		return Bytes;
	}

	class MapModelTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Model = NewModel();
			FString Error;
			// A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so
			// the model is deleted even when the build is refused.
			ASSERT_TRUE(appBuildMapModel(Layout(), *Model, Error)) << enginetest::Narrow(Error);
		}
		void TearDown() override { delete Model; }
		UModel* Model = nullptr;
	};
}

TEST_F(MapModelTest, PointsLieInTheirZoneOrInSolid)
{
	// Open is the expected result of PointCheck, 1 for free space. Solid points are expected in
	// zone 0, the outside zone.
	struct FCase { const char* Where; FVector Point; INT Zone; UBOOL Open; };
	const FCase Cases[] = {
		{"room A", FVector(0, 0, 0), 1, 1},
		{"room A corner", FVector(-500, 500, -90), 1, 1},
		{"corridor", FVector(768, 0, 0), 1, 1},
		{"room B", FVector(1536, 0, 0), 2, 1},
		{"room B below the corridor floor", FVector(1536, 0, -132), 2, 1},
		{"on the ledge plane", FVector(LedgeX, 0, 0), 1, 1},
		{"under room A", FVector(0, 0, -150), 0, 0},
		{"inside the step", FVector(768, 0, -92), 0, 0},
		{"beside the corridor", FVector(768, 300, 0), 0, 0},
		{"above the corridor", FVector(768, 0, 200), 0, 0},
		{"above every ceiling", FVector(0, 0, 400), 0, 0},
		{"beyond room B", FVector(2100, 0, 0), 0, 0},
	};
	for (const FCase& C : Cases)
	{
		FCheckResult Hit;
		EXPECT_EQ(C.Open, Model->PointCheck(Hit, nullptr, C.Point, NoExtent, 0)) << C.Where;
		// A point exactly on the ledge plane touches both zone 1 and zone 2, so only its openness
		// is checked and the zone in its row is never compared.
		if (C.Point.X != LedgeX) { EXPECT_EQ(C.Zone, Model->PointRegion(nullptr, C.Point).ZoneNumber) << C.Where; }
	}
}

TEST_F(MapModelTest, CylinderPointChecksMeetFloorsStepsAndWalls)
{
	// Normal is the way out of the surface that was hit. It is compared for blocked cases only, so
	// free rows carry zeros.
	struct FCase { const char* Where; FVector Point; UBOOL Free; FVector Normal; };
	// Distances are measured from the cylinder's centre. With radius 34, a centre 30 units from a
	// wall overlaps it by 4. The grazing rows at 33.95 overlap by 0.05 and the clear row at 34.05
	// misses by 0.05, which pins these faces to a twentieth of a unit. A centre at floor + 84 - 8
	// puts the bottom 8 units under the floor.
	const FCase Cases[] = {
		{"standing just above room A's floor", FVector(0, 0, RoomAFloor + PawnHeight + 1.f), 1, FVector(0, 0, 0)},
		{"sunk into room A's floor", FVector(0, 0, RoomAFloor + PawnHeight - 8.f), 0, FVector(0, 0, 1)},
		{"in front of the step", FVector(StepX - 40.f, 0, RoomAFloor + PawnHeight + 1.f), 1, FVector(0, 0, 0)},
		{"against the step", FVector(StepX - 30.f, 0, RoomAFloor + PawnHeight + 1.f), 0, FVector(-1, 0, 0)},
		{"against room A's -X wall", FVector(-StepX + 30.f, 0, 100), 0, FVector(1, 0, 0)},
		{"against room A's +Y wall", FVector(0, StepX - 30.f, 100), 0, FVector(0, -1, 0)},
		// Walls facing +X and +Y stand where their faces are, like the others.
		{"grazing room A's -X wall", FVector(-StepX + 33.95f, 0, 100), 0, FVector(1, 0, 0)},
		{"grazing room A's -Y wall", FVector(0, -StepX + 33.95f, 100), 0, FVector(0, 1, 0)},
		{"grazing room A's +X wall", FVector(StepX - 33.95f, 300, 100), 0, FVector(-1, 0, 0)},
		{"clear of room A's -Y wall", FVector(0, -StepX + 34.05f, 100), 1, FVector(0, 0, 0)},
		{"against room B's +X wall", FVector(RoomBEndX - 30.f, 0, 100), 0, FVector(-1, 0, 0)},
		{"clear of room B's +X wall", FVector(RoomBEndX - 35.f, 0, 100), 1, FVector(0, 0, 0)},
		{"on the corridor floor", FVector(768, 0, CorridorFloor + PawnHeight + 1.f), 1, FVector(0, 0, 0)},
		{"over the ledge", FVector(LedgeX + 40.f, 0, CorridorFloor + PawnHeight + 1.f), 1, FVector(0, 0, 0)},
	};
	for (const FCase& C : Cases)
	{
		FCheckResult Hit;
		const UBOOL Free = Model->PointCheck(Hit, nullptr, C.Point, PawnExtent, 0);
		EXPECT_EQ(C.Free, Free) << C.Where;
		if (!Free)
		{
			EXPECT_NEAR(C.Normal.X, Hit.Normal.X, 1e-4f) << C.Where;
			EXPECT_NEAR(C.Normal.Y, Hit.Normal.Y, 1e-4f) << C.Where;
			EXPECT_NEAR(C.Normal.Z, Hit.Normal.Z, 1e-4f) << C.Where;
		}
	}
}

TEST_F(MapModelTest, SweptCylindersLandStopAndPass)
{
	// Location is where the cylinder's centre comes to rest, so a wall stops it one radius short
	// and a floor holds it one half height up. Rows that pass leave Location and Normal empty, as
	// they aren't read.
	struct FCase { const char* What; FVector Start, End; UBOOL Free; FVector Location; FVector Normal; };
	// Walking rows keep the bottom 1 unit above a floor, so that only what stands in the way can
	// stop them. The two step rows differ in height alone: measured from room A's floor the step
	// blocks at StepX - 34, measured from the corridor's floor the same walk passes.
	const FCase Cases[] = {
		{"walks into room A's -X wall", FVector(0, 0, 100), FVector(-700, 0, 100), 0, FVector(-StepX + 34.f, 0, 100), FVector(1, 0, 0)},
		{"walks into room A's -Y wall", FVector(0, 0, 100), FVector(0, -700, 100), 0, FVector(0, -StepX + 34.f, 100), FVector(0, 1, 0)},
		{"falls onto room A's floor", FVector(0, 0, 200), FVector(0, 0, -100), 0, FVector(0, 0, RoomAFloor + PawnHeight), FVector(0, 0, 1)},
		{"walks into the step", FVector(300, 0, RoomAFloor + PawnHeight + 1.f), FVector(700, 0, RoomAFloor + PawnHeight + 1.f), 0,
			FVector(StepX - 34.f, 0, RoomAFloor + PawnHeight + 1.f), FVector(-1, 0, 0)},
		{"walks over the step", FVector(300, 0, CorridorFloor + PawnHeight + 1.f), FVector(700, 0, CorridorFloor + PawnHeight + 1.f), 1, FVector(), FVector()},
		{"walks off the ledge", FVector(900, 0, CorridorFloor + PawnHeight + 1.f), FVector(1200, 0, CorridorFloor + PawnHeight + 1.f), 1, FVector(), FVector()},
		{"falls onto room B's floor", FVector(1200, 0, CorridorFloor + PawnHeight + 1.f), FVector(1200, 0, -300), 0,
			FVector(1200, 0, RoomBFloor + PawnHeight), FVector(0, 0, 1)},
		{"walks into the corridor's side wall", FVector(768, 0, CorridorFloor + PawnHeight + 1.f), FVector(768, 300, CorridorFloor + PawnHeight + 1.f), 0,
			FVector(768, CorridorHalfWidth - 34.f, CorridorFloor + PawnHeight + 1.f), FVector(0, -1, 0)},
	};
	for (const FCase& C : Cases)
	{
		FCheckResult Hit;
		// Time is the fraction of the sweep covered, and 1 stands for its far end: nothing hit so
		// far.
		Hit.Time = 1.f;
		// The end comes before the start in this call. Swapped, the falling rows would begin
		// inside the floor.
		const UBOOL Free = Model->LineCheck(Hit, nullptr, C.End, C.Start, PawnExtent, 0);
		EXPECT_EQ(C.Free, Free) << C.What;
		if (Free) continue;
		EXPECT_NEAR(C.Location.X, Hit.Location.X, 0.02f) << C.What;
		EXPECT_NEAR(C.Location.Y, Hit.Location.Y, 0.02f) << C.What;
		EXPECT_NEAR(C.Location.Z, Hit.Location.Z, 0.02f) << C.What;
		EXPECT_NEAR(C.Normal.X, Hit.Normal.X, 1e-4f) << C.What;
		EXPECT_NEAR(C.Normal.Y, Hit.Normal.Y, 1e-4f) << C.What;
		EXPECT_NEAR(C.Normal.Z, Hit.Normal.Z, 1e-4f) << C.What;
	}
}

TEST_F(MapModelTest, SightLinesPassOpenSpaceOnly)
{
	// HitAt is where the line meets the first wall or floor. For the slanted line it follows from
	// similar triangles: Y grows by 400 over 1536 units of X, so a wall halfway along would be met
	// at Y 200.
	struct FCase { const char* What; FVector Start, End; UBOOL Clear; FVector HitAt; };
	const FCase Cases[] = {
		{"room A to room B through the corridor", FVector(0, 0, 0), FVector(1536, 0, 0), 1, FVector()},
		{"room A to room B through a wall", FVector(0, 0, 0), FVector(1536, 400, 0), 0, FVector(StepX, 400.f * StepX / 1536.f, 0)},
		{"down through room A's floor", FVector(0, 0, 0), FVector(0, 0, -200), 0, FVector(0, 0, RoomAFloor)},
		{"down onto the corridor floor", FVector(768, 0, 0), FVector(768, 0, -200), 0, FVector(768, 0, CorridorFloor)},
	};
	for (const FCase& C : Cases)
	{
		// The fast check reports only clear or blocked, while LineCheck also fills a hit. Both
		// have to agree on every row.
		EXPECT_EQ(C.Clear, Model->FastLineCheck(C.End, C.Start)) << C.What;
		FCheckResult Hit;
		Hit.Time = 1.f;
		EXPECT_EQ(C.Clear, Model->LineCheck(Hit, nullptr, C.End, C.Start, NoExtent, 0)) << C.What;
		if (C.Clear) continue;
		EXPECT_NEAR(C.HitAt.X, Hit.Location.X, 0.1f) << C.What;
		EXPECT_NEAR(C.HitAt.Y, Hit.Location.Y, 0.1f) << C.What;
		EXPECT_NEAR(C.HitAt.Z, Hit.Location.Z, 0.1f) << C.What;
	}
}

TEST_F(MapModelTest, ZonesKnowTheirNeighboursAndTheOutsideStandsAlone)
{
	ASSERT_EQ(3, Model->ZoneCount);
	ASSERT_EQ(3, Model->Zones.Num());
	struct FCase { INT Zone; UBOOL Sees[3]; };
	// Each row lists the zones one zone is connected to, itself included. Rooms A and B see each
	// other through the corridor, while zone 0 sees only itself.
	const FCase Cases[] = {{0, {1, 0, 0}}, {1, {0, 1, 1}}, {2, {0, 1, 1}}};
	for (const FCase& C : Cases)
		for (INT z = 0; z < 3; ++z) EXPECT_EQ(C.Sees[z], Model->Zones(C.Zone).Connectivity.Contains(z)) << C.Zone << " -> " << z;
	// Every solid leaf carries a hull, or cylinders would pass through it;
	// only the extra node that reopens a cell has a bare solid side, and an open front.
	INT Hulls = 0;
	for (INT i = 0; i < Model->Nodes.Num(); ++i)
	{
		const FBspNode& N = Model->Nodes(i);
		if (N.AuxIndex0 != INDEX_NONE) ++Hulls;
		// Passes over nodes that have a child behind them or carry a hull. With the next test,
		// what remains are nodes whose back is a leaf without a hull.
		if (N.Back != INDEX_NONE || N.AuxIndex0 != INDEX_NONE) continue;
		if (N.BackLeaf == INDEX_NONE) continue;
		EXPECT_EQ(INDEX_NONE, N.Front) << i;
		// Fatal, because the next line uses this index to look up the leaf.
		ASSERT_NE(INDEX_NONE, N.FrontLeaf) << i;
		EXPECT_NE(0, Model->Leaves(N.FrontLeaf).Zone) << i;
	}
	EXPECT_GT(Hulls, 6);
}

TEST(MapModel, SameLayoutSameBytes)
{
	UModel* A = NewModel();
	UModel* B = NewModel();
	FString Error;
	ASSERT_TRUE(appBuildMapModel(FirstMap::Layout(), *A, Error));
	ASSERT_TRUE(appBuildMapModel(FirstMap::Layout(), *B, Error));
	// Both models are built separately from equal layouts, so anything that varies from one build
	// to the next, such as an address written into the data, would show up as a difference.
	const TArray<BYTE> BytesA = Stored(*A), BytesB = Stored(*B);
	// Fatal, because memcmp reads A's length from both arrays and would run past a shorter B.
	ASSERT_EQ(BytesA.Num(), BytesB.Num());
	EXPECT_EQ(0, memcmp(BytesA.GetData(), BytesB.GetData(), BytesA.Num()));

	// The stored model reads back whole.
	UModel* Back = NewModel();
	FMemoryReader Reader(BytesA);
	Reader.ArIsLoading = 1;
	Back->Serialize(Reader);
	EXPECT_FALSE(Reader.IsError());
	EXPECT_EQ(A->Nodes.Num(), Back->Nodes.Num());
	FCheckResult Hit;
	// The cylinder's bottom is at -30 - 84 = -114, in room A's floor. A blocked result therefore
	// needs the hulls to have survived the round trip, not just the nodes counted above.
	EXPECT_FALSE(Back->PointCheck(Hit, nullptr, FVector(0, 0, -30), PawnExtent, 0));
	delete A;
	delete B;
	delete Back;
}

TEST(MapModel, UnusableLayoutsAreRefused)
{
	// A well-formed box of 100 units a side, so that the rows using it turn on the zone number or
	// the zone count.
	auto Room = [](BYTE Zone) { return FMapSpace{FVector(0, 0, 0), FVector(100, 100, 100), Zone}; };
	struct FCase { const char* What; FMapLayout Layout; };
	// Zone numbers run from 1 to the count less one, as 0 is the outside: with a count of 2 only
	// zone 1 is usable. The last two rows break the box itself, one with no height and one whose X
	// runs from 0 down to -100.
	const FCase Cases[] = {
		{"no space", FMapLayout{{}, 2}},
		{"one zone only", FMapLayout{{Room(1)}, 1}},
		{"too many zones", FMapLayout{{Room(1)}, MAX_ZONES + 1}},
		{"a space in the outside zone", FMapLayout{{Room(0)}, 2}},
		{"a space beyond the zone count", FMapLayout{{Room(2)}, 2}},
		{"a flat space", FMapLayout{{FMapSpace{FVector(0, 0, 0), FVector(100, 100, 0), 1}}, 2}},
		{"a turned-out space", FMapLayout{{FMapSpace{FVector(0, 0, 0), FVector(-100, 100, 100), 1}}, 2}},
	};
	for (const FCase& C : Cases)
	{
		// A new model for each row, so that nodes found after a refusal can only come from that
		// row's build.
		UModel* Model = NewModel();
		FString Error;
		EXPECT_FALSE(appBuildMapModel(C.Layout, *Model, Error)) << C.What;
		EXPECT_FALSE(Error.IsEmpty()) << C.What;
		EXPECT_EQ(0, Model->Nodes.Num()) << C.What;
		delete Model;
	}
}
