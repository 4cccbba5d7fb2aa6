// A streamer's working core, shared by the texture and the static-mesh
// streamers: the queues of objects to read and to give back, the reads in
// flight into its memory pack, the compaction of the pack, and the zones the
// viewer reported. The level glue (ticks, viewports) feeds it zones or lists.
#pragma once

#include "engine/Render/MemPack.h"
#include "engine/Render/Streamers.h"
#include "engine/World/ZoneMask.h"

class FObjectStreamIndex;
class AActor;
class FRenderInterface;
class ULevel;
class UStaticMesh;
class UTexture;

template <class T>
struct TPendingRead
{
	enum { CANCELLED = 1 };
	FStreamRead Read;
	BYTE* Block = nullptr;
	INT Size = 0;
	BYTE Flags = 0;
	T* Object = nullptr;
};

// T is UTexture or UStaticMesh; what differs between them (how data reaches
// the device, the split-screen blocks, the pack's slack) is in the source.
template <class T>
class TObjectStreamer
{
public:
	typedef TPendingRead<T> FPendingRead;

	TArray<T*> Resident;
	TArray<T*> ReleaseQueue;
	TArray<T*> RequestQueue;
	TArray<FPendingRead> PendingReads;
	// Kilobytes of streamed data.
	INT Budget = 0;
	INT MaxPendingReads;
	INT DefragMovesPerUpdate = 1;
	INT ReleasesPerUpdate = 3;
	UBOOL bFirstFill = 1;
	// Only textures have split-screen blocks.
	UBOOL bSplitScreen = 0;
	// Reads for which the pack had no room; never reset.
	INT NumAllocFailures = 0;
	// Reads that ended without their bytes (a missing file, a short file, a damaged block).
	INT NumReadFailures = 0;
	FMemPack Pack;
	FStreamers* Streams = nullptr;
	FRenderInterface* RenderInterface = nullptr;

	// Zone-driven mode; off, the whole level's list is loaded or released on request.
	UBOOL bZoneStreaming = 1;
	UBOOL bReloadAll = 0;
	UBOOL bReleaseAll = 0;
	// Zones reported since the last tick, and those of the last tick that changed anything.
	TArray<INT> CurrentZones;
	TArray<INT> PreviousZones;

	TObjectStreamer();
	TObjectStreamer(const TObjectStreamer&) = delete;
	TObjectStreamer& operator=(const TObjectStreamer&) = delete;
	// Every resident object's streamed data is set to none.
	~TObjectStreamer();
	// Sets every resident object's streamed data to none and forgets it.
	void DetachAll();

	// Creates the list of streams (from Factory) when missing.
	void SetBudget(INT Kilobytes, FStreamManager* Factory = nullptr);
	// Opens every file the index names (inside the maps folder) and makes the
	// pack of the budget and its slack; the number of files that opened.
	INT Open(const FObjectStreamIndex& Index);

	void Request(const TArray<T*>& Objects);
	void Unrequest(const TArray<T*>& Objects);
	// One update's work: release, complete, issue, and compact when none of
	// them made progress; during the first fill it goes on until nothing is left
	// or the pack runs out. Whether work is left.
	UBOOL Update(FObjectStreamIndex& Index);
	UBOOL IsBusy() const;
	INT NumLiveReads() const;

	UBOOL Release();
	UBOOL Complete();
	INT Issue(FObjectStreamIndex& Index);
	void Defragment(FObjectStreamIndex& Index);

	// Appends a zone for the next tick; Reset forgets the ones reported before.
	void AddViewZone(INT Zone, UBOOL Reset);
	// The previous mode.
	UBOOL SetZoneStreaming(UBOOL Off);
	// Follows the zones reported since the last tick (or Zone alone, when not
	// -1): everything Needed (zones -> objects) gives for them is requested,
	// the rest given back or cancelled. All is the level's whole list, for the
	// requests outside zone-driven mode.
	template <class FNeeded>
	void Tick(INT Zone, const TArray<T*>& All, FNeeded Needed);
	// Whether an object of Objects is still queued or being read.
	UBOOL IsPending(const TArray<T*>& Objects) const;

	// The level whose zones say what is needed; none reads nothing of a level.
	ULevel* Level = nullptr;
	UBOOL bNeedsOpen = 1;
	// Opens the files, binds every loaded object the index names (marking it
	// streamable, the others not) and gives back the level's streamed objects,
	// which came whole with the map.
	void OpenForLevel(FObjectStreamIndex& Index);
	// What the zones need: the index's lists of those zones and what the
	// level sees from them; -1 alone stands for every zone of the level.
	TArray<T*> CollectZoneObjects(FObjectStreamIndex& Index, const TArray<INT>& Zones);
	// The level frame's tick: opens on the first, then follows the zones.
	void TickLevel(INT Zone, FObjectStreamIndex& Index);
	// An actor's render data was reset: when it is seen from the zones of the
	// last tick its objects are asked for, else (when it is seen at all) those
	// the zones do not need otherwise are given back.
	void ResetActor(AActor* Actor, FObjectStreamIndex& Index);
	// Whether something a zone (or a zone list) needs is still on its way.
	UBOOL AreZoneObjectsPending(FObjectStreamIndex& Index, INT Zone, const TArray<INT>* Zones);

private:
	void ApplyNeeded(const TArray<T*>& Needed);
	INT BlockSize(const struct FStreamEntry& Entry) const;
	INT BlockOffset(const struct FStreamEntry& Entry) const;
};

typedef TObjectStreamer<UTexture> FTextureStreamer;
typedef TObjectStreamer<UStaticMesh> FStaticMeshStreamer;
typedef TPendingRead<UTexture> FPendingTextureRead;

// The zone mask (bit set) of a zone list; zones outside 0..127 count as none.
FZoneMask appZoneMaskOf(const TArray<INT>& Zones);

template <class T>
template <class FNeeded>
void TObjectStreamer<T>::Tick(INT Zone, const TArray<T*>& All, FNeeded Needed)
{
	if (!bZoneStreaming)
	{
		if (bReloadAll)
		{
			bReloadAll = 0;
			ReleaseQueue.Empty();
			for (INT i = 0; i < All.Num(); ++i)
				if (!Resident.ContainsItem(All(i))) RequestQueue.AddUniqueItem(All(i));
		}
		else if (bReleaseAll)
		{
			bReleaseAll = 0;
			ReleaseQueue.Empty();
			RequestQueue.Empty();
			for (INT i = 0; i < All.Num(); ++i)
				if (Resident.ContainsItem(All(i))) ReleaseQueue.AddUniqueItem(All(i));
		}
		return;
	}
	if (Zone != -1)
	{
		CurrentZones.Empty();
		CurrentZones.AddItem(Zone);
	}
	if (!CurrentZones.Num()) return;
	if (bReloadAll || !(appZoneMaskOf(CurrentZones) == appZoneMaskOf(PreviousZones)))
	{
		bReloadAll = 0;
		ApplyNeeded(Needed(CurrentZones));
	}
	PreviousZones = CurrentZones;
	CurrentZones.Empty();
}
