// The camera view the interactions project through: world space to screen
// space and back for an eye, a view rotation and a horizontal field of view
// in a viewport of a given size (perspective only). Screen X runs right and
// Y up in -1..1; screen Z is the depth, W the distance along the view.
#pragma once

#include "core/Math/Matrix.h"
#include "core/Math/Rotator.h"

struct FCameraProjection
{
	FVector ViewOrigin;
	FMatrix WorldToCamera, CameraToWorld;
	FMatrix CameraToScreen, ScreenToCamera;
	FMatrix WorldToScreen, ScreenToWorld;

	// Width and Height give the aspect (the viewport's size in pixels); a field
	// of view outside 0..180 degrees (exclusive) is taken as 90.
	FCameraProjection(const FVector& Location, const FRotator& Rotation, FLOAT FieldOfView, FLOAT Width, FLOAT Height);

	// (X/W, Y/W, Z/W, W); a point behind the eye has a negative W.
	FPlane Project(const FVector& Point) const;
	// The world point of a screen point with its W (homogeneous results are divided through).
	FVector Deproject(const FPlane& Screen) const;
};
