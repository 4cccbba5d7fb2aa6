// UPrimitive: the base of everything an actor can collide with or draw. It
// keeps a bounding box and sphere; its own checks treat the owner actor as an
// upright collision cylinder (how actors without a mesh or model collide).
#pragma once

#include "core/Object/UnClass.h"
#include "core/Math/Box.h"
#include "core/Math/Plane.h"
#include "core/Math/CheckResult.h"

class AActor;
struct FActorDrawArgs;
struct FDynamicActor;

class UPrimitive : public UObject
{
	DECLARE_BASE_CLASS(UPrimitive, UObject, 0, Engine)

	FBox BoundingBox;
	FSphere BoundingSphere;

	explicit UPrimitive(EInternal X);
	~UPrimitive() override;

	void Serialize(FArchive& Ar) override;

	// 0 when a box of half size Extent at Location touches the primitive (Result filled), 1 when not.
	virtual UBOOL PointCheck(FCheckResult& Result, AActor* Owner, const FVector& Location, const FVector& Extent, DWORD ExtraNodeFlags);
	// 0 on a hit of the box swept from Start to End (Result filled), 1 when it misses.
	virtual UBOOL LineCheck(FCheckResult& Result, AActor* Owner, const FVector& End, const FVector& Start, const FVector& Extent, DWORD ExtraNodeFlags);
	virtual FBox GetRenderBoundingBox(const AActor* Owner);
	virtual FSphere GetRenderBoundingSphere(const AActor* Owner);
	virtual FBox GetCollisionBoundingBox(const AActor* Owner) const;
	virtual void Illuminate(AActor* Owner, UBOOL ChangedOnly) { (void)Owner; (void)ChangedOnly; }
	virtual FVector GetEncroachExtent(AActor* Owner);
	virtual FVector GetEncroachCenter(AActor* Owner);
	// The scene's draw of an actor whose draw type the record does not dispatch itself: a primitive
	// that builds its own mesh (a rope, a soft body) draws it here; the others draw nothing.
	virtual void RenderForActor(FDynamicActor& Record, const FActorDrawArgs& Args) { (void)Record; (void)Args; }
};
