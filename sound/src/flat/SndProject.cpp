// Loading the binary sound project (".SP0"): the 204-byte header, the data
// block with the tool layer's tables and the SndToc, then the delivery mode.
// Every offset and count of the file is checked against the data block before
// it is used; the file's bytes are only read, never turned into pointers.
#include "sound/SndProject.h"

#include "SndBytes.h"
#include "sound/SndCore.h"
#include "sound/SndBanks.h"
#include "CEventNameConverter.h"
#include "SndEventNames.h"
#include "sound/SndDirectories.h"
#include "sound/SndFile.h"
#include "sound/SndLocks.h"
#include "sound/SndMaps.h"
#include "sound/SndProjectTables.h"
#include "sound/SndSound3D.h"
#include "sound/SndString.h"
#include "sound/SndToc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace
{
// Counts characters without the terminator, so the buffer in SndProjectState is one longer.
constexpr uint32_t SND_C_PROJECT_NAME_MAX = 36;

// Offset counts from the start of the data block, not of the file.
struct SndTablePlace
{
	uint32_t Offset;
	uint32_t Count;
};

// Filled field by field by DecodeHeader, so its layout in memory need not match the file's and
// fields may be reordered here.
struct SndProjectHeader
{
	uint32_t Version;
	uint32_t NameLength;
	// Eight bytes in the file; the ninth is the terminator that DecodeHeader adds, since the file
	// need not hold one.
	char LoadMode[9];
	uint32_t Localised;
	uint32_t Parameters[9]; // P0 to P8
	float Obstruction;
	uint32_t DataOffset;
	uint32_t DataSize;
	SndTablePlace Reverb, Occlusion, Channels, Textures, Banks;
	uint32_t SndTocFlag;
	uint32_t SndTocOffset;
	uint32_t BankSetMode;
	SndTablePlace BankSet[2];
	SndReal FadeDuration[6];
	int32_t FadeCurve[6];
	SndReal RollOff[4];
	uint32_t EventNames;
};

// Mode and Header mean something only while Loaded is true. A load writes them before it is known
// to succeed, so readers test Loaded first.
struct SndProjectState
{
	bool Loaded;
	int32_t Mode;
	char Name[SND_C_PROJECT_NAME_MAX + 1];
	SndProjectHeader Header;
};

SndProjectState GSoundProject = {};


SndTablePlace PlaceAt(const uint8_t* P) { return {SndWordAt(P), SndWordAt(P + 4)}; }

// H must hold the full 204 bytes: the last word is read at offset 200. Nothing is judged here;
// LoadFromFile checks the values afterwards.
void DecodeHeader(const uint8_t* H, SndProjectHeader& Out)
{
	Out.Version = SndWordAt(H);
	Out.NameLength = SndWordAt(H + 4);
	std::memcpy(Out.LoadMode, H + 8, 8);
	Out.LoadMode[8] = 0;
	Out.Localised = SndWordAt(H + 16);
	Out.Parameters[0] = SndWordAt(H + 20);
	Out.Parameters[1] = SndWordAt(H + 24);
	Out.Obstruction = SndFloatAt(H + 28);
	// The parameters are not contiguous in the file: P0 and P1 stand at 20 and 24, P2 to P7 at 32
	// to 52 after the obstruction float, and P8 at 64 after the data size.
	for (int i = 0; i < 6; ++i)
		Out.Parameters[2 + i] = SndWordAt(H + 32 + 4 * i);
	Out.DataOffset = SndWordAt(H + 56);
	Out.DataSize = SndWordAt(H + 60);
	Out.Parameters[8] = SndWordAt(H + 64);
	Out.Reverb = PlaceAt(H + 68);
	Out.Occlusion = PlaceAt(H + 76);
	Out.Channels = PlaceAt(H + 84);
	Out.Textures = PlaceAt(H + 92);
	Out.Banks = PlaceAt(H + 100);
	Out.SndTocFlag = SndWordAt(H + 108);
	Out.SndTocOffset = SndWordAt(H + 112);
	Out.BankSetMode = SndWordAt(H + 116);
	Out.BankSet[0] = PlaceAt(H + 120);
	Out.BankSet[1] = PlaceAt(H + 128);
	// The file keeps six durations and then six curves, not pairs: entry 5 is read at 156 and at
	// 180.
	for (int i = 0; i < 6; ++i)
	{
		Out.FadeDuration[i] = SndIntAt(H + 136 + 4 * i);
		Out.FadeCurve[i] = SndIntAt(H + 160 + 4 * i);
	}
	for (int i = 0; i < 4; ++i)
		Out.RollOff[i] = SndIntAt(H + 184 + 4 * i);
	Out.EventNames = SndWordAt(H + 200);
}

// A table of the header: its rows inside the data block, or none for a count of 0.
bool TableRows(const SndTablePlace& Place, uint32_t RowSize, const uint8_t* Data, uint32_t DataSize, const uint8_t*& Rows)
{
	// Null together with a true result means an empty table, which the caller passes on with its
	// count of 0.
	Rows = nullptr;
	if (Place.Count == 0)
		return true;
	if (!Data || !SndRangeInside(Place.Offset, Place.Count, RowSize, DataSize))
		return false;
	Rows = Data + Place.Offset;
	return true;
}

// Returns false so that a caller can report and leave in a single statement.
bool ProjectFail(int32_t Code, const char* Text)
{
	SND_fn_vDisplayError(Code, Text);
	return false;
}

// Reads and checks the whole file before the engine's tables are touched, then hands the tables
// over, and sets the parameters and mode last. The caller owns File and closes it; the data block
// belongs to this function and is freed on every path that allocated it.
bool LoadFromFile(SndFileHandle File)
{
	uint8_t Raw[SND_C_PROJECT_HEADER];
	if (SND_fn_ulReadFileSnd(File, SND_C_PROJECT_HEADER, Raw) != SND_C_PROJECT_HEADER)
		return ProjectFail(13, "ERROR: Error reading, project file is corrupted.");
	SndProjectHeader& H = GSoundProject.Header;
	DecodeHeader(Raw, H);
	// Version and name length must match exactly, because the fixed offsets that follow hold for
	// this layout alone.
	if (H.Version != SND_C_ENGINE_VERSION)
		return ProjectFail(13, "ERROR: Obsolete project file; AURO's version and project's version doesn't match.");
	if (H.NameLength != SND_C_PROJECT_NAME_LENGTH)
		return ProjectFail(13, "ERROR: Obsolete project file; AURO's name length and project's name length doesn't match.");
	const uint32_t FileSize = SND_fn_ulGetFileSize(File);
	if (SND_fn_ulSeekFileSnd(File, static_cast<int32_t>(H.DataOffset), 0) != H.DataOffset)
		return ProjectFail(13, "ERROR: Error seeking, project file is corrupted.");
	if (H.Localised && !SND_fn_szGetCurrentLangDirectory()[0])
		return ProjectFail(13, "ERROR: This project is localised and you have not set any language.");
	// The data block must be in the file before memory is taken for it.
	if (!SndRangeInside(H.DataOffset, 1, H.DataSize, FileSize))
		return ProjectFail(13, "ERROR: Error reading, project file is corrupted.");
	uint8_t* Data = nullptr;
	// An empty block leaves Data null. Tables with a count of 0 still pass, but the SndToc check
	// further down then refuses the project.
	if (H.DataSize)
	{
		Data = static_cast<uint8_t*>(SND_fn_pvMallocSnd(H.DataSize));
		if (!Data)
			return ProjectFail(10, "ERROR: Cannot allocate sufficient memory to load project file.");
		if (SND_fn_ulReadFileSnd(File, H.DataSize, Data) != H.DataSize)
		{
			SND_fn_vFreeSnd(Data);
			return ProjectFail(13, "ERROR: Error reading, project file is corrupted.");
		}
	}
	const uint8_t *Reverb, *Occlusion, *Channels, *Textures, *Banks;
	// The chain stops at the first bad table and leaves the later row pointers unset; that is
	// harmless because a false Ok returns before they are used.
	bool Ok = TableRows(H.Reverb, SND_C_REVERB_ROW, Data, H.DataSize, Reverb) &&
		TableRows(H.Occlusion, SND_C_OCCLUSION_ROW, Data, H.DataSize, Occlusion) &&
		TableRows(H.Channels, SND_C_CHANNEL_ROW, Data, H.DataSize, Channels) &&
		TableRows(H.Textures, SND_C_TEXTURE_ROW, Data, H.DataSize, Textures) &&
		TableRows(H.Banks, SND_C_BANK_ROW, Data, H.DataSize, Banks);
	// Each bank row's inner array and the bank-set arrays start inside the block.
	for (uint32_t i = 0; Ok && Banks && i < H.Banks.Count; ++i)
	{
		// The index is widened before multiplying, so the byte offset is computed in size_t and
		// not in 32 bits.
		const uint8_t* Row = Banks + static_cast<size_t>(i) * SND_C_BANK_ROW;
		// The word at 44 is the inner count and the one at 40 its offset; with a count of 0 the
		// offset is not looked at.
		Ok = SndWordAt(Row + 44) == 0 || SndWordAt(Row + 40) < H.DataSize;
	}
	// The two bank-set places are checked in mode 2 only; in other modes their words are ignored
	// here.
	for (int i = 0; Ok && H.BankSetMode == 2 && i < 2; ++i)
		Ok = H.BankSet[i].Count == 0 || H.BankSet[i].Offset < H.DataSize;
	if (!Ok)
	{
		SND_fn_vFreeSnd(Data);
		return ProjectFail(13, "ERROR: Error reading, a table of the project lies outside its data block.");
	}
	if (!H.SndTocFlag)
	{
		SND_fn_vFreeSnd(Data);
		return ProjectFail(13, "ERROR: Error reading, Size of SndToc is 0.");
	}
	// An offset equal to the size is refused too, so the SndToc loader receives at least one byte.
	if (!Data || H.SndTocOffset >= H.DataSize)
	{
		SND_fn_vFreeSnd(Data);
		return ProjectFail(13, "ERROR: Error reading, the SndToc lies outside the project's data block.");
	}

	// The header's offsets have all been checked, and from here on global state changes. A failure
	// past this point counts on SND_fn_bLoadBinaryProject to free the SndToc and the bank data.
	SND_fn_vSetProjectParameter(8, H.Parameters[8]);
	// The rows passed here point into Data, which is freed below, so no table may go on using
	// these pointers after that.
	SND_fn_bSetReverbTable(Reverb, H.Reverb.Count);
	SND_fn_bSetOcclusionMaterialTable(Occlusion, H.Occlusion.Count);
	SND_fn_bSetChannelTable(Channels, H.Channels.Count);
	SND_fn_bSetSoundTextureTable(Textures, H.Textures.Count);
	SND_fn_bSetBankTable(Banks, H.Banks.Count);
	// The loader gets the bytes left in the block as its limit: a block of 0x1000 with the SndToc
	// at 0xC00 leaves 0x400.
	Ok = SND_fn_bLoadSndToc(Data + H.SndTocOffset, H.DataSize - H.SndTocOffset);
	const bool BankMode = SND_fn_lStriCmp(H.LoadMode, "BANK") == 0;
	if (Ok && BankMode)
	{
		// The bank sets name their banks in the data block, so they are taken before it goes.
		const SndBankSetList Sets = {Banks, H.Banks.Count, Data, H.DataSize};
		Ok = SND_fn_bInitDataLoad() && SND_fn_bSetBankSets(&Sets);
	}
	// Freed before Ok is tested, so success and failure share the one release.
	SND_fn_vFreeSnd(Data);
	if (!Ok)
		return false;
	// P8 was already set before the tables; P1 and P0 follow after the obstruction factor.
	for (int i = 2; i <= 7; ++i)
		SND_fn_vSetProjectParameter(i, H.Parameters[i]);
	SND_fn_vSetObstructionFactor(H.Obstruction);
	SND_fn_vSetProjectParameter(1, H.Parameters[1]);
	SND_fn_vSetProjectParameter(0, H.Parameters[0]);
	SND_fn_vSetStreamLimits(static_cast<int32_t>(H.Parameters[1]), static_cast<int32_t>(H.Parameters[8]));

	for (int i = 0; i < 6; ++i)
		SND_fn_vSetDefaultFade(i, H.FadeDuration[i], H.FadeCurve[i]);
	float RollOff[4];
	// From 16.16 to float: 98304 becomes 1.5, and the raw value -65536 is given as exactly -1.0f.
	for (int i = 0; i < 4; ++i)
		RollOff[i] = H.RollOff[i] == -SND_C_REAL_ONE ? -1.0f : static_cast<float>(H.RollOff[i] / 65536.0);
	SND_fn_vSetDefaultSoundRollOff(RollOff);

	// The tag is compared with its trailing blank, so "MAP" alone does not match.
	if (SND_fn_lStriCmp(H.LoadMode, "MAP ") == 0)
	{
		GSoundProject.Mode = SND_LOAD_MAP;
		SND_fn_vStartMaps();
		return true;
	}
	if (BankMode)
	{
		GSoundProject.Mode = SND_LOAD_BANK;
		return true;
	}
	return ProjectFail(8, "ERROR: Cannot get binary event, load mode is not valid.");
}

// True means that no project is loaded and the text has been reported, so callers return at once
// on true.
bool InvalidProject(const char* Text)
{
	if (!GSoundProject.Loaded)
	{
		SND_fn_vDisplayError(0, Text);
		return true;
	}
	return false;
}
} // namespace

// Packs major and minor into one word: "4.2" gives 0x00040002, and "4" without a dot gives
// 0x00040000. Null gives 0.
uint32_t SND_fn_ulParseEngineVersion(const char* Text)
{
	if (!Text)
		return 0;
	char Copy[16];
	SND_fn_vStrncpy(Copy, Text, sizeof Copy);
	// Only reported: parsing goes on, and a text that starts with a letter has major 0.
	if (Copy[0] == 'M')
		SND_fn_vDisplayError(8, "Sound engine version cannot begin with the character 'M'.");
	char* End = Copy;
	const unsigned long Major = std::strtoul(Copy, &End, 10);
	const unsigned long Minor = *End == '.' ? std::strtoul(End + 1, &End, 10) : 0;
	// Each half is cut to 16 bits so that a large minor number cannot spill into the major one.
	return static_cast<uint32_t>(((Major & 0xFFFF) << 16) + (Minor & 0xFFFF));
}

bool SND_fn_bLoadBinaryProject(const char* Name)
{
	// Held for the whole load. The unload below takes a SndMainLock again on the same thread, so
	// that lock has to allow nesting.
	SndMainLock Lock("sndldbin", __LINE__);
	// A project loaded already goes first, with its maps and their sounds:
	// emptying the map states over loaded blocks would leave voices playing
	// from memory nothing owns any more.
	if (GSoundProject.Loaded)
		SND_fn_bUnloadBinaryProject();
	bool Ok = false;
	SndFileHandle File = SND_C_INVALID_FILE;
	if (!Name || std::strlen(Name) > SND_C_PROJECT_NAME_MAX)
		SND_fn_vDisplayError(12, "ERROR: Project name length is too long.");
	else
	{
		SND_fn_vStrncpy(GSoundProject.Name, Name, sizeof GSoundProject.Name);
		// A name of at most 36 characters plus ".SP", the platform character and the terminator
		// needs 41 bytes, so it fits.
		char FileName[48];
		std::snprintf(FileName, sizeof FileName, "%s.SP%c", Name, SND_C_PLATFORM_CHARACTER);
		// A second limit, this time on the name with its extension; the header must carry the same
		// length constant to be accepted.
		if (std::strlen(FileName) > SND_C_PROJECT_NAME_LENGTH)
			SND_fn_vDisplayError(8, "ERROR: Filename is too long.");
		else
		{
			char Path[256];
			SND_fn_vResolveProjectFileName(FileName, Path, sizeof Path);
			File = SND_fn_hOpenFileReadSnd(Path);
			if (File == SND_C_INVALID_FILE)
				SND_fn_vDisplayError(12, "ERROR: Cannot open project file.");
			else
				Ok = LoadFromFile(File);
			// The reports of the reading name no file.
			if (!Ok)
			{
				char Text[320];
				std::snprintf(Text, sizeof Text, "ERROR: The project file %s cannot be read.", Path);
				// Code 12 says that the file could not be opened, 13 that it was opened but its
				// content was refused.
				SND_fn_vDisplayError(File == SND_C_INVALID_FILE ? 12 : 13, Text);
			}
		}
	}
	if (File != SND_C_INVALID_FILE)
		SND_fn_vCloseFileSnd(File);
	// Raised only after the entire load has succeeded; until then the accessors treat the project
	// as absent.
	GSoundProject.Loaded = Ok;
	if (!Ok)
	{
		SND_fn_vDisplayError(8, "ERROR: Cannot initialize project.");
		// The load may have failed after the SndToc was taken or the bank loading was started, so
		// both are undone here.
		SND_fn_vFreeSndToc();
		if (SND_fn_bIsDataLoadInitialised())
			SND_fn_bUnloadProject();
	}
	return Ok;
}

bool SND_fn_bUnloadBinaryProject()
{
	SndMainLock Lock("sndldbin", __LINE__);
	// Nothing loaded is not reported as an error; the caller just gets false.
	if (!GSoundProject.Loaded)
		return false;
	bool Ok = false;
	if (GSoundProject.Mode == SND_LOAD_MAP)
		Ok = SND_fn_bUnloadAllMaps();
	else if (GSoundProject.Mode == SND_LOAD_BANK)
		Ok = SND_fn_bUnloadProject();
	else
		SND_fn_vDisplayError(0, "ERROR: Cannot get binary event, load mode is not valid.");
	// The tables are cleared only when the maps or banks were unloaded, while the steps below run
	// either way. After a failed unload the project still counts as gone, and a second call
	// returns false.
	if (Ok)
		SND_fn_vClearProjectTables();
	GSoundProject.Loaded = false;
	SND_fn_vDestroyEventNameConverter();
	SND_fn_vFreeSndToc();
	return Ok;
}

bool SND_fn_bIsProjectLoaded() { return GSoundProject.Loaded; }
// Never null, and not cleared by an unload: it keeps the last name that a load accepted for
// copying, even if that load then failed.
const char* SND_fn_szGetProjectName() { return GSoundProject.Name; }
bool SND_fn_bHasEventNames() { return GSoundProject.Loaded && GSoundProject.Header.EventNames != 0; }

// Returns -1 and reports when nothing is loaded, so callers must not take the result for a valid
// mode unchecked.
int32_t SND_fn_lGetLoadMode()
{
	if (!GSoundProject.Loaded)
	{
		SND_fn_vDisplayError(8, "ERROR: Project has not been initialized yet.");
		return -1;
	}
	return GSoundProject.Mode;
}

bool SND_fn_bIsProjectLocalised()
{
	if (!GSoundProject.Loaded)
	{
		SND_fn_vDisplayError(8, "ERROR: Project has not been initialized yet.");
		return false;
	}
	return GSoundProject.Header.Localised != 0;
}

// Does nothing unless a localised project is loaded; map mode reloads the maps for the language,
// bank mode reloads all data.
void SND_fn_vReloadLocalisedData()
{
	SndMainLock Lock("sndldbin", __LINE__);
	if (GSoundProject.Loaded && GSoundProject.Header.Localised && GSoundProject.Mode == SND_LOAD_MAP)
		SND_fn_vReloadMapsForLanguage();
	else if (GSoundProject.Loaded && GSoundProject.Header.Localised && GSoundProject.Mode == SND_LOAD_BANK)
		SND_fn_bReloadAllData();
}

namespace
{
// A linear search by the stored id. The result points into the part's own array, so it lasts no
// longer than that array.
SndEventHandle FindEvent(const SndMapPart& Part, uint32_t EditorId)
{
	for (uint32_t i = 0; i < Part.EventCount; ++i)
		if (Part.Events[i].EditorId == EditorId)
			return &Part.Events[i];
	return nullptr;
}

SndResource* FindResource(const SndMapPart& Part, uint32_t EditorId)
{
	for (uint32_t i = 0; i < Part.ResourceCount; ++i)
		if (Part.Loaded[i].EditorId == EditorId)
			return &Part.Loaded[i];
	return nullptr;
}

// Bit 31 selects the map state and bit 30 the part: 0xC0000005 means SND_fn_stGetMapState(true),
// its localised part, and index 5 from the low 16 bits.
const SndMapPart& PartOf(uint32_t EditorId)
{
	const SndMapState& State = SND_fn_stGetMapState((EditorId & 0x80000000u) != 0);
	return State.Parts[(EditorId & 0x40000000u) ? SND_C_PART_LOCALISED : SND_C_PART_STANDARD];
}
} // namespace

SndEventHandle SND_fn_hGetSoundEventHandleFromEditorId(uint32_t EditorId)
{
	if (InvalidProject("ERROR: Cannot resolve event pointer with editor Id, project has not been initialized yet."))
		return nullptr;
	if (GSoundProject.Mode == SND_LOAD_BANK)
		return SND_fn_hGetEventFromEdIdInBanks(EditorId);
	const SndMapState& Current = SND_fn_stGetMapState(false);
	const SndMapState& Fix = SND_fn_stGetMapState(true);
	// The order decides when an id occurs twice: standard parts come before localised ones, and
	// within each kind the current state comes before the fix one. Localised parts are tried only
	// for a localised project.
	SndEventHandle Found = FindEvent(Current.Parts[SND_C_PART_STANDARD], EditorId);
	if (!Found)
		Found = FindEvent(Fix.Parts[SND_C_PART_STANDARD], EditorId);
	if (!Found && GSoundProject.Header.Localised)
		Found = FindEvent(Current.Parts[SND_C_PART_LOCALISED], EditorId);
	if (!Found && GSoundProject.Header.Localised)
		Found = FindEvent(Fix.Parts[SND_C_PART_LOCALISED], EditorId);
	return Found;
}

SndResource* SND_fn_pstGetResFromEdIdSnd(uint32_t EditorId)
{
	// Without a project this returns null and reports nothing, unlike the event lookup above.
	if (!GSoundProject.Loaded)
		return nullptr;
	if (GSoundProject.Mode == SND_LOAD_BANK)
		return SND_fn_pstGetResFromEdIdInBanks(EditorId);
	const SndMapState& Fix = SND_fn_stGetMapState(true);
	const SndMapState& Current = SND_fn_stGetMapState(false);
	SndResource* Found = nullptr;
	// Resources are searched in the fix state first, the reverse of events, and a state that is
	// not loaded is skipped.
	if (Fix.Loaded)
	{
		Found = FindResource(Fix.Parts[SND_C_PART_STANDARD], EditorId);
		if (!Found)
			Found = FindResource(Fix.Parts[SND_C_PART_LOCALISED], EditorId);
	}
	if (!Found && Current.Loaded)
	{
		Found = FindResource(Current.Parts[SND_C_PART_STANDARD], EditorId);
		if (!Found)
			Found = FindResource(Current.Parts[SND_C_PART_LOCALISED], EditorId);
	}
	return Found;
}

SndEventHandle SND_fn_pGetBinEvent(uint32_t EditorId)
{
	// The missing project is tested first and reported; the two reserved ids give null without a
	// report.
	if (InvalidProject("ERROR: Cannot get binary event, project has not been initialized yet.") ||
		EditorId == SND_C_NO_EDITOR_ID || EditorId == 0xFFFFFFFFu)
		return nullptr;
	if (GSoundProject.Mode == SND_LOAD_BANK)
		return SND_fn_pGetBinEventInBanks(EditorId);
	const SndMapPart& Part = PartOf(EditorId);
	// The id itself is the address: its low 16 bits index the array with no search, and the
	// entry's own EditorId is not compared. An index beyond the part gives null.
	const uint32_t Index = EditorId & 0xFFFF;
	return Index < Part.EventCount ? &Part.Events[Index] : nullptr;
}

SndResource* SND_fn_pGetBinRes(uint32_t EditorId)
{
	// Follows SND_fn_pGetBinEvent, but indexes the part's loaded resources against ResourceCount.
	if (InvalidProject("ERROR: Cannot get binary resource, project has not been initialized yet.") ||
		EditorId == SND_C_NO_EDITOR_ID || EditorId == 0xFFFFFFFFu)
		return nullptr;
	if (GSoundProject.Mode == SND_LOAD_BANK)
		return SND_fn_pGetBinResInBanks(EditorId);
	const SndMapPart& Part = PartOf(EditorId);
	const uint32_t Index = EditorId & 0xFFFF;
	return Index < Part.ResourceCount ? &Part.Loaded[Index] : nullptr;
}

uint32_t SND_fn_ulGetEditorIdFromSoundEventName(const char* Name)
{
	SndMainLock Lock("sndldbin", __LINE__);
	if (!SND_fn_bHasEventNames())
	{
		SND_fn_vDisplayError(8, "ERROR: Check if you forget to enable the support of event name in binary !");
		return 0xFFFFFFFFu;
	}
	CEventNameConverter* Converter = SND_fn_pGetEventNameConverter(false);
	// The failure value 0xFFFFFFFF is one that SND_fn_pGetBinEvent refuses, so a failed name
	// lookup passed on to it gives null.
	return Converter ? Converter->GetEditorId(Name) : 0xFFFFFFFFu;
}

// Gives the array size that SND_fn_bGetListOfEvents asks for. Outside bank mode it adds both parts
// of both map states.
int32_t SND_fn_lGetNumberOfEvents()
{
	if (GSoundProject.Loaded && GSoundProject.Mode == SND_LOAD_BANK)
		return static_cast<int32_t>(SND_fn_ulGetNumberOfEventsInBanks());
	const SndMapState& Fix = SND_fn_stGetMapState(true);
	const SndMapState& Current = SND_fn_stGetMapState(false);
	return static_cast<int32_t>(Fix.Parts[0].EventCount + Fix.Parts[1].EventCount + Current.Parts[0].EventCount +
		Current.Parts[1].EventCount);
}

bool SND_fn_bGetListOfEvents(SndEventHandle* Events, uint32_t Size)
{
	if (GSoundProject.Loaded && GSoundProject.Mode == SND_LOAD_BANK)
		return SND_fn_bGetListOfEventHandlesInBanks(Events, Size);
	// A short array is refused before anything is written, so Events never holds a partial list.
	if (!Events || Size < static_cast<uint32_t>(SND_fn_lGetNumberOfEvents()))
	{
		SND_fn_vDisplayError(8, "Cannot get whole list of events (array is too short).");
		return false;
	}
	uint32_t N = 0;
	// Events of the fix state come first, then those of the current one, each in the order of its
	// parts.
	for (bool Fix : {true, false})
		for (const SndMapPart& Part : SND_fn_stGetMapState(Fix).Parts)
			for (uint32_t i = 0; i < Part.EventCount; ++i)
				Events[N++] = &Part.Events[i];
	return true;
}

// Lookups by section or group name find nothing: callers get null, 0 or false, and their output
// buffers are left untouched.
SndEventHandle SND_fn_hGetSoundEventHandleFromSectionName(const char*, const char*) { return nullptr; }
uint32_t SND_fn_ulGetNumberOfSoundEventGroup() { return 0; }
uint32_t SND_fn_ulGetListOfSoundEventGroupName(char**, uint32_t) { return 0; }
uint32_t SND_fn_ulGetNumberOfSoundEventInGroup(const char*) { return 0; }
uint32_t SND_fn_ulGetListOfSoundEventNameInGroup(const char*, char**, uint32_t) { return 0; }
bool SND_fn_bGetSoundEventNameFromEditorId(uint32_t, char*, uint32_t) { return false; }
