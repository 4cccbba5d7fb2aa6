#include "engine/Input/CameraProjection.h"

#include <cmath>

namespace
{
	const FLOAT CameraNearClip = 2.0f;
	const FLOAT CameraFarClip = 32765.0f;
	// Orthographic depth: camera depths from -2^18 to 2^18 map to screen Z 0..1.
	const FLOAT OrthoDepthScale = 1.9073486e-06f;
	const FLOAT OrthoDepthRange = 262144.0f;

	// Where the world's axes go in the camera (X right, Y up, Z depth) for a view
	// mode; the orthographic ones measure depth from the world's origin, not the eye's.
	FMatrix ViewAxes(INT Mode, const FVector& Origin, FLOAT SX, FLOAT SY)
	{
		switch (Mode)
		{
		case CAMERA_OrthoTop:
			return FMatrix(SX, 0.f, 0.f, 0.f, 0.f, -SY, 0.f, 0.f, 0.f, 0.f, -1.f, 0.f, 0.f, 0.f, -Origin.Z, 1.f);
		case CAMERA_OrthoFront:
			return FMatrix(SX, 0.f, 0.f, 0.f, 0.f, 0.f, -1.f, 0.f, 0.f, SY, 0.f, 0.f, 0.f, 0.f, -Origin.Y, 1.f);
		case CAMERA_OrthoSide:
			return FMatrix(0.f, 0.f, 1.f, 0.f, SX, 0.f, 0.f, 0.f, 0.f, SY, 0.f, 0.f, 0.f, 0.f, Origin.X, 1.f);
		default:
			// World X becomes the depth, world Y the right, world Z the up of the camera.
			return FMatrix(0.f, 0.f, 1.f, 0.f, SX, 0.f, 0.f, 0.f, 0.f, SY, 0.f, 0.f, 0.f, 0.f, 0.f, 1.f);
		}
	}

	FLOAT PositiveOr(FLOAT Value, FLOAT Fallback)
	{
		return Value > 0.f && std::isfinite(Value) ? Value : Fallback;
	}

	FCameraView PerspectiveView(const FVector& Location, const FRotator& Rotation, FLOAT FieldOfView, FLOAT Width, FLOAT Height)
	{
		FCameraView View;
		View.Location = Location;
		View.Rotation = Rotation;
		View.FieldOfView = FieldOfView;
		View.Width = Width;
		View.Height = Height;
		return View;
	}
}

FCameraProjection::FCameraProjection(const FVector& Location, const FRotator& Rotation, FLOAT FieldOfView, FLOAT Width, FLOAT Height)
	: FCameraProjection(PerspectiveView(Location, Rotation, FieldOfView, Width, Height))
{
}

FCameraProjection::FCameraProjection(const FCameraView& View)
	: ViewOrigin(View.Location), Orthographic(appIsOrthographicViewMode(View.ViewMode))
{
	const FVector& VO = View.Location;
	WorldToCamera = FMatrix::MakeTranslation(-VO.X, -VO.Y, -VO.Z);
	// A rotation matrix is orthonormal: its transpose undoes it.
	if (!Orthographic) WorldToCamera = WorldToCamera * FMatrix::MakeRotation(View.Rotation).Transpose();
	WorldToCamera = WorldToCamera * ViewAxes(View.ViewMode, VO, View.ScaleX, View.ScaleY);
	CameraToWorld = WorldToCamera.Inverse();

	const FLOAT W = PositiveOr(View.Width, 1.f), H = PositiveOr(View.Height, 1.f);
	if (Orthographic)
	{
		// A zoom of zero (a controller that never set one) would make the view a point.
		const FLOAT PixelSize = PositiveOr(View.OrthoZoom, CAMERA_DefaultOrthoZoom) / (W * 15.f);
		const FLOAT HalfWidth = PixelSize * W * 0.5f, HalfHeight = PixelSize * H * 0.5f;
		CameraToScreen = FMatrix(
			1.f / HalfWidth, 0.f, 0.f, 0.f,
			0.f, 1.f / HalfHeight, 0.f, 0.f,
			0.f, 0.f, OrthoDepthScale, 0.f,
			0.f, 0.f, OrthoDepthScale * OrthoDepthRange, 1.f);
	}
	else
	{
		// A field of view not set yet (or out of reach) would make the projection infinite.
		const FLOAT Angle = View.FieldOfView > 0.f && View.FieldOfView < 180.f ? View.FieldOfView : 90.f;
		const FLOAT Tan = std::tan(Angle * 0.5f * 0.017452925f);
		const FLOAT N = CameraNearClip, F = CameraFarClip;
		CameraToScreen = FMatrix(
			1.f / Tan, 0.f, 0.f, 0.f,
			0.f, W / (H * Tan), 0.f, 0.f,
			0.f, 0.f, F / (F - N), 1.f,
			0.f, 0.f, -N * F / (F - N), 0.f);
	}
	ScreenToCamera = CameraToScreen.Inverse();
	WorldToScreen = WorldToCamera * CameraToScreen;
	ScreenToWorld = ScreenToCamera * CameraToWorld;
}

FPlane FCameraProjection::Project(const FVector& Point) const
{
	const FPlane S = WorldToScreen.TransformPlane(FPlane(Point.X, Point.Y, Point.Z, 1.f));
	// A point in the eye's own plane has no screen position.
	const FLOAT R = S.W != 0.f ? 1.f / S.W : 0.f;
	return FPlane(S.X * R, S.Y * R, S.Z * R, S.W);
}

FVector FCameraProjection::Deproject(const FPlane& Screen) const
{
	const FPlane P = ScreenToWorld.TransformPlane(FPlane(Screen.X * Screen.W, Screen.Y * Screen.W, Screen.Z * Screen.W, Screen.W));
	// A screen depth that does not match W leaves a homogeneous point; taken
	// as it stands it would be pulled towards the world origin.
	if (P.W != 0.f && P.W != 1.f) return FVector(P.X / P.W, P.Y / P.W, P.Z / P.W);
	return FVector(P.X, P.Y, P.Z);
}
