/*
 * Moves textures and static meshes between stream files and a memory pack as the needed zones
 * change. Request, Unrequest and ApplyNeeded only fill queues and set flags; Update does the work,
 * in the order releases, finished reads, new reads, and defragmentation when a pass did none of
 * these. An object goes from RequestQueue to PendingReads to Resident, and ReleaseQueue names
 * those to give up. SetBudget must run before the level is opened, because Open does nothing
 * without Streams. TStreamedKind holds what differs between the two kinds of object.
 */
#include "engine/Render/ObjectStreamer.h"

#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelServices.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/ObjectStreamIndex.h"
#include "engine/Render/StreamFile.h"
#include "engine/Render/Texture.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Names.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/UnObjectTable.h"

namespace
{
	enum { STREAM_ALIGN = 128 };

	// What the two kinds of streamed object do with their data.
	template <class T> struct TStreamedKind;

	template <> struct TStreamedKind<UTexture>
	{
		enum { SLACK_KB = 100, MAX_READS = 4 };
		static constexpr UBOOL ReportsMissingFiles = 1;
		static BYTE* Data(UTexture* T) { return T->GetStreamData(); }
		static void Attach(UTexture* T, BYTE* Block, INT Bytes) { (void)Bytes; T->SetStreamData(Block, 0); }
		static void Detach(UTexture* T) { T->SetStreamData(nullptr, 0); }
		static void ToDevice(UTexture* T, FRenderInterface* RI) { T->UploadAndRelease(RI); }
		static void FromDevice(UTexture* T, FRenderInterface* RI) { T->Uncache(RI); }
		static void MarkStreamable(UTexture* T, UBOOL On) { T->TextureFlags = On ? T->TextureFlags | TF_Streamable : T->TextureFlags & ~TF_Streamable; }
		static UBOOL IsStreamable(const UTexture* T) { return (T->TextureFlags & TF_Streamable) != 0; }
		static constexpr UBOOL HasSplitBlocks = 1;
		// The split-screen block starts at the second level: the first is left out.
		static void BindSplit(UTexture* T) { T->DropTopLevels(1); }
		static void Gather(ULevel* L, TArray<UTexture*>& List, const FZoneMask& Mask, const FZoneMask& Zones) { L->GatherZoneTextures(List, Mask, Zones, 0); }
		static void GatherActor(AActor* A, TArray<UTexture*>& List, const FZoneMask& Mask) { A->GatherZoneTextures(List, Mask); }
	};

	template <> struct TStreamedKind<UStaticMesh>
	{
		enum { SLACK_KB = 50, MAX_READS = 3 };
		static constexpr UBOOL ReportsMissingFiles = 0;
		static BYTE* Data(UStaticMesh* M) { return static_cast<BYTE*>(M->StreamedData); }
		static void Attach(UStaticMesh* M, BYTE* Block, INT Bytes) { M->SetStreamedData(Block, Bytes); }
		static void Detach(UStaticMesh* M) { M->SetStreamedData(nullptr, 0); }
		static void ToDevice(UStaticMesh* M, FRenderInterface* RI) { (void)RI; M->MarkResident(); }
		static void FromDevice(UStaticMesh* M, FRenderInterface* RI) { M->ReleaseStreamedData(RI); }
		static void MarkStreamable(UStaticMesh* M, UBOOL On) { M->Streamable = On ? 1 : 0; }
		static UBOOL IsStreamable(const UStaticMesh* M) { return M->Streamable != 0; }
		static constexpr UBOOL HasSplitBlocks = 0;
		static void BindSplit(UStaticMesh* M) { (void)M; }
		static void Gather(ULevel* L, TArray<UStaticMesh*>& List, const FZoneMask& Mask, const FZoneMask& Zones) { L->GatherZoneStaticMeshes(List, Mask, Zones, 0); }
		static void GatherActor(AActor* A, TArray<UStaticMesh*>& List, const FZoneMask& Mask) { A->CollectVisibleMeshes(List, Mask); }
	};

	// Cancelled reads are found too, so a caller that cares must test the flag itself.
	template <class T>
	INT FindRead(const TArray<TPendingRead<T>>& Reads, const T* Object)
	{
		for (INT i = 0; i < Reads.Num(); ++i)
			if (Reads(i).Object == Object) return i;
		return INDEX_NONE;
	}
}

FZoneMask appZoneMaskOf(const TArray<INT>& Zones)
{
	FZoneMask Mask;
	for (INT i = 0; i < Zones.Num(); ++i) Mask.Add(Zones(i));
	return Mask;
}

template <class T>
TObjectStreamer<T>::TObjectStreamer() : MaxPendingReads(TStreamedKind<T>::MAX_READS)
{
}

// The objects drop their pointers into the pack first. The reads are given back through Streams,
// so they must go before it is deleted.
template <class T>
TObjectStreamer<T>::~TObjectStreamer()
{
	DetachAll();
	for (INT i = 0; i < PendingReads.Num(); ++i)
		if (Streams) Streams->Free(PendingReads(i).Read);
	delete Streams;
}

// Only clears the objects' pointers: the blocks stay allocated in Pack, and the device is not
// told.
template <class T>
void TObjectStreamer<T>::DetachAll()
{
	for (INT i = 0; i < Resident.Num(); ++i) TStreamedKind<T>::Detach(Resident(i));
	Resident.Empty();
}

// The new budget takes effect at the next Open, which sizes the pack from it. Factory is used only
// by the first call, as later ones keep the existing Streams.
template <class T>
void TObjectStreamer<T>::SetBudget(INT Kilobytes, FStreamManager* Factory)
{
	// The pack is one block: a budget past it could not be allocated or addressed.
	const INT MaxBudget = FMemPack::MAX_PACK / 1024 - TStreamedKind<T>::SLACK_KB;
	Budget = Kilobytes < 0 ? 0 : Kilobytes > MaxBudget ? MaxBudget : Kilobytes;
	if (!Streams) Streams = new FStreamers(Factory);
}

template <class T>
INT TObjectStreamer<T>::Open(const FObjectStreamIndex& Index)
{
	INT Opened = 0;
	// Without a budget there is no list of streams: nothing can be read.
	if (!Streams) return 0;
	for (INT i = 0; i < Index.FileNames.Num(); ++i)
	{
		const FString Path = FStreamFile::PathOfIndexFile(Index.FileNames(i));
		if (Streams->AddStream(*Path)) ++Opened;
		else if (TStreamedKind<T>::ReportsMissingFiles && GLog) GLog->Logf(NAME_Warning, TEXT("Warning: Can't open stream file %s."), *Path);
	}
	// Init discards the previous pack, so no object may still use a block from it here. A texture
	// budget of 1000 KB gives a pack of 1100 KB.
	Pack.Init((Budget + TStreamedKind<T>::SLACK_KB) * 1024, STREAM_ALIGN, 1);
	return Opened;
}

template <class T>
void TObjectStreamer<T>::Request(const TArray<T*>& Objects)
{
	for (INT t = 0; t < Objects.Num(); ++t)
	{
		T* Object = Objects(t);
		if (Resident.ContainsItem(Object)) continue;
		const INT Read = FindRead(PendingReads, Object);
		// A cancelled read still owns its block until Complete sees it, so clearing the flag
		// revives it without a second read.
		if (Read != INDEX_NONE) PendingReads(Read).Flags &= ~FPendingRead::CANCELLED;
		else RequestQueue.AddUniqueItem(Object);
		// During the first fill the queue holds the objects that OpenForLevel put there, and they
		// must still pass through Release before their blocks are read.
		if (!bFirstFill) ReleaseQueue.RemoveItem(Object);
	}
}

// What happens depends on how far the object has come: a resident one is queued for release, a
// started read is only flagged and keeps its block until Complete frees it, and a waiting request
// is simply dropped.
template <class T>
void TObjectStreamer<T>::Unrequest(const TArray<T*>& Objects)
{
	for (INT t = 0; t < Objects.Num(); ++t)
	{
		T* Object = Objects(t);
		const INT Read = FindRead(PendingReads, Object);
		if (Resident.ContainsItem(Object)) ReleaseQueue.AddUniqueItem(Object);
		else if (Read != INDEX_NONE) PendingReads(Read).Flags |= FPendingRead::CANCELLED;
		else RequestQueue.RemoveItem(Object);
	}
}

// Brings all queues in line with the full set of needed objects. With A and B resident and B and C
// needed, A is queued for release, B stays and C is requested.
template <class T>
void TObjectStreamer<T>::ApplyNeeded(const TArray<T*>& Needed)
{
	for (INT i = 0; i < Resident.Num(); ++i)
		if (!Needed.ContainsItem(Resident(i))) ReleaseQueue.AddUniqueItem(Resident(i));
	// Walks backwards because Remove shifts the later items down.
	for (INT i = RequestQueue.Num() - 1; i >= 0; --i)
		if (!Needed.ContainsItem(RequestQueue(i))) RequestQueue.Remove(i);
	for (INT i = 0; i < PendingReads.Num(); ++i)
		if (!Needed.ContainsItem(PendingReads(i).Object)) PendingReads(i).Flags |= FPendingRead::CANCELLED;
	Request(Needed);
}

template <class T>
void TObjectStreamer<T>::AddViewZone(INT Zone, UBOOL Reset)
{
	if (Reset) CurrentZones.Empty();
	CurrentZones.AddItem(Zone);
}

// The argument and the result have opposite senses: Off turns streaming off, while the result is 1
// if it was on. To restore the earlier state, pass the negated result.
template <class T>
UBOOL TObjectStreamer<T>::SetZoneStreaming(UBOOL Off)
{
	const UBOOL Previous = bZoneStreaming;
	bZoneStreaming = !Off;
	return Previous;
}

// An object whose read failed is in neither list, so it does not count as pending and cannot keep
// a caller waiting.
template <class T>
UBOOL TObjectStreamer<T>::IsPending(const TArray<T*>& Objects) const
{
	for (INT i = 0; i < Objects.Num(); ++i)
	{
		if (RequestQueue.ContainsItem(Objects(i))) return 1;
		const INT Read = FindRead(PendingReads, Objects(i));
		if (Read != INDEX_NONE && !(PendingReads(Read).Flags & FPendingRead::CANCELLED)) return 1;
	}
	return 0;
}

template <class T>
UBOOL TObjectStreamer<T>::Release()
{
	UBOOL Freed = 0;
	// A negative limit means the whole queue. With five objects queued and a limit of two, the
	// first two go now and the rest wait for later passes.
	const INT Count = ReleasesPerUpdate < 0 || ReleasesPerUpdate > ReleaseQueue.Num() ? ReleaseQueue.Num() : ReleasesPerUpdate;
	for (INT i = 0; i < Count; ++i)
	{
		T* Object = ReleaseQueue(i);
		// The device lets go of the object before its bytes return to the pack, where the next
		// Malloc may hand them out again.
		TStreamedKind<T>::FromDevice(Object, RenderInterface);
		if (BYTE* Data = TStreamedKind<T>::Data(Object))
		{
			Pack.Free(Data);
			TStreamedKind<T>::Detach(Object);
			Freed = 1;
		}
		Resident.RemoveItem(Object);
	}
	if (Count) ReleaseQueue.Remove(0, Count);
	return Freed;
}

template <class T>
UBOOL TObjectStreamer<T>::Complete()
{
	UBOOL Completed = 0;
	for (INT i = 0; i < PendingReads.Num();)
	{
		// P refers into the array, so Remove has to be the last step for an entry. The index then
		// stays put, as the next entry has moved into its place.
		FPendingRead& P = PendingReads(i);
		// A read that could not start is done at once, even without a list of streams.
		if (!P.Read.Failed() && !Streams->IsDone(P.Read)) { ++i; continue; }
		UBOOL Whole = !P.Read.Failed() && Streams->Succeeded(P.Read, P.Size);
		if (!P.Read.Failed()) Streams->Free(P.Read);
		const UBOOL Cancelled = (P.Flags & FPendingRead::CANCELLED) != 0;
		if (Whole && !Cancelled)
		{
			TStreamedKind<T>::Attach(P.Object, P.Block, P.Size);
			// An object that refuses its block (counts in it that do not fit) must not keep it.
			Whole = TStreamedKind<T>::Data(P.Object) == P.Block;
		}
		// A failed object ends up neither resident nor queued, so only a later Request tries it
		// again. A cancelled read is not counted as a failure.
		if (Cancelled || !Whole)
		{
			if (!Cancelled)
			{
				++NumReadFailures;
				if (GLog) GLog->Logf(NAME_Warning, TEXT("%s: its stream block could not be read"), P.Object->GetName());
			}
			Pack.Free(P.Block);
		}
		else
		{
			// The data must be attached by now, since this call takes only the object and finds
			// the block through it.
			TStreamedKind<T>::ToDevice(P.Object, RenderInterface);
			Resident.AddUniqueItem(P.Object);
		}
		PendingReads.Remove(i);
		Completed = 1;
	}
	return Completed;
}

// Offset and size must be chosen by the same mode, or a read would mix the full block with the
// split-screen one.
template <class T>
INT TObjectStreamer<T>::BlockOffset(const FStreamEntry& Entry) const
{
	return bSplitScreen ? Entry.SplitOffset : Entry.Offset;
}

template <class T>
INT TObjectStreamer<T>::BlockSize(const FStreamEntry& Entry) const
{
	return bSplitScreen ? Entry.SplitSize : Entry.Size;
}

// Starts reads until MaxPendingReads is reached or the queue has been walked. The result has bit 1
// set if a read was entered, which Update takes as progress, and bit 2 if the pack had no room.
template <class T>
INT TObjectStreamer<T>::Issue(FObjectStreamIndex& Index)
{
	INT Flags = 0;
	for (INT q = 0; q < RequestQueue.Num() && PendingReads.Num() < MaxPendingReads;)
	{
		T* Object = RequestQueue(q);
		const FStreamEntry* Entry = Index.GetStreamEntry(Object);
		const INT Offset = Entry ? BlockOffset(*Entry) : 0;
		const INT Size = Entry ? BlockSize(*Entry) : 0;
		// An object without a usable entry can never be read, so it leaves the queue instead of
		// being tried on every pass.
		if (!Entry || Size < 0 || Offset < 0)
		{
			RequestQueue.Remove(q);
			continue;
		}
		// An empty block needs no read: the object counts as resident without data, and Release
		// later skips the pack for it.
		if (Size == 0)
		{
			RequestQueue.Remove(q);
			Resident.AddUniqueItem(Object);
			continue;
		}
		BYTE* Block = static_cast<BYTE*>(Pack.Malloc(Size));
		// The object stays queued until releases make room. The walk goes on, as a smaller block
		// further back may still fit.
		if (!Block)
		{
			++NumAllocFailures;
			Flags |= 2;
			++q;
			continue;
		}
		FPendingRead P;
		// A default FStreamRead has to count as failed, because Complete asks Streams about every
		// other read.
		P.Read = Streams ? Streams->Read(Block, Offset, Size, Entry->FileIndex) : FStreamRead();
		P.Block = Block;
		P.Size = Size;
		P.Object = Object;
		PendingReads.AddItem(P);
		RequestQueue.Remove(q);
		Flags |= 0x11;
	}
	return Flags;
}

template <class T>
void TObjectStreamer<T>::Defragment(FObjectStreamIndex& Index)
{
	// Blocks with reads under way are being written to and must not move. With fewer than two free
	// chunks the free space is already in one piece.
	if (PendingReads.Num() || Pack.FreeChunkCount() < 2) return;
	for (INT Move = 0; Move < DefragMovesPerUpdate; ++Move)
	{
		const BYTE* Lowest = Pack.LowestFree();
		T* Nearest = nullptr;
		for (INT i = 0; i < Resident.Num(); ++i)
		{
			const BYTE* Data = TStreamedKind<T>::Data(Resident(i));
			// Picks the lowest resident block above the first hole. Moving that one down pushes
			// the hole up towards the next, so repeated moves gather the free space at the top.
			if (Data && Data > Lowest && (!Nearest || Data < TStreamedKind<T>::Data(Nearest))) Nearest = Resident(i);
		}
		if (!Nearest) return;
		const FStreamEntry* Entry = Index.GetStreamEntry(Nearest);
		if (!Entry) return;
		const INT Size = BlockSize(*Entry);
		TStreamedKind<T>::FromDevice(Nearest, RenderInterface);
		// The size is the one the block was read with, so it fits at least in its own freed range.
		// The device released the object beforehand because its address may change, and it gets
		// the object back even when Moved is null.
		BYTE* Moved = static_cast<BYTE*>(Pack.Realloc(TStreamedKind<T>::Data(Nearest), Size));
		if (Moved) TStreamedKind<T>::Attach(Nearest, Moved, Size);
		TStreamedKind<T>::ToDevice(Nearest, RenderInterface);
	}
}

template <class T>
INT TObjectStreamer<T>::NumLiveReads() const
{
	INT Live = 0;
	for (INT i = 0; i < PendingReads.Num(); ++i)
		if (!(PendingReads(i).Flags & FPendingRead::CANCELLED)) ++Live;
	return Live;
}

// Cancelled reads are left out, so this can be 0 while PendingReads still has entries to clean up.
template <class T>
UBOOL TObjectStreamer<T>::IsBusy() const
{
	return RequestQueue.Num() || NumLiveReads() || ReleaseQueue.Num();
}

template <class T>
UBOOL TObjectStreamer<T>::Update(FObjectStreamIndex& Index)
{
	const INT SavedReads = MaxPendingReads, SavedReleases = ReleasesPerUpdate;
	if (bFirstFill)
	{
		// The first fill runs many passes in one call, so it is allowed more reads at a time and
		// unlimited releases. The saved limits return when it ends.
		MaxPendingReads = 10;
		ReleasesPerUpdate = -1;
	}
	for (;;)
	{
		// Releases and completions come first because they free pack space and read slots that
		// Issue can use in the same pass.
		const UBOOL Freed = Release();
		const UBOOL Completed = Complete();
		const INT Issued = Issue(Index);
		if (!Freed && !Completed && !(Issued & 1)) Defragment(Index);
		// The first fill ends once nothing is left, or the pack ran out; a pass
		// that changed nothing ends it too, so a read that never ends cannot hold the game.
		if (!bFirstFill || !(RequestQueue.Num() || PendingReads.Num()) || NumAllocFailures) break;
		if (!Freed && !Completed && !(Issued & 1) && !PendingReads.Num()) break;
	}
	if (bFirstFill)
	{
		bFirstFill = 0;
		MaxPendingReads = SavedReads;
		ReleasesPerUpdate = SavedReleases;
	}
	return IsBusy();
}

template <class T>
void TObjectStreamer<T>::OpenForLevel(FObjectStreamIndex& Index)
{
	bNeedsOpen = 0;
	// Taken once for the level: every block read, moved or given back has the size of this mode.
	bSplitScreen = TStreamedKind<T>::HasSplitBlocks && Level && Level->Services && Level->Services->IsSplitScreen();
	Open(Index);
	// Objects of one name may be loaded from several packages; the level's own
	// is the one its zones draw, so no object from elsewhere takes its place.
	auto Outermost = [](UObject* Object)
	{
		while (Object && Object->GetOuter()) Object = Object->GetOuter();
		return Object;
	};
	UObject* LevelPackage = Outermost(Level);
	auto InLevelPackage = [&](UObject* Object) { return LevelPackage && Outermost(Object) == LevelPackage; };
	for (TObjectIterator<T> It; It; ++It)
	{
		UObject** Bound = Index.Objects.Find(It->GetFName());
		// An object takes over the binding unless that would replace one from the level's package
		// with one from elsewhere. If the level and another package both hold a Wall, the level's
		// wins in either order of iteration; between two outside ones the last wins.
		if (Bound && !(*Bound != FObjectStreamIndex::Unbound() && InLevelPackage(*Bound) && !InLevelPackage(*It))) *Bound = *It;
		TStreamedKind<T>::MarkStreamable(*It, Bound != nullptr);
		if (Bound && bSplitScreen) TStreamedKind<T>::BindSplit(*It);
	}
	// Has to follow the binding loop, since names that are still unbound are left out of the zone
	// lists.
	Index.BuildZoneObjects();
	TArray<INT> Every;
	Every.AddItem(-1);
	const TArray<T*> Loaded = CollectZoneObjects(Index, Every);
	// Streamable objects that are already loaded go through the release queue, so that their data
	// is read again into the pack.
	for (INT i = 0; i < Loaded.Num(); ++i)
		if (TStreamedKind<T>::IsStreamable(Loaded(i))) ReleaseQueue.AddUniqueItem(Loaded(i));
	Index.PostOpen();
}

template <class T>
TArray<T*> TObjectStreamer<T>::CollectZoneObjects(FObjectStreamIndex& Index, const TArray<INT>& Zones)
{
	TArray<INT> List = Zones;
	// A list holding only -1 stands for every zone: with three zones in the index it becomes 0, 1,
	// 2. Numbers outside the index add nothing from it.
	if (List.Num() == 1 && List(0) == -1)
	{
		List.Empty();
		for (INT z = 0; z < Index.ZoneObjects.Num(); ++z) List.AddItem(z);
	}
	TArray<T*> Needed;
	for (INT i = 0; i < List.Num(); ++i)
		if (Index.ZoneObjects.IsValidIndex(List(i)))
		{
			const TArray<UObject*>& Zone = Index.ZoneObjects(List(i));
			// The cast holds because OpenForLevel binds only objects found by the iterator for T.
			for (INT o = 0; o < Zone.Num(); ++o) Needed.AddUniqueItem(static_cast<T*>(Zone(o)));
		}
	if (Level)
	{
		TArray<T*> Seen;
		TStreamedKind<T>::Gather(Level, Seen, Level->ZoneSetMask(&List, ZSF_Activation | ZSF_SkyZones, -1), Level->ZoneSetMask(&List, ZSF_OwnZone, -1));
		// The level also gathers objects that are not streamed, and those must not enter the
		// queues.
		for (INT i = 0; i < Seen.Num(); ++i)
			if (TStreamedKind<T>::IsStreamable(Seen(i))) Needed.AddUniqueItem(Seen(i));
	}
	return Needed;
}

// Opens the streams on the first tick that needs it. With zone streaming off, the objects of all
// zones are passed to Tick; otherwise that list is empty and Tick gets a callback to collect by
// zone.
template <class T>
void TObjectStreamer<T>::TickLevel(INT Zone, FObjectStreamIndex& Index)
{
	if (bNeedsOpen) OpenForLevel(Index);
	TArray<INT> Every;
	Every.AddItem(-1);
	const TArray<T*> All = bZoneStreaming ? TArray<T*>() : CollectZoneObjects(Index, Every);
	Tick(Zone, All, [&](const TArray<INT>& Zones) { return CollectZoneObjects(Index, Zones); });
}

template <class T>
UBOOL TObjectStreamer<T>::AreZoneObjectsPending(FObjectStreamIndex& Index, INT Zone, const TArray<INT>* Zones)
{
	// These cheap tests come first because collecting the zone objects walks the level. An empty
	// Zones list means nothing to wait for, while a null one falls back to Zone.
	if (!bZoneStreaming || (Zones && !Zones->Num()) || (!RequestQueue.Num() && !NumLiveReads())) return 0;
	TArray<INT> One;
	One.AddItem(Zone);
	return IsPending(CollectZoneObjects(Index, Zones ? *Zones : One));
}

template <class T>
void TObjectStreamer<T>::ResetActor(AActor* Actor, FObjectStreamIndex& Index)
{
	if (!Actor || !bZoneStreaming || bNeedsOpen) return;
	FZoneMask Anywhere;
	// With every bit set, the actor's objects are gathered whatever zones it is in.
	for (INT w = 0; w < 4; ++w) Anywhere.Words[w] = ~0u;
	TArray<T*> Seen, Own;
	TStreamedKind<T>::GatherActor(Actor, Seen, Anywhere);
	for (INT i = 0; i < Seen.Num(); ++i)
		if (TStreamedKind<T>::IsStreamable(Seen(i))) Own.AddUniqueItem(Seen(i));
	const FZoneMask Visible = Level ? Level->ZoneSetMask(&PreviousZones, ZSF_Activation | ZSF_SkyZones, -1) : appZoneMaskOf(PreviousZones);
	if (Actor->IsInVisibleZones(nullptr, &Visible)) Request(Own);
	else if (Own.Num() && Actor->IsInVisibleZones(nullptr, nullptr))
	{
		// Other users in the same zones may share these objects, so only those that the zones no
		// longer need are given up.
		const TArray<T*> Needed = CollectZoneObjects(Index, PreviousZones);
		for (INT i = Own.Num() - 1; i >= 0; --i)
			if (Needed.ContainsItem(Own(i))) Own.Remove(i);
		Unrequest(Own);
	}
}

// The member bodies live in this source file, so another kind of object needs a line here as well
// as its own TStreamedKind.
template class TObjectStreamer<UTexture>;
template class TObjectStreamer<UStaticMesh>;
