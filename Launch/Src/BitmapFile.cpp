/*
 * Decodes uncompressed Windows bitmaps of 1, 4, 8, 24 or 32 bits into a platform bitmap of opaque
 * 32-bit pixels. LoadBitmapFile reads the whole file into memory and passes the bytes to
 * LoadBitmapBytes, which checks header, palette and pixel range against the size before reading
 * them. Both zero the caller's width and height first, so a null result comes with a size of 0 by
 * 0.
 */
#include "launch/BitmapFile.h"

#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32FileSystem.h"

#include <cstdint>
#include <vector>

namespace
{
	// Far above any splash or icon; keeps a forged header from asking for gigabytes.
	constexpr int64_t MAX_PIXELS = 1 << 26;
	// Checked before the buffer is sized, so a larger file costs no memory and ends as an empty
	// buffer.
	constexpr int64_t MAX_FILE_BYTES = 256ll << 20;

	uint32_t U16(const BYTE* P) { return P[0] | (P[1] << 8); }
	// The top byte is widened to unsigned first: shifted by 24 as an int, a value of 128 or more
	// would reach the sign bit.
	uint32_t U32(const BYTE* P) { return P[0] | (P[1] << 8) | (P[2] << 16) | (static_cast<uint32_t>(P[3]) << 24); }
	int32_t S32(const BYTE* P) { return static_cast<int32_t>(U32(P)); }
}

plat::HBITMAP LoadBitmapBytes(const BYTE* Data, SIZE_T Size, INT& Width, INT& Height)
{
	Width = Height = 0;
	// 54 is the 14-byte file header plus the 40-byte info header, so the fixed fields read below
	// lie inside the data.
	if (!Data || Size < 54 || Data[0] != 'B' || Data[1] != 'M') return nullptr;
	const uint32_t PixelOffset = U32(Data + 10);
	const uint32_t HeaderSize = U32(Data + 14);
	if (HeaderSize < 40 || HeaderSize > Size - 14) return nullptr;
	const int32_t W = S32(Data + 18);
	const int32_t RawH = S32(Data + 22);
	const uint32_t Planes = U16(Data + 26);
	const uint32_t Bits = U16(Data + 28);
	const uint32_t Compression = U32(Data + 30);
	uint32_t ColoursUsed = U32(Data + 46);
	if (Planes != 1 || Compression != 0) return nullptr;
	if (Bits != 1 && Bits != 4 && Bits != 8 && Bits != 24 && Bits != 32) return nullptr;
	if (W <= 0 || RawH == 0 || RawH == INT32_MIN) return nullptr;
	// A negative height means that the rows are stored top first; its magnitude is the real
	// height.
	const bool TopDown = RawH < 0;
	const int64_t H = TopDown ? -static_cast<int64_t>(RawH) : RawH;
	if (static_cast<int64_t>(W) * H > MAX_PIXELS) return nullptr;

	std::vector<uint32_t> Palette;
	if (Bits <= 8)
	{
		const uint32_t MaxColours = 1u << Bits;
		// A count of zero means a full palette, 16 entries at 4 bits, and a larger count is cut to
		// that.
		if (ColoursUsed == 0 || ColoursUsed > MaxColours) ColoursUsed = MaxColours;
		const uint64_t PaletteStart = 14ull + HeaderSize;
		if (PaletteStart + 4ull * ColoursUsed > Size) return nullptr;
		for (uint32_t i = 0; i < ColoursUsed; ++i)
		{
			const BYTE* E = Data + PaletteStart + 4ull * i;
			Palette.push_back(0xFF000000u | (E[2] << 16) | (E[1] << 8) | E[0]);
		}
	}
	// Rows are padded to whole 4-byte units: 3 pixels at 24 bits are 72 bits, which gives a stride
	// of 12 bytes for 9 bytes of colour.
	const uint64_t Stride = ((static_cast<uint64_t>(W) * Bits + 31) / 32) * 4;
	if (PixelOffset < 14ull + HeaderSize || PixelOffset + Stride * static_cast<uint64_t>(H) > Size) return nullptr;

	std::vector<uint32_t> Pixels(static_cast<size_t>(W) * static_cast<size_t>(H));
	for (int64_t Row = 0; Row < H; ++Row)
	{
		const BYTE* Src = Data + PixelOffset + Stride * static_cast<uint64_t>(Row);
		// The result is top row first, so in a bottom-up bitmap of 3 rows stored row 0 lands in
		// row 2.
		const int64_t DestRow = TopDown ? Row : H - 1 - Row;
		uint32_t* Dest = Pixels.data() + DestRow * W;
		for (int32_t X = 0; X < W; ++X)
		{
			uint32_t Pixel;
			if (Bits == 24)
				Pixel = 0xFF000000u | (Src[X * 3 + 2] << 16) | (Src[X * 3 + 1] << 8) | Src[X * 3];
			else if (Bits == 32)
				Pixel = 0xFF000000u | (Src[X * 4 + 2] << 16) | (Src[X * 4 + 1] << 8) | Src[X * 4];
			else
			{
				const uint32_t PerByte = 8 / Bits;
				const uint32_t Byte = Src[X / PerByte];
				// The leftmost pixel sits in the highest bits: at 4 bits, X = 0 shifts by 4 and X
				// = 1 by 0.
				const uint32_t Shift = 8 - Bits * (X % PerByte + 1);
				const uint32_t Index = (Byte >> Shift) & ((1u << Bits) - 1);
				// An index past the palette is black rather than a read past it.
				Pixel = Index < Palette.size() ? Palette[Index] : 0xFF000000u;
			}
			Dest[X] = Pixel;
		}
	}
	plat::HBITMAP Bitmap = plat::CreateDIBitmap(W, static_cast<int>(H), Pixels.data());
	if (Bitmap)
	{
		Width = W;
		Height = static_cast<INT>(H);
	}
	return Bitmap;
}

plat::HBITMAP LoadBitmapFile(const TCHAR* Filename, INT& Width, INT& Height)
{
	Width = Height = 0;
	if (!Filename || !*Filename) return nullptr;
	plat::FsFile* F = plat::FsOpen(Filename, plat::FS_Read);
	if (!F) return nullptr;
	const int64_t Size = plat::FsSize(F);
	std::vector<BYTE> Bytes;
	if (Size > 0 && Size <= MAX_FILE_BYTES)
	{
		Bytes.resize(static_cast<size_t>(Size));
		// A short read drops everything, and the decoder then refuses the empty buffer.
		if (plat::FsRead(F, Bytes.data(), Bytes.size()) != Size) Bytes.clear();
	}
	plat::FsClose(F);
	return LoadBitmapBytes(Bytes.data(), Bytes.size(), Width, Height);
}
