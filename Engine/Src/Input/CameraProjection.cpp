#include "engine/Input/CameraProjection.h"

#include <cmath>

namespace
{
	const FLOAT CameraNearClip = 2.0f;
	const FLOAT CameraFarClip = 32765.0f;
}

FCameraProjection::FCameraProjection(const FVector& Location, const FRotator& Rotation, FLOAT FieldOfView, FLOAT Width, FLOAT Height)
	: ViewOrigin(Location)
{
	// World X becomes the depth, world Y the right, world Z the up of the camera.
	const FMatrix Axes(0.f, 0.f, 1.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 0.f, 1.f);
	// A rotation matrix is orthonormal: its transpose undoes it.
	WorldToCamera = FMatrix::MakeTranslation(-Location.X, -Location.Y, -Location.Z) * FMatrix::MakeRotation(Rotation).Transpose() * Axes;
	CameraToWorld = WorldToCamera.Inverse();

	// A field of view not set yet (or out of reach) would make the projection infinite.
	const FLOAT Angle = FieldOfView > 0.f && FieldOfView < 180.f ? FieldOfView : 90.f;
	const FLOAT HalfAngle = Angle * 0.5f * 0.017452925f;
	const FLOAT Tan = std::tan(HalfAngle);
	const FLOAT N = CameraNearClip, F = CameraFarClip;
	const FLOAT W = Width > 0.f ? Width : 1.f, H = Height > 0.f ? Height : 1.f;
	CameraToScreen = FMatrix(
		1.f / Tan, 0.f, 0.f, 0.f,
		0.f, W / (H * Tan), 0.f, 0.f,
		0.f, 0.f, F / (F - N), 1.f,
		0.f, 0.f, -N * F / (F - N), 0.f);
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
