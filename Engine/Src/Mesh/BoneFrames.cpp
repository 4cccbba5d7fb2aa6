/*
 * Converts between quaternions, rotators, coordinate frames and matrices, and carries points and
 * frames into and out of a parent frame. Along goes out of a frame by summing its axes, Onto goes
 * back in by projecting onto them, and the compose, relative, invert and point functions are built
 * from these two. Onto undoes Along only while the axes are perpendicular and of unit length, so
 * the Scaled functions solve with InverseColumns instead. No state is kept between calls.
 */
#include "engine/Mesh/BoneFrames.h"

#include "core/Math/GlobalMath.h"
#include "core/Math/Rotator.h"
#include "core/Base/SafeArith.h"

#include <cmath>

namespace
{
	// Directions only: a caller moving a point adds the frame's origin itself. V (2, 0, 0) on a
	// frame whose X axis is (0, 1, 0) gives (0, 2, 0).
	FVector Along(const FVector& V, const FCoords& F)
	{
		return F.XAxis * V.X + F.YAxis * V.Y + F.ZAxis * V.Z;
	}
	// With an X axis of length 2, a local 1 goes out as 2 and would come back as 4, hence the need
	// for unit axes.
	FVector Onto(const FVector& V, const FCoords& F)
	{
		return FVector(V | F.XAxis, V | F.YAxis, V | F.ZAxis);
	}
}

FCoords appUnitFrame()
{
	return FCoords(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0), FVector(0, 0, 1));
}

FCoords appBoneLocalFrame(const FQuaternion& Q, const FVector& Position)
{
	// Q must be of unit length. A quarter turn about Z, (0, 0, 0.7071, 0.7071), makes ZZ and WZ 1,
	// so the X axis becomes (0, 1, 0) and the Y axis (-1, 0, 0).
	const FLOAT X2 = Q.X + Q.X, Y2 = Q.Y + Q.Y, Z2 = Q.Z + Q.Z;
	const FLOAT XX = Q.X * X2, YY = Q.Y * Y2, ZZ = Q.Z * Z2;
	const FLOAT XY = Q.X * Y2, XZ = Q.X * Z2, YZ = Q.Y * Z2;
	const FLOAT WX = Q.W * X2, WY = Q.W * Y2, WZ = Q.W * Z2;
	return FCoords(Position,
		FVector(1.f - (YY + ZZ), XY + WZ, XZ - WY),
		FVector(XY - WZ, 1.f - (XX + ZZ), YZ + WX),
		FVector(XZ + WY, YZ - WX, 1.f - (XX + YY)));
}

FCoords appComposeWithParent(const FCoords& Local, const FCoords& Parent)
{
	// The parent's origin is added to the local origin alone, because axes are directions and must
	// not shift.
	return FCoords(Parent.Origin + Along(Local.Origin, Parent), Along(Local.XAxis, Parent),
		Along(Local.YAxis, Parent), Along(Local.ZAxis, Parent));
}

FCoords appRelativeFrame(const FCoords& Frame, const FCoords& Parent)
{
	return FCoords(Onto(Frame.Origin - Parent.Origin, Parent), Onto(Frame.XAxis, Parent),
		Onto(Frame.YAxis, Parent), Onto(Frame.ZAxis, Parent));
}

FCoords appInvertFrame(const FCoords& Frame)
{
	// The unit frame seen from Frame is Frame's inverse, which again holds for perpendicular unit
	// axes only.
	return appRelativeFrame(appUnitFrame(), Frame);
}

FVector appFramePoint(const FCoords& Frame, const FVector& P)
{
	return Frame.Origin + Along(P, Frame);
}

FVector appFrameLocalPoint(const FCoords& Frame, const FVector& P)
{
	return Onto(P - Frame.Origin, Frame);
}

FQuaternion appFrameQuat(const FCoords& F)
{
	// Column k of the rotation is axis k: m[r][c] = axis c, component r.
	const FLOAT M00 = F.XAxis.X, M01 = F.YAxis.X, M02 = F.ZAxis.X;
	const FLOAT M10 = F.XAxis.Y, M11 = F.YAxis.Y, M12 = F.ZAxis.Y;
	const FLOAT M20 = F.XAxis.Z, M21 = F.YAxis.Z, M22 = F.ZAxis.Z;
	FQuaternion Q;
	const FLOAT Trace = M00 + M11 + M22;
	// Each branch divides by four times the component it takes from the root, so the case is
	// chosen to keep that component large. No turn has trace 3, S 4 and W 1; a half turn about X
	// has trace -1 and takes the next branch, with S 4 and X 1.
	if (Trace > 0.f)
	{
		const FLOAT S = std::sqrt(Trace + 1.f) * 2.f;
		Q = FQuaternion((M21 - M12) / S, (M02 - M20) / S, (M10 - M01) / S, 0.25f * S);
	}
	else if (M00 > M11 && M00 > M22)
	{
		const FLOAT S = std::sqrt(1.f + M00 - M11 - M22) * 2.f;
		Q = FQuaternion(0.25f * S, (M01 + M10) / S, (M02 + M20) / S, (M21 - M12) / S);
	}
	else if (M11 > M22)
	{
		const FLOAT S = std::sqrt(1.f + M11 - M00 - M22) * 2.f;
		Q = FQuaternion((M01 + M10) / S, 0.25f * S, (M12 + M21) / S, (M02 - M20) / S);
	}
	else
	{
		const FLOAT S = std::sqrt(1.f + M22 - M00 - M11) * 2.f;
		Q = FQuaternion((M02 + M20) / S, (M12 + M21) / S, 0.25f * S, (M10 - M01) / S);
	}
	Q.Normalize();
	return Q;
}

FCoords appRotatorFrame(const FRotator& R, const FVector& Origin)
{
	const FLOAT SP = GMath.SinTab(R.Pitch), CP = GMath.CosTab(R.Pitch);
	const FLOAT SY = GMath.SinTab(R.Yaw), CY = GMath.CosTab(R.Yaw);
	const FLOAT SR = GMath.SinTab(R.Roll), CR = GMath.CosTab(R.Roll);
	return FCoords(Origin,
		FVector(CP * CY, CP * SY, SP),
		FVector(SR * SP * CY - CR * SY, SR * SP * SY + CR * CY, -SR * CP),
		FVector(-(CR * SP * CY + SR * SY), CY * SR - CR * SP * SY, CR * CP));
}

FRotator appFrameRotator(const FCoords& F)
{
	// A half turn is 32768 rotator units, so an angle of pi / 2 becomes 16384.
	const DOUBLE K = 32768.0 / 3.14159265358979323846;
	const DOUBLE Pitch = std::atan2(static_cast<DOUBLE>(F.XAxis.Z),
		std::sqrt(static_cast<DOUBLE>(F.XAxis.X) * F.XAxis.X + static_cast<DOUBLE>(F.XAxis.Y) * F.XAxis.Y));
	const DOUBLE Yaw = std::atan2(static_cast<DOUBLE>(F.XAxis.Y), static_cast<DOUBLE>(F.XAxis.X));
	// Both arguments carry the cosine of the pitch as a factor, which cancels in the quotient
	// while it is positive.
	const DOUBLE Roll = std::atan2(static_cast<DOUBLE>(-F.YAxis.Z), static_cast<DOUBLE>(F.ZAxis.Z));
	return FRotator(appRoundToInt(Pitch * K), appRoundToInt(Yaw * K), appRoundToInt(Roll * K));
}

namespace
{
	// Rows of the inverse of the matrix whose columns are the frame's axes.
	void InverseColumns(const FCoords& F, FVector& R0, FVector& R1, FVector& R2)
	{
		const FVector& A = F.XAxis;
		const FVector& B = F.YAxis;
		const FVector& C = F.ZAxis;
		FLOAT Det = A | (B ^ C);
		// A flattened frame has no inverse; dividing by 1 keeps the rows finite.
		if (Det == 0.f) Det = 1.f;
		const FLOAT Inv = 1.f / Det;
		// Each row is perpendicular to the two other axes and gives 1 with its own. With an X axis
		// of (2, 0, 0) and unit Y and Z, R0 is (0.5, 0, 0), so a point 2 along X has local X 1.
		R0 = (B ^ C) * Inv;
		R1 = (C ^ A) * Inv;
		R2 = (A ^ B) * Inv;
	}
}

FVector appFrameLocalPointScaled(const FCoords& F, const FVector& P)
{
	FVector R0, R1, R2;
	InverseColumns(F, R0, R1, R2);
	const FVector D = P - F.Origin;
	return FVector(D | R0, D | R1, D | R2);
}

FCoords appRelativeFrameScaled(const FCoords& Frame, const FCoords& Parent)
{
	FVector R0, R1, R2;
	InverseColumns(Parent, R0, R1, R2);
	auto In = [&](const FVector& V) { return FVector(V | R0, V | R1, V | R2); };
	return FCoords(In(Frame.Origin - Parent.Origin), In(Frame.XAxis), In(Frame.YAxis), In(Frame.ZAxis));
}

// Axes and origin are rows, for vectors multiplied from the left; the last column, 0 for axes and
// 1 for the origin, lets only points pick up the translation.
FMatrix appFrameMatrix(const FCoords& F)
{
	return FMatrix(FPlane(F.XAxis.X, F.XAxis.Y, F.XAxis.Z, 0.f), FPlane(F.YAxis.X, F.YAxis.Y, F.YAxis.Z, 0.f),
		FPlane(F.ZAxis.X, F.ZAxis.Y, F.ZAxis.Z, 0.f), FPlane(F.Origin.X, F.Origin.Y, F.Origin.Z, 1.f));
}
