/*
 * Answers questions about the current platform from a fixed table, tests files and folders by
 * really opening or creating them, and wraps the C library's memory and sort calls. GPlatform
 * picks the table row on each call, so the data folder, platform name and package extension change
 * together. The write tests and the temporary names share one exclusive create, which leaves
 * existing files untouched.
 */
#include "core/System/PlatformTables.h"
#include "core/Base/CharFunctions.h"
#include "core/System/Folders.h"
#include "core/System/Clock.h"
#include "core/Base/Format.h"
#include "core/Base/Parse.h"
#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32FileSystem.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

INT GPlatform = PLATFORM_PC;

namespace
{
	struct FPlatformEntry
	{
		const TCHAR* DataFolder;
		const ANSICHAR* DataFolderAnsi;
		const TCHAR* Name;
		const TCHAR* MixedName;
		const TCHAR* PackageExtension;
	};

	// Rows stand in the order of the platform constants, because CurrentPlatform indexes by
	// distance from PLATFORM_ConsoleA. A constant added between them needs its row at the same
	// place.
	const FPlatformEntry GPlatformTable[] = {
		{ TEXT("DataConA\\"), "DataConA\\", TEXT("CONA"), TEXT("ConA"), TEXT(".uca") },
		{ TEXT("DataConB\\"), "DataConB\\", TEXT("CONB"), TEXT("ConB"), TEXT(".ucb") },
		{ TEXT("DataConC\\"), "DataConC\\", TEXT("CONC"), TEXT("ConC"), TEXT(".ucc") },
		{ TEXT("Data\\"),     "Data\\",     TEXT("PC"),   TEXT("PC"),   TEXT(".u") },
	};
	// No platform: the 8-bit folder and the mixed-case name fall back to the PC's.
	const FPlatformEntry GNoPlatform = { TEXT(""), "Data\\", TEXT(""), TEXT("PC"), TEXT(".u") };

	const FPlatformEntry& CurrentPlatform()
	{
		if (GPlatform >= PLATFORM_ConsoleA && GPlatform <= PLATFORM_PC)
			return GPlatformTable[GPlatform - PLATFORM_ConsoleA];
		return GNoPlatform;
	}

	std::atomic<DWORD> GTempFileCounter{ 0 };
}

const TCHAR* appGetPlatformDataFolder() { return CurrentPlatform().DataFolder; }
const ANSICHAR* appGetPlatformDataFolderAnsi() { return CurrentPlatform().DataFolderAnsi; }
const TCHAR* appGetPlatformName(UBOOL MixedCase) { return MixedCase ? CurrentPlatform().MixedName : CurrentPlatform().Name; }
const TCHAR* appGetPackageExtension() { return CurrentPlatform().PackageExtension; }

UBOOL appIsPackageFileName(const TCHAR* Path)
{
	if (!Path) return 0;
	const TCHAR* Ext = appGetPackageExtension();
	const INT PathLen = appStrlen(Path), ExtLen = appStrlen(Ext);
	// A path no longer than the extension is compared whole, so the pointer never moves before its
	// start. With ".u", "Core.u" has length 6 and its tail starts at 4.
	const TCHAR* Tail = PathLen > ExtLen ? Path + (PathLen - ExtLen) : Path;
	return appStricmp(Tail, Ext) == 0;
}

UBOOL appIsAssetFolderPath(const TCHAR* Path)
{
	static const TCHAR* const Folders[] = {
		TEXT("..\\textures"), TEXT("..\\animations"), TEXT("..\\maps"), TEXT("..\\staticmeshes"), TEXT("..\\sounds"),
	};
	for (const TCHAR* Folder : Folders)
		if (appParseFindKey(Path, Folder))
			return 1;
	return 0;
}

// --- Files ------------------------------------------------------------------------------------

namespace
{
	// Creates the file only when no file of that name exists (never opens one of the user's).
	UBOOL CreateNewFile(const TCHAR* Path)
	{
		plat::FsFile* F = plat::FsOpen(Path, plat::FS_Write | plat::FS_NoReplace);
		if (!F) return 0;
		plat::FsClose(F);
		return 1;
	}
}

UBOOL appIsDirectoryWritable(const TCHAR* Folder)
{
	if (!Folder || !plat::FsDirectoryExists(Folder)) return 0;
	TCHAR Probe[1024];
	// "temp.txt" first; when a file of that name is already there, numbered probes.
	for (INT Try = 0; Try < 64; ++Try)
	{
		const INT Written = Try == 0 ? appSnprintf(Probe, ARRAY_COUNT(Probe), TEXT("%s\\temp.txt"), Folder)
		                             : appSnprintf(Probe, ARRAY_COUNT(Probe), TEXT("%s\\temp%04X.txt"), Folder, Try);
		if (Written < 0) return 0;
		if (CreateNewFile(Probe))
		{
			plat::FsDeleteFile(Probe);
			return 1;
		}
		// If the name is taken the next one is tried; otherwise the folder refuses new files and
		// more names would not help.
		if (!plat::FsFileExists(Probe)) return 0;
	}
	return 0;
}

UBOOL appIsDataFolderWritable()
{
	TCHAR Folder[1024];
	if (appSnprintf(Folder, ARRAY_COUNT(Folder), TEXT("%s..\\%hs"), appBaseDir(), appGetPlatformDataFolderAnsi()) < 0)
		return 0;
	return appIsDirectoryWritable(Folder);
}

// Path is a prefix; no separator is added. On success the empty file stays on disk to hold the
// name, and removing it is up to the caller.
UBOOL appCreateTempFilename(const TCHAR* Path, TCHAR* Result, INT ResultCount)
{
	if (!Path || !Result || ResultCount <= 0) return 0;
	Result[0] = 0;
	TCHAR Name[1024];
	for (INT Try = 0; Try < 0x10000; ++Try)
	{
		// Threads draw different numbers from the shared counter. %04X pads but does not cut: 26
		// gives 001A, 0x12345 gives 12345.
		const DWORD Counter = GTempFileCounter.fetch_add(1);
		const INT Len = appSnprintf(Name, ARRAY_COUNT(Name), TEXT("%s%04X.tmp"), Path, Counter);
		// Checked before the file is made, so a Result too small for the name leaves no stray
		// file. Len equal to ResultCount fails too, as the terminator needs a place.
		if (Len < 0 || Len >= ResultCount) return 0;
		if (CreateNewFile(Name))
		{
			appStrcpy(Result, Name);
			return 1;
		}
		// A name that exists is taken; any other failure (no folder, no rights) ends the search.
		if (!plat::FsFileExists(Name)) return 0;
	}
	return 0;
}

UBOOL appFileExists(const TCHAR* Path)
{
	if (!Path) return 0;
	plat::FsFile* F = plat::FsOpen(Path, plat::FS_Read);
	if (!F) return 0;
	plat::FsClose(F);
	return 1;
}

UBOOL appCanWriteFile(const TCHAR* Path)
{
	if (!Path) return 0;
	if (plat::FsFileExists(Path))
	{
		// Opened for append, so the test does not replace the contents.
		plat::FsFile* F = plat::FsOpen(Path, plat::FS_Write | plat::FS_Append);
		if (!F) return 0;
		plat::FsClose(F);
		return 1;
	}
	if (!CreateNewFile(Path)) return 0;
	plat::FsDeleteFile(Path);
	return 1;
}

// --- Time stamp ---------------------------------------------------------------------------------

void appFormatTimestamp(TCHAR* Out, INT OutCount, INT Year, INT Month, INT Day, INT Hour, INT Min, INT Sec)
{
	// The year keeps two digits: 2009 gives 09. Adding 100 keeps a negative remainder in range, so
	// -1 gives 99.
	appSnprintf(Out, OutCount, TEXT("%02d/%02d/%02d %02d:%02d:%02d"), Month, Day, ((Year % 100) + 100) % 100, Hour, Min, Sec);
}

const TCHAR* appTimestamp()
{
	// One buffer per thread: the text holds until the same thread calls again, so copy it to keep
	// it.
	static thread_local TCHAR Result[32];
	INT Year, Month, DayOfWeek, Day, Hour, Min, Sec, MSec;
	appSystemTime(Year, Month, DayOfWeek, Day, Hour, Min, Sec, MSec);
	appFormatTimestamp(Result, ARRAY_COUNT(Result), Year, Month, Day, Hour, Min, Sec);
	return Result;
}

// --- Memory -------------------------------------------------------------------------------------

INT appMemcmp(const void* A, const void* B, SIZE_T Count)
{
	if (!Count) return 0;
	const INT R = std::memcmp(A, B, Count);
	return R < 0 ? -1 : (R > 0 ? 1 : 0);
}

UBOOL appIsZeroBlock(const void* A, SIZE_T Count)
{
	// A word at a time: the blocks asked about are mostly records of a
	// pointer and counts.
	const BYTE* P = static_cast<const BYTE*>(A);
	for (; Count >= 8; P += 8, Count -= 8)
	{
		QWORD Word;
		// Copied rather than read through a cast pointer, so P needs no alignment. A 20-byte block
		// takes two words here and four single bytes below.
		std::memcpy(&Word, P, sizeof(Word));
		if (Word) return 0;
	}
	for (; Count; ++P, --Count)
		if (*P) return 0;
	return 1;
}

void* appMemmove(void* Dest, const void* Src, SIZE_T Count)
{
	return Count ? std::memmove(Dest, Src, Count) : Dest;
}

void appMemset(void* Dest, INT Value, SIZE_T Count)
{
	if (Count) std::memset(Dest, Value & 0xFF, Count);
}

void appSwapBytes(void* A, void* B, SIZE_T Count)
{
	// A fixed temporary, a piece at a time: the stack use never depends on Count.
	BYTE Temp[256];
	BYTE* PA = static_cast<BYTE*>(A);
	BYTE* PB = static_cast<BYTE*>(B);
	while (Count)
	{
		// 600 bytes go as 256, 256 and 88. A and B must not overlap.
		const SIZE_T Piece = Count < sizeof(Temp) ? Count : sizeof(Temp);
		std::memcpy(Temp, PA, Piece);
		std::memcpy(PA, PB, Piece);
		std::memcpy(PB, Temp, Piece);
		PA += Piece;
		PB += Piece;
		Count -= Piece;
	}
}

void appQsort(void* Base, INT Count, INT Size, FQsortCompare Compare)
{
	// Negative counts must stop here, since the casts below would turn them into huge sizes. Equal
	// elements may come out in any order.
	if (!Base || Count <= 1 || Size <= 0) return;
	std::qsort(Base, static_cast<SIZE_T>(Count), static_cast<SIZE_T>(Size), Compare);
}
