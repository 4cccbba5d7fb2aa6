// FMatrix: a 4x4 float matrix for row vectors (P' = P x M), translation in row 3.
#pragma once

#include "core/Math/Plane.h"

struct FRotator;

struct FMatrix
{
	FLOAT M[4][4] = {};

	FMatrix() = default;
	// The sixteen values in row-major order.
	constexpr FMatrix(FLOAT M00, FLOAT M01, FLOAT M02, FLOAT M03,
		FLOAT M10, FLOAT M11, FLOAT M12, FLOAT M13,
		FLOAT M20, FLOAT M21, FLOAT M22, FLOAT M23,
		FLOAT M30, FLOAT M31, FLOAT M32, FLOAT M33)
		: M{ { M00, M01, M02, M03 }, { M10, M11, M12, M13 }, { M20, M21, M22, M23 }, { M30, M31, M32, M33 } } {}
	FMatrix(const FPlane& Row0, const FPlane& Row1, const FPlane& Row2, const FPlane& Row3);

	static const FMatrix Identity;
	static FMatrix MakeTranslation(FLOAT X, FLOAT Y, FLOAT Z);
	static FMatrix MakeScale(FLOAT X, FLOAT Y, FLOAT Z);
	static FMatrix MakeRotation(const FRotator& R);

	FMatrix operator*(const FMatrix& B) const;
	FMatrix& operator*=(const FMatrix& B) { return *this = *this * B; }
	bool operator==(const FMatrix& B) const;
	bool operator!=(const FMatrix& B) const { return !(*this == B); }

	// The row vector (X, Y, Z, W) times the matrix; W = 1 transforms a point, W = 0 a direction.
	FPlane TransformPlane(const FPlane& V) const;
	FVector TransformFVector(const FVector& P) const;
	FVector TransformNormal(const FVector& V) const;
	FMatrix Transpose() const;
	FLOAT Determinant() const;
	// Adjugate over determinant; a singular matrix gives the identity.
	FMatrix Inverse() const;
};
