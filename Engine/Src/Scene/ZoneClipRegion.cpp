/*
 * Decides whether a shape can be seen in a zone, using two linked lists of plane volumes: views
 * that let it in and occluders that hide it. The Add functions push links onto the caller's chunk
 * stack, and the sphere and box tests walk both lists through RegionSees. Reset only forgets the
 * lists, so it has to come before the stack's memory is reused.
 */
#include "engine/Scene/ZoneClipRegion.h"

#include "engine/Scene/Frustum.h"
#include "core/Base/ChunkStack.h"

#include <new>

namespace
{
	UBOOL PushLink(FChunkStack& Stack, FVolumeLink*& Head, FPlaneVolume* Volume)
	{
		// Refusing null here lets the walks use each link's Volume without a check.
		if (!Volume) return 0;
		void* Memory = Stack.PushBytes(sizeof(FVolumeLink));
		if (!Memory) return 0;
		FVolumeLink* Link = new (Memory) FVolumeLink;
		Link->Volume = Volume;
		Link->Next = Head;
		Head = Link;
		return 1;
	}

	// Both tests follow one rule; Test is the shape's test against a volume.
	template <typename TTest> UBOOL RegionSees(const FVolumeLink* Views, const FVolumeLink* Occluders, TTest Test)
	{
		for (const FVolumeLink* V = Views; V; V = V->Next)
		{
			if (Test(*V->Volume) == VT_Outside) continue;
			// One occluder must contain the whole shape: two that each cover half hide nothing.
			// The answer holds for the other views too, as occluders do not depend on them.
			for (const FVolumeLink* O = Occluders; O; O = O->Next)
				if (Test(*O->Volume) == VT_Inside) return 0;
			return 1;
		}
		return 0;
	}
}

UBOOL FZoneClipRegion::IsFrustumVisible(const FFrustum& Frustum) const
{
	for (const FVolumeLink* V = ViewVolumes; V; V = V->Next)
		if (V->Volume->TestFrustumFaces(Frustum)) return 1;
	return 0;
}

UBOOL FZoneClipRegion::IsSphereVisible(const FVector& Centre, FLOAT Radius) const
{
	return RegionSees(ViewVolumes, Occluders, [&](const FPlaneVolume& Volume) { return Volume.TestSphere(Centre, Radius); });
}

UBOOL FZoneClipRegion::IsBoxVisible(const FBox& Box) const
{
	const FVector Centre = (Box.Min + Box.Max) * 0.5f;
	const FVector Extent = Box.Max - Centre;
	return RegionSees(ViewVolumes, Occluders, [&](const FPlaneVolume& Volume) { return Volume.TestBox(Centre, Extent); });
}

UBOOL FZoneClipRegion::AddViewVolume(FChunkStack& Stack, FPlaneVolume* Volume)
{
	return PushLink(Stack, ViewVolumes, Volume);
}

UBOOL FZoneClipRegion::AddOccluder(FChunkStack& Stack, FPlaneVolume* Volume)
{
	return PushLink(Stack, Occluders, Volume);
}

void FZoneClipRegion::Reset()
{
	ViewVolumes = Occluders = nullptr;
	NearestPortalDepth = 1000000.f;
}
