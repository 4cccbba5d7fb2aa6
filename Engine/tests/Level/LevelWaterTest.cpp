// Water traces through the level's line checks: which crossings of an ocean
// surface count, where the water hit sorts, and how it ends a first-hit trace.
#include "LevelRoomFixture.h"
#include "LevelPlacedActor.h"

#include "engine/Level/OceanInfo.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Level/LevelStacks.h"

namespace
{
	using namespace worldtest;
	using roomtest::LevelRoomTest;

	// Sends line checks through a level holding flat ocean surfaces and examines the hits that
	// come back. AddOcean places a surface and enters it in a zone's ocean list, which is where
	// the trace finds it; Trace then runs the level's multi-hit check. Water hits carry a distance
	// as their time while other hits carry a fraction, and the expected orders below follow from
	// that.
	class LevelWaterTest : public LevelRoomTest
	{
	protected:
		AEOceanInfo* AddOcean(AZoneInfo* Zone, const FVector& Location, FLOAT HalfX = 50.f, FLOAT HalfY = 50.f)
		{
			AEOceanInfo* O = roomtest::PlaceActor<AEOceanInfo>(Level, Info, Location);
			O->HalfSizeX = HalfX;
			O->HalfSizeY = HalfY;
			// The address of an INT serves as the material purely so that a hit can be matched by
			// pointer; nothing may read through it.
			O->Material = reinterpret_cast<UMaterial*>(&MaterialTag);
			Zone->Oceans.AddItem(O);
			return O;
		}
		// Takes start before end, the reverse of MultiLineCheck. The hits live on GScratchStack,
		// so callers set an FChunkMark first and use the list within its scope.
		FCheckResult* Trace(const FVector& Start, const FVector& End, DWORD Flags, UBOOL bSingle = 0)
		{
			return Level->MultiLineCheck(GScratchStack, End, Start, FVector(0, 0, 0), Info, Flags, nullptr, bSingle);
		}
		INT MaterialTag = 0;
	};

	TEST_F(LevelWaterTest, SegmentMeetsSurfaceStrictlyInsideAndBetweenHeights)
	{
		AddOcean(Info, FVector(0, 0, 0), 50.f, 30.f);
		struct FCase { FVector Start, End; UBOOL bHit; FLOAT Time; };
		// Third case: height falls from 30 to -10, so the surface is met 30/40 = 0.75 of the way,
		// at x = -40 + 0.75 * 80 = 20. The segment is about 89.44 long, and 0.75 of that is 67.08.
		const FCase Cases[] = {
			{FVector(0, 0, -60), FVector(0, 0, 60), 1, 60.f},
			{FVector(0, 0, 60), FVector(0, 0, -60), 1, 60.f},      // downward
			{FVector(-40, 0, 30), FVector(40, 0, -10), 1, 67.082039f}, // crosses at (20, 0, 0)
			{FVector(0, 29, -10), FVector(0, 29, 10), 1, 10.f},
			{FVector(0, 30, -10), FVector(0, 30, 10), 0, 0.f},     // on the edge: outside
			{FVector(60, 0, -10), FVector(60, 0, 10), 0, 0.f},     // beyond the half size
			{FVector(0, 0, 0), FVector(0, 0, 50), 0, 0.f},         // starts at the surface
			{FVector(0, 0, 10), FVector(0, 0, 50), 0, 0.f},        // stays above
			{FVector(-20, 0, 10), FVector(20, 0, 10), 0, 0.f},     // level run above the water
		};
		for (const FCase& C : Cases)
		{
			FChunkMark Mark(GScratchStack);
			FCheckResult* Hit = Trace(C.Start, C.End, TF_Water);
			ASSERT_EQ(C.bHit, Hit != nullptr) << C.Start.X << "," << C.Start.Y << "," << C.Start.Z;
			if (!Hit) continue;
			EXPECT_EQ(nullptr, Hit->Next);
			EXPECT_TRUE(Hit->Actor->IsA(AEOceanInfo::StaticClass()));
			EXPECT_FLOAT_EQ(0.f, Hit->Location.Z);
			EXPECT_EQ(FVector(0, 0, 1), Hit->Normal);
			EXPECT_EQ(static_cast<void*>(&MaterialTag), static_cast<void*>(Hit->Material));
			EXPECT_NEAR(C.Time, Hit->Time, 1e-3f) << "a distance, not a fraction";
		}
	}

	TEST_F(LevelWaterTest, WaterTimeIsDistanceSoItSortsAfterFractions)
	{
		AEOceanInfo* Ocean = AddOcean(Info, FVector(0, 0, 0));
		AActor* Pawn = AddPawn(FVector(0, 0, 50));
		FChunkMark Mark(GScratchStack);
		// The segment is 180 long and meets the water after 90 units. The pawn is met later, but
		// its fraction stays below 1, so ascending time lists it first.
		FCheckResult* Hits = Trace(FVector(0, 0, -90), FVector(0, 0, 90), TF_Water | TF_Pawns);
		ASSERT_EQ(2, CountHits(Hits));
		EXPECT_EQ(Pawn, Hits->Actor) << "the pawn lies beyond the water but its time is a fraction";
		EXPECT_EQ(Ocean, Hits->Next->Actor);
		EXPECT_NEAR(90.f, Hits->Next->Time, 1e-3f);

		FCheckResult* Dry = Trace(FVector(0, 0, -90), FVector(0, 0, 90), TF_Pawns);
		ASSERT_EQ(1, CountHits(Dry));
		EXPECT_EQ(Pawn, Dry->Actor) << "without the water flag the surface is not there";
	}

	TEST_F(LevelWaterTest, FirstHitTraceEndsAtWater)
	{
		AEOceanInfo* Ocean = AddOcean(Info, FVector(0, 0, 0));
		AddPawn(FVector(0, 0, -50));
		struct FCase { DWORD Flags; UBOOL bSingle; INT Hits; };
		// Going down, the full trace collects the water at 0, the pawn around -50 and the level.
		// Either TF_StopAtFirstHit or bSingle must leave the ocean alone, even though its time of
		// 90 is larger than any fraction.
		const FCase Cases[] = {
			{TF_Water | TF_Pawns | TF_Level, 0, 3},
			{TF_Water | TF_Pawns | TF_Level | TF_StopAtFirstHit, 0, 1},
			{TF_Water | TF_Pawns | TF_Level, 1, 1},
		};
		for (const FCase& C : Cases)
		{
			FChunkMark Mark(GScratchStack);
			FCheckResult* Hits = Trace(FVector(0, 0, 90), FVector(0, 0, -150), C.Flags, C.bSingle);
			ASSERT_EQ(C.Hits, CountHits(Hits)) << C.Flags << " " << C.bSingle;
			if (C.Hits == 1) { EXPECT_EQ(Ocean, Hits->Actor); }
		}
	}

	TEST_F(LevelWaterTest, OceansComeFromZoneActorsOrTheLevelInfoEachListOnce)
	{
		AZoneInfo* Zone = NewObject<AZoneInfo>();
		Level->Actors.AddItem(Zone);
		AEOceanInfo* Shared = AddOcean(Info, FVector(0, 0, 0));
		AEOceanInfo* Own = AddOcean(Zone, FVector(0, 0, 20));
		AActor* NotOcean = AddActor(FVector(0, 0, 10), 1.f, 1.f, 0);
		// Neither this plain actor nor the null entry may produce a hit: once the list is read, it
		// adds just one.
		Zone->Oceans.AddItem(NotOcean);
		Zone->Oceans.AddItem(nullptr);

		FChunkMark Mark(GScratchStack);
		FCheckResult* Hits = Trace(FVector(0, 0, -90), FVector(0, 0, 90), TF_Water);
		ASSERT_EQ(1, CountHits(Hits)) << "both zones fall back on the level info's list, read once";
		EXPECT_EQ(Shared, Hits->Actor);

		// Zone 1 now reads its own list while the other zone still falls back on the level info's.
		// The surfaces at heights 0 and 20 are met after 90 and 110 units, which gives the order
		// checked below.
		Level->Model->Zones(1).ZoneActor = Zone;
		Hits = Trace(FVector(0, 0, -90), FVector(0, 0, 90), TF_Water);
		ASSERT_EQ(2, CountHits(Hits));
		EXPECT_EQ(Shared, Hits->Actor);
		EXPECT_EQ(Own, Hits->Next->Actor);
	}

	TEST_F(LevelWaterTest, SingleLineCheckReportsWaterBehindNothingElse)
	{
		AEOceanInfo* Ocean = AddOcean(Info, FVector(0, 0, 0));
		FCheckResult Hit = FreshCheckResult();
		// A false return means something was hit and Hit was filled in; the same segment without
		// TF_Water returns true.
		EXPECT_FALSE(Level->SingleLineCheck(Hit, nullptr, FVector(0, 0, -50), FVector(0, 0, 50), TF_Water | TF_Level));
		EXPECT_EQ(Ocean, Hit.Actor);
		EXPECT_NEAR(50.f, Hit.Time, 1e-3f);
		EXPECT_TRUE(Level->SingleLineCheck(Hit, nullptr, FVector(0, 0, -50), FVector(0, 0, 50), TF_Level));
	}
}
