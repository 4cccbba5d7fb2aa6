// The maps module: the maps files' descriptors, loading and unloading of map
// parts and sub-maps, and the map fix beside the current map. A maps file
// comes from outside: every offset, count and size it holds is checked against
// the block or file it points into before anything is read or allocated.
#include "sound/SndMaps.h"
#include "sound/SndTransfer.h"

#include "SndBytes.h"
#include "sound/SndCore.h"
#include "SndEventNames.h"
#include "sound/SndDirectories.h"
#include "sound/SndFile.h"
#include "sound/SndLocks.h"
#include "sound/SndPlay.h"
#include "sound/SndProject.h"
#include "sound/SndSound3D.h"
#include "sound/SndString.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace
{
// One map's entry in the list of a maps file. Offset and Size place its block within the file, and
// a non-zero Fix sends the map to GMapFix instead of GCurrentMap.
struct SndMapDescriptor
{
	uint32_t Fix;
	int32_t MapId;
	uint32_t Offset;
	uint32_t Size;
	// 36 stored bytes and a terminator added on reading.
	char Name[37];
};

// The descriptor list of one maps file, read on first need and then kept. Read becomes true only
// after a complete success, so a failed reading is tried again at the next request.
struct SndMapsFile
{
	bool Read;
	// Kept with the list so that blocks and sub-blocks can later be checked against the file's
	// length.
	uint32_t FileSize;
	SndMapDescriptor* Descriptors;
	uint32_t Count;
};

// A decoded view of a sub-map record. Its pointers lead into the part's block, so it owns nothing
// and ends with that block.
struct SndSubMap
{
	int32_t Id;
	const uint8_t* References;
	uint32_t ReferenceCount;
	const uint8_t* SubBlocks;
	uint32_t SubBlockCount;
};

bool GMapsStarted = false;
// An ordinary map and the map fix can be loaded together, but the fix has to come first:
// LoadMapLocked refuses it once an ordinary map is in memory.
SndMapState GCurrentMap = {};
SndMapState GMapFix = {};
// Indexed by part, like SndMapState::Parts.
SndMapsFile GMapsFiles[2] = {};
// During a language reload: the block sizes the maps had, by state (fix 1) and
// part. A block is taken again only at its old size, as it is kept for reuse.
uint32_t GKeptBlockSize[2][2] = {};


// Returns false so that a caller can report and fail in one statement.
bool MapFail(int32_t Code, const char* Text)
{
	SND_fn_vDisplayError(Code, Text);
	return false;
}

// The part whose maps file was refused or read short during the current load
// or sub-map change, or -1: the reports of its reading name no file, so the
// load that failed names it once at its end.
int32_t GRefusedPart = -1;

void NoteRefusedFile(int32_t Part)
{
	// Only the first refusal is kept, as later ones may just follow from it.
	if (GRefusedPart < 0)
		GRefusedPart = Part;
}

bool MapsFileFail(int32_t Part, int32_t Code, const char* Text)
{
	NoteRefusedFile(Part);
	return MapFail(Code, Text);
}


bool MapsLocalised() { return SND_fn_bIsProjectLoaded() && SND_fn_bIsProjectLocalised(); }

void EmptyPart(SndMapPart& Part)
{
	// Forgets the pointers without freeing them, so memory the part owns must be released first,
	// as FreePartMemory does.
	Part = {};
	// Both ids are set to SND_C_NO_MAP because the tests for "nothing loaded" compare with that
	// value.
	Part.MapId = SND_C_NO_MAP;
	Part.CurrentSubMap = SND_C_NO_MAP;
}

void EmptyState(SndMapState& State)
{
	EmptyPart(State.Parts[0]);
	EmptyPart(State.Parts[1]);
	State.Loaded = 0;
	State.Name[0] = 0;
}

void ForgetFile(SndMapsFile& File)
{
	SND_fn_vFreeSnd(File.Descriptors);
	// Clears Read too, so the next ReadDescriptors goes back to the disk. Descriptor pointers
	// handed out before are dead after this.
	File = {};
}

void ForgetFiles()
{
	ForgetFile(GMapsFiles[0]);
	ForgetFile(GMapsFiles[1]);
}

bool MapsFilePath(int32_t Part, char (&Path)[256])
{
	char Name[16];
	// The standard part gives "MAPS.SM" and the localised one "MAPS.LM", each followed by the
	// platform character.
	std::snprintf(Name, sizeof Name, "MAPS.%cM%c", Part == SND_C_PART_LOCALISED ? 'L' : 'S', SND_C_PLATFORM_CHARACTER);
	SND_fn_vResolveFileName(Name, Path, sizeof Path);
	// The resolver returns the bare name for a file it cannot find, so true does not mean that the
	// file exists.
	return Path[0] != 0;
}

// What failed to load (a map's name or a sub-map's number), told with the file
// that was refused, once.
bool NameRefusedFile(const char* What)
{
	if (GRefusedPart >= 0)
	{
		char Path[256];
		if (!MapsFilePath(GRefusedPart, Path))
			SND_fn_vStrncpy(Path, GRefusedPart == SND_C_PART_LOCALISED ? "MAPS.LM" : "MAPS.SM", sizeof Path);
		char Text[400];
		std::snprintf(Text, sizeof Text, "ERROR: The maps file %s cannot be read: %s is not loaded.", Path, What);
		SND_fn_vDisplayError(13, Text);
	}
	// Cleared so that the same refusal is not told again with a later failure. The false below
	// lets callers return this function's result directly.
	GRefusedPart = -1;
	return false;
}

// On success the caller owns the handle and must close it. Both ways of failing are reported and
// mark the part's file as refused.
SndFileHandle OpenMapsFile(int32_t Part, const char* InvalidName, const char* CannotOpen)
{
	char Path[256];
	if (!MapsFilePath(Part, Path))
	{
		MapsFileFail(Part, 12, InvalidName);
		return SND_C_INVALID_FILE;
	}
	const SndFileHandle File = SND_fn_hOpenFileReadSnd(Path);
	if (File == SND_C_INVALID_FILE)
		MapsFileFail(Part, 12, CannotOpen);
	return File;
}

// Fills GMapsFiles[Part] completely or leaves it as it was. A file already read is not opened
// again until ForgetFiles.
bool ReadDescriptors(int32_t Part)
{
	SndMapsFile& Maps = GMapsFiles[Part];
	if (Maps.Read)
		return true;
	char Path[256];
	if (!MapsFilePath(Part, Path))
		return MapsFileFail(Part, 12, "ERROR: Cannot open maps file, maps file name invalid.");
	const SndFileHandle File = SND_fn_hOpenFileReadSnd(Path);
	if (File == SND_C_INVALID_FILE)
	{
		char Text[320];
		std::snprintf(Text, sizeof Text, "ERROR: Cannot open maps file %s.", Path);
		return MapsFileFail(Part, 12, Text);
	}
	bool Ok = false;
	uint8_t Header[SND_C_MAPS_HEADER];
	const uint32_t FileSize = SND_fn_ulGetFileSize(File);
	if (SND_fn_ulReadFileSnd(File, SND_C_MAPS_HEADER, Header) != SND_C_MAPS_HEADER)
	{
		char Text[320];
		std::snprintf(Text, sizeof Text, "ERROR: Error reading, project file is corrupted %s.", Path);
		MapsFileFail(Part, 13, Text);
	}
	else if (SndWordAt(Header) != SND_C_ENGINE_VERSION)
		MapsFileFail(Part, 13, "ERROR: Invalid Maps BigFile version number.");
	else
	{
		// The header holds the version at 0, the place of the descriptor list at 4 and its length
		// at 8.
		const uint32_t Offset = SndWordAt(Header + 4), Count = SndWordAt(Header + 8);
		// The descriptors must be in the file before memory is taken for them.
		if (!SndRangeInside(Offset, Count, SND_C_MAP_DESCRIPTOR, FileSize))
			MapsFileFail(Part, 13, "ERROR: Maps file is corrupted.");
		else
		{
			// A count of 0 takes no memory and succeeds with an empty list, in which no map will
			// be found.
			uint8_t* Raw = Count ? static_cast<uint8_t*>(SND_fn_pvMallocSnd(static_cast<size_t>(Count) * SND_C_MAP_DESCRIPTOR)) : nullptr;
			void* Block = Count ? SND_fn_pvMallocSnd(static_cast<size_t>(Count) * sizeof(SndMapDescriptor)) : nullptr;
			// Running out of memory is not the file's fault, so it is reported without marking the
			// file as refused.
			if (Count && (!Raw || !Block))
				SND_fn_vDisplayError(10, "ERROR: Cannot get maps descriptors, memory allocation failed.");
			else if (SND_fn_ulSeekFileSnd(File, static_cast<int32_t>(Offset), 0) != Offset)
				MapsFileFail(Part, 13, "ERROR: Maps file is corrupted.");
			else if (Count && SND_fn_ulReadFileSnd(File, Count * SND_C_MAP_DESCRIPTOR, Raw) != Count * SND_C_MAP_DESCRIPTOR)
				MapsFileFail(Part, 13, "ERROR: Error reading, project file is corrupted.");
			else
			{
				SndMapDescriptor* D = static_cast<SndMapDescriptor*>(Block);
				for (uint32_t i = 0; i < Count; ++i)
				{
					// Field by field: fix flag at 0, map id at 4, block offset at 8, block size at
					// 12 and the name from 16.
					const uint8_t* R = Raw + static_cast<size_t>(i) * SND_C_MAP_DESCRIPTOR;
					D[i].Fix = SndWordAt(R);
					D[i].MapId = SndIntAt(R + 4);
					D[i].Offset = SndWordAt(R + 8);
					D[i].Size = SndWordAt(R + 12);
					// The stored name need not be terminated.
					std::memcpy(D[i].Name, R + 16, 36);
					D[i].Name[36] = 0;
				}
				Maps = {true, FileSize, D, Count};
				// The list now belongs to Maps; without this the shared clean-up below would free
				// it.
				Block = nullptr;
				Ok = true;
			}
			SND_fn_vFreeSnd(Raw);
			SND_fn_vFreeSnd(Block);
		}
	}
	SND_fn_vCloseFileSnd(File);
	return Ok;
}

// Gives the first descriptor with this name, or null both for an unreadable file and for an
// unknown map. The pointer holds until ForgetFiles.
const SndMapDescriptor* FindDescriptor(int32_t Part, const char* Name)
{
	if (!ReadDescriptors(Part))
	{
		SND_fn_vDisplayError(8, "ERROR: Cannot get Map description, Maps description list is invalid.");
		return nullptr;
	}
	const SndMapsFile& Maps = GMapsFiles[Part];
	for (uint32_t i = 0; i < Maps.Count; ++i)
		if (SND_fn_lStriCmp(Maps.Descriptors[i].Name, Name) == 0)
			return &Maps.Descriptors[i];
	return nullptr;
}

SndMapState& StateOf(const SndMapDescriptor& D) { return D.Fix ? GMapFix : GCurrentMap; }

// A list of records at a place inside the block: none for a count of 0 or less.
bool ListInBlock(const uint8_t* Block, uint32_t BlockSize, uint32_t Offset, int32_t Count, uint32_t Size,
	const uint8_t*& List, uint32_t& Out)
{
	List = nullptr;
	Out = 0;
	if (Count <= 0)
		return true;
	if (!SndRangeInside(Offset, static_cast<uint32_t>(Count), Size, BlockSize))
		return false;
	List = Block + Offset;
	Out = static_cast<uint32_t>(Count);
	return true;
}

// Offsets in a sub-map record count from the start of the sub-map array, not of the block. Nothing
// is checked here: the part must have passed SubMapsInBlock while loading.
SndSubMap SubMapAt(const SndMapPart& Part, uint32_t Index)
{
	const uint8_t* R = Part.SubMaps + static_cast<size_t>(Index) * SND_C_SUBMAP_RECORD;
	SndSubMap S;
	S.Id = SndIntAt(R);
	S.References = Part.SubMaps + SndWordAt(R + 4);
	S.ReferenceCount = SndWordAt(R + 8);
	S.SubBlocks = Part.SubMaps + SndWordAt(R + 12);
	S.SubBlockCount = SndWordAt(R + 16);
	return S;
}

// Out is written only when the id is found.
bool FindSubMap(const SndMapPart& Part, int32_t Id, SndSubMap& Out)
{
	for (uint32_t i = 0; i < Part.SubMapCount; ++i)
		if (SndIntAt(Part.SubMaps + static_cast<size_t>(i) * SND_C_SUBMAP_RECORD) == Id)
		{
			Out = SubMapAt(Part, i);
			return true;
		}
	return false;
}

// Every sub-map's two lists must lie between the sub-map array and the block's end.
bool SubMapsInBlock(const SndMapPart& Part)
{
	// The room is measured from the array, as the records' offsets are: in a block of 1000 bytes
	// with the array at 200, a list must end within 800.
	const uint64_t Room = Part.BlockSize - static_cast<uint64_t>(Part.SubMaps - Part.Block);
	for (uint32_t i = 0; i < Part.SubMapCount; ++i)
	{
		const uint8_t* R = Part.SubMaps + static_cast<size_t>(i) * SND_C_SUBMAP_RECORD;
		if (!SndRangeInside(SndWordAt(R + 4), SndWordAt(R + 8), SND_C_RESOURCE_REFERENCE, Room) ||
			!SndRangeInside(SndWordAt(R + 12), SndWordAt(R + 16), SND_C_SUBBLOCK_DESCRIPTOR, Room))
			return false;
	}
	return true;
}

// The index serves both Part.Resources and Part.Loaded, which run in parallel; -1 means that the
// part has no such resource.
int32_t FindResourceIndex(const SndMapPart& Part, uint32_t EditorId)
{
	for (uint32_t i = 0; i < Part.ResourceCount; ++i)
		if (Part.Resources[i].EditorId == EditorId)
			return static_cast<int32_t>(i);
	return -1;
}

// These two types normally get their data from a sub-block, so they load and unload with a
// sub-map; other types go with the part itself.
bool ComesWithSubMaps(const SndBankSample& R) { return R.Type == TYPE_SAMPLE || R.Type == TYPE_MULTITRACK; }

// Whether the resource's data lies in the map block itself rather than in a sub-block.
bool IsResident(const SndBankSample& R)
{
	// The tool lock is taken while the main lock is already held by the load or unload in
	// progress.
	SndToolLock Lock("sndldmap", __LINE__);
	if (R.Type == TYPE_SAMPLE)
		return R.Streamed != 0;
	if (R.Type == TYPE_MULTITRACK)
		return R.FormatGiven != 0;
	return false;
}

// The sub-block kind that holds a sample's or multitrack's data: 0, 1 or 2, -2 for none.
int32_t SubBlockKind(const SndBankSample& R) { return SND_fn_lGetResSubBlock(&R); }

void ResourceFailure(uint32_t EditorId, const char* Format)
{
	// An editor id packs two numbers: 0x00030005 is resource 5 of group 3. Format must take
	// exactly these two integers, in that order.
	char Text[160];
	std::snprintf(Text, sizeof Text, Format, static_cast<int32_t>(EditorId & 0xFFFF), static_cast<int32_t>(EditorId >> 16));
	SND_fn_vDisplayError(8, Text);
}

// Takes both arguments by reference and resets them, so a second call finds nothing to free.
// Entries whose buffer was never filled must hold null.
void FreeSubBlocks(SndLoadedSubBlock*& Blocks, uint32_t& Count)
{
	for (uint32_t i = 0; Blocks && i < Count; ++i)
		SND_fn_vFreeSnd(Blocks[i].Buffer);
	SND_fn_vFreeSnd(Blocks);
	Blocks = nullptr;
	Count = 0;
}

void StopResource(SndResource& Entry)
{
	if (SND_fn_pGetResLoaded(&Entry))
		SND_fn_vStopBeforeUnLoadResSnd(&Entry);
}

// The voices of the resources a sub-map's references name.
void StopSubMapSounds(SndMapPart& Part, int32_t Id)
{
	SndSubMap S;
	// A part without a block, or without this sub-map, has nothing to stop.
	if (!Part.Block || !FindSubMap(Part, Id, S))
		return;
	for (uint32_t i = 0; i < S.ReferenceCount; ++i)
	{
		const int32_t Index = FindResourceIndex(Part, SndWordAt(S.References + static_cast<size_t>(i) * SND_C_RESOURCE_REFERENCE));
		if (Index >= 0)
			StopResource(Part.Loaded[Index]);
	}
}

void StopPartSounds(SndMapPart& Part)
{
	if (Part.MapId == SND_C_NO_MAP)
		return;
	if (Part.CurrentSubMap != SND_C_NO_MAP)
		StopSubMapSounds(Part, Part.CurrentSubMap);
	if (Part.SubMapFixLoaded)
		StopSubMapSounds(Part, SND_C_SUBMAP_FIX);
	// This pass goes over the part's whole resource list, so it also reaches resources that no
	// sub-map names.
	for (uint32_t i = 0; i < Part.ResourceCount; ++i)
		StopResource(Part.Loaded[i]);
}

void StopMapSounds(SndMapState& State)
{
	StopPartSounds(State.Parts[SND_C_PART_STANDARD]);
	StopPartSounds(State.Parts[SND_C_PART_LOCALISED]);
}

// Resources must be unloaded before this, since loaded ones may use data in the block or the
// sub-blocks. The part ends up empty, so calling it again is harmless.
void FreePartMemory(SndMapPart& Part)
{
	SND_fn_vFreeSnd(Part.Block);
	SND_fn_vFreeSnd(Part.Events);
	SND_fn_vFreeSnd(Part.Resources);
	SND_fn_vFreeSnd(Part.Loaded);
	FreeSubBlocks(Part.FixBlocks, Part.FixBlockCount);
	FreeSubBlocks(Part.CurrentBlocks, Part.CurrentBlockCount);
	EmptyPart(Part);
}

// Reads one part's block and makes its events and resources.
bool LoadPart(const SndMapDescriptor* D, int32_t PartIndex)
{
	if (!D)
		return MapFail(8, "ERROR: Cannot find map in project.");
	SndMapState& State = StateOf(*D);
	SndMapPart& Part = State.Parts[PartIndex];
	if (D->Fix && Part.MapId != SND_C_NO_MAP)
		return MapFail(8, "ERROR: Map fix is already loaded.");
	if (Part.MapId != SND_C_NO_MAP)
		return MapFail(8, "ERROR: A map is already loaded, cannot load more than one map at a time.");
	// Non-zero only during a language reload: with 4096 kept, a new block of 5000 bytes is
	// refused. Zero, as at other times, sets no condition.
	const uint32_t Kept = GKeptBlockSize[D->Fix ? 1 : 0][PartIndex];
	if (Kept && Kept != D->Size)
		return MapFail(10, "ERROR: Cannot allocate sufficient memory to load map descriptor.");
	const SndMapsFile& Maps = GMapsFiles[PartIndex];
	// The block must at least hold its own header, since the words up to offset 32 are read from
	// it below, and must lie inside the file.
	if (D->Size < SND_C_MAP_BLOCK_HEADER || !SndRangeInside(D->Offset, 1, D->Size, Maps.FileSize))
		return MapsFileFail(PartIndex, 13, "ERROR: Maps file is corrupted.");
	// From here the part owns what is allocated, and later failures run to the common clean-up at
	// the end instead of returning at once.
	EmptyPart(Part);
	Part.Block = static_cast<uint8_t*>(SND_fn_pvMallocSnd(D->Size));
	if (!Part.Block)
		return MapFail(10, "ERROR: Cannot allocate sufficient memory to load map descriptor.");
	Part.BlockSize = D->Size;
	const SndFileHandle File = OpenMapsFile(PartIndex, "ERROR: Cannot open maps file, maps file name invalid.", "ERROR: Cannot open maps file.");
	bool Ok = File != SND_C_INVALID_FILE;
	// The seek must reach the exact offset and the read must be complete; a short block counts as
	// corruption.
	if (Ok && (SND_fn_ulSeekFileSnd(File, static_cast<int32_t>(D->Offset), 0) != D->Offset ||
				  SND_fn_ulReadFileSnd(File, D->Size, Part.Block) != D->Size))
		Ok = MapsFileFail(PartIndex, 13, "ERROR: Maps file is corrupted.");
	const uint8_t* H = Part.Block;
	const uint8_t *Events = nullptr, *Resources = nullptr;
	uint32_t EventCount = 0;
	if (Ok)
	{
		uint32_t ExtraCount = 0;
		const uint32_t ExtraSize = SndWordAt(H + 32);
		// Offset and count sit in pairs: events at 4 and 8, resources at 12 and 16, sub-maps at 20
		// and 24, and extra data with its size at 28 and 32. SubMapsInBlock stands last because it
		// works on the array found just before it.
		Ok = ListInBlock(H, D->Size, SndWordAt(H + 4), SndIntAt(H + 8), SND_C_EVENT_RECORD, Events, EventCount) &&
			ListInBlock(H, D->Size, SndWordAt(H + 12), SndIntAt(H + 16), SND_C_RESOURCE_RECORD, Resources, Part.ResourceCount) &&
			ListInBlock(H, D->Size, SndWordAt(H + 20), SndIntAt(H + 24), SND_C_SUBMAP_RECORD, Part.SubMaps, Part.SubMapCount) &&
			(ExtraSize == 0 || ListInBlock(H, D->Size, SndWordAt(H + 28), 1, ExtraSize, Part.Extra, ExtraCount)) &&
			SubMapsInBlock(Part);
		Part.ExtraSize = Part.Extra ? ExtraSize : 0;
		if (!Ok)
			MapsFileFail(PartIndex, 13, "ERROR: Maps file is corrupted.");
	}
	if (Ok)
	{
		// Part.EventCount is still 0 here; it is set only after the records have been decoded into
		// this array.
		Part.Events = EventCount ? static_cast<SndEvent*>(SND_fn_pvMallocSnd(EventCount * sizeof(SndEvent))) : nullptr;
		Part.Resources = Part.ResourceCount ? static_cast<SndBankSample*>(SND_fn_pvMallocSnd(Part.ResourceCount * sizeof(SndBankSample))) : nullptr;
		Part.Loaded = Part.ResourceCount ? static_cast<SndResource*>(SND_fn_pvMallocSnd(Part.ResourceCount * sizeof(SndResource))) : nullptr;
		if ((EventCount && !Part.Events) || (Part.ResourceCount && (!Part.Resources || !Part.Loaded)))
			Ok = MapFail(10, "ERROR: Cannot load map information, memory allocation failed.");
	}
	if (Ok)
	{
		for (uint32_t i = 0; i < Part.ResourceCount; ++i)
		{
			std::memcpy(&Part.Resources[i], Resources + static_cast<size_t>(i) * SND_C_RESOURCE_RECORD, SND_C_RESOURCE_RECORD);
			// The memory is raw, so the entry is constructed in place, starting out as not loaded
			// and then given the id of its record.
			new (&Part.Loaded[i]) SndResource{};
			Part.Loaded[i].EditorId = Part.Resources[i].EditorId;
		}
		for (uint32_t i = 0; i < EventCount; ++i)
			SND_fn_vDecodeEvent(Events + static_cast<size_t>(i) * SND_C_EVENT_RECORD, &Part.Events[i]);
		// Preparing resolves references through the part's arrays, so they are in place first.
		Part.EventCount = EventCount;
		// The result is left aside on purpose: a bad event stays unprepared and is reported, but
		// does not stop the map from loading.
		for (uint32_t i = 0; i < EventCount; ++i)
			SND_fn_bPrepareEvent(&Part.Events[i], Part.Extra, Part.ExtraSize);
		// Composites find their elements in the map's extra data.
		SndExtraData Extra{Part.Extra, Part.ExtraSize};
		for (uint32_t i = 0; Ok && i < Part.ResourceCount; ++i)
		{
			const SndBankSample& R = Part.Resources[i];
			// Their data is not in the block; LoadSubMap loads them once their sub-block is in
			// memory.
			if (ComesWithSubMaps(R) && !IsResident(R))
				continue;
			if (!SND_fn_bLoadResSync(&R, &Part.Loaded[i], Part.Extra, &Extra))
			{
				ResourceFailure(R.EditorId, "ERROR: Resource %d from the group %d cannot be loaded.");
				Ok = false;
			}
		}
	}
	if (File != SND_C_INVALID_FILE)
		SND_fn_vCloseFileSnd(File);
	if (!Ok)
	{
		// Resources loaded before the failure are unloaded while their data still exists; the null
		// test covers failures before the array was made.
		for (uint32_t i = 0; Part.Loaded && i < Part.ResourceCount; ++i)
			if (SND_fn_pGetResLoaded(&Part.Loaded[i]))
				SND_fn_vUnLoadResBinarySnd(&Part.Loaded[i]);
		FreePartMemory(Part);
		return false;
	}
	// Set last, because an id other than SND_C_NO_MAP is what marks the part as loaded.
	Part.MapId = D->MapId;
	return true;
}

// Unloads one part of a map state; the state itself says what is loaded, so a
// maps file changed on disk since cannot point the unload at the other state.
bool UnloadPart(SndMapState& State, int32_t PartIndex)
{
	SndMapPart& Part = State.Parts[PartIndex];
	if (Part.MapId == SND_C_NO_MAP)
	{
		// An empty part normally counts as unloaded with success. It is an error for the current
		// map when only the fix has this part loaded.
		if (&State != &GMapFix && GMapFix.Parts[PartIndex].MapId != SND_C_NO_MAP)
			return MapFail(8, "ERROR: Can't unload Map, map Id specified is invalid.");
		return true;
	}
	// Resources that come with sub-maps are passed over: UnloadSubMap has its own stop for them.
	for (uint32_t i = 0; i < Part.ResourceCount; ++i)
		if (!ComesWithSubMaps(Part.Resources[i]) || IsResident(Part.Resources[i]))
			StopResource(Part.Loaded[i]);
	// Sounds and events are stopped before any resource is unloaded, so that nothing still plays
	// from data about to go.
	for (uint32_t i = 0; i < Part.EventCount; ++i)
		SND_fn_vStopEventBeforeUnload(&Part.Events[i]);
	for (uint32_t i = 0; i < Part.ResourceCount; ++i)
		if (SND_fn_pGetResLoaded(&Part.Loaded[i]))
			SND_fn_vUnLoadResBinarySnd(&Part.Loaded[i]);
	for (uint32_t i = 0; i < Part.EventCount; ++i)
		Part.Events[i].Prepared = 0;
	FreePartMemory(Part);
	return true;
}

// A part has two places for sub-maps, the fix and the current one, and each takes one sub-map. The
// blocks stay in local variables until everything has loaded, so a failure leaves both places as
// they were.
bool LoadSubMap(int32_t Id, SndMapState& State, int32_t PartIndex)
{
	SndMapPart& Part = State.Parts[PartIndex];
	if (Id == SND_C_SUBMAP_FIX && Part.SubMapFixLoaded)
		return MapFail(8, "ERROR: Submap fix of map already loaded.");
	if (Id != SND_C_SUBMAP_FIX && Part.CurrentSubMap != SND_C_NO_MAP)
		return MapFail(8, "ERROR: A SubMap is already loaded.");
	if (!Part.Block)
		return MapFail(8, "ERROR: Invalid Map header.");
	SndSubMap S;
	if (!FindSubMap(Part, Id, S))
		return MapFail(8, "ERROR: Cannot find SubMap.");
	SndLoadedSubBlock* Blocks = nullptr;
	if (S.SubBlockCount)
	{
		Blocks = static_cast<SndLoadedSubBlock*>(SND_fn_pvMallocSnd(S.SubBlockCount * sizeof(SndLoadedSubBlock)));
		if (!Blocks)
			return MapFail(10, "ERROR: Allocation problem.");
		// Zeroed so that, after a failure halfway, FreeSubBlocks finds null buffers in the entries
		// not reached.
		std::memset(Blocks, 0, S.SubBlockCount * sizeof(SndLoadedSubBlock));
	}
	uint32_t Count = S.SubBlockCount;
	const SndFileHandle File = OpenMapsFile(PartIndex, "ERROR: Cannot load submap, maps file name invalid.", "ERROR: Cannot open maps file.");
	bool Ok = File != SND_C_INVALID_FILE;
	const uint32_t FileSize = GMapsFiles[PartIndex].FileSize;
	for (uint32_t i = 0; Ok && i < S.SubBlockCount; ++i)
	{
		const uint8_t* B = S.SubBlocks + static_cast<size_t>(i) * SND_C_SUBBLOCK_DESCRIPTOR;
		const int32_t Kind = SndIntAt(B);
		// The descriptor holds the kind, the size to allocate, the bytes to read and their place
		// in the file. Alloc may exceed Read: with 100 and 80, the last 20 bytes are zeroed.
		const uint32_t Alloc = SndWordAt(B + 4), Read = SndWordAt(B + 8), Offset = SndWordAt(B + 12);
		// A read larger than the buffer, or past the file, is refused before memory is taken.
		if (Kind < 0 || Kind > 2 || Read > Alloc || Alloc > FileSize || !SndRangeInside(Offset, 1, Read, FileSize))
		{
			Ok = MapsFileFail(PartIndex, 13, "ERROR: Maps file is corrupted.");
			break;
		}
		Blocks[i].Kind = Kind;
		Blocks[i].Buffer = Alloc ? static_cast<uint8_t*>(SND_fn_pvMallocSnd(Alloc)) : nullptr;
		if (Alloc && !Blocks[i].Buffer)
			Ok = MapFail(10, "ERROR: Cannot load submap, memory allocation failed.");
		else if (SND_fn_ulSeekFileSnd(File, static_cast<int32_t>(Offset), 0) != Offset ||
			SND_fn_ulReadFileSnd(File, Read, Blocks[i].Buffer) != Read)
			Ok = MapsFileFail(PartIndex, 13, "ERROR: Maps file is corrupted.");
		else if (Alloc > Read)
			std::memset(Blocks[i].Buffer + Read, 0, Alloc - Read);
	}
	for (uint32_t i = 0; Ok && i < S.ReferenceCount; ++i)
	{
		const uint8_t* Ref = S.References + static_cast<size_t>(i) * SND_C_RESOURCE_REFERENCE;
		const uint32_t EditorId = SndWordAt(Ref), DataOffset = SndWordAt(Ref + 4);
		// An empty reference, which names no resource.
		if (EditorId == SND_C_NO_EDITOR_ID)
			continue;
		const int32_t Index = FindResourceIndex(Part, EditorId);
		// References to resources the part lacks, or that do not come with sub-maps, are passed
		// over without an error.
		if (Index < 0 || !ComesWithSubMaps(Part.Resources[Index]))
			continue;
		const SndBankSample& R = Part.Resources[Index];
		const int32_t Kind = SubBlockKind(R);
		const SndLoadedSubBlock* Holder = nullptr;
		uint32_t HolderSize = 0;
		for (uint32_t b = 0; b < S.SubBlockCount; ++b)
			if (Blocks[b].Kind == Kind)
			{
				Holder = &Blocks[b];
				// The allocated size at offset 4 is used, so the zeroed tail counts as part of the
				// sub-block.
				HolderSize = SndWordAt(S.SubBlocks + static_cast<size_t>(b) * SND_C_SUBBLOCK_DESCRIPTOR + 4);
				break;
			}
		// Loaded kinds are 0 to 2, so a resource whose kind is -2 always ends here and fails the
		// sub-map.
		if (!Holder)
		{
			Ok = MapFail(8, "ERROR: Cannot find SubBlock in SubMap list.");
			break;
		}
		// The sample's bytes must lie inside the sub-block that holds them.
		const bool Inside = Holder->Buffer && SndRangeInside(static_cast<uint64_t>(DataOffset) + R.SourceWord, 1, R.DataSize, HolderSize);
		// A multitrack finds its track table in the map's extra data.
		SndExtraData Extra{Part.Extra, Part.ExtraSize};
		// The order matters: data outside the sub-block is turned away before the loader is given
		// a pointer to it.
		if (!Inside || !SND_fn_bLoadResSync(&R, &Part.Loaded[Index], Holder->Buffer + DataOffset, &Extra))
		{
			ResourceFailure(EditorId, "ERROR: Resource %d from the group %d cannot be loaded.");
			// Only a bad range points at the file; a resource that fails to load for other reasons
			// does not.
			if (!Inside)
				NoteRefusedFile(PartIndex);
			Ok = false;
		}
	}
	if (File != SND_C_INVALID_FILE)
		SND_fn_vCloseFileSnd(File);
	if (!Ok)
	{
		// The resources this sub-map names are unloaded first, because the blocks they play from
		// are freed just after.
		for (uint32_t i = 0; i < S.ReferenceCount; ++i)
		{
			const int32_t Index = FindResourceIndex(Part, SndWordAt(S.References + static_cast<size_t>(i) * SND_C_RESOURCE_REFERENCE));
			if (Index >= 0 && ComesWithSubMaps(Part.Resources[Index]) && SND_fn_pGetResLoaded(&Part.Loaded[Index]))
				SND_fn_vUnLoadResBinarySnd(&Part.Loaded[Index]);
		}
		FreeSubBlocks(Blocks, Count);
		return false;
	}
	// Kind 2 sub-blocks stay with the sub-map: this engine's resources play
	// from the sub-block itself rather than from a copy.
	if (Id == SND_C_SUBMAP_FIX)
	{
		// Ownership of the blocks passes to the part, and UnloadSubMap or FreePartMemory frees
		// them later.
		Part.FixBlocks = Blocks;
		Part.FixBlockCount = Count;
		Part.SubMapFixLoaded = 1;
	}
	else
	{
		Part.CurrentBlocks = Blocks;
		Part.CurrentBlockCount = Count;
		Part.CurrentSubMap = Id;
	}
	return true;
}

bool UnloadSubMap(int32_t Id, SndMapState& State, int32_t PartIndex)
{
	SndMapPart& Part = State.Parts[PartIndex];
	// The fix has to outlast the current sub-map, so the current one must be unloaded first.
	if (Id == SND_C_SUBMAP_FIX && Part.CurrentSubMap != SND_C_NO_MAP)
		return MapFail(8, "ERROR: Can't unload SubMapFix because another SubMap is loaded.");
	if (Id == SND_C_NO_MAP)
		return MapFail(8, "ERROR: Can't unload SubMap, SubMap Id specified is invalid.");
	if (Id != SND_C_SUBMAP_FIX && Id != Part.CurrentSubMap)
		return MapFail(8, Part.CurrentSubMap == SND_C_NO_MAP ? "ERROR: Can't unload SubMap, there's no SubMap currently loaded."
														 : "ERROR: Can't unload SubMap, another SubMap is loaded.");
	if (!Part.Block)
		return MapFail(8, "ERROR: Invalid Map header.");
	SndSubMap S;
	if (!FindSubMap(Part, Id, S))
		return MapFail(8, "ERROR: Cannot find SubMap.");
	// A resource found not loaded makes the result false, but the loop goes on and the sub-map is
	// still taken out, so false does not mean that it is still in memory.
	bool Ok = true;
	for (uint32_t i = 0; i < S.ReferenceCount; ++i)
	{
		const uint32_t EditorId = SndWordAt(S.References + static_cast<size_t>(i) * SND_C_RESOURCE_REFERENCE);
		const int32_t Index = FindResourceIndex(Part, EditorId);
		if (Index < 0 || !ComesWithSubMaps(Part.Resources[Index]))
			continue;
		if (!SND_fn_pGetResLoaded(&Part.Loaded[Index]))
		{
			ResourceFailure(EditorId, "ERROR: Can't unload resource %d from %d group which is not loaded.");
			Ok = false;
			continue;
		}
		// Voices must be stopped before the resource loses its data.
		SND_fn_vStopBeforeUnLoadResSnd(&Part.Loaded[Index]);
		SND_fn_vUnLoadResBinarySnd(&Part.Loaded[Index]);
	}
	// The resources let go of their data before the sub-blocks are freed.
	if (Id == SND_C_SUBMAP_FIX)
	{
		FreeSubBlocks(Part.FixBlocks, Part.FixBlockCount);
		Part.SubMapFixLoaded = 0;
	}
	else
	{
		FreeSubBlocks(Part.CurrentBlocks, Part.CurrentBlockCount);
		Part.CurrentSubMap = SND_C_NO_MAP;
	}
	return Ok;
}

// Standard part first, then the localised part; a localised failure takes the standard one back.
bool LoadSubMapBothParts(int32_t Id, SndMapState& State)
{
	if (!LoadSubMap(Id, State, SND_C_PART_STANDARD))
		return false;
	if (MapsLocalised() && !LoadSubMap(Id, State, SND_C_PART_LOCALISED))
	{
		// Leaves both parts without the sub-map, so they do not get out of step.
		UnloadSubMap(Id, State, SND_C_PART_STANDARD);
		return false;
	}
	return true;
}

void DropSubMapBothParts(int32_t Id, SndMapState& State)
{
	// Each part is asked whether it really holds this sub-map, so one loaded in a single part is
	// dropped without errors from the other. The order is the reverse of loading.
	if (MapsLocalised() && (Id == SND_C_SUBMAP_FIX ? State.Parts[1].SubMapFixLoaded != 0 : State.Parts[1].CurrentSubMap == Id))
		UnloadSubMap(Id, State, SND_C_PART_LOCALISED);
	if (Id == SND_C_SUBMAP_FIX ? State.Parts[0].SubMapFixLoaded != 0 : State.Parts[0].CurrentSubMap == Id)
		UnloadSubMap(Id, State, SND_C_PART_STANDARD);
}

bool UnloadMapState(SndMapState& State)
{
	// Nothing loaded counts as success, so callers need not test first.
	if (!State.Loaded)
		return true;
	// The standard part speaks for both, as a sub-map is loaded into it first.
	const int32_t Current = State.Parts[0].CurrentSubMap;
	if (Current != SND_C_NO_MAP)
		DropSubMapBothParts(Current, State);
	// After the current sub-map, since UnloadSubMap refuses to drop the fix while another is
	// loaded.
	DropSubMapBothParts(SND_C_SUBMAP_FIX, State);
	bool Ok = UnloadPart(State, SND_C_PART_STANDARD);
	// The call stands before the && so that the localised part is unloaded even when the standard
	// one failed.
	if (MapsLocalised())
		Ok = UnloadPart(State, SND_C_PART_LOCALISED) && Ok;
	// Whatever the descriptors say now, nothing of the map stays in memory.
	FreePartMemory(State.Parts[0]);
	FreePartMemory(State.Parts[1]);
	// Needs the map's name, so it must come before EmptyState clears it.
	SND_fn_vRemoveMapEventNames(State.Name);
	EmptyState(State);
	return Ok;
}

// The caller must hold the main lock. On failure the target state is left empty, but a current map
// already unloaded to make room is not brought back.
bool LoadMapLocked(const char* Name)
{
	if (!GMapsStarted)
		return MapFail(8, "ERROR: Project has not been initialized yet.");
	const bool IsFix = SND_fn_lStriCmp(Name, "Fix") == 0;
	// This comes before the names are compared, so asking for the map that is already loaded also
	// stops its sounds.
	if (!IsFix && GCurrentMap.Loaded)
	{
		StopMapSounds(GCurrentMap);
		SND_fn_vSynchroSound();
	}
	bool Ok = true;
	// Points into the cached list, which has to stay in place until both parts are loaded;
	// ForgetFiles is called only after a failure.
	const SndMapDescriptor* Standard = FindDescriptor(SND_C_PART_STANDARD, Name);
	const SndMapDescriptor* Local = nullptr;
	if (!Standard)
		Ok = MapFail(8, "ERROR: Cannot load map, can't find map in Maps BigFile.");
	else if (MapsLocalised() && !(Local = FindDescriptor(SND_C_PART_LOCALISED, Name)))
		Ok = MapFail(8, "ERROR: Cannot load map, can't find map in localised Maps BigFile.");
	if (Ok && IsFix)
	{
		// A fix already in memory is a success, even while an ordinary map is loaded.
		if (GMapFix.Loaded)
			return true;
		if (GCurrentMap.Loaded)
			Ok = MapFail(8, "ERROR: Cannot load Map Fix, another Map is already loaded.");
	}
	else if (Ok)
	{
		if (GCurrentMap.Loaded && SND_fn_lStriCmp(GCurrentMap.Name, Name) == 0)
			return true;
		if (GCurrentMap.Loaded && !UnloadMapState(GCurrentMap))
			Ok = MapFail(8, "ERROR: Cannot unload current Map.");
	}
	// Null after a failure, and used below only while Ok holds.
	SndMapState* State = Ok ? &StateOf(*Standard) : nullptr;
	// The fix flag of the descriptor decides the state; the name "Fix" must name the fix.
	if (Ok && (State == &GMapFix) != IsFix)
		Ok = MapFail(8, "ERROR: Cannot find map in project.");
	if (Ok)
	{
		SND_fn_vStrncpy(State->Name, Name, sizeof State->Name);
		Ok = LoadPart(Standard, SND_C_PART_STANDARD);
		if (Ok && MapsLocalised() && !LoadPart(Local, SND_C_PART_LOCALISED))
		{
			// The standard part is already in memory at this point and has to be taken back, so
			// that no half-loaded map remains.
			UnloadPart(*State, SND_C_PART_STANDARD);
			Ok = false;
		}
		// A map therefore needs a sub-map fix record in each part it loads; without one it is
		// refused.
		if (Ok && !LoadSubMapBothParts(SND_C_SUBMAP_FIX, *State))
		{
			UnloadPart(*State, SND_C_PART_STANDARD);
			if (MapsLocalised())
				UnloadPart(*State, SND_C_PART_LOCALISED);
			Ok = false;
		}
		if (!Ok)
			EmptyState(*State);
	}
	if (!Ok)
	{
		// The descriptor lists are dropped so that the next attempt reads the files afresh.
		ForgetFiles();
		return false;
	}
	// Set only when both parts and the sub-map fix are in; the other functions go by this flag.
	State->Loaded = 1;
	SND_fn_vAddMapEventNames(Name);
	return true;
}
bool LoadMapNamingFile(const char* Name)
{
	// Cleared first, so that a refusal left by earlier work is not blamed for this load.
	GRefusedPart = -1;
	if (LoadMapLocked(Name))
		return true;
	char What[48];
	std::snprintf(What, sizeof What, "the map %s", Name);
	return NameRefusedFile(What);
}

bool LoadSubMapNamingFile(int32_t Id, SndMapState& State)
{
	GRefusedPart = -1;
	if (LoadSubMapBothParts(Id, State))
		return true;
	char What[48];
	std::snprintf(What, sizeof What, "the sub-map %d", static_cast<int>(Id));
	return NameRefusedFile(What);
}
} // namespace

bool SND_fn_bLoadMap(const char* Name)
{
	SndMainLock Lock("sndldmap", __LINE__);
	if (!Name)
		return MapFail(8, "ERROR: Cannot load map, can't find map in Maps BigFile.");
	return LoadMapNamingFile(Name);
}

bool SND_fn_bUnloadCurrentMap()
{
	SndMainLock Lock("sndldmap", __LINE__);
	// With just the map fix loaded this fails: the fix goes only with SND_fn_bUnloadAllMaps or for
	// a moment in a language reload.
	if (!GCurrentMap.Loaded)
		return MapFail(8, "ERROR: Cannot unload Map Fix.");
	StopMapSounds(GCurrentMap);
	SND_fn_vSynchroSound();
	if (!UnloadMapState(GCurrentMap))
		return MapFail(8, "ERROR: Cannot unload current Map.");
	return true;
}

bool SND_fn_bChangeSubMap(int32_t SubMapId)
{
	SndMainLock Lock("sndldmap", __LINE__);
	// The current map goes first, so sub-maps of the fix can be changed only while no ordinary map
	// is loaded.
	SndMapState* State = GCurrentMap.Loaded ? &GCurrentMap : (GMapFix.Loaded ? &GMapFix : nullptr);
	if (!State)
		return MapFail(8, "No map is currenlty loaded; cannot change SubMap.");
	const int32_t Current = State->Parts[0].CurrentSubMap;
	// Asking for the sub-map already loaded succeeds without reading anything.
	if (SubMapId == Current)
		return true;
	if (Current != SND_C_NO_MAP)
	{
		// Both parts are stopped before the one SND_fn_vSynchroSound call, and the data is dropped
		// after it.
		StopSubMapSounds(State->Parts[0], Current);
		StopSubMapSounds(State->Parts[1], Current);
		SND_fn_vSynchroSound();
		DropSubMapBothParts(Current, *State);
	}
	// Either id just asks for no current sub-map. The sub-map fix came with the map and stays
	// loaded.
	if (SubMapId == SND_C_NO_MAP || SubMapId == SND_C_SUBMAP_FIX)
		return true;
	// The previous sub-map is gone by now, so a failure here leaves the map without a current
	// sub-map.
	return LoadSubMapNamingFile(SubMapId, *State);
}

void SND_fn_vStartMaps()
{
	// The states are emptied without freeing, so maps from an earlier start must have been
	// unloaded before.
	EmptyState(GCurrentMap);
	EmptyState(GMapFix);
	ForgetFiles();
	GMapsStarted = true;
}

bool SND_fn_bIsMapsStarted() { return GMapsStarted; }

bool SND_fn_bUnloadAllMaps()
{
	SndMainLock Lock("sndldmap", __LINE__);
	if (!GMapsStarted)
		return MapFail(8, "ERROR: Cannot unload project, project has not been initialized yet.");
	StopMapSounds(GCurrentMap);
	StopMapSounds(GMapFix);
	bool Ok = UnloadMapState(GCurrentMap);
	// The fix is unloaded even when the current map reported a failure, and either failure makes
	// the result false.
	Ok = UnloadMapState(GMapFix) && Ok;
	ForgetFiles();
	GMapsStarted = false;
	return Ok;
}

void SND_fn_vReloadMapsForLanguage()
{
	SndMainLock Lock("sndldmap", __LINE__);
	if (!GMapsStarted)
		return;
	// Names and sub-map ids are copied out because unloading clears the states they come from.
	char CurrentName[33] = {}, FixName[33] = {};
	const bool HadCurrent = GCurrentMap.Loaded, HadFix = GMapFix.Loaded;
	const int32_t CurrentSub = GCurrentMap.Parts[0].CurrentSubMap, FixSub = GMapFix.Parts[0].CurrentSubMap;
	std::memcpy(CurrentName, GCurrentMap.Name, sizeof CurrentName);
	std::memcpy(FixName, GMapFix.Name, sizeof FixName);
	for (int32_t Part = 0; Part < 2; ++Part)
	{
		// Read before the unload, which resets BlockSize to 0. A part that was not loaded gives 0
		// and so sets no condition.
		GKeptBlockSize[0][Part] = GCurrentMap.Parts[Part].BlockSize;
		GKeptBlockSize[1][Part] = GMapFix.Parts[Part].BlockSize;
	}
	StopMapSounds(GCurrentMap);
	SND_fn_vSynchroSound();
	StopMapSounds(GMapFix);
	SND_fn_vSynchroSound();
	UnloadMapState(GCurrentMap);
	UnloadMapState(GMapFix);
	// The new language can resolve the localised maps file to another path, so the old descriptors
	// must not be used again.
	ForgetFiles();
	// The fix is loaded first because it is refused once an ordinary map is in memory. If it
	// fails, the current map is still tried.
	if (HadFix && LoadMapNamingFile(FixName) && FixSub != SND_C_NO_MAP)
		LoadSubMapNamingFile(FixSub, GMapFix);
	if (HadCurrent && LoadMapNamingFile(CurrentName) && CurrentSub != SND_C_NO_MAP)
		LoadSubMapNamingFile(CurrentSub, GCurrentMap);
	// Ends the size condition, so that ordinary loads may again take blocks of any size.
	std::memset(GKeptBlockSize, 0, sizeof GKeptBlockSize);
}

// A reference to the live state, not a copy: later loads and unloads change what it shows.
const SndMapState& SND_fn_stGetMapState(bool Fix) { return Fix ? GMapFix : GCurrentMap; }
