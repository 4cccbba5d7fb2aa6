// Visibility volumes: the frustum's tests, the plane volume's codes and
// clipping, polygon and anti-portal volumes, and zone clip regions checked
// against a brute-force look at random scenes.
#include "engine/Scene/Frustum.h"
#include "engine/Scene/ZoneClipRegion.h"

#include "SceneTestSupport.h"
#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

using namespace scenetest;

TEST(SceneFrustum, ViewFrustumPlanesAndCorners)
{
	const FFrustum F(ViewDownXMatrix());
	ASSERT_TRUE(F.IsValid);
	// The near corners lie at depth 2 with half-width 2 (90 degrees), the far ones at 32765.
	EXPECT_NEAR(2.f, F.Corners[0].X, 1e-3f);
	EXPECT_NEAR(2.f, F.Corners[0].Y, 1e-3f);
	EXPECT_NEAR(2.f, F.Corners[0].Z, 1e-3f);
	// The far corners come through the inverse of a projection with a wide depth range.
	EXPECT_NEAR(32765.f, F.Corners[1].X, 8.f);
	EXPECT_NEAR(-32765.f, F.Corners[5].Y, 8.f);
	for (const FPlane& P : F.Planes) EXPECT_NEAR(1.f, P.Size(), 1e-5f);
	EXPECT_TRUE(F.ContainsPoint(FVector(100, 0, 0)));
	EXPECT_FALSE(F.ContainsPoint(FVector(100, 150, 0)));
	// A box beyond the far plane is rejected; one behind the eye is not (no near test).
	EXPECT_FALSE(F.IntersectsBox(FVector(40000, -10, -10), FVector(40010, 10, 10)));
	EXPECT_TRUE(F.IntersectsBox(FVector(-60, -100, -100), FVector(-50, 100, 100)));
	EXPECT_TRUE(F.IntersectsBox(FVector(0.5f, -0.1f, -0.1f), FVector(1.f, 0.1f, 0.1f))) << "between the eye and the near plane";
	EXPECT_FALSE(F.IntersectsBox(FVector(10, 30, -1), FVector(20, 40, 1)));
	// The right plane is y = x: a box touching it from outside with one corner is outside.
	EXPECT_FALSE(F.IntersectsBox(FVector(40, 50, -1), FVector(50, 60, 1)));
	EXPECT_TRUE(F.IntersectsBox(FVector(40, 49.9f, -1), FVector(50, 60, 1)));
}

TEST(SceneFrustum, BoxFrustumPointsSpheresAndPlanes)
{
	const FFrustum F = FFrustum::FromBox(FBox(FVector(-10, -20, -30), FVector(10, 20, 30)));
	EXPECT_TRUE(F.ContainsPoint(FVector(0, 0, 0)));
	EXPECT_TRUE(F.IsPointOutside(FVector(-10, 0, 0), 0)) << "a point on the plane counts as outside";
	EXPECT_FALSE(F.ContainsPoint(FVector(-10, 0, 0)));
	EXPECT_EQ(FVector(10, 20, -30), F.Corners[0]);
	EXPECT_EQ(FVector(10, -20, 30), F.Corners[7]);
	// Touching the outside counts as outside; a hair closer intersects.
	EXPECT_FALSE(F.IntersectsSphere(FVector(15, 0, 0), 5.f));
	EXPECT_TRUE(F.IntersectsSphere(FVector(15, 0, 0), 5.01f));
	const FSphere S = F.GetBoundingSphere();
	EXPECT_EQ(FVector(0, 0, 0), S.Center);
	EXPECT_NEAR(std::sqrt(100.f + 400.f + 900.f), S.W, 1e-4f);
	EXPECT_EQ(0.f, F.DistanceTo(FVector(1, 1, 1)));
	EXPECT_NEAR(100.f - S.W, F.DistanceTo(FVector(100, 0, 0)), 1e-3f);
	EXPECT_TRUE(F.StraddlesPlane(FPlane(1, 0, 0, 0)));
	// Corner 0 on the plane counts with the front: the corners behind make it straddle.
	EXPECT_TRUE(F.StraddlesPlane(FPlane(1, 0, 0, 10)));
	EXPECT_FALSE(F.StraddlesPlane(FPlane(1, 0, 0, -10))) << "the far corners on the plane are on neither side";
	EXPECT_FALSE(F.StraddlesPlane(FPlane(1, 0, 0, -11)));
}

// Box frusta intersect exactly when their boxes overlap, whether a corner
// of one lies inside the other or only their faces cross.
TEST(SceneFrustum, FrustaIntersectLikeTheirBoxes)
{
	const FFrustum Long = FFrustum::FromBox(FBox(FVector(-100, -5, -5), FVector(100, 5, 5)));
	const FFrustum Across = FFrustum::FromBox(FBox(FVector(-5, -100, -1), FVector(5, 100, 1)));
	EXPECT_TRUE(FFrustum::IntersectsFrustum(Long, Across)) << "a cross with no corner inside the other";
	std::mt19937 Rng(57);
	INT Overlaps = 0;
	for (INT i = 0; i < 400; ++i)
	{
		FBox Boxes[2];
		for (FBox& B : Boxes)
		{
			const FVector C(Uniform(Rng, -50, 50), Uniform(Rng, -50, 50), Uniform(Rng, -50, 50));
			const FVector E(Uniform(Rng, 1, 40), Uniform(Rng, 1, 40), Uniform(Rng, 1, 40));
			B = FBox(C - E, C + E);
		}
		const bool Expected = Boxes[0].Intersect(Boxes[1]) != 0;
		Overlaps += Expected;
		EXPECT_EQ(Expected, FFrustum::IntersectsFrustum(FFrustum::FromBox(Boxes[0]), FFrustum::FromBox(Boxes[1])) != 0) << i;
	}
	EXPECT_GT(Overlaps, 50);
	EXPECT_LT(Overlaps, 350);
}

TEST(SceneFrustum, SingularMatrixBoundsNothing)
{
	FMatrix Flat = ViewDownXMatrix();
	for (INT r = 0; r < 4; ++r) Flat.M[r][2] = 0.f;
	const FFrustum F(Flat);
	EXPECT_FALSE(F.IsValid);
	EXPECT_TRUE(F.IntersectsBox(FVector(1e6f, 1e6f, 1e6f), FVector(1e6f + 1, 1e6f + 1, 1e6f + 1)));
	EXPECT_TRUE(F.ContainsPoint(FVector(-1e6f, 0, 0)));
	EXPECT_TRUE(FFrustum::IntersectsFrustum(F, FFrustum::FromBox(FBox(FVector(0, 0, 0), FVector(1, 1, 1)))));
}

TEST(SceneFrustum, PlaneMovedByMatrix)
{
	const FMatrix M = FMatrix::MakeTranslation(10, 0, 0) ;
	const FPlane P = appTransformPlaneByMatrix(FPlane(1, 0, 0, 5), M);
	EXPECT_EQ(FPlane(1, 0, 0, 15), P);
	const FMatrix S = FMatrix::MakeScale(2, 2, 2);
	const FPlane Q = appTransformPlaneByMatrix(FPlane(0, 1, 0, 3), S);
	EXPECT_NEAR(1.f, Q.Y, 1e-6f);
	EXPECT_NEAR(6.f, Q.W, 1e-5f);
}

TEST(ScenePlaneVolume, CodesOfBoxesAndSpheres)
{
	// The unit cube around the origin as an outward volume.
	FPlaneVolume V;
	for (INT a = 0; a < 3; ++a)
		for (FLOAT S : {1.f, -1.f})
		{
			FVector N(0, 0, 0);
			N[a] = S;
			V.AddPlane(FPlane(N, 1.f));
		}
	struct { FVector Centre; FLOAT Extent; INT Box; INT Sphere; } Cases[] = {
		{FVector(0, 0, 0), 0.5f, VT_Inside, VT_Inside},
		{FVector(0.8f, 0, 0), 0.5f, VT_Straddles, VT_Straddles},
		{FVector(3, 0, 0), 0.5f, VT_Outside, VT_Outside},
		{FVector(1.5f, 1.5f, 0), 0.6f, VT_Straddles, VT_Straddles},
	};
	for (const auto& C : Cases)
	{
		EXPECT_EQ(C.Box, V.TestBox(C.Centre, FVector(C.Extent, C.Extent, C.Extent)));
		EXPECT_EQ(C.Sphere, V.TestSphere(C.Centre, C.Extent));
	}
	FPlaneVolume Full;
	for (INT i = 0; i < 40; ++i) Full.AddPlane(FPlane(1, 0, 0, static_cast<FLOAT>(i)));
	EXPECT_EQ(FPlaneVolume::MAX_PLANES, Full.NumPlanes);
}

TEST(ScenePlaneVolume, ClipsPolygonsToTheInside)
{
	FPlaneVolume Half;
	Half.AddPlane(FPlane(1, 0, 0, 0));
	FScenePolygon P = ScenePolygon({FVector(-1, -1, 0), FVector(1, -1, 0), FVector(1, 1, 0), FVector(-1, 1, 0)});
	Half.ClipPolygon(P);
	ASSERT_EQ(4, P.NumVertices);
	for (INT i = 0; i < P.NumVertices; ++i) EXPECT_LE(P.Vertices[i].X, 0.f);
	FPlaneVolume Away;
	Away.AddPlane(FPlane(-1, 0, 0, -5));
	Away.ClipPolygon(P);
	EXPECT_EQ(0, P.NumVertices);
}

TEST(ScenePolygonVolume, PlanesFaceOutAndAreCapped)
{
	FSceneStack S;
	FVolumeEye Eye;
	// A portal at x = 100 facing the eye at the origin.
	const std::vector<FVector> Portal = {FVector(100, 10, -10), FVector(100, -10, -10), FVector(100, -10, 10), FVector(100, 10, 10)};
	const FPlaneVolume* V = appBuildPolygonVolume(S.Stack, ScenePolygon(Portal), Eye);
	ASSERT_TRUE(V);
	EXPECT_EQ(5, V->NumPlanes);
	EXPECT_EQ(VT_Inside, V->TestSphere(FVector(200, 0, 0), 1.f)) << "beyond the portal, in line with it";
	EXPECT_EQ(VT_Outside, V->TestSphere(FVector(50, 0, 0), 1.f)) << "before the portal";
	EXPECT_EQ(VT_Outside, V->TestSphere(FVector(200, 50, 0), 1.f)) << "beside the cone";

	// A polygon of 40 edges keeps its own plane and 30 edge planes.
	std::vector<FVector> Round;
	for (INT i = 0; i < 40; ++i)
	{
		const FLOAT A = -6.2831853f * i / 40.f;
		Round.push_back(FVector(100, 50 * std::cos(A), 50 * std::sin(A)));
	}
	const FPlaneVolume* R = appBuildPolygonVolume(S.Stack, ScenePolygon(Round), Eye);
	ASSERT_TRUE(R);
	EXPECT_EQ(31, R->NumPlanes);
	// Edges shorter than a unit are left out in perspective.
	const FPlaneVolume* T = appBuildPolygonVolume(S.Stack,
		ScenePolygon({FVector(100, 10, -10), FVector(100, 9.5f, -10), FVector(100, -10, -10), FVector(100, 0, 10)}), Eye);
	ASSERT_TRUE(T);
	EXPECT_EQ(4, T->NumPlanes);
	EXPECT_EQ(nullptr, appBuildPolygonVolume(S.Stack, FScenePolygon(), Eye)) << "no polygon, no volume";
}

TEST(SceneAntiPortal, HullsAreCheckedAndHideWhatIsBehindThem)
{
	FSceneStack S;
	const std::vector<FPoly> Polys = BoxPolys(FBox(FVector(100, -20, -20), FVector(120, 20, 20)));
	FOccluderHull Hull;
	FString Why;
	ASSERT_TRUE(Hull.BuildFromPolys(Polys.data(), static_cast<INT>(Polys.size()), &Why)) << enginetest::Narrow(Why);
	EXPECT_EQ(12u, Hull.Edges.size());
	const FPlaneVolume* V = appBuildAntiPortalVolume(S.Stack, FVector(0, 0, 0), Hull, FMatrix::Identity);
	ASSERT_TRUE(V);
	// One face looks at the eye; four silhouette edges.
	EXPECT_EQ(5, V->NumPlanes);
	EXPECT_EQ(VT_Inside, V->TestSphere(FVector(500, 0, 0), 10.f));
	EXPECT_EQ(VT_Outside, V->TestSphere(FVector(500, 300, 0), 10.f));
	EXPECT_EQ(VT_Outside, V->TestSphere(FVector(50, 0, 0), 10.f));

	FOccluderHull Broken = Hull;
	Broken.Edges[3].Vertices[1] = 9;
	EXPECT_FALSE(Broken.IsConsistent(&Why));
	EXPECT_EQ(nullptr, appBuildAntiPortalVolume(S.Stack, FVector(0, 0, 0), Broken, FMatrix::Identity));
	Broken = Hull;
	Broken.Edges[0].Faces[0] = -1;
	EXPECT_FALSE(Broken.IsConsistent());
	EXPECT_FALSE(Hull.BuildFromPolys(Polys.data(), 3));
}

TEST(SceneZoneClipRegion, OccludersHideOnlyWhatTheyHoldWholly)
{
	FSceneStack S;
	FZoneClipRegion Region;
	EXPECT_FALSE(Region.IsBoxVisible(FBox(FVector(-1, -1, -1), FVector(1, 1, 1)))) << "no view volume sees nothing";
	FPlaneVolume* Everything = new (S.Stack.PushBytes(sizeof(FPlaneVolume))) FPlaneVolume;
	ASSERT_TRUE(Region.AddViewVolume(S.Stack, Everything));
	FPlaneVolume* Slab = new (S.Stack.PushBytes(sizeof(FPlaneVolume))) FPlaneVolume;
	Slab->AddPlane(FPlane(1, 0, 0, 10));
	Slab->AddPlane(FPlane(-1, 0, 0, 0));
	ASSERT_TRUE(Region.AddOccluder(S.Stack, Slab));
	EXPECT_FALSE(Region.IsBoxVisible(FBox(FVector(2, -5, -5), FVector(8, 5, 5))));
	EXPECT_TRUE(Region.IsBoxVisible(FBox(FVector(5, -5, -5), FVector(15, 5, 5)))) << "straddles the occluder";
	EXPECT_FALSE(Region.IsSphereVisible(FVector(5, 0, 0), 2.f));
	EXPECT_TRUE(Region.IsSphereVisible(FVector(20, 0, 0), 2.f));
	// Frusta are tested against the view volumes only: the occluder does not hide one.
	EXPECT_TRUE(Region.IsFrustumVisible(FFrustum::FromBox(FBox(FVector(2, 2, 2), FVector(3, 3, 3)))));
	FZoneClipRegion Beyond;
	ASSERT_TRUE(Beyond.AddViewVolume(S.Stack, Slab));
	EXPECT_FALSE(Beyond.IsFrustumVisible(FFrustum::FromBox(FBox(FVector(20, 2, 2), FVector(30, 3, 3)))));
	EXPECT_TRUE(Beyond.IsFrustumVisible(FFrustum::FromBox(FBox(FVector(5, 2, 2), FVector(30, 3, 3)))));
}

// Random scenes: an eye, a portal into the zone and an anti-portal box
// beyond it. Whatever a ray from the eye sees through the portal, past the
// occluder, the region must call visible; a box the occluder's shadow holds
// wholly, it must call hidden.
TEST(SceneZoneClipRegion, MatchesBruteForceOverRandomScenes)
{
	std::mt19937 Rng(8102);
	INT SeenVisible = 0, SeenHidden = 0, SeenCulled = 0;
	for (INT Scene = 0; Scene < 40; ++Scene)
	{
		FSceneStack S;
		const FVector Eye(Uniform(Rng, -50, 50), Uniform(Rng, -50, 50), Uniform(Rng, -50, 50));
		// The portal: a quad at x = 200 wound to face the eye.
		const FLOAT Y0 = Uniform(Rng, -150, 0), Y1 = Uniform(Rng, 20, 150), Z0 = Uniform(Rng, -150, 0), Z1 = Uniform(Rng, 20, 150);
		const std::vector<FVector> Portal = {FVector(200, Y1, Z0), FVector(200, Y0, Z0), FVector(200, Y0, Z1), FVector(200, Y1, Z1)};
		FVolumeEye VolumeEye;
		VolumeEye.Origin = Eye;
		FZoneClipRegion Region;
		ASSERT_TRUE(Region.AddViewVolume(S.Stack, appBuildPolygonVolume(S.Stack, ScenePolygon(Portal), VolumeEye)));
		const FVector OC(Uniform(Rng, 300, 400), Uniform(Rng, -60, 60), Uniform(Rng, -60, 60));
		const FVector OE(Uniform(Rng, 5, 20), Uniform(Rng, 10, 60), Uniform(Rng, 10, 60));
		const FBox Occluder(OC - OE, OC + OE);
		const std::vector<FPoly> Polys = BoxPolys(Occluder);
		FOccluderHull Hull;
		ASSERT_TRUE(Hull.BuildFromPolys(Polys.data(), 6));
		ASSERT_TRUE(Region.AddOccluder(S.Stack, appBuildAntiPortalVolume(S.Stack, Eye, Hull, FMatrix::Identity)));

		for (INT Test = 0; Test < 60; ++Test)
		{
			const FVector C(Uniform(Rng, 210, 1200), Uniform(Rng, -600, 600), Uniform(Rng, -600, 600));
			const FVector E(Uniform(Rng, 2, 40), Uniform(Rng, 2, 40), Uniform(Rng, 2, 40));
			const FBox Box(C - E, C + E);
			if (Box.Intersect(Occluder)) continue;
			bool AnyVisible = false, AllHidden = true;
			for (INT k = 0; k < 125; ++k)
			{
				const FVector P(Box.Min.X + (Box.Max.X - Box.Min.X) * (k % 5) / 4.f,
					Box.Min.Y + (Box.Max.Y - Box.Min.Y) * (k / 5 % 5) / 4.f, Box.Min.Z + (Box.Max.Z - Box.Min.Z) * (k / 25) / 4.f);
				const bool Hidden = SegmentHitsBox(Eye, P, Occluder);
				AllHidden = AllHidden && Hidden;
				AnyVisible = AnyVisible || (!Hidden && SeenThrough(Eye, P, Portal));
			}
			const UBOOL Said = Region.IsBoxVisible(Box);
			if (AnyVisible)
			{
				++SeenVisible;
				EXPECT_TRUE(Said) << "scene " << Scene << " box " << Test << " is seen but culled";
			}
			else if (AllHidden && Region.ViewVolumes->Volume->TestBox(C, E) != VT_Outside)
			{
				++SeenHidden;
				EXPECT_FALSE(Said) << "scene " << Scene << " box " << Test << " lies in the occluder's shadow";
			}
			else if (!Said) ++SeenCulled;

			// A sphere: any visible point of its inner cube must keep it.
			const FLOAT R = E.X;
			bool SphereSeen = false;
			for (INT k = 0; k < 27 && !SphereSeen; ++k)
			{
				const FVector P = C + FVector((k % 3 - 1) * R * 0.57f, (k / 3 % 3 - 1) * R * 0.57f, (k / 9 - 1) * R * 0.57f);
				SphereSeen = !SegmentHitsBox(Eye, P, Occluder) && SeenThrough(Eye, P, Portal);
			}
			if (SphereSeen) { EXPECT_TRUE(Region.IsSphereVisible(C, R)) << "scene " << Scene << " sphere " << Test; }
		}
	}
	// Every outcome happens often enough for the check to mean something.
	EXPECT_GT(SeenVisible, 100);
	EXPECT_GT(SeenHidden, 10);
	EXPECT_GT(SeenCulled, 100);
}

TEST(SceneAntiPortal, AnOpenHullIsRefused)
{
	std::vector<FPoly> Polys = BoxPolys(FBox(FVector(100, -20, -20), FVector(120, 20, 20)));
	Polys.pop_back();
	FOccluderHull Hull;
	FString Why;
	EXPECT_FALSE(Hull.BuildFromPolys(Polys.data(), static_cast<INT>(Polys.size()), &Why));
	EXPECT_EQ("the faces do not close a hull", enginetest::Narrow(Why));
}
