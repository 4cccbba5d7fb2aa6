/*
 * Cuts, cleans, tests, transforms and stores polygons held in a fixed vertex array. Both cutters
 * first classify the vertices by their distance to a plane, then walk the edges and hand vertices
 * and crossing points to a front and a back piece; SplitWithNode and Split are thin layers over
 * them. Finalize drops repeated vertices, then derives a missing normal, then missing texture
 * axes, each step resting on the one before. The side tests need the normal and the vertex order
 * to agree.
 */
#include "engine/World/Poly.h"

#include "engine/World/Model.h"
#include "engine/World/WorldHooks.h"

#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "core/Math/MathSerialization.h"

#include <cmath>

namespace
{
	const FLOAT ON_PLANE_THRESHOLD = 0.1f;
	const FLOAT SPLIT_THRESHOLD = 0.25f;
	const FLOAT PRECISE_SPLIT_THRESHOLD = 0.01f;
	const FLOAT COPLANAR_DISTANCE = 0.01f;
	const FLOAT COPLANAR_NORMAL = 0.9999f;
	const FLOAT POINT_IDENTITY = 0.002f;
	const FLOAT SIDE_NORMAL_IDENTITY = 0.0001f;
	const FLOAT DEGENERATE_NORMAL_SQUARED = 0.0001f;
	const FLOAT FAST_SPLIT_TOLERANCE = 0.25f;

	enum ESide { SIDE_Undecided, SIDE_Front, SIDE_Back };

	// Appends a vertex unless the polygon is full.
	bool AddVertex(FPoly& Poly, const FVector& V)
	{
		if (Poly.VertexCount >= FPOLY_MAX_VERTICES) return false;
		Poly.Vertices[Poly.VertexCount++] = V;
		return true;
	}

	void RemoveVertexAt(FPoly& Poly, INT Index)
	{
		for (INT i = Index; i + 1 < Poly.VertexCount; ++i) Poly.Vertices[i] = Poly.Vertices[i + 1];
		--Poly.VertexCount;
	}
}

UBOOL FPointsAreSame(const FVector& P, const FVector& Q)
{
	return P.Equals(Q, POINT_IDENTITY);
}

// An edge parallel to the plane has no single crossing, and P1 is returned in place of a division
// by zero. The result is not limited to the segment: if both ends lie on one side, the point falls
// on the extension of the line.
FVector FLinePlaneIntersection(const FVector& P1, const FVector& P2, const FVector& PlaneBase, const FVector& PlaneNormal)
{
	const FLOAT Denominator = (P2 - P1) | PlaneNormal;
	if (Denominator == 0.f) return P1;
	return P1 + (P2 - P1) * (((PlaneBase - P1) | PlaneNormal) / Denominator);
}

FVector FLinePlaneIntersection(const FVector& P1, const FVector& P2, const FPlane& Plane)
{
	const FLOAT Denominator = (P2 - P1) | Plane;
	if (Denominator == 0.f) return P1;
	return P1 + (P2 - P1) * ((Plane.W - (P1 | Plane)) / Denominator);
}

void FPoly::Init()
{
	*this = FPoly();
}

void FPoly::Reverse()
{
	Normal = -Normal;
	const INT N = VertexCount;
	for (INT i = 0; i < N / 2; ++i)
	{
		const FVector Temp = Vertices[i];
		Vertices[i] = Vertices[N - 1 - i];
		Vertices[N - 1 - i] = Temp;
	}
	if (N == 3)
	{
		const DWORD Temp = CornerValues[0];
		CornerValues[0] = CornerValues[2];
		CornerValues[2] = Temp;
	}
}

// Compacts the array in place by dropping each vertex that matches the last kept one. Kept never
// passes i, so no unread vertex is overwritten. A, B, C, A becomes B, C, A, as the first A matches
// the last. Fewer than three survivors make the polygon empty.
INT FPoly::Fix()
{
	const INT N = VertexCount < 0 ? 0 : (VertexCount > FPOLY_MAX_VERTICES ? FPOLY_MAX_VERTICES : VertexCount);
	// The last kept vertex starts as the last vertex, so the first is compared with it.
	INT Kept = 0;
	INT Last = N - 1;
	for (INT i = 0; i < N; ++i)
	{
		if (!FPointsAreSame(Vertices[i], Vertices[Last]))
		{
			Vertices[Kept] = Vertices[i];
			Last = Kept++;
		}
	}
	if (Kept < 3)
	{
		VertexCount = 0;
		return 0;
	}
	VertexCount = Kept;
	return Kept;
}

FLOAT FPoly::Area() const
{
	if (VertexCount < 3) return 0.f;
	FLOAT Sum = 0.f;
	for (INT i = 2; i < VertexCount; ++i)
		Sum += ((Vertices[i - 1] - Vertices[0]) ^ (Vertices[i] - Vertices[0])).Size();
	return Sum;
}

INT FPoly::CalcNormal()
{
	Normal = FVector(0.f, 0.f, 0.f);
	for (INT i = 2; i < VertexCount; ++i)
		Normal += (Vertices[i - 1] - Vertices[0]) ^ (Vertices[i] - Vertices[0]);
	if (Normal.SizeSquared() < DEGENERATE_NORMAL_SQUARED) return 1;
	Normal = Normal.UnsafeNormal();
	return 0;
}

// With NoError set, a collapsed polygon or one without a usable normal gives -1. Otherwise the
// result is 0 even then, so a caller has to look at VertexCount itself.
INT FPoly::Finalize(INT NoError)
{
	Fix();
	if (VertexCount < 3 && NoError) return -1;
	if (Normal.IsZero() && VertexCount > 2)
		if (CalcNormal() && NoError) return -1;
	if (TextureU.IsZero() && TextureV.IsZero())
	{
		for (INT i = 1; i < VertexCount; ++i)
		{
			TextureU = ((Vertices[0] - Vertices[i]) ^ Normal).SafeNormal();
			TextureV = (Normal ^ TextureU).SafeNormal();
			if (!TextureU.IsZero() || !TextureV.IsZero()) break;
		}
	}
	return 0;
}

// Vertices within the threshold count as lying on the plane, which keeps near-touching polygons
// from being cut into slivers. Distances of 5, 0.1 and -5 with the 0.25 threshold give Front the
// crossing, vertex 0 and vertex 1, and Back the crossing, vertex 1 and vertex 2.
INT FPoly::SplitWithPlane(const FVector& PlaneBase, const FVector& PlaneNormal, FPoly* Front, FPoly* Back, INT VeryPrecise) const
{
	const FLOAT Thresh = VeryPrecise ? PRECISE_SPLIT_THRESHOLD : SPLIT_THRESHOLD;
	FLOAT Dist[FPOLY_MAX_VERTICES];
	const INT N = VertexCount < 0 ? 0 : (VertexCount > FPOLY_MAX_VERTICES ? FPOLY_MAX_VERTICES : VertexCount);
	FLOAT MaxDist = 0.f, MinDist = 0.f;
	ESide Running = SIDE_Undecided;
	for (INT i = 0; i < N; ++i)
	{
		Dist[i] = FPointPlaneDist(Vertices[i], PlaneBase, PlaneNormal);
		if (i == 0 || Dist[i] > MaxDist) MaxDist = Dist[i];
		if (i == 0 || Dist[i] < MinDist) MinDist = Dist[i];
		// Ends as the side of the last vertex clearly off the plane, which is the side the walk is
		// on when it comes round to vertex 0.
		if (Dist[i] > Thresh) Running = SIDE_Front;
		else if (Dist[i] < -Thresh) Running = SIDE_Back;
	}
	if (MaxDist < Thresh && MinDist > -Thresh) return SP_Coplanar;
	if (MaxDist < Thresh) return SP_Back;
	if (MinDist > -Thresh) return SP_Front;
	// Without both outputs this only classifies; an overflow or a collapsed piece cannot show up
	// then.
	if (!Front || !Back) return SP_Split;

	*Front = *this;
	Front->PolyFlags |= PF_EdCut;
	Front->VertexCount = 0;
	*Back = *this;
	Back->PolyFlags |= PF_EdCut;
	Back->VertexCount = 0;

	// Only touching vertices at exactly +-Thresh leave the running side
	// undecided; the maximum reached the front band, so they count as front.
	ESide PrevSide = Running == SIDE_Undecided ? SIDE_Front : Running;
	INT Prev = N - 1;
	bool Fits = true;
	for (INT i = 0; i < N && Fits; Prev = i++)
	{
		// A vertex inside the band takes the side of the one before it, so it never starts a
		// crossing by itself.
		const ESide Side = Dist[i] > Thresh ? SIDE_Front : (Dist[i] < -Thresh ? SIDE_Back : PrevSide);
		FPoly* Own = Side == SIDE_Front ? Front : Back;
		FPoly* Other = Side == SIDE_Front ? Back : Front;
		if (Side == PrevSide)
		{
			Fits = AddVertex(*Own, Vertices[i]);
		}
		// The band is closed at both ends here: a previous vertex at exactly
		// +Thresh lies on the plane for this purpose, never beyond the edge,
		// so the crossing is never extrapolated past it.
		else if (std::fabs(Dist[Prev]) <= Thresh)
		{
			Fits = AddVertex(*Own, Vertices[Prev]) && AddVertex(*Own, Vertices[i]);
		}
		else
		{
			const FVector Cross = FLinePlaneIntersection(Vertices[Prev], Vertices[i], PlaneBase, PlaneNormal);
			Fits = AddVertex(*Other, Cross) && AddVertex(*Own, Cross) && AddVertex(*Own, Vertices[i]);
		}
		PrevSide = Side;
	}
	if (!Fits)
	{
		Front->VertexCount = 0;
		Back->VertexCount = 0;
		return SP_Overflow;
	}
	Front->Fix();
	Back->Fix();
	if (Front->VertexCount < 3) return SP_Back;
	if (Back->VertexCount < 3) return SP_Front;
	return SP_Split;
}

INT FPoly::SplitWithNode(const UModel* Model, INT NodeIndex, FPoly* Front, FPoly* Back, INT VeryPrecise) const
{
	FVector PlaneBase, PlaneNormal;
	if (!Model || !Model->GetNodePointAndNormal(NodeIndex, PlaneBase, PlaneNormal)) return SP_Coplanar;
	return SplitWithPlane(PlaneBase, PlaneNormal, Front, Back, VeryPrecise);
}

// Sides go by the sign alone, with zero in front. Tolerant affects only whether a cut is needed:
// distances 5, 5 and -0.2 give SP_Front with it and a split without it. Once a cut is made,
// vertices near the plane get no special treatment.
INT FPoly::SplitWithPlaneFast(const FPlane& Plane, FPoly* Front, FPoly* Back, INT Tolerant) const
{
	const INT N = VertexCount < 0 ? 0 : (VertexCount > FPOLY_MAX_VERTICES ? FPOLY_MAX_VERTICES : VertexCount);
	ESide Sides[FPOLY_MAX_VERTICES];
	bool FrontPresent = false, BackPresent = false;
	for (INT i = 0; i < N; ++i)
	{
		const FLOAT Dist = Plane.PlaneDot(Vertices[i]);
		Sides[i] = Dist >= 0.f ? SIDE_Front : SIDE_Back;
		if (Tolerant)
		{
			if (Dist > FAST_SPLIT_TOLERANCE) FrontPresent = true;
			else if (Dist < -FAST_SPLIT_TOLERANCE) BackPresent = true;
		}
		else if (Sides[i] == SIDE_Front) FrontPresent = true;
		else BackPresent = true;
	}
	if (!FrontPresent) return BackPresent ? SP_Back : SP_Coplanar;
	if (!BackPresent) return SP_Front;
	if (!Front || !Back) return SP_Split;

	FPoly FrontPiece, BackPiece;
	FrontPiece.VertexCount = BackPiece.VertexCount = 0;
	INT Prev = N - 1;
	bool Fits = true;
	for (INT i = 0; i < N && Fits; Prev = i++)
	{
		FPoly& Own = Sides[i] == SIDE_Front ? FrontPiece : BackPiece;
		if (Sides[i] != Sides[Prev])
		{
			const FVector Cross = FLinePlaneIntersection(Vertices[Prev], Vertices[i], Plane);
			Fits = AddVertex(FrontPiece, Cross) && AddVertex(BackPiece, Cross);
		}
		Fits = Fits && AddVertex(Own, Vertices[i]);
	}
	if (!Fits)
	{
		Front->VertexCount = 0;
		Back->VertexCount = 0;
		return SP_Overflow;
	}
	for (FPoly* Out : {Front, Back})
	{
		const FPoly& Piece = Out == Front ? FrontPiece : BackPiece;
		for (INT i = 0; i < Piece.VertexCount; ++i) Out->Vertices[i] = Piece.Vertices[i];
		Out->VertexCount = Piece.VertexCount;
		Out->Base = Base;
		Out->Normal = Normal;
		Out->PolyFlags = PolyFlags;
	}
	return SP_Split;
}

// Keeps the part in front of the plane and returns its vertex count, or 0 if all of it lies
// behind; in that case the vertices are left as they were.
INT FPoly::Split(const FVector& InNormal, const FVector& InBase, INT NoOverflow, INT Tolerant)
{
	const FPlane Plane(InBase, InNormal);
	if (NoOverflow && VertexCount >= 14)
		return SplitWithPlaneFast(Plane, nullptr, nullptr, Tolerant) == SP_Back ? 0 : VertexCount;
	FPoly FrontPiece, BackPiece;
	const INT Result = SplitWithPlaneFast(Plane, &FrontPiece, &BackPiece, Tolerant);
	if (Result == SP_Back) return 0;
	// A cut that would pass the vertex limit leaves the polygon whole, as the
	// no-overflow mode does.
	if (Result == SP_Split)
	{
		for (INT i = 0; i < FrontPiece.VertexCount; ++i) Vertices[i] = FrontPiece.Vertices[i];
		VertexCount = FrontPiece.VertexCount;
		Base = FrontPiece.Base;
		Normal = FrontPiece.Normal;
		PolyFlags = FrontPiece.PolyFlags;
	}
	return VertexCount;
}

// Cuts along the line from vertex 0 to vertex Half, and both ends go to both pieces. With six
// vertices, this polygon keeps 0, 1, 2, 3 and Other gets 3, 4, 5, 0.
void FPoly::SplitInHalf(FPoly* Other)
{
	const INT N = VertexCount;
	const INT Half = N / 2;
	if (N < 3 || !Other) return;
	*Other = *this;
	Other->VertexCount = 0;
	for (INT i = Half; i < N; ++i) Other->Vertices[Other->VertexCount++] = Vertices[i];
	Other->Vertices[Other->VertexCount++] = Vertices[0];
	VertexCount = Half + 1;
	PolyFlags |= PF_EdCut;
	Other->PolyFlags |= PF_EdCut;
}

// Returns 1 if the cleaned polygon is convex and 0 if it collapsed or bends inward; a collapse
// also empties it. The first pass computes a normal for each side and drops zero-length sides. The
// second uses those normals to drop vertices on a straight line and to test the shape.
INT FPoly::RemoveCollinears()
{
	FVector SideNormals[FPOLY_MAX_VERTICES];
	for (INT i = 0; i < VertexCount;)
	{
		const INT Prev = i ? i - 1 : VertexCount - 1;
		SideNormals[i] = (Vertices[i] - Vertices[Prev]) ^ Normal;
		if (!SideNormals[i].Normalize())
		{
			RemoveVertexAt(*this, i);
			if (VertexCount < 3)
			{
				VertexCount = 0;
				return 0;
			}
			// The edge into the next vertex now starts at the previous one: measure the position again.
			continue;
		}
		++i;
	}
	for (INT i = 0; i < VertexCount;)
	{
		const INT Next = i + 1 < VertexCount ? i + 1 : 0;
		if (SideNormals[i].Equals(SideNormals[Next], SIDE_NORMAL_IDENTITY))
		{
			RemoveVertexAt(*this, i);
			for (INT j = i; j < VertexCount; ++j) SideNormals[j] = SideNormals[j + 1];
			if (VertexCount < 3)
			{
				VertexCount = 0;
				return 0;
			}
			continue;
		}
		// In a convex polygon no vertex lies beyond the plane of a side; one that is 0.25 or more
		// outside ends the test.
		const INT Result = SplitWithPlane(Vertices[i], SideNormals[i], nullptr, nullptr, 0);
		if (Result == SP_Front || Result == SP_Split) return 0;
		++i;
	}
	return 1;
}

// Needs a vertex of Test that is not behind this plane and a vertex of this polygon behind the
// plane of Test. Coplanar polygons never qualify.
INT FPoly::Faces(const FPoly& Test) const
{
	if (IsCoplanar(Test)) return 0;
	for (INT i = 0; i < Test.VertexCount; ++i)
	{
		if (IsBackfaced(Test.Vertices[i])) continue;
		for (INT j = 0; j < VertexCount; ++j)
			if (Test.IsBackfaced(Vertices[j])) return 1;
		return 0;
	}
	return 0;
}

INT FPoly::IsBackfaced(const FVector& Point) const
{
	return ((Point - Base) | Normal) < 0.f;
}

// The absolute value lets two polygons in one plane match even if they face opposite ways.
INT FPoly::IsCoplanar(const FPoly& Test) const
{
	return std::fabs((Base - Test.Base) | Normal) < COPLANAR_DISTANCE && std::fabs(Normal | Test.Normal) > COPLANAR_NORMAL;
}

INT FPoly::OnPlane(const FVector& Point) const
{
	return std::fabs(FPointPlaneDist(Point, Vertices[0], Normal)) < ON_PLANE_THRESHOLD;
}

// Tests the point against the sides only, not against the plane, and allows 0.1 beyond each. An
// empty polygon has no side to fail and gives 1.
INT FPoly::OnPoly(const FVector& Point) const
{
	for (INT i = 0; i < VertexCount; ++i)
	{
		const INT Prev = i ? i - 1 : VertexCount - 1;
		const FVector SideNormal = ((Vertices[i] - Vertices[Prev]) ^ Normal).SafeNormal();
		if (((Point - Vertices[i]) | SideNormal) > ON_PLANE_THRESHOLD) return 0;
	}
	return 1;
}

INT FPoly::DoesLineIntersect(const FVector& Start, const FVector& End, FVector* Intersect) const
{
	if (VertexCount <= 0) return 0;
	const FLOAT StartDist = FPointPlaneDist(Start, Vertices[0], Normal);
	const FLOAT EndDist = FPointPlaneDist(End, Vertices[0], Normal);
	if ((StartDist < 0.f && EndDist < 0.f) || (StartDist > 0.f && EndDist > 0.f)) return 0;
	const FVector Hit = FLinePlaneIntersection(Start, End, Vertices[0], Normal);
	// Written as soon as the plane is met, so it can be set even when the result is 0.
	if (Intersect) *Intersect = Hit;
	// A line that only touches the plane with an end is no hit. This also covers a line lying in
	// the plane, where the intersection comes back as Start.
	if (Hit == Start || Hit == End) return 0;
	return OnPoly(Hit);
}

// Points are moved about PreSubtract and then shifted by PostAdd, while the texture axes and the
// normal are directions and take neither offset. A negative Orientation reverses the vertex order,
// as a mirrored polygon would otherwise wind the wrong way round its normal.
void FPoly::Transform(const FModelCoords& Coords, const FVector& PreSubtract, const FVector& PostAdd, FLOAT Orientation)
{
	TextureU = TextureU.TransformVectorBy(Coords.VectorXform);
	TextureV = TextureV.TransformVectorBy(Coords.VectorXform);
	Base = (Base - PreSubtract).TransformVectorBy(Coords.PointXform) + PostAdd;
	for (INT i = 0; i < VertexCount; ++i)
		Vertices[i] = (Vertices[i] - PreSubtract).TransformVectorBy(Coords.PointXform) + PostAdd;
	if (Orientation < 0.f)
	{
		for (INT i = 0; i < VertexCount / 2; ++i)
		{
			const FVector Temp = Vertices[i];
			Vertices[i] = Vertices[VertexCount - 1 - i];
			Vertices[VertexCount - 1 - i] = Temp;
		}
	}
	Normal = Normal.TransformVectorBy(Coords.VectorXform).SafeNormal();
}

FVector FPoly::GetMaterialSize() const
{
	FLOAT Width = 0.f, Height = 0.f;
	FWorldHooks* Hooks = appGetWorldHooks();
	if (Material && Hooks && Hooks->GetMaterialSize(Material, Width, Height)) return FVector(Width, Height, 0.f);
	return FVector(256.f, 256.f, 0.f);
}

FBox FPoly::GetBox(const FVector& Offset) const
{
	FBox Box;
	for (INT i = 0; i < VertexCount; ++i) Box += Vertices[i] + Offset;
	return Box;
}

INT FPoly::InsertVertex(INT Position, const FVector& Point)
{
	if (VertexCount >= FPOLY_MAX_VERTICES || Position < 0 || Position > VertexCount) return 0;
	for (INT i = VertexCount; i > Position; --i) Vertices[i] = Vertices[i - 1];
	Vertices[Position] = Point;
	++VertexCount;
	return 1;
}

FArchive& operator<<(FArchive& Ar, FPoly& Poly)
{
	INT Count = Poly.VertexCount;
	Ar << AR_INDEX(Count);
	if (Ar.IsLoading())
	{
		// The count is checked before it reaches the polygon, since the loop below writes that
		// many entries into a fixed array.
		if (Count < 0 || Count > FPOLY_MAX_VERTICES)
		{
			Ar.SetError();
			Poly.VertexCount = 0;
			return Ar;
		}
		Poly.VertexCount = Count;
	}
	Ar << Poly.Base << Poly.Normal << Poly.TextureU << Poly.TextureV;
	for (INT i = 0; i < Poly.VertexCount; ++i) Ar << Poly.Vertices[i];
	Ar << Poly.PolyFlags;
	if (Ar.IsLoading()) Poly.PolyFlags &= ~static_cast<DWORD>(PF_RunTimeState);
	appSerializeActorRef(Ar, Poly.Actor);
	appSerializeMaterialRef(Ar, Poly.Material);
	Ar << Poly.ItemName;
	Ar << AR_INDEX(Poly.Link) << AR_INDEX(Poly.BrushPolygon);
	if (Ar.LicenseeVer() >= 40) Ar << Poly.PolyValue;
	else if (Ar.IsLoading()) Poly.PolyValue = 0;
	return Ar;
}
