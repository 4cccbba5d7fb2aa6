// FCoords: a coordinate system (origin and three axes). Transforming a point by it
// gives ((P - Origin).XAxis, (P - Origin).YAxis, (P - Origin).ZAxis).
#pragma once

#include "core/Math/Vector.h"

struct FRotator;
struct FMatrix;

struct FCoords
{
	FVector Origin, XAxis, YAxis, ZAxis;

	FCoords() = default;
	FCoords(const FVector& InOrigin) : Origin(InOrigin), XAxis(1, 0, 0), YAxis(0, 1, 0), ZAxis(0, 0, 1) {}
	FCoords(const FVector& InOrigin, const FVector& InX, const FVector& InY, const FVector& InZ)
		: Origin(InOrigin), XAxis(InX), YAxis(InY), ZAxis(InZ) {}

	// Composition: this expressed in K.
	FCoords& operator*=(const FCoords& K);
	FCoords operator*(const FCoords& K) const;
	// Rotation by a rotator (yaw, pitch, roll) and its inverse (roll, pitch, yaw), through the sine table.
	FCoords& operator*=(const FRotator& R);
	FCoords operator*(const FRotator& R) const;
	FCoords& operator/=(const FRotator& R);
	FCoords operator/(const FRotator& R) const;
	FCoords operator+(const FVector& V) const { return FCoords(Origin + V, XAxis, YAxis, ZAxis); }

	// The inverse of an orthonormal system.
	FCoords Transpose() const;
	// General inverse of the axes; a zero determinant counts as 1.
	FCoords Inverse() const;
	FCoords InverseAffine() const;
	FRotator ToRotator() const;
	FMatrix ToMatrix() const;
	// Rotates this system by Angle radians about Axis (not normalised here).
	FCoords& RotateAboutAxis(const FVector& Axis, FLOAT Angle);
	// The axis of the rotation, with its angle in radians.
	FVector ToAxisAngle(FLOAT& Angle) const;

	// The axis-only system of a rotation by Angle radians about Axis.
	static FCoords FromAxisAngle(const FVector& Axis, FLOAT Angle);
	static FCoords Concatenate(const FCoords& A, const FCoords& B);
	// A relative to B.
	static FCoords DivideBy(const FCoords& A, const FCoords& B);
};
