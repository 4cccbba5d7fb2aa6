/*
 * Answers collision and bounds queries for an actor by treating it as an upright cylinder,
 * described afresh from the owner on each call. The point and line checks grow that cylinder by
 * the mover's extent, so a moving box reduces to a point, and return 1 for a miss and 0 for a hit
 * with its details in Result. When the owner cannot be described, the checks report a miss and the
 * bounds fall back to the stored box or sphere.
 */
#include "engine/World/Primitive.h"

#include "engine/World/WorldHooks.h"

#include "core/Base/OutputDevice.h"
#include "core/Base/Archive.h"
#include "core/Math/MathSerialization.h"
#include "core/Package/StaticClassRegistry.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(UPrimitive)

namespace
{
	const UBOOL InstalledPrimitive = appInstallStaticClassAccessor(TEXT("UPrimitive"), &UPrimitive::StaticClass);

	// Contact this far before the surface, so a mover never ends inside it.
	const FLOAT CYLINDER_HIT_BACKOFF = 0.001f;
	const FLOAT INWARD_MOTION = -0.1f;
	const FLOAT NO_HORIZONTAL_MOTION = 9.999999e-9f;

	UBOOL DescribeOwner(const AActor* Owner, FPrimitiveOwner& Out)
	{
		return appDescribePrimitiveOwner(const_cast<AActor*>(Owner), Out);
	}
}

UPrimitive::UPrimitive(EInternal X) : UObject(X), BoundingBox(), BoundingSphere()
{
}

UPrimitive::~UPrimitive()
{
	DestroyOnce();
}

void UPrimitive::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	Ar << BoundingBox << BoundingSphere;
}

UBOOL UPrimitive::PointCheck(FCheckResult& Result, AActor* Owner, const FVector& Location, const FVector& Extent, DWORD ExtraNodeFlags)
{
	(void)ExtraNodeFlags;
	FPrimitiveOwner O;
	if (!DescribeOwner(Owner, O)) return 1;
	const FLOAT DZ = O.Location.Z - Location.Z;
	const FLOAT DX = O.Location.X - Location.X;
	const FLOAT DY = O.Location.Y - Location.Y;
	const FLOAT ReachZ = Extent.Z + O.CollisionHeight;
	const FLOAT ReachXY = Extent.X + O.CollisionRadius;
	if (!(ReachZ * ReachZ > DZ * DZ && ReachXY * ReachXY > DX * DX + DY * DY)) return 1;

	Result.Actor = Owner;
	Result.Primitive = nullptr;
	Result.Normal = (Location - O.Location).SafeNormal();
	// Beyond 0.5 the direction from the centre is more than 30 degrees off the horizontal, and the
	// contact counts as a cap instead of the side.
	if (Result.Normal.Z < -0.5f || Result.Normal.Z > 0.5f)
	{
		// On a cap: the box rests on it, its centre level with the cap plus its own half height.
		const FLOAT Side = Result.Normal.Z > 0.f ? 1.f : -1.f;
		Result.Location = FVector(Location.X, Location.Y, O.Location.Z + Side * ReachZ);
	}
	else
	{
		const FVector Horizontal = FVector(Result.Normal.X, Result.Normal.Y, 0.f).SafeNormal();
		Result.Location = FVector(O.Location.X - Extent.X * Horizontal.X, O.Location.Y - Extent.X * Horizontal.Y, Location.Z);
	}
	return 0;
}

// Narrows the stretch T0 to T1 of the move, first by the caps and then by the round side; a hit
// remains only if the stretch is not empty. Result.Normal follows the latest entry and may be
// changed even on a miss.
UBOOL UPrimitive::LineCheck(FCheckResult& Result, AActor* Owner, const FVector& End, const FVector& Start, const FVector& Extent, DWORD ExtraNodeFlags)
{
	(void)ExtraNodeFlags;
	FPrimitiveOwner O;
	if (!DescribeOwner(Owner, O)) return 1;
	const FLOAT Rx = O.CollisionRadius + Extent.X;
	const FLOAT Ry = O.CollisionRadius + Extent.Y;
	const FLOAT Hz = O.CollisionHeight + Extent.Z;
	const FLOAT Top = O.Location.Z + Hz;
	const FLOAT Bottom = O.Location.Z - Hz;
	const FVector D = End - Start;

	if ((Start.X > O.Location.X + Rx && End.X > O.Location.X + Rx) || (Start.X < O.Location.X - Rx && End.X < O.Location.X - Rx)) return 1;
	if ((Start.Y > O.Location.Y + Ry && End.Y > O.Location.Y + Ry) || (Start.Y < O.Location.Y - Ry && End.Y < O.Location.Y - Ry)) return 1;
	if ((Start.Z > Top && End.Z > Top) || (Start.Z < Bottom && End.Z < Bottom)) return 1;

	FLOAT T0 = 0.f, T1 = 1.f;
	if (Start.Z > Top && Top > End.Z)
	{
		// Entry through the top: from Z 100 to 0 with Top at 50, T is (50 - 100) / -100 = 0.5.
		const FLOAT T = (Top - Start.Z) / D.Z;
		if (T > 0.f)
		{
			T0 = std::max(0.f, T);
			Result.Normal = FVector(0.f, 0.f, 1.f);
		}
	}
	else if (Start.Z < Top && Top < End.Z)
	{
		T1 = std::min(1.f, (Top - Start.Z) / D.Z);
	}
	if (Start.Z < Bottom && Bottom < End.Z)
	{
		const FLOAT T = (Bottom - Start.Z) / D.Z;
		if (T > T0)
		{
			T0 = std::max(T0, T);
			Result.Normal = FVector(0.f, 0.f, -1.f);
		}
	}
	else if (Start.Z > Bottom && Bottom > End.Z)
	{
		T1 = std::min(T1, (Bottom - Start.Z) / D.Z);
	}
	if (T0 >= T1) return 1;

	const FVector P = Start - O.Location;
	const FLOAT A = D.X * D.X + D.Y * D.Y;
	const FLOAT HalfB = P.X * D.X + P.Y * D.Y;
	const FLOAT B = 2.f * HalfB;
	const FLOAT C = P.X * P.X + P.Y * P.Y - Rx * Rx;
	const FLOAT Disc = B * B - 4.f * A * C;

	if (C < 1.f && Bottom < Start.Z && Start.Z < Top)
	{
		// A mover that starts inside or just touching is stopped at once only if it heads inward,
		// so it can still slide along or leave.
		if (!(HalfB < INWARD_MOTION)) return 1;
		Result.Location = Start;
		Result.Time = 0.f;
		Result.Normal = FVector(P.X, P.Y, 0.f).SafeNormal();
		Result.Actor = Owner;
		Result.Primitive = nullptr;
		Result.Material = O.FirstMaterial;
		return 0;
	}
	if (Disc < 0.f) return 1;
	// A vertical move would divide by almost zero below. Its distance from the axis does not
	// change, so it hits only if it starts within the radius.
	if (A < NO_HORIZONTAL_MOTION)
	{
		if (C > 0.f) return 1;
	}
	else
	{
		const FLOAT Root = std::sqrt(Disc);
		// The roots of A*T*T + B*T + C tell where the line leaves and enters the circle. With
		// radius 10, a start at X -30 and a move of 40 through the axis, A is 1600, B -2400 and C
		// 800, so Entry is 0.5 and the far root 1.
		const FLOAT Exit = std::min(T1, (Root - B) / (2.f * A));
		const FLOAT Entry = -(B + Root) / (2.f * A);
		if (T0 < Entry)
		{
			T0 = Entry;
			const FVector Offset = (Start + D * Entry) - O.Location;
			Result.Normal = FVector(Offset.X, Offset.Y, 0.f).SafeNormal();
		}
		if (T0 >= Exit) return 1;
	}
	// The backoff is a fraction of the move, not a length: on a move of 1000 units it is one unit.
	Result.Time = std::clamp(T0 - CYLINDER_HIT_BACKOFF, 0.f, 1.f);
	Result.Actor = Owner;
	Result.Primitive = nullptr;
	Result.Location = Start + D * Result.Time;
	return 0;
}

// The owner's box is centred on the origin with one unit of margin, while GetCollisionBoundingBox
// places it at the owner's location.
FBox UPrimitive::GetRenderBoundingBox(const AActor* Owner)
{
	FPrimitiveOwner O;
	if (!DescribeOwner(Owner, O)) return BoundingBox;
	const FVector Reach(O.CollisionRadius + 1.f, O.CollisionRadius + 1.f, O.CollisionHeight + 1.f);
	return FBox(-Reach, Reach);
}

FSphere UPrimitive::GetRenderBoundingSphere(const AActor* Owner)
{
	FPrimitiveOwner O;
	if (!DescribeOwner(Owner, O)) return BoundingSphere;
	// Reaches the rim of a cap: radius 3 and half height 4 give 5.
	return FSphere(FVector(0.f, 0.f, 0.f), std::sqrt(O.CollisionRadius * O.CollisionRadius + O.CollisionHeight * O.CollisionHeight));
}

FBox UPrimitive::GetCollisionBoundingBox(const AActor* Owner) const
{
	FPrimitiveOwner O;
	if (!DescribeOwner(Owner, O)) return BoundingBox;
	const FVector Reach(O.CollisionRadius + 1.f, O.CollisionRadius + 1.f, O.CollisionHeight + 1.f);
	return FBox(O.Location - Reach, O.Location + Reach);
}

FVector UPrimitive::GetEncroachExtent(AActor* Owner)
{
	FPrimitiveOwner O;
	DescribeOwner(Owner, O);
	return FVector(O.CollisionRadius, O.CollisionRadius, O.CollisionHeight);
}

FVector UPrimitive::GetEncroachCenter(AActor* Owner)
{
	FPrimitiveOwner O;
	DescribeOwner(Owner, O);
	return O.Location;
}
