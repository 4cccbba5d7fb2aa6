/*
 * Computes CRCs and text hashes, MD5 digests, GUID text and random numbers. appCrcBytes, the TCHAR
 * hashes and appLog2Ceiling read global tables that start out zeroed and must be filled before
 * use, while appCrc32Reflected builds its own. MD5 keeps its progress in a context: MD5Init, then
 * MD5Update as often as needed, then MD5Final. Random numbers come from two separate sources: the
 * C library, which installed functions can replace, and a small generator with its own seed.
 */
#include "core/Base/Hashes.h"
#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Malloc.h"
#include "core/Base/Strings.h"
#include "Base/NameHash.h"

#include <bit>
#include <cstdlib>
#include <cstring>
#include <cmath>

// --- CRC and hashes -------------------------------------------------------------

DWORD appCrcBytes(const void* Data, INT Length, DWORD Crc)
{
	const BYTE* B = static_cast<const BYTE*>(Data);
	// The complements here and at the return cancel between calls, so a former result passed as
	// Crc continues the checksum over the next piece. Zero length returns Crc unchanged.
	DWORD C = ~Crc;
	for (INT i = 0; i < Length; ++i)
		C = (C << 8) ^ GCRCTable[(C >> 24) ^ B[i]];
	return ~C;
}

namespace
{
	struct FReflectedCrcTable
	{
		DWORD Entries[256];
		FReflectedCrcTable()
		{
			for (DWORD i = 0; i < 256; ++i)
			{
				DWORD C = i;
				// The common CRC-32 polynomial in reflected form, taking the low bit first. Its
				// results do not match appCrcBytes, which shifts the other way.
				for (INT Bit = 0; Bit < 8; ++Bit) C = (C & 1u) ? (0xEDB88320u ^ (C >> 1)) : (C >> 1);
				Entries[i] = C;
			}
		}
	};
}

DWORD appCrc32Reflected(const void* Data, INT Length, DWORD Crc)
{
	// Built on the first call; C++ makes that initialisation safe across threads.
	static const FReflectedCrcTable Table;
	const BYTE* B = static_cast<const BYTE*>(Data);
	DWORD C = ~Crc;
	for (INT i = 0; i < Length; ++i)
		C = Table.Entries[(C ^ B[i]) & 0xFFu] ^ (C >> 8);
	return ~C;
}

static inline DWORD CrcStep(DWORD C, BYTE B) { return (C << 8) ^ GCRCTable[(C >> 24) ^ B]; }

// Subtracts 32 from lower-case letters: 97 becomes 65 and 228 becomes 196. Codes 254 and 255 stay
// as they are.
static inline TCHAR FoldNoCase(TCHAR Ch)
{
	// Latin-1 letters 224-253 fold with the ASCII ones (the division sign 247 included, as stored hashes expect).
	return ((Ch >= 'a' && Ch <= 'z') || (Ch >= 224 && Ch <= 253)) ? static_cast<TCHAR>(Ch - 32) : Ch;
}

DWORD appCrcText(const TCHAR* Text)
{
	// Null and empty text both skip the loop and return 0.
	DWORD C = 0xFFFFFFFFu;
	for (; Text && *Text; ++Text)
	{
		// The low byte goes first whatever the host's byte order, so the hash is the same on every
		// machine.
		C = CrcStep(C, static_cast<BYTE>(*Text & 0xFF));
		C = CrcStep(C, static_cast<BYTE>(*Text >> 8));
	}
	return ~C;
}

DWORD appCrcTextNoCase(const TCHAR* Text)
{
	DWORD C = 0xFFFFFFFFu;
	for (; Text && *Text; ++Text)
	{
		const TCHAR Ch = FoldNoCase(*Text);
		C = CrcStep(C, static_cast<BYTE>(Ch & 0xFF));
		C = CrcStep(C, static_cast<BYTE>(Ch >> 8));
	}
	return ~C;
}

DWORD appHashStringNoCase(const TCHAR* Text)
{
	DWORD H = 0;
	for (; Text && *Text; ++Text)
	{
		const TCHAR Ch = FoldNoCase(*Text);
		// Shifts right, starts from 0 and has no final complement, so its values cannot be
		// exchanged with those of appCrcTextNoCase for the same text.
		H = (H >> 8) ^ GCRCTable[(H ^ (Ch & 0xFF)) & 255];
		H = (H >> 8) ^ GCRCTable[(H ^ (Ch >> 8)) & 255];
	}
	return H;
}

DWORD appStrihash(const ANSICHAR* Text, SIZE_T Len)
{
	return appNameHash(Text, Len);
}

DWORD appStrihash(const ANSICHAR* Text)
{
	return appStrihash(Text, std::strlen(Text));
}

BYTE appLog2Ceiling(DWORD N)
{
	if (N == 0) return 0;
	// Subtracting 1 keeps exact powers of two from rounding up: 1024 gives M = 1023 and reads
	// entry 3, while 1025 gives M = 1024 and reads entry 4, each plus 8. The inclusive bounds
	// below can produce index 256.
	const DWORD M = N - 1;
	if (M <= 256) return GBitCountTable[M];
	if (M <= 65536) return static_cast<BYTE>(GBitCountTable[M >> 8] + 8);
	if (M <= 16777216) return static_cast<BYTE>(GBitCountTable[M >> 16] + 16);
	return static_cast<BYTE>(GBitCountTable[M >> 24] + 24);
}

// --- MD5 ------------------------------------------------------------------------------

namespace
{
	const BYTE MD5Padding[64] = { 0x80 };

	// N must stay between 1 and 31, as in the rounds below; 0 would shift by 32, which is
	// undefined.
	inline DWORD RotateLeft(DWORD X, INT N) { return (X << N) | (X >> (32 - N)); }
	// Takes bits of Y where X is set and of Z elsewhere. G selects in the same way, with Z
	// choosing between X and Y.
	inline DWORD F(DWORD X, DWORD Y, DWORD Z) { return (X & Y) | (~X & Z); }
	inline DWORD G(DWORD X, DWORD Y, DWORD Z) { return (X & Z) | (Y & ~Z); }
	inline DWORD H(DWORD X, DWORD Y, DWORD Z) { return X ^ Y ^ Z; }
	inline DWORD I(DWORD X, DWORD Y, DWORD Z) { return Y ^ (X | ~Z); }

	template <DWORD (*Fn)(DWORD, DWORD, DWORD)>
	inline void Step(DWORD& A, DWORD B, DWORD C, DWORD D, DWORD X, INT S, DWORD T)
	{
		A += Fn(B, C, D) + X + T;
		A = RotateLeft(A, S) + B;
	}

	// Words are little-endian whatever the host.
	void Encode(BYTE* Out, const DWORD* In, INT Len)
	{
		for (INT i = 0, j = 0; j < Len; ++i, j += 4)
		{
			Out[j] = static_cast<BYTE>(In[i]);
			Out[j + 1] = static_cast<BYTE>(In[i] >> 8);
			Out[j + 2] = static_cast<BYTE>(In[i] >> 16);
			Out[j + 3] = static_cast<BYTE>(In[i] >> 24);
		}
	}

	// Reading byte by byte means the input needs no alignment.
	void Decode(DWORD* Out, const BYTE* In, INT Len)
	{
		for (INT i = 0, j = 0; j < Len; ++i, j += 4)
			Out[i] = DWORD(In[j]) | (DWORD(In[j + 1]) << 8) | (DWORD(In[j + 2]) << 16) | (DWORD(In[j + 3]) << 24);
	}
}

void MD5Init(FMD5Context* Context)
{
	// Count holds the message length in bits as one 64-bit number, low word first.
	Context->Count[0] = Context->Count[1] = 0;
	Context->State[0] = 0x67452301u;
	Context->State[1] = 0xefcdab89u;
	Context->State[2] = 0x98badcfeu;
	Context->State[3] = 0x10325476u;
	std::memset(Context->Buffer, 0, sizeof(Context->Buffer));
}

void MD5Update(FMD5Context* Context, const BYTE* Input, INT InputLen)
{
	if (InputLen <= 0) return;
	const DWORD Len = static_cast<DWORD>(InputLen);
	// Bytes already waiting in Buffer, worked out before Count is advanced.
	DWORD Index = (Context->Count[0] >> 3) & 0x3F;
	// A sum smaller than what was added means the low word wrapped, so one is carried. The three
	// bits lost by the shift are added to the high word just after.
	if ((Context->Count[0] += Len << 3) < (Len << 3))
		Context->Count[1]++;
	Context->Count[1] += Len >> 29;

	const DWORD PartLen = 64 - Index;
	DWORD i = 0;
	if (Len >= PartLen)
	{
		std::memcpy(&Context->Buffer[Index], Input, PartLen);
		MD5Transform(Context->State, Context->Buffer);
		// With 60 bytes waiting and 150 arriving, 4 complete the first block, two whole blocks
		// follow straight from Input, and the last 18 are kept in Buffer.
		for (i = PartLen; i + 63 < Len; i += 64)
			MD5Transform(Context->State, &Input[i]);
		Index = 0;
	}
	std::memcpy(&Context->Buffer[Index], &Input[i], Len - i);
}

void MD5Final(BYTE* Digest, FMD5Context* Context)
{
	BYTE Bits[8];
	// The length must be saved before padding, because the padding goes through MD5Update and
	// advances Count.
	Encode(Bits, Context->Count, 8);
	const DWORD Index = (Context->Count[0] >> 3) & 0x3f;
	// Pads to 56 bytes within a block, leaving 8 for the length. At least one byte is needed, so
	// Index 10 takes 46, but Index 56 takes a full 64.
	const DWORD PadLen = (Index < 56) ? (56 - Index) : (120 - Index);
	MD5Update(Context, MD5Padding, static_cast<INT>(PadLen));
	MD5Update(Context, Bits, 8);
	Encode(Digest, Context->State, 16);
	// Wipes the whole context, State included; MD5Init must run before it is used again.
	std::memset(Context, 0, sizeof(*Context));
}

void MD5Transform(DWORD* State, const BYTE* Block)
{
	DWORD A = State[0], B = State[1], C = State[2], D = State[3], X[16];
	Decode(X, Block, 64);

	// The arguments rotate from step to step instead of the values moving between variables. Each
	// step uses the result of the one before, so their order cannot change.
	Step<F>(A, B, C, D, X[ 0],  7, 0xd76aa478); Step<F>(D, A, B, C, X[ 1], 12, 0xe8c7b756);
	Step<F>(C, D, A, B, X[ 2], 17, 0x242070db); Step<F>(B, C, D, A, X[ 3], 22, 0xc1bdceee);
	Step<F>(A, B, C, D, X[ 4],  7, 0xf57c0faf); Step<F>(D, A, B, C, X[ 5], 12, 0x4787c62a);
	Step<F>(C, D, A, B, X[ 6], 17, 0xa8304613); Step<F>(B, C, D, A, X[ 7], 22, 0xfd469501);
	Step<F>(A, B, C, D, X[ 8],  7, 0x698098d8); Step<F>(D, A, B, C, X[ 9], 12, 0x8b44f7af);
	Step<F>(C, D, A, B, X[10], 17, 0xffff5bb1); Step<F>(B, C, D, A, X[11], 22, 0x895cd7be);
	Step<F>(A, B, C, D, X[12],  7, 0x6b901122); Step<F>(D, A, B, C, X[13], 12, 0xfd987193);
	Step<F>(C, D, A, B, X[14], 17, 0xa679438e); Step<F>(B, C, D, A, X[15], 22, 0x49b40821);

	Step<G>(A, B, C, D, X[ 1],  5, 0xf61e2562); Step<G>(D, A, B, C, X[ 6],  9, 0xc040b340);
	Step<G>(C, D, A, B, X[11], 14, 0x265e5a51); Step<G>(B, C, D, A, X[ 0], 20, 0xe9b6c7aa);
	Step<G>(A, B, C, D, X[ 5],  5, 0xd62f105d); Step<G>(D, A, B, C, X[10],  9, 0x02441453);
	Step<G>(C, D, A, B, X[15], 14, 0xd8a1e681); Step<G>(B, C, D, A, X[ 4], 20, 0xe7d3fbc8);
	Step<G>(A, B, C, D, X[ 9],  5, 0x21e1cde6); Step<G>(D, A, B, C, X[14],  9, 0xc33707d6);
	Step<G>(C, D, A, B, X[ 3], 14, 0xf4d50d87); Step<G>(B, C, D, A, X[ 8], 20, 0x455a14ed);
	Step<G>(A, B, C, D, X[13],  5, 0xa9e3e905); Step<G>(D, A, B, C, X[ 2],  9, 0xfcefa3f8);
	Step<G>(C, D, A, B, X[ 7], 14, 0x676f02d9); Step<G>(B, C, D, A, X[12], 20, 0x8d2a4c8a);

	Step<H>(A, B, C, D, X[ 5],  4, 0xfffa3942); Step<H>(D, A, B, C, X[ 8], 11, 0x8771f681);
	Step<H>(C, D, A, B, X[11], 16, 0x6d9d6122); Step<H>(B, C, D, A, X[14], 23, 0xfde5380c);
	Step<H>(A, B, C, D, X[ 1],  4, 0xa4beea44); Step<H>(D, A, B, C, X[ 4], 11, 0x4bdecfa9);
	Step<H>(C, D, A, B, X[ 7], 16, 0xf6bb4b60); Step<H>(B, C, D, A, X[10], 23, 0xbebfbc70);
	Step<H>(A, B, C, D, X[13],  4, 0x289b7ec6); Step<H>(D, A, B, C, X[ 0], 11, 0xeaa127fa);
	Step<H>(C, D, A, B, X[ 3], 16, 0xd4ef3085); Step<H>(B, C, D, A, X[ 6], 23, 0x04881d05);
	Step<H>(A, B, C, D, X[ 9],  4, 0xd9d4d039); Step<H>(D, A, B, C, X[12], 11, 0xe6db99e5);
	Step<H>(C, D, A, B, X[15], 16, 0x1fa27cf8); Step<H>(B, C, D, A, X[ 2], 23, 0xc4ac5665);

	Step<I>(A, B, C, D, X[ 0],  6, 0xf4292244); Step<I>(D, A, B, C, X[ 7], 10, 0x432aff97);
	Step<I>(C, D, A, B, X[14], 15, 0xab9423a7); Step<I>(B, C, D, A, X[ 5], 21, 0xfc93a039);
	Step<I>(A, B, C, D, X[12],  6, 0x655b59c3); Step<I>(D, A, B, C, X[ 3], 10, 0x8f0ccc92);
	Step<I>(C, D, A, B, X[10], 15, 0xffeff47d); Step<I>(B, C, D, A, X[ 1], 21, 0x85845dd1);
	Step<I>(A, B, C, D, X[ 8],  6, 0x6fa87e4f); Step<I>(D, A, B, C, X[15], 10, 0xfe2ce6e0);
	Step<I>(C, D, A, B, X[ 6], 15, 0xa3014314); Step<I>(B, C, D, A, X[13], 21, 0x4e0811a1);
	Step<I>(A, B, C, D, X[ 4],  6, 0xf7537e82); Step<I>(D, A, B, C, X[11], 10, 0xbd3af235);
	Step<I>(C, D, A, B, X[ 2], 15, 0x2ad7d2bb); Step<I>(B, C, D, A, X[ 9], 21, 0xeb86d391);

	// The block's result is added to the earlier state, which chains the blocks together.
	State[0] += A; State[1] += B; State[2] += C; State[3] += D;
	std::memset(X, 0, sizeof(X));
}

// --- FGuid ------------------------------------------------------------------------------

void FGuid::ToText(TCHAR* Out, INT OutCount) const
{
	// The full text takes 33 characters with the terminator; a smaller buffer gets a terminated
	// prefix. Words keep leading zeros, so 0x1A gives 0000001A.
	if (OutCount <= 0) return;
	static const char Hex[] = "0123456789ABCDEF";
	const DWORD Words[4] = { A, B, C, D };
	INT n = 0;
	for (INT w = 0; w < 4; ++w)
		for (INT Shift = 28; Shift >= 0 && n < OutCount - 1; Shift -= 4)
			Out[n++] = static_cast<TCHAR>(Hex[(Words[w] >> Shift) & 0xF]);
	Out[n] = 0;
}

const TCHAR* FGuid::String() const
{
	TCHAR* Buffer = appTextRingBuffer();
	ToText(Buffer, TEXT_RING_CHARS);
	return Buffer;
}

FArchive& operator<<(FArchive& Ar, FGuid& G)
{
	return Ar << G.A << G.B << G.C << G.D;
}

UBOOL FGuid::FromText(const TCHAR* Text)
{
	// Invalidated first and assigned only after 32 valid digits, so failed parsing leaves the GUID
	// invalid, never half filled.
	Invalidate();
	DWORD Words[4] = { 0, 0, 0, 0 };
	INT n = 0;
	for (; Text && Text[n]; ++n)
	{
		// Also keeps n / 8 below 4, the size of Words.
		if (n >= 32) return 0;
		const TCHAR Ch = Text[n];
		DWORD Digit;
		if (Ch >= '0' && Ch <= '9') Digit = Ch - '0';
		else if (Ch >= 'A' && Ch <= 'F') Digit = Ch - 'A' + 10;
		else if (Ch >= 'a' && Ch <= 'f') Digit = Ch - 'a' + 10;
		else return 0;
		// Eight digits fill each word, highest first, which matches ToText.
		Words[n / 8] = (Words[n / 8] << 4) | Digit;
	}
	if (n != 32) return 0;
	A = Words[0]; B = Words[1]; C = Words[2]; D = Words[3];
	return 1;
}

// --- Random numbers -------------------------------------------------------------------

namespace
{
	FRandomFunctions* GRandomFunctions = nullptr;
	DWORD GSRandSeed = 0;

	// The C library's generator seeded by the platform start-up, cut to 0..32767.
	INT LibraryRand()
	{
		// Where the library's range is wider, the low eight bits are dropped and the next 15 used.
		if constexpr (RAND_MAX > 32767)
			return (std::rand() >> 8) & 0x7FFF;
		else
			return std::rand() & 0x7FFF;
	}
}

INT appRand()
{
	// Each function is tested by itself, so a set with only FRand installed still takes integers
	// from the library.
	if (GRandomFunctions && GRandomFunctions->Rand) return GRandomFunctions->Rand();
	return LibraryRand();
}

FLOAT appFrand()
{
	if (GRandomFunctions && GRandomFunctions->FRand) return GRandomFunctions->FRand();
	// Both ends are possible: 32767 gives exactly 1.0, so scaling the result to an array index
	// needs a clamp.
	return static_cast<FLOAT>(LibraryRand()) / 32767.0f;
}

FLOAT appFrandLocal()
{
	// Ignores installed functions, unlike appFrand.
	return static_cast<FLOAT>(LibraryRand()) / 32767.0f;
}

void appSetRandomFunctions(const FRandomFunctions& Functions)
{
	if (!GRandomFunctions)
	{
		// Holds a copy, so the caller's structure need not outlive the call. Later calls overwrite
		// the same block, and a failed allocation leaves the library generator in use.
		GRandomFunctions = static_cast<FRandomFunctions*>(appMalloc(sizeof(FRandomFunctions), TEXT("RandFunc")));
		if (!GRandomFunctions) return;
	}
	GRandomFunctions->FRand = Functions.FRand;
	GRandomFunctions->Rand = Functions.Rand;
}

void appRemoveRandomFunctions()
{
	if (GRandomFunctions)
	{
		appFree(GRandomFunctions);
		// Must be null after the free, or appRand would read the released block. Pointers obtained
		// earlier from appGetRandomFunctions are no longer valid.
		GRandomFunctions = nullptr;
	}
}

const FRandomFunctions* appGetRandomFunctions() { return GRandomFunctions; }

// The same seed repeats the same appSRandFloat sequence; appRand is unaffected.
void appSeedSRand(DWORD Seed) { GSRandSeed = Seed; }

FLOAT appSRandFloat()
{
	// The unsigned arithmetic wraps modulo 2^32, which the generator relies on.
	GSRandSeed = GSRandSeed * 196314165u + 907633515u;
	// Places the low 23 bits under the exponent of 1.0, giving a value from 1 up to but not
	// including 2. The return then removes the whole part: 1.75 - nearbyint(1.25) = 0.75.
	const DWORD Bits = 0x3F800000u | (GSRandSeed & 0x007FFFFFu);
	FLOAT Value;
	std::memcpy(&Value, &Bits, sizeof(Value));
	// Ties round to even: exactly 1.0 gives 1.0 - 0 rather than 0.
	return Value - std::nearbyint(Value - 0.5f);
}
