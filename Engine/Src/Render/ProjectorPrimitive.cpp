/*
 * Answers collision queries against a projector's frustum on behalf of the owning actor, so one
 * shared primitive can serve every projector. The checks return 0 for a hit and 1 for a miss, and
 * an owner that is not a projector is a miss. A point is inside when its distance to all six
 * planes is not negative, which means the plane normals face inward. A query box is handled by
 * moving the planes outward by the box's reach and then testing only its centre.
 */
#include "engine/Render/ProjectorPrimitive.h"
#include "engine/Render/Projector.h"

#include "core/Math/GlobalMath.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"

#include <cmath>

IMPLEMENT_CLASS(UProjectorPrimitive)

namespace
{
	const UBOOL GProjectorPrimitiveInstalled =
		appInstallStaticClassAccessor(TEXT("UProjectorPrimitive"), &UProjectorPrimitive::StaticClass);

	UProjectorPrimitive* GSharedProjectorPrimitive = nullptr;

	// How far a box of half size Extent reaches along Normal.
	FLOAT ExtentSupport(const FVector& Extent, const FVector& Normal)
	{
		// Half size (10, 20, 30) along normal (0.6, 0.8, 0) reaches 6 + 16 + 0 = 22.
		return std::fabs(Extent.X * Normal.X) + std::fabs(Extent.Y * Normal.Y) + std::fabs(Extent.Z * Normal.Z);
	}

	const AProjector* AsProjector(const AActor* Owner)
	{
		return Owner && Owner->IsA(AProjector::StaticClass()) ? static_cast<const AProjector*>(Owner) : nullptr;
	}

	// The frustum grown by Extent: each plane moved outward by the box's reach along its normal,
	// through a corner that lies on it.
	void ExpandedPlanes(const AProjector& P, const FVector& Extent, FPlane Out[6])
	{
		for (INT i = 0; i < 6; ++i)
		{
			const FPlane& Plane = P.FrustumPlanes[i];
			const FVector Normal(Plane.X, Plane.Y, Plane.Z);
			// Planes 0 and 1 share vertex 0, planes 2 to 4 use vertices 1 to 3, and plane 5 uses
			// vertex 4. This ties the code to the order in which the projector fills both arrays.
			const FVector& Corner = i <= 1 ? P.FrustumVertices[0] : i <= 4 ? P.FrustumVertices[i - 1] : P.FrustumVertices[4];
			Out[i] = FPlane(Corner - Normal * ExtentSupport(Extent, Normal), Normal);
		}
	}

	// Except names a plane to leave out, and the default -1 tests all six.
	UBOOL InsideAll(const FPlane Planes[6], const FVector& Point, INT Except = -1)
	{
		for (INT i = 0; i < 6; ++i)
			if (i != Except && Planes[i].PlaneDot(Point) < 0.f) return 0;
		return 1;
	}
}

UProjectorPrimitive* UProjectorPrimitive::GetShared()
{
	if (!GSharedProjectorPrimitive)
		GSharedProjectorPrimitive = ::ConstructObject<UProjectorPrimitive>(UProjectorPrimitive::StaticClass(), GTransientPackage);
	return GSharedProjectorPrimitive;
}

void UProjectorPrimitive::Destroy()
{
	// Clearing the pointer lets GetShared build a new primitive instead of returning a destroyed
	// one.
	if (GSharedProjectorPrimitive == this) GSharedProjectorPrimitive = nullptr;
	UPrimitive::Destroy();
}

UBOOL UProjectorPrimitive::PointCheck(FCheckResult& Result, AActor* Owner, const FVector& Location, const FVector& Extent, DWORD ExtraNodeFlags)
{
	(void)ExtraNodeFlags;
	const AProjector* P = AsProjector(Owner);
	if (!P) return 1;
	// Same test as against the expanded planes, but without building them: the box is outside once
	// its centre lies further behind a plane than the box reaches.
	for (const FPlane& Plane : P->FrustumPlanes)
		if (-ExtentSupport(Extent, Plane) > Plane.PlaneDot(Location)) return 1;
	Result.Actor = Owner;
	Result.Location = Location;
	// The normal is the X axis of the projector's rotation, not that of the nearest frustum plane.
	Result.Normal = (GMath.IdentityCoords / P->Rotation).XAxis;
	return 0;
}

UBOOL UProjectorPrimitive::LineCheck(FCheckResult& Result, AActor* Owner, const FVector& End, const FVector& Start, const FVector& Extent,
	DWORD ExtraNodeFlags)
{
	(void)ExtraNodeFlags;
	const AProjector* P = AsProjector(Owner);
	if (!P) return 1;
	FPlane Planes[6];
	ExpandedPlanes(*P, Extent, Planes);
	// A segment wholly inside crosses no plane within its length, so it is reported as a hit at
	// its start with time 0.
	if (InsideAll(Planes, Start) && InsideAll(Planes, End))
	{
		Result.Actor = Owner;
		Result.Location = Start;
		Result.Normal = (Start - End).SafeNormal();
		Result.Time = 0.f;
		Result.Primitive = nullptr;
		return 0;
	}
	const FVector D = End - Start;
	const FLOAT Length2 = D.SizeSquared();
	UBOOL Found = 0;
	FLOAT Nearest = 0.f;
	FVector Hit(0.f, 0.f, 0.f);
	for (INT i = 0; i < 6; ++i)
	{
		const FLOAT Along = Planes[i] | D;
		// Skips planes the line runs parallel to, which would divide by almost zero below. A NaN
		// is skipped too.
		if (!(std::fabs(Along) > 0.0001f)) continue;
		// Along is the change in plane distance over the whole segment: from -10 to 30 it is 40,
		// so the crossing lies at 10 / 40 = 0.25 of the way.
		const FVector Crossing = Start + D * (-Planes[i].PlaneDot(Start) / Along);
		const FLOAT Ahead = (Crossing - Start) | D;
		// Plane i is left out because rounding can put the crossing slightly behind the plane it
		// was computed on.
		if (Ahead < 0.f || !InsideAll(Planes, Crossing, i)) continue;
		if (!Found || Ahead < Nearest)
		{
			Found = 1;
			Nearest = Ahead;
			Hit = Crossing;
		}
	}
	if (!Found || !(Length2 > 0.f)) return 1;
	Result.Actor = Owner;
	Result.Location = Hit;
	// Nearest is the fraction along the line times the squared length, so this division gives the
	// fraction back.
	Result.Time = Nearest / Length2;
	Result.Primitive = nullptr;
	return 0;
}

FBox UProjectorPrimitive::GetCollisionBoundingBox(const AActor* Owner) const
{
	const AProjector* P = AsProjector(Owner);
	return P ? P->FrustumBox : FBox();
}

FVector UProjectorPrimitive::GetEncroachExtent(AActor* Owner)
{
	const FBox Box = GetCollisionBoundingBox(Owner);
	return (Box.Max - Box.Min) * 0.5f;
}

FVector UProjectorPrimitive::GetEncroachCenter(AActor* Owner)
{
	return GetCollisionBoundingBox(Owner).GetCenter();
}
