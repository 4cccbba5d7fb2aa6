// The camera projection: orthographic views look along a world axis whatever
// the rotation, measure their width by the zoom and their depth from the
// world's origin, and turn back to the points they came from; perspective
// views keep their depth range and their round trip.
#include "engine/Input/CameraProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
	const FVector Eye(1000.f, 500.f, 200.f);

	// Zoom 3000 across 640 x 480 pixels: 100 world units from the centre to the
	// side border, 75 to the top.
	FCameraView OrthoView(INT Mode, FLOAT Zoom = 3000.f)
	{
		FCameraView View;
		View.Location = Eye;
		View.Rotation = FRotator(2000, 16384, 500);
		View.ViewMode = Mode;
		View.OrthoZoom = Zoom;
		View.Width = 640.f;
		View.Height = 480.f;
		return View;
	}

	struct FOrthoCase
	{
		const char* Name;
		INT Mode;
		FVector Offset; // from the eye
		FLOAT ScreenX, ScreenY;
	};
	const FOrthoCase OrthoCases[] = {
		{"top: world X is right", CAMERA_OrthoTop, FVector(50.f, 0.f, 0.f), 0.5f, 0.f},
		{"top: world Y is down", CAMERA_OrthoTop, FVector(0.f, 30.f, 0.f), 0.f, -0.4f},
		{"top: world Z is depth only", CAMERA_OrthoTop, FVector(0.f, 0.f, 30.f), 0.f, 0.f},
		{"front: world X is right", CAMERA_OrthoFront, FVector(50.f, 0.f, 0.f), 0.5f, 0.f},
		{"front: world Y is depth only", CAMERA_OrthoFront, FVector(0.f, 30.f, 0.f), 0.f, 0.f},
		{"front: world Z is up", CAMERA_OrthoFront, FVector(0.f, 0.f, 30.f), 0.f, 0.4f},
		{"side: world X is depth only", CAMERA_OrthoSide, FVector(50.f, 0.f, 0.f), 0.f, 0.f},
		{"side: world Y is right", CAMERA_OrthoSide, FVector(0.f, 30.f, 0.f), 0.3f, 0.f},
		{"side: world Z is up", CAMERA_OrthoSide, FVector(0.f, 0.f, 30.f), 0.f, 0.4f},
		{"side: the far corner", CAMERA_OrthoSide, FVector(0.f, -100.f, -75.f), -1.f, -1.f},
	};

	void ExpectNear(const FVector& A, const FVector& B, FLOAT Tolerance, const char* Name)
	{
		EXPECT_NEAR(A.X, B.X, Tolerance) << Name;
		EXPECT_NEAR(A.Y, B.Y, Tolerance) << Name;
		EXPECT_NEAR(A.Z, B.Z, Tolerance) << Name;
	}
}

TEST(CameraProjection, OrthographicViewsLookAlongAWorldAxisWhateverTheRotation)
{
	for (const FOrthoCase& Case : OrthoCases)
	{
		const FCameraProjection P(OrthoView(Case.Mode));
		EXPECT_TRUE(P.Orthographic) << Case.Name;
		const FPlane S = P.Project(Eye + Case.Offset);
		EXPECT_NEAR(S.X, Case.ScreenX, 1e-4) << Case.Name;
		EXPECT_NEAR(S.Y, Case.ScreenY, 1e-4) << Case.Name;
		EXPECT_FLOAT_EQ(S.W, 1.f) << Case.Name << ": no perspective divide";
		// The same screen point at another W is the same world point.
		ExpectNear(P.Deproject(S), Eye + Case.Offset, 0.1f, Case.Name);
		ExpectNear(P.Deproject(FPlane(S.X, S.Y, S.Z, 2.f)), Eye + Case.Offset, 0.1f, Case.Name);
	}
}

TEST(CameraProjection, OrthographicDepthRunsFromTheWorldsOriginAcrossItsWholeRange)
{
	struct FCase
	{
		const char* Name;
		INT Mode;
		FVector Point;
		FLOAT Depth;
	};
	// Top views look down (higher is nearer), front views along +Y, side views along +X.
	const FCase Cases[] = {
		{"top, world height 0", CAMERA_OrthoTop, FVector(Eye.X, Eye.Y, 0.f), 0.5f},
		{"top, the highest point", CAMERA_OrthoTop, FVector(Eye.X, Eye.Y, 262144.f), 0.f},
		{"top, the lowest point", CAMERA_OrthoTop, FVector(Eye.X, Eye.Y, -262144.f), 1.f},
		{"front, nearest", CAMERA_OrthoFront, FVector(Eye.X, 262144.f, Eye.Z), 0.f},
		{"side, farthest", CAMERA_OrthoSide, FVector(262144.f, Eye.Y, Eye.Z), 1.f},
		{"side, world X 0 whatever the eye", CAMERA_OrthoSide, FVector(0.f, Eye.Y, Eye.Z), 0.5f},
	};
	for (const FCase& Case : Cases)
		EXPECT_NEAR(FCameraProjection(OrthoView(Case.Mode)).Project(Case.Point).Z, Case.Depth, 1e-5) << Case.Name;
}

TEST(CameraProjection, TheZoomSetsTheWidthAndAnUnsetZoomTakesTheDefault)
{
	const FVector Point = Eye + FVector(0.f, 30.f, 0.f);
	const FLOAT Default = FCameraProjection(OrthoView(CAMERA_OrthoSide, CAMERA_DefaultOrthoZoom)).Project(Point).X;
	EXPECT_NEAR(Default, 30.f / (CAMERA_DefaultOrthoZoom / 30.f), 1e-5);
	for (FLOAT Unset : {0.f, -3000.f, std::numeric_limits<FLOAT>::quiet_NaN(), std::numeric_limits<FLOAT>::infinity()})
	{
		const FPlane S = FCameraProjection(OrthoView(CAMERA_OrthoSide, Unset)).Project(Point);
		EXPECT_FLOAT_EQ(S.X, Default) << Unset;
		EXPECT_TRUE(std::isfinite(S.Y) && std::isfinite(S.Z)) << Unset;
	}
	// Twice the zoom shows twice the world: the point lands half as far out.
	EXPECT_NEAR(FCameraProjection(OrthoView(CAMERA_OrthoSide, 6000.f)).Project(Point).X, 0.15f, 1e-5);

	// The axis scales stretch the camera's axes (letterboxing shrinks the vertical one).
	FCameraView Letterboxed = OrthoView(CAMERA_OrthoFront);
	Letterboxed.ScaleY = 0.5f;
	EXPECT_NEAR(FCameraProjection(Letterboxed).Project(Eye + FVector(0.f, 0.f, 30.f)).Y, 0.2f, 1e-5);
}

TEST(CameraProjection, PerspectiveViewsKeepTheirDepthRangeAndTurnBack)
{
	// At the origin looking along +X, a point 100 ahead is the centre at W 100.
	const FCameraProjection P(FVector(0.f, 0.f, 0.f), FRotator(0, 0, 0), 90.f, 640.f, 480.f);
	EXPECT_FALSE(P.Orthographic);
	const FLOAT N = 2.f, F = 32765.f;
	const FPlane Centre = P.Project(FVector(100.f, 0.f, 0.f));
	EXPECT_NEAR(Centre.X, 0.f, 1e-6);
	EXPECT_NEAR(Centre.Y, 0.f, 1e-6);
	EXPECT_NEAR(Centre.Z, (100.f * F / (F - N) - N * F / (F - N)) / 100.f, 1e-5);
	EXPECT_FLOAT_EQ(Centre.W, 100.f);
	EXPECT_NEAR(P.Project(FVector(N, 0.f, 0.f)).Z, 0.f, 1e-5) << "the near plane";
	EXPECT_NEAR(P.Project(FVector(F, 0.f, 0.f)).Z, 1.f, 1e-5) << "the far plane";
	// The degree factor 0.017452925 falls short of pi / 180, so a 90 degree view
	// is a hair narrower than a right angle: 1 / tan comes out at 1.000033.
	EXPECT_NEAR(P.CameraToScreen.M[0][0], 1.f / std::tan(45.f * 0.017452925f), 1e-6);
	EXPECT_GT(P.CameraToScreen.M[0][0], 1.f);

	// Any other view mode is a perspective one, rotation included.
	FCameraView View = OrthoView(5);
	const FCameraProjection Turned(View);
	EXPECT_FALSE(Turned.Orthographic);
	const FVector Point = Eye + FVector(-40.f, 300.f, 25.f);
	const FPlane S = Turned.Project(Point);
	EXPECT_GT(S.W, 0.f);
	ExpectNear(Turned.Deproject(S), Point, 5e-2f, "perspective round trip");
}
