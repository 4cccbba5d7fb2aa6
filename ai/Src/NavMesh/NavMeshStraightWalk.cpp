// The straight-line walk test: before an NPC searches a corridor it asks
// whether it can simply walk straight to its target.
#include "ai/NavMesh/NavMesh.h"

#include "core/Math/Box.h"
#include "core/Math/Geometry.h"

#include <algorithm>

namespace
{
	constexpr FLOAT WalkEyeRise = 90.f;

	// Places P on the mesh: the triangle below it, else 2 units inside the nearest one.
	INT PlaceOnMesh(const UENavMesh& Mesh, FName MaskName, FVector& P, INT Hint, UBOOL bNearest)
	{
		INT Triangle = -1;
		FVector Placed;
		if (Mesh.FindTriangle(MaskName, P, Triangle, Placed, Hint, 1, 0, NAV_EXCLUDE_USUAL))
		{
			P = Placed;
			return Triangle;
		}
		if (!bNearest) return -1;
		if (!Mesh.FindNearestTriangle(MaskName, P, Triangle, &Placed, NAV_EXCLUDE_USUAL, -1, 0, 0)) return -1;
		P = Placed;
		return Triangle;
	}
}

INT UENavMesh::FindPath(FName MaskName, const FVector& InTarget, const FVector& InStart, FVector EyePoint, INT ClearBorder,
	INT TargetHint, INT StartHint) const
{
	FVector Start = InStart, Target = InTarget;
	// A mesh without any usable triangle has no start to walk from.
	const INT StartTriangle = PlaceOnMesh(*this, MaskName, Start, StartHint, 1);
	if (StartTriangle < 0) return 0;
	if (Triangles(StartTriangle).Flags & (0x4 | NTF_NoStraightLine)) return 0;
	if (ClearBorder) PushOffBorder(MaskName, Start, -1);
	if (PlaceOnMesh(*this, MaskName, Target, TargetHint, 0) < 0) return 0;

	FVector D = Target - Start;
	D.Z = 0.f;
	D = D.SafeNormal();
	if (EyePoint.IsZero()) EyePoint = Start + FVector(0.f, 0.f, WalkEyeRise);
	const FVector RaisedTarget = Target + FVector(0.f, 0.f, EyePoint.Z - Start.Z);
	if (!SegmentHitsMesh(EyePoint, RaisedTarget)) return 0;

	const FBox Query(FVector(std::min(Start.X, Target.X), std::min(Start.Y, Target.Y), std::min(Start.Z, Target.Z) - WalkEyeRise),
		FVector(std::max(Start.X, Target.X), std::max(Start.Y, Target.Y), std::max(Start.Z, Target.Z) + WalkEyeRise));
	const FVector FlatStart(Start.X, Start.Y, 0.f), FlatTarget(Target.X, Target.Y, 0.f);
	for (INT i = 0; i + 1 < BlockingEdges.Num(); i += 2)
	{
		const INT A = BlockingEdges(i), B = BlockingEdges(i + 1);
		if (A < 0 || B < 0 || A >= Vertices.Num() || B >= Vertices.Num()) continue;
		const FVector& VA = Vertices(A);
		const FVector& VB = Vertices(B);
		const FBox EdgeBox(FVector(std::min(VA.X, VB.X), std::min(VA.Y, VB.Y), std::min(VA.Z, VB.Z)),
			FVector(std::max(VA.X, VB.X), std::max(VA.Y, VB.Y), std::max(VA.Z, VB.Z)));
		if (!EdgeBox.Intersect(Query)) continue;
		FVector Hit;
		if (!appSegmentsIntersect(FlatStart, FlatTarget, FVector(VA.X, VA.Y, 0.f), FVector(VB.X, VB.Y, 0.f), Hit)) continue;
		if ((FVector(Hit.X, Hit.Y, 0.f) - FlatTarget).Size2D() >= 1.f) return 0;
		// Crossing right at the target: fine when just short of it lies on the mesh.
		FVector Back = FVector(Hit.X, Hit.Y, 0.f) - D;
		Back.Z = Target.Z + 10.f;
		INT Below = -1;
		FVector Dropped;
		if (!FindTriangle(MaskName, Back, Below, Dropped, -1, 1, 0, NAV_EXCLUDE_USUAL)) return 0;
	}
	return 1;
}
