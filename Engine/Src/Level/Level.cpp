/*
 * Reads and writes a level's record and keeps its actor list compact. ULevelBase handles the
 * actors and the URL, then ULevel carries on in the same archive, so the order of the statements
 * is the stored format. Errors stay set in the archive, and the stages test for them before
 * trusting a count or reading on. GSaveGameSerialize picks between the map form and the saved-game
 * form, and later fields depend on the archive's licensee version.
 */
#include "engine/Level/Level.h"

#include "engine/Level/SaveGameMode.h"
#include "engine/World/Model.h"
#include "engine/World/WorldHooks.h"
#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/CoreGlobals.h"
#include "engine/Level/CollisionHash.h"
#include "core/Object/UnObjectTable.h"
#include "engine/Level/Actor.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Render/StaticMeshStreamIndex.h"
#include "engine/Render/Streamer.h"
#include "engine/Render/TextureStreamIndex.h"

// Must have the same value when a record is read as when it was written. When set, the model
// itself is not stored, only a word for each of its nodes, so loading needs a model with the same
// number of nodes already in place.
UBOOL GSaveGameSerialize = 0;

namespace
{
	// Versions of the level's stored form.
	enum
	{
		// Data older than a threshold lacks that block, so the fields in it are left as they were
		// on loading.
		VER_LEVEL_STREAMING_FLAGS = 61,
		VER_LEVEL_PHYSICS_DATA = 65,
		VER_LEVEL_INT_LIST = 75,
	};

	template <class T> void SerializeRef(FArchive& Ar, T*& Ref)
	{
		UObject* Object = Ref;
		Ar << Object;
		// A loaded object of another class becomes null here and is never held under the wrong
		// type.
		if (Ar.IsLoading()) Ref = Cast<T>(Object);
	}

	void SerializeObjectRef(FArchive& Ar, UObject*& Ref) { Ar << Ref; }

	void SerializeTravelData(FArchive& Ar, TMap<FString, FString>& Data)
	{
		INT Count = Data.Num();
		appSerializeCompactIndex(Ar, Count);
		if (Ar.IsLoading())
		{
			Data.Empty();
			// The count is checked before the loop trusts it; the map is already empty, so a bad
			// count leaves no old pairs behind.
			if (!Ar.CheckLoadCount(Count, 2, 2 * sizeof(FString))) return;
			for (INT i = 0; i < Count && !Ar.IsError(); ++i)
			{
				FString Key, Value;
				Ar << Key << Value;
				// A pair cut short by an error is not kept, though the pairs before it are.
				if (!Ar.IsError()) Data.Set(Key, Value);
			}
			return;
		}
		for (TMap<FString, FString>::TIterator It(Data); It; ++It)
		{
			// Copies are written because the archive operator takes its arguments by reference and
			// could otherwise reach the map's own keys.
			FString Key = It.Key(), Value = It.Value();
			Ar << Key << Value;
		}
	}
}

// --- ULevelBase ----------------------------------------------------------------

ULevelBase::~ULevelBase() { DestroyOnce(); }

UBOOL ULevelBase::SerializeActorList(FArchive& Ar, TArray<AActor*>& List)
{
	INT Count = List.Num(), Capacity = List.Max();
	Ar << Count << Capacity;
	if (Ar.IsLoading())
	{
		List.Empty();
		// The stored capacity is used only as a check: one below the count marks the list as
		// damaged. It does not size the loaded array.
		if (Capacity < Count || !Ar.CheckLoadCount(Count, 1, sizeof(AActor*)))
		{
			Ar.SetError();
			return 0;
		}
		// Zeroed slots mean that a read which stops halfway leaves nulls, not wild pointers.
		List.AddZeroed(Count);
	}
	for (INT i = 0; i < List.Num() && !Ar.IsError(); ++i) appSerializeActorRef(Ar, List(i));
	return !Ar.IsError();
}

void ULevelBase::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	// Undo records skip the actor list. After a bad list the URL is not read, as the archive's
	// position can no longer be relied on.
	if (!Ar.IsTransacting() && !SerializeActorList(Ar, Actors))
	{
		GLog->Logf(TEXT("Level %s: bad actor list"), GetName());
		return;
	}
	Ar << URL;
}

// --- ULevel ----------------------------------------------------------------------

ULevel::ULevel(EInternal X) : ULevelBase(X)
{
	appInstallLevelWorldHooks();
	FrameZoneMask.Clear();
	ZoneScanMask.Clear();
}

ULevel::~ULevel() { DestroyOnce(); }

void ULevel::Destroy()
{
	// An actor the level no longer lists (destroyed, or never spawned into it)
	// can outlive the level when the level is let go by hand: it must find no
	// level rather than freed memory when it goes in turn.
	for (TObjectIterator<AActor> It; It; ++It)
		if (It->Level == this) It->Level = nullptr;
	if (CollisionHash)
	{
		delete CollisionHash;
		CollisionHash = nullptr;
	}
	ULevelBase::Destroy();
}

void ULevel::Serialize(FArchive& Ar)
{
	ULevelBase::Serialize(Ar);
	if (Ar.IsError()) return;
	// Archives that neither load nor save, such as those that only visit references, skip the
	// blocks guarded by this.
	const UBOOL bStoring = Ar.IsLoading() || Ar.IsSaving();

	if (GSaveGameSerialize)
	{
		if (Model)
			for (INT i = 0; i < Model->Nodes.Num() && !Ar.IsError(); ++i) Ar << Model->Nodes(i).RunTimeWord;
		Ar << RendererStateCounts[0] << RendererStateCounts[1];
		// The block has a fixed size in the record, so the buffer is brought to exactly that size
		// before the raw copy; contents of another size are replaced by zeros.
		if (RendererState.Num() != RENDERER_STATE_BYTES)
		{
			RendererState.Empty();
			RendererState.AddZeroed(RENDERER_STATE_BYTES);
		}
		if (Ar.IsLoading() && !Ar.CheckLoadCount(RENDERER_STATE_BYTES, 1)) return;
		Ar.Serialize(RendererState.GetData(), RENDERER_STATE_BYTES);
		Ar << SavedFrameCounter;
	}
	else
		SerializeRef(Ar, Model);

	// The clock is stored as a FLOAT. It is copied back only on loading, so saving does not round
	// the running time.
	FLOAT Seconds = static_cast<FLOAT>(TimeSeconds);
	Ar << Seconds;
	if (Ar.IsLoading()) TimeSeconds = Seconds;

	appSerializeActorRef(Ar, FirstDeleted);
	for (INT i = 0; i < 16; ++i) SerializeObjectRef(Ar, AuxObjects[i]);
	SerializeTravelData(Ar, TravelData);
	if (Ar.IsError()) return;

	// The model's own data is brought in here, before the rest of the record is read.
	if (Model && !Ar.IsTransacting()) Ar.Preload(Model);

	Ar << GeometryTree;
	if (bStoring && !Ar.IsTransacting())
	{
		// Only an editor save builds a missing tree; other saves write whatever is there, even an
		// empty one.
		if (Ar.IsSaving() && GIsEditor && StaticActorTree.Num() == 0 && Engine) BuildStaticActorTree();
		Ar << StaticActorTree;
	}
	if (GSaveGameSerialize) Ar << SaveGameInts[0] << SaveGameInts[1] << SaveGameInts[2];

	const INT V = Ar.LicenseeVer();
	if (bStoring && V >= VER_LEVEL_STREAMING_FLAGS)
	{
		if (Ar.IsSaving())
		{
			// On saving, the flags are worked out afresh from the level's streamers; on loading
			// they come from the record. They decide whether an index follows, so they have to be
			// stored ahead of both.
			const ALevelInfo* Info = GetLevelInfo();
			const UStreamer* Holder = Info ? Cast<UStreamer>(Info->Streamers) : nullptr;
			bTextureStreaming = Holder && Holder->TextureStreamer;
			bStaticMeshStreaming = Holder && Holder->SMStreamer;
		}
		Ar << bTextureStreaming << bStaticMeshStreaming;
		// Loading the map fills the global indexes before its streamers open.
		if (bTextureStreaming && !Ar.IsError()) GetTextureStreamIndex().SerializeIndex(Ar, 0, 0);
		if (bStaticMeshStreaming && !Ar.IsError()) GetStaticMeshStreamIndex().SerializeIndex(Ar, 0, 0);
	}
	if (V >= VER_LEVEL_PHYSICS_DATA) SerializeObjectRef(Ar, PhysicsData);
	if (V >= VER_LEVEL_INT_LIST)
	{
		INT Count = LevelIntList.Num();
		appSerializeCompactIndex(Ar, Count);
		if (Ar.IsLoading())
		{
			LevelIntList.Empty();
			// Four bytes an entry: a count the data cannot hold is refused before room is made for
			// it.
			if (!Ar.CheckLoadCount(Count, 4)) return;
			LevelIntList.AddZeroed(Count);
		}
		for (INT i = 0; i < LevelIntList.Num() && !Ar.IsError(); ++i) Ar << LevelIntList(i);
	}
	// Only reports the damage; the error stays set in the archive for the caller to see.
	if (Ar.IsError()) GLog->Logf(TEXT("Level %s: damaged level record"), GetName());
}

void ULevel::ShrinkModel()
{
	if (Model) Model->ShrinkModel();
}

INT ULevel::FindActorIndex(const AActor* Actor) const
{
	// A linear search for the first match. Passing null finds the first empty slot, if there is
	// one.
	for (INT i = 0; i < Actors.Num(); ++i)
		if (Actors(i) == Actor) return i;
	return INDEX_NONE;
}

void ULevel::CompactActors()
{
	// Slides the live actors down over the gaps and keeps their order. With FirstDynamicActor 2,
	// the list I, B, null, X, Y becomes I, B, X, Y. Entries below that index are not touched,
	// while later ones may change index, so an index from FindActorIndex does not outlast this
	// call.
	INT Dest = FirstDynamicActor;
	for (INT Src = FirstDynamicActor; Src < Actors.Num(); ++Src)
	{
		AActor* Actor = Actors(Src);
		if (Actor && !reinterpret_cast<UObject*>(Actor)->IsPendingDelete())
			Actors(Dest++) = Actor;
	}
	// Cuts off the tail, whose slots still repeat actors already moved down. Actors pending
	// deletion only leave the list; they are not deleted here.
	if (Dest < Actors.Num()) Actors.Remove(Dest, Actors.Num() - Dest);
}
