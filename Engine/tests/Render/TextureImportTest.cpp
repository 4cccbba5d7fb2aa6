// Image import: each reader's header check, what it writes into the texture,
// files that declare more than they hold, palettes and their alpha, and the
// frame links of animation names.
#include "engine/Render/TextureImport.h"
#include "engine/Render/Palette.h"
#include "engine/Render/Texture.h"
#include "engine/Render/VolumeTexture.h"
#include "RenderTestSupport.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/UnObject.h"
#include "core/System/FileManagerLinux.h"

#include "CoreTestSupport.h"

#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <vector>

using rendertest::Make;

namespace
{
	typedef std::vector<BYTE> FBytes;

	// Low byte first. The vector must already be long enough, as nothing is grown or checked here.
	void Put16(FBytes& B, size_t At, INT V) { B[At] = BYTE(V); B[At + 1] = BYTE(V >> 8); }
	// The cast to DWORD keeps the shifts unsigned, so a negative value is stored as its bit
	// pattern: a height of -4 becomes FC FF FF FF.
	void Put32(FBytes& B, size_t At, INT V) { for (INT i = 0; i < 4; ++i) B[At + i] = BYTE(DWORD(V) >> (8 * i)); }

	// A BMP of W x H with Bits a pixel; the colour table (for 4 and 8 bits) and the rows follow.
	FBytes Bmp(INT W, INT H, INT Bits, const FBytes& Table, const FBytes& Rows, INT Compression = 0)
	{
		// The two BMP headers take 14 + 40 = 54 bytes. Fields not set below stay zero.
		FBytes B(54, 0);
		B[0] = 'B';
		B[1] = 'M';
		// The pixels start behind the colour table: at 54 without one, at 54 + 1024 = 1078 with
		// 256 entries of four bytes.
		Put32(B, 10, static_cast<INT>(54 + Table.size()));
		Put32(B, 18, W);
		Put32(B, 22, H);
		Put16(B, 26, 1);
		Put16(B, 28, Bits);
		Put32(B, 30, Compression);
		B.insert(B.end(), Table.begin(), Table.end());
		// The rows are added as given, so the caller supplies them bottom row first and padded to
		// four bytes.
		B.insert(B.end(), Rows.begin(), Rows.end());
		return B;
	}

	FBytes Tga(INT W, INT H, INT Depth, const FBytes& Pixels, INT IdLength = 0)
	{
		// The ID field sits between the 18-byte header and the pixels. The descriptor byte at 17
		// stays zero, which puts the origin at the bottom left, so pixels are given bottom row
		// first.
		FBytes B(18 + IdLength, 0);
		B[0] = BYTE(IdLength);
		// Type 2 is an uncompressed true-colour picture.
		B[2] = 2;
		Put16(B, 12, W);
		Put16(B, 14, H);
		B[16] = BYTE(Depth);
		B.insert(B.end(), Pixels.begin(), Pixels.end());
		return B;
	}

	FBytes Pcx(INT W, INT H, INT Planes, const FBytes& Runs, UBOOL WithPalette)
	{
		FBytes B(128, 0);
		B[0] = 10;
		B[3] = 8;
		// PCX stores the last column and row, not the sizes: a width of 4 is written as 3, with
		// the first column left at 0.
		Put16(B, 8, W - 1);
		Put16(B, 10, H - 1);
		B[65] = BYTE(Planes);
		// This is the length of one plane's row in bytes. A three-plane row holds W reds, then W
		// greens, then W blues.
		Put16(B, 66, W);
		B.insert(B.end(), Runs.begin(), Runs.end());
		// The palette is the last 768 bytes of the file, red, green and blue for each of 256
		// entries.
		if (WithPalette)
			for (INT i = 0; i < 256; ++i) { B.push_back(BYTE(i)); B.push_back(BYTE(255 - i)); B.push_back(7); }
		return B;
	}

	FBytes Dds(INT W, INT H, const char* FourCC, INT Mips, size_t PixelBytes, DWORD SurfaceFlags = 0, INT Depth = 0)
	{
		FBytes B(128, 0);
		std::memcpy(B.data(), "DDS ", 4);
		Put32(B, 8, static_cast<INT>(SurfaceFlags));
		Put32(B, 12, H);
		Put32(B, 16, W);
		Put32(B, 24, Depth);
		Put32(B, 28, Mips);
		// The pixel format flags say how to read the rest: 4 announces a four-character code, 0x40
		// plain RGB with its bit count at offset 88.
		if (FourCC) { Put32(B, 80, 4); std::memcpy(&B[84], FourCC, 4); }
		else { Put32(B, 80, 0x40); Put32(B, 88, 32); }
		// Only the bytes added behind the header become 0x5A. PixelBytes is independent of the
		// declared size, so a test can make a file that is too short.
		B.resize(128 + PixelBytes, 0x5A);
		return B;
	}

	// Answers null when the import is refused. Asking for the capture makes each caller have one
	// in place before anything is logged.
	UTexture* Import(const FBytes& File, rendertest::FWarningCapture& Warnings, const TCHAR* Name = nullptr)
	{
		(void)Warnings;
		enginetest::StartObjectSystem();
		return appImportTexture(UTexture::StaticClass(), rendertest::TestPackage(), Name ? FName(Name) : FName(NAME_None), 0,
			File.data(), static_cast<INT>(File.size()), GLog);
	}
}

TEST(TextureImport, EachReaderWritesItsFormatWithRowsTopDown)
{
	// 24-bit BMP of 4 x 2: file rows bottom-up of 12 bytes (blue, green, red).
	FBytes Rows24(24);
	// Each byte holds its own offset, so the bottom row is 0 to 11 and the top row 12 to 23. A
	// first texel of 12, 13, 14 proves the rows were turned over.
	for (INT i = 0; i < 24; ++i) Rows24[i] = BYTE(i);
	// 32-bit TGA of 1 x 2, stored bottom row first.
	const FBytes TgaPixels = {1, 2, 3, 4, 5, 6, 7, 8};
	rendertest::FWarningCapture Warnings;
	// Four-bit BMPs keep the left pixel in the high nibble and the texture keeps it in the low
	// one, so 0x12 becomes 0x21. In PCX, 0xC3 is a run of three. When it crosses planes, 50 fills
	// both reds and the first green; 21, 30 and 31 are then the second green and the two blues,
	// and pixels come out blue first.
	const struct { const char* What; FBytes File; BYTE Format; INT W, H; FBytes FirstBytes; } Cases[] = {
		{"24-bit BMP: top row from the file's last, alpha 255", Bmp(4, 2, 24, {}, Rows24), TEXFMT_RGBA8, 4, 2, {12, 13, 14, 255, 15, 16, 17, 255}},
		{"4-bit BMP: nibbles swapped", Bmp(2, 1, 4, FBytes(64, 0), {0x12, 0, 0, 0}), TEXFMT_P4, 2, 1, {0x21}},
		{"8-bit BMP rows padded to 4", Bmp(2, 2, 8, FBytes(1024, 0), {1, 2, 0, 0, 3, 4, 0, 0}), TEXFMT_P8, 2, 2, {3, 4, 1, 2}},
		{"32-bit TGA as stored, bottom-up", Tga(1, 2, 32, TgaPixels), TEXFMT_RGBA8, 1, 2, {5, 6, 7, 8, 1, 2, 3, 4}},
		{"TGA of 100 x 64 is taken", Tga(100, 64, 16, FBytes(100 * 64 * 2, 9)), TEXFMT_G16, 100, 64, {9, 9}},
		{"PCX run 0xC3 then 7 gives three pixels of 7", Pcx(4, 1, 1, {0xC3, 7, 1}, 1), TEXFMT_P8, 4, 1, {7, 7, 7, 1}},
		{"three-plane PCX: red, green, blue planes, alpha 0", Pcx(2, 1, 3, {10, 11, 20, 21, 30, 31}, 0), TEXFMT_RGBA8, 2, 1, {30, 20, 10, 0, 31, 21, 11, 0}},
		{"a PCX run crosses planes", Pcx(2, 1, 3, {0xC3, 50, 21, 30, 31}, 0), TEXFMT_RGBA8, 2, 1, {30, 50, 50, 0, 31, 21, 50, 0}},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		UTexture* T = Import(C.File, Warnings);
		ASSERT_NE(T, nullptr);
		EXPECT_EQ(T->Format, C.Format);
		EXPECT_EQ(T->USize, C.W);
		EXPECT_EQ(T->VSize, C.H);
		ASSERT_EQ(T->Mips.Num(), 1);
		// The level's sides are the picture's, so what they make is what it holds.
		EXPECT_EQ(T->Mips(0).USize, C.W);
		EXPECT_EQ(T->Mips(0).VSize, C.H);
		EXPECT_EQ(T->Mips(0).Data.Bytes.Num(), appTextureLevelBytes(C.Format, C.W, C.H));
		// The size is asserted first because the loop below indexes the level by the length of the
		// expected bytes.
		ASSERT_GE(T->Mips(0).Data.Bytes.Num(), static_cast<INT>(C.FirstBytes.size()));
		for (size_t i = 0; i < C.FirstBytes.size(); ++i) EXPECT_EQ(T->Mips(0).Data.Bytes(static_cast<INT>(i)), C.FirstBytes[i]) << i;
	}
}

TEST(TextureImport, BadHeadersAndFilesShortOfTheirPixelsAreTurnedAway)
{
	// The short files miss by a wide margin: 64 x 64 x 3 = 12288 bytes declared against 100, or 8
	// x 8 x 8 x 4 = 2048 against 100 for the volume. A colour map of 1000 entries of 24 bits would
	// take 3000 bytes. Sides of 2^27 x 8 at four bytes make 2^32, which wraps to 0 in 32 bits, so
	// such a size must be caught before it is multiplied out that way.
	const struct { const char* What; FBytes File; const char* Message; } Cases[] = {
		{"BMP of 100 x 64", Bmp(100, 64, 8, FBytes(1024, 0), FBytes(6400, 0)), "Texture dimensions are not powers of two"},
		{"BMP with a negative height", Bmp(4, -4, 8, FBytes(1024, 0), FBytes(16, 0)), "Texture dimensions are not powers of two"},
		{"RLE BMP", Bmp(4, 4, 8, FBytes(1024, 0), FBytes(16, 0), 1), "RLE compression of BMP images not supported"},
		{"32-bit BMP", Bmp(4, 4, 32, {}, FBytes(64, 0)), "BMP uses an unsupported format (1/32)"},
		{"BMP short of its rows", Bmp(64, 64, 24, {}, FBytes(100, 0)), "shorter than its header declares"},
		{"BMP short of its colour table", Bmp(4, 4, 8, FBytes(40, 0), {}), "shorter than its header declares"},
		{"TGA of 24 bits", Tga(2, 2, 24, FBytes(12, 0)), "TGA uses an unsupported bit-depth: 24"},
		{"TGA short of its pixels", Tga(256, 256, 32, FBytes(64, 0)), "shorter than its header declares"},
		{"TGA whose ID runs past its pixels", [] { FBytes B = Tga(1, 1, 32, FBytes(4, 0)); B[0] = 200; return B; }(), "shorter than its header declares"},
		{"TGA whose colour map runs past its pixels", [] { FBytes B = Tga(1, 1, 32, FBytes(4, 0)); Put16(B, 5, 1000); B[7] = 24; return B; }(), "shorter than its header declares"},
		{"PCX of 2 bits", [] { FBytes B = Pcx(4, 4, 1, {}, 1); B[3] = 2; return B; }(), "PCX uses an unsupported format (1/2)"},
		{"one-plane PCX without its palette", Pcx(4, 4, 1, {}, 0), "shorter than its header declares"},
		{"DXT2", Dds(4, 4, "DXT2", 1, 16), "DXT2 is not currently supported."},
		{"DXT1 DDS short of its levels", Dds(256, 256, "DXT1", 9, 1000), "shorter than its header declares"},
		{"DDS volume short of its block", Dds(8, 8, nullptr, 1, 100, 0x800000, 8), "shorter than its header declares"},
		{"32-bit RGB DDS", Dds(4, 4, nullptr, 1, 64), "DDS format not supported"},
		{"DDS of a format nothing draws and sides past the limit", Dds(1 << 27, 8, nullptr, 1, 64), "too large to import"},
		{"TGA of 65535 x 65535", Tga(65535, 65535, 32, FBytes(16, 0)), "too large to import"},
		{"not an image", FBytes(300, 1), "Bad image format for texture import"},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// A fresh capture for each case keeps a message of an earlier file from satisfying a later
		// one.
		rendertest::FWarningCapture Warnings;
		EXPECT_EQ(Import(C.File, Warnings), nullptr);
		EXPECT_GE(Warnings.Count(C.Message), 1);
	}
}

TEST(TextureImport, DdsFilesBringTheirLevelsOfAtLeastFourTexels)
{
	rendertest::FWarningCapture Warnings;
	// A DXT1 block of 4 x 4 texels takes 8 bytes, so 256 x 256 needs 64 x 64 x 8 = 32768. The
	// sides 4, 2 and 1 each still take one whole block.
	const INT Bytes = 32768 + 8192 + 2048 + 512 + 128 + 32 + 8 + 8 + 8;
	UTexture* T = Import(Dds(256, 256, "DXT1", 9, Bytes), Warnings);
	ASSERT_NE(T, nullptr);
	EXPECT_EQ(T->Format, TEXFMT_DXT1);
	// Of the nine levels in the file, 256 down to 4 are kept; 2 x 2 and 1 x 1 are smaller than a
	// block and are dropped.
	ASSERT_EQ(T->Mips.Num(), 7);
	EXPECT_EQ(T->Mips(6).USize, 4);
	EXPECT_EQ(T->Mips(6).USizeLog2, 2);
	EXPECT_EQ(T->Mips(6).Data.Bytes.Num(), 8);

	// The surface flag together with a depth makes this a volume. The same 32-bit RGB format
	// without them is refused as unsupported.
	UTexture* V = Import(Dds(4, 4, nullptr, 1, 4 * 4 * 2 * 4, 0x800000, 2), Warnings);
	ASSERT_NE(V, nullptr);
	// The import was asked for a plain UTexture, so the class has to be checked before the cast
	// below reads Depth.
	ASSERT_TRUE(V->IsA(UVolumeTexture::StaticClass()));
	EXPECT_EQ(static_cast<UVolumeTexture*>(V)->Depth, 2);
	EXPECT_EQ(V->Format, TEXFMT_RGBA8);
	EXPECT_EQ(V->Mips(0).Data.Bytes.Num(), 128);
}

TEST(TextureImport, PaletteAlphaComesFromTheReservedBytesAndIdenticalPalettesAreShared)
{
	FBytes Opaque(64, 0), Clear(64, 0);
	// Entry 1 of the table starts at byte 4 and is stored blue, green, red, reserved, so it reads
	// back as red 30, green 20, blue 10.
	Opaque[4] = 10; Opaque[5] = 20; Opaque[6] = 30;
	Clear[4] = 10; Clear[5] = 20; Clear[6] = 30; Clear[7] = 99;
	rendertest::FWarningCapture Warnings;
	const struct { const char* What; FBytes Table; DWORD Flag; BYTE Alpha1, Alpha0; } Cases[] = {
		{"reserved bytes zero: opaque", Opaque, 0, 255, 255},
		{"a reserved byte set: alpha kept", Clear, 0x1000, 99, 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(C.What);
		UTexture* T = Import(Bmp(2, 1, 4, C.Table, {0x10, 0, 0, 0}), Warnings);
		ASSERT_NE(T, nullptr);
		ASSERT_NE(T->Palette, nullptr);
		ASSERT_EQ(T->Palette->Colors.Num(), 16);
		EXPECT_EQ(T->Palette->Colors(1), FColor(30, 20, 10, C.Alpha1));
		// The choice is made for the whole table: one reserved byte of 99 in entry 1 is enough for
		// entry 0 to keep its own 0 instead of becoming opaque.
		EXPECT_EQ(T->Palette->Colors(0).A, C.Alpha0);
		EXPECT_EQ(T->GetFlags() & 0x1000, C.Flag);
		UTexture* Again = Import(Bmp(2, 1, 4, C.Table, {0x10, 0, 0, 0}), Warnings);
		ASSERT_NE(Again, nullptr);
		// The same object is expected, not just equal colours. The two cases cannot share with
		// each other, since their alphas differ.
		EXPECT_EQ(Again->Palette, T->Palette);
	}
}

TEST(TextureImport, AnimationFramesLinkInWhicheverOrderTheyArrive)
{
	rendertest::FWarningCapture Warnings;
	const FBytes File = Tga(1, 1, 32, {1, 2, 3, 4});
	UTexture* F0 = Import(File, Warnings, TEXT("Fire_A00"));
	UTexture* F2 = Import(File, Warnings, TEXT("Fire_A02"));
	// The middle frame comes last, so its import has to set two links: from frame 0 to itself and
	// from itself to frame 2.
	UTexture* F1 = Import(File, Warnings, TEXT("Fire_A01"));
	ASSERT_TRUE(F0 && F1 && F2);
	EXPECT_EQ(F0->NextFrame, F1);
	EXPECT_EQ(F1->NextFrame, F2);
	EXPECT_EQ(F2->NextFrame, nullptr);
	// A lower-case letter before the number links just the same, and a sequence need not begin at
	// 0.
	UTexture* L6 = Import(File, Warnings, TEXT("Smoke_a06"));
	UTexture* L7 = Import(File, Warnings, TEXT("Smoke_a07"));
	EXPECT_EQ(L6->NextFrame, L7);
	// With a single digit the name does not count as a frame, so neither texture is linked.
	UTexture* N = Import(File, Warnings, TEXT("Spark_A0"));
	UTexture* N1 = Import(File, Warnings, TEXT("Spark_A1"));
	EXPECT_EQ(N->NextFrame, nullptr);
	EXPECT_EQ(N1->NextFrame, nullptr);
}

TEST(TextureImport, TheFactoryMakesTexturesOfItsClassAndRefillsThemFromFiles)
{
	enginetest::StartObjectSystem();
	UTextureFactory* Factory = Make<UTextureFactory>();
	EXPECT_EQ(Factory->SupportedClass, UTexture::StaticClass());
	ASSERT_EQ(Factory->Formats.Num(), 1);
	EXPECT_FALSE(Factory->FactoryFlags & FACTORY_CreatesNew);
	const FBytes File = Tga(2, 1, 32, {1, 2, 3, 4, 5, 6, 7, 8});
	const BYTE* Start = File.data();
	rendertest::FWarningCapture Warnings;
	UObject* Made = Factory->FactoryCreateBinary(UTexture::StaticClass(), rendertest::TestPackage(), FName(TEXT("Imported")), 0,
		nullptr, TEXT("TGA"), Start, File.data() + File.size(), nullptr);
	ASSERT_NE(Made, nullptr);
	UTexture* T = static_cast<UTexture*>(Made);
	EXPECT_EQ(T->USize, 2);

	// A file that cannot be opened gives false and one warning, and the texture keeps its earlier
	// size.
	EXPECT_FALSE(UTextureFactory::FillUTexture(T, 0, TEXT("/nonexistent/picture.tga"), GLog));
	EXPECT_EQ(Warnings.Count("for import"), 1);
	EXPECT_EQ(T->USize, 2);

	// A 1 x 2 picture from a file replaces the texture's pixels and sizes.
	coretest::TempDir Dir;
	FFileManagerWindows Files;
	// The global manager is replaced by a local object for the one call that reads the file, so
	// the old pointer has to be kept.
	FFileManager* SavedFiles = GFileManager;
	GFileManager = &Files;
	const std::string Path = Dir / "picture.tga";
	const FBytes Other = Tga(1, 2, 32, {9, 9, 9, 9, 4, 3, 2, 1});
	// The stream is a temporary, so it is closed and its bytes are written out at the end of this
	// statement, before the file is read back.
	std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Other.data()), static_cast<std::streamsize>(Other.size()));
	const std::u16string WidePath = coretest::Wide(Path);
	const UBOOL Filled = UTextureFactory::FillUTexture(T, 0, WidePath.c_str(), GLog);
	// Restored before the assertion: a failing ASSERT_TRUE returns at once and would leave
	// GFileManager pointing at a destroyed local.
	GFileManager = SavedFiles;
	ASSERT_TRUE(Filled);
	EXPECT_EQ(T->USize, 1);
	EXPECT_EQ(T->VSize, 2);
	// The second pixel in the file is the top row, so the level begins with 4, not 9.
	EXPECT_EQ(T->Mips(0).Data.Bytes(0), 4);
}
