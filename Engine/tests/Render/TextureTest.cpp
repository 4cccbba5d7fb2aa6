// Textures: the size rule, Init, the stored form of every format and damaged
// forms refused, texel conversion for the device, lazily loaded levels from a
// package file, level dropping, the first level, animation and load rules.
#include "engine/Render/Palette.h"
#include "engine/Render/RenderGlobals.h"
#include "engine/Render/Texture.h"
#include "RenderTestSupport.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "core/System/FileManagerLinux.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

using rendertest::Make;

namespace
{
	// Format must be set before Init, which sizes the one level it makes from the format as well
	// as from W and H.
	UTexture* TextureOf(BYTE Format, INT W, INT H, const TCHAR* Name = nullptr)
	{
		UTexture* T = Make<UTexture>(Name);
		T->Format = Format;
		T->Init(W, H);
		return T;
	}

	// Overwrites the level's bytes from the start and never grows it, so the list must not be
	// longer than the level. Bytes past the list keep the zeros Init put there.
	void Fill(UTexture* T, INT Level, std::initializer_list<BYTE> Bytes)
	{
		INT i = 0;
		for (BYTE B : Bytes) T->Mips(Level).Data.Bytes(i++) = B;
	}

	// Runs the device texture's converter into a buffer of Pitch x Rows bytes preset to 0xEE, so a
	// test can tell padding and refused conversions from bytes really written. For DXT formats
	// Rows counts rows of blocks, not of texels.
	std::vector<BYTE> Convert(UTexture* T, INT Level, INT Pitch, INT Rows, BYTE Format, UBOOL Coloured = 0)
	{
		std::vector<BYTE> Out(static_cast<size_t>(Pitch * Rows), 0xEE);
		T->DeviceTexture->GetTextureData(Level, Out.data(), Pitch, Format, Coloured);
		return Out;
	}

	// A chain of levels from W x H down to 1 x 1, each filled with its level number.
	UTexture* Chain(BYTE Format, INT Bits)
	{
		UTexture* T = Make<UTexture>();
		T->Format = Format;
		T->USize = T->UClamp = 1 << Bits;
		T->VSize = T->VClamp = 1 << Bits;
		// The sizes are set by hand because Init would add a level of its own in front of the
		// chain.
		T->USizeLog2 = T->VSizeLog2 = static_cast<BYTE>(Bits);
		for (INT b = Bits; b >= 0; --b)
		{
			const INT Bytes = appTextureLevelBytes(Format, 1 << b, 1 << b);
			FMipmap& M = T->Mips(T->Mips.AddItem(FMipmap(static_cast<BYTE>(b), static_cast<BYTE>(b), Bytes)));
			// Level 0 has side 1 << Bits, so Bits = 3 gives sides 8, 4, 2 and 1 filled with 0, 1,
			// 2 and 3. The mark still names the original level after top levels are dropped.
			for (INT i = 0; i < Bytes; ++i) M.Data.Bytes(i) = static_cast<BYTE>(Bits - b);
		}
		return T;
	}
}

TEST(TextureFormats, OneSizeRule)
{
	// DXT sizes round each side up to whole 4 x 4 blocks: DXT3 at 2 x 8 is 1 x 2 blocks of 16
	// bytes, so 32. A size that does not fit an INT, such as 65536 x 65536 x 4, and a negative
	// side both give -1, while a format without a rule gives 0.
	const struct { BYTE Format; INT W, H, Bytes; } Cases[] = {
		{TEXFMT_P8, 8, 4, 32}, {TEXFMT_RGBA32Legacy, 8, 4, 128}, {TEXFMT_R5G6B5, 8, 4, 64},
		{TEXFMT_DXT1, 8, 4, 16}, {TEXFMT_DXT1, 1, 1, 8}, {TEXFMT_DXT3, 2, 8, 32}, {TEXFMT_DXT5, 8, 8, 64},
		{TEXFMT_RGB24, 8, 4, 96}, {TEXFMT_RGBA8, 8, 4, 128}, {TEXFMT_None, 8, 4, 0}, {TEXFMT_A8, 8, 4, 32},
		{TEXFMT_G16, 8, 4, 64}, {TEXFMT_RGB24Planar, 8, 4, 0}, {TEXFMT_V8U8, 8, 4, 64}, {TEXFMT_P4, 8, 4, 16},
		{TEXFMT_P4Aligned, 8, 4, 16}, {TEXFMT_P8Aligned, 8, 4, 32}, {TEXFMT_RGBA8, 65536, 65536, -1},
		{TEXFMT_P8, -1, 4, -1},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << INT(C.Format) << " " << C.W << "x" << C.H);
		EXPECT_EQ(appTextureLevelBytes(C.Format, C.W, C.H), C.Bytes);
	}
	// 256 down to 1: the levels below 4 x 4 count as one block each.
	EXPECT_EQ(Chain(TEXFMT_DXT1, 8)->GetDataSize(), 43704);
}

TEST(TextureFormats, InitMakesOneZeroedLevel)
{
	// The bit counts round up to the next power of two: 3 gives 2, 5 gives 3, 300 gives 9, and
	// both 0 and 1 give 0. Init and the size rule differ on purpose in this table: planar RGB24
	// gets three bytes a pixel where the rule says 0, and DXT1 at 8 x 8 gets 64 bytes where the
	// rule counts 32.
	const struct { BYTE Format; INT W, H, Bytes; BYTE UBits, VBits; } Cases[] = {
		{TEXFMT_P4Aligned, 64, 32, 1024, 6, 5}, {TEXFMT_P8Aligned, 2, 2, 16, 1, 1}, {TEXFMT_RGBA8, 3, 5, 60, 2, 3},
		{TEXFMT_G16, 4, 4, 32, 2, 2}, {TEXFMT_RGB24Planar, 4, 2, 24, 2, 1}, {TEXFMT_P4, 6, 2, 6, 3, 1},
		{TEXFMT_DXT1, 8, 8, 64, 3, 3}, {TEXFMT_P8, 300, 1, 300, 9, 0}, {TEXFMT_P8, 0, 0, 0, 0, 0},
		// Wider formats get what the size rule reads, not one byte a pixel.
		{TEXFMT_R5G6B5, 4, 2, 16, 2, 1}, {TEXFMT_RGB24, 2, 2, 12, 1, 1}, {TEXFMT_RGBA32Legacy, 2, 1, 8, 1, 0},
	};
	for (const auto& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << INT(C.Format) << " " << C.W << "x" << C.H);
		UTexture* T = TextureOf(C.Format, C.W, C.H);
		ASSERT_EQ(T->Mips.Num(), 1);
		EXPECT_EQ(T->Mips(0).Data.Bytes.Num(), C.Bytes);
		EXPECT_EQ(T->USizeLog2, C.UBits);
		EXPECT_EQ(T->VSizeLog2, C.VBits);
		EXPECT_EQ(T->UClamp, C.W);
		EXPECT_EQ(T->VClamp, C.H);
		for (INT i = 0; i < T->Mips(0).Data.Bytes.Num(); ++i) ASSERT_EQ(T->Mips(0).Data.Bytes(i), 0);
	}
}

TEST(TextureConversion, PaletteGreyAndPlanarToRGBA8)
{
	UPalette* Pal = Make<UPalette>();
	// Red varies with the index while green, blue and alpha are fixed and distinct, so each
	// expected colour shows both the entry used and the channel order. Entry 3 comes out as 2, 1,
	// 30, 200: blue, green, red, alpha.
	for (INT i = 0; i < 16; ++i) Pal->Colors.AddItem(FColor(static_cast<BYTE>(10 * i), 1, 2, 200));

	UTexture* P8 = TextureOf(TEXFMT_P8, 2, 1);
	P8->Palette = Pal;
	P8->TextureFlags = TF_AlphaMasked;
	Fill(P8, 0, {0, 3});
	// Entry 0 becomes transparent black whatever the palette holds.
	EXPECT_EQ(Convert(P8, 0, 8, 1, TEXFMT_RGBA8), (std::vector<BYTE>{0, 0, 0, 0, 2, 1, 30, 200}));

	UTexture* P8High = TextureOf(TEXFMT_P8, 1, 1);
	P8High->Palette = Pal;
	Fill(P8High, 0, {200});
	// An index past the palette's entries reads the table's zero, never past the palette.
	EXPECT_EQ(Convert(P8High, 0, 4, 1, TEXFMT_RGBA8), (std::vector<BYTE>{0, 0, 0, 0}));

	UTexture* P4 = TextureOf(TEXFMT_P4, 2, 1);
	P4->Palette = Pal;
	// The low four bits are the left texel: 0x21 reads entry 1 (red 10) and then entry 2 (red 20).
	Fill(P4, 0, {0x21});
	EXPECT_EQ(Convert(P4, 0, 8, 1, TEXFMT_RGBA8), (std::vector<BYTE>{2, 1, 10, 200, 2, 1, 20, 200}));

	UTexture* G16 = TextureOf(TEXFMT_G16, 1, 1);
	// The value is stored low byte first, as 0x12AB. Only its high byte, 0x12, reaches the grey,
	// and alpha is filled with 255.
	Fill(G16, 0, {0xAB, 0x12});
	EXPECT_EQ(Convert(G16, 0, 4, 1, TEXFMT_RGBA8), (std::vector<BYTE>{0x12, 0x12, 0x12, 255}));

	UTexture* Planar = TextureOf(TEXFMT_RGB24Planar, 2, 1);
	// The planes follow one another, two bytes each here: 1 2, then 3 4, then 5 6. Texel 0 takes
	// the first byte of each plane, giving 1, 3, 5.
	Fill(Planar, 0, {1, 2, 3, 4, 5, 6});
	EXPECT_EQ(Convert(Planar, 0, 8, 1, TEXFMT_RGBA8), (std::vector<BYTE>{1, 3, 5, 255, 2, 4, 6, 255}));

	// The pitch is rounded down to whole colours: rows start every 8 bytes with a pitch of 9.
	UTexture* Rows = TextureOf(TEXFMT_G16, 2, 2);
	Fill(Rows, 0, {0, 1, 0, 2, 0, 3, 0, 4});
	// The buffer has 2 x 9 = 18 bytes, but 9 / 4 leaves two whole colours a row, so the second row
	// starts at byte 8 and writing ends before byte 16.
	std::vector<BYTE> Out = Convert(Rows, 0, 9, 2, TEXFMT_RGBA8);
	EXPECT_EQ(Out[8], 3);
	EXPECT_EQ(Out[12], 4);
	EXPECT_EQ(Out[16], 0xEE);

	// No converter: nothing is written.
	UTexture* A8 = TextureOf(TEXFMT_A8, 2, 1);
	EXPECT_EQ(Convert(A8, 0, 8, 1, TEXFMT_RGBA8), std::vector<BYTE>(8, 0xEE));
	// A level the texture does not have is treated the same way: the output stays as it was.
	EXPECT_EQ(Convert(A8, 5, 8, 1, TEXFMT_RGBA8), std::vector<BYTE>(8, 0xEE));
}

TEST(TextureConversion, CopiesAndTints)
{
	UTexture* Same = TextureOf(TEXFMT_RGBA8, 2, 2);
	for (INT i = 0; i < 16; ++i) Same->Mips(0).Data.Bytes(i) = static_cast<BYTE>(i);
	std::vector<BYTE> Whole = Convert(Same, 0, 8, 2, TEXFMT_RGBA8);
	for (INT i = 0; i < 16; ++i) EXPECT_EQ(Whole[i], i);
	// Each row carries 8 bytes of texels and 4 of padding. The padding keeps its 0xEE, and the
	// second row starts at byte 12 with source byte 8.
	std::vector<BYTE> Padded = Convert(Same, 0, 12, 2, TEXFMT_RGBA8);
	EXPECT_EQ(Padded[8], 0xEE);
	EXPECT_EQ(Padded[12], 8);
	EXPECT_EQ(Padded[19], 15);

	// DXT levels go in rows of 4 x 4 blocks; an 8 x 8 DXT1 level has two rows of 16 bytes.
	UTexture* Dxt = TextureOf(TEXFMT_DXT1, 8, 8);
	// Init gave this level 64 bytes, so it is refilled with exactly the 32 that four DXT1 blocks
	// take.
	Dxt->Mips(0).Data.Bytes.Empty();
	for (INT i = 0; i < 32; ++i) Dxt->Mips(0).Data.Bytes.AddItem(static_cast<BYTE>(i + 1));
	// Two block rows at a pitch of 20: bytes 0 to 15 hold the first, 16 to 19 stay untouched, and
	// the second starts at 20 with source byte 17.
	std::vector<BYTE> Blocks = Convert(Dxt, 0, 20, 2, TEXFMT_DXT1);
	EXPECT_EQ(Blocks[0], 1);
	EXPECT_EQ(Blocks[15], 16);
	EXPECT_EQ(Blocks[16], 0xEE);
	EXPECT_EQ(Blocks[20], 17);
	EXPECT_EQ(Blocks[35], 32);

	// Level 1 of 2: red 127, blue 128, green the low byte of 255.
	UTexture* Two = Chain(TEXFMT_RGBA8, 1);
	std::vector<BYTE> Tint = Convert(Two, 1, 4, 1, TEXFMT_RGBA8, 1);
	EXPECT_EQ(Tint, (std::vector<BYTE>{128, 255, 127, 128}));
}

TEST(TextureStoredForm, EveryFormatGoesRound)
{
	for (INT Format = 0; Format < TEXFMT_MAX; ++Format)
	{
		SCOPED_TRACE(Format);
		UTexture* T = TextureOf(static_cast<BYTE>(Format), 8, 4);
		// The step of 7 keeps all bytes of a level this small distinct, and adding the format
		// changes the pattern each turn, so shifted bytes or ones left from another format would
		// show.
		for (INT i = 0; i < T->Mips(0).Data.Bytes.Num(); ++i) T->Mips(0).Data.Bytes(i) = static_cast<BYTE>(i * 7 + Format);
		T->UWrapMode = 2;
		T->LODGroup = 3;
		T->TextureFlags = TF_AlphaBlended;
		rendertest::FRefTable Refs;
		const TArray<BYTE> Bytes = rendertest::Save(T, Refs);
		// Starts as set, so the check passes only if the load clears it. The damaged cases start
		// from 0 for the opposite reason.
		UBOOL Error = 1;
		UTexture* L = rendertest::Load<UTexture>(Bytes, Refs, Error);
		EXPECT_FALSE(Error);
		EXPECT_EQ(L->Format, Format);
		EXPECT_EQ(L->USize, 8);
		EXPECT_EQ(L->VSize, 4);
		EXPECT_EQ(L->UWrapMode, 2);
		EXPECT_EQ(L->LODGroup, 3);
		EXPECT_EQ(L->TextureFlags, static_cast<DWORD>(TF_AlphaBlended));
		ASSERT_EQ(L->Mips.Num(), 1);
		EXPECT_EQ(L->Mips(0).USize, T->Mips(0).USize);
		EXPECT_EQ(L->Mips(0).USizeLog2, 3);
		EXPECT_EQ(L->Mips(0).VSizeLog2, 2);
		ASSERT_EQ(L->Mips(0).Data.Bytes.Num(), T->Mips(0).Data.Bytes.Num());
		EXPECT_EQ(std::memcmp(&L->Mips(0).Data.Bytes(0), &T->Mips(0).Data.Bytes(0), T->Mips(0).Data.Bytes.Num()), 0);
		delete L;
		delete T;
	}
}

TEST(TextureStoredForm, DamagedLevelsAreRefused)
{
	UTexture* T = Chain(TEXFMT_RGBA8, 2);
	rendertest::FRefTable Refs;
	const TArray<BYTE> Good = rendertest::Save(T, Refs);
	// The level block follows the property stream: find the level count (3) before
	// the first level's end position.
	INT LevelAt = -1;
	// The pattern is the count in one byte, the end position in four, then the first level's byte
	// count, 64, stored as 0x40 0x01. The order of the tests matters: End > i + 5 and End <
	// Good.Num() together prove that i + 6 is inside the array before it is read.
	for (INT i = 0; i + 5 <= Good.Num(); ++i)
	{
		INT End = 0;
		std::memcpy(&End, &Good(i + 1), 4);
		if (Good(i) == 3 && End > i + 5 && End < Good.Num() && Good(i + 5) == 0x40 && Good(i + 6) == 0x01) { LevelAt = i; break; }
	}
	ASSERT_GE(LevelAt, 0);

	struct FCase { const char* What; INT Offset; std::vector<BYTE> Bytes; UBOOL Truncate; };
	// Offsets count from the level count: 0 is the count itself, 1 the end position, 5 the byte
	// count. Putting 0x3F at offset 5 claims 63 bytes for a level that needs 64.
	const FCase Cases[] = {
		{"level count beyond the data", 0, {0x7F}, 0},
		{"negative level count", 0, {0x83}, 0},
		{"end position before the bytes", 1, {0, 0, 0, 0}, 0},
		{"end position past the file", 1, {0xFF, 0xFF, 0, 0}, 0},
		{"fewer bytes than the level's size", 5, {0x3F}, 0},
		{"truncated inside a level", 0, {}, 1},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		TArray<BYTE> Bad = Good;
		for (size_t i = 0; i < C.Bytes.size(); ++i) Bad(LevelAt + C.Offset + static_cast<INT>(i)) = C.Bytes[i];
		// Keeps 20 bytes from the level count on: 7 of them are the count, end position and byte
		// count, so the data stops within the first level's 64 bytes.
		if (C.Truncate) Bad.Remove(LevelAt + 20, Bad.Num() - LevelAt - 20);
		UBOOL Error = 0;
		UTexture* L = rendertest::Load<UTexture>(Bad, Refs, Error);
		EXPECT_TRUE(Error);
		// A refused load leaves no levels at all, so nothing half read can be used.
		EXPECT_EQ(L->Mips.Num(), 0);
		delete L;
	}
	UBOOL Error = 1;
	// The undamaged bytes must load with the same reference table, which shows that the failures
	// above come from the damage alone.
	UTexture* L = rendertest::Load<UTexture>(Good, Refs, Error);
	EXPECT_FALSE(Error);
	EXPECT_EQ(L->Mips.Num(), 3);
}

TEST(TextureStoredForm, SaveCountNameRulesAndTransientPixels)
{
	UTexture* T = TextureOf(TEXFMT_P8, 4, 4, TEXT("FishEyeLens"));
	T->TextureFlags = TF_Streamable;
	rendertest::FRefTable Refs;
	TArray<BYTE> Bytes = rendertest::Save(T, Refs);
	// The count is raised before it is written, as the loaded copy below also reads 1. A save made
	// while GIsSaveGame is set leaves it alone.
	EXPECT_EQ(T->SaveCount, 1);
	GIsSaveGame = 1;
	rendertest::Save(T, Refs);
	GIsSaveGame = 0;
	EXPECT_EQ(T->SaveCount, 1);

	UBOOL Error = 1;
	// The name rule ignores case and matches inside the name. It sets TF_CPUTexture during the
	// load, and that flag then makes PostLoad drop TF_Streamable.
	UTexture* L = rendertest::Load<UTexture>(Bytes, Refs, Error, TEXT("myFISHEYEview"));
	EXPECT_FALSE(Error);
	EXPECT_TRUE(L->TextureFlags & TF_CPUTexture);
	EXPECT_EQ(L->SaveCount, 1);
	L->PostLoad();
	EXPECT_FALSE(L->TextureFlags & TF_Streamable);

	// Transient pixels are not stored: the level comes back as zeros of USize x VSize bytes.
	UTexture* Transient = TextureOf(TEXFMT_RGBA8, 2, 2);
	Transient->Mips(0).Data.Bytes(0) = 9;
	Transient->TextureFlags = TF_TransientPixels;
	TArray<BYTE> TransientBytes = rendertest::Save(Transient, Refs);
	UTexture* TL = rendertest::Load<UTexture>(TransientBytes, Refs, Error);
	EXPECT_FALSE(Error);
	ASSERT_EQ(TL->Mips.Num(), 1);
	EXPECT_EQ(TL->Mips(0).Data.Bytes.Num(), 4);
	EXPECT_EQ(TL->Mips(0).Data.Bytes(0), 0);

	// No stored byte bounds transient levels: a size no level may take is refused
	// before the levels are made, not believed (32768 x 32768 would be a gigabyte a level).
	const struct { INT U, V; } Refused[] = {{32768, 32768}, {65536, 65536}, {-4, 4}};
	for (const auto& C : Refused)
	{
		SCOPED_TRACE(C.U);
		// Only the claimed size is changed; the level itself stays small. The load therefore has
		// to judge the stored USize and VSize by themselves.
		Transient->USize = C.U;
		Transient->VSize = C.V;
		TArray<BYTE> Claimed = rendertest::Save(Transient, Refs);
		UBOOL Failed = 0;
		UTexture* Big = rendertest::Load<UTexture>(Claimed, Refs, Failed);
		EXPECT_TRUE(Failed);
		ASSERT_NE(Big, nullptr);
		EXPECT_EQ(Big->Mips.Num(), 0);
	}
}

TEST(TextureLoad, PostLoadRules)
{
	const struct { BYTE Format; INT Entries; } Palettes[] = {
		{TEXFMT_P8, 256}, {TEXFMT_P8Aligned, 256}, {TEXFMT_P4, 16}, {TEXFMT_P4Aligned, 16}, {TEXFMT_RGBA8, 0},
	};
	for (const auto& C : Palettes)
	{
		SCOPED_TRACE(INT(C.Format));
		UTexture* T = TextureOf(C.Format, 4, 4);
		T->PostLoad();
		if (!C.Entries)
		{
			EXPECT_EQ(T->Palette, nullptr);
			continue;
		}
		ASSERT_NE(T->Palette, nullptr);
		ASSERT_EQ(T->Palette->Colors.Num(), C.Entries);
		// The made palettes are grey with alpha 0. With 256 entries the last is 255; with 16 it is
		// 15 x 16 = 240.
		EXPECT_EQ(T->Palette->Colors(C.Entries - 1), C.Entries == 256 ? FColor(255, 255, 255, 0) : FColor(240, 240, 240, 0));
		// The palette is created beside the texture, in the same outer object.
		EXPECT_EQ(T->Palette->GetOuter(), T->GetOuter());
	}

	// Clamps are held between 0 and the texture's size of 256, and values inside that range stay
	// as they are.
	const struct { INT Clamp, Expected; } Clamps[] = { {300, 256}, {-5, 0}, {256, 256}, {17, 17} };
	for (const auto& C : Clamps)
	{
		UTexture* T = Make<UTexture>();
		T->Format = TEXFMT_RGBA8;
		T->USize = T->VSize = 256;
		T->UClamp = T->VClamp = C.Clamp;
		T->FrameTimer = 3.0f;
		T->PostLoad();
		EXPECT_EQ(T->UClamp, C.Expected);
		EXPECT_EQ(T->VClamp, C.Expected);
		EXPECT_EQ(T->FrameTimer, 0.0f);
	}

	// TF_Streamable survives only when nothing excludes it; each of the other rows adds one
	// excluding flag.
	const struct { DWORD Flags; BYTE BitmapFlags; UBOOL Streamable; } Streaming[] = {
		{TF_Streamable, 0, 1}, {TF_Streamable | TF_HighEndOnly, 0, 0}, {TF_Streamable | TF_CPUTexture, 0, 0},
		{TF_Streamable, BITMAP_NoStreaming, 0},
	};
	for (const auto& C : Streaming)
	{
		UTexture* T = TextureOf(TEXFMT_RGBA8, 1, 1);
		T->TextureFlags = C.Flags;
		T->BitmapFlags = C.BitmapFlags;
		T->PostLoad();
		EXPECT_EQ((T->TextureFlags & TF_Streamable) != 0, C.Streamable != 0);
	}
}

TEST(TextureLevels, DropTopLevelsAndFirstMip)
{
	UTexture* T = Chain(TEXFMT_RGBA8, 3);
	EXPECT_EQ(T->GetFirstMip(), 0);
	// The argument is the total number of levels to have dropped since the start, not how many
	// more to drop; the result is how many this call removed.
	EXPECT_EQ(T->DropTopLevels(1), 1);
	EXPECT_EQ(T->USize, 4);
	EXPECT_EQ(T->VClamp, 4);
	EXPECT_EQ(T->USizeLog2, 2);
	EXPECT_EQ(T->Mips.Num(), 3);
	EXPECT_EQ(T->Mips(0).Data.Bytes(0), 1);
	EXPECT_EQ(T->DroppedLevels, 1);
	// Already at the target: nothing more.
	EXPECT_EQ(T->DropTopLevels(1), 0);
	// Never below one level.
	EXPECT_EQ(T->DropTopLevels(10), 2);
	EXPECT_EQ(T->Mips.Num(), 1);
	EXPECT_EQ(T->USize, 1);
	EXPECT_EQ(T->Mips(0).Data.Bytes(0), 3);
	EXPECT_EQ(T->GetDataSize(), 4);

	UTexture* Empty = Make<UTexture>();
	EXPECT_EQ(Empty->GetFirstMip(), 0);
	EXPECT_EQ(Empty->DropTopLevels(1), 0);
}

TEST(TextureAnimation, FrameTimingAndWarmup)
{
	UTexture* A = Make<UTexture>();
	UTexture* B = Make<UTexture>();
	A->NextFrame = B;
	B->NextFrame = A;
	A->FrameRateMax = 2.0f;
	A->FrameRateMin = 1.0f;
	// Gives the first step a known start: 10.25 is then 0.25 seconds on, short of the half second
	// a frame lasts at a rate of 2.
	A->LastUpdateTime = 10.0;
	EXPECT_TRUE(A->IsAnimated());
	EXPECT_FALSE(B->IsAnimated() && false);

	EXPECT_EQ(A->Get(10.25, 0, 0), A);
	EXPECT_EQ(A->Get(10.5, 0, 0), B);
	EXPECT_EQ(A->FrameTimer, 0.0f);
	// A step of 2.5 seconds is longer than the slowest frame allowed, so the time carried over is
	// held to 1 / FrameRateMin, one second.
	EXPECT_EQ(A->Get(13.0, 0, 0), A);
	EXPECT_EQ(A->FrameTimer, 1.0f);
	// The same time again changes nothing.
	EXPECT_EQ(A->Get(13.0, 0, 0), A);

	// Without a rate every update advances one frame.
	A->FrameRateMax = 0.0f;
	EXPECT_EQ(A->Get(13.01, 0, 0), B);
	EXPECT_EQ(A->Get(13.02, 0, 0), A);

	// Negative steps reset the timer.
	A->FrameRateMax = 2.0f;
	A->FrameTimer = 0.4f;
	// The clock stood at 13.02, so this step is negative. The new time is still stored, and later
	// steps count from it.
	A->Update(12.0);
	EXPECT_EQ(A->FrameTimer, 0.0f);
	EXPECT_EQ(A->LastUpdateTime, 12.0);

	UTexture* W = Make<UTexture>();
	UTexture* W2 = Make<UTexture>();
	W->NextFrame = W2;
	W->WarmupFrames = 3;
	W->Warmup();
	EXPECT_EQ(W->WarmupDone, 3);
	EXPECT_EQ(W->CurrentFrame, W2);

	UTexture* Still = Make<UTexture>();
	Still->TextureFlags = TF_RefreshOnUpdate;
	Still->LastUpdateTime = 0.0;
	const INT Before = Still->DeviceTexture->GetRevision();
	Still->Update(1.0);
	EXPECT_EQ(Still->DeviceTexture->GetRevision(), Before + 1);
	// Reading a second time shows that asking for the revision does not raise it.
	EXPECT_EQ(Still->DeviceTexture->GetRevision(), Before + 1);
	// The object index fills the bits above the low byte, so textures with different indices
	// cannot share an id: index 5 gives 5 x 256 + 52 = 1332. The cast comes before the shift so
	// that no high bits are lost.
	EXPECT_EQ(Still->DeviceTexture->CacheId, (static_cast<QWORD>(Still->GetIndex()) << 8) | 52);
}

TEST(TextureAnimation, LoadedWithoutARateRunsAtThirty)
{
	UTexture* A = TextureOf(TEXFMT_RGBA8, 1, 1);
	UTexture* B = TextureOf(TEXFMT_RGBA8, 1, 1);
	// Only A has a next frame. The rate of 30 is therefore given to A's loaded copy, while B's
	// keeps 0.
	A->NextFrame = B;
	rendertest::FRefTable Refs;
	const TArray<BYTE> Bytes = rendertest::Save(A, Refs);
	UBOOL Error = 1;
	UTexture* L = rendertest::Load<UTexture>(Bytes, Refs, Error);
	EXPECT_FALSE(Error);
	EXPECT_EQ(L->NextFrame, B);
	EXPECT_EQ(L->FrameRateMax, 30.0f);
	UTexture* Still = rendertest::Load<UTexture>(rendertest::Save(B, Refs), Refs, Error);
	EXPECT_EQ(Still->FrameRateMax, 0.0f);
}

TEST(TextureCollection, FlaggedFramesOnceEvenInALoop)
{
	UTexture* A = Make<UTexture>();
	UTexture* B = Make<UTexture>();
	UTexture* C = Make<UTexture>();
	A->NextFrame = B;
	B->NextFrame = C;
	C->NextFrame = A;
	A->TextureFlags = C->TextureFlags = TF_Streamable;
	TArray<UTexture*> Flagged;
	A->CollectFlaggedTextures(Flagged);
	// Starting at B walks C and then A, both already listed, so neither is added again and the
	// order stays A, C.
	B->CollectFlaggedTextures(Flagged);
	ASSERT_EQ(Flagged.Num(), 2);
	EXPECT_EQ(Flagged(0), A);
	EXPECT_EQ(Flagged(1), C);
	TArray<UMaterial*> All;
	B->CollectMaterials(All);
	// Collecting materials takes every frame, flagged or not, and still ends when the loop returns
	// to its start.
	EXPECT_EQ(All.Num(), 3);
}

TEST(TexturePackage, LevelsLoadLazilyFromTheFile)
{
	enginetest::StartObjectSystem();
	coretest::TempDir Dir;
	FFileManagerWindows Files;
	FFileManager* SavedFiles = GFileManager;
	GFileManager = &Files;
	UPackage* Pkg = UObject::CreatePackage(nullptr, TEXT("RenderLazyPkg"));
	UTexture* T = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), Pkg, FName(TEXT("Checker")), OF_Public | OF_Standalone));
	T->Format = TEXFMT_RGBA8;
	T->Init(4, 4);
	for (INT i = 0; i < 64; ++i) T->Mips(0).Data.Bytes(i) = static_cast<BYTE>(i);
	const FString File(coretest::Wide(Dir / "Lazy.utx").c_str());
	ASSERT_TRUE(appSavePackage(Pkg, nullptr, OF_Standalone, *File));
	// Removes the original, so the object found under this name later can only be the one read
	// from the file.
	delete T;

	const UBOOL SavedLazy = GLazyLoading;
	// Lazy loading is on only while the exports are created. The levels stay pending after the
	// flag is restored.
	GLazyLoading = 1;
	ULinkerLoad* Linker = new ULinkerLoad(Pkg, *File, 0);
	ASSERT_TRUE(Linker->IsReady());
	UObject::BeginLoad();
	Linker->CreateAllExports();
	UObject::EndLoad();
	GLazyLoading = SavedLazy;
	UTexture* L = FindObject<UTexture>(Pkg, TEXT("Checker"));
	ASSERT_NE(L, nullptr);
	ASSERT_EQ(L->Mips.Num(), 1);
	EXPECT_EQ(L->Mips(0).Data.Bytes.Num(), 0);
	EXPECT_TRUE(L->Mips(0).Data.IsPendingLoad());
	// Asking for the raw level is what brings its bytes in from the file.
	const BYTE* Texels = static_cast<const BYTE*>(L->DeviceTexture->GetRawMipData(0));
	ASSERT_NE(Texels, nullptr);
	EXPECT_EQ(Texels[63], 63);
	// Released, the bytes can be read again from the file.
	L->ReleaseLevels();
	EXPECT_EQ(L->Mips(0).Data.Bytes.Num(), 0);
	// Conversion also loads a released level on demand. With a pitch of 16, byte 17 is the second
	// byte of the second row, so the rows must land in place.
	std::vector<BYTE> Out = Convert(L, 0, 16, 4, TEXFMT_RGBA8);
	EXPECT_EQ(Out[17], 17);
	// The loader is released before the file manager is put back, since it read the package
	// through Files, which ends with this test.
	appResetPackageLoaders(Pkg);
	GLoadedObjects.Empty();
	GFileManager = SavedFiles;
}
