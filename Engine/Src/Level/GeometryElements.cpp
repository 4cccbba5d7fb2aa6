// The special-geometry elements: their segment tests, directions and stored form.
#include "engine/Level/GeometryElements.h"
#include "engine/Level/BoundingTree.h"

#include "core/Base/Archive.h"
#include "core/Math/MathSerialization.h"

#include <algorithm>
#include <cmath>

namespace
{
	// Directions shorter than this have no direction.
	constexpr FLOAT MIN_DIRECTION_SQUARED = 1e-8f;
	// Two-point elements' clipped bounds grow by this on every side.
	constexpr FLOAT TWO_POINT_WIDENING = 0.1f;
	// End points this near on every axis are shared.
	constexpr FLOAT SHARED_END_REACH = 2.f;
	// Points this near on every axis are the same.
	constexpr FLOAT EQUAL_POINT_REACH = 0.1f;


	// Gives the bounds of the part of A-B inside the box, grown by Widen on each side. A segment
	// from X 0 to 10 against a box from X 4 to 6, widened by 0.1, gives 3.9 to 6.1, so the result
	// may stick out of the box. On a miss it returns 0 and leaves Min and Max unwritten.
	UBOOL ClipToBounds(const FVector& A, const FVector& B, FVector& Min, FVector& Max, const FVector& BoxMin, const FVector& BoxMax, FLOAT Widen)
	{
		// The clip moves the end points it is given, so it works on copies.
		FVector P0 = A, P1 = B;
		if (!appClipSegmentToBox(P0, P1, BoxMin, BoxMax)) return 0;
		const FVector W(Widen, Widen, Widen);
		Min = FVector(std::min(P0.X, P1.X), std::min(P0.Y, P1.Y), std::min(P0.Z, P1.Z)) - W;
		Max = FVector(std::max(P0.X, P1.X), std::max(P0.Y, P1.Y), std::max(P0.Z, P1.Z)) + W;
		return 1;
	}

	void SegmentBounds(const FVector& A, const FVector& B, FVector& Min, FVector& Max)
	{
		Min = FVector(std::min(A.X, B.X), std::min(A.Y, B.Y), std::min(A.Z, B.Z));
		Max = FVector(std::max(A.X, B.X), std::max(A.Y, B.Y), std::max(A.Z, B.Z));
	}

	FVector ClosestOnSegment(const FVector& Point, const FVector& A, const FVector& B)
	{
		const FVector AB = B - A;
		const FLOAT Length = AB.SizeSquared();
		// Both ends coincide: returning A avoids a division by zero below.
		if (Length <= 0.f) return A;
		// Length is the squared length, so no root is needed. For A (0,0,0), B (10,0,0) and Point
		// (13,4,0) the ratio is 130 / 100 = 1.3, which clamps to 1 and yields B.
		const FLOAT T = std::clamp(((Point - A) | AB) / Length, 0.f, 1.f);
		return A + AB * T;
	}

	UBOOL Near(const FVector& A, const FVector& B, FLOAT Reach)
	{
		// A per-axis test, not a distance, and strict: a difference of exactly Reach on one axis
		// is not near.
		return std::fabs(A.X - B.X) < Reach && std::fabs(A.Y - B.Y) < Reach && std::fabs(A.Z - B.Z) < Reach;
	}

	UBOOL Normalised(const FVector& Raw, FVector& Direction)
	{
		// The limit is on the squared length, so 1e-8 means a length of 0.0001. Below it Direction
		// is left unwritten and the caller gets 0.
		const FLOAT Length = Raw.SizeSquared();
		if (Length < MIN_DIRECTION_SQUARED) return 0;
		Direction = Raw * (1.f / std::sqrt(Length));
		return 1;
	}
}

// The caller owns the new element. Kinds without a class give null, which the tree's loader keeps
// as an empty entry; a new element class needs its case here to be read back.
FCollisionElement* FCollisionElement::Create(BYTE Kind)
{
	switch (Kind)
	{
	case GEK_Pole: return new GEPole;
	case GEK_Fence: return new GEFence;
	case GEK_HandOverHand: return new GEHandOverHand;
	case GEK_NarrowGap: return new GENarrowGap;
	case GEK_Rapel: return new GERapel;
	case GEK_Beam: return new GEBeam;
	case GEK_LedgeGrab: return new GELedgeGrab;
	case GEK_NarrowLadder: return new GENarrowLadder;
	case GEK_Pipe: return new GEPipe;
	case GEK_ZipLine: return new GEZipLine;
	default: return nullptr;
	}
}

void FCollisionElement::Serialize(FArchive& Ar)
{
	Ar << ElementFlags;
	// Older data has no tag in it. Loading sets None, so an element does not keep an earlier tag,
	// and SetElementState passes it over.
	if (Ar.LicenseeVer() >= GEOMETRY_TAG_LICENSEE_VERSION) Ar << Tag;
	else if (Ar.IsLoading()) Tag = NAME_None;
}

UBOOL FTwoPointElement::IntersectBox(FVector& Min, FVector& Max, const FVector& BoxMin, const FVector& BoxMax) const
{
	// The widening gives thickness to segments parallel to an axis, whose bounds would otherwise
	// be flat.
	return ClipToBounds(PointA, PointB, Min, Max, BoxMin, BoxMax, TWO_POINT_WIDENING);
}

void FTwoPointElement::GetBounds(FVector& Min, FVector& Max) const
{
	SegmentBounds(PointA, PointB, Min, Max);
}

void FTwoPointElement::Serialize(FArchive& Ar)
{
	// The shared fields come first and the points after; the stored form depends on this order.
	FCollisionElement::Serialize(Ar);
	Ar << PointA << PointB;
}

UBOOL FTwoPointElement::SharesEndPoint(const FCollisionElement& Other) const
{
	FVector OA, OB;
	Other.GetEndPoints(OA, OB);
	// All four pairings are tried, so it does not matter which way round either element was laid
	// out.
	return Near(PointA, OA, SHARED_END_REACH) || Near(PointA, OB, SHARED_END_REACH) || Near(PointB, OA, SHARED_END_REACH)
		|| Near(PointB, OB, SHARED_END_REACH);
}

FLOAT FTwoPointElement::DistanceTo(const FVector& Point) const
{
	return (Point - ClosestOnSegment(Point, PointA, PointB)).Size();
}

UBOOL FTwoPointElement::GetClosestPoint(const FVector& Point, FVector& Closest, FVector& Direction) const
{
	// Closest is filled in even when the return is 0, which only says that the element has no
	// usable direction.
	Closest = ClosestOnSegment(Point, PointA, PointB);
	return Normalised(RawDirection(), Direction);
}

UBOOL FTwoPointElement::Equals(const FCollisionElement& Other) const
{
	if (Other.GetKind() != GetKind()) return 0;
	FVector OA, OB;
	Other.GetEndPoints(OA, OB);
	// Ends are compared in order, unlike in SharesEndPoint: the same segment stored from B to A is
	// not equal.
	return Near(PointA, OA, EQUAL_POINT_REACH) && Near(PointB, OB, EQUAL_POINT_REACH);
}

UBOOL GEPole::GetClosestPoint(const FVector& Point, FVector& Closest, FVector& Direction) const
{
	Closest = ClosestOnSegment(Point, PointA, PointB);
	// A pole answers straight up whatever its points are, so this succeeds even where they
	// coincide.
	Direction = FVector(0.f, 0.f, 1.f);
	return 1;
}

UBOOL FThreePointElement::IntersectBox(FVector& Min, FVector& Max, const FVector& BoxMin, const FVector& BoxMax) const
{
	// Only the edge A-B is tested and bounded, without widening; PointC plays no part in it.
	return ClipToBounds(PointA, PointB, Min, Max, BoxMin, BoxMax, 0.f);
}

void FThreePointElement::GetBounds(FVector& Min, FVector& Max) const
{
	SegmentBounds(PointA, PointB, Min, Max);
}

void FThreePointElement::Serialize(FArchive& Ar)
{
	FCollisionElement::Serialize(Ar);
	Ar << PointA << PointB << PointC;
}

FLOAT FThreePointElement::DistanceTo(const FVector& Point) const
{
	return (Point - ClosestOnSegment(Point, PointA, PointB)).Size();
}

UBOOL FThreePointElement::GetClosestPoint(const FVector& Point, FVector& Closest, FVector& Direction) const
{
	Closest = ClosestOnSegment(Point, PointA, PointB);
	// The direction runs from A towards C and not along the edge, so it fails when C lies on A,
	// however long the edge is.
	return Normalised(PointC - PointA, Direction);
}

UBOOL FThreePointElement::Equals(const FCollisionElement& Other) const
{
	if (Other.GetKind() != GetKind()) return 0;
	// The cast relies on the kind test above it.
	const FThreePointElement& O = static_cast<const FThreePointElement&>(Other);
	return Near(PointA, O.PointA, EQUAL_POINT_REACH) && Near(PointB, O.PointB, EQUAL_POINT_REACH) && Near(PointC, O.PointC, EQUAL_POINT_REACH);
}
