// The TGA reader: the supported kinds decoded top row first with the colour
// key, and every header, size and palette fault refused without over-reading.
#include "engine/Game/TgaImage.h"

#include "../EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
	// Builds the 18 header bytes with 16-bit sizes stored low byte first, so a width of 65535
	// becomes 0xFF, 0xFF. Bytes it doesn't set stay zero. Callers append the palette, then the
	// pixels, with Join.
	std::vector<BYTE> Header(BYTE Type, INT Width, INT Height, BYTE Bits, BYTE MapType = 0, INT MapLength = 0, BYTE MapBits = 0, BYTE Descriptor = 0, BYTE IdLength = 0)
	{
		std::vector<BYTE> H(18, 0);
		H[0] = IdLength;
		H[1] = MapType;
		H[2] = Type;
		H[5] = MapLength & 0xFF;
		H[6] = (MapLength >> 8) & 0xFF;
		H[7] = MapBits;
		H[12] = Width & 0xFF;
		H[13] = (Width >> 8) & 0xFF;
		H[14] = Height & 0xFF;
		H[15] = (Height >> 8) & 0xFF;
		H[16] = Bits;
		H[17] = Descriptor;
		// The id text sits between the header and whatever follows, so a reader that ignores
		// IdLength takes these letters for picture data.
		for (INT i = 0; i < IdLength; ++i) H.push_back('i');
		return H;
	}
	std::vector<BYTE> Join(std::vector<BYTE> A, const std::vector<BYTE>& B)
	{
		A.insert(A.end(), B.begin(), B.end());
		return A;
	}
	// Runs the reader and checks, on every call, that Error is empty exactly when decoding
	// succeeds; the tests need only look at the result.
	UBOOL Decode(const std::vector<BYTE>& Bytes, FTgaImage& Image)
	{
		FString Error;
		const UBOOL Ok = appDecodeTga(Bytes.data(), Bytes.size(), Image, Error);
		EXPECT_EQ(Ok != 0, Error.IsEmpty()) << "a refusal says why, a success says nothing";
		return Ok;
	}
}

TEST(TgaImage, TrueColourRowsAreFlippedAndTheColourKeyIsTransparent)
{
	// Bottom-up 2 x 2, blue-green-red: the first stored row is the picture's bottom row.
	const auto File = Join(Header(2, 2, 2, 24), {255, 0, 255, 1, 2, 3, 4, 5, 6, 7, 8, 9});
	FTgaImage Image;
	ASSERT_TRUE(Decode(File, Image));
	ASSERT_EQ(Image.Width, 2);
	ASSERT_EQ(Image.Height, 2);
	// Pixels are packed as alpha, red, green, blue from the top down: stored bytes 4, 5, 6 give
	// 0xFF060504.
	EXPECT_EQ(Image.Pixels[0], 0xFF060504u);
	EXPECT_EQ(Image.Pixels[1], 0xFF090807u);
	// Only the alpha is cleared for the key; the magenta colour itself stays in the pixel.
	EXPECT_EQ(Image.Pixels[2], 0x00FF00FFu) << "magenta is the transparent key";
	EXPECT_EQ(Image.Pixels[3], 0xFF030201u);
}

TEST(TgaImage, ThirtyTwoBitPixelsAreCopiedAsTheyAre)
{
	// Three id bytes come before the one pixel, whose colour equals the key of the 24-bit case.
	const auto File = Join(Header(2, 1, 1, 32, 0, 0, 0, 0, 3), {255, 0, 255, 0x40});
	FTgaImage Image;
	ASSERT_TRUE(Decode(File, Image));
	EXPECT_EQ(Image.Pixels[0], 0x40FF00FFu) << "no colour key, the stored alpha stays";
}

TEST(TgaImage, PalettePixelsIndexThreeByteEntries)
{
	// Two palette entries, then three indices. Entry 0 is 10, 20, 30 in blue, green, red order and
	// becomes 0xFF1E140A; entry 1 is the magenta key and becomes transparent.
	const auto File = Join(Header(1, 3, 1, 8, 1, 2, 24), {10, 20, 30, 255, 0, 255, 1, 0, 1});
	FTgaImage Image;
	ASSERT_TRUE(Decode(File, Image));
	EXPECT_EQ(Image.Pixels[0], 0x00FF00FFu);
	EXPECT_EQ(Image.Pixels[1], 0xFF1E140Au);
	EXPECT_EQ(Image.Pixels[2], 0x00FF00FFu);
}

TEST(TgaImage, FaultyFilesAreRefused)
{
	// The sizes are chosen against the data: 2 x 2 at 24 bits needs 12 bytes and gets 9, and four
	// palette entries need 12 and get 3. The huge picture needs 17,179,344,900 bytes, which a
	// 32-bit product can't hold.
	const struct { const char* What; std::vector<BYTE> Bytes; } Cases[] = {
		{"empty", {}},
		{"short header", std::vector<BYTE>(17, 0)},
		{"run-length type", Join(Header(10, 1, 1, 24), {1, 2, 3})},
		{"grey type", Join(Header(3, 1, 1, 8), {1})},
		{"16-bit true colour", Join(Header(2, 1, 1, 16), {1, 2})},
		{"zero width", Header(2, 0, 1, 24)},
		{"zero height", Header(2, 1, 0, 24)},
		{"huge", Header(2, 65535, 65535, 32)},
		{"pixels cut short", Join(Header(2, 2, 2, 24), {1, 2, 3, 4, 5, 6, 7, 8, 9})},
		{"id past the end", Header(2, 1, 1, 24, 0, 0, 0, 0, 200)},
		{"palette cut short", Join(Header(1, 1, 1, 8, 1, 4, 24), {1, 2, 3})},
		{"palette without a map", Join(Header(1, 1, 1, 8, 0, 0, 0), {0})},
		{"16-bit palette", Join(Header(1, 1, 1, 8, 1, 1, 16), {1, 2, 0})},
		{"index past the palette", Join(Header(1, 2, 1, 8, 1, 1, 24), {1, 2, 3, 0, 1})},
	};
	for (const auto& C : Cases)
	{
		FTgaImage Image;
		EXPECT_FALSE(Decode(C.Bytes, Image)) << C.What;
		// A refusal must leave no partial picture, even when an early pixel was valid: the last
		// case has index 0 in range and only index 1 past its single entry.
		EXPECT_TRUE(Image.Pixels.empty()) << C.What;
	}
}

TEST(TgaImage, ASmallerPictureIsPaddedInTheScreenTexture)
{
	FTgaImage Image;
	Image.Width = 3;
	Image.Height = 2;
	Image.Pixels = {1, 2, 3, 4, 5, 6};
	std::vector<DWORD> Texture;
	appCopyTgaToScreenTexture(Image, Texture);
	ASSERT_EQ(Texture.size(), size_t(TGA_ScreenTextureWidth) * TGA_ScreenTextureHeight);
	EXPECT_EQ(Texture[0], 1u);
	EXPECT_EQ(Texture[2], 3u);
	EXPECT_EQ(Texture[3], 0u);
	// The fourth pixel starts the second row, so it lands one whole texture row further on, not
	// right behind the third.
	EXPECT_EQ(Texture[TGA_ScreenTextureWidth], 4u);
	EXPECT_EQ(Texture[2 * TGA_ScreenTextureWidth], 0u);

	FTgaImage Large;
	Large.Width = 700;
	Large.Height = 500;
	// Larger than the visible area both ways and copied into the same vector, which still holds
	// the small picture.
	Large.Pixels.assign(700 * 500, 7u);
	appCopyTgaToScreenTexture(Large, Texture);
	EXPECT_EQ(Texture[479 * TGA_ScreenTextureWidth + 639], 7u);
	EXPECT_EQ(Texture[479 * TGA_ScreenTextureWidth + 640], 0u) << "only the 640 x 480 top-left area";
	EXPECT_EQ(Texture[480 * TGA_ScreenTextureWidth], 0u);
}
