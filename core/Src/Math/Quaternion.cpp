// Rotation quaternions: conversions to and from rotators and matrices, interpolation.
#include "core/Math/Quaternion.h"
#include "core/Math/Coords.h"
#include "core/Math/Matrix.h"
#include "core/Math/Rotator.h"
#include "core/Base/SafeArith.h"

#include <cmath>

// Builds quaternions from rotators or matrices, multiplies and blends them, and turns them back
// into rotators or axes. FromRotator and ToRotator belong together: both keep pitch in X, yaw in Y
// and roll in Z. The conversions back and Slerp expect unit length, which is why both builders end
// in Normalize. Slerp does not choose the shorter way itself, so callers run AlignTo first.
FQuaternion FQuaternion::operator*(const FQuaternion& Q) const
{
	return FQuaternion(
		W * Q.X + X * Q.W + Y * Q.Z - Z * Q.Y,
		W * Q.Y - X * Q.Z + Y * Q.W + Z * Q.X,
		W * Q.Z + X * Q.Y - Y * Q.X + Z * Q.W,
		W * Q.W - X * Q.X - Y * Q.Y - Z * Q.Z);
}

UBOOL FQuaternion::Normalize()
{
	const FLOAT SquareSum = SizeSquared();
	// Too short a quaternion, or one holding a NaN, fails this test and is replaced by a fixed
	// value with a return of 0. That value is not of unit length, but its square sum of 0.01 lets
	// a second call scale it to Z = 1.
	if (SquareSum >= 0.00001f)
	{
		const FLOAT Scale = 1.f / std::sqrt(SquareSum);
		X *= Scale; Y *= Scale; Z *= Scale; W *= Scale;
		return 1;
	}
	X = 0.f; Y = 0.f; Z = 0.1f; W = 0.f;
	return 0;
}

void FQuaternion::AlignTo(const FQuaternion& B)
{
	// The sum is shorter than the difference exactly when the dot product is negative. Flipping
	// the sign keeps the rotation and brings the two within a quarter turn in quaternion space.
	if ((*this + B).SizeSquared() < (*this - B).SizeSquared())
		*this = -*this;
}

FQuaternion FQuaternion::FromRotator(const FRotator& R)
{
	// This is pi / 65536, half the radians in one rotator unit, because quaternions hold half
	// angles.
	const FLOAT HalfScale = 0.000047937632f;
	const FLOAT HP = static_cast<FLOAT>(R.Pitch) * HalfScale;
	const FLOAT HY = static_cast<FLOAT>(R.Yaw) * HalfScale;
	const FLOAT HR = static_cast<FLOAT>(R.Roll) * HalfScale;
	const FLOAT SP = std::sin(HP), CP = std::cos(HP);
	const FLOAT SY = std::sin(HY), CY = std::cos(HY);
	const FLOAT SR = std::sin(HR), CR = std::cos(HR);
	FQuaternion Q(
		CR * CY * SP + CP * SR * SY,
		CR * CP * SY - SP * CY * SR,
		SR * CY * CP - SY * CR * SP,
		SY * SP * SR + CY * CR * CP);
	Q.Normalize();
	return Q;
}

FQuaternion FQuaternion::FromMatrix(const FMatrix& Mat)
{
	const auto& M = Mat.M;
	FQuaternion Q;
	const FLOAT Trace = M[0][0] + M[1][1] + M[2][2];
	// For a rotation the trace is 4W² - 1, so a positive trace means W is above one half in size
	// and fit to divide by. The identity has trace 3, which gives S = 2 and W = 1.
	if (Trace > 0.f)
	{
		const FLOAT S = std::sqrt(Trace + 1.f);
		const FLOAT Half = 0.5f / S;
		Q.W = S / 2.f;
		Q.X = (M[1][2] - M[2][1]) * Half;
		Q.Y = (M[2][0] - M[0][2]) * Half;
		Q.Z = (M[0][1] - M[1][0]) * Half;
	}
	else
	{
		// Otherwise the largest diagonal entry picks the largest of X, Y and Z. Stepping j and k
		// in cyclic order keeps the signs of the differences right. Half a turn about Z has the
		// diagonal -1, -1, 1, so i is 2, S is 2, Z is 1 and W is 0.
		static const INT Next[3] = { 1, 2, 0 };
		INT i = M[1][1] > M[0][0] ? 1 : 0;
		if (M[2][2] > M[i][i]) i = 2;
		const INT j = Next[i];
		const INT k = Next[j];
		FLOAT* Parts[3] = { &Q.X, &Q.Y, &Q.Z };
		const FLOAT S = std::sqrt(M[i][i] - (M[j][j] + M[k][k]) + 1.f);
		// A matrix that is no rotation can leave nothing to divide by.
		const FLOAT Half = S > 0.f ? 0.5f / S : 0.f;
		*Parts[i] = S / 2.f;
		Q.W = (M[j][k] - M[k][j]) * Half;
		*Parts[j] = (M[j][i] + M[i][j]) * Half;
		*Parts[k] = (M[k][i] + M[i][k]) * Half;
	}
	Q.Normalize();
	return Q;
}

void FQuaternion::Slerp(FQuaternion& Result, const FQuaternion& A, const FQuaternion& B, FLOAT Alpha)
{
	const FLOAT Cosine = A | B;
	// Equal inputs leave no arc to follow. Returning here also keeps a dot product rounded above 1
	// out of acos.
	if (Cosine >= 1.f)
	{
		Result = A;
		return;
	}
	const FLOAT Theta = std::acos(Cosine < -1.f ? -1.f : Cosine);
	const FLOAT Sine = std::sin(Theta);
	// Opposite quaternions (never aligned first) have no single arc between them.
	if (!(Sine != 0.f))
	{
		Result = A;
		return;
	}
	// The weights keep the result on the arc at an even angular speed. With Theta at 90 degrees
	// and Alpha 0.5, both are about 0.7071. Result is written last, so it may be the same object
	// as A or B.
	const FLOAT ScaleA = std::sin((1.f - Alpha) * Theta) / Sine;
	const FLOAT ScaleB = std::sin(Alpha * Theta) / Sine;
	Result = A * ScaleA + B * ScaleB;
}

FRotator FQuaternion::ToRotator() const
{
	const FLOAT Scale = 10430.21875f;
	const DOUBLE A = 2.0 * (Y * W + Z * X);
	const DOUBLE P = 2.0 * (X * W - Z * Y);
	const DOUBLE C = 1.0 - 2.0 * (X * X + Y * Y);
	const DOUBLE D = std::sqrt(C * C + A * A);
	DOUBLE YawAngle, RollAngle;
	// D is the cosine of the pitch. Near straight up or down, yaw and roll turn about the same
	// line, so yaw is set to 0 and roll takes the whole turn.
	if (std::fabs(D) < 0.0001)
	{
		YawAngle = 0.0;
		RollAngle = std::atan2(2.0 * (Z * W - Y * X), 1.0 - 2.0 * (Y * Y + Z * Z));
	}
	else
	{
		YawAngle = std::atan2(A, C);
		RollAngle = std::atan2(2.0 * (Z * W + Y * X), 1.0 - 2.0 * (Z * Z + X * X));
	}
	const DOUBLE PitchAngle = std::atan2(P, D);
	return FRotator(appTruncToInt(PitchAngle * Scale), appTruncToInt(YawAngle * Scale), appTruncToInt(RollAngle * Scale)).Normalized();
}

FCoords FQuaternion::ToCoords(const FVector& Origin) const
{
	// Doubling the parts once saves repeated factors of 2. The axes are perpendicular and of unit
	// length only if the quaternion is.
	const FLOAT X2 = 2.f * X, Y2 = 2.f * Y, Z2 = 2.f * Z;
	return FCoords(Origin,
		FVector(1.f - (Y * Y2 + Z * Z2), X * Y2 - W * Z2, X * Z2 + W * Y2),
		FVector(X * Y2 + W * Z2, 1.f - (Z * Z2 + X * X2), Y * Z2 - W * X2),
		FVector(X * Z2 - W * Y2, Y * Z2 + W * X2, 1.f - (Y * Y2 + X * X2)));
}

FRotator FQuaternion::ToRotatorByAxes() const
{
	// Not interchangeable with ToRotator(): here the X part turns about the X axis and comes out
	// as roll, while ToRotator() reads it as pitch.
	return ToCoords(FVector(0, 0, 0)).ToRotator();
}
