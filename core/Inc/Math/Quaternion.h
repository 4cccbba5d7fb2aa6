// FQuaternion: a rotation quaternion (X, Y, Z vector part, W scalar part).
#pragma once

#include "core/Base/CoreTypes.h"

struct FRotator;
struct FMatrix;
struct FCoords;
struct FVector;

struct FQuaternion
{
	FLOAT X = 0.f, Y = 0.f, Z = 0.f, W = 0.f;

	FQuaternion() = default;
	FQuaternion(FLOAT InX, FLOAT InY, FLOAT InZ, FLOAT InW) : X(InX), Y(InY), Z(InZ), W(InW) {}

	FQuaternion operator+(const FQuaternion& Q) const { return FQuaternion(X + Q.X, Y + Q.Y, Z + Q.Z, W + Q.W); }
	FQuaternion operator-(const FQuaternion& Q) const { return FQuaternion(X - Q.X, Y - Q.Y, Z - Q.Z, W - Q.W); }
	FQuaternion operator*(FLOAT S) const { return FQuaternion(X * S, Y * S, Z * S, W * S); }
	FQuaternion operator-() const { return FQuaternion(-X, -Y, -Z, -W); }
	// Hamilton product: the rotation Q followed by this one.
	FQuaternion operator*(const FQuaternion& Q) const;
	// Four-component dot product.
	FLOAT operator|(const FQuaternion& Q) const { return X * Q.X + Y * Q.Y + Z * Q.Z + W * Q.W; }
	FLOAT SizeSquared() const { return X * X + Y * Y + Z * Z + W * W; }

	// Unit length when the squared size is at least 0.00001; else (0, 0, 0.1, 0) and false.
	UBOOL Normalize();
	// Negates this when it lies in the other hemisphere from B.
	void AlignTo(const FQuaternion& B);

	static FQuaternion FromRotator(const FRotator& R);
	static FQuaternion FromMatrix(const FMatrix& M);
	static void Slerp(FQuaternion& Result, const FQuaternion& A, const FQuaternion& B, FLOAT Alpha);

	FRotator ToRotator() const;
	// The rotator of the rotation's axes (see ToCoords).
	FRotator ToRotatorByAxes() const;
	// The coordinate system of the rotation's axes, placed at Origin.
	FCoords ToCoords(const FVector& Origin) const;
};
