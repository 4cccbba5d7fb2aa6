// Brushes: the sheer snap of their scales and the helpers that copy and
// reset their pose and scales.
#include "engine/Level/Brush.h"
#include "core/Math/GlobalMath.h"

FLOAT appSnapSheerRate(FLOAT Rate)
{
	if (Rate < -0.65f) return Rate + 0.15f;
	if (Rate > 0.65f) return Rate - 0.15f;
	if (Rate < -0.55f) return -0.5f;
	if (Rate > 0.55f) return 0.5f;
	if (Rate < -0.05f) return Rate + 0.05f;
	if (Rate > 0.05f) return Rate - 0.05f;
	return 0.f;
}

void ABrush::CopyPosRotScaleFrom(ABrush* Other)
{
	if (!Other) return;
	Location = Other->Location;
	Rotation = Other->Rotation;
	PrePivot = Other->PrePivot;
	MainScale = Other->MainScale;
	PostScale = Other->PostScale;
}

void ABrush::InitPosRotScale()
{
	MainScale = GMath.DefaultScale;
	PostScale = GMath.DefaultScale;
	Location = FVector(0, 0, 0);
	PrePivot = FVector(0, 0, 0);
	Rotation = FRotator(0, 0, 0);
}
