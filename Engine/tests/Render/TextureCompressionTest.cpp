// Block compression: the options record, the encoder's levels in order, what
// a texture keeps and refuses, and pictures that come back from their blocks
// within the error each block format allows.
#include "engine/Render/TextureCompression.h"
#include "engine/Render/Palette.h"
#include "engine/Render/Texture.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <vector>

using rendertest::Make;

namespace
{
	struct FDelivered { INT Level, Bytes; };
	// The encoder's callback takes no context argument, so the results go through this global.
	// Each test that reads it has to clear it first.
	std::vector<FDelivered> GDelivered;

	// Returning 0 lets the encoder carry on to the next level; the pixel bytes are not kept.
	INT Record(const BYTE* Bytes, INT Level, INT ByteCount)
	{
		(void)Bytes;
		GDelivered.push_back({Level, ByteCount});
		return 0;
	}

	// Puts the value together low byte first, so the check depends neither on the machine's byte
	// order nor on alignment.
	_WORD WordAt(const BYTE* B, INT At) { return static_cast<_WORD>(B[At] | (B[At + 1] << 8)); }
	DWORD DwordAt(const BYTE* B, INT At) { return DWORD(B[At]) | (DWORD(B[At + 1]) << 8) | (DWORD(B[At + 2]) << 16) | (DWORD(B[At + 3]) << 24); }

	// Within a block of four rows the colour changes along the row only, so a
	// block's colours lie on one line as the block formats need; red rises to
	// the right, green falls, blue steps with the block row; alpha rises downwards.
	FColor Gradient(INT X, INT Y, INT W, INT H)
	{
		(void)W;
		(void)H;
		// For X and Y up to 15 no channel passes 255: red and alpha peak at 15 * 17 = 255, blue at
		// 180 + 60 = 240. Larger pictures wrap in the casts, which does no harm where only sizes
		// are checked.
		return FColor(static_cast<BYTE>(X * 17), static_cast<BYTE>((15 - X) * 8 + (Y / 4) * 20),
			static_cast<BYTE>((Y / 4) * 60 + X * 4), static_cast<BYTE>(Y * 17));
	}

	// The loop writes four bytes per texel, so the format is set before Init makes the level.
	// Texel copies colours out the same way, so the order of channels in memory cancels out.
	UTexture* Picture(INT W, INT H)
	{
		UTexture* T = Make<UTexture>();
		T->Format = TEXFMT_RGBA8;
		T->Init(W, H);
		for (INT Y = 0; Y < H; ++Y)
			for (INT X = 0; X < W; ++X)
			{
				const FColor C = Gradient(X, Y, W, H);
				std::memcpy(&T->Mips(0).Data.Bytes((Y * W + X) * 4), &C, 4);
			}
		return T;
	}

	// Index counts texels row by row in the first level. This is valid only while the texture is
	// RGBA8, so compressed textures must go through Decompress first.
	FColor Texel(UTexture* T, INT Index)
	{
		FColor C;
		std::memcpy(&C, &T->Mips(0).Data.Bytes(Index * 4), 4);
		return C;
	}
}

TEST(DxtOptions, TheRecordCarriesTheFormatCodeTheMipSwitchAndTheCallersWords)
{
	// The words are chosen to show how they are stored: 7 and 5 must shrink to a flag of 1, while
	// 0x11223344, 0x55 and -1 must arrive whole.
	const INT Words[9] = {1, 0, 7, 0, 0, 0x11223344, 5, 0x55, -1};
	const INT Alphaless[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
	// Switch is 30 with a mip chain and 32 without. For DXT1 a non-zero first word turns code 10
	// into 11; a null list of words acts like one of zeros.
	const struct { const char* What; INT Target; UBOOL Mips; const INT* Words; _WORD Switch, Code; } Cases[] = {
		{"DXT1 with its chain", TEXFMT_DXT1, 1, nullptr, 30, 10},
		{"DXT1 with one-bit alpha", TEXFMT_DXT1, 0, Words, 32, 11},
		{"DXT1 whose first word is 0", TEXFMT_DXT1, 1, Alphaless, 30, 10},
		{"DXT3", TEXFMT_DXT3, 1, nullptr, 30, 12},
		{"DXT5", TEXFMT_DXT5, 0, Words, 32, 13},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		BYTE Out[DXT_OPTIONS_BYTES];
		// The filler makes a byte the builder leaves unwritten differ from the zeros expected
		// below.
		std::memset(Out, 0xEE, sizeof(Out));
		ASSERT_TRUE(appBuildDxtOptions(C.Target, C.Mips, C.Words, Out));
		EXPECT_EQ(WordAt(Out, 2), C.Switch);
		EXPECT_EQ(WordAt(Out, 4), 34);
		EXPECT_EQ(WordAt(Out, 32), 80);
		EXPECT_EQ(WordAt(Out, 34), C.Code);
		EXPECT_EQ(Out[0], 0);
		EXPECT_EQ(Out[36], 0);
		if (C.Words == Words)
		{
			// Words 0 to 4 become one byte each, with 1 for anything non-zero, so the third word,
			// 7, is stored as 1.
			const BYTE Flags[5] = {1, 0, 1, 0, 0};
			EXPECT_EQ(std::memcmp(Out + 6, Flags, 5), 0);
			EXPECT_EQ(DwordAt(Out, 12), 0x11223344u);
			EXPECT_EQ(Out[16], 1);
			EXPECT_EQ(DwordAt(Out, 20), 0x55u);
			EXPECT_EQ(DwordAt(Out, 24), 0xFFFFFFFFu);
		}
		else
			for (INT i = 6; i <= 27; ++i) EXPECT_EQ(Out[i], 0) << i;
	}
	BYTE Out[DXT_OPTIONS_BYTES] = {};
	// Uncompressed targets have no format code, so no record is built for them.
	EXPECT_FALSE(appBuildDxtOptions(TEXFMT_RGB24, 1, nullptr, Out));
	EXPECT_FALSE(appBuildDxtOptions(TEXFMT_RGBA8, 1, nullptr, Out));
}

TEST(DxtKit, LevelsArriveInOrderDownToOneTexelEachAtLeastABlock)
{
	std::vector<BYTE> Pixels(16 * 8 * 4, 0x80);
	// Sizes are blocks of 4 by 4 texels times 8 bytes for DXT1 or 16 for DXT3 and DXT5. The 16 by
	// 8 level has 4 * 2 = 8 blocks, so 64 or 128 bytes; from 4 by 2 down to 1 by 1 a level still
	// takes one whole block.
	const struct { const char* What; INT Target; UBOOL Mips; std::vector<FDelivered> Expected; } Cases[] = {
		{"DXT1 chain", TEXFMT_DXT1, 1, {{0, 64}, {1, 16}, {2, 8}, {3, 8}, {4, 8}}},
		{"DXT5 chain", TEXFMT_DXT5, 1, {{0, 128}, {1, 32}, {2, 16}, {3, 16}, {4, 16}}},
		{"DXT3 first level only", TEXFMT_DXT3, 0, {{0, 128}}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		BYTE Options[DXT_OPTIONS_BYTES];
		ASSERT_TRUE(appBuildDxtOptions(C.Target, C.Mips, nullptr, Options));
		GDelivered.clear();
		// The pitch is 16 texels * 4 bytes = 64, and the 4 after the options is the bytes per
		// texel.
		ASSERT_TRUE(appDxtCompressLevels(Pixels.data(), 16, 8, 64, Options, 4, &Record));
		ASSERT_EQ(GDelivered.size(), C.Expected.size());
		for (size_t i = 0; i < C.Expected.size(); ++i)
		{
			EXPECT_EQ(GDelivered[i].Level, C.Expected[i].Level);
			EXPECT_EQ(GDelivered[i].Bytes, C.Expected[i].Bytes);
		}
	}
	// A pitch short of a row, another depth or a record of no known format deliver nothing.
	BYTE Options[DXT_OPTIONS_BYTES];
	ASSERT_TRUE(appBuildDxtOptions(TEXFMT_DXT1, 1, nullptr, Options));
	GDelivered.clear();
	EXPECT_FALSE(appDxtCompressLevels(Pixels.data(), 16, 8, 32, Options, 4, &Record));
	EXPECT_FALSE(appDxtCompressLevels(Pixels.data(), 16, 8, 64, Options, 3, &Record));
	// Byte 34 is the low half of the format code, so this turns a good record into one with an
	// unknown format.
	Options[34] = 99;
	EXPECT_FALSE(appDxtCompressLevels(Pixels.data(), 16, 8, 64, Options, 4, &Record));
	// The refusals come before the first callback, so a caller is not left with part of a chain.
	EXPECT_TRUE(GDelivered.empty());
}

TEST(TextureCompress, AChainOfLevelsReplacesTheTextureAndTheDeviceSeesIt)
{
	UTexture* T = Picture(64, 64);
	// Read before compressing, because a changed revision is how the device side learns that its
	// copy is out of date.
	const INT Revision = T->DeviceTexture->GetRevision();
	ASSERT_TRUE(T->Compress(TEXFMT_DXT1, 1));
	EXPECT_EQ(T->Format, TEXFMT_DXT1);
	EXPECT_EQ(T->USize, 64);
	// 64 halves down to 1 in seven levels: 64, 32, 16, 8, 4, 2, 1.
	ASSERT_EQ(T->Mips.Num(), 7);
	for (INT k = 0; k < 7; ++k)
	{
		SCOPED_TRACE(k);
		EXPECT_EQ(T->Mips(k).USizeLog2, 6 - k);
		EXPECT_EQ(T->Mips(k).VSizeLog2, 6 - k);
		EXPECT_EQ(T->Mips(k).Data.Bytes.Num(), appTextureLevelBytes(TEXFMT_DXT1, 64 >> k, 64 >> k));
	}
	EXPECT_NE(T->DeviceTexture->GetRevision(), Revision);

	UTexture* Single = Picture(8, 8);
	ASSERT_TRUE(Single->Compress(TEXFMT_DXT5, 0));
	EXPECT_EQ(Single->Mips.Num(), 1);
	// 8 by 8 texels make four blocks of 16 bytes.
	EXPECT_EQ(Single->Mips(0).Data.Bytes.Num(), 64);
}

TEST(TextureCompress, OtherFormatsAndShortLevelsAreRefusedUntouched)
{
	// Already compressed, so it is refused as a source even though the target is another block
	// format.
	UTexture* Compressed = Picture(8, 8);
	ASSERT_TRUE(Compressed->Compress(TEXFMT_DXT5, 1));
	UTexture* Short = Picture(8, 8);
	// Takes away one texel, leaving 252 of the 256 bytes that an 8 by 8 RGBA8 level needs.
	Short->Mips(0).Data.Bytes.Remove(0, 4);
	UTexture* Grey = Make<UTexture>();
	Grey->Format = TEXFMT_G16;
	Grey->Init(8, 8);
	const struct { const char* What; UTexture* T; INT Target; } Cases[] = {
		{"already DXT5", Compressed, TEXFMT_DXT1}, {"to 24-bit colour", Picture(8, 8), TEXFMT_RGB24},
		{"short first level", Short, TEXFMT_DXT1}, {"grey source", Grey, TEXFMT_DXT3},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// Noted before the call, so the checks afterwards show that a refusal changes neither the
		// format nor the levels.
		const BYTE Format = C.T->Format;
		const INT Levels = C.T->Mips.Num(), Bytes = C.T->Mips(0).Data.Bytes.Num();
		EXPECT_FALSE(C.T->Compress(C.Target, 1));
		EXPECT_EQ(C.T->Format, Format);
		EXPECT_EQ(C.T->Mips.Num(), Levels);
		EXPECT_EQ(C.T->Mips(0).Data.Bytes.Num(), Bytes);
	}
}

TEST(TextureCompress, MaskedPaletteTexturesGiveTransparentTexelsOnlyWithOneBitAlpha)
{
	// The first word is the one that selects DXT1 with one-bit alpha; without it the masked texels
	// come back opaque.
	const INT OneBitAlpha[9] = {1, 0, 0, 0, 0, 0, 0, 0, 0};
	const struct { const char* What; const INT* Words; BYTE CornerAlpha; } Cases[] = {
		{"one-bit alpha", OneBitAlpha, 0}, {"opaque DXT1", nullptr, 255},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		UTexture* T = Make<UTexture>();
		T->Format = TEXFMT_P8;
		T->Init(8, 8);
		T->Palette = Make<UPalette>();
		// Colour 0 is the one the mask flag makes transparent; colour 1 is white, so opaque areas
		// are easy to recognise.
		T->Palette->Colors.AddItem(FColor(255, 0, 0));
		T->Palette->Colors.AddItem(FColor(255, 255, 255));
		T->TextureFlags |= TF_AlphaMasked;
		// Index 0 in the top-left block only.
		for (INT i = 0; i < 64; ++i) T->Mips(0).Data.Bytes(i) = (i % 8 < 4 && i / 8 < 4) ? 0 : 1;
		ASSERT_TRUE(T->Compress(TEXFMT_DXT1, 0, C.Words));
		ASSERT_TRUE(T->Decompress());
		EXPECT_EQ(Texel(T, 0).A, C.CornerAlpha);
		// Texel 7 ends the first row and lies in the next block, so it stays opaque in both cases.
		EXPECT_EQ(Texel(T, 7).A, 255);
		// White loses a little when its 5- and 6-bit end colours are expanded by shifting, so the
		// check allows for less than 255.
		EXPECT_GE(Texel(T, 63).G, 240);
	}
}

// Each channel comes back within the error its block format allows: half the
// spacing of the four colours a block's range is split into, the 5- or 6-bit
// end colours' step, and what expanding by shifting loses (7 or 3); alpha
// within half a 4-bit step (DXT3) or half the spacing of the eight alphas of
// its range plus one (DXT5).
TEST(TextureCompress, PicturesComeBackFromTheirBlocksWithinTheFormatsError)
{
	const INT W = 16, H = 16;
	const struct { BYTE Format; } Cases[] = {{TEXFMT_DXT1}, {TEXFMT_DXT3}, {TEXFMT_DXT5}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(INT(C.Format));
		UTexture* T = Picture(W, H);
		ASSERT_TRUE(T->Compress(C.Format, 0));
		ASSERT_TRUE(T->Decompress());
		ASSERT_EQ(T->Format, TEXFMT_RGBA8);
		for (INT BY = 0; BY < H / 4; ++BY)
			for (INT BX = 0; BX < W / 4; ++BX)
			{
				// Starts from an inverted range, so the first texel sets both ends. The bounds
				// depend on the spread of colours within this one block.
				INT Low[4] = {255, 255, 255, 255}, High[4] = {0, 0, 0, 0};
				for (INT Y = BY * 4; Y < BY * 4 + 4; ++Y)
					for (INT X = BX * 4; X < BX * 4 + 4; ++X)
					{
						// The source is worked out afresh, because compressing has replaced the
						// picture's own texels.
						const FColor G = Gradient(X, Y, W, H);
						const INT V[4] = {G.R, G.G, G.B, G.A};
						for (INT c = 0; c < 4; ++c)
						{
							Low[c] = V[c] < Low[c] ? V[c] : Low[c];
							High[c] = V[c] > High[c] ? V[c] : High[c];
						}
					}
				for (INT Y = BY * 4; Y < BY * 4 + 4; ++Y)
					for (INT X = BX * 4; X < BX * 4 + 4; ++X)
					{
						const FColor G = Gradient(X, Y, W, H), D = Texel(T, Y * W + X);
						const INT Want[4] = {G.R, G.G, G.B, G.A}, Got[4] = {D.R, D.G, D.B, D.A};
						const INT Step[3] = {8, 4, 8}, Shift[3] = {7, 3, 7};
						for (INT c = 0; c < 3; ++c)
						{
							// In the leftmost blocks red runs from 0 to 51, so 51 / 6 + 8 + 7
							// allows an error of 23; green spans 24 and gets 4 + 4 + 3 = 11.
							const INT Allowed = (High[c] - Low[c]) / 6 + Step[c] + Shift[c];
							EXPECT_LE(std::abs(Got[c] - Want[c]), Allowed) << "channel " << c << " at " << X << "," << Y;
						}
						// In the top row of blocks alpha runs from 0 to 51, so DXT5 may be off by
						// 51 / 14 + 1 = 4. DXT3 gets 8, half of its step of 17.
						const INT AlphaAllowed = C.Format == TEXFMT_DXT1 ? 0 : C.Format == TEXFMT_DXT3 ? 8 : (High[3] - Low[3]) / 14 + 1;
						// DXT1 was compressed here without the caller's words, so it is opaque and
						// every alpha must be exactly 255.
						EXPECT_LE(std::abs(Got[3] - (C.Format == TEXFMT_DXT1 ? 255 : Want[3])), AlphaAllowed) << X << "," << Y;
					}
			}
	}
}
