// FBox: an axis-aligned box; IsValid is 0 for an empty box. Stored as its members (25 bytes).
#pragma once

#include "core/Math/Vector.h"

struct FMatrix;
class FArchive;

struct FBox
{
	FVector Min, Max;
	BYTE IsValid = 0;

	FBox() = default;
	FBox(const FVector& InMin, const FVector& InMax) : Min(InMin), Max(InMax), IsValid(1) {}
	FBox(const FVector* Points, INT Count);

	// Grows the box to hold P (an empty box becomes the point).
	FBox& operator+=(const FVector& P);
	FBox operator+(const FVector& P) const { return FBox(*this) += P; }
	// Union; adding an empty box changes nothing, adding to an empty box copies.
	FBox& operator+=(const FBox& B);
	FBox operator+(const FBox& B) const { return FBox(*this) += B; }

	FVector GetCenter() const { return (Min + Max) * 0.5f; }
	FVector GetExtent() const { return (Max - Min) * 0.5f; }
	void GetCenterAndExtents(FVector& Center, FVector& Extent) const { Extent = GetExtent(); Center = Min + Extent; }
	FBox ExpandBy(FLOAT W) const;
	// Touching boxes intersect; IsValid is not consulted.
	UBOOL Intersect(const FBox& B) const;
	// The box of the eight corners transformed as points.
	FBox TransformBy(const FMatrix& M) const;
	bool IsInside(const FVector& P) const
	{
		return P.X > Min.X && P.X < Max.X && P.Y > Min.Y && P.Y < Max.Y && P.Z > Min.Z && P.Z < Max.Z;
	}
	// Min, Max as six floats, then IsValid as one byte (never the in-memory block).
	void Serialize(FArchive& Ar);
};
