// Beam and spark emitters: the beam's sizes per ribbon and point, its ends by
// mode (an unmatched tag pins it at the origin, a length leaves a unit
// velocity), point and ribbon counts from packages held to what a draw can
// address, branches into an emitter without a pool, draws split where 16-bit
// indices end; and the spark's trail collapsing where its flight has not yet been.
#include "../../Level/LevelPlayerFixture.h"

#include "engine/Client/RecordingRenderInterface.h"
#include "engine/Render/Materials/SurfaceShaderMaterials.h"
#include "engine/Render/Particles/BeamEmitter.h"
#include "engine/Render/Particles/EmitterActor.h"
#include "engine/Render/Particles/SparkEmitter.h"
#include "engine/Scene/DynamicActor.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace playertest;

namespace beamtest
{
	class BeamSparkEmitterTest : public LevelPlayerTest
	{
	protected:
		void SetUp() override
		{
			LevelPlayerTest::SetUp();
			std::srand(3);
			Owner = Add<AEmitter>();
		}
		// Leaves Initialize to the caller, because the counts and ranges that shape an emitter
		// have to be set first. Life and size get equal bounds, so both are exactly 2 whatever the
		// random source returns.
		template <class T> T* Emitter(INT Pool)
		{
			T* E = static_cast<T*>(UObject::ConstructObject(T::StaticClass(), Level->GetOuter(), NAME_None));
			E->MaxParticles = Pool;
			E->LifetimeRange = FFloatRange(2.f, 2.f);
			E->StartSizeRange = FVectorRange::All(2.f, 2.f);
			Owner->Emitters.AddItem(E);
			E->Owner = Owner;
			return E;
		}
		// The point and ribbon counts go in before Initialize, and the tests read the sizes per
		// beam right after it. The velocity range has equal bounds, so a beam flies straight up at
		// 50.
		UBeamEmitter* Beam(INT Pool, INT Coarse, INT Fine, INT Strips)
		{
			UBeamEmitter* B = Emitter<UBeamEmitter>(Pool);
			B->CoarsePointCount = Coarse;
			B->FinePointCount = Fine;
			B->BeamStripCount = Strips;
			B->BeamEndMode = BEAMEND_Velocity;
			B->StartVelocityRange = FVectorRange({0.f, 0.f}, {0.f, 0.f}, {50.f, 50.f});
			B->Initialize(Pool);
			B->Owner = Owner;
			return B;
		}
		AEmitter* Owner = nullptr;
	};
}

using namespace beamtest;

TEST_F(BeamSparkEmitterTest, ABeamsSizesFollowItsPointsAndRibbonsAndItsSecondRibbonIsAQuarterTurnOn)
{
	UBeamEmitter* B = Beam(4, 3, 9, 2);
	// Two sides at 9 fine points on 2 ribbons make 36 vertices. The 8 gaps between the points make
	// 8 * 2 * 2 = 32 triangles, hence 96 indices.
	EXPECT_EQ(B->VerticesPerBeam, 36);
	EXPECT_EQ(B->IndicesPerBeam, 96);
	EXPECT_EQ(B->TrianglesPerBeam, 32);
	B->SpawnCount(1);
	TArray<FSpriteVertex> V;
	B->FillVertices(FVector(-100.f, 0.f, 50.f), V);
	ASSERT_EQ(V.Num(), 36);
	// The middle point's two sides of each ribbon: the ribbons' widths stand at right angles.
	const FVector First = V(9).Position - V(8).Position, Second = V(18 + 9).Position - V(18 + 8).Position;
	// The | operator is the dot product, zero for widths at right angles. The width of 4 is twice
	// the start size of 2.
	EXPECT_NEAR(First | Second, 0.f, 1e-2f);
	EXPECT_NEAR(First.Size(), 4.f, 1e-3f);
}

TEST_F(BeamSparkEmitterTest, ABeamsEndFollowsItsMode)
{
	// A tag no actor carries: pinned, the beam ends at the origin.
	UBeamEmitter* Tagged = Beam(2, 2, 4, 1);
	Tagged->BeamEndMode = BEAMEND_Actor;
	FBeamTarget Target;
	Target.ActorTag = FName(TEXT("NoSuchTag"));
	Target.Weight = 1.f;
	Tagged->BeamTargets.AddItem(Target);
	// A start away from the origin keeps the pinned end from matching merely because the beam has
	// no length.
	Tagged->SpawnOffset = FVector(10, 20, 30);
	Tagged->SpawnCount(1);
	EXPECT_EQ(Tagged->FinePoints(3).Location, FVector(0, 0, 0));
	EXPECT_EQ(Tagged->CoarsePoints(1), FVector(0, 0, 0));

	UBeamEmitter* Length = Beam(2, 2, 4, 1);
	Length->BeamEndMode = BEAMEND_Length;
	Length->BeamLengthRange = FFloatRange(80.f, 80.f);
	Length->SpawnCount(1);
	// The speed of 50 set by Beam gives way to a unit direction, and the 80 shows up between the
	// first and last of the 4 fine points.
	EXPECT_NEAR(Length->Particles(0).Velocity.Size(), 1.f, 1e-5f);
	EXPECT_NEAR((Length->FinePoints(3).Location - Length->FinePoints(0).Location).Size(), 80.f, 1e-3f);
}

TEST_F(BeamSparkEmitterTest, PointAndRibbonCountsFromAPackageStayInsideOneDraw)
{
	// Vertices is sides * fine points * ribbons: small or negative counts rise to 2 points and 1
	// ribbon, huge ones drop to 1024 points and 16 ribbons.
	struct FCase
	{
		INT Coarse, Fine, Strips;
		INT Vertices;
	} const Cases[] = {
		{0, 0, 0, 2 * 2 * 1},
		{1, -5, -3, 2 * 2 * 1},
		{1 << 30, 1 << 30, 1 << 30, 1024 * 16 * 2},
	};
	for (const FCase& C : Cases)
	{
		UBeamEmitter* B = Beam(3, C.Coarse, C.Fine, C.Strips);
		EXPECT_EQ(B->VerticesPerBeam, C.Vertices);
		EXPECT_LE(B->VerticesPerBeam, 65536);
		B->SpawnCount(3);
		B->UpdateParticles(0.1f);
		TArray<FSpriteVertex> V;
		B->FillVertices(FVector(0, 0, 0), V);
		EXPECT_EQ(V.Num(), 3 * C.Vertices);
	}
}

TEST_F(BeamSparkEmitterTest, ManyLongBeamsDrawInRunsThatSixteenBitIndicesReach)
{
	UBeamEmitter* B = Beam(5, 4, 1024, 16);
	B->Material = static_cast<UMaterial*>(UObject::ConstructObject(UGHX_particle_material::StaticClass(), Level->GetOuter(), NAME_None));
	B->SpawnCount(5);
	FRecordingRenderInterface RI;
	RI.DrawPass = 2;
	FDynamicActor Record(Owner);
	EXPECT_EQ(B->Render(&Record, nullptr, nullptr, nullptr, &RI), 5);
	const auto Draws = RI.CallsOf(FRenderCall::DrawIndexedPrimitive);
	// A beam has 2 * 1024 * 16 = 32768 vertices, so two fill the 65536 a 16-bit index reaches, and
	// five beams need runs of 2, 2 and 1.
	ASSERT_EQ(Draws.size(), 3u);
	INT Triangles = 0;
	for (const FRenderCall* D : Draws)
	{
		EXPECT_LE(D->Args[4], 65535);
		Triangles += D->Args[2];
	}
	// The sum shows that no beam is lost or drawn twice where the runs split.
	EXPECT_EQ(Triangles, 5 * B->TrianglesPerBeam);
}

TEST_F(BeamSparkEmitterTest, BranchesSpawnOnlyIntoEmittersThatHaveAPool)
{
	for (const INT Pool : {0, 8})
	{
		// Emptying the list puts B at index 0 and Target at index 1 in both rounds, which is what
		// BranchEmitter relies on.
		Owner->Emitters.Empty();
		UBeamEmitter* B = Beam(2, 2, 6, 1);
		UBeamEmitter* Target = Beam(Pool, 2, 2, 1);
		// The configured limit lies above both pools, so it cannot be what keeps the count at 0
		// for the empty one.
		Target->MaxActiveParticles = 64;
		B->BeamFlags = BEAM_Branch;
		B->BranchEmitter = 1;
		B->BranchChanceRange = FFloatRange(1.f, 1.f);
		B->BranchCountRange = FFloatRange(1.f, 1.f);
		B->SpawnCount(1);
		EXPECT_EQ(Target->ActiveParticles, Pool == 0 ? 0 : 5) << Pool;
		EXPECT_LE(Target->ActiveParticles, Target->Particles.Num());
	}
}

TEST_F(BeamSparkEmitterTest, ASparksTrailCollapsesWhereItHasNotFlownAndItsSegmentsAreBounded)
{
	USparkEmitter* S = Emitter<USparkEmitter>(2);
	S->SparkSegmentRange = FFloatRange(5.f, 5.f);
	S->SegmentTimeRange = FFloatRange(0.1f, 0.1f);
	S->StartVelocityRange = FVectorRange({10.f, 10.f}, {0.f, 0.f}, {0.f, 0.f});
	S->Initialize(2);
	S->Owner = Owner;
	S->SpawnCount(1);
	// The age is set by hand with no update in between: at speed 10 the head is 2.5 from the
	// start, and segments of 0.1 s reach back to ages 0.15 and 0.05, then below zero, where they
	// stop at the start.
	S->Particles(0).Time = 0.25f;
	TArray<FSpriteVertex> V;
	S->FillVertices(V);
	ASSERT_EQ(V.Num(), 10);
	const FVector Start = S->SparkStates(0).StartLocation;
	// Segment 2 runs from 0.05 s back to its start; segments 3 and 4 lie at the start.
	EXPECT_NEAR(V(0).Position.X - Start.X, 2.5f, 1e-4f);
	EXPECT_NEAR(V(4).Position.X - Start.X, 0.5f, 1e-4f);
	EXPECT_EQ(V(5).Position, Start);
	for (INT i = 6; i < 10; ++i) EXPECT_EQ(V(i).Position, Start) << i;

	for (const FLOAT Asked : {0.f, 1.f, 1e9f})
	{
		S->SparkSegmentRange = FFloatRange(Asked, Asked);
		// The segment count is worked out again here; changing the range alone would leave the 5
		// from before.
		S->Initialize(2);
		EXPECT_GE(S->SegmentsPerSpark, 2);
		EXPECT_LE(S->SegmentsPerSpark, 256);
	}
}
