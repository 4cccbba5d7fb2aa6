// A shadow light's buffer: the fade over its start and end distances, the
// share of the map a distant light takes, the depth projection and the two
// lookups into the map, and when the light's cached view no longer holds.
#include "engine/Render/ShadowBuffers.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ShadowBuffers, TheFadeRunsFromStartToEndAndALightWithoutAnEndKeepsItsOwn)
{
	const struct { FLOAT Start, End, Distance, Current, Expected; } Cases[] = {
		{ 100.f, 300.f, 200.f, 0.f, 0.5f },
		{ 100.f, 300.f, 0.f, 0.3f, 0.f },
		{ 100.f, 300.f, 900.f, 0.f, 1.f },
		// No fade end: the fade stays what it was (0 for a fresh record).
		{ 100.f, 0.f, 200.f, 0.f, 0.f },
		{ 100.f, -5.f, 200.f, 0.7f, 0.7f },
		// An end not past the start fades wholly.
		{ 300.f, 300.f, 0.f, 0.f, 1.f },
		{ 400.f, 300.f, 0.f, 0.f, 1.f },
	};
	for (const auto& C : Cases)
		EXPECT_EQ(appShadowFade(C.Start, C.End, C.Distance, C.Current), C.Expected)
			<< "start " << C.Start << " end " << C.End << " distance " << C.Distance;
}

TEST(ShadowBuffers, ADistantLightTakesLessOfTheMapOnlyWhenScalingIsOnAndItIsNotFadedOut)
{
	const FLOAT K = 255.f * 4.f / 255.f;
	const struct { UBOOL Scaling; BYTE Exponent; UBOOL HasFadeEnd; FLOAT Fade, Reach, Distance, Expected; } Cases[] = {
		{ 0, 255, 0, 0.f, 100.f, 400.f, 1.f },
		{ 1, 0, 0, 0.f, 100.f, 400.f, 1.f },
		{ 1, 255, 0, 0.f, 100.f, 400.f, std::pow(0.25f, K) },
		{ 1, 255, 1, 0.5f, 100.f, 400.f, std::pow(0.25f, K) },
		{ 1, 255, 1, 1.f, 100.f, 400.f, 1.f },
		// The viewer inside the light's reach, or at its centre: the whole map.
		{ 1, 255, 0, 0.f, 100.f, 50.f, 1.f },
		{ 1, 255, 0, 0.f, 100.f, 0.f, 1.f },
	};
	for (const auto& C : Cases)
		EXPECT_FLOAT_EQ(appShadowMapScale(C.Scaling, C.Exponent, C.HasFadeEnd, C.Fade, C.Reach, C.Distance), C.Expected)
			<< "scaling " << C.Scaling << " exponent " << int(C.Exponent) << " fade " << C.Fade << " distance " << C.Distance;
}

TEST(ShadowBuffers, TheDepthProjectionRefusesALightWithoutSizeOrReach)
{
	FMatrix P = FMatrix::Identity;
	ASSERT_TRUE(appShadowDepthProjection(10.f, 20.f, 40.f, 500.f, P));
	EXPECT_EQ(P.M[0][0], 1.f);
	EXPECT_EQ(P.M[1][1], 0.5f);
	EXPECT_EQ(P.M[2][2], 1.f / 500.f);
	EXPECT_EQ(P.M[2][3], 1.f);
	EXPECT_EQ(P.M[3][3], 0.f);
	const struct { FLOAT N, W, H, R; } Bad[] = {
		{ 0.f, 20.f, 40.f, 500.f }, { 10.f, 0.f, 40.f, 500.f }, { 10.f, 20.f, -1.f, 500.f }, { 10.f, 20.f, 40.f, 0.f }, { 10.f, NAN, 40.f, 500.f },
	};
	for (const auto& B : Bad)
	{
		FMatrix Out = FMatrix::Identity;
		EXPECT_FALSE(appShadowDepthProjection(B.N, B.W, B.H, B.R, Out)) << B.N << " " << B.W << " " << B.H << " " << B.R;
		EXPECT_EQ(Out, FMatrix::Identity);
	}
}

TEST(ShadowBuffers, TheLookupsPutTheLightsViewIntoItsShareOfTheMap)
{
	// A point at clip (x, y, z, w) = (1, -1, 0.5, 1) lands in the share's corner, half a texel in.
	const FMatrix Clip = FMatrix::Identity;
	const FMatrix T = appShadowMapLookup(Clip, 0.5f, 512, 256);
	const FPlane P = T.TransformPlane(FPlane(1.f, -1.f, 0.5f, 1.f));
	EXPECT_FLOAT_EQ(P.X, 0.25f + 0.5f / 512.f + 0.25f);
	EXPECT_FLOAT_EQ(P.Y, -0.25f + 0.5f / 256.f + 0.25f);
	EXPECT_FLOAT_EQ(P.Z, 0.5f);
	// A map of no size is taken as one texel rather than divided by.
	const FMatrix Z = appShadowMapLookup(Clip, 1.f, 0, -3);
	EXPECT_FLOAT_EQ(Z.M[3][0], 0.5f + 0.5f);
	EXPECT_TRUE(std::isfinite(Z.M[3][1]));

	FMatrix M = FMatrix::Identity;
	M.M[0][3] = 2.f;
	M.M[3][0] = 4.f;
	const FMatrix L = appShadowTextureLookup(M, 0.5f);
	EXPECT_FLOAT_EQ(L.M[0][0], (1.f + 2.f) * 0.25f);
	EXPECT_FLOAT_EQ(L.M[0][1], (0.f + 2.f) * 0.25f);
	EXPECT_FLOAT_EQ(L.M[3][0], (4.f + 1.f) * 0.25f);
	EXPECT_FLOAT_EQ(L.M[3][1], 0.25f);
	EXPECT_EQ(L.M[0][3], 2.f);
	EXPECT_EQ(L.M[2][2], 1.f);
}

TEST(ShadowBuffers, ACachedShadowViewHoldsOnlyForTheSameLevelAndAnUnmovedLight)
{
	int LevelA = 0, LevelB = 0;
	FShadowCacheKey Built;
	Built.Level = &LevelA;
	Built.LevelIndex = 7;
	Built.Location = FVector(10.f, 20.f, 30.f);
	Built.Rotation = FRotator(0, 16384, 0);
	Built.Reach = 512.f;
	FShadowCacheKey Now = Built;
	EXPECT_TRUE(Built.Holds(Now));
	struct FCase { const char* Name; void (*Change)(FShadowCacheKey&, const void*); };
	const FCase Cases[] = {
		{ "another level", [](FShadowCacheKey& K, const void* Other) { K.Level = Other; } },
		{ "a level loaded at the same address", [](FShadowCacheKey& K, const void*) { K.LevelIndex = 8; } },
		{ "the light moved", [](FShadowCacheKey& K, const void*) { K.Location.X += 1.f; } },
		{ "the light turned", [](FShadowCacheKey& K, const void*) { K.Rotation.Yaw += 1; } },
		{ "the reach changed", [](FShadowCacheKey& K, const void*) { K.Reach = 256.f; } },
	};
	for (const FCase& C : Cases)
	{
		FShadowCacheKey Changed = Built;
		C.Change(Changed, &LevelB);
		EXPECT_FALSE(Built.Holds(Changed)) << C.Name;
	}
	// A key never built holds for nothing.
	EXPECT_FALSE(FShadowCacheKey().Holds(FShadowCacheKey()));
}
