// Block decoding back to 32-bit colour, the levels rebuilt from level 0, and
// the nearest palette colour the palette levels are quantised with.
#include "engine/Render/TextureDecompression.h"
#include "engine/Render/Palette.h"
#include "engine/Render/Texture.h"
#include "RenderTestSupport.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

using rendertest::Make;

namespace
{
	// One DXT1 colour half: end colours and the same 2-bit index everywhere.
	std::vector<BYTE> ColourHalf(_WORD C0, _WORD C1, BYTE Index)
	{
		// All four pixels of a row get the same index, two bits each. Index 2 gives 2 + 8 + 32 +
		// 128 = 0xAA. Index must stay within 0 to 3, or it would spill into its neighbours' bits.
		const BYTE Row = static_cast<BYTE>(Index | (Index << 2) | (Index << 4) | (Index << 6));
		// Each end colour is stored low byte first, then come four index rows. The order of the
		// ends matters: C0 greater than C1 selects the four-colour block, otherwise it is the
		// three-colour one.
		return {BYTE(C0 & 0xFF), BYTE(C0 >> 8), BYTE(C1 & 0xFF), BYTE(C1 >> 8), Row, Row, Row, Row};
	}

	// Decodes one 4 x 4 block and answers pixel (X, Y) as red, green, blue, alpha.
	std::vector<BYTE> DecodeBlock(const std::vector<BYTE>& Block, INT Format, INT X = 0, INT Y = 0)
	{
		// The picture is exactly one block, so the output holds 16 pixels. Allocate has to come
		// before Decode, which writes into the storage it made.
		FDXTDecoder Decoder(Block.data(), static_cast<INT>(Block.size()), Format, 4, 4);
		EXPECT_TRUE(Decoder.Allocate());
		EXPECT_TRUE(Decoder.Decode());
		// Four bytes a pixel and four pixels a row: pixel (3, 3) starts at (3 * 4 + 3) * 4 = 60.
		// The decoder's output has red first, whereas the decompressed texture stores blue first.
		const BYTE* P = &Decoder.Output((Y * 4 + X) * 4);
		return {P[0], P[1], P[2], P[3]};
	}

	// A square DXT texture of 2^Bits with its full chain, every block of every level Block.
	UTexture* DxtChain(BYTE Format, INT Bits, const std::vector<BYTE>& Block)
	{
		UTexture* T = Make<UTexture>();
		T->Format = Format;
		T->USize = T->UClamp = T->VSize = T->VClamp = 1 << Bits;
		T->USizeLog2 = T->VSizeLog2 = static_cast<BYTE>(Bits);
		// The chain runs down to 1 x 1, so it has Bits + 1 levels: Bits 3 gives 8, 4, 2 and 1.
		// Tests that count levels afterwards rely on this.
		for (INT b = Bits; b >= 0; --b)
		{
			const INT Bytes = appTextureLevelBytes(Format, 1 << b, 1 << b);
			FMipmap& M = T->Mips(T->Mips.AddItem(FMipmap(static_cast<BYTE>(b), static_cast<BYTE>(b), Bytes)));
			// The pattern repeats until the level is full, so Block may also be one byte for an
			// 8-bit format or four bytes for a 32-bit one.
			for (INT i = 0; i < Bytes; ++i) M.Data.Bytes(i) = Block[static_cast<size_t>(i) % Block.size()];
		}
		return T;
	}

	UPalette* PaletteOf(std::initializer_list<FColor> Colours)
	{
		UPalette* P = Make<UPalette>();
		// A colour's place in the list is its palette index, and duplicates keep entries of their
		// own. The nearest-colour tests depend on both.
		for (const FColor& C : Colours) P->Colors.AddItem(C);
		return P;
	}

	FColor TexelOf(UTexture* T, INT Level, INT Index)
	{
		FColor C;
		// Copying the stored bytes lets a test compare whole colours without knowing their order.
		// Index counts texels row by row, and the level must be of a 32-bit format.
		std::memcpy(&C, &T->Mips(Level).Data.Bytes(Index * 4), 4);
		return C;
	}
}

TEST(DxtDecoder, BlocksDecodeToTheirColoursAndAlphas)
{
	const std::vector<BYTE> Opaque = ColourHalf(0xF800, 0x001F, 0);
	// Alpha is taken by value so that the colour half can be appended to it; in DXT3 and DXT5 the
	// eight alpha bytes precede the colour bytes.
	auto WithAlpha = [&](std::vector<BYTE> Alpha) { Alpha.insert(Alpha.end(), Opaque.begin(), Opaque.end()); return Alpha; };
	// DXT5 alpha: ends 255 and 0 with 3-bit index 2 everywhere (bits 010 repeated over 24 bits).
	const std::vector<BYTE> Index2 = {0x92, 0x24, 0x49};
	const std::vector<BYTE> Index7 = {0xFF, 0xFF, 0xFF};
	// Ends are widened by shifting, so full red is 31 << 3 = 248 and full green 63 << 2 = 252, not
	// 255. The thirds are 2 x 248 / 3 = 165 and 248 / 3 = 82, the half 124. Nibble 0xA becomes 10
	// x 17 = 170. With six alphas between, index 2 is 6 x 255 / 7 = 218; with four between 0 and
	// 255 it is 255 / 5 = 51. Fractions are dropped.
	const struct { const char* What; std::vector<BYTE> Block; INT Format; std::vector<BYTE> Pixel; } Cases[] = {
		{"red to blue, index 2 a third of the way", ColourHalf(0xF800, 0x001F, 2), TEXFMT_DXT1, {165, 0, 82, 255}},
		{"red to blue, index 3 two thirds", ColourHalf(0xF800, 0x001F, 3), TEXFMT_DXT1, {82, 0, 165, 255}},
		{"end colour 1 by shifting only", ColourHalf(0xF800, 0x07E0, 1), TEXFMT_DXT1, {0, 252, 0, 255}},
		{"equal ends, index 3 transparent cyan", ColourHalf(0x1234, 0x1234, 3), TEXFMT_DXT1, {0, 255, 255, 0}},
		{"three-colour block, index 2 halfway", ColourHalf(0x001F, 0xF800, 2), TEXFMT_DXT1, {124, 0, 124, 255}},
		{"explicit alpha nibble 0xA", WithAlpha({0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA}), TEXFMT_DXT3, {248, 0, 0, 170}},
		{"interpolated alpha, six between", WithAlpha({255, 0, Index2[0], Index2[1], Index2[2], Index2[0], Index2[1], Index2[2]}), TEXFMT_DXT5, {248, 0, 0, 218}},
		{"interpolated alpha, four between, index 7 opaque", WithAlpha({0, 255, Index7[0], Index7[1], Index7[2], Index7[0], Index7[1], Index7[2]}), TEXFMT_DXT5, {248, 0, 0, 255}},
		{"interpolated alpha, four between, index 2", WithAlpha({0, 255, Index2[0], Index2[1], Index2[2], Index2[0], Index2[1], Index2[2]}), TEXFMT_DXT5, {248, 0, 0, 51}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// Pixel (3, 3) takes its indices from the last bits of the block, so a decoder that
		// stopped early would show here.
		EXPECT_EQ(DecodeBlock(C.Block, C.Format, 3, 3), C.Pixel);
	}
}

TEST(DxtDecoder, IndicesRunLeftToRightFromTheLowBits)
{
	std::vector<BYTE> Block = ColourHalf(0xF800, 0x001F, 0);
	// 0xE4 is 11 10 01 00 in bits, and the lowest pair belongs to the leftmost pixel. Bytes 0 to 3
	// are the end colours and byte 4 is the first row.
	Block[5] = 0xE4; // second row: indices 0, 1, 2, 3 from the left
	// DXT5: alpha index 1 (alpha 1 = 0) for pixel 5 only, the second of the second row.
	std::vector<BYTE> Five = {255, 0, 0, 0x80, 0x00, 0, 0, 0};
	// Pixel 5 owns alpha bits 15 to 17, counted from the third byte of the block. Bit 15 is the
	// top bit of Five[3], so 0x80 there gives index 1 to that pixel and 0 to the others.
	Five.insert(Five.end(), Block.begin(), Block.end());
	// Colour and alpha indices differ along this row, so reading either from the high bits would
	// change an expected value. Green is left out because neither end colour has any.
	const struct { INT X; BYTE R, B, A; } Cases[] = {{0, 248, 0, 255}, {1, 0, 248, 0}, {2, 165, 82, 255}, {3, 82, 165, 255}};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.X);
		const std::vector<BYTE> P = DecodeBlock(Five, TEXFMT_DXT5, C.X, 1);
		EXPECT_EQ(P[0], C.R);
		EXPECT_EQ(P[2], C.B);
		EXPECT_EQ(P[3], C.A);
	}
}

TEST(DxtDecoder, ASourceShortOfItsBlocksIsRefused)
{
	const std::vector<BYTE> Block = ColourHalf(0xF800, 0x001F, 0);
	// 8 x 4 DXT1 needs two blocks; one is there.
	FDXTDecoder Decoder(Block.data(), static_cast<INT>(Block.size()), TEXFMT_DXT1, 8, 4);
	// Allocation depends on the output size, here 8 x 4 x 4 = 128 bytes, so it succeeds although
	// the source is short. The source length is what makes Decode fail.
	ASSERT_TRUE(Decoder.Allocate());
	EXPECT_FALSE(Decoder.Decode());
	// Even the block that is present must not be decoded: a refused source leaves the whole output
	// zero instead of half a picture.
	for (INT i = 0; i < Decoder.Output.Num(); ++i) ASSERT_EQ(Decoder.Output(i), 0) << i;

	// The output would need 2^20 x 2^20 x 4 = 2^42 bytes, far more than a 32-bit count can
	// express.
	FDXTDecoder Huge(Block.data(), 8, TEXFMT_DXT1, 1 << 20, 1 << 20);
	rendertest::FWarningCapture Warnings;
	EXPECT_FALSE(Huge.Allocate());
	EXPECT_EQ(Warnings.Count("Error allocating decompressed byte storage"), 1);
	// Decode after a failed Allocate has no storage to write to and must answer false.
	EXPECT_FALSE(Huge.Decode());
}

TEST(TextureDecompress, BlockTexturesBecomeColourWithTheirChainRebuilt)
{
	// Read as DXT5, these are alpha ends 255 and 0 with index 0 everywhere, so each pixel is
	// opaque. Read as DXT3, the same bytes are explicit nibbles, and only some pixels are.
	std::vector<BYTE> Block = {0xFF, 0x00, 0, 0, 0, 0, 0, 0};
	const std::vector<BYTE> Colour = ColourHalf(0xF800, 0x001F, 2);
	Block.insert(Block.end(), Colour.begin(), Colour.end());
	// The source chain has Bits + 1 levels and the rebuilt one Bits, because rebuilding stops at 2
	// x 2. For Bits 3 four levels go in and 8, 4 and 2 come out.
	const struct { BYTE Format; INT Bits; INT Levels; } Cases[] = {
		{TEXFMT_DXT5, 8, 8}, {TEXFMT_DXT3, 4, 4}, {TEXFMT_DXT1, 3, 3},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << INT(C.Format) << " of " << (1 << C.Bits));
		UTexture* T = DxtChain(C.Format, C.Bits, C.Format == TEXFMT_DXT1 ? Colour : Block);
		// The revision has to be read before decompressing; the test only asks that it differs
		// afterwards, not by how much.
		const INT Revision = T->DeviceTexture->GetRevision();
		ASSERT_TRUE(T->Decompress());
		EXPECT_EQ(T->Format, TEXFMT_RGBA8);
		ASSERT_EQ(T->Mips.Num(), C.Levels);
		for (INT k = 0; k < C.Levels; ++k)
		{
			EXPECT_EQ(T->Mips(k).USize, 1 << (C.Bits - k));
			// Four bytes for each texel of a square level: with Bits 3, level 0 has 4 << 6 = 256
			// bytes and level 1 has 4 << 4 = 64.
			EXPECT_EQ(T->Mips(k).Data.Bytes.Num(), 4 << (2 * (C.Bits - k)));
		}
		EXPECT_EQ(T->Mips.Last().USize, 2);
		// Stored blue first; DXT3's alpha words of 0x00FF give nibbles 15, 15, 0, 0.
		const FColor First = TexelOf(T, 0, 0);
		EXPECT_EQ(First.R, 165);
		EXPECT_EQ(First.B, 82);
		EXPECT_EQ(First.A, 255);
		// Texel 2 is the first one whose DXT3 nibble is 0, so it tells the explicit alpha from the
		// DXT1 and DXT5 cases, where it stays 255.
		EXPECT_EQ(TexelOf(T, 0, 2).A, C.Format == TEXFMT_DXT3 ? 0 : 255);
		EXPECT_NE(T->DeviceTexture->GetRevision(), Revision);
	}
}

TEST(TextureDecompress, MissingOrShortBlocksAndUnreadableFormatsChangeNothing)
{
	const std::vector<BYTE> Colour = ColourHalf(0xF800, 0x001F, 2);
	UTexture* Short = DxtChain(TEXFMT_DXT1, 3, Colour);
	// Four blocks of 8 bytes are 32; taking 24 away at offset 8 leaves one whole block. Decoding
	// must not settle for that part.
	Short->Mips(0).Data.Bytes.Remove(8, 24); // 8 x 8 needs four blocks
	UTexture* Empty = DxtChain(TEXFMT_DXT5, 2, Colour);
	Empty->Mips(0).Data.Bytes.Empty();
	UTexture* Alpha = DxtChain(TEXFMT_A8, 2, {7});
	const struct { const char* What; UTexture* T; BYTE Format; INT Levels; } Cases[] = {
		{"short", Short, TEXFMT_DXT1, 4}, {"empty", Empty, TEXFMT_DXT5, 3}, {"alpha only", Alpha, TEXFMT_A8, 3},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// The size is noted per case because the levels start out different: 8 bytes for the short
		// one and 0 for the empty one.
		const INT Bytes = C.T->Mips(0).Data.Bytes.Num();
		EXPECT_FALSE(C.T->Decompress());
		EXPECT_EQ(C.T->Format, C.Format);
		EXPECT_EQ(C.T->Mips.Num(), C.Levels);
		EXPECT_EQ(C.T->Mips(0).Data.Bytes.Num(), Bytes);
	}

	// A texture that is already 32-bit colour counts as success with a warning, unlike the
	// failures above.
	UTexture* Plain = DxtChain(TEXFMT_RGBA8, 2, {1, 2, 3, 4});
	rendertest::FWarningCapture Warnings;
	EXPECT_TRUE(Plain->Decompress());
	EXPECT_EQ(Warnings.Count("is not compressed"), 1);
	// All three levels, down to 1 x 1, are still there. A rebuilt chain would have ended at 2 x 2
	// with two levels.
	EXPECT_EQ(Plain->Mips.Num(), 3);
	EXPECT_EQ(Plain->Mips(2).Data.Bytes(0), 1);
}

TEST(TextureDecompress, PaletteTexturesGoThroughTheirPalette)
{
	UTexture* T = Make<UTexture>();
	T->Format = TEXFMT_P8;
	// Init is given only the sides, so Format has to be set first for the level to get the right
	// number of bytes.
	T->Init(4, 4);
	T->Palette = PaletteOf({FColor(10, 20, 30), FColor(200, 100, 50)});
	// The width is even, so each row starts with index 0 again: texel 1 is the second colour, and
	// texel 4, the start of the second row, is the first.
	for (INT i = 0; i < 16; ++i) T->Mips(0).Data.Bytes(i) = static_cast<BYTE>(i & 1);
	ASSERT_TRUE(T->Decompress());
	EXPECT_EQ(T->Format, TEXFMT_RGBA8);
	// One level before, one after: no chain is made.
	ASSERT_EQ(T->Mips.Num(), 1);
	EXPECT_EQ(TexelOf(T, 0, 1), FColor(200, 100, 50));
	EXPECT_EQ(TexelOf(T, 0, 4), FColor(10, 20, 30));
	// Half the texels of each: (10 + 200) / 2 = 105, (20 + 100) / 2 = 60, (30 + 50) / 2 = 40.
	EXPECT_EQ(T->AverageColor, FColor(105, 60, 40, 255));
}

TEST(TextureMips, ColourLevelsAverageTwoByTwo)
{
	UTexture* T = Make<UTexture>();
	T->Format = TEXFMT_RGBA8;
	T->Init(4, 4);
	// The flag is set only to see it cleared further down: averaged alpha such as 191 is no longer
	// all or nothing.
	T->TextureFlags |= TF_AlphaMasked;
	// Top-left 2 x 2: red 0, 100, 200, 255; the rest red 40; alpha 255 but one texel 0.
	const BYTE Reds[16] = {0, 100, 40, 40, 200, 255, 40, 40, 40, 40, 40, 40, 40, 40, 40, 40};
	for (INT i = 0; i < 16; ++i)
	{
		// The one clear texel is the bottom-right corner, so it falls into texel 3 of the next
		// level and leaves texel 0 opaque.
		const FColor C(Reds[i], 8, 16, i == 15 ? 0 : 255);
		std::memcpy(&T->Mips(0).Data.Bytes(i * 4), &C, 4);
	}
	T->CreateMips(1, 1);
	ASSERT_EQ(T->Mips.Num(), 2);
	EXPECT_EQ(T->Mips(1).USize, 2);
	// (0 + 100 + 200 + 255) / 4 = 138.75; alpha (3 x 255 + 0) / 4 = 191.25.
	EXPECT_EQ(TexelOf(T, 1, 0), FColor(139, 8, 16, 255));
	// Averages go to the nearest whole number: 191.25 becomes 191, while the red 138.75 of texel 0
	// becomes 139.
	EXPECT_EQ(TexelOf(T, 1, 3), FColor(40, 8, 16, 191));
	EXPECT_FALSE(T->TextureFlags & TF_AlphaMasked);
	EXPECT_EQ(T->AverageColor.A, 239); // 15 x 255 / 16 = 239.06

	// Without the chain switch only level 0 stays; without downsampling the levels are zero.
	T->CreateMips(0, 1);
	EXPECT_EQ(T->Mips.Num(), 1);
	// The level is made again from a chain of one, so its zeros cannot be left over from the
	// averaged level above.
	T->CreateMips(1, 0);
	ASSERT_EQ(T->Mips.Num(), 2);
	EXPECT_EQ(TexelOf(T, 1, 0), FColor(0, 0, 0, 0));
}

TEST(TextureMips, PaletteLevelsTakeTheNearestColourAndMaskedOnesTheirOpaqueTexels)
{
	// Index 0 black (transparent when masked), 1 white, 2 grey 128, 3 grey 64, 4 black again.
	UPalette* Palette = PaletteOf({FColor(0, 0, 0), FColor(255, 255, 255), FColor(128, 128, 128), FColor(64, 64, 64), FColor(0, 0, 0)});
	// The averages are rounded before the search: 2 x 255 / 4 gives 128, 255 / 4 gives 64, and
	// (255 + 64) / 2 gives 160, which is nearer to 128 than to 255. In masked cases index 0 texels
	// are left out of the average and index 0 is no candidate, so opaque black becomes 4 and does
	// not turn transparent.
	const struct { const char* What; UBOOL Masked; BYTE Block[4]; BYTE Expected; } Cases[] = {
		{"white and black average to grey 128", 0, {1, 0, 1, 0}, 2},
		{"one white in three blacks is nearest grey 64", 0, {1, 0, 0, 0}, 3},
		{"masked: one opaque texel is too few", 1, {1, 0, 0, 0}, 0},
		{"masked: two whites average among themselves", 1, {1, 1, 0, 0}, 1},
		{"masked: white and grey 64 give grey 160", 1, {1, 3, 0, 0}, 2},
		{"black is found first from index 0", 0, {4, 4, 4, 4}, 0},
		{"masked: black is searched from index 1", 1, {4, 4, 0, 0}, 4},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		UTexture* T = Make<UTexture>();
		T->Format = TEXFMT_P8;
		T->Palette = Palette;
		if (C.Masked) T->TextureFlags |= TF_AlphaMasked;
		// A 4 x 4 level: the block in the top-left corner, white elsewhere; the chain stops at 2 x 2.
		T->Init(4, 4);
		for (INT i = 0; i < 16; ++i) T->Mips(0).Data.Bytes(i) = 1;
		// Offsets 0, 1, 4 and 5 are the top-left 2 x 2 of a level four texels wide, and they make
		// up texel 0 of the next level.
		T->Mips(0).Data.Bytes(0) = C.Block[0];
		T->Mips(0).Data.Bytes(1) = C.Block[1];
		T->Mips(0).Data.Bytes(4) = C.Block[2];
		T->Mips(0).Data.Bytes(5) = C.Block[3];
		T->CreateMips(1, 1);
		ASSERT_EQ(T->Mips.Num(), 2);
		EXPECT_EQ(T->Mips(1).Data.Bytes(0), C.Expected);
		// The next block is all white and must stay index 1, whatever the first block holds.
		EXPECT_EQ(T->Mips(1).Data.Bytes(1), 1);
		// Palette levels keep the masked flag as it was, whereas 32-bit colour levels lose it.
		EXPECT_EQ(static_cast<bool>(T->TextureFlags & TF_AlphaMasked), static_cast<bool>(C.Masked));
	}
}

TEST(TextureMips, FourBitLevelsPackTwoTexelsAByteLeftInTheLowNibble)
{
	UTexture* T = Make<UTexture>();
	T->Format = TEXFMT_P4;
	T->Init(8, 8);
	T->Palette = PaletteOf({FColor(0, 0, 0), FColor(255, 255, 255), FColor(0, 0, 255)});
	// Left half index 1, right half index 2.
	for (INT Y = 0; Y < 8; ++Y)
		for (INT X = 0; X < 8; X += 2) T->Mips(0).Data.Bytes(Y * 4 + X / 2) = X < 4 ? 0x11 : 0x22;
	// The palette is already set, as the averages are taken over its colours and matched back to
	// it. Sides 8, 4 and 2 make three levels.
	T->CreateMips(1, 1);
	ASSERT_EQ(T->Mips.Num(), 3);
	// A 4 x 4 level at half a byte a texel takes 8 bytes, two a row. Its left byte covers index 1
	// only and its right byte index 2 only.
	EXPECT_EQ(T->Mips(1).Data.Bytes.Num(), 8);
	EXPECT_EQ(T->Mips(1).Data.Bytes(0), 0x11);
	EXPECT_EQ(T->Mips(1).Data.Bytes(1), 0x22);
	EXPECT_EQ(T->Mips(2).Data.Bytes.Num(), 2);
	// Here one byte holds both halves: index 1 on the left in the low nibble and index 2 on the
	// right in the high one.
	EXPECT_EQ(T->Mips(2).Data.Bytes(0), 0x21);
}

TEST(TextureMips, AShortFirstLevelOrAnotherFormatChangesNothing)
{
	UTexture* Short = Make<UTexture>();
	Short->Format = TEXFMT_RGBA8;
	Short->Init(8, 8);
	// Level 0 needs 8 x 8 x 4 = 256 bytes and is left with 252.
	Short->Mips(0).Data.Bytes.Remove(0, 4);
	// The extra level makes a change visible: a rebuilt chain would have three levels, and a chain
	// cut to level 0 would have one.
	Short->Mips.AddItem(FMipmap(2, 2, 64));
	Short->CreateMips(1, 1);
	EXPECT_EQ(Short->Mips.Num(), 2);

	UTexture* Grey = Make<UTexture>();
	Grey->Format = TEXFMT_G16;
	Grey->Init(4, 4);
	Grey->CreateMips(1, 1);
	EXPECT_EQ(Grey->Mips.Num(), 1);
}

TEST(PaletteBestMatch, WeighsGreenMostAndTakesTheFirstOfEqualDistances)
{
	// Entries 1 and 4 are the same blue, so a search that took the last of equal distances would
	// answer 4 where 1 is expected.
	UPalette* P = PaletteOf({FColor(0, 0, 0), FColor(0, 0, 20), FColor(0, 10, 0), FColor(10, 0, 0), FColor(0, 0, 20)});
	UPalette* Empty = PaletteOf({});
	const struct { const char* What; UPalette* Palette; FColor Colour; INT First; INT Expected; } Cases[] = {
		{"exact", P, FColor(0, 10, 0), 0, 2},
		// Blue 12 from black costs 144, from blue 20 costs 64.
		{"blue counts once", P, FColor(0, 0, 12), 0, 1},
		// Red 6: black 144, red 10 costs 64.
		{"red counts four times", P, FColor(6, 0, 0), 0, 3},
		// Green 4: black 128, green 10 costs 288.
		{"green counts eight times", P, FColor(0, 4, 0), 0, 0},
		{"first of equal distances", P, FColor(0, 0, 20), 0, 1},
		// From index 2 on: green 10 costs 800, red 10 costs 400.
		{"from the first index on", P, FColor(0, 0, 0), 2, 3},
		{"an empty palette answers the first index", Empty, FColor(0, 0, 0), 1, 1},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// The search from index 2 is also a tie: blue 20 at index 4 costs 20 x 20 = 400, the same
		// as red 10 at index 3, and the lower index wins.
		EXPECT_EQ(C.Palette->BestMatch(C.Colour, C.First), C.Expected);
	}
}
