#include "core/Core.h"
#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using coretest::Narrow;

namespace
{
	class Hashes : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			appInitCRCTable();
			appInitBitCountTable();
		}
	};

	std::string HexDigest(const std::string& Input, INT Chunk = 0)
	{
		FMD5Context Ctx;
		MD5Init(&Ctx);
		const BYTE* Data = reinterpret_cast<const BYTE*>(Input.data());
		const INT Len = static_cast<INT>(Input.size());
		if (Chunk <= 0) MD5Update(&Ctx, Data, Len);
		else
			for (INT i = 0; i < Len; i += Chunk)
				MD5Update(&Ctx, Data + i, Len - i < Chunk ? Len - i : Chunk);
		BYTE Digest[16];
		MD5Final(Digest, &Ctx);
		static const char Hex[] = "0123456789abcdef";
		std::string Out;
		for (BYTE B : Digest) { Out += Hex[B >> 4]; Out += Hex[B & 15]; }
		return Out;
	}
}

TEST_F(Hashes, CrcBytesGivesTheBzip2CheckValues)
{
	EXPECT_EQ(appCrcBytes("abc", 3), 0x648CBB73u);
	EXPECT_EQ(appCrcBytes("123456789", 9), 0xFC891918u);
	EXPECT_EQ(appCrcBytes("", 0), 0u);
	// Continuing from a previous CRC equals one pass over the whole.
	EXPECT_EQ(appCrcBytes("6789", 4, appCrcBytes("12345", 5)), 0xFC891918u);
}

TEST_F(Hashes, ReflectedCrcGivesTheStandardCheckValues)
{
	EXPECT_EQ(appCrc32Reflected("123456789", 9), 0xCBF43926u);
	EXPECT_EQ(appCrc32Reflected("abc", 3), 0x352441C2u);
	EXPECT_EQ(appCrc32Reflected("", 0), 0u);
	EXPECT_EQ(appCrc32Reflected("6789", 4, appCrc32Reflected("12345", 5)), 0xCBF43926u);
}

TEST_F(Hashes, TextCrcRunsOverLittleEndianCharacters)
{
	EXPECT_EQ(appCrcText(TEXT("")), 0u);
	const BYTE Ab[] = { 'A', 0, 'b', 0 };
	EXPECT_EQ(appCrcText(TEXT("Ab")), appCrcBytes(Ab, 4));
	EXPECT_EQ(appCrcText(TEXT("Ab")), 0xF492EC03u);
	// A character above 255 contributes its high byte.
	const BYTE Euro[] = { 0xAC, 0x20 };
	EXPECT_EQ(appCrcText(u"\u20ac"), appCrcBytes(Euro, 2));
	// No-case folds a-z and 224-253 only.
	EXPECT_EQ(appCrcTextNoCase(TEXT("ab")), 0xD431DA25u);
	EXPECT_EQ(appCrcTextNoCase(TEXT("ab")), appCrcText(TEXT("AB")));
	EXPECT_EQ(appCrcTextNoCase(u"\u00e9"), appCrcText(u"\u00c9"));
	EXPECT_NE(appCrcTextNoCase(u"\u00ff"), appCrcText(u"\u00df"));
}

TEST_F(Hashes, StringHashIsCaseInsensitiveAndUnInverted)
{
	EXPECT_EQ(appHashStringNoCase(TEXT("")), 0u);
	EXPECT_EQ(appHashStringNoCase(TEXT("Key")), 0x597D5DE2u);
	EXPECT_EQ(appHashStringNoCase(u"k\u00e9y"), 0x5A510848u);
	EXPECT_EQ(appHashStringNoCase(u"K\u00c9Y"), 0x5A510848u);
	EXPECT_EQ(appHashStringNoCase(u"\u20ac"), 0x1BC8856Cu);
	EXPECT_NE(appHashStringNoCase(TEXT("Key")), appHashStringNoCase(TEXT("Kez")));
}

// The name hash taken several bytes at a time gives what one step a byte over
// the CRC table gives, for every length and for the bytes around the folded
// letters ('@' '[' '`' '{' and their copies with the top bit set).
TEST_F(Hashes, NameHashAgreesWithOneStepAByte)
{
	const auto ByteSteps = [](const std::string& Text)
	{
		DWORD Hash = 0;
		for (unsigned char B : Text)
		{
			if (B >= 'a' && B <= 'z') B = static_cast<unsigned char>(B - ('a' - 'A'));
			Hash = GCRCTable[(B ^ Hash) & 255] ^ (Hash >> 8);
		}
		return Hash;
	};
	const unsigned char Edges[] = { '@', 'A', 'Z', '[', '`', 'a', 'z', '{', 0xC0, 0xC1, 0xDA, 0xDB, 0xE0, 0xE1, 0xFA, 0xFB, 0x7F, 0x80, 0xFF, '_', '0' };
	DWORD Seed = 2024;
	auto Next = [&Seed] { Seed = Seed * 1103515245u + 12345u; return Seed >> 16; };
	for (INT Round = 0; Round < 4000; ++Round)
	{
		const size_t Len = Next() % 72;
		std::string Text;
		for (size_t i = 0; i < Len; ++i)
		{
			const DWORD Pick = Next();
			unsigned char B = (Pick & 1) ? Edges[(Pick >> 1) % sizeof(Edges)] : static_cast<unsigned char>(Pick >> 3);
			Text += static_cast<char>(B ? B : 'q');
		}
		ASSERT_EQ(appStrihash(Text.c_str(), Text.size()), ByteSteps(Text)) << Round << " " << Len;
		ASSERT_EQ(appStrihash(Text.c_str()), ByteSteps(Text)) << Round;
	}
}

TEST_F(Hashes, Log2CeilingAroundPowersOfTwo)
{
	const std::pair<DWORD, BYTE> Cases[] = {
		{ 0, 0 }, { 1, 0 }, { 2, 1 }, { 3, 2 }, { 4, 2 }, { 5, 3 }, { 255, 8 }, { 256, 8 }, { 257, 9 },
		{ 512, 9 }, { 513, 10 }, { 65535, 16 }, { 65536, 16 }, { 65537, 17 }, { 16777216, 24 },
		{ 16777217, 25 }, { 0x80000000u, 31 }, { 0x80000001u, 32 }, { 0xFFFFFFFFu, 32 },
	};
	for (const auto& C : Cases)
		EXPECT_EQ(appLog2Ceiling(C.first), C.second) << C.first;
	// Agrees with the definition over a wide range.
	for (DWORD N = 1; N < 200000; N += 7)
	{
		BYTE B = 0;
		while ((QWORD(1) << B) < N) ++B;
		ASSERT_EQ(appLog2Ceiling(N), B) << N;
	}
}

TEST_F(Hashes, Md5TestVectors)
{
	struct Case { const char* In; const char* Digest; };
	const Case Cases[] = {
		{ "", "d41d8cd98f00b204e9800998ecf8427e" },
		{ "a", "0cc175b9c0f1b6a831c399e269772661" },
		{ "abc", "900150983cd24fb0d6963f7d28e17f72" },
		{ "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
		{ "abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b" },
		{ "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f" },
		{ "12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a" },
	};
	for (const Case& C : Cases)
	{
		EXPECT_EQ(HexDigest(C.In), C.Digest) << C.In;
		// Feeding the input in pieces that straddle the 64-byte block gives the same digest.
		EXPECT_EQ(HexDigest(C.In, 7), C.Digest) << C.In;
	}
}

TEST_F(Hashes, GuidTextRoundTrip)
{
	TCHAR Text[40];
	FGuid(1, 0, 0, 0).ToText(Text, ARRAY_COUNT(Text));
	EXPECT_EQ(Narrow(Text), "00000001" + std::string(24, '0'));
	const FGuid G(0xDEADBEEFu, 0x01234567u, 0x89ABCDEFu, 0x0000000Au);
	G.ToText(Text, ARRAY_COUNT(Text));
	EXPECT_EQ(Narrow(Text), "DEADBEEF0123456789ABCDEF0000000A");
	FGuid Back;
	EXPECT_TRUE(Back.FromText(Text));
	EXPECT_EQ(Back, G);
	EXPECT_TRUE(Back.FromText(TEXT("deadbeef0123456789abcdef0000000a")));
	EXPECT_EQ(Back, G);
	// Wrong length or a non-hex digit leaves an all-zero GUID.
	for (const TCHAR* Bad : { TEXT("DEADBEEF0123456789ABCDEF0000000"), TEXT("DEADBEEF0123456789ABCDEF0000000AB"),
	                          TEXT("DEADBEEF0123456789ABCDEF0000000G"), TEXT("") })
	{
		Back = G;
		EXPECT_FALSE(Back.FromText(Bad));
		EXPECT_FALSE(Back.IsValid());
	}
	// A small buffer is cut, never overrun.
	TCHAR Small[5];
	G.ToText(Small, ARRAY_COUNT(Small));
	EXPECT_EQ(Narrow(Small), "DEAD");
	EXPECT_EQ(Narrow(G.String()), "DEADBEEF0123456789ABCDEF0000000A");
}

namespace
{
	INT FixedRand() { return 1234; }
	FLOAT FixedFRand() { return 0.25f; }
}

TEST_F(Hashes, RandomFunctionsCanBeRedirected)
{
	appRemoveRandomFunctions();
	for (INT i = 0; i < 2000; ++i)
	{
		const INT R = appRand();
		ASSERT_GE(R, 0);
		ASSERT_LE(R, 32767);
		const FLOAT F = appFrand();
		ASSERT_GE(F, 0.0f);
		ASSERT_LE(F, 1.0f);
	}
	appSetRandomFunctions({ &FixedFRand, &FixedRand });
	ASSERT_NE(appGetRandomFunctions(), nullptr);
	EXPECT_EQ(appRand(), 1234);
	EXPECT_EQ(appFrand(), 0.25f);
	// The local generator is never redirected.
	bool LocalDiffers = false;
	for (INT i = 0; i < 50 && !LocalDiffers; ++i) LocalDiffers = appFrandLocal() != 0.25f;
	EXPECT_TRUE(LocalDiffers);
	// Installing again replaces the pair in the same record.
	const FRandomFunctions* Record = appGetRandomFunctions();
	appSetRandomFunctions({ &FixedFRand, nullptr });
	EXPECT_EQ(appGetRandomFunctions(), Record);
	EXPECT_LE(appRand(), 32767);
	appRemoveRandomFunctions();
	EXPECT_EQ(appGetRandomFunctions(), nullptr);
	EXPECT_LE(appFrand(), 1.0f);
}

TEST_F(Hashes, SeededFloatFollowsItsGenerator)
{
	appSeedSRand(0);
	// seed 0 -> 907633515 (0x3619636B); low 23 bits 0x19636B.
	const FLOAT First = appSRandFloat();
	EXPECT_FLOAT_EQ(First, static_cast<FLOAT>(0x19636B) / 8388608.0f);
	// The same seed gives the same sequence; every value lies in 0..1.
	appSeedSRand(12345);
	FLOAT Seq[64];
	for (FLOAT& F : Seq) F = appSRandFloat();
	appSeedSRand(12345);
	for (FLOAT F : Seq)
	{
		const FLOAT Again = appSRandFloat();
		EXPECT_EQ(Again, F);
		EXPECT_GE(F, 0.0f);
		EXPECT_LT(F, 1.0f);
	}
	// The one pattern whose low 23 bits are zero gives 1.0, not 0:
	// find a seed s with s * 196314165 + 907633515 having zero low bits by solving mod 2^23.
	DWORD Inverse = 1;
	for (INT i = 0; i < 5; ++i) Inverse *= 2u - 196314165u * Inverse; // Newton: odd multiplier is invertible
	const DWORD Seed = (0u - 907633515u) * Inverse;
	appSeedSRand(Seed);
	EXPECT_EQ(appSRandFloat(), 1.0f);
}
