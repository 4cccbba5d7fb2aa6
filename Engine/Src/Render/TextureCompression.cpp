/*
 * Encodes a texture's first level into DXT1, DXT3 or DXT5 blocks with squish, optionally with a
 * chain of halved levels. UTexture::Compress packs its request into an options record, reads level
 * 0 out as 32-bit pixels and passes both to appDxtCompressLevels, which decodes the record and
 * hands over the finished levels one by one. The callback has no parameter for a destination, so
 * the texture travels in GCompressingTexture, and a Compress begun while another runs is refused.
 */
#include "engine/Render/TextureCompression.h"

#include "engine/Render/Texture.h"
#include "core/Base/DynamicArray.h"

#include <squish.h>

#include <cstring>
#include <vector>

namespace
{
	// The texture the kit's levels go to while it runs; null at all other times.
	UTexture* GCompressingTexture = nullptr;

	// The most texels a compressed picture may have.
	const SQWORD MAX_COMPRESSED_TEXELS = SQWORD(1) << 26;

	void PutWord(BYTE* At, _WORD V)
	{
		At[0] = static_cast<BYTE>(V & 0xFF);
		At[1] = static_cast<BYTE>(V >> 8);
	}

	void PutDword(BYTE* At, DWORD V)
	{
		for (INT i = 0; i < 4; ++i) At[i] = static_cast<BYTE>(V >> (8 * i));
	}

	_WORD GetWord(const BYTE* At) { return static_cast<_WORD>(At[0] | (At[1] << 8)); }

	// Appends to the end of Mips whatever Level says, so the calls must come in order from 0.
	// Level only sets the size: a 16 x 4 texture at level 3 shifts to 2 x 0, and the zero side is
	// raised to 1.
	INT AddCompressedLevel(const BYTE* Bytes, INT Level, INT ByteCount)
	{
		UTexture* T = GCompressingTexture;
		if (!T || Level < 0 || Level > 30 || ByteCount < 0 || (ByteCount && !Bytes)) return 0;
		const INT Width = T->USize >> Level, Height = T->VSize >> Level;
		FMipmap& Mip = T->Mips(T->Mips.AddItem(FMipmap(appCeilLogTwo(Width), appCeilLogTwo(Height), ByteCount)));
		Mip.USize = Width > 1 ? Width : 1;
		Mip.VSize = Height > 1 ? Height : 1;
		if (ByteCount) std::memcpy(&Mip.Data.Bytes(0), Bytes, ByteCount);
		return 0;
	}
}

// A non-null OptionWords must point to at least nine INTs. An unsupported Target returns before
// Out is touched.
UBOOL appBuildDxtOptions(INT Target, UBOOL MakeMips, const INT* OptionWords, BYTE Out[DXT_OPTIONS_BYTES])
{
	_WORD Code = 0;
	switch (Target)
	{
	case TEXFMT_DXT1: Code = (OptionWords && OptionWords[0]) ? DXTKIT_DXT1Alpha : DXTKIT_DXT1; break;
	case TEXFMT_DXT3: Code = DXTKIT_DXT3; break;
	case TEXFMT_DXT5: Code = DXTKIT_DXT5; break;
	default: return 0;
	}
	std::memset(Out, 0, DXT_OPTIONS_BYTES);
	// appDxtCompressLevels reads back just this word and the one at offset 34; here 30 asks for
	// the whole chain and 32 for the first level alone.
	PutWord(Out + 2, MakeMips ? 30 : 32);
	PutWord(Out + 4, 34);
	if (OptionWords)
	{
		for (INT i = 0; i < 5; ++i) Out[6 + i] = OptionWords[i] ? 1 : 0;
		PutDword(Out + 12, static_cast<DWORD>(OptionWords[5]));
		Out[16] = OptionWords[6] ? 1 : 0;
		PutDword(Out + 20, static_cast<DWORD>(OptionWords[7]));
		PutDword(Out + 24, static_cast<DWORD>(OptionWords[8]));
	}
	PutWord(Out + 32, 80);
	PutWord(Out + 34, Code);
	return 1;
}

// Calls back with the largest level first and reuses Blocks for the next, so the callback must
// copy the bytes before it returns.
UBOOL appDxtCompressLevels(const BYTE* Pixels, INT Width, INT Height, INT Pitch, const BYTE Options[DXT_OPTIONS_BYTES],
	INT Depth, FDxtLevelCallback Callback)
{
	if (!Pixels || !Options || !Callback || Depth != 4 || Width <= 0 || Height <= 0 || Pitch < Width * 4) return 0;
	if (SQWORD(Width) * Height > MAX_COMPRESSED_TEXELS) return 0;
	const _WORD MipSwitch = GetWord(Options + 2), Code = GetWord(Options + 34);
	if (MipSwitch != 30 && MipSwitch != 32) return 0;
	int Flags = 0;
	switch (Code)
	{
	case DXTKIT_DXT1: case DXTKIT_DXT1Alpha: Flags = squish::kDxt1; break;
	case DXTKIT_DXT3: Flags = squish::kDxt3; break;
	case DXTKIT_DXT5: Flags = squish::kDxt5; break;
	default: return 0;
	}
	Flags |= squish::kColourClusterFit;

	// The encoder reads red first; without one-bit alpha DXT1 is opaque throughout.
	INT W = Width, H = Height;
	std::vector<BYTE> Level(static_cast<size_t>(W) * H * 4);
	for (INT Y = 0; Y < H; ++Y)
		for (INT X = 0; X < W; ++X)
		{
			const BYTE* S = Pixels + static_cast<SQWORD>(Y) * Pitch + X * 4;
			BYTE* D = &Level[(static_cast<size_t>(Y) * W + X) * 4];
			D[0] = S[2];
			D[1] = S[1];
			D[2] = S[0];
			D[3] = Code == DXTKIT_DXT1 ? 255 : S[3];
		}
	std::vector<BYTE> Blocks;
	for (INT Index = 0;; ++Index)
	{
		// Partial blocks count as whole ones: 10 x 6 texels take 3 x 2 blocks, 48 bytes in DXT1
		// and 96 in the other two.
		Blocks.assign(static_cast<size_t>(squish::GetStorageRequirements(W, H, Flags)), 0);
		squish::CompressImage(Level.data(), W, H, Blocks.data(), Flags);
		Callback(Blocks.data(), Index, static_cast<INT>(Blocks.size()));
		if (MipSwitch != 30 || (W == 1 && H == 1)) break;
		// The next level: each texel the mean of the 2 x 2 (or 2 x 1) texels it covers, rounded.
		const INT NW = W > 1 ? W / 2 : 1, NH = H > 1 ? H / 2 : 1;
		std::vector<BYTE> Next(static_cast<size_t>(NW) * NH * 4);
		for (INT Y = 0; Y < NH; ++Y)
			for (INT X = 0; X < NW; ++X)
				for (INT C = 0; C < 4; ++C)
				{
					INT Sum = 0, Count = 0;
					for (INT DY = 0; DY < 2; ++DY)
						for (INT DX = 0; DX < 2; ++DX)
						{
							const INT SX = 2 * X + DX, SY = 2 * Y + DY;
							// Only a side already down to 1 is skipped here, so Count is 2 or 4
							// and never zero.
							if (SX >= W || SY >= H) continue;
							Sum += Level[(static_cast<size_t>(SY) * W + SX) * 4 + C];
							++Count;
						}
					// Adding half of Count rounds to nearest: 1, 2, 2 and 2 sum to 7, and (7 + 2)
					// / 4 gives 2 where plain division gives 1.
					Next[(static_cast<size_t>(Y) * NW + X) * 4 + C] = static_cast<BYTE>((Sum + Count / 2) / Count);
				}
		Level.swap(Next);
		W = NW;
		H = NH;
	}
	return 1;
}

UBOOL UTexture::Compress(INT Target, UBOOL MakeMips, const INT* OptionWords)
{
	BYTE Options[DXT_OPTIONS_BYTES];
	if (!appBuildDxtOptions(Target, MakeMips, OptionWords, Options)) return 0;
	if (Format != TEXFMT_RGBA8 && Format != TEXFMT_P8) return 0;
	if (GCompressingTexture || !Mips.Num()) return 0;
	const INT Width = Mips(0).USize, Height = Mips(0).VSize;
	if (Width <= 0 || Height <= 0 || SQWORD(Width) * Height > MAX_COMPRESSED_TEXELS) return 0;
	// A first level short of its texels would hand the encoder bytes that are not there.
	FMipmap& Top = Mips(0);
	if (!(TextureFlags & TF_TransientPixels) && !StreamData) Top.Data.Load();
	if (!StreamData && Top.Data.Bytes.Num() < appTextureLevelBytes(Format, Width, Height)) return 0;
	if (Format == TEXFMT_P8 && !Palette) return 0;

	TArray<BYTE> Buffer;
	Buffer.AddZeroed(Width * Height * 4);
	GetTextureData(0, &Buffer(0), Width * 4, TEXFMT_RGBA8, 0);

	const INT SavedU = USize, SavedV = VSize;
	// The levels' sizes follow the picture handed over.
	USize = Width;
	VSize = Height;
	// The pixels must already be in Buffer, since this destroys the level they came from; Top
	// refers to that level and must not be used below.
	Mips.Empty();
	GCompressingTexture = this;
	appDxtCompressLevels(&Buffer(0), Width, Height, Width * 4, Options, 4, &AddCompressedLevel);
	GCompressingTexture = nullptr;
	USize = SavedU;
	VSize = SavedV;
	Format = static_cast<BYTE>(Target);
	TextureFlags |= TF_Changed;
	return 1;
}
