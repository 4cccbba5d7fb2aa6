// Light records: colour, flicker and cone; the influence volumes (none for a
// light without a radius or a spot without a size); distance fade and cull;
// light channels; vertex-light weights and order; one light on one actor;
// and the light set a primitive gathers.
#include "engine/Scene/SceneLight.h"

#include "engine/Level/ZoneInfo.h"

#include "SceneTestSupport.h"
#include "../World/WorldTestSupport.h"

#include <gtest/gtest.h>

using namespace scenetest;

namespace
{
	// Owns the one light actor a test builds its records on. Declared first in a test, it is
	// destroyed after the records that were built from its pointer. Copying it would delete the
	// light twice.
	struct FLightFixture
	{
		FLightFixture() { Light = worldtest::NewObject<ALight>(); }
		~FLightFixture() { delete Light; }
		ALight* Light;
	};
	// These two stand in for the record's random source and pin the flicker to its lowest and
	// highest value, so the test has no chance in it.
	FLOAT Zero() { return 0.f; }
	FLOAT One() { return 1.f; }

	// Compares component by component, so a failure names the channel that is off; W carries the
	// light's alpha.
	void ExpectPlane(const FPlane& Expected, const FPlane& Actual)
	{
		EXPECT_NEAR(Expected.X, Actual.X, 1e-5f);
		EXPECT_NEAR(Expected.Y, Actual.Y, 1e-5f);
		EXPECT_NEAR(Expected.Z, Actual.Z, 1e-5f);
		EXPECT_NEAR(Expected.W, Actual.W, 1e-5f);
	}

}

TEST(SceneLightRecord, ColourIntensityAndCone)
{
	FLightFixture F;
	FLightParams P;
	// Saturation runs backwards: 0 gives the pure hue, here red, and 255 gives white whatever the
	// hue, which is why a hue of 170 leaves no tint below.
	P.Saturation = 0;
	P.Radius = 100.f;
	ExpectPlane(FPlane(1, 0, 0, 1), FSceneLight(F.Light, P, 1.f).Colour);
	P.Saturation = 255;
	P.Hue = 170;
	ExpectPlane(FPlane(1, 1, 1, 1), FSceneLight(F.Light, P, 1.f).Colour);
	// The multiplier scales alpha too.
	ExpectPlane(FPlane(0.5f, 0.5f, 0.5f, 0.5f), FSceneLight(F.Light, P, 0.5f).Colour);
	// A state of 0 clears alpha along with the colour.
	P.State = 0;
	ExpectPlane(FPlane(0, 0, 0, 0), FSceneLight(F.Light, P, 1.f).Colour);
	// Flicker spans about 0.0004 to 1 before the brightness.
	P.State = 2;
	P.Kind = 2;
	P.FlickerAmount = 255;
	// With the full amount of 255 the low end is 1 - 255 x 0.00392 = 0.0004. The tolerance of 1e-6
	// is tight enough to tell that from the 0 that a step of 1/255 would give.
	const FSceneLight Dim(F.Light, P, 1.f, Zero), Bright(F.Light, P, 1.f, One);
	EXPECT_NEAR(1.f - 255 * 0.00392f, Dim.Colour.X, 1e-6f);
	EXPECT_NEAR(1.f, Bright.Colour.X, 1e-6f);
	// The test sets no actor flag for this, so the flickering settings alone have to make the
	// record count as moving.
	EXPECT_TRUE(Dim.RecordFlags & SLF_Moving);
	P.Kind = 3;
	P.State = 1;
	P.Cone = 128;
	// 128 has to give a quarter turn: pi x 128 / 256 = 1.5708. Dividing by 255 would give about
	// 1.577 and fail.
	EXPECT_NEAR(3.14159265f / 2.f, FSceneLight(F.Light, P, 1.f).ConeAngle, 1e-6f);
	// Second colour: its own when the option says so, else the first.
	P.Options = 1;
	// The multiplier of 0.25 must leave the second colour at full strength, unlike the first
	// colour, which a multiplier of 0.5 halved above.
	P.SecondBrightness = 255;
	P.SecondSaturation = 0;
	ExpectPlane(FPlane(1, 0, 0, 1), FSceneLight(F.Light, P, 0.25f).SecondColour);
	// A light without a radius keeps a finite inverse.
	P.Radius = 0.f;
	// Zero takes the place of a division by the radius.
	EXPECT_EQ(0.f, FSceneLight(F.Light, P, 1.f).InverseRadius4);
	P.Radius = 200.f;
	// The stored value is 4 / radius, so 4 / 200 = 0.02.
	EXPECT_EQ(0.02f, FSceneLight(F.Light, P, 1.f).InverseRadius4);
}

TEST(SceneLightRecord, DynamicBitsFollowTheActorFlags)
{
	FLightFixture F;
	const FLightParams P;
	// The rows pin how the bits combine. 0x1 in the first word takes the dynamic bit away, and
	// 0x40 beside it brings it back. 0x100 in the third word or 0x4000 in the second takes it away
	// too. 0x4 in the third word adds the moving bit without touching the dynamic one, so the two
	// are decided apart.
	struct { DWORD A, B, C; DWORD Expected; } Cases[] = {
		{0, 0, 0, SLF_Dynamic},
		{0x1, 0, 0, 0},
		{0x41, 0, 0, SLF_Dynamic},
		{0, 0, 0x100, 0},
		{0, 0x4000, 0x4, SLF_Moving},
		{0, 0, 0x4, SLF_Dynamic | SLF_Moving},
	};
	for (const auto& C : Cases)
	{
		F.Light->ActorFlags1 = C.A;
		F.Light->ActorFlags2 = C.B;
		F.Light->ActorFlags3 = C.C;
		// The mask leaves the record's other bits out of the comparison, so a new flag does not
		// break this table.
		EXPECT_EQ(C.Expected, FSceneLight(F.Light, P, 1.f).RecordFlags & (SLF_Dynamic | SLF_Moving)) << C.A << " " << C.B << " " << C.C;
	}
}

TEST(SceneLightRecord, LightMatrixAfterTheObjectMatrix)
{
	FLightFixture F;
	FSceneLight L(F.Light, FLightParams(), 1.f);
	// Set by hand, so the test needs no volumes. A shift followed by an uneven scale does not
	// commute with another shift, so a product taken in the wrong order shows up below.
	L.ShadowMatrix = FMatrix::MakeTranslation(1, 2, 3) * FMatrix::MakeScale(2, 3, 4);
	EXPECT_EQ(L.ShadowMatrix.Transpose(), L.GetLightMatrix(FMatrix::Identity));
	const FMatrix M = FMatrix::MakeTranslation(5, 0, 0);
	// A point goes through the object's matrix first. The origin moves to (5, 0, 0), then (6, 2,
	// 3), then scales to (12, 6, 12); the other order would give (7, 6, 12). The transpose comes
	// last, on the whole product.
	EXPECT_EQ((M * L.ShadowMatrix).Transpose(), L.GetLightMatrix(M));
	// Only the identity object itself is skipped: an equal copy is multiplied (to the same value).
	const FMatrix Copy = FMatrix::Identity;
	EXPECT_EQ((Copy * L.ShadowMatrix).Transpose(), L.GetLightMatrix(Copy));
}

TEST(SceneLightVolumes, PointAndSpotVolumesAndNoneWithoutASize)
{
	FLightFixture F;
	F.Light->Location = FVector(100, 200, 300);
	FLightParams P;
	P.Kind = 2;
	P.Radius = 500.f;
	P.NearRadius = 100.f;
	P.FarRadius = 400.f;
	// Three different radii show which one each volume uses. The point at X = 450 is 350 away and
	// inside the far radius of 400. The one at 550 is 450 away and outside, although Radius is
	// 500. The near volume ends at 100, between the points 50 and 150 away.
	FSceneLight Point(F.Light, P, 1.f);
	ASSERT_TRUE(Point.UpdateVolumes(P));
	EXPECT_EQ(400.f, Point.ShadowRadius);
	EXPECT_TRUE(Point.RecordFlags & SLF_SphereVolumes);
	EXPECT_TRUE(Point.InfluenceFrustum.ContainsPoint(FVector(450, 200, 300)));
	EXPECT_FALSE(Point.InfluenceFrustum.ContainsPoint(FVector(550, 200, 300)));
	EXPECT_TRUE(Point.NearFrustum.ContainsPoint(FVector(150, 200, 300)));
	EXPECT_FALSE(Point.NearFrustum.ContainsPoint(FVector(250, 200, 300)));

	// Radius stays at 500, so this also shows that it does not give a point light a volume by
	// itself.
	P.NearRadius = P.FarRadius = 0.f;
	FSceneLight NoRadius(F.Light, P, 1.f);
	EXPECT_FALSE(NoRadius.UpdateVolumes(P));
	EXPECT_FALSE(NoRadius.HasVolumes());

	// A spot turned a quarter to the left looks along +Y.
	F.Light->Rotation = FRotator(0, 16384, 0);
	P.Kind = 3;
	P.NearRadius = 200.f;
	P.FarRadius = 1000.f;
	P.SpotNear = 10.f;
	P.SpotWidth = P.SpotHeight = 20.f;
	FSceneLight Spot(F.Light, P, 1.f);
	ASSERT_TRUE(Spot.UpdateVolumes(P));
	EXPECT_TRUE(Spot.RecordFlags & SLF_SpotVolumes);
	// Brute force: inside when 0 < depth < R and within the widening square.
	const FMatrix Frame = FMatrix::MakeRotation(F.Light->Rotation);
	// The rows of the rotation matrix are the light's axes in world space: forward, right, up. The
	// dot products below therefore give depth and sideways offsets directly.
	const FVector Forward(Frame.M[0][0], Frame.M[0][1], Frame.M[0][2]);
	const FVector Right(Frame.M[1][0], Frame.M[1][1], Frame.M[1][2]);
	const FVector Up(Frame.M[2][0], Frame.M[2][1], Frame.M[2][2]);
	// The fixed seed makes the printed index of a failure point to the same sample on the next
	// run.
	std::mt19937 Rng(8104);
	INT Inside = 0;
	for (INT i = 0; i < 3000; ++i)
	{
		const FVector Pt = F.Light->Location + FVector(Uniform(Rng, -1200, 1200), Uniform(Rng, -1200, 1200), Uniform(Rng, -1200, 1200));
		const FVector D = Pt - F.Light->Location;
		const FLOAT Z = D | Forward, X = D | Right, Y = D | Up;
		// Half the square's side at depth Z is (Z + near) x size / (2 x near). The first 20 is the
		// size and the second is twice the near distance of 10. At the light it is 10, half the
		// size, and at depth 90 it is 100.
		const FLOAT Half = (Z + 10.f) * 20.f / 20.f;
		// Rounding can put a point on a face to either side, so samples within half a unit of one
		// are neither In nor Out and are skipped.
		const FLOAT Margin = 0.5f;
		const bool In = Z > Margin && Z < 1000.f - Margin && std::fabs(X) < Half - Margin && std::fabs(Y) < Half - Margin;
		const bool Out = Z < -Margin || Z > 1000.f + Margin || std::fabs(X) > Half + Margin || std::fabs(Y) > Half + Margin;
		if (!In && !Out) continue;
		EXPECT_EQ(In, Spot.InfluenceFrustum.ContainsPoint(Pt) != 0) << i;
		Inside += In;
	}
	// Guards against a loop that passes because nearly all samples fell outside. The volume fills
	// about a tenth of the sampled cube, so some 300 of the 3000 points are expected inside.
	EXPECT_GT(Inside, 100);
	// Both points are on the axis and within the influence volume; the near radius of 200 is what
	// separates them.
	EXPECT_TRUE(Spot.NearFrustum.ContainsPoint(F.Light->Location + Forward * 150.f));
	EXPECT_FALSE(Spot.NearFrustum.ContainsPoint(F.Light->Location + Forward * 250.f));

	// The height stays at 20: one zero side is enough to refuse the volumes.
	P.SpotWidth = 0.f;
	FSceneLight Flat(F.Light, P, 1.f);
	EXPECT_FALSE(Flat.UpdateVolumes(P)) << "a spot without a projection size would divide by zero";
	EXPECT_FALSE(Flat.HasVolumes());
}

// A spot's picture lies across its projection: the middle on its axis, the edges where the
// widening square ends; the gathering turns it into the object's space.
TEST(SceneLightVolumes, ASpotThrowsItsPictureThroughItsProjectionFromTheObjectsSpace)
{
	FLightFixture F;
	F.Light->Location = FVector(100, 200, 300);
	F.Light->Rotation = FRotator(0, 16384, 0);
	FLightParams P;
	P.Kind = 3;
	P.NearRadius = P.FarRadius = 1000.f;
	P.SpotNear = 10.f;
	// Width and height differ so that swapping u and v, or using one size for both, fails.
	P.SpotWidth = 20.f;
	P.SpotHeight = 40.f;
	FSceneLight Spot(F.Light, P, 1.f);
	// The projection read below depends on this, so the test stops here if the volumes cannot be
	// built.
	ASSERT_TRUE(Spot.UpdateVolumes(P));
	const FMatrix Frame = FMatrix::MakeRotation(F.Light->Rotation);
	const FVector Forward(Frame.M[0][0], Frame.M[0][1], Frame.M[0][2]);
	const FVector Right(Frame.M[1][0], Frame.M[1][1], Frame.M[1][2]);
	const FVector Up(Frame.M[2][0], Frame.M[2][1], Frame.M[2][2]);
	// The object stands moved from the world's origin; its points are given in its own space.
	const FVector Placed(-40.f, 25.f, 60.f);
	const FMatrix ToWorld = FMatrix::MakeTranslation(Placed.X, Placed.Y, Placed.Z);
	const FMatrix& Q = Spot.GetLightMatrix(ToWorld);
	// u = 1/2 + (near / width) x right / (ahead + near), v likewise with the height and up.
	const struct { FLOAT Ahead, ToRight, ToUp, U, V; } Cases[] = {
		{ 90.f, 0.f, 0.f, 0.5f, 0.5f },
		{ 90.f, 50.f, 0.f, 0.75f, 0.5f },
		{ 90.f, 0.f, -100.f, 0.5f, 0.25f },
		{ 90.f, -100.f, 0.f, 0.f, 0.5f },
		{ 190.f, 100.f, 200.f, 0.75f, 0.75f },
	};
	// Second row: 0.5 + 10/20 x 50/100 = 0.75. Third row: 0.5 + 10/40 x -100/100 = 0.25. The last
	// row is twice as far from the projection's centre (190 + 10 = 200), so it needs twice the
	// offset for the same u.
	for (const auto& C : Cases)
	{
		const FVector World = F.Light->Location + Forward * C.Ahead + Right * C.ToRight + Up * C.ToUp;
		// The object is moved but not turned, so subtracting its place is the whole change to its
		// own space.
		const FVector Local = World - Placed;
		// The matrix comes back transposed, so each output is a row times the point, with the
		// translation in the fourth column.
		auto Row = [&](INT i) { return Q.M[i][0] * Local.X + Q.M[i][1] * Local.Y + Q.M[i][2] * Local.Z + Q.M[i][3]; };
		const FLOAT W = Row(3);
		// Checked before the divisions: at or behind the projection's centre W is not positive and
		// the quotients would mean nothing.
		ASSERT_GT(W, 0.f) << C.Ahead;
		EXPECT_NEAR(C.U, Row(0) / W, 1e-4f) << C.Ahead << " " << C.ToRight << " " << C.ToUp;
		EXPECT_NEAR(C.V, Row(1) / W, 1e-4f) << C.Ahead << " " << C.ToRight << " " << C.ToUp;
	}
}

TEST(SceneLightVolumes, DistanceFadeAndCull)
{
	FLightFixture F;
	F.Light->Location = FVector(0, 0, 0);
	FLightParams P;
	P.Kind = 2;
	P.Radius = P.NearRadius = P.FarRadius = 100.f;
	P.Saturation = 255;
	// The fade runs from 0.5 x 1000 = 500 to 1000. At 750 the factor is (1000 - 750) / 500 = 0.5,
	// at 400 it is still 1, and at exactly 1000 the light is visible with a factor of 0. One unit
	// further it is culled, unless the view is a vision view or the global switch is off; both
	// also skip the fade.
	P.CullDistance = 1000.f;
	P.FadeStartFraction = 0.5f;
	struct { FLOAT Distance; UBOOL Vision; BYTE FadeOut; UBOOL Visible; FLOAT Factor; } Cases[] = {
		{750.f, 0, 1, 1, 0.5f},
		{400.f, 0, 1, 1, 1.f},
		{1000.f, 0, 1, 1, 0.f},
		{1001.f, 0, 1, 0, 0.f},
		{1001.f, 1, 1, 1, 1.f},
		{1001.f, 0, 0, 1, 1.f},
	};
	for (const auto& C : Cases)
	{
		GLightFadeOut = C.FadeOut;
		// IsVisibleSimple writes the fade into the record's Colour, so each case needs a new
		// record at full strength.
		FSceneLight L(F.Light, P, 1.f);
		L.UpdateVolumes(P);
		const FVector Eye(-C.Distance, 0, 0);
		// The view looks down +X from the eye: the light is ahead of it.
		const FFrustum Moved(FMatrix::MakeTranslation(C.Distance, 0, 0) * ViewDownXMatrix());
		EXPECT_EQ(C.Visible, L.IsVisibleSimple(P, Eye, Moved, C.Vision)) << C.Distance;
		// The colour of a culled light is left unchecked, as nothing is promised about it.
		if (C.Visible)
		{
			EXPECT_NEAR(C.Factor, L.Colour.W, 1e-5f) << C.Distance;
			EXPECT_NEAR(C.Factor, L.Colour.X, 1e-5f) << C.Distance;
		}
	}
	// The switch is a global. Later tests that expect a fade, such as the placed light's below,
	// need it on again.
	GLightFadeOut = 1;
}

// What a light actor holds reaches the record's settings, so the cull, the fade,
// the halo and the spot's projection of a placed light take effect.
TEST(SceneLightVolumes, APlacedLightsCullFadeHaloSpotAndZoneSettingsReachItsRecord)
{
	FLightFixture F;
	ALight& A = *F.Light;
	A.LightKind = 3;
	A.HaloRadius = 40.f;
	A.HaloStrength = 0.5f;
	A.CullDistance = 1000.f;
	A.FadeStartFraction = 0.5f;
	A.SpotNear = 8.f;
	A.SpotWidth = 16.f;
	A.SpotHeight = 12.f;
	A.bAffectsAllZones = 1;
	A.bFarShadows = 1;
	// The settings are plain values taken at this moment. A later change to the actor shows up
	// after another call of From, which is why the checks below call it again.
	const FLightParams P = FLightParams::From(A);
	EXPECT_EQ(P.HaloRadius, 40.f);
	EXPECT_EQ(P.HaloStrength, 0.5f);
	EXPECT_EQ(P.CullDistance, 1000.f);
	EXPECT_EQ(P.FadeStartFraction, 0.5f);
	EXPECT_EQ(P.SpotNear, 8.f);
	EXPECT_EQ(P.SpotWidth, 16.f);
	EXPECT_EQ(P.SpotHeight, 12.f);
	EXPECT_TRUE(P.AffectsAllZones);
	EXPECT_TRUE(P.FarShadows);

	// A light switched off still counts as on while its halo glows.
	A.bLightOn = 0;
	EXPECT_TRUE(FLightParams::From(A).IsOn());
	// The halo radius is still 40 here, so a strength of zero is enough to end the glow.
	A.HaloStrength = 0.f;
	EXPECT_FALSE(FLightParams::From(A).IsOn());

	// Placed as a point light 750 from the view with those settings, it is half faded.
	A.LightKind = 2;
	A.bLightOn = 1;
	A.NearRadius = A.FarRadius = A.LightRadius = 100.f;
	const FLightParams Point = FLightParams::From(A);
	// With a cull distance of 1000 and a start fraction of 0.5, the view 750 away gets (1000 -
	// 750) / 500 = 0.5. This carries the actor's values through From, the record and the
	// visibility test in one go.
	FSceneLight L(&A, Point, 1.f);
	L.UpdateVolumes(Point);
	const FFrustum Moved(FMatrix::MakeTranslation(750.f, 0, 0) * ViewDownXMatrix());
	ASSERT_TRUE(L.IsVisibleSimple(Point, FVector(-750.f, 0, 0), Moved, 0));
	EXPECT_NEAR(L.Colour.W, 0.5f, 1e-5f);
}

TEST(SceneLightChannels, TableAndShifts)
{
	// The first argument is the mask of the light's channel, the second the channel of the thing
	// lit. The relation is not plain equality: channel 2 reaches 0, and channel 0 reaches 31.
	EXPECT_FALSE(appIsInLightChannel(appLightChannelMask(2), 1)) << "a light of channel 2 does not light channel 1";
	EXPECT_TRUE(appIsInLightChannel(appLightChannelMask(2), 0));
	EXPECT_TRUE(appIsInLightChannel(appLightChannelMask(0), 31));
	EXPECT_TRUE(appIsInLightChannel(appLightChannelMask(1), 1));
	EXPECT_TRUE(appIsInLightChannel(appLightChannelMask(3), 2));
	// A channel past the table yields an empty mask, which lights nothing.
	EXPECT_EQ(0u, appLightChannelMask(5)) << "past the table";
	// Shifting a 32-bit word by 32 or by a negative count is undefined in C++, so the range has to
	// be checked before the shift, even with all bits set.
	EXPECT_FALSE(appIsInLightChannel(0xFFFFFFFFu, 32)) << "no shift past the word";
	EXPECT_FALSE(appIsInLightChannel(0xFFFFFFFFu, -1));
}

TEST(SceneActorLighting, VertexLightWeightsAndOrder)
{
	EXPECT_EQ(255 * 1024, appVertexLightWeight(0.f, 100.f, 255));
	// The first argument is the squared distance: 2500 is 50 units. The weight is (1 - 2500 /
	// 10000) x 200 x 1024 = 153600. A radius of zero gives 0 where the formula would divide by it.
	EXPECT_EQ(appRoundToInt(0.75 * 200 * 1024), appVertexLightWeight(2500.f, 100.f, 200));
	EXPECT_EQ(0, appVertexLightWeight(0.f, 0.f, 255));
	FLightFixture F;
	// Three records share one actor, and all three are listed: the lists hold records, not light
	// actors.
	FSceneLight A(F.Light, FLightParams(), 1.f), B(F.Light, FLightParams(), 1.f), C(F.Light, FLightParams(), 1.f);
	FActorLightLists Lists;
	Lists.AddVertexLight(&A, 500);
	Lists.AddVertexLight(&B, 900);
	Lists.AddVertexLight(&C, 500);
	// Heaviest first. C was added after A with the same 500 and still lands in front of it, so the
	// order of adding matters for ties.
	EXPECT_EQ((std::vector<FSceneLight*>{&B, &C, &A}), Lists.VertexLights) << "equal weight goes before";
}

TEST(SceneActorLighting, OneLightOnOneActor)
{
	FLightFixture F;
	F.Light->Location = FVector(100, 0, 0);
	const FFrustum View(ViewDownXMatrix());
	FLitActor Actor;
	// The sphere's centre is 50 from the light, within each of the reaches used until it is moved.
	Actor.Sphere = FSphere(FVector(150, 0, 0), 10.f);
	Actor.Channel = 1;

	FLightParams Simple;
	Simple.Radius = 60.f;
	Simple.Channel = 1;
	FSceneLight S(F.Light, Simple, 1.f);
	FActorLightLists Lists;
	appLightActor(Lists, S, Simple, Actor, View, 0);
	appLightActor(Lists, S, Simple, Actor, View, 0);
	ASSERT_EQ(1u, Lists.VertexLights.size()) << "listed once";
	// Distance is measured to the sphere's centre, hence 50 squared and not the 40 to its edge.
	// The 255 is the brightness the settings have by default.
	EXPECT_EQ(appVertexLightWeight(2500.f, 60.f, 255), Lists.VertexWeights[0]);
	Lists.Empty();
	Simple.Channel = 2;
	appLightActor(Lists, S, Simple, Actor, View, 0);
	EXPECT_TRUE(Lists.VertexLights.empty()) << "another channel";
	// The same record was listed before the lists were emptied, so being listed once holds per
	// filling of the lists, not for the record's life.
	appLightActor(Lists, S, Simple, Actor, View, 1);
	EXPECT_EQ(1u, Lists.VertexLights.size()) << "a vision view ignores channels";

	FLightParams Point;
	Point.Kind = 2;
	Point.Radius = 100.f;
	Point.NearRadius = 80.f;
	Point.FarRadius = 200.f;
	Point.FarShadows = 1;
	FSceneLight L(F.Light, Point, 1.f);
	// The volumes have to be built before the light meets an actor, as they decide a point light's
	// reach.
	ASSERT_TRUE(L.UpdateVolumes(Point));
	Lists.Empty();
	appLightActor(Lists, L, Point, Actor, View, 0);
	EXPECT_EQ(1u, Lists.PointLights.size());
	EXPECT_EQ(1u, Lists.PointNear.size());
	EXPECT_EQ(1u, Lists.PointFar.size());
	EXPECT_TRUE(L.RecordFlags & SLF_Kept);
	// Out of reach of its volume: nothing.
	Actor.Sphere = FSphere(FVector(400, 0, 0), 10.f);
	// The sphere is now 300 away, and its near edge at 290 is still beyond the far radius of 200.
	Lists.Empty();
	appLightActor(Lists, L, Point, Actor, View, 0);
	EXPECT_TRUE(Lists.PointLights.empty());
	// A light without a volume lights nobody.
	FLightParams Flat = Point;
	Flat.NearRadius = Flat.FarRadius = 0.f;
	FSceneLight N(F.Light, Flat, 1.f);
	N.UpdateVolumes(Flat);
	// The actor sits right on the light, so distance cannot be what keeps it out.
	Actor.Sphere = FSphere(FVector(100, 0, 0), 10.f);
	appLightActor(Lists, N, Flat, Actor, View, 0);
	EXPECT_TRUE(Lists.PointLights.empty());
}

namespace
{
	// An actor that turns away the shadows of lights bound to zones.
	class ATurnsZoneShadowsAwayActor : public AActor
	{
		DECLARE_CLASS(ATurnsZoneShadowsAwayActor, AActor, 0, EngineTest)
		UBOOL AcceptsDynamicShadows() const override { return 0; }
	};
	IMPLEMENT_CLASS(ATurnsZoneShadowsAwayActor)

	enum ELitKind { KIND_Vertex, KIND_Point };
	// A vertex or a point light of Light on the actor, with the channel and the zone rule of P, seen
	// by a view down +X: whether it joins the actor's list of its kind.
	UBOOL LightsActor(ALight* Light, ELitKind Kind, FLightParams P, const FLitActor& Lit, UBOOL Vision)
	{
		// P is a copy, so setting the reach here leaves the caller's settings alone. Callers put
		// the actor 50 from the light, inside 60, 80 and 200, so a refusal comes from the rule
		// under test and not from distance.
		if (Kind == KIND_Point)
		{
			P.Kind = 2;
			P.Radius = 100.f;
			P.NearRadius = 80.f;
			P.FarRadius = 200.f;
		}
		else
			P.Radius = 60.f;
		FSceneLight E(Light, P, 1.f);
		if (Kind == KIND_Point && !E.UpdateVolumes(P)) return 0;
		FActorLightLists Lists;
		appLightActor(Lists, E, P, Lit, FFrustum(ViewDownXMatrix()), Vision);
		// Looks at the list of the light's own kind alone: a light that landed in the other list
		// counts as not lighting the actor.
		const size_t Count = (Kind == KIND_Point ? Lists.PointLights : Lists.VertexLights).size();
		EXPECT_LE(Count, 1u);
		return Count == 1;
	}
}

TEST(SceneActorLighting, AnActorAcceptsALightUnlessItTakesNoneOrListsIt)
{
	FLightFixture F;
	ALight* Other = worldtest::NewObject<ALight>();
	struct FCase { const char* Name; DWORD Flags3, Flags4; ALight* Listed; UBOOL Accepts; };
	const FCase Cases[] = {
		{ "nothing turns it away", 0, 0, nullptr, 1 },
		{ "it takes no lights", 0, AF4_TakesNoLights, nullptr, 0 },
		{ "the third word's bit of that value", AF4_TakesNoLights, 0, nullptr, 1 },
		{ "every other bit", ~0u, ~static_cast<DWORD>(AF4_TakesNoLights), nullptr, 1 },
		{ "it lists the light", 0, 0, F.Light, 0 },
		{ "it lists another light", 0, 0, Other, 1 },
	};
	// The flag counts in the fourth word and nowhere else: the same bit in the third word, or all
	// the other bits of both words, must not turn a light away. The exclusion list compares the
	// light itself, so a different light in it has no effect.
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		AActor* A = worldtest::NewObject<AActor>();
		A->ActorFlags3 = C.Flags3;
		A->ActorFlags4 = C.Flags4;
		if (C.Listed) A->ExcludedLights.AddItem(C.Listed);
		EXPECT_EQ(C.Accepts, A->AcceptsLight(F.Light));
		delete A;
	}
	delete Other;
}

TEST(SceneActorLighting, AnActorTurnsAwayTheLightsItDoesNotAccept)
{
	FLightFixture F;
	F.Light->Location = FVector(100, 0, 0);
	ALight* Other = worldtest::NewObject<ALight>();
	struct FCase
	{
		const char* Name;
		ELitKind Kind;
		UBOOL AllZones, Vision, TurnsShadowsAway;
		DWORD Flags4, LightFlags4;
		ALight* Listed;
		UBOOL Lit;
	};
	const FCase Cases[] = {
		{ "a point light lights a plain actor", KIND_Point, 0, 0, 0, 0, 0, nullptr, 1 },
		{ "not one that turns zone-bound shadows away", KIND_Point, 0, 0, 1, 0, 0, nullptr, 0 },
		{ "unless the light reaches every zone", KIND_Point, 1, 0, 1, 0, 0, nullptr, 1 },
		{ "or the view is a vision view", KIND_Point, 0, 1, 1, 0, 0, nullptr, 1 },
		{ "not one that takes no lights", KIND_Point, 0, 0, 0, AF4_TakesNoLights, 0, nullptr, 0 },
		{ "not even when it reaches every zone", KIND_Point, 1, 0, 0, AF4_TakesNoLights, 0, nullptr, 0 },
		{ "not one that lists it", KIND_Point, 1, 0, 0, 0, 0, F.Light, 0 },
		{ "one that lists another light", KIND_Point, 0, 0, 0, 0, 0, Other, 1 },
		{ "a vertex light lights a plain actor", KIND_Vertex, 0, 0, 0, 0, 0, nullptr, 1 },
		{ "and one that turns shadows away", KIND_Vertex, 0, 0, 1, 0, 0, nullptr, 1 },
		{ "not one that lists it", KIND_Vertex, 1, 0, 0, 0, 0, F.Light, 0 },
		{ "one that lists another light", KIND_Vertex, 0, 0, 0, 0, 0, Other, 1 },
		{ "not one of the other vertex-light group", KIND_Vertex, 0, 0, 0, AF4_VertexLightGroup, 0, nullptr, 0 },
		{ "nor one of its group when the light is of the other", KIND_Vertex, 0, 0, 0, 0, AF4_VertexLightGroup, nullptr, 0 },
		{ "one of the light's group", KIND_Vertex, 0, 0, 0, AF4_VertexLightGroup, AF4_VertexLightGroup, nullptr, 1 },
	};
	// The rows show which rule applies where. Reaching every zone, or a vision view, overrides a
	// refusal of dynamic shadows, but reaching every zone does not override the no-lights flag or
	// the exclusion list. Vertex lights skip the shadow question and instead need the group bit to
	// match on light and actor, both set or both clear.
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		AActor* A = C.TurnsShadowsAway ? worldtest::NewObject<ATurnsZoneShadowsAwayActor>() : worldtest::NewObject<AActor>();
		A->ActorFlags4 = C.Flags4;
		if (C.Listed) A->ExcludedLights.AddItem(C.Listed);
		// One light serves all cases, so its flags are written each time, zero included, to drop
		// what the last case left.
		F.Light->ActorFlags4 = C.LightFlags4;
		FLitActor Lit;
		Lit.Sphere = FSphere(FVector(150, 0, 0), 10.f);
		Lit.Channel = 1;
		Lit.Actor = A;
		FLightParams P;
		P.Channel = 1;
		P.AffectsAllZones = C.AllZones;
		EXPECT_EQ(C.Lit, LightsActor(F.Light, C.Kind, P, Lit, C.Vision));
		// Lit holds a bare pointer to the actor, so the actor is deleted after the check has run.
		delete A;
	}
	F.Light->ActorFlags4 = 0;
	delete Other;
}

TEST(SceneActorLighting, AShadowingLightFromTheLeavesLightsAnActorOnlyWhenTheViewSeesIt)
{
	FLightFixture F;
	ALight* Other = worldtest::NewObject<ALight>();
	AActor* Sample = worldtest::NewObject<AActor>();
	const FFrustum View(ViewDownXMatrix());
	enum ESample { SAMPLE_None, SAMPLE_ListsIt, SAMPLE_ListsAnother };
	struct FCase
	{
		const char* Name;
		FLOAT At;
		FLOAT CullDistance;
		UBOOL Tested, AlwaysShadow;
		ESample Sampled;
		UBOOL Lit;
	};
	// The view looks down +X from the origin; each light's actor stands 50 beyond the light.
	const FCase Cases[] = {
		{ "a light ahead", 100.f, 0.f, 1, 0, SAMPLE_None, 1 },
		{ "a light behind the view", -300.f, 0.f, 1, 0, SAMPLE_None, 0 },
		{ "behind the view, the actor's lights untested", -300.f, 0.f, 0, 0, SAMPLE_None, 1 },
		{ "behind the view, an actor that always takes its shadows", -300.f, 0.f, 1, 1, SAMPLE_None, 1 },
		{ "a light past its cull distance", 100.f, 60.f, 1, 0, SAMPLE_None, 0 },
		{ "a light the cube-map sample lists", 100.f, 0.f, 1, 0, SAMPLE_ListsIt, 0 },
		{ "a sample that lists another light", 100.f, 0.f, 1, 0, SAMPLE_ListsAnother, 1 },
	};
	// For the light at -300 the volume ends at -200, wholly behind the view, yet the actor at -250
	// is inside it. So the view test alone decides those rows. In the cull row the light is in
	// plain view, but 100 away with a limit of 60.
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		F.Light->Location = FVector(C.At, 0, 0);
		// The sample actor is shared by the cases, so its list is cleared before the case fills
		// it.
		Sample->ExcludedLights.Empty();
		if (C.Sampled == SAMPLE_ListsIt) Sample->ExcludedLights.AddItem(F.Light);
		if (C.Sampled == SAMPLE_ListsAnother) Sample->ExcludedLights.AddItem(Other);
		FLightParams P;
		P.Kind = 2;
		P.Radius = 100.f;
		P.NearRadius = P.FarRadius = 100.f;
		P.CullDistance = C.CullDistance;
		FSceneLight E(F.Light, P, 1.f);
		ASSERT_TRUE(E.UpdateVolumes(P));
		FLitActor Lit;
		Lit.Sphere = FSphere(FVector(C.At + 50.f, 0, 0), 10.f);
		Lit.AlwaysShadow = C.AlwaysShadow;
		FLightViewTest Test;
		Test.ViewOrigin = FVector(0, 0, 0);
		Test.Sampler = C.Sampled == SAMPLE_None ? nullptr : Sample;
		FActorLightLists Lists;
		// A null test leaves out the view check, the cull distance and the sample; the light's
		// reach still counts.
		appLightActor(Lists, E, P, Lit, View, 0, C.Tested ? &Test : nullptr);
		EXPECT_EQ(C.Lit ? 1u : 0u, Lists.PointLights.size());
	}
	// A vertex light is no shadowing light: the view test leaves it alone.
	F.Light->Location = FVector(-300, 0, 0);
	FLightParams Simple;
	Simple.Radius = 100.f;
	FSceneLight V(F.Light, Simple, 1.f);
	FLitActor Lit;
	Lit.Sphere = FSphere(FVector(-250, 0, 0), 10.f);
	FLightViewTest Test;
	FActorLightLists Lists;
	// The same place behind the view kept the tested point light out above.
	appLightActor(Lists, V, Simple, Lit, View, 0, &Test);
	EXPECT_EQ(1u, Lists.VertexLights.size());
	delete Sample;
	delete Other;
}

TEST(SceneActorLighting, ALightAnActorCarriesReachesItPastItsZoneAndChannel)
{
	FLightFixture F;
	F.Light->Location = FVector(100, 0, 0);
	AZoneInfo* Zone = worldtest::NewObject<AZoneInfo>();
	ALight* Other = worldtest::NewObject<ALight>();
	struct FCase
	{
		const char* Name;
		ELitKind Kind;
		UBOOL ZoneExcludes;
		BYTE Channel;
		ALight* Carried;
		UBOOL Vision, Lit;
	};
	const FCase Cases[] = {
		{ "a zone that keeps the light out", KIND_Point, 1, 1, nullptr, 0, 0 },
		{ "unless the actor carries it", KIND_Point, 1, 1, F.Light, 0, 1 },
		{ "carrying another light is no help", KIND_Point, 1, 1, Other, 0, 0 },
		{ "a light of another channel", KIND_Point, 0, 2, nullptr, 0, 0 },
		{ "of another channel, carried", KIND_Point, 0, 2, F.Light, 0, 1 },
		{ "a vertex light is nobody's own", KIND_Vertex, 1, 1, F.Light, 0, 0 },
		{ "nor is a light in a vision view", KIND_Point, 1, 1, F.Light, 1, 0 },
	};
	// Carrying a light lifts both the zone's exclusion and the channel rule, but for point lights
	// in an ordinary view. The last row also shows that a vision view, which ignores channels,
	// still respects the zone's list.
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		Zone->ExcludedLights.Empty();
		if (C.ZoneExcludes) Zone->ExcludedLights.AddItem(F.Light);
		FLitActor Lit;
		Lit.Sphere = FSphere(FVector(150, 0, 0), 10.f);
		Lit.Channel = 1;
		Lit.ZoneActor = Zone;
		// The slot is filled and the count raised together; the count tells how many slots are in
		// use.
		if (C.Carried) Lit.CarriedLights[Lit.CarriedCount++] = C.Carried;
		FLightParams P;
		P.Channel = C.Channel;
		EXPECT_EQ(C.Lit, LightsActor(F.Light, C.Kind, P, Lit, C.Vision));
	}
	delete Other;
	delete Zone;
}

TEST(ScenePrimitiveLights, GatherPicksTheLightingMode)
{
	FLightFixture F;
	FSceneLight A(F.Light, FLightParams(), 1.f), B(F.Light, FLightParams(), 1.f);
	// Without projected lights the mode is one more than the number of point lights, and stays at
	// 4 from three lights on.
	const INT Expected[] = {1, 2, 3, 4, 4};
	// The multi-pass form's mode counts the point lights up to two.
	const INT ExpectedMultiPass[] = {0, 1, 2, 2, 2};
	for (INT n = 0; n < 5; ++n)
	{
		FPrimitiveLightInfo Sets, Info;
		// The same record is pushed n times: Gather counts entries, not different lights.
		for (INT k = 0; k < n; ++k) Sets.ListC.push_back(&A);
		Info.Gather(Sets, FMatrix::Identity);
		EXPECT_EQ(Expected[n], Info.LightingMode) << n;
		EXPECT_EQ(ExpectedMultiPass[n], Info.MultiPassLightingMode) << n;
		EXPECT_EQ(n, Info.ListCCount);
		EXPECT_EQ(1, Info.Gathered);
	}
	FPrimitiveLightInfo Sets, Info;
	Sets.ProjectedLights.push_back(&A);
	Sets.ListC.push_back(&A);
	B.PassBits = 1;
	// A fade below 1 marks the second projected light as fading, and a full 1 as steady.
	B.ShadowFade = 0.5f;
	B.ShadowFadeTime = 2.f;
	Sets.SecondProjectedLights.push_back(&B);
	Info.Gather(Sets, FMatrix::Identity);
	EXPECT_EQ(0, Info.LightingMode) << "projected lights keep mode 0";
	EXPECT_EQ(1, Info.MultiPassLightingMode) << "the point light still rides the first pass";
	EXPECT_EQ(1, Info.HasFadingB);
	EXPECT_EQ(0, Info.HasSteadyB);
	B.ShadowFade = 1.f;
	// Sets holds a pointer to B, so the new fade is seen without adding it again. Info is reused
	// on purpose: a second Gather has to clear the fading flag left by the first.
	Info.Gather(Sets, FMatrix::Identity);
	EXPECT_EQ(0, Info.HasFadingB);
	EXPECT_EQ(1, Info.HasSteadyB);
}
