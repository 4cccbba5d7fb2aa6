/*
 * Collects a level's streamed textures and static meshes and writes each kind to its own stream
 * file. Both streamers run through the same templates and differ in the functions they pass in.
 * SaveStreamer empties the index, then collects, then writes; that order matters, because
 * collecting also appends the per-zone name lists to the index handed to the writer. Objects shown
 * by actors that are not bound to zones are taken out of the list, so they reach neither the
 * file's list nor a zone's names.
 */
#include "engine/Render/TextureStreamer.h"

#include "engine/Level/Actor.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "engine/Render/Material.h"
#include "engine/Render/StaticMeshStreamIndex.h"
#include "engine/Render/StreamFile.h"
#include "engine/Render/Texture.h"
#include "engine/Render/TextureStreamIndex.h"
#include "engine/World/Model.h"
#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Names.h"
#include "core/Base/OutputDevice.h"
#include "core/System/FileManager.h"
#include "core/System/TextFiles.h"
#include "core/Object/UnProperty.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(UTextureStreamer)
IMPLEMENT_CLASS(USMStreamer)

namespace
{
	const UBOOL GTextureStreamerInstalled = appInstallStaticClassAccessor(TEXT("UTextureStreamer"), &UTextureStreamer::StaticClass);
	const UBOOL GSMStreamerInstalled = appInstallStaticClassAccessor(TEXT("USMStreamer"), &USMStreamer::StaticClass);

	// The level's streamed objects of every zone, but those Kept (the ones the
	// zones do not look after), and per zone of its model the names of those
	// each zone needs, into the index's zone lists.
	template <class T, class FGather, class FGatherZone, class FKept>
	void CollectStreamObjects(ULevel* Level, FObjectStreamIndex& Index, TArray<T*>& List, FGather Gather, FGatherZone GatherZone,
		UBOOL (*Streamed)(const T*), FKept Kept)
	{
		// Returns before any of the passed functions runs, so callers may build them around a null
		// level.
		if (!Level) return;
		TArray<T*> Seen;
		const FZoneMask Every = Level->ZoneSetMask(nullptr, ZSF_OwnZone | ZSF_SkyZones, -1);
		Gather(Seen, Every);
		for (INT i = 0; i < Seen.Num(); ++i)
			if (Streamed(Seen(i))) List.AddUniqueItem(Seen(i));
		TArray<T*> Keep;
		Kept(Keep);
		// Removal comes before the zone loop, which names only what is still in List. A texture
		// shown both by a zone-bound actor and by any other one is thus dropped everywhere.
		for (INT i = 0; i < Keep.Num(); ++i) List.RemoveItem(Keep(i));
		const INT Zones = Level->Model ? Level->Model->Zones.Num() : 0;
		for (INT z = 0; z < Zones; ++z)
		{
			TArray<T*> Needs;
			GatherZone(Needs, z);
			// A list is added for each zone, even one that needs nothing, so that in an index
			// emptied beforehand list z belongs to zone z.
			TArray<FName>& Names = Index.ZoneNames(Index.ZoneNames.Add());
			for (INT i = 0; i < Needs.Num(); ++i)
				if (List.ContainsItem(Needs(i))) Names.AddUniqueItem(Needs(i)->GetFName());
		}
	}

	// Steps both writers share: the current files closed, the writer made,
	// the shared files' indexes read; Write then fills the file.
	template <class T, class FCollect, class FWrite>
	UBOOL SaveStreamer(ULevel* Level, FStreamers* Current, FObjectStreamIndex& Index, const TArray<FString>& SharedNames,
		const TCHAR* Name, const TCHAR* Suffix, FCollect Collect, FWrite Write)
	{
		const FString LevelName = Level && Level->GetOuter() ? FString(Level->GetOuter()->GetName()) : FString();
		const FString Path = FStreamFile::GetStreamFileName(Name, Suffix, *LevelName);
		if (!Path.Len() || !GFileManager) return 0;
		// Closing comes before the writer is made, as the file to be replaced may be one of those
		// open.
		if (Current) Current->CloseAll();
		FArchive* Writer = GFileManager->CreateFileWriter(*Path, FILEWRITE_EvenIfReadOnly);
		// The index is emptied only once a file can take its place.
		if (!Writer) return 0;
		Writer->LicenseeVersion = FStreamFile::ARCHIVE_VERSION;
		Index.Empty();
		TArray<T*> List;
		Collect(List);
		TArray<FStreamIndex*> Loaded;
		TArray<FSharedStreamIndex> Shared;
		for (INT s = 0; s < SharedNames.Num(); ++s)
		{
			// An empty name is skipped silently. A shared file that cannot be loaded is logged and
			// left out, and the save goes on with the others.
			if (!SharedNames(s).Len()) continue;
			const FString SharedPath = FStreamFile::GetStreamFileName(*SharedNames(s), Suffix, *LevelName);
			TArray<BYTE> File;
			FStreamIndex* SharedIndex = new FObjectStreamIndex;
			if (!appLoadFileToArray(File, *SharedPath) || !FStreamFile::LoadIndex(File.Num() ? &File(0) : nullptr, File.Num(), *SharedIndex))
			{
				delete SharedIndex;
				if (GLog) GLog->Logf(NAME_Warning, TEXT("Can't find/share stream file specified: %s"), *SharedPath);
				continue;
			}
			Loaded.AddItem(SharedIndex);
			// Shared only borrows the index; Loaded keeps the pointer for deletion, which must
			// wait until Write has returned.
			Shared.AddItem(FSharedStreamIndex{SharedPath, SharedIndex});
		}
		Write(*Writer, List, Shared, Path);
		for (INT i = 0; i < Loaded.Num(); ++i) delete Loaded(i);
		// The error state has to be read while the writer still exists. The result is 0 both when
		// no file could be opened and when writing failed.
		const UBOOL Written = !Writer->GetError();
		delete Writer;
		return Written;
	}

	// The objects of class Kind an actor's properties hold, through structures
	// and arrays too; a property named Skip is passed over.
	template <class TKind>
	class TPropertyReferenceWalk : public FArchive
	{
	public:
		TArray<TKind*> Found;
		void Walk(AActor* Actor, FName Skip)
		{
			// Covers the elements of fixed-size arrays one by one: at offset 64 with 4-byte
			// values, element 2 is read at 72.
			for (TFieldIterator<UProperty> It(Actor->GetClass()); It; ++It)
			{
				if (It->GetFName() == Skip) continue;
				for (INT e = 0; e < It->ElementCount; ++e)
					It->SerializeValue(*this, reinterpret_cast<BYTE*>(Actor) + It->Offset + e * It->ValueSize, 0);
			}
		}
		FArchive& SerializeObject(UObject*& Object) override
		{
			// References to objects of other classes are passed over, and an object held twice is
			// listed once.
			if (TKind* Kind = Cast<TKind>(Object)) Found.AddUniqueItem(Kind);
			return *this;
		}
	};

	// The zones look after what zone-bound actors show; what any other actor
	// shows stays with the package, or a zone giving it back would take it
	// from an actor still showing it.
	template <class T, class FFromProperties, class FOwn>
	void CollectZonelessObjects(ULevel* Level, TArray<T*>& Out, FFromProperties FromProperties, FOwn Own)
	{
		// A mask with every zone set, so that what an actor reports is not narrowed by the zone it
		// stands in.
		FZoneMask Anywhere;
		for (INT z = 0; z < MAX_ZONES; ++z) Anywhere.Add(z);
		for (INT i = 0; i < Level->Actors.Num(); ++i)
		{
			AActor* A = Level->Actors(i);
			// Empty slots in the actor list are skipped along with the zone-bound actors.
			if (!A || A->HasFlag4(AF4_ZoneResources)) continue;
			FromProperties(A, Out);
			Own(A, Out, Anywhere);
		}
	}

	void CollectZonelessTextures(ULevel* Level, TArray<UTexture*>& Out)
	{
		CollectZonelessObjects<UTexture>(Level, Out,
			[](AActor* A, TArray<UTexture*>& List) {
				TPropertyReferenceWalk<UMaterial> Walk;
				// NAME_None as the name to skip means that no property is meant to be left out,
				// unlike the mesh walk below.
				Walk.Walk(A, NAME_None);
				for (INT m = 0; m < Walk.Found.Num(); ++m) Walk.Found(m)->CollectFlaggedTextures(List);
			},
			[](AActor* A, TArray<UTexture*>& List, const FZoneMask& Anywhere) { A->GatherZoneTextures(List, Anywhere); });
	}

	void CollectZonelessMeshes(ULevel* Level, TArray<UStaticMesh*>& Out)
	{
		CollectZonelessObjects<UStaticMesh>(Level, Out,
			[](AActor* A, TArray<UStaticMesh*>& List) {
				// A mesh an actor only collides with is no mesh it shows.
				TPropertyReferenceWalk<UStaticMesh> Walk;
				Walk.Walk(A, FName(TEXT("CollisionPrimitive")));
				for (INT m = 0; m < Walk.Found.Num(); ++m)
					if (Walk.Found(m)->Streamable) List.AddUniqueItem(Walk.Found(m));
			},
			[](AActor* A, TArray<UStaticMesh*>& List, const FZoneMask& Anywhere) { A->CollectVisibleMeshes(List, Anywhere); });
	}

	void SerializeStreamer(UObject* Streamer, FArchive& Ar, FObjectStreamIndex& Index)
	{
		// The qualified call runs the base version directly. A plain virtual call would come back
		// to the streamer's own Serialize and recurse without end.
		Streamer->UObject::Serialize(Ar);
		// Only an archive that neither loads nor saves visits the index here, so its entries are
		// not written into a saved package with the streamer.
		if (!Ar.IsLoading() && !Ar.IsSaving()) Index.SerializeIndex(Ar, 0, 0);
	}
}

FObjectStreamIndex& UTextureStreamer::Index()
{
	return GetTextureStreamIndex();
}

void UTextureStreamer::Serialize(FArchive& Ar)
{
	SerializeStreamer(this, Ar, Index());
}

void UTextureStreamer::Destroy()
{
	// Detaching comes first, while the object is still whole; the base Destroy ends the work.
	Core.DetachAll();
	UObject::Destroy();
}

FObjectStreamIndex& USMStreamer::Index()
{
	return GetStaticMeshStreamIndex();
}

void USMStreamer::Serialize(FArchive& Ar)
{
	SerializeStreamer(this, Ar, Index());
}

void USMStreamer::Destroy()
{
	Core.DetachAll();
	UObject::Destroy();
}

void UTextureStreamer::CollectStreamTextures(TArray<UTexture*>& List)
{
	ULevel* L = Core.Level;
	// The first gather takes in all zones at once to build the list; the second asks zone by zone
	// for the name lists. Only textures flagged TF_Streamable get in.
	CollectStreamObjects<UTexture>(L, Index(), List,
		[L](TArray<UTexture*>& Out, const FZoneMask& Mask) { L->GatherZoneTextures(Out, Mask, Mask, 0); },
		[L](TArray<UTexture*>& Out, INT Zone) { L->GatherZoneTexturesFor(Out, Zone, 0, 0); },
		[](const UTexture* T) -> UBOOL { return (T->TextureFlags & TF_Streamable) != 0; },
		[L](TArray<UTexture*>& Out) { CollectZonelessTextures(L, Out); });
}

UBOOL UTextureStreamer::SaveStreamFile(const TCHAR* Name)
{
	// The collect step runs inside SaveStreamer, after the index has been emptied, and fills the
	// same index that is then passed to the writer.
	return SaveStreamer<UTexture>(Core.Level, Core.Streams, Index(), SharedFileNames, Name, TEXT("_tex.bin"),
		[this](TArray<UTexture*>& List) { CollectStreamTextures(List); },
		[this](FArchive& Ar, const TArray<UTexture*>& List, const TArray<FSharedStreamIndex>& Shared, const FString& Path) {
			// In the game the mip data goes once both of a texture's blocks are written.
			appWriteTextureStreamFile(Ar, List, Shared, SharedFileNames, Path, GetTextureStreamIndex(), !GIsEditor);
		});
}

void USMStreamer::CollectStreamMeshes(TArray<UStaticMesh*>& List)
{
	ULevel* L = Core.Level;
	// Follows the same path as the textures, but a mesh says through its own Streamable field
	// whether it belongs in the list.
	CollectStreamObjects<UStaticMesh>(L, Index(), List,
		[L](TArray<UStaticMesh*>& Out, const FZoneMask& Mask) { L->GatherZoneStaticMeshes(Out, Mask, Mask, 0); },
		[L](TArray<UStaticMesh*>& Out, INT Zone) { L->GatherZoneStaticMeshesFor(Out, Zone, 0, 0); },
		[](const UStaticMesh* M) -> UBOOL { return M->Streamable != 0; },
		[L](TArray<UStaticMesh*>& Out) { CollectZonelessMeshes(L, Out); });
}

UBOOL USMStreamer::SaveStreamFile(const TCHAR* Name)
{
	// Without a level and its model this returns before SaveStreamer can close the open files or
	// empty the index.
	if (!Core.Level || !Core.Level->Model) return 0;
	return SaveStreamer<UStaticMesh>(Core.Level, Core.Streams, Index(), SharedFileNames, Name, TEXT("_sm.bin"),
		[this](TArray<UStaticMesh*>& List) { CollectStreamMeshes(List); },
		[this](FArchive& Ar, const TArray<UStaticMesh*>& List, const TArray<FSharedStreamIndex>& Shared, const FString& Path) {
			appWriteStaticMeshStreamFile(Ar, List, Shared, SharedFileNames, Path, GetStaticMeshStreamIndex());
		});
}
