// The outlines of a soft body's collision primitives and marked particles,
// and the hit records that make each primitive pickable.
#include "physics/SoftBody/SoftBody.h"
#include "physics/SoftBody/SoftBodyHitProxies.h"

#include "core/Base/CharFunctions.h"
#include "core/Math/Color.h"
#include "core/Math/MathFunctions.h"
#include "engine/Canvas/LineBatcher.h"
#include "engine/Client/UnViewport.h"

#include <cmath>

// Matches this record's own Name, ignoring case, as well as whatever HHitProxy::IsA accepts. A
// null name matches nothing, because the test stops before either comparison.
UBOOL HSBPrimitive::IsA(const TCHAR* InName) const
{
	return InName && (appStricmp(InName, Name) == 0 || HHitProxy::IsA(InName));
}

namespace
{
	const FColor PlaneColour(255, 100, 76, 255), BoxColour(200, 255, 76, 255), SphereColour(200, 76, 255, 255);
	const FColor SelectedColour(255, 0, 0, 255), MarkerColour(255, 128, 64, 255);
	const FLOAT MarkerSize = 5.f;
	const INT SphereSegments = 8;

	// Holds a primitive's record on a hit-testing viewport while its lines are drawn; the lines
	// are flushed before the record goes, so the hits they make carry it.
	template <class TProxy>
	class FPrimitiveHitScope
	{
	public:
		FPrimitiveHitScope(UViewport* InViewport, FLineBatcher& InLines, UESoftBody* Body, INT Index) : Lines(InLines)
		{
			if (!InViewport || !InViewport->HitTesting) return;
			// Lines batched before this primitive are flushed before the push, or they would be
			// drawn under its record and pick the wrong thing.
			Lines.Flush();
			const TProxy Record(Body, Index);
			InViewport->PushHit(reinterpret_cast<const BYTE*>(&Record), static_cast<INT>(sizeof(Record)));
			Viewport = InViewport;
		}
		~FPrimitiveHitScope()
		{
			// Viewport is set only once a record has been pushed, so a scope that pushed nothing
			// pops nothing.
			if (!Viewport) return;
			Lines.Flush();
			Viewport->PopHit(0);
		}
		// A copy would pop the same record a second time.
		FPrimitiveHitScope(const FPrimitiveHitScope&) = delete;
		FPrimitiveHitScope& operator=(const FPrimitiveHitScope&) = delete;

	private:
		FLineBatcher& Lines;
		UViewport* Viewport = nullptr;
	};

	void DrawBoxLines(FLineBatcher& Lines, const FBox& Box, FColor Colour)
	{
		const FVector& A = Box.Min;
		const FVector& B = Box.Max;
		// Corners 0 to 3 go round the face at Box.Min.Z and 4 to 7 go round the other in the same
		// order, so C[i] and C[4 + i] differ in Z alone.
		const FVector C[8] = {
			FVector(A.X, A.Y, A.Z), FVector(B.X, A.Y, A.Z), FVector(B.X, B.Y, A.Z), FVector(A.X, B.Y, A.Z),
			FVector(A.X, A.Y, B.Z), FVector(B.X, A.Y, B.Z), FVector(B.X, B.Y, B.Z), FVector(A.X, B.Y, B.Z),
		};
		// Each turn draws one edge of either face and one upright, 12 edges in all. The modulo
		// closes the loops: at i = 3 corner 3 joins corner 0.
		for (INT i = 0; i < 4; ++i)
		{
			Lines.DrawLine(C[i], C[(i + 1) % 4], Colour);
			Lines.DrawLine(C[4 + i], C[4 + (i + 1) % 4], Colour);
			Lines.DrawLine(C[i], C[4 + i], Colour);
		}
	}

	// Three great circles, about X, Y and Z, of SphereSegments lines each.
	void DrawSphereLines(FLineBatcher& Lines, const FSphere& Sphere, FColor Colour)
	{
		constexpr DOUBLE FullTurn = 6.283185307179586;
		const FVector Axes[3][2] = {
			{FVector(1, 0, 0), FVector(0, 1, 0)}, {FVector(1, 0, 0), FVector(0, 0, 1)}, {FVector(0, 1, 0), FVector(0, 0, 1)}};
		for (const auto& Pair : Axes)
		{
			// Steps are 45 degrees with 8 segments: point 2 lies at Center + Pair[1] * W, and
			// point 8 comes back to point 0 but for rounding.
			auto Point = [&](INT i)
			{
				const FLOAT Angle = static_cast<FLOAT>(FullTurn * i / SphereSegments);
				return Sphere.Center + (Pair[0] * std::cos(Angle) + Pair[1] * std::sin(Angle)) * Sphere.W;
			};
			for (INT i = 0; i < SphereSegments; ++i) Lines.DrawLine(Point(i), Point(i + 1), Colour);
		}
	}
}

// A null Viewport is allowed: the lines are then drawn without hit records.
void UESoftBody::DrawOutlines(FRenderInterface* RI, DWORD ShowFlags, UViewport* Viewport)
{
	if (!RI || !(ShowFlags & SBSHOW_Outlines)) return;
	FLineBatcher Lines(RI);
	// The kind is compared as well as the index, since box 0 and sphere 0 share an index. Planes
	// are kind 1, boxes 2 and spheres 3.
	auto Colour = [this](INT Kind, INT Index, FColor Normal) { return SelectedProxyKind == Kind && SelectedProxy == Index ? SelectedColour : Normal; };

	for (INT i = 0; i < CollisionPlanes.Num(); ++i)
	{
		const FPrimitiveHitScope<HSBPlane> Scope(Viewport, Lines, this, i);
		const FPlane& P = CollisionPlanes(i);
		const FVector N(P.X, P.Y, P.Z);
		// With a unit normal this is the point of the plane nearest the origin.
		const FVector C = N * P.W;
		// A normal close to the Z axis would give a cross product near zero, so X is used there.
		// For N = (0, 0, 1), U is (0, 1, 0) and V is (1, 0, 0).
		const FVector U = (std::fabs(N.Z) < 0.99f ? N ^ FVector(0, 0, 1) : N ^ FVector(1, 0, 0)).SafeNormal();
		const FVector V = (U ^ N).SafeNormal();
		const FColor Col = Colour(1, i, PlaneColour);
		Lines.DrawLine(C, C + N * 16.f, Col);
		// The corners go round the square, so neighbours in the array share an edge 128 units
		// long.
		const FVector Corners[4] = {C + U * 64.f + V * 64.f, C - U * 64.f + V * 64.f, C - U * 64.f - V * 64.f, C + U * 64.f - V * 64.f};
		for (INT k = 0; k < 4; ++k) Lines.DrawLine(Corners[k], Corners[(k + 1) % 4], Col);
	}
	for (INT i = 0; i < CollisionBoxes.Num(); ++i)
	{
		const FPrimitiveHitScope<HSBBox> Scope(Viewport, Lines, this, i);
		DrawBoxLines(Lines, CollisionBoxes(i), Colour(2, i, BoxColour));
	}
	for (INT i = 0; i < CollisionSpheres.Num(); ++i)
	{
		const FPrimitiveHitScope<HSBSphere> Scope(Viewport, Lines, this, i);
		DrawSphereLines(Lines, CollisionSpheres(i), Colour(3, i, SphereColour));
	}
	// The engine has no point batch: a marker is three crossing lines of the point's size.
	const FLOAT H = MarkerSize * 0.5f;
	// No hit scope is open here, so the markers do not carry the record of any primitive.
	for (INT i = 0; i < Particles.Num(); ++i)
	{
		if (!(Particles(i).Flags & SBP_Marked)) continue;
		const FVector& P = Particles(i).Position;
		Lines.DrawLine(P - FVector(H, 0, 0), P + FVector(H, 0, 0), MarkerColour);
		Lines.DrawLine(P - FVector(0, H, 0), P + FVector(0, H, 0), MarkerColour);
		Lines.DrawLine(P - FVector(0, 0, H), P + FVector(0, 0, H), MarkerColour);
	}
}
