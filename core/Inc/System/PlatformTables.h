// The per-platform data layout (data folder, package extension, names), file
// tests built on it, temporary file names and the time stamp, and the thin
// scalar-math and memory layer through which the program calls the C library.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/SafeArith.h"

#include <cmath>

// --- Platforms ---------------------------------------------------------------------

enum EPlatform : INT
{
	PLATFORM_ConsoleA = 1,
	PLATFORM_ConsoleB = 2,
	PLATFORM_ConsoleC = 3,
	PLATFORM_PC = 4,
};

// The platform whose data layout the program uses: PLATFORM_PC.
extern INT GPlatform;

// "Data\" for the PC; empty for an unknown platform.
const TCHAR* appGetPlatformDataFolder();
// The same as 8-bit text; "Data\" for an unknown platform.
const ANSICHAR* appGetPlatformDataFolderAnsi();
// "PC", "CONA", ...; the mixed-case form gives "ConA" and "PC" for an unknown platform.
const TCHAR* appGetPlatformName(UBOOL MixedCase = 0);
// ".u" for the PC.
const TCHAR* appGetPackageExtension();

// True when the path ends in the package extension (any case).
UBOOL appIsPackageFileName(const TCHAR* Path);
// True when the path holds one of the asset folders ("..\textures", "..\maps" ...)
// where no letter or digit precedes it.
UBOOL appIsAssetFolderPath(const TCHAR* Path);

// --- Files -------------------------------------------------------------------------------

// Creates, closes and deletes a probe file of its own in the folder; a file of
// the user's is never opened or removed.
UBOOL appIsDirectoryWritable(const TCHAR* Folder);
// appIsDirectoryWritable of the program folder's "..\" data folder.
UBOOL appIsDataFolderWritable();
// Creates a new empty file "<Path><counter>.tmp" (four or more hexadecimal
// digits) that did not exist before and writes its name to Result. The file is
// left for the caller. False when no name could be taken or Result is too small.
UBOOL appCreateTempFilename(const TCHAR* Path, TCHAR* Result, INT ResultCount);
// True when the path can be opened for reading.
UBOOL appFileExists(const TCHAR* Path);
// True when the path can be opened for appending; a file that did not exist
// before is not left behind.
UBOOL appCanWriteFile(const TCHAR* Path);

// --- Time stamp ----------------------------------------------------------------------------

// Local date and time "MM/DD/YY HH:MM:SS", in a per-thread buffer.
const TCHAR* appTimestamp();
// The same text for a given date and time (Year in full).
void appFormatTimestamp(TCHAR* Out, INT OutCount, INT Year, INT Month, INT Day, INT Hour, INT Min, INT Sec);

// --- Scalar math -------------------------------------------------------------------------------

inline DOUBLE appExp(DOUBLE X) { return std::exp(X); }
inline DOUBLE appLoge(DOUBLE X) { return std::log(X); }
inline DOUBLE appSqrt(DOUBLE X) { return std::sqrt(X); }
inline DOUBLE appPow(DOUBLE X, DOUBLE Y) { return std::pow(X, Y); }
inline DOUBLE appFmod(DOUBLE X, DOUBLE Y) { return std::fmod(X, Y); }
inline DOUBLE appSin(DOUBLE X) { return std::sin(X); }
inline DOUBLE appCos(DOUBLE X) { return std::cos(X); }
inline DOUBLE appTan(DOUBLE X) { return std::tan(X); }
inline DOUBLE appAsin(DOUBLE X) { return std::asin(X); }
inline DOUBLE appAcos(DOUBLE X) { return std::acos(X); }
inline DOUBLE appAtan(DOUBLE Y) { return std::atan2(Y, 1.0); }
inline DOUBLE appAtan2(DOUBLE Y, DOUBLE X) { return std::atan2(Y, X); }
inline UBOOL appIsNotANumber(DOUBLE X) { return std::isnan(X); }
// Saturating, NaN gives 0.
inline INT appCeil(FLOAT X) { return appTruncToInt(std::ceil(static_cast<DOUBLE>(X))); }
inline FLOAT appCeilFloat(FLOAT X) { return std::ceil(X); }
// X minus the integer nearest to X - 0.5 (ties to even): an exact odd integer gives 1.
inline FLOAT appFrac(FLOAT X) { return X - std::nearbyint(X - 0.5f); }

// --- Memory ------------------------------------------------------------------------------------

// -1, 0 or 1 by the first differing byte.
INT appMemcmp(const void* A, const void* B, SIZE_T Count);
UBOOL appIsZeroBlock(const void* A, SIZE_T Count);
void* appMemmove(void* Dest, const void* Src, SIZE_T Count);
// Fills with the low byte of Value.
void appMemset(void* Dest, INT Value, SIZE_T Count);
// Exchanges two non-overlapping blocks of any size.
void appSwapBytes(void* A, void* B, SIZE_T Count);
typedef INT (*FQsortCompare)(const void* A, const void* B);
void appQsort(void* Base, INT Count, INT Size, FQsortCompare Compare);
