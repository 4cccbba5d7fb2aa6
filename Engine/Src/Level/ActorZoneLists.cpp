// The BSP leaves an actor's render bounds touch and, through their zones, the
// actor's place in the zones' actor lists: the scene gathers a zone's actors,
// places them in leaves and finds their ambient and lights from these.
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Render/Streamer.h"
#include "engine/World/Model.h"
#include "engine/World/Primitive.h"
#include "core/Base/CoreGlobals.h"

namespace
{
	UBOOL IsZoneZeroListedLight(const AActor& A) { return A.HasFlag1(AF1_IsLight) && A.HasFlag3(AF3_ZoneZeroListed); }

	// The world box the actor's leaves are looked up with.
	FBox RenderBounds(AActor& A)
	{
		UPrimitive* Primitive = A.GetPrimitive(0);
		if (!Primitive) return FBox(A.Location, A.Location);
		// The actor's own frame, as the scene bounds it when it draws: a mesh
		// instance that has no owner yet answers the identity for its frame.
		return Primitive->GetRenderBoundingBox(&A).TransformBy(A.GetLocalToWorldMatrix());
	}
}

void AActor::CollectZones(TArray<INT>& OutZones) const
{
	OutZones.Empty();
	if (IsZoneZeroListedLight(*this)) return;
	const UModel* Model = Level ? Level->Model : nullptr;
	if (!Model) return;
	for (INT Leaf : Leaves)
	{
		// A leaf index the model no longer has names no zone.
		if (!Model->Leaves.IsValidIndex(Leaf)) continue;
		const INT Zone = Model->Leaves(Leaf).Zone;
		if (OutZones.FindItemIndex(Zone) == INDEX_NONE) OutZones.AddItem(Zone);
	}
}

void AActor::RemoveFromZoneLists()
{
	if (GIsEditor || IsZoneZeroListedLight(*this)) return;
	UModel* Model = Level ? Level->Model : nullptr;
	if (!Model || Model->Zones.Num() == 0) return;
	TArray<INT> Zones;
	CollectZones(Zones);
	Zones.AddItem(0);
	for (INT Zone : Zones)
	{
		if (Model->Zones.IsValidIndex(Zone)) Model->Zones(Zone).ZoneActors.RemoveItem(this);
	}
}

void AActor::UpdateZoneLists(const TArray<INT>& Previous)
{
	if (IsZoneZeroListedLight(*this)) return;
	UModel* Model = Level ? Level->Model : nullptr;
	if (!Model) return;
	TArray<INT> Current;
	CollectZones(Current);
	for (INT Zone : Previous)
		if (Current.FindItemIndex(Zone) == INDEX_NONE && Model->Zones.IsValidIndex(Zone)) Model->Zones(Zone).ZoneActors.RemoveItem(this);
	for (INT Zone : Current)
		if (Previous.FindItemIndex(Zone) == INDEX_NONE && Model->Zones.IsValidIndex(Zone)) Model->Zones(Zone).ZoneActors.AddUniqueItem(this);
	if (HasFlag3(AF3_ZoneZeroListed) && Model->Zones.IsValidIndex(0)) Model->Zones(0).ZoneActors.AddUniqueItem(this);
}

void AActor::ResetRenderData()
{
	if (IsPendingDestroy()) return;
	TArray<INT> Previous;
	if (!GIsEditor) CollectZones(Previous);
	if (RenderCache)
	{
		appFree(RenderCache);
		RenderCache = nullptr;
	}
	if (RenderCache2)
	{
		appFree(RenderCache2);
		RenderCache2 = nullptr;
	}
	UModel* Model = Level ? Level->Model : nullptr;
	if (Model) Model->CollectBoxLeaves(RenderBounds(*this), Leaves);
	else Leaves.Empty();
	if (!GIsEditor) UpdateZoneLists(Previous);
	if (UStreamer* Holder = LevelInfo ? Cast<UStreamer>(LevelInfo->Streamers) : nullptr) Holder->ResetActor(this);
}

UBOOL AActor::IsInVisibleZones(UObject* Frame, const FZoneMask* ZoneMask)
{
	// No material keeps a hook for the view's frame: nothing here takes it.
	(void)Frame;
	if (!GIsEditor && HasFlag4(AF4_SkipNextVisibility) && !HasFlag1(AF1_TestVisibilityAlways))
	{
		ActorFlags4 &= ~AF4_SkipNextVisibility;
		return 0;
	}
	if (!ZoneMask) return 1;
	if (HasFlag3(AF3_SingleZone))
	{
		if (ZoneMask->Contains(Region.ZoneNumber)) return 1;
	}
	else if (const UModel* Model = Level ? Level->Model : nullptr)
	{
		for (INT Leaf : Leaves)
			if (Model->Leaves.IsValidIndex(Leaf) && ZoneMask->Contains(Model->Leaves(Leaf).Zone)) return 1;
	}
	// Actors tied to others count as seen where those others' zones lend their visibility.
	if (Level)
		for (const AActor* Relative : VisibilityRelatives)
			if (Relative && Level->ZoneScanMask.Contains(Relative->Region.ZoneNumber)) return 1;
	return 0;
}
