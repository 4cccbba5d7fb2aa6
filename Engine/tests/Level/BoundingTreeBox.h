// A box as an object of the bounding tree, for the tree's tests and benchmark.
#pragma once

#include "engine/Level/BoundingTree.h"

// The overrides serve the tree; MeetsSegment is an extra for tests, which need an exact line
// answer to hold against the tree's candidates.
class FBoundingTreeBox : public AABTObject
{
public:
	FVector Min, Max;
	FBoundingTreeBox(const FVector& InMin, const FVector& InMax) : Min(InMin), Max(InMax) {}
	UBOOL IntersectBox(FVector& OutMin, FVector& OutMax, const FVector& BoxMin, const FVector& BoxMax) const override
	{
		return appIntersectBoxes(Min, Max, BoxMin, BoxMax, OutMin, OutMax);
	}
	void GetBounds(FVector& OutMin, FVector& OutMax) const override
	{
		OutMin = Min;
		OutMax = Max;
	}
	INT GetSize() const override { return 8; }
	BYTE GetKind() const override { return 3; }
	void Serialize(FArchive&) override {}
	UBOOL MeetsSegment(const FVector& P0, const FVector& P1) const
	{
		// Works on copies, because clipping moves the end points it is given.
		FVector A = P0, B = P1;
		return appClipSegmentToBox(A, B, Min, Max) != 0;
	}
};
