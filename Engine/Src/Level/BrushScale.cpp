// Brushes: the sheer snap of their scales, their frames through pivot,
// scales and rotation, and the helpers that copy and reset their pose and
// scales.
#include "engine/Level/Brush.h"
#include "core/Base/CoreGlobals.h"
#include "core/Math/GlobalMath.h"

namespace
{
	// The unit system with the one element the sheer axis names set to Rate.
	FCoords SheerCoords(BYTE Axis, FLOAT Rate)
	{
		FCoords C = GMath.IdentityCoords;
		// An axis outside 1 to 6 leaves the unit system unchanged, which means no sheer.
		switch (Axis)
		{
		case 1: C.XAxis.Y = Rate; break;
		case 2: C.XAxis.Z = Rate; break;
		case 3: C.YAxis.X = Rate; break;
		case 4: C.YAxis.Z = Rate; break;
		case 5: C.ZAxis.X = Rate; break;
		case 6: C.ZAxis.Y = Rate; break;
		default: break;
		}
		return C;
	}

	// A zero scale component gives 0 instead of an infinity that would spread through the frame.
	FLOAT DivideOrZero(FLOAT A, FLOAT B) { return B != 0.f ? A / B : 0.f; }
	FVector DivideOrZero(const FVector& A, const FVector& B)
	{
		return FVector(DivideOrZero(A.X, B.X), DivideOrZero(A.Y, B.Y), DivideOrZero(A.Z, B.Z));
	}
	FVector Multiply(const FVector& A, const FVector& B) { return FVector(A.X * B.X, A.Y * B.Y, A.Z * B.Z); }

	// An all-zero X axis serves as the mark of a cache that has not been filled.
	bool IsUnset(const FCoords& C) { return C.XAxis.X == 0.f && C.XAxis.Y == 0.f && C.XAxis.Z == 0.f; }
}

// Axes are divided while the origin is multiplied: with a scale of 2, an axis component of 1
// becomes 0.5 and an origin of 3 becomes 6. The sheer comes last, with its rate negated.
FCoords appScaleCoords(const FCoords& Coords, const FScale& S)
{
	FCoords C = Coords;
	C.XAxis = DivideOrZero(C.XAxis, S.Scale);
	C.YAxis = DivideOrZero(C.YAxis, S.Scale);
	C.ZAxis = DivideOrZero(C.ZAxis, S.Scale);
	C.Origin = Multiply(C.Origin, S.Scale);
	return C * SheerCoords(S.ShearAxis, -appSnapSheerRate(S.ShearRate));
}

// Takes the steps of appScaleCoords in reverse, sheer first with the opposite sign, so the order
// here must follow any change there.
FCoords appUnscaleCoords(const FCoords& Coords, const FScale& S)
{
	FCoords C = Coords * SheerCoords(S.ShearAxis, appSnapSheerRate(S.ShearRate));
	C.XAxis = Multiply(C.XAxis, S.Scale);
	C.YAxis = Multiply(C.YAxis, S.Scale);
	C.ZAxis = Multiply(C.ZAxis, S.Scale);
	C.Origin = DivideOrZero(C.Origin, S.Scale);
	return C;
}

// The order is pivot, main scale, rotation, post scale, location; GetWorldToLocalCoords runs
// through it backwards.
FCoords ABrush::GetLocalToWorldCoords() const
{
	FCoords C = GMath.IdentityCoords;
	C.Origin = C.Origin - PrePivot;
	C = appScaleCoords(C, MainScale) / Rotation;
	C = appScaleCoords(C, PostScale);
	C.Origin = C.Origin + Location;
	return C;
}

FCoords ABrush::GetWorldToLocalCoords() const
{
	// Outside the editor a filled cache is returned as it is, while the editor works the frame out
	// on each call.
	if (!GIsEditor && !IsUnset(CachedWorldToLocal)) return CachedWorldToLocal;
	FCoords C = GMath.IdentityCoords;
	C.Origin = C.Origin - Location;
	C = appUnscaleCoords(C, PostScale) * Rotation;
	C = appUnscaleCoords(C, MainScale);
	C.Origin = C.Origin + PrePivot;
	CachedWorldToLocal = C;
	return C;
}

void ABrush::PostLoad()
{
	AActor::PostLoad();
	// Called for its side effect of filling CachedWorldToLocal; the returned frame is dropped.
	if (GIsEditor) GetWorldToLocalCoords();
}

// Makes small rates stick to 0 and those around a half stick to 0.5 in size, shifting the rest so
// that no jump arises: 0.04 gives 0, 0.3 gives 0.25, 0.6 gives 0.5 and 0.7 gives 0.55. The outer
// ranges must be tested first.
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
