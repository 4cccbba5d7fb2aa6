// The convex hulls kept in a model's hull list, and the support distance of
// a query extent against a plane. A hull record is a run of node references
// (bit 0x40000000 flips the plane) ended by -1, then six 32-bit words that
// hold the bit patterns of the hull box's floats (minimum X, Y, Z, maximum X, Y, Z).
#pragma once

#include "engine/World/Model.h"

#include "core/Math/Box.h"

#include <bit>
#include <cmath>

enum { MAX_HULL_PLANES = 64, HULL_FLIP_BIT = 0x40000000 };

struct FHullPlane
{
	FPlane Plane;
	// Signs of the normal: X- 0x1, X+ 0x2, Y- 0x4, Y+ 0x8, Z- 0x10, Z+ 0x20.
	BYTE SideMask = 0;
	// The node whose plane this is; -1 for a bevel.
	INT Node = INDEX_NONE;
};

class FHullList
{
public:
	// A hull record starting at Start ends within the list and names nodes below NodeCount.
	static UBOOL IsWellFormed(const TArray<INT>& List, INT Start, INT NodeCount)
	{
		if (Start < 0) return 0;
		INT i = Start;
		for (; i < List.Num() && List(i) != INDEX_NONE; ++i)
		{
			const INT Node = List(i) & ~HULL_FLIP_BIT;
			if (List(i) < 0 || Node >= NodeCount) return 0;
		}
		return i < List.Num() && i + 6 < List.Num();
	}

	static BYTE SideMaskOf(const FVector& N)
	{
		return static_cast<BYTE>((N.X < 0.f ? 0x1 : 0) | (N.X > 0.f ? 0x2 : 0) | (N.Y < 0.f ? 0x4 : 0) | (N.Y > 0.f ? 0x8 : 0)
			| (N.Z < 0.f ? 0x10 : 0) | (N.Z > 0.f ? 0x20 : 0));
	}

	// Gathers the hull's first 64 planes, moved by Frame when one is given,
	// and its box (read after the terminator); returns the plane count.
	static INT Gather(const UModel& Model, INT Start, const FCoords* Frame, FHullPlane Out[MAX_HULL_PLANES], FBox& OutBox)
	{
		const TArray<INT>& List = Model.HullIndices;
		INT Count = 0;
		INT i = Start;
		for (; List(i) != INDEX_NONE; ++i)
		{
			if (Count == MAX_HULL_PLANES) continue;
			const INT Node = List(i) & ~HULL_FLIP_BIT;
			FPlane Plane = Model.Nodes(Node).Plane;
			if (List(i) & HULL_FLIP_BIT) Plane = Plane.Flip();
			if (Frame) Plane = appTransformPlaneBy(Plane, *Frame);
			Out[Count].Plane = Plane;
			Out[Count].SideMask = SideMaskOf(Plane);
			Out[Count].Node = Node;
			++Count;
		}
		OutBox = FBox(FVector(AsFloat(List(i + 1)), AsFloat(List(i + 2)), AsFloat(List(i + 3))),
			FVector(AsFloat(List(i + 4)), AsFloat(List(i + 5)), AsFloat(List(i + 6))));
		return Count;
	}

	static FLOAT AsFloat(INT Word) { return std::bit_cast<FLOAT>(Word); }
};

// The extent is an upright cylinder of radius Extent.X and half height Extent.Z.
inline FLOAT ExtentSupport(const FVector& Normal, const FVector& Extent)
{
	if (Normal.SizeSquared() < 0.001f) return 0.f;
	if (std::fabs(Normal.Z) > 0.99999f) return Extent.Z;
	return Extent.X * std::sqrt(Normal.X * Normal.X + Normal.Y * Normal.Y) + Extent.Z * std::fabs(Normal.Z);
}

// Calls Visit(plane) for the hull's planes, then the box bevels (only
// without a frame), then the edge bevels; stops when Visit answers false.
template <class F>
void ForEachHullPlane(const FHullPlane* Planes, INT Count, const FBox& Box, UBOOL HasFrame, F Visit)
{
	for (INT i = 0; i < Count; ++i)
		if (!Visit(Planes[i])) return;
	if (!HasFrame)
	{
		const FHullPlane BoxBevels[6] = {
			{FPlane(0.f, 0.f, -1.f, -(Box.Min.Z - 0.1f)), 0, INDEX_NONE},
			{FPlane(0.f, 0.f, 1.f, Box.Max.Z + 0.1f), 0, INDEX_NONE},
			{FPlane(-1.f, 0.f, 0.f, -(Box.Min.X - 0.1f)), 0, INDEX_NONE},
			{FPlane(1.f, 0.f, 0.f, Box.Max.X - 0.1f), 0, INDEX_NONE},
			{FPlane(0.f, -1.f, 0.f, -(Box.Min.Y - 0.1f)), 0, INDEX_NONE},
			{FPlane(0.f, 1.f, 0.f, Box.Max.Y - 0.1f), 0, INDEX_NONE},
		};
		for (const FHullPlane& Bevel : BoxBevels)
			if (!Visit(Bevel)) return;
	}
	static const BYTE AxisMasks[3] = {0x3, 0xC, 0x30};
	for (INT j = 0; j < Count; ++j)
	{
		for (INT i = 0; i < j; ++i)
		{
			const BYTE Both = Planes[i].SideMask | Planes[j].SideMask;
			for (INT Axis = 0; Axis < 3; ++Axis)
			{
				if ((Both & AxisMasks[Axis]) != AxisMasks[Axis]) continue;
				FVector Ni = Planes[i].Plane, Nj = Planes[j].Plane;
				Ni[Axis] = 0.f;
				Nj[Axis] = 0.f;
				if ((Ni | Nj) <= 0.001f) continue;
				FVector Point, Direction;
				if (!UModel::IntersectPlanes(Point, Direction, Planes[j].Plane, Planes[i].Plane)) continue;
				FVector AxisVector(0.f, 0.f, 0.f);
				AxisVector[Axis] = 1.f;
				FVector Normal = (AxisVector ^ Direction).SafeNormal();
				if ((Normal | Planes[j].Plane) < 0.f) Normal = -Normal;
				const FHullPlane Bevel = {FPlane(Normal, Normal | Point), 0, INDEX_NONE};
				if (!Visit(Bevel)) return;
			}
		}
	}
}
