/*
 * Keeps the project's table of sound file names in hash buckets and tells whether a name is listed
 * and localised. Loading replaces the old table and copies the entries, so the section need not
 * outlive the call. The file stores the buckets already sorted by key, so a lookup must compute
 * the same key and then searches that one bucket.
 */
#include "sound/SndToc.h"

#include "sound/SndCore.h"
#include "sound/SndString.h"

#include <cstdio>
#include "SndBytes.h"

#include <cstring>

namespace
{
// Lookups depend on these exact values: a changed entry would send names to a different bucket
// from the one the file put them in.
const uint8_t GSndTocKeyTable[256] = {
	0, 61, 166, 19, 71, 94, 66, 252, 84, 238, 45, 219, 9, 3, 161, 127,
	73, 205, 25, 118, 167, 248, 171, 202, 144, 12, 225, 20, 79, 251, 22, 6,
	8, 147, 134, 169, 186, 102, 100, 10, 230, 57, 220, 141, 245, 160, 98, 241,
	62, 133, 60, 227, 99, 109, 191, 92, 101, 55, 24, 153, 177, 115, 210, 13,
	173, 68, 193, 216, 46, 195, 114, 107, 39, 135, 123, 129, 28, 214, 226, 145,
	132, 30, 91, 187, 2, 37, 29, 229, 32, 85, 165, 174, 130, 93, 206, 113,
	7, 59, 217, 106, 194, 97, 244, 188, 126, 203, 104, 192, 121, 181, 53, 90,
	34, 200, 1, 152, 209, 157, 136, 49, 143, 35, 122, 207, 117, 235, 213, 253,
	255, 5, 86, 232, 211, 75, 15, 254, 40, 164, 21, 76, 111, 116, 240, 231,
	204, 112, 182, 16, 70, 125, 81, 131, 78, 17, 146, 103, 148, 87, 58, 233,
	67, 224, 222, 221, 33, 184, 69, 168, 26, 89, 239, 249, 159, 110, 51, 11,
	52, 175, 41, 156, 74, 142, 137, 96, 201, 50, 197, 208, 247, 48, 236, 185,
	72, 176, 243, 189, 140, 23, 199, 128, 31, 212, 138, 158, 234, 47, 162, 18,
	154, 163, 190, 150, 223, 172, 64, 228, 44, 80, 54, 77, 95, 250, 82, 149,
	63, 242, 83, 215, 88, 183, 65, 179, 178, 151, 42, 218, 120, 105, 108, 170,
	27, 38, 119, 56, 139, 4, 198, 155, 124, 237, 246, 196, 43, 36, 14, 180,
};

// A stored entry keeps its name terminated: the file's 40 bytes need not be.
struct SndTocEntry
{
	char FileName[SND_C_SNDTOC_NAME + 1];
	uint32_t Localised;
};

struct SndTocBucket
{
	uint32_t Count;
	SndTocEntry* Entries;
};

SndTocBucket GSndTocBuckets[SND_C_SNDTOC_BUCKETS];
bool GSndTocLoaded = false;

} // namespace

// Folds case first, to agree with the comparison in the lookup. Only the first 36 characters enter
// the key, so longer names with the same start share a bucket. A null name or a byte above 127
// gives -1.
int32_t SND_fn_lGenerateSndTocKey(const char* Name)
{
	if (!Name)
		return -1;
	char Key[37];
	SND_fn_vStrncpy(Key, Name, sizeof Key);
	SND_fn_lStrLwr(Key);
	for (const char* P = Key; *P; ++P)
		if (static_cast<uint8_t>(*P) > 127)
		{
			char Text[320];
			std::snprintf(Text, sizeof Text, "Filename %s contains an invalid character for SNDTOC.", Name);
			SND_fn_vDisplayErrorEx(12, Text, 3);
			return -1;
		}
	// The first character starts the hash without the table: "A" is lowered to 97 and gives key
	// 98.
	uint32_t H = static_cast<uint8_t>(Key[0]) + 1u;
	// An empty name must not step past its terminator.
	for (const char* P = Key[0] ? Key + 1 : Key; *P; ++P)
		H = GSndTocKeyTable[(H ^ static_cast<uint8_t>(*P)) & 0xFF];
	return static_cast<int32_t>(H % 256);
}

// Clearing each bucket after freeing it makes repeated calls harmless, and load, init and shutdown
// all rely on that.
void SND_fn_vFreeSndToc()
{
	for (SndTocBucket& B : GSndTocBuckets)
	{
		SND_fn_vFreeSnd(B.Entries);
		B = {};
	}
	GSndTocLoaded = false;
}

bool SND_fn_bInitSndToc()
{
	// A sound engine started again over a loaded project must not lose the old entries' memory.
	SND_fn_vFreeSndToc();
	return true;
}

void SND_fn_vDesInitSndToc() { SND_fn_vFreeSndToc(); }

bool SND_fn_bIsSndTocLoaded() { return GSndTocLoaded; }

// Each bucket is a 4-byte count followed by that many entries, each a name and a flag word. A
// failure partway frees the buckets already read, so the table is either whole or empty.
bool SND_fn_bLoadSndToc(const uint8_t* Section, uint32_t Available)
{
	SND_fn_vFreeSndToc();
	if (!Section)
		return false;
	// 64 bits wide, so that adding 4 cannot wrap when Available is close to the 32-bit limit.
	uint64_t At = 0;
	for (uint32_t Bucket = 0; Bucket < SND_C_SNDTOC_BUCKETS; ++Bucket)
	{
		if (At + 4 > Available)
		{
			SND_fn_vDisplayError(13, "ERROR: SndToc runs past the project's data block.");
			SND_fn_vFreeSndToc();
			return false;
		}
		const uint32_t Count = SndWordAt(Section + At);
		At += 4;
		// The count is checked against what is there before anything is allocated.
		if (static_cast<uint64_t>(Count) * SND_C_SNDTOC_ENTRY > Available - At)
		{
			SND_fn_vDisplayError(13, "ERROR: SndToc runs past the project's data block.");
			SND_fn_vFreeSndToc();
			return false;
		}
		if (Count == 0)
			continue;
		void* Block = SND_fn_pvMallocSnd(static_cast<size_t>(Count) * sizeof(SndTocEntry));
		if (!Block)
		{
			SND_fn_vFreeSndToc();
			return false;
		}
		SndTocEntry* Entries = static_cast<SndTocEntry*>(Block);
		// The source advances by the entry size in the file, which differs from the size in memory
		// because of the added terminator.
		for (uint32_t i = 0; i < Count; ++i, At += SND_C_SNDTOC_ENTRY)
		{
			std::memcpy(Entries[i].FileName, Section + At, SND_C_SNDTOC_NAME);
			Entries[i].FileName[SND_C_SNDTOC_NAME] = 0;
			Entries[i].Localised = SndWordAt(Section + At + SND_C_SNDTOC_NAME);
		}
		// Stored only once filled, so a cleanup never meets a half-built bucket.
		GSndTocBuckets[Bucket] = {Count, Entries};
	}
	GSndTocLoaded = true;
	return true;
}

int32_t SND_fn_lFindInSndToc(const char* Name)
{
	if (!GSndTocLoaded)
		return SND_TOC_NOT_LOADED;
	const int32_t Key = SND_fn_lGenerateSndTocKey(Name);
	// A name that cannot have a key gets the same answer as a missing table, not SND_TOC_UNKNOWN.
	if (Key < 0)
		return SND_TOC_NOT_LOADED;
	const SndTocBucket& B = GSndTocBuckets[Key];
	// Different names can share a key, so the full name decides; the first match wins.
	for (uint32_t i = 0; i < B.Count; ++i)
		if (SND_fn_lStriCmp(B.Entries[i].FileName, Name) == 0)
			return B.Entries[i].Localised ? SND_TOC_LOCALISED : SND_TOC_PLAIN;
	return SND_TOC_UNKNOWN;
}
