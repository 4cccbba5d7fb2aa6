/*
 * Streams, empties and reports the bounds of a convex volume kept as polygon faces, planes and a
 * ready-made box. Serialize fixes the stored order: base data, faces, planes, box.
 */
#include "engine/World/ConvexVolume.h"

#include "WorldArchive.h"

#include "core/Base/OutputDevice.h"
#include "core/Base/Archive.h"
#include "core/Math/MathSerialization.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UConvexVolume)

namespace
{
	const UBOOL InstalledConvexVolume = appInstallStaticClassAccessor(TEXT("UConvexVolume"), &UConvexVolume::StaticClass);

	void SerializeFace(FArchive& Ar, FConvexVolumeFace& Face)
	{
		Ar << Face.Plane;
		SerializeVectorArray(Ar, Face.Polygon);
	}
}

UConvexVolume::UConvexVolume(EInternal X) : UPrimitive(X), VolumeBox()
{
}

UConvexVolume::~UConvexVolume()
{
	DestroyOnce();
}

void UConvexVolume::Destroy()
{
	Planes.Empty();
	for (INT i = 0; i < Faces.Num(); ++i) Faces(i).Polygon.Empty();
	Faces.Empty();
	UPrimitive::Destroy();
}

void UConvexVolume::Serialize(FArchive& Ar)
{
	UPrimitive::Serialize(Ar);
	// A face is at least its plane and an empty point count.
	SerializeRecordArray(Ar, Faces, 17, SerializeFace);
	// The 16 is the smallest size of one record: four 32-bit floats.
	SerializeRecordArray(Ar, Planes, 16, [](FArchive& A, FPlane& P) { A << P; });
	Ar << VolumeBox;
}

FBox UConvexVolume::GetRenderBoundingBox(const AActor* Owner)
{
	(void)Owner;
	// The box is the stored one; it is not recomputed from the faces.
	return VolumeBox;
}
