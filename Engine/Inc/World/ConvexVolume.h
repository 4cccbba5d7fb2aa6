// UConvexVolume: a primitive made of a convex set of faces, drawn within its
// own stored box and colliding as its owner's cylinder.
#pragma once

#include "engine/World/Primitive.h"

#include "core/Base/DynamicArray.h"

struct FConvexVolumeFace
{
	FPlane Plane;
	TArray<FVector> Polygon;
};
GH_ARRAY_TAG(FConvexVolumeFace, "FArray::FConvexVolumeFace");

class UConvexVolume : public UPrimitive
{
	DECLARE_BASE_CLASS(UConvexVolume, UPrimitive, 0, Engine)

	TArray<FConvexVolumeFace> Faces;
	TArray<FPlane> Planes;
	FBox VolumeBox;

	explicit UConvexVolume(EInternal X);
	~UConvexVolume() override;

	void Destroy() override;
	void Serialize(FArchive& Ar) override;
	// The stored volume box, whatever the owner.
	FBox GetRenderBoundingBox(const AActor* Owner) override;
};
