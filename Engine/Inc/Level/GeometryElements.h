// The level's special geometry: the hand-placed line features the player's
// movement climbs, hangs from, slides along or squeezes through (poles,
// fences, bars, gaps, rappel lines, beams, ledges, ladders, pipes, zip
// lines). Each is a segment between two points, some with a third point
// that gives a facing. They come only from the level file; bit 0x40 of an
// element's flags switches it off at run time.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Names.h"
#include "core/Math/Vector.h"
#include "engine/Level/BoundingTree.h"

class FArchive;

// The kind codes of the stored form.
enum EGeometryKind : BYTE
{
	GEK_Pole = 1,
	GEK_Fence = 2,
	GEK_CollisionActor = 3,
	GEK_HandOverHand = 4,
	GEK_NarrowGap = 5,
	GEK_Rapel = 6,
	GEK_Beam = 7,
	GEK_LedgeGrab = 8,
	GEK_NarrowLadder = 16,
	GEK_Pipe = 32,
	GEK_ZipLine = 64,
};

// Bit of FCollisionElement::ElementFlags: the element is switched off.
inline constexpr DWORD GEF_SwitchedOff = 0x40;
// Elements carry their tag from this licensee version of the stored form on.
inline constexpr INT GEOMETRY_TAG_LICENSEE_VERSION = 62;

class FCollisionElement : public AABTObject
{
public:
	// 1-based place in the tree's list; set after every load, never stored.
	INT Number = 0;
	DWORD ElementFlags = 0;
	FName Tag;

	// IntersectBox clips the segment A-B to the box and gives the bounds of
	// what remains; GetBounds covers A and B (a facing point is not included).
	void Serialize(FArchive& Ar) override;
	virtual void GetPoints(FVector*& A, FVector*& B, FVector*& C)
	{
		A = B = C = nullptr;
	}
	virtual UBOOL SharesEndPoint(const FCollisionElement& Other) const { (void)Other; return 0; }
	virtual FLOAT DistanceTo(const FVector& Point) const = 0;
	// The point of A-B nearest Point and the element's direction there;
	// false when the direction has no length.
	virtual UBOOL GetClosestPoint(const FVector& Point, FVector& Closest, FVector& Direction) const = 0;
	virtual UBOOL Equals(const FCollisionElement& Other) const = 0;
	virtual void GetEndPoints(FVector& A, FVector& B) const = 0;

	FName GetTag() const { return Tag; }
	UBOOL IsFlagged1() const { return (ElementFlags & 0x1) != 0; }
	UBOOL IsFlagged4() const { return (ElementFlags & 0x4) != 0; }
	UBOOL IsFlagged8() const { return (ElementFlags & 0x8) != 0; }
	UBOOL IsFlagged10() const { return (ElementFlags & 0x10) != 0; }
	UBOOL IsFlagged20() const { return (ElementFlags & 0x20) != 0; }
	UBOOL IsFlagged40() const { return (ElementFlags & GEF_SwitchedOff) != 0; }
	void SetFlagged40(UBOOL bOn)
	{
		if (bOn) ElementFlags |= GEF_SwitchedOff;
		else ElementFlags &= ~GEF_SwitchedOff;
	}

	// A new element of a stored kind byte; none for a kind without a class.
	static FCollisionElement* Create(BYTE Kind);
};

// The segment A-B.
class FTwoPointElement : public FCollisionElement
{
public:
	FVector PointA{0.f, 0.f, 0.f};
	FVector PointB{0.f, 0.f, 0.f};

	UBOOL IntersectBox(FVector& Min, FVector& Max, const FVector& BoxMin, const FVector& BoxMax) const override;
	void GetBounds(FVector& Min, FVector& Max) const override;
	INT GetSize() const override { return 40; }
	void Serialize(FArchive& Ar) override;
	void GetPoints(FVector*& A, FVector*& B, FVector*& C) override
	{
		A = &PointA;
		B = &PointB;
		C = nullptr;
	}
	UBOOL SharesEndPoint(const FCollisionElement& Other) const override;
	FLOAT DistanceTo(const FVector& Point) const override;
	UBOOL GetClosestPoint(const FVector& Point, FVector& Closest, FVector& Direction) const override;
	UBOOL Equals(const FCollisionElement& Other) const override;
	void GetEndPoints(FVector& A, FVector& B) const override
	{
		A = PointA;
		B = PointB;
	}

protected:
	// The element's direction before normalising.
	virtual FVector RawDirection() const = 0;
};

// The segment A-B and a facing point C.
class FThreePointElement : public FCollisionElement
{
public:
	FVector PointA{0.f, 0.f, 0.f};
	FVector PointB{0.f, 0.f, 0.f};
	FVector PointC{0.f, 0.f, 0.f};

	UBOOL IntersectBox(FVector& Min, FVector& Max, const FVector& BoxMin, const FVector& BoxMax) const override;
	void GetBounds(FVector& Min, FVector& Max) const override;
	INT GetSize() const override { return 52; }
	void Serialize(FArchive& Ar) override;
	void GetPoints(FVector*& A, FVector*& B, FVector*& C) override
	{
		A = &PointA;
		B = &PointB;
		C = &PointC;
	}
	FLOAT DistanceTo(const FVector& Point) const override;
	// The direction is C - A.
	UBOOL GetClosestPoint(const FVector& Point, FVector& Closest, FVector& Direction) const override;
	UBOOL Equals(const FCollisionElement& Other) const override;
	void GetEndPoints(FVector& A, FVector& B) const override
	{
		A = PointA;
		B = PointB;
	}
};

// A horizontal A - B direction: fences, bars, rappel lines, ledges.
class FHorizontalElement : public FTwoPointElement
{
protected:
	FVector RawDirection() const override { return FVector(PointA.X - PointB.X, PointA.Y - PointB.Y, 0.f); }
};

class GEPole : public FTwoPointElement
{
public:
	BYTE GetKind() const override { return GEK_Pole; }
	// A pole always points up.
	UBOOL GetClosestPoint(const FVector& Point, FVector& Closest, FVector& Direction) const override;

protected:
	FVector RawDirection() const override { return FVector(0.f, 0.f, 1.f); }
};

class GEFence : public FHorizontalElement
{
public:
	BYTE GetKind() const override { return GEK_Fence; }
};

class GEHandOverHand : public FHorizontalElement
{
public:
	BYTE GetKind() const override { return GEK_HandOverHand; }
};

class GERapel : public FHorizontalElement
{
public:
	BYTE GetKind() const override { return GEK_Rapel; }
};

class GELedgeGrab : public FHorizontalElement
{
public:
	BYTE GetKind() const override { return GEK_LedgeGrab; }
};

class GEBeam : public FTwoPointElement
{
public:
	BYTE GetKind() const override { return GEK_Beam; }

protected:
	FVector RawDirection() const override { return PointA - PointB; }
};

// Downhill: from the higher end toward the lower one (B - A at equal heights).
class GEZipLine : public FTwoPointElement
{
public:
	BYTE GetKind() const override { return GEK_ZipLine; }

protected:
	FVector RawDirection() const override { return PointA.Z < PointB.Z ? PointA - PointB : PointB - PointA; }
};

class GENarrowGap : public FThreePointElement
{
public:
	BYTE GetKind() const override { return GEK_NarrowGap; }
};

class GENarrowLadder : public FThreePointElement
{
public:
	BYTE GetKind() const override { return GEK_NarrowLadder; }
};

class GEPipe : public FThreePointElement
{
public:
	BYTE GetKind() const override { return GEK_Pipe; }
};
