/*
 * Keeps a master directory, a linked list of partial directories and a language folder name, and
 * turns bare file names into full paths from them. Directories are stored with their separator at
 * the end, so a path is built by plain joining. The master directory has to be set before a
 * partial one is accepted. Resolution asks the table of contents first; its answer decides which
 * directories are probed on disk and whether the language folder goes into the path.
 */
#include "sound/SndDirectories.h"

#include "sound/SndCore.h"
#include "sound/SndFile.h"
#include "sound/SndLocks.h"
#include "sound/SndProject.h"
#include "sound/SndString.h"
#include "sound/SndToc.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace
{
constexpr uint32_t SND_C_PATH = 256;
// Room for eight characters and the terminator.
constexpr uint32_t SND_C_LANGUAGE = 9;
// A directory part this long could not take a language folder and a separator.
constexpr size_t SND_C_LONGEST_DIRECTORY_PART = 243;

// A node of the search list, built in memory from SND_fn_pvMallocSnd and released with
// SND_fn_vFreeSnd without a destructor call, so its members must not need destruction.
struct PartialDirectory
{
	char Path[SND_C_PATH];
	PartialDirectory* Next;
};

char GMasterDirectory[SND_C_PATH] = {};
char GLanguageFolder[SND_C_LANGUAGE] = {};
PartialDirectory* GPartialHead = nullptr;
// Lets a new directory be appended without a walk, which keeps the list in the order of adding;
// that order is the search order. Null exactly when GPartialHead is null.
PartialDirectory* GPartialTail = nullptr;
uint32_t GPartialCount = 0;


// Copies a directory with its separators turned into the engine's; false when
// it does not end with one (an empty path passes).
bool NormalisedDirectory(const char* Path, char (&Out)[SND_C_PATH])
{
	SND_fn_vStrncpy(Out, Path, sizeof Out);
	const char Separator = SND_fn_cGetDirectorySeparator();
	for (char* P = Out; *P; ++P)
		if (*P == '/' || *P == '\\')
			*P = Separator;
	const size_t Length = std::strlen(Out);
	return Length == 0 || Out[Length - 1] == Separator;
}

// Directory, then the language folder and a separator when wanted, then the name.
bool BuildDataPath(const char* Directory, bool WithLanguage, const char* Name, char (&Out)[SND_C_PATH])
{
	const int Written = WithLanguage
		? std::snprintf(Out, sizeof Out, "%s%s%c%s", Directory, GLanguageFolder, SND_fn_cGetDirectorySeparator(), Name)
		: std::snprintf(Out, sizeof Out, "%s%s", Directory, Name);
	// snprintf returns the length it wanted to write, so 255 is the longest path accepted; a
	// longer one was cut and is refused instead of being looked up in its cut form.
	return Written >= 0 && static_cast<uint32_t>(Written) < SND_C_PATH;
}

bool ExistsAs(const char* Directory, bool WithLanguage, const char* Name, char (&Out)[SND_C_PATH])
{
	return BuildDataPath(Directory, WithLanguage, Name, Out) && SND_fn_bTestFileExistSnd(Out);
}

// A path matches either the directory itself or the directory with the current language folder
// added: with "Data\" and "Eng", both "Data\" and "Data\Eng\" match.
bool MatchesDirectory(const char* Directory, const char* Path)
{
	if (SND_fn_lStriCmp(Directory, Path) == 0)
		return true;
	if (!GLanguageFolder[0])
		return false;
	char WithLanguage[SND_C_PATH];
	// The empty name leaves the built path ending in a separator, the form in which directories
	// are stored.
	return BuildDataPath(Directory, true, "", WithLanguage) && SND_fn_lStriCmp(WithLanguage, Path) == 0;
}

// Out holds a usable path only when the result is true, since failed probes write into it as well.
bool ResolveDataFile(const char* Name, char (&Out)[SND_C_PATH])
{
	const int32_t Answer = SND_fn_lFindInSndToc(Name);
	if (Answer == SND_TOC_LOCALISED || Answer == SND_TOC_PLAIN)
	{
		const bool Language = Answer == SND_TOC_LOCALISED;
		// The partial directories come before the master, so a file in one of them replaces the
		// master's copy, and the directory added first wins.
		for (PartialDirectory* D = GPartialHead; D; D = D->Next)
			if (ExistsAs(D->Path, Language, Name, Out))
				return true;
		// The master directory is the known file's last place: taken untested.
		return BuildDataPath(GMasterDirectory, Language, Name, Out);
	}
	// An answer that is neither a known place nor "unknown" ends the search without touching the
	// disk.
	if (Answer != SND_TOC_UNKNOWN)
		return false;
	// For an unknown file the plain form is tried in the whole partial list before the localised
	// form, so a plain file in the last partial directory beats a localised one in the first. The
	// master directory follows in the same order.
	for (PartialDirectory* D = GPartialHead; D; D = D->Next)
		if (ExistsAs(D->Path, false, Name, Out))
			return true;
	if (GLanguageFolder[0])
		for (PartialDirectory* D = GPartialHead; D; D = D->Next)
			if (ExistsAs(D->Path, true, Name, Out))
				return true;
	if (ExistsAs(GMasterDirectory, false, Name, Out))
		return true;
	return GLanguageFolder[0] && ExistsAs(GMasterDirectory, true, Name, Out);
}
} // namespace

void SND_fn_vSetMasterDirectory(const char* Path)
{
	SndMainLock Lock("snddata", __LINE__);
	if (!Path)
	{
		SND_fn_vDisplayError(47, "Error in SND_fn_vSetMasterDirectory : Game send us a NULL pointer string");
		return;
	}
	// The path is normalised in a local copy, so a refused one leaves the current master directory
	// as it was.
	char Copy[SND_C_PATH];
	if (!NormalisedDirectory(Path, Copy))
	{
		SND_fn_vDisplayError(47, "Error in SND_fn_vSetMasterDirectory : path string must include final \\ or /.");
		return;
	}
	// An empty path gets this far and leaves the first character zero, which the other functions
	// read as "no master directory set".
	std::memcpy(GMasterDirectory, Copy, sizeof GMasterDirectory);
}

bool SND_fn_bGetMasterDirectory(char* Buffer, uint32_t Size)
{
	SndMainLock Lock("snddata", __LINE__);
	if (!Buffer)
	{
		SND_fn_vDisplayError(47, "Error in SND_fn_vGetMasterDirectory : the function receive a NULL pointer string");
		return false;
	}
	SND_fn_vStrncpy(Buffer, GMasterDirectory, Size);
	// True says only that the buffer was written; the text is empty while no master directory is
	// set.
	return true;
}

void SND_fn_vAddPartialDirectory(const char* Path)
{
	SndMainLock Lock("snddata", __LINE__);
	if (!Path)
	{
		SND_fn_vDisplayError(47, "Error in SndFile:SND_fn_vAddPartialDirectory : Game send us a NULL pointer string");
		return;
	}
	if (!GMasterDirectory[0])
	{
		SND_fn_vDisplayError(47, "Error in SndFile:SND_fn_vAddPartialDirectory : Game has not set the Master Directory.");
		return;
	}
	char Copy[SND_C_PATH];
	if (!NormalisedDirectory(Path, Copy))
	{
		SND_fn_vDisplayError(47, "Error in SND_fn_vAddPartialDirectory : path string must include final \\ or /.");
		return;
	}
	// A directory already known, as the master, a partial one or the language folder of either, is
	// skipped without an error. The call takes the main lock a second time, so that lock has to be
	// re-entrant.
	if (SND_fn_bIsDataDirectory(Copy))
		return;
	void* Block = SND_fn_pvMallocSnd(sizeof(PartialDirectory));
	if (!Block)
	{
		SND_fn_vDisplayError(47, "Error in SND_fn_vAddPartialDirectory : Memory Allocation failed");
		return;
	}
	// The braces zero the node, so Next is null and the node can end the list.
	PartialDirectory* Node = new (Block) PartialDirectory{};
	std::memcpy(Node->Path, Copy, sizeof Node->Path);
	(GPartialTail ? GPartialTail->Next : GPartialHead) = Node;
	GPartialTail = Node;
	++GPartialCount;
}

void SND_fn_vRemovePartialDirectory(const char* Path)
{
	SndMainLock Lock("snddata", __LINE__);
	if (!Path)
		return;
	PartialDirectory* Previous = nullptr;
	for (PartialDirectory* D = GPartialHead; D; Previous = D, D = D->Next)
		if (SND_fn_lStriCmp(D->Path, Path) == 0)
		{
			(Previous ? Previous->Next : GPartialHead) = D->Next;
			// Removing the last node moves the tail back; when it was the only node, Previous is
			// null and head and tail both become null.
			if (GPartialTail == D)
				GPartialTail = Previous;
			--GPartialCount;
			SND_fn_vFreeSnd(D);
			return;
		}
}

void SND_fn_vPurgeAllDirectories()
{
	SndMainLock Lock("snddata", __LINE__);
	// The language folder is not touched here and stays in force for directories set later.
	GMasterDirectory[0] = 0;
	while (GPartialHead)
	{
		// Next has to be read before the node that holds it is freed.
		PartialDirectory* Next = GPartialHead->Next;
		SND_fn_vFreeSnd(GPartialHead);
		GPartialHead = Next;
	}
	GPartialTail = nullptr;
	GPartialCount = 0;
}

uint32_t SND_fn_ulGetNumberOfPartialDirectory()
{
	SndMainLock Lock("snddata", __LINE__);
	// One more than the length of the list: with no partial directory the answer is 1.
	return GPartialCount + 1;
}

bool SND_fn_bGetOnePartialDirectory(uint32_t Index, char* Buffer, uint32_t Size)
{
	SndMainLock Lock("snddata", __LINE__);
	if (!Buffer)
	{
		SND_fn_vDisplayError(8, "Invalid string pointer.");
		return false;
	}
	// Indexes follow the order of adding and run from 0 to GPartialCount - 1, so an empty list
	// refuses every index.
	if (Index >= GPartialCount)
	{
		SND_fn_vDisplayError(8, "Partial directory element number is bigger than current number of PArtial directories.");
		return false;
	}
	PartialDirectory* D = GPartialHead;
	for (uint32_t i = 0; i < Index; ++i)
		D = D->Next;
	SND_fn_vStrncpy(Buffer, D->Path, Size);
	return true;
}

bool SND_fn_bIsDataDirectory(const char* Path)
{
	SndMainLock Lock("snddata", __LINE__);
	if (!Path)
		return false;
	// 243 characters, eight of language and a separator make 252, which still fits the 256-byte
	// buffer of MatchesDirectory with its terminator.
	if (std::strlen(Path) > SND_C_LONGEST_DIRECTORY_PART)
	{
		SND_fn_vDisplayError(10, "Invalid size of path.");
		return false;
	}
	// Without this test an empty path would match a master directory that is not set.
	if (GMasterDirectory[0] && MatchesDirectory(GMasterDirectory, Path))
		return true;
	for (PartialDirectory* D = GPartialHead; D; D = D->Next)
		if (MatchesDirectory(D->Path, Path))
			return true;
	return false;
}

// The language folder and the resolution read the directories other threads
// may change, so both take the main lock as the other directory calls do.
void SND_fn_vSetCurrentLangDirectory(const char* Language)
{
	SndMainLock Lock("snddata", __LINE__);
	// Null counts as an empty name, which turns language folders off. Unlike
	// SND_fn_vSetCurrentLanguage, this call reloads nothing.
	SND_fn_vStrncpy(GLanguageFolder, Language ? Language : "", sizeof GLanguageFolder);
}

// The pointer leads to the live buffer, so its text changes with the next language set.
const char* SND_fn_szGetCurrentLangDirectory() { return GLanguageFolder; }

void SND_fn_vSetCurrentLanguage(const char* Language)
{
	SndMainLock Lock("snddata", __LINE__);
	// Setting the language already in use returns here and so avoids a full reload.
	if (!Language || SND_fn_lStriCmp(Language, GLanguageFolder) == 0)
		return;
	// Taken before the name is overwritten: going from no language to a first one reloads nothing,
	// while a change from one language to another does.
	const bool HadLanguage = GLanguageFolder[0] != 0;
	SND_fn_vStrncpy(GLanguageFolder, Language, sizeof GLanguageFolder);
	if (HadLanguage)
		SND_fn_vReloadLocalisedData();
}

// Tests by opening the file, without the table of contents or the language folder. The master
// directory is tried first here, the reverse of ResolveDataFile.
bool SND_fn_bFileNameExist(const char* Name)
{
	if (!Name)
		return false;
	char Path[SND_C_PATH];
	auto OpensIn = [&Path](const char* Directory, const char* File) {
		if (!BuildDataPath(Directory, false, File, Path))
			return false;
		const SndFileHandle F = SND_fn_hOpenFileReadSnd(Path);
		if (F == SND_C_INVALID_FILE)
			return false;
		SND_fn_vCloseFileSnd(F);
		return true;
	};
	if (OpensIn(GMasterDirectory, Name))
		return true;
	for (PartialDirectory* D = GPartialHead; D; D = D->Next)
		if (OpensIn(D->Path, Name))
			return true;
	return false;
}

bool SND_fn_bLoadDataInMem(void* Buffer, uint32_t Size, const char* Path, uint32_t Offset)
{
	if (!Buffer || !Path)
		return false;
	const SndFileHandle F = SND_fn_hOpenFileReadSnd(Path);
	if (F == SND_C_INVALID_FILE)
		return false;
	// The seek must land exactly on Offset and the read must bring all Size bytes. On false the
	// buffer may already hold part of the data.
	const bool Ok = SND_fn_ulSeekFileSnd(F, static_cast<int32_t>(Offset), 0) == Offset &&
		SND_fn_ulReadFileSnd(F, Size, Buffer) == Size;
	SND_fn_vCloseFileSnd(F);
	return Ok;
}

void SND_fn_vResolveFileName(const char* Name, char* Out, uint32_t Size)
{
	SndMainLock Lock("snddata", __LINE__);
	if (!Out || Size == 0)
		return;
	// Cleared first, so a null name leaves an empty string behind.
	Out[0] = 0;
	if (!Name)
		return;
	char Path[SND_C_PATH];
	if (ResolveDataFile(Name, Path))
	{
		SND_fn_vStrncpy(Out, Path, Size);
		return;
	}
	char Text[320];
	std::snprintf(Text, sizeof Text, "File %s cannot be found in any DataDirectory", Name);
	SND_fn_vDisplayErrorEx(12, Text, 3);
	// A file that is not found still yields its bare name, so a caller that tests Out for
	// emptiness does not learn that the file is missing.
	SND_fn_vStrncpy(Out, Name, Size);
}

// Looks in the master directory alone, without the table of contents, the partial directories or
// the language folder, and falls back to the bare name as SND_fn_vResolveFileName does.
void SND_fn_vResolveProjectFileName(const char* Name, char* Out, uint32_t Size)
{
	if (!Out || Size == 0)
		return;
	Out[0] = 0;
	if (!Name)
		return;
	char Path[SND_C_PATH];
	std::snprintf(Path, sizeof Path, "%s%s", GMasterDirectory, Name);
	if (SND_fn_bTestFileExistSnd(Path))
	{
		SND_fn_vStrncpy(Out, Path, Size);
		return;
	}
	char Text[320];
	std::snprintf(Text, sizeof Text, "File %s cannot be found in any DataDirectory", Name);
	SND_fn_vDisplayErrorEx(12, Text, 3);
	SND_fn_vStrncpy(Out, Name, Size);
}
