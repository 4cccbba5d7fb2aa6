// FZoneClipRegion: what a view sees of one zone this frame: the volumes seen
// through the portals by which the zone was reached, and the occluders that
// anti-portals throw into it. Actors, lights and BSP nodes of the zone are
// tested against its region. The lists live on the visit's scene stack.
#pragma once

#include "engine/Scene/PlaneVolume.h"

#include "core/Math/Box.h"

class FChunkStack;

struct FVolumeLink
{
	FPlaneVolume* Volume = nullptr;
	FVolumeLink* Next = nullptr;
};

class FZoneClipRegion
{
public:
	FVolumeLink* ViewVolumes = nullptr;
	FVolumeLink* Occluders = nullptr;
	// The smallest view depth of a portal vertex through which the zone was entered.
	FLOAT NearestPortalDepth = 1000000.f;

	virtual ~FZoneClipRegion() = default;
	// Some face of the frustum reaches into a view volume (occluders are not asked).
	virtual UBOOL IsFrustumVisible(const FFrustum& Frustum) const;
	virtual UBOOL IsSphereVisible(const FVector& Centre, FLOAT Radius) const;
	// The first view volume the box touches decides: visible unless an
	// occluder holds the box wholly. The box's valid flag is not read.
	virtual UBOOL IsBoxVisible(const FBox& Box) const;

	// Pushed at the head of the list, the link taken from Stack; false when the stack refused.
	UBOOL AddViewVolume(FChunkStack& Stack, FPlaneVolume* Volume);
	UBOOL AddOccluder(FChunkStack& Stack, FPlaneVolume* Volume);
	UBOOL HasViewVolumes() const { return ViewVolumes != nullptr; }
	void Reset();
};
