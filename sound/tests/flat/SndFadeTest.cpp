/*
 * Checks the volume arithmetic for fades and occlusion, mostly against values in decibels with a
 * tolerance. The occlusion tests share a fixture that installs two materials, and they follow the
 * attenuation from a block of paths to the cache that spares a recomputation.
 */
#include "SndTestSupport.h"
#include "sound/SndFade.h"
#include "sound/SndMath.h"

#include <cstring>

namespace
{
TEST(SndFadeInterpolate, RisingFallingAndEnds)
{
	struct Case
	{
		// On the linear curve the middle is near -6 dB, which is half the amplitude. The quiet end
		// comes out at -42.1 and not at the -96 passed in, while a fade between equal ends returns
		// that value exactly.
		double Position, Start, End, Expected, Tolerance;
	} Cases[] = {
		{0.5, -96, 0, -6.0, 0.3},
		{0.0, -96, 0, -42.1, 0.2},
		{1.0, -96, 0, 0.0, 0.01},
		{0.5, 0, -96, -6.0, 0.3},
		{1.0, 0, -96, -42.1, 0.2},
		{0.3, -12, -12, -12.0, 0.0},
	};
	for (const Case& C : Cases)
		EXPECT_NEAR(D(SND_fn_rFadeInterpolate(R(C.Position), SND_C_FADE_LINEAR, R(C.Start), R(C.End))), C.Expected,
			C.Tolerance)
			<< C.Position << " " << C.Start << " -> " << C.End;
	// A falling fade mirrors the rising one through (1 - position), on every curve.
	for (int32_t Curve = 0; Curve < SND_C_FADE_CURVE_COUNT; ++Curve)
		for (double P : {0.0, 0.25, 0.5, 0.9})
			EXPECT_EQ(SND_fn_rFadeInterpolate(R(P), Curve, 0, R(-96)), SND_fn_rFadeInterpolate(R(1.0 - P), Curve, R(-96), 0))
				<< Curve << " " << P;
}

class SndOcclusionTest : public SndTest
{
protected:
	void SetUp() override
	{
		SndTest::SetUp();
		const SndOcclusionMaterialRecord Materials[] = {{1, -10.0f}, {2, -20.0f}};
		SND_fn_bSetOcclusionMaterials(Materials, 2);
	}
	void TearDown() override
	{
		// The material table is not part of the fixture object, so it is emptied here to keep it
		// from reaching later tests.
		SND_fn_bSetOcclusionMaterials(nullptr, 0);
		SndTest::TearDown();
	}
};

TEST_F(SndOcclusionTest, AttenuationFromPathsAndTheDirectFactor)
{
	SndOcclusionBlock Block = {};
	struct Case
	{
		float Factor, Expected, Tolerance;
	} Direct[] = {{0.0f, 0.0f, 0.01f}, {0.5f, -6.0f, 0.2f}, {1.0f, -96.0f, 0.0f}, {2.0f, -96.0f, 0.0f}};
	for (const Case& C : Direct)
	{
		Block.DirectObstruction = C.Factor;
		EXPECT_NEAR(SND_fn_fOcclusionAttenuation(&Block), C.Expected, C.Tolerance) << C.Factor;
	}
	Block.DirectObstruction = 0;
	Block.PathCount = 2;
	Block.Paths[0] = {0.5f, 2, {{1, 1.0f}, {0, 5.0f}}}; // an empty entry is skipped
	Block.Paths[1] = {0.5f, 1, {{2, 1.0f}}};
	// Two paths of weight 0.5 through materials of -10 and -20 dB give 0.5 * -10 + 0.5 * -20 =
	// -15.
	EXPECT_NEAR(SND_fn_fOcclusionAttenuation(&Block), -15.0f, 0.01f);
	EXPECT_TRUE(SndReports().empty());
	Block.Paths[1].Materials[0].Id = 9;
	// One unknown material voids the whole result, including the path that is valid.
	EXPECT_EQ(SND_fn_fOcclusionAttenuation(&Block), 0.0f);
	EXPECT_EQ(CountReports(SND_ERR_WARNING, "Invalid occlusion material Id."), 1);
	Block.PathCount = 200; // counts from outside stay inside the block
	Block.Paths[0].MaterialCount = 1000;
	Block.Paths[1].Materials[0].Id = 2;
	EXPECT_NEAR(SND_fn_fOcclusionAttenuation(&Block), -15.0f, 0.01f);
	EXPECT_EQ(SND_fn_fOcclusionAttenuation(nullptr), 0.0f);
}

TEST_F(SndOcclusionTest, CacheReusesOnlyAnUnchangedPathlessBlock)
{
	SndOcclusionCache Cache = {};
	SndParameters Params = SND_fn_stNeutralParameters();
	Params.Flags = 0;
	Params.Volume = R(-3);
	Params.Occlusion.DirectObstruction = 0.5f;
	SND_fn_vApplyOcclusion(&Cache, &Params);
	const SndReal Half = Cache.Attenuation;
	EXPECT_NEAR(D(Params.Volume), -9.0, 0.2);
	// An unchanged pathless block keeps the cached value, even if the cache was tampered with.
	Cache.Attenuation = R(-1);
	Params.Volume = 0;
	SND_fn_vApplyOcclusion(&Cache, &Params);
	EXPECT_EQ(Params.Volume, R(-1));
	// A block with paths is recomputed every time.
	Params.Occlusion.PathCount = 1;
	Params.Occlusion.Paths[0] = {1.0f, 1, {{1, 1.0f}}};
	// Makes the cached block identical, so only the paths can force the recomputation: about -6
	// for the direct factor and -10 for the path. For the same reason the comparison below reports
	// a difference between equal blocks.
	Cache.Block = Params.Occlusion;
	Params.Volume = 0;
	SND_fn_vApplyOcclusion(&Cache, &Params);
	EXPECT_NEAR(D(Params.Volume), D(Half) - 10.0, 0.2);
	EXPECT_TRUE(SND_fn_bOcclusionDiffers(&Cache.Block, &Params.Occlusion));
	EXPECT_FALSE(SND_fn_bOcclusionEquals(&Cache.Block, &Params.Occlusion));
	// A sound without a position is never occluded.
	Params.Flags = SND_C_PARAM_NOT_3D;
	Params.Volume = 0;
	SND_fn_vApplyOcclusion(&Cache, &Params);
	EXPECT_EQ(Params.Volume, 0);
}
} // namespace
