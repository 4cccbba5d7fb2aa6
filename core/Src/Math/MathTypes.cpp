// Vectors, rotators, coordinate systems, spheres, boxes, colours and the global tables.
#include "core/Math/MathTypes.h"

#include <cmath>

namespace
{
	// Converts between vectors, rotators and coordinate systems, and provides bounds, planes,
	// colours and timed blends. Rotators become directions or axes through the sine table in
	// GMath, which must be built first; the way back uses atan2 and truncates to whole rotator
	// units. Most changes of frame come down to one helper that projects a vector onto three axes.
	// Systems are combined by re-expressing one in another, so the order of the operands matters.
	const DOUBLE PI_D = 3.14159265358979323846;
	// Rotator units per radian of the two conversions: the vector's uses 65535/(2 pi),
	// the coordinate system's 32768/pi; both are what the stored data was built with.
	const DOUBLE VECTOR_ROTATION_FACTOR = 10430.2191955;
	// An angle of 3 radians truncates to 31290 with the vector's factor but to 31291 with this
	// one, so the two are not interchangeable.
	const DOUBLE COORDS_ROTATION_FACTOR = 10430.378350470453;

	// Measures V along each axis of K and ignores K's origin. Callers that transform a point must
	// deal with the origin themselves.
	FVector TransformBy(const FVector& V, const FCoords& K)
	{
		return FVector(V | K.XAxis, V | K.YAxis, V | K.ZAxis);
	}
}

// Built before every other static object, so that their constructors may use it.
__attribute__((init_priority(101))) const FGlobalMath GMath;
// A compile-time value, so copying from it does not depend on some other static constructor having
// run.
constexpr FVector GZeroVectorValue(0.f, 0.f, 0.f);
const FVector GZeroVector = GZeroVectorValue;

// CameraCoords turns a world vector (x, y, z) into (y, -z, x), so world +X becomes depth along +Z.
FGlobalMath::FGlobalMath()
	: WorldLow(-32700.f, -32700.f, -32700.f)
	, WorldHigh(32700.f, 32700.f, 32700.f)
	, IdentityCoords(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1))
	, DefaultScale(FVector(1, 1, 1), 0.f, 5)
	, CameraCoords(FVector(0, 0, 0), FVector(0, 1, 0), FVector(0, 0, -1), FVector(1, 0, 0))
{
	// One full turn is split into NUM_ANGLES steps. Each angle is computed from i rather than
	// summed, so rounding does not build up along the table.
	for (INT i = 0; i < NUM_ANGLES; i++)
		SineTable[i] = static_cast<FLOAT>(std::sin(static_cast<DOUBLE>(i) * 2.0 * PI_D / static_cast<DOUBLE>(NUM_ANGLES)));
}

/*----------------------------------------------------------------------------
	FVector.
----------------------------------------------------------------------------*/

FVector FVector::TransformPointBy(const FCoords& Coords) const
{
	// The origin comes off before projecting, because it is stored in the outer space and not
	// along the axes.
	return TransformBy(*this - Coords.Origin, Coords);
}

FVector FVector::TransformVectorBy(const FCoords& Coords) const
{
	// A direction has no position, so the origin plays no part.
	return TransformBy(*this, Coords);
}

FVector appTransformVector(const FCoords& Coords, const FVector& V)
{
	return TransformBy(V, Coords);
}

// Angle is in radians and Axis must have unit length, or the result is also stretched. A quarter
// turn of (1,0,0) about (0,0,1) gives (0,1,0).
FVector FVector::RotateAroundAxis(FLOAT Angle, const FVector& Axis) const
{
	const FLOAT C = static_cast<FLOAT>(std::cos(Angle));
	const FLOAT S = static_cast<FLOAT>(std::sin(Angle));
	const FLOAT T = 1.f - C;
	const FLOAT AX = Axis.X, AY = Axis.Y, AZ = Axis.Z;
	return FVector(
		(C + T * AX * AX) * X + (T * AX * AY - S * AZ) * Y + (T * AX * AZ + S * AY) * Z,
		(T * AX * AY + S * AZ) * X + (C + T * AY * AY) * Y + (T * AY * AZ - S * AX) * Z,
		(T * AX * AZ - S * AY) * X + (T * AY * AZ + S * AX) * Y + (C + T * AZ * AZ) * Z);
}

FRotator FVector::Rotation() const
{
	// Pitch is measured against the horizontal length, which keeps it within a quarter turn either
	// way. The zero vector gives a zero rotator, since atan2(0, 0) is 0. For (1,1,0) the yaw is
	// 8191.875, truncated to 8191.
	const DOUBLE Pitch = std::atan2(static_cast<DOUBLE>(Z), std::sqrt(static_cast<DOUBLE>(X) * X + static_cast<DOUBLE>(Y) * Y));
	const DOUBLE Yaw = std::atan2(static_cast<DOUBLE>(Y), static_cast<DOUBLE>(X));
	return FRotator(appTruncToInt(Pitch * VECTOR_ROTATION_FACTOR), appTruncToInt(Yaw * VECTOR_ROTATION_FACTOR), 0);
}

FVector FVector::RotateBy(const FRotator& R) const
{
	// Pitch and yaw are added as plain angles, which is not the same as composing two rotations.
	// The roll of R has no effect, because Vector() does not read it.
	return (Rotation() + R).Vector() * Size();
}

FVector appLerpVector(FLOAT Alpha, const FVector& A, const FVector& B)
{
	// Clamping rules out extrapolation: an Alpha of 1.5 gives B.
	const FLOAT T = appClamp(Alpha, 0.f, 1.f);
	return A * (1.f - T) + B * T;
}

/*----------------------------------------------------------------------------
	FRotator.
----------------------------------------------------------------------------*/

// The X axis of the identity system un-rotated by this rotator.
FVector FRotator::Vector() const
{
	// Roll is not needed, since rolling about the X axis leaves that axis where it is.
	const FLOAT CP = GMath.CosTab(Pitch), SP = GMath.SinTab(Pitch);
	const FLOAT CY = GMath.CosTab(Yaw), SY = GMath.SinTab(Yaw);
	return FVector(CP * CY, CP * SY, SP);
}

/*----------------------------------------------------------------------------
	FCoords.
----------------------------------------------------------------------------*/

FCoords& FCoords::operator*=(const FCoords& K)
{
	// K must be a different object: the axes are overwritten one at a time, and later lines would
	// read the changed ones.
	Origin = TransformBy(Origin - K.Origin, K);
	XAxis = TransformBy(XAxis, K);
	YAxis = TransformBy(YAxis, K);
	ZAxis = TransformBy(ZAxis, K);
	return *this;
}

FCoords FCoords::operator*(const FCoords& K) const
{
	return FCoords(*this) *= K;
}

FCoords& FCoords::operator*=(const FRotator& R)
{
	// Yaw, pitch and roll are applied in that order. The three systems have zero origins, so this
	// origin is turned along with the axes.
	const FLOAT SY = GMath.SinTab(R.Yaw), CY = GMath.CosTab(R.Yaw);
	const FLOAT SP = GMath.SinTab(R.Pitch), CP = GMath.CosTab(R.Pitch);
	const FLOAT SR = GMath.SinTab(R.Roll), CR = GMath.CosTab(R.Roll);
	*this *= FCoords(FVector(0, 0, 0), FVector(CY, SY, 0), FVector(-SY, CY, 0), FVector(0, 0, 1));
	*this *= FCoords(FVector(0, 0, 0), FVector(CP, 0, SP), FVector(0, 1, 0), FVector(-SP, 0, CP));
	*this *= FCoords(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, CR, -SR), FVector(0, SR, CR));
	return *this;
}

FCoords FCoords::operator*(const FRotator& R) const
{
	return FCoords(*this) *= R;
}

FCoords& FCoords::operator/=(const FRotator& R)
{
	// Undoes the multiplication by the same rotator, up to rounding: each matrix is the transpose
	// of its counterpart there, and they run in reverse, roll first. Dividing the identity system
	// by R gives the axes that R points along.
	const FLOAT SY = GMath.SinTab(R.Yaw), CY = GMath.CosTab(R.Yaw);
	const FLOAT SP = GMath.SinTab(R.Pitch), CP = GMath.CosTab(R.Pitch);
	const FLOAT SR = GMath.SinTab(R.Roll), CR = GMath.CosTab(R.Roll);
	*this *= FCoords(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, CR, SR), FVector(0, -SR, CR));
	*this *= FCoords(FVector(0, 0, 0), FVector(CP, 0, -SP), FVector(0, 1, 0), FVector(SP, 0, CP));
	*this *= FCoords(FVector(0, 0, 0), FVector(CY, -SY, 0), FVector(SY, CY, 0), FVector(0, 0, 1));
	return *this;
}

FCoords FCoords::operator/(const FRotator& R) const
{
	return FCoords(*this) /= R;
}

FCoords FCoords::Transpose() const
{
	// For perpendicular unit axes the transpose is the inverse, with no division needed. The new
	// origin is the negated old one measured along the old axes, so TransformPointBy with the
	// result leads back to the starting point.
	return FCoords(
		-FVector(Origin | XAxis, Origin | YAxis, Origin | ZAxis),
		FVector(XAxis.X, YAxis.X, ZAxis.X),
		FVector(XAxis.Y, YAxis.Y, ZAxis.Y),
		FVector(XAxis.Z, YAxis.Z, ZAxis.Z));
}

namespace
{
	// Rows of the inverse of the 3x3 matrix whose rows are the three axes.
	void InverseAxes(const FCoords& C, UBOOL GuardZero, FVector& OutX, FVector& OutY, FVector& OutZ)
	{
		const FVector& A = C.XAxis;
		const FVector& B = C.YAxis;
		const FVector& D = C.ZAxis;
		FLOAT Det = A | (B ^ D);
		// With the guard a flat system yields finite values, though no true inverse. Without it
		// the division by zero goes through.
		if (GuardZero && Det == 0.f) Det = 1.f;
		const FLOAT RDet = 1.f / Det;
		// The cross products are the columns of the inverse, so the rows are gathered from their
		// X, Y and Z parts.
		const FVector C0 = (B ^ D) * RDet;
		const FVector C1 = (D ^ A) * RDet;
		const FVector C2 = (A ^ B) * RDet;
		OutX = FVector(C0.X, C1.X, C2.X);
		OutY = FVector(C0.Y, C1.Y, C2.Y);
		OutZ = FVector(C0.Z, C1.Z, C2.Z);
	}
}

FCoords FCoords::Inverse() const
{
	FCoords Result;
	InverseAxes(*this, 1, Result.XAxis, Result.YAxis, Result.ZAxis);
	// This origin suits TransformPointBy, which subtracts the origin first: for axes that can be
	// inverted, transforming by this system and then by the result restores the point.
	Result.Origin = -FVector(Origin | XAxis, Origin | YAxis, Origin | ZAxis);
	return Result;
}

FCoords FCoords::InverseAffine() const
{
	FCoords Result;
	InverseAxes(*this, 0, Result.XAxis, Result.YAxis, Result.ZAxis);
	// Here the origin counts as added after the axes are applied, so it has to go through the
	// inverted axes, unlike in Inverse().
	Result.Origin = TransformBy(-Origin, Result);
	return Result;
}

FCoords FCoords::Concatenate(const FCoords& A, const FCoords& B)
{
	// A's origin is measured along B's axes, while B's axes are measured along A's, so swapping A
	// and B changes the result.
	return FCoords(TransformBy(A.Origin, B) + B.Origin, TransformBy(B.XAxis, A), TransformBy(B.YAxis, A), TransformBy(B.ZAxis, A));
}

FCoords FCoords::DivideBy(const FCoords& A, const FCoords& B)
{
	// Only the axes of the two inverses are used; the origin comes from the difference of the
	// original ones.
	const FCoords Bi = B.Inverse();
	const FCoords Ai = A.Inverse();
	return FCoords(TransformBy(A.Origin - B.Origin, Bi), TransformBy(Ai.XAxis, Bi), TransformBy(Ai.YAxis, Bi), TransformBy(Ai.ZAxis, Bi));
}

FRotator FCoords::ToRotator() const
{
	const DOUBLE K = COORDS_ROTATION_FACTOR;
	// Yaw and pitch come from the X axis alone. When it points straight up or down, both atan2
	// arguments are 0, yaw becomes 0 and roll takes up the remaining turn.
	const INT Yaw = appTruncToInt(std::atan2(static_cast<DOUBLE>(XAxis.Y), static_cast<DOUBLE>(XAxis.X)) * K);
	const INT Pitch = appTruncToInt(std::atan2(static_cast<DOUBLE>(XAxis.Z),
		std::sqrt(static_cast<DOUBLE>(XAxis.X) * XAxis.X + static_cast<DOUBLE>(XAxis.Y) * XAxis.Y)) * K);
	// S is the same heading with no roll, so the angle from its Y axis to the real one, seen in
	// the Y-Z plane, is the roll. Yaw and pitch must be known by now.
	const FCoords S = GMath.IdentityCoords / FRotator(Pitch, Yaw, 0);
	const INT Roll = appTruncToInt(std::atan2(static_cast<DOUBLE>(S.YAxis | ZAxis), static_cast<DOUBLE>(S.YAxis | YAxis)) * K);
	return FRotator(Pitch, Yaw, Roll);
}

FMatrix FCoords::ToMatrix() const
{
	// The axes go in as columns because FMatrix multiplies row vectors. TransformFVector with this
	// matrix matches TransformPointBy with this system.
	return FMatrix(
		XAxis.X, YAxis.X, ZAxis.X, 0.f,
		XAxis.Y, YAxis.Y, ZAxis.Y, 0.f,
		XAxis.Z, YAxis.Z, ZAxis.Z, 0.f,
		-(Origin | XAxis), -(Origin | YAxis), -(Origin | ZAxis), 1.f);
}

// Axis must have unit length, and Angle is in radians. The rows are the turned axes, so projecting
// onto them turns a vector the opposite way from RotateAroundAxis: (1,0,0) about Z by 90 degrees
// gives (0,-1,0).
FCoords FCoords::FromAxisAngle(const FVector& Axis, FLOAT Angle)
{
	const FLOAT C = static_cast<FLOAT>(std::cos(Angle));
	const FLOAT S = static_cast<FLOAT>(std::sin(Angle));
	const FLOAT T = 1.f - C;
	const FLOAT X = Axis.X, Y = Axis.Y, Z = Axis.Z;
	return FCoords(FVector(0, 0, 0),
		FVector(X * X + (1.f - X * X) * C, T * X * Y + S * Z, T * X * Z - S * Y),
		FVector(T * X * Y - S * Z, Y * Y + (1.f - Y * Y) * C, T * Y * Z + S * X),
		FVector(T * X * Z + S * Y, T * Y * Z - S * X, Z * Z + (1.f - Z * Z) * C));
}

FCoords& FCoords::RotateAboutAxis(const FVector& Axis, FLOAT Angle)
{
	// The rotation is fully built before any axis changes, so Axis may refer to one of this
	// system's own axes.
	return *this *= FromAxisAngle(Axis, Angle);
}

FVector FCoords::ToAxisAngle(FLOAT& OutAngle) const
{
	// Rounding can take the trace a hair outside acos's domain; the nearest valid angle is meant.
	DOUBLE Cosine = (static_cast<DOUBLE>(XAxis.X) + YAxis.Y + ZAxis.Z - 1.0) / 2.0;
	Cosine = Cosine < -1.0 ? -1.0 : Cosine > 1.0 ? 1.0 : Cosine;
	const DOUBLE Angle = std::acos(Cosine);
	OutAngle = static_cast<FLOAT>(Angle);
	if (Angle > 0.0 && Angle < PI_D)
	{
		// These differences equal the axis times twice the sine of the angle. They vanish at half
		// a turn, hence the separate case below.
		FVector Axis(YAxis.Z - ZAxis.Y, ZAxis.X - XAxis.Z, XAxis.Y - YAxis.X);
		Axis.Normalize();
		return Axis;
	}
	if (Angle >= PI_D)
	{
		FLOAT D;
		// At half a turn the largest diagonal entry marks the largest axis component, which keeps
		// D well away from 0. For the axis (0,1,0) the diagonal is -1, 1, -1, so D is 2 and the Y
		// part is 1. The axis sign is arbitrary here.
		if (XAxis.X >= YAxis.Y && XAxis.X >= ZAxis.Z)
		{
			D = std::sqrt(Max(XAxis.X - YAxis.Y - ZAxis.Z + 1.f, 0.f));
			if (D > 0.f) return FVector(D / 2.f, YAxis.X / D, ZAxis.X / D);
		}
		else if (YAxis.Y >= ZAxis.Z)
		{
			D = std::sqrt(Max(YAxis.Y - XAxis.X - ZAxis.Z + 1.f, 0.f));
			if (D > 0.f) return FVector(YAxis.X / D, D / 2.f, ZAxis.Y / D);
		}
		else
		{
			D = std::sqrt(Max(ZAxis.Z - XAxis.X - YAxis.Y + 1.f, 0.f));
			if (D > 0.f) return FVector(ZAxis.X / D, ZAxis.Y / D, D / 2.f);
		}
	}
	// With no rotation any axis would do, so a fixed unit vector is returned.
	return FVector(0, 0, 1);
}

/*----------------------------------------------------------------------------
	FSphere and FBox.
----------------------------------------------------------------------------*/

FSphere::FSphere(const FVector* Points, INT Count)
{
	if (Count <= 0 || !Points) return;
	Center = FBox(Points, Count).GetCenter();
	FLOAT MaxDistSquared = 0.f;
	for (INT i = 0; i < Count; i++)
		MaxDistSquared = Max(MaxDistSquared, FDistSquared(Points[i], Center));
	// The extra 0.1 percent keeps the farthest point inside despite rounding. The centre is that
	// of the bounding box, so the sphere need not be the smallest one.
	W = std::sqrt(MaxDistSquared) * 1.001f;
}

FBox::FBox(const FVector* Points, INT Count)
{
	for (INT i = 0; Points && i < Count; i++)
		*this += Points[i];
}

FBox& FBox::operator+=(const FVector& P)
{
	// The first point must replace the corners rather than widen them, or a stale corner would
	// stay in the box.
	if (IsValid)
	{
		Min = FVector(::Min(Min.X, P.X), ::Min(Min.Y, P.Y), ::Min(Min.Z, P.Z));
		Max = FVector(::Max(Max.X, P.X), ::Max(Max.Y, P.Y), ::Max(Max.Z, P.Z));
	}
	else
	{
		Min = Max = P;
		IsValid = 1;
	}
	return *this;
}

FBox& FBox::operator+=(const FBox& B)
{
	// A box that is not valid adds nothing, and if only B is valid it is copied whole.
	if (IsValid && B.IsValid)
	{
		Min = FVector(::Min(Min.X, B.Min.X), ::Min(Min.Y, B.Min.Y), ::Min(Min.Z, B.Min.Z));
		Max = FVector(::Max(Max.X, B.Max.X), ::Max(Max.Y, B.Max.Y), ::Max(Max.Z, B.Max.Z));
	}
	else if (B.IsValid)
	{
		*this = B;
	}
	return *this;
}

FBox FBox::ExpandBy(FLOAT W) const
{
	// Each side moves by W, so 0..10 with W = 2 becomes -2..12 and the size grows by 2W.
	return FBox(Min - FVector(W, W, W), Max + FVector(W, W, W));
}

UBOOL FBox::Intersect(const FBox& B) const
{
	// The comparisons are strict, so boxes that merely touch count as intersecting.
	if (Min.X > B.Max.X || B.Min.X > Max.X) return 0;
	if (Min.Y > B.Max.Y || B.Min.Y > Max.Y) return 0;
	if (Min.Z > B.Max.Z || B.Min.Z > Max.Z) return 0;
	return 1;
}

FBox FBox::TransformBy(const FMatrix& M) const
{
	FBox Result;
	// All eight corners are needed. A square from -1 to 1 turned 45 degrees about Z reaches 1.414
	// on X, yet its Min and Max corners alone would both land at X = 0.
	const FVector* Ends[2] = { &Min, &Max };
	for (INT i = 0; i < 2; i++)
		for (INT j = 0; j < 2; j++)
			for (INT k = 0; k < 2; k++)
				Result += M.TransformFVector(FVector(Ends[i]->X, Ends[j]->Y, Ends[k]->Z));
	Result.IsValid = 1;
	return Result;
}

FPlane FPlane::TransformBy(const FCoords& Frame) const
{
	const FVector Normal = TransformVectorBy(Frame);
	// Points on the plane satisfy normal · P = W, so moving the origin reduces W by its distance
	// along the normal. The plane Z = 5 seen from an origin at Z = 2 gets W = 3. This holds for
	// perpendicular unit axes.
	return FPlane(Normal, W - (Normal | Frame.Origin.TransformVectorBy(Frame)));
}

/*----------------------------------------------------------------------------
	FColor.
----------------------------------------------------------------------------*/

FPlane FColor::Plane() const
{
	const FLOAT Scale = 0.003921569f;
	return FPlane(R * Scale, G * Scale, B * Scale, A * Scale);
}

namespace
{
	BYTE ChannelFromFloat(FLOAT Value)
	{
		const FLOAT Scaled = Value * 255.f;
		// Clamping before the cast keeps values beyond 1 at 255 instead of wrapping. An input of
		// 0.5 scales to 127.5 and is stored as 127.
		return static_cast<BYTE>(appClamp(appRoundToInt(Scaled - 0.5f), 0, 255));
	}
}

FColor FColor::FromPlane(const FPlane& P)
{
	return FColor(ChannelFromFloat(P.X), ChannelFromFloat(P.Y), ChannelFromFloat(P.Z), ChannelFromFloat(P.W));
}

FPlane appHSVToPlane(BYTE Hue, BYTE Sat, BYTE Bright)
{
	// 256 hues cover six sectors: hue 64 gives 1.5, halfway through sector 1.
	const FLOAT H = Hue * 6.f / 256.f;
	const INT Sector = appClamp(appTruncToInt(H), 0, 5);
	const FLOAT F = H - Sector;
	const FLOAT V = Bright / 255.f;
	// Sat runs backwards: 0 is the full colour and 255 is grey. Hue 0, Sat 0, Bright 255 gives
	// pure red.
	const FLOAT G = (255 - Sat) / 255.f;
	const FLOAT M = V * (1.f - G);
	const FLOAT Rising = V * (1.f - G * (1.f - F));
	const FLOAT Falling = V * (1.f - G * F);
	switch (Sector)
	{
	case 0: return FPlane(V, Rising, M, 1.f);
	case 1: return FPlane(Falling, V, M, 1.f);
	case 2: return FPlane(M, V, Rising, 1.f);
	case 3: return FPlane(M, Falling, V, 1.f);
	case 4: return FPlane(Rising, M, V, 1.f);
	default: return FPlane(V, M, Falling, 1.f);
	}
}

/*----------------------------------------------------------------------------
	FTimedBlend.
----------------------------------------------------------------------------*/

void FTimedBlend::Init(FLOAT InFrom, FLOAT InTo, FLOAT InDuration, FLOAT Delay)
{
	From = InFrom;
	To = InTo;
	// A zero duration becomes a tiny one, so that 0 can keep meaning "never initialised" in
	// GetValue.
	Duration = InDuration == 0.f ? 1e-8f : InDuration;
	// Time starts below 0, and the clamp in GetValue holds From until the delay has passed. With
	// Delay 2 and Duration 4, a blend from 0 to 10 reads 5 once Time gets to 2.
	Time = -Delay;
}

FLOAT FTimedBlend::GetValue() const
{
	// A blend that was never initialised has no duration: it sits at its end value.
	const FLOAT Alpha = Duration == 0.f ? 1.f : appClamp(Time / Duration, 0.f, 1.f);
	return From + (To - From) * Alpha;
}
