// The special-geometry elements: their segment tests, directions and stored form.
#include "engine/Level/GeometryElements.h"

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

	FLOAT& Axis(FVector& V, INT A) { return A == 0 ? V.X : A == 1 ? V.Y : V.Z; }
	FLOAT Axis(const FVector& V, INT A) { return A == 0 ? V.X : A == 1 ? V.Y : V.Z; }

	// The segment clipped to the box: 0 nothing is left, 1 all of it, 2 a piece.
	INT ClipSegment(FVector& P0, FVector& P1, const FVector& Min, const FVector& Max)
	{
		UBOOL AnyOutside = 0;
		for (INT A = 0; A < 3; ++A)
		{
			const UBOOL Below0 = Axis(P0, A) < Axis(Min, A), Below1 = Axis(P1, A) < Axis(Min, A);
			const UBOOL Above0 = Axis(P0, A) > Axis(Max, A), Above1 = Axis(P1, A) > Axis(Max, A);
			if ((Below0 && Below1) || (Above0 && Above1)) return 0;
			AnyOutside |= Below0 || Below1 || Above0 || Above1;
		}
		if (!AnyOutside) return 1;
		for (INT A = 0; A < 3; ++A)
			for (const FLOAT Sign : {-1.f, 1.f})
			{
				const FLOAT Face = Sign < 0.f ? Axis(Min, A) : Axis(Max, A);
				const FLOAT C0 = (Axis(P0, A) - Face) * Sign, C1 = (Axis(P1, A) - Face) * Sign;
				if (C0 > 0.f && C1 > 0.f) return 0;
				if ((C0 <= 0.f) == (C1 <= 0.f)) continue;
				FVector& Out = C0 > 0.f ? P0 : P1;
				const FVector& In = C0 > 0.f ? P1 : P0;
				const FLOAT CIn = std::fabs(C0 > 0.f ? C1 : C0), COut = std::fabs(C0 > 0.f ? C0 : C1);
				Out = In + (Out - In) * (CIn / (CIn + COut));
				// The moved point lies on the face exactly.
				Axis(Out, A) = Face;
			}
		return 2;
	}

	UBOOL ClipToBounds(const FVector& A, const FVector& B, FVector& Min, FVector& Max, const FVector& BoxMin, const FVector& BoxMax, FLOAT Widen)
	{
		FVector P0 = A, P1 = B;
		if (!ClipSegment(P0, P1, BoxMin, BoxMax)) return 0;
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
		if (Length <= 0.f) return A;
		const FLOAT T = std::clamp(((Point - A) | AB) / Length, 0.f, 1.f);
		return A + AB * T;
	}

	UBOOL Near(const FVector& A, const FVector& B, FLOAT Reach)
	{
		return std::fabs(A.X - B.X) < Reach && std::fabs(A.Y - B.Y) < Reach && std::fabs(A.Z - B.Z) < Reach;
	}

	UBOOL Normalised(const FVector& Raw, FVector& Direction)
	{
		const FLOAT Length = Raw.SizeSquared();
		if (Length < MIN_DIRECTION_SQUARED) return 0;
		Direction = Raw * (1.f / std::sqrt(Length));
		return 1;
	}
}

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
	if (Ar.LicenseeVer() >= GEOMETRY_TAG_LICENSEE_VERSION) Ar << Tag;
	else if (Ar.IsLoading()) Tag = NAME_None;
}

UBOOL FTwoPointElement::IntersectBox(FVector& Min, FVector& Max, const FVector& BoxMin, const FVector& BoxMax) const
{
	return ClipToBounds(PointA, PointB, Min, Max, BoxMin, BoxMax, TWO_POINT_WIDENING);
}

void FTwoPointElement::GetBounds(FVector& Min, FVector& Max) const
{
	SegmentBounds(PointA, PointB, Min, Max);
}

void FTwoPointElement::Serialize(FArchive& Ar)
{
	FCollisionElement::Serialize(Ar);
	Ar << PointA << PointB;
}

UBOOL FTwoPointElement::SharesEndPoint(const FCollisionElement& Other) const
{
	FVector OA, OB;
	Other.GetEndPoints(OA, OB);
	return Near(PointA, OA, SHARED_END_REACH) || Near(PointA, OB, SHARED_END_REACH) || Near(PointB, OA, SHARED_END_REACH)
		|| Near(PointB, OB, SHARED_END_REACH);
}

FLOAT FTwoPointElement::DistanceTo(const FVector& Point) const
{
	return (Point - ClosestOnSegment(Point, PointA, PointB)).Size();
}

UBOOL FTwoPointElement::GetClosestPoint(const FVector& Point, FVector& Closest, FVector& Direction) const
{
	Closest = ClosestOnSegment(Point, PointA, PointB);
	return Normalised(RawDirection(), Direction);
}

UBOOL FTwoPointElement::Equals(const FCollisionElement& Other) const
{
	if (Other.GetKind() != GetKind()) return 0;
	FVector OA, OB;
	Other.GetEndPoints(OA, OB);
	return Near(PointA, OA, EQUAL_POINT_REACH) && Near(PointB, OB, EQUAL_POINT_REACH);
}

UBOOL GEPole::GetClosestPoint(const FVector& Point, FVector& Closest, FVector& Direction) const
{
	Closest = ClosestOnSegment(Point, PointA, PointB);
	Direction = FVector(0.f, 0.f, 1.f);
	return 1;
}

UBOOL FThreePointElement::IntersectBox(FVector& Min, FVector& Max, const FVector& BoxMin, const FVector& BoxMax) const
{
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
	return Normalised(PointC - PointA, Direction);
}

UBOOL FThreePointElement::Equals(const FCollisionElement& Other) const
{
	if (Other.GetKind() != GetKind()) return 0;
	const FThreePointElement& O = static_cast<const FThreePointElement&>(Other);
	return Near(PointA, O.PointA, EQUAL_POINT_REACH) && Near(PointB, O.PointB, EQUAL_POINT_REACH) && Near(PointC, O.PointC, EQUAL_POINT_REACH);
}
