// UProjectorPrimitive: the collision primitive of every projector, one shared
// object whose point and line checks test against the projector's frustum, so
// that projectors are picked and traced as volumes.
#pragma once

#include "engine/World/Primitive.h"

class UProjectorPrimitive : public UPrimitive
{
	DECLARE_CLASS(UProjectorPrimitive, UPrimitive, 0, Engine)

	// The one primitive, made in the transient package on first use, and made again after it is destroyed.
	static UProjectorPrimitive* GetShared();

	void Destroy() override;
	// The owner is read as a projector; any other owner is never hit.
	UBOOL PointCheck(FCheckResult& Result, AActor* Owner, const FVector& Location, const FVector& Extent, DWORD ExtraNodeFlags) override;
	UBOOL LineCheck(FCheckResult& Result, AActor* Owner, const FVector& End, const FVector& Start, const FVector& Extent, DWORD ExtraNodeFlags) override;
	FBox GetCollisionBoundingBox(const AActor* Owner) const override;
	FVector GetEncroachExtent(AActor* Owner) override;
	FVector GetEncroachCenter(AActor* Owner) override;
};
