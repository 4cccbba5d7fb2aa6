// FVector: a point or direction of three floats, the workhorse of the engine's 3D math.
#pragma once

#include "core/Base/CoreTypes.h"
#include <cmath>

struct FCoords;
struct FRotator;

// Vectors shorter than this (squared) have no direction and are never normalised.
#define VECTOR_NORMAL_THRESHOLD 1e-8f

struct FVector
{
	FLOAT X = 0.f, Y = 0.f, Z = 0.f;

	FVector() = default;
	constexpr FVector(FLOAT InX, FLOAT InY, FLOAT InZ) : X(InX), Y(InY), Z(InZ) {}

	FVector operator+(const FVector& V) const { return FVector(X + V.X, Y + V.Y, Z + V.Z); }
	FVector operator-(const FVector& V) const { return FVector(X - V.X, Y - V.Y, Z - V.Z); }
	FVector operator*(const FVector& V) const { return FVector(X * V.X, Y * V.Y, Z * V.Z); }
	FVector operator*(FLOAT S) const { return FVector(X * S, Y * S, Z * S); }
	// Division multiplies by the reciprocal, as the stored results rely on.
	FVector operator/(FLOAT S) const { const FLOAT R = 1.f / S; return FVector(X * R, Y * R, Z * R); }
	FVector operator-() const { return FVector(-X, -Y, -Z); }
	FVector& operator+=(const FVector& V) { X += V.X; Y += V.Y; Z += V.Z; return *this; }
	FVector& operator-=(const FVector& V) { X -= V.X; Y -= V.Y; Z -= V.Z; return *this; }
	FVector& operator*=(const FVector& V) { X *= V.X; Y *= V.Y; Z *= V.Z; return *this; }
	FVector& operator*=(FLOAT S) { X *= S; Y *= S; Z *= S; return *this; }
	FVector& operator/=(FLOAT S) { const FLOAT R = 1.f / S; X *= R; Y *= R; Z *= R; return *this; }
	// Dot product.
	FLOAT operator|(const FVector& V) const { return X * V.X + Y * V.Y + Z * V.Z; }
	// Cross product.
	FVector operator^(const FVector& V) const
	{
		return FVector(Y * V.Z - Z * V.Y, Z * V.X - X * V.Z, X * V.Y - Y * V.X);
	}
	bool operator==(const FVector& V) const { return X == V.X && Y == V.Y && Z == V.Z; }
	bool operator!=(const FVector& V) const { return X != V.X || Y != V.Y || Z != V.Z; }
	FLOAT& operator[](INT I) { return (&X)[I]; }
	FLOAT operator[](INT I) const { return (&X)[I]; }

	// Strictly closer than Tolerance on every axis.
	bool Equals(const FVector& V, FLOAT Tolerance) const
	{
		return std::fabs(X - V.X) < Tolerance && std::fabs(Y - V.Y) < Tolerance && std::fabs(Z - V.Z) < Tolerance;
	}
	bool IsZero() const { return X == 0.f && Y == 0.f && Z == 0.f; }

	FLOAT SizeSquared() const { return X * X + Y * Y + Z * Z; }
	FLOAT Size() const { return std::sqrt(X * X + Y * Y + Z * Z); }
	FLOAT SizeSquared2D() const { return X * X + Y * Y; }
	FLOAT Size2D() const { return std::sqrt(X * X + Y * Y); }

	UBOOL Normalize()
	{
		const FLOAT SquareSum = X * X + Y * Y + Z * Z;
		if (SquareSum >= VECTOR_NORMAL_THRESHOLD)
		{
			const FLOAT Scale = 1.f / std::sqrt(SquareSum);
			X *= Scale; Y *= Scale; Z *= Scale;
			return 1;
		}
		return 0;
	}
	FVector SafeNormal() const
	{
		const FLOAT SquareSum = X * X + Y * Y + Z * Z;
		if (SquareSum < VECTOR_NORMAL_THRESHOLD) return FVector(0.f, 0.f, 0.f);
		const FLOAT Scale = 1.f / std::sqrt(SquareSum);
		return FVector(X * Scale, Y * Scale, Z * Scale);
	}
	FVector UnsafeNormal() const
	{
		const FLOAT Scale = 1.f / std::sqrt(X * X + Y * Y + Z * Z);
		return FVector(X * Scale, Y * Scale, Z * Scale);
	}
	void ScaleToLength(FLOAT Length)
	{
		const FLOAT SquareSum = X * X + Y * Y + Z * Z;
		if (SquareSum >= VECTOR_NORMAL_THRESHOLD)
		{
			const FLOAT Scale = Length / std::sqrt(SquareSum);
			X *= Scale; Y *= Scale; Z *= Scale;
		}
	}

	FVector TransformPointBy(const FCoords& Coords) const;
	FVector TransformVectorBy(const FCoords& Coords) const;
	// Angle in radians about a unit axis.
	FVector RotateAroundAxis(FLOAT Angle, const FVector& Axis) const;
	FVector RotateBy(const FRotator& Rotator) const;
	// The rotator that points along this direction (no roll).
	FRotator Rotation() const;
};

inline FVector operator*(FLOAT S, const FVector& V) { return FVector(V.X * S, V.Y * S, V.Z * S); }

inline FLOAT FDistSquared(const FVector& A, const FVector& B)
{
	const FLOAT DX = A.X - B.X, DY = A.Y - B.Y, DZ = A.Z - B.Z;
	return DX * DX + DY * DY + DZ * DZ;
}
inline FLOAT FDist(const FVector& A, const FVector& B) { return std::sqrt(FDistSquared(A, B)); }

// (1 - a) A + a B with a clamped to 0..1.
FVector appLerpVector(FLOAT Alpha, const FVector& A, const FVector& B);
FVector appTransformVector(const FCoords& Coords, const FVector& V);

// The default origin wherever a routine needs one.
extern const FVector GZeroVector;
