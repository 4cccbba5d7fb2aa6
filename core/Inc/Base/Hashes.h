// Checksums and hashes over the core's CRC table, MD5, the 128-bit identifier
// FGuid, and the random-number entry points that a network game can redirect.
#pragma once

#include "core/Base/CoreTypes.h"

class FArchive;

// --- CRC and hashes (GCRCTable must be built: appInit or appInitCRCTable) ---

// CRC-32 of bytes, most significant bit first, continuing from Crc. With Crc 0
// this is the published CRC-32/BZIP2.
DWORD appCrcBytes(const void* Data, INT Length, DWORD Crc = 0);
// The standard reflected CRC-32 (polynomial 0xEDB88320, all ones in, final
// complement; 0xCBF43926 for "123456789"), continuing from Crc. Needs no table.
DWORD appCrc32Reflected(const void* Data, INT Length, DWORD Crc = 0);
// The same CRC over the text's characters as UTF-16 little-endian bytes.
DWORD appCrcText(const TCHAR* Text);
// As appCrcText after folding a-z and 224-253 to upper case.
DWORD appCrcTextNoCase(const TCHAR* Text);
// The hash of string keys of the maps; case-insensitive like appCrcTextNoCase.
DWORD appHashStringNoCase(const TCHAR* Text);
// The hash of 8-bit name texts (a-z folded); the name table's buckets use it.
// Needs no table built first.
DWORD appStrihash(const ANSICHAR* Text);
// The same over the first Len characters of Text.
DWORD appStrihash(const ANSICHAR* Text, SIZE_T Len);

// The smallest b with 2^b >= N (0 for 0 and 1). Uses GBitCountTable.
BYTE appLog2Ceiling(DWORD N);

// --- MD5 (RFC 1321) --------------------------------------------------------

struct FMD5Context
{
	DWORD State[4];
	DWORD Count[2]; // bit count, low word first
	BYTE Buffer[64];
};

void MD5Init(FMD5Context* Context);
void MD5Update(FMD5Context* Context, const BYTE* Input, INT InputLen);
void MD5Final(BYTE* Digest /*16 bytes*/, FMD5Context* Context);
void MD5Transform(DWORD* State /*4 words*/, const BYTE* Block /*64 bytes*/);

// --- FGuid ------------------------------------------------------------------

// A 128-bit identifier; all zero means none. Stored as the four words in order.
struct FGuid
{
	DWORD A, B, C, D;

	FGuid() : A(0), B(0), C(0), D(0) {}
	FGuid(DWORD InA, DWORD InB, DWORD InC, DWORD InD) : A(InA), B(InB), C(InC), D(InD) {}

	UBOOL IsValid() const { return (A | B | C | D) != 0; }
	void Invalidate() { A = B = C = D = 0; }
	friend bool operator==(const FGuid& X, const FGuid& Y) { return X.A == Y.A && X.B == Y.B && X.C == Y.C && X.D == Y.D; }
	friend bool operator!=(const FGuid& X, const FGuid& Y) { return !(X == Y); }

	// "%08X%08X%08X%08X", in the ring of temporary texts.
	const TCHAR* String() const;
	// Writes the same text into a caller buffer (at least 33 characters for all of it).
	void ToText(TCHAR* Out, INT OutCount) const;
	// Reads exactly 32 hexadecimal digits; anything else leaves an all-zero GUID and returns false.
	UBOOL FromText(const TCHAR* Text);

	friend FArchive& operator<<(FArchive& Ar, FGuid& G);
};

// --- Random numbers -----------------------------------------------------------

// The redirection record: a network game installs its shared generator here
// so that every machine draws the same sequence.
struct FRandomFunctions
{
	FLOAT (*FRand)();
	INT (*Rand)();
};

// An integer: the installed Rand, else the C library's generator (0..32767).
INT appRand();
// A float in 0..1 inclusive: the installed FRand, else the C library's value / 32767.
FLOAT appFrand();
// Never redirected: effects that may differ between machines use this one.
FLOAT appFrandLocal();
// Installs both functions (allocating the record on first use).
void appSetRandomFunctions(const FRandomFunctions& Functions);
// Frees the record; appRand and appFrand use the C library again.
void appRemoveRandomFunctions();
// The installed record, or null.
const FRandomFunctions* appGetRandomFunctions();

// The process-wide seeded generator: deterministic from the seed.
void appSeedSRand(DWORD Seed);
// A value in 0..1 from the seeded generator (1.0 only for one pattern in 2^23).
FLOAT appSRandFloat();
