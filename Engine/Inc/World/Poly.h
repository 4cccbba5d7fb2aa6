// FPoly: the editable convex polygon of world geometry (at most 16 vertices)
// with its plane, texture axes and flags, and the plane helpers shared with
// the rest of the world code.
#pragma once

#include "core/Math/Vector.h"
#include "core/Math/Plane.h"
#include "core/Math/Coords.h"
#include "core/Math/Box.h"
#include "core/Base/Names.h"

class AActor;
class UMaterial;
class UModel;
class FArchive;

enum { FPOLY_MAX_VERTICES = 16 };

// Polygon flags that the polygon code itself sets or clears.
enum EPolyFlags : DWORD
{
	PF_Invisible = 0x00000001,   // also: no physics geometry
	PF_PhysicsFlagged = 0x02000000,
	PF_RunTimeState = 0x10000000, // never kept by a load
	PF_EdCut = 0x80000000,       // a piece produced by cutting
};

// Results of the splits.
enum ESplitResult
{
	SP_Overflow = -1, // a piece would pass the vertex limit: both outputs are emptied
	SP_Coplanar = 0,
	SP_Front = 1,
	SP_Back = 2,
	SP_Split = 3,
};

// A pair of coordinate systems: one for points, one for vectors.
struct FModelCoords
{
	FCoords PointXform;
	FCoords VectorXform;
};

class FPoly
{
public:
	FVector Base;
	FVector Normal;
	FVector TextureU;
	FVector TextureV;
	FVector Vertices[FPOLY_MAX_VERTICES];
	DWORD PolyFlags = 0;
	AActor* Actor = nullptr;
	UMaterial* Material = nullptr;
	FName ItemName;
	INT VertexCount = 0;
	INT Link = INDEX_NONE;
	INT BrushPolygon = INDEX_NONE;
	INT AuxIndex = INDEX_NONE; // not stored
	DWORD CornerValues[3] = {0, 0, 0};
	DWORD PolyValue = 0;

	void Init();
	void Reverse();
	INT Fix();
	// Twice the geometric area (the fan's cross-product lengths).
	FLOAT Area() const;
	// 0 on success, 1 when the normal is degenerate (the sum stays in Normal).
	INT CalcNormal();
	INT Finalize(INT NoError);

	INT SplitWithPlane(const FVector& PlaneBase, const FVector& PlaneNormal, FPoly* Front, FPoly* Back, INT VeryPrecise) const;
	INT SplitWithNode(const UModel* Model, INT NodeIndex, FPoly* Front, FPoly* Back, INT VeryPrecise) const;
	INT SplitWithPlaneFast(const FPlane& Plane, FPoly* Front, FPoly* Back, INT Tolerant) const;
	// Keeps the front part; returns the vertex count, 0 when nothing is left.
	INT Split(const FVector& InNormal, const FVector& InBase, INT NoOverflow, INT Tolerant);
	void SplitInHalf(FPoly* Other);
	INT RemoveCollinears();

	INT Faces(const FPoly& Test) const;
	INT IsBackfaced(const FVector& Point) const;
	INT IsCoplanar(const FPoly& Test) const;
	INT OnPlane(const FVector& Point) const;
	INT OnPoly(const FVector& Point) const;
	INT DoesLineIntersect(const FVector& Start, const FVector& End, FVector* Intersect) const;

	void Transform(const FModelCoords& Coords, const FVector& PreSubtract, const FVector& PostAdd, FLOAT Orientation);
	FVector GetMaterialSize() const;
	FBox GetBox(const FVector& Offset) const;
	// Inserts before Position; 0 (nothing changed) when the polygon is full or Position is out of range.
	INT InsertVertex(INT Position, const FVector& Point);

	// The stored form of one polygon; a load refuses a vertex count outside 0..16.
	friend FArchive& operator<<(FArchive& Ar, FPoly& Poly);
};

// Every coordinate difference strictly between -0.002 and 0.002.
UBOOL FPointsAreSame(const FVector& P, const FVector& Q);
inline FLOAT FPointPlaneDist(const FVector& Point, const FVector& PlaneBase, const FVector& PlaneNormal)
{
	return (Point - PlaneBase) | PlaneNormal;
}
// Where the line through P1 and P2 meets the plane. A line parallel to the
// plane has no such point: the answer is then P1.
FVector FLinePlaneIntersection(const FVector& P1, const FVector& P2, const FVector& PlaneBase, const FVector& PlaneNormal);
FVector FLinePlaneIntersection(const FVector& P1, const FVector& P2, const FPlane& Plane);
