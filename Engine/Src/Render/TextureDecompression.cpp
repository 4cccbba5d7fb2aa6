/*
 * Turns DXT and several other packed textures back into 32-bit pixels and rebuilds their smaller
 * levels. UTexture::Decompress gets level 0's pixels from FDXTDecoder or from GetTextureData,
 * replaces Mips with that single level, then calls CreateMips for the average colour and, if there
 * was a chain before, a new one. The decoder needs Allocate before Decode and writes red first, so
 * Decompress swaps red and blue afterwards. CreateMips also serves palette textures, averaging in
 * floats and matching each result to the palette.
 */
#include "engine/Render/TextureDecompression.h"

#include "engine/Render/DxtPalette.h"
#include "engine/Render/Palette.h"
#include "engine/Render/Texture.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"

#include <cstring>
#include <vector>

namespace
{
	// The most bytes a decoded level may take.
	const SQWORD MAX_DECODED_BYTES = SQWORD(1) << 30;

	// Written field by field, so the output order is red, green, blue, alpha however FColor lies
	// in memory.
	void PutPixel(BYTE* P, const FColor& C)
	{
		P[0] = C.R;
		P[1] = C.G;
		P[2] = C.B;
		P[3] = C.A;
	}

	// The colour half of a block (8 bytes) into a 4 x 4 square of the output.
	void DecodeColourHalf(const BYTE* Block, BYTE* Out, INT Pitch)
	{
		const _WORD C0 = static_cast<_WORD>(Block[0] | (Block[1] << 8));
		const _WORD C1 = static_cast<_WORD>(Block[2] | (Block[3] << 8));
		FColor Colours[4];
		appDXT1BlockPalette(C0, C1, Colours);
		// A three-colour block's fourth entry keeps a cyan colour under its zero alpha.
		if (C0 <= C1) Colours[3] = FColor(0, 255, 255, 0);
		for (INT Y = 0; Y < 4; ++Y)
		{
			// One byte per row, leftmost texel in the lowest two bits: 0xE4 picks entries 0, 1, 2,
			// 3 from left to right.
			const BYTE Row = Block[4 + Y];
			for (INT X = 0; X < 4; ++X) PutPixel(Out + Y * Pitch + X * 4, Colours[(Row >> (2 * X)) & 3]);
		}
	}

	// Writes only the alpha bytes, so it must follow DecodeColourHalf, which sets all four bytes
	// of each texel.
	void DecodeExplicitAlpha(const BYTE* Block, BYTE* Out, INT Pitch)
	{
		for (INT Y = 0; Y < 4; ++Y)
		{
			const _WORD Word = static_cast<_WORD>(Block[2 * Y] | (Block[2 * Y + 1] << 8));
			// Multiplying by 17 spreads 0..15 evenly over 0..255: 8 becomes 136 and 15 becomes
			// 255.
			for (INT X = 0; X < 4; ++X) Out[Y * Pitch + X * 4 + 3] = static_cast<BYTE>(((Word >> (4 * X)) & 15) * 17);
		}
	}

	// Like DecodeExplicitAlpha, this overwrites alpha left by the colour half. The order of the
	// two end values picks the table: 210 and 0 give six steps between them, the first (6 * 210) /
	// 7 = 180; 0 and 250 give 50, 100, 150 and 200, with the last two entries fixed at 0 and 255.
	void DecodeInterpolatedAlpha(const BYTE* Block, BYTE* Out, INT Pitch)
	{
		const INT A0 = Block[0], A1 = Block[1];
		BYTE Alphas[8] = {static_cast<BYTE>(A0), static_cast<BYTE>(A1)};
		if (A0 > A1)
			for (INT i = 1; i <= 6; ++i) Alphas[i + 1] = static_cast<BYTE>(((7 - i) * A0 + i * A1) / 7);
		else
		{
			for (INT i = 1; i <= 4; ++i) Alphas[i + 1] = static_cast<BYTE>(((5 - i) * A0 + i * A1) / 5);
			Alphas[6] = 0;
			Alphas[7] = 255;
		}
		// Two groups of 24 bits, eight 3-bit indices each, lowest first.
		for (INT Group = 0; Group < 2; ++Group)
		{
			const BYTE* G = Block + 2 + 3 * Group;
			const DWORD Bits = DWORD(G[0]) | (DWORD(G[1]) << 8) | (DWORD(G[2]) << 16);
			for (INT i = 0; i < 8; ++i)
			{
				// Each group covers two rows: index 6 of group 1 is pixel 14, which is row 3,
				// column 2.
				const INT Pixel = Group * 8 + i;
				Out[(Pixel / 4) * Pitch + (Pixel % 4) * 4 + 3] = Alphas[(Bits >> (3 * i)) & 7];
			}
		}
	}

	// The colour a texel of a level holds, as four floats in 0..1.
	struct FTexelColour
	{
		FLOAT R = 0, G = 0, B = 0, A = 0;
	};

	FTexelColour ToFloats(const FColor& C)
	{
		return FTexelColour{C.R / 255.f, C.G / 255.f, C.B / 255.f, C.A / 255.f};
	}

	// Rounds to nearest, so 0.5 becomes 128, and clamps because float sums can drift slightly past
	// 1.
	BYTE ToByte(FLOAT V)
	{
		const INT I = static_cast<INT>(V * 255.f + 0.5f);
		return static_cast<BYTE>(I < 0 ? 0 : I > 255 ? 255 : I);
	}

	FColor ToColour(const FTexelColour& C) { return FColor(ToByte(C.R), ToByte(C.G), ToByte(C.B), ToByte(C.A)); }

	// One level's colours (unquantised) and which texels stay transparent.
	struct FLevelColours
	{
		INT Width = 0, Height = 0;
		std::vector<FTexelColour> Colours;
		std::vector<bool> Opaque;
	};
}

// --- FDXTDecoder -------------------------------------------------------------------

FDXTDecoder::FDXTDecoder(const BYTE* InSource, INT InSourceBytes, INT InFormat, INT Width, INT Height)
	: Source(InSource), SourceBytes(InSourceBytes), SourceFormat(InFormat), OutWidth(Width), OutHeight(Height)
{
}

// A negative side becomes -1 and is refused with the oversized ones, and the limit keeps the byte
// count within an INT. A zero side succeeds with an empty Output.
UBOOL FDXTDecoder::Allocate()
{
	Output.Empty();
	const SQWORD Bytes = (OutWidth < 0 || OutHeight < 0) ? -1 : SQWORD(OutWidth) * OutHeight * 4;
	if (Bytes < 0 || Bytes > MAX_DECODED_BYTES)
	{
		if (GLog) GLog->Log(NAME_Warning, TEXT("Error allocating decompressed byte storage\n"));
		return 0;
	}
	Output.AddZeroed(static_cast<INT>(Bytes));
	return 1;
}

// Refuses to run unless Output has exactly the size Allocate gives it, and checks the source
// length before reading any block.
UBOOL FDXTDecoder::Decode()
{
	if (!appIsDXTFormat(SourceFormat)) return 0;
	const TCHAR* Name = SourceFormat == TEXFMT_DXT1 ? TEXT("DXT1") : SourceFormat == TEXFMT_DXT3 ? TEXT("DXT3") : TEXT("DXT5");
	if (GLog) GLog->Logf(NAME_Warning, TEXT("Decompressing image format:  %s\n"), Name);
	const INT BlockBytes = SourceFormat == TEXFMT_DXT1 ? 8 : 16;
	const INT BlocksWide = OutWidth / 4, BlocksHigh = OutHeight / 4;
	const SQWORD Needed = SQWORD(BlocksWide) * BlocksHigh * BlockBytes;
	if (BlocksWide < 0 || BlocksHigh < 0 || Output.Num() != SQWORD(OutWidth) * OutHeight * 4) return 0;
	if (Needed > 0 && (!Source || SourceBytes < Needed)) return 0;
	const INT Pitch = OutWidth * 4;
	const BYTE* Block = Source;
	for (INT BY = 0; BY < BlocksHigh; ++BY)
		for (INT BX = 0; BX < BlocksWide; ++BX, Block += BlockBytes)
		{
			// A block spans four rows and 16 bytes of each: in a 16-texel-wide image Pitch is 64,
			// so block (1, 1) starts at 256 + 16 = 272.
			BYTE* Out = &Output(0) + SQWORD(BY) * 4 * Pitch + BX * 16;
			// The colour half is the last 8 bytes of a block: the whole of a DXT1 block, the part
			// after the alpha in the others.
			DecodeColourHalf(Block + BlockBytes - 8, Out, Pitch);
			if (SourceFormat == TEXFMT_DXT3) DecodeExplicitAlpha(Block, Out, Pitch);
			else if (SourceFormat == TEXFMT_DXT5) DecodeInterpolatedAlpha(Block, Out, Pitch);
		}
	return 1;
}

// --- UTexture ------------------------------------------------------------------------

UBOOL UTexture::Decompress(INT Ignored)
{
	(void)Ignored;
	switch (Format)
	{
	case TEXFMT_P8: case TEXFMT_G16: case TEXFMT_RGB24Planar: case TEXFMT_P4:
	{
		if (!Mips.Num()) return 0;
		// The level's own sizes bound the conversion, whatever the texture's say.
		const INT Width = Mips(0).USize, Height = Mips(0).VSize;
		const SQWORD Pixels = (Width < 0 || Height < 0) ? -1 : SQWORD(Width) * Height;
		if (Pixels < 0 || Pixels * 4 > MAX_DECODED_BYTES) return 0;
		// Taken now because Mips is emptied before CreateMips needs the answer.
		const UBOOL HadChain = Mips.Num() > 1;
		const BYTE UBits = Mips(0).USizeLog2, VBits = Mips(0).VSizeLog2;
		TArray<BYTE> Buffer;
		Buffer.AddZeroed(static_cast<INT>(Pixels * 4));
		if (Pixels) GetTextureData(0, &Buffer(0), Width * 4, TEXFMT_RGBA8, 0);
		// Format changes between the two calls that depend on it: the conversion above reads the
		// old texels, and CreateMips below must see 32-bit ones.
		Format = TEXFMT_RGBA8;
		Mips.Empty();
		FMipmap& Level = Mips(Mips.AddItem(FMipmap(UBits, VBits, 0)));
		// The exact sizes are set separately, as a logarithm cannot express a side such as 100.
		Level.USize = Width;
		Level.VSize = Height;
		Level.Data.Bytes = Buffer;
		CreateMips(HadChain, 1);
		TextureFlags |= TF_Changed;
		return 1;
	}
	case TEXFMT_DXT1: case TEXFMT_DXT3: case TEXFMT_DXT5:
	{
		if (!Mips.Num()) return 0;
		INT SourceBytes = 0;
		// The decoder keeps only this pointer, so Mips must stay untouched until Decode has
		// finished.
		const BYTE* Source = LevelSource(0, SourceBytes);
		const UBOOL HadChain = Mips.Num() > 1;
		if (!Source || SourceBytes <= 0) return 0;
		FDXTDecoder Decoder(Source, SourceBytes, Format, Mips(0).USize, Mips(0).VSize);
		if (!Decoder.Allocate()) return 0;
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Decompressing texture \"%s\"... [%d, %d]"), GetName(), USize, VSize);
		// Format and Mips change only after this succeeds, so a failed decode leaves the texture's
		// levels as they were.
		if (!Decoder.Decode())
		{
			if (GLog) GLog->Logf(NAME_Warning, TEXT("Texture \"%s\": its first level is short of its blocks."), GetName());
			return 0;
		}
		// The texture keeps blue, green, red, alpha.
		for (INT i = 0; i + 3 < Decoder.Output.Num(); i += 4)
		{
			const BYTE Red = Decoder.Output(i);
			Decoder.Output(i) = Decoder.Output(i + 2);
			Decoder.Output(i + 2) = Red;
		}
		const INT Width = Decoder.OutWidth, Height = Decoder.OutHeight;
		const BYTE UBits = Mips(0).USizeLog2, VBits = Mips(0).VSizeLog2;
		Format = TEXFMT_RGBA8;
		Mips.Empty();
		FMipmap& Level = Mips(Mips.AddItem(FMipmap(UBits, VBits, 0)));
		Level.USize = Width;
		Level.VSize = Height;
		Level.Data.Bytes = Decoder.Output;
		CreateMips(HadChain, 1);
		TextureFlags |= TF_Changed;
		return 1;
	}
	// Already plain pixels: nothing changes, yet the call counts as a success.
	case TEXFMT_RGB24: case TEXFMT_RGBA8:
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Texture \"%s\" is not compressed."), GetName());
		return 1;
	default:
		if (GLog) GLog->Logf(NAME_Warning, TEXT("Unable to decompress texture \"%s\", format not supported."), GetName());
		return 0;
	}
}

// Recomputes AverageColor from level 0 and drops the levels below it even when FullChain is 0.
// With FullChain but no Downsample, the new levels are allocated and their texels left unfilled.
// An unsupported format or a missing palette returns before any change.
void UTexture::CreateMips(UBOOL FullChain, UBOOL Downsample)
{
	const UBOOL PaletteFormat = Format == TEXFMT_P8 || Format == TEXFMT_P4;
	if (!PaletteFormat && Format != TEXFMT_RGBA8) return;
	if (!Mips.Num()) return;
	if (PaletteFormat && !Palette) return;

	// Level 0's colours; a level short of its bytes leaves the texture as it is.
	FLevelColours Top;
	Top.Width = Mips(0).USize;
	Top.Height = Mips(0).VSize;
	INT TopBytes = 0;
	const BYTE* TopSource = LevelSource(0, TopBytes);
	const INT Required = appTextureLevelBytes(Format, Top.Width, Top.Height);
	if (Required < 0 || (Required > 0 && (!TopSource || TopBytes < Required))) return;
	const SQWORD TexelCount = SQWORD(Top.Width) * Top.Height;
	Top.Colours.resize(static_cast<size_t>(TexelCount));
	Top.Opaque.resize(static_cast<size_t>(TexelCount), true);
	// In a masked palette texture, index 0 means transparent; Opaque records those texels so that
	// the averaging below can leave them out.
	const UBOOL Masked = PaletteFormat && (TextureFlags & TF_AlphaMasked);
	for (SQWORD i = 0; i < TexelCount; ++i)
	{
		FColor C;
		if (PaletteFormat)
		{
			// A P4 byte holds two texels, the even one in the low half: 0xA3 gives 3, then 10.
			const INT Index = Format == TEXFMT_P8 ? TopSource[i] : ((TopSource[i / 2] >> ((i & 1) * 4)) & 15);
			C = Palette->Colors.IsValidIndex(Index) ? Palette->Colors(Index) : FColor(0, 0, 0, 0);
			if (Masked && Index == 0) Top.Opaque[static_cast<size_t>(i)] = false;
		}
		else
			std::memcpy(&C, TopSource + i * 4, 4);
		Top.Colours[static_cast<size_t>(i)] = ToFloats(C);
	}

	FTexelColour Sum;
	for (const FTexelColour& C : Top.Colours)
	{
		Sum.R += C.R;
		Sum.G += C.G;
		Sum.B += C.B;
		Sum.A += C.A;
	}
	// An empty level would divide by zero here, so it keeps its earlier AverageColor.
	if (TexelCount)
	{
		const FLOAT Scale = 1.f / static_cast<FLOAT>(TexelCount);
		AverageColor = ToColour(FTexelColour{Sum.R * Scale, Sum.G * Scale, Sum.B * Scale, Sum.A * Scale});
	}
	if (!PaletteFormat) TextureFlags &= ~TF_AlphaMasked;

	while (Mips.Num() > 1) Mips.Remove(Mips.Num() - 1);
	if (!FullChain) return;

	const BYTE UBits0 = Mips(0).USizeLog2, VBits0 = Mips(0).VSizeLog2;
	FLevelColours Above = std::move(Top);
	// Stops before either side would fall to 1: a 256 x 64 texture gets five more levels, ending
	// at 8 x 2.
	for (INT K = 1; UBits0 - K >= 1 && VBits0 - K >= 1; ++K)
	{
		const BYTE UBits = static_cast<BYTE>(UBits0 - K), VBits = static_cast<BYTE>(VBits0 - K);
		const INT Width = 1 << UBits, Height = 1 << VBits;
		INT Bytes = Width * Height;
		if (Format == TEXFMT_RGBA8) Bytes *= 4;
		else if (Format == TEXFMT_P4) Bytes = Bytes / 2 < 1 ? 1 : Bytes / 2;
		// Level refers into Mips, so it is fetched anew each round; a later append may move the
		// array.
		FMipmap& Level = Mips(Mips.AddItem(FMipmap(UBits, VBits, Bytes)));
		if (!Downsample) continue;

		FLevelColours Below;
		Below.Width = Width;
		Below.Height = Height;
		Below.Colours.resize(static_cast<size_t>(Width) * Height);
		Below.Opaque.resize(static_cast<size_t>(Width) * Height, true);
		BYTE* Out = &Level.Data.Bytes(0);
		for (INT Y = 0; Y < Height; ++Y)
			for (INT X = 0; X < Width; ++X)
			{
				FTexelColour Acc;
				INT Found = 0;
				// The low bit of D steps across and the high bit steps down, visiting the 2 x 2
				// texels above.
				for (INT D = 0; D < 4; ++D)
				{
					// A level above that is not twice as large repeats its last row or column.
					INT SX = 2 * X + (D & 1), SY = 2 * Y + (D >> 1);
					if (SX >= Above.Width) SX = Above.Width - 1;
					if (SY >= Above.Height) SY = Above.Height - 1;
					if (SX < 0 || SY < 0) continue;
					const size_t Index = static_cast<size_t>(SY) * Above.Width + SX;
					if (Masked && !Above.Opaque[Index]) continue;
					const FTexelColour& C = Above.Colours[Index];
					Acc.R += C.R;
					Acc.G += C.G;
					Acc.B += C.B;
					Acc.A += C.A;
					++Found;
				}
				// A masked texel divides by the opaque texels found, so transparent ones do not
				// tint the result; with three found, each weighs a third.
				const FLOAT Scale = Masked ? (Found ? 1.f / static_cast<FLOAT>(Found) : 0.f) : 0.25f;
				const FTexelColour Average{Acc.R * Scale, Acc.G * Scale, Acc.B * Scale, Acc.A * Scale};
				const size_t Here = static_cast<size_t>(Y) * Width + X;
				// The exact average is kept rather than the rounded or palette colour, so errors
				// do not build up from level to level.
				Below.Colours[Here] = Average;
				if (Format == TEXFMT_RGBA8)
				{
					const FColor C = ToColour(Average);
					// Copied out in the same layout level 0 was copied in, so the channel order is
					// preserved.
					std::memcpy(Out + Here * 4, &C, 4);
					continue;
				}
				INT Index = 0;
				// A masked texel needs at least two opaque texels above it; with fewer it keeps
				// index 0 and counts as transparent for the next level too.
				if (Masked && Found < 2) Below.Opaque[Here] = false;
				else Index = Palette->BestMatch(ToColour(Average), Masked ? 1 : 0);
				// The P4 case must preserve the other half of the shared byte: writing index 9 to
				// an odd texel turns 0x05 into 0x95.
				if (Format == TEXFMT_P8) Out[Here] = static_cast<BYTE>(Index);
				else if (Here / 2 < static_cast<size_t>(Bytes))
					Out[Here / 2] = static_cast<BYTE>((Out[Here / 2] & ((Here & 1) ? 0x0F : 0xF0)) | ((Index & 15) << ((Here & 1) * 4)));
			}
		Above = std::move(Below);
	}
}
