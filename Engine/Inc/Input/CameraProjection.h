// The camera view the interactions project through: world space to screen
// space and back for an eye, a view rotation and a horizontal field of view
// in a viewport of a given size, in perspective or, for the view modes 13-15,
// orthographic. Screen X runs right and Y up in -1..1; screen Z is the depth,
// W the distance along the view (1 in an orthographic view).
#pragma once

#include "core/Math/Matrix.h"
#include "core/Math/Rotator.h"

enum ECameraViewMode
{
	// Orthographic views: looking down the world's Z axis, along its Y axis, along its X axis.
	CAMERA_OrthoTop = 13,
	CAMERA_OrthoFront = 14,
	CAMERA_OrthoSide = 15,
};

inline bool appIsOrthographicViewMode(INT Mode) { return Mode >= CAMERA_OrthoTop && Mode <= CAMERA_OrthoSide; }

// The zoom an orthographic view takes when its controller's is not positive:
// a view 10000 / 15 world units wide.
constexpr FLOAT CAMERA_DefaultOrthoZoom = 10000.0f;

// What a camera sees from and how.
struct FCameraView
{
	FVector Location = FVector(0.f, 0.f, 0.f);
	// Orthographic views ignore it: their axes are the world's.
	FRotator Rotation = FRotator(0, 0, 0);
	// Degrees across; outside 0..180 (exclusive) it is taken as 90.
	FLOAT FieldOfView = 90.0f;
	// The viewport's size in pixels (a perspective view takes only its aspect).
	FLOAT Width = 1.0f, Height = 1.0f;
	INT ViewMode = 0;
	// Orthographic views: the view is OrthoZoom / 15 world units across.
	FLOAT OrthoZoom = CAMERA_DefaultOrthoZoom;
	// The viewport's axis scales (the vertical one shrinks while letterboxing).
	FLOAT ScaleX = 1.0f, ScaleY = 1.0f;
};

struct FCameraProjection
{
	FVector ViewOrigin;
	UBOOL Orthographic = 0;
	FMatrix WorldToCamera, CameraToWorld;
	FMatrix CameraToScreen, ScreenToCamera;
	FMatrix WorldToScreen, ScreenToWorld;

	explicit FCameraProjection(const FCameraView& View);
	// A perspective view; Width and Height give the aspect.
	FCameraProjection(const FVector& Location, const FRotator& Rotation, FLOAT FieldOfView, FLOAT Width, FLOAT Height);

	// (X/W, Y/W, Z/W, W); a point behind the eye has a negative W.
	FPlane Project(const FVector& Point) const;
	// The world point of a screen point with its W (homogeneous results are divided through).
	FVector Deproject(const FPlane& Screen) const;
};
