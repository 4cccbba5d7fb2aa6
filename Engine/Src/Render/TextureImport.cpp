/*
 * Turns BMP, PCX, TGA and DDS data held in memory into textures. appSelectImageReader tries the
 * readers in turn, and the one whose ValidateHeader accepts the data comes back with its fields
 * parsed. Its Fill then copies the pixels into level 0, or for DDS into the levels the file
 * stores. The header check must come first, because the fills index the file by the fields it has
 * read. appImportTexture makes a new texture, with palette and frame links, while FillUTexture
 * refills an existing one from disk.
 */
#include "engine/Render/TextureImport.h"

#include "engine/Render/Palette.h"
#include "engine/Render/Texture.h"
#include "engine/Render/VolumeTexture.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/Strings.h"
#include "core/Object/UnObject.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/TextFiles.h"

#include <cstring>

IMPLEMENT_CLASS(UTextureFactory)

namespace
{
	const UBOOL InstalledTextureFactory = appInstallStaticClassAccessor(TEXT("UTextureFactory"), &UTextureFactory::StaticClass);

	// Sides past this, or pictures of more bytes, are refused before anything is allocated.
	enum { MAX_IMAGE_SIDE = 1 << 14 };
	const SQWORD MAX_IMAGE_BYTES = SQWORD(1) << 28;

	// Built byte by byte, low byte first, so the machine's byte order and alignment do not matter:
	// 00 01 00 00 reads as 256.
	DWORD Read32(const BYTE* P) { return DWORD(P[0]) | (DWORD(P[1]) << 8) | (DWORD(P[2]) << 16) | (DWORD(P[3]) << 24); }
	_WORD Read16(const BYTE* P) { return static_cast<_WORD>(P[0] | (P[1] << 8)); }
	UBOOL IsPowerOfTwo(SQWORD V) { return V > 0 && (V & (V - 1)) == 0; }

	void Warn(FOutputDevice* Out, const TCHAR* Text)
	{
		if (Out) Out->Log(NAME_Warning, Text);
	}

	// Bytes of a picture of W x H with Bytes each, or -1 when the sides are out of range.
	SQWORD PictureBytes(SQWORD W, SQWORD H, SQWORD BytesTimesTwo)
	{
		// The last argument is twice the bytes per pixel: 8 for 32-bit, 4 for 16-bit. Bounding the
		// sides first keeps the product well inside 64 bits.
		if (W <= 0 || H <= 0 || W > MAX_IMAGE_SIDE || H > MAX_IMAGE_SIDE) return -1;
		const SQWORD Bytes = W * H * BytesTimesTwo / 2;
		return Bytes > MAX_IMAGE_BYTES ? -1 : Bytes;
	}

	// Resets the texture to Format and W x H unless the reader keeps it; the
	// texture's level 0 then has room for Bytes.
	UBOOL PrepareLevel(UTexture* T, const FImageReader& R, INT W, INT H, SQWORD Bytes)
	{
		// A kept texture is not resized, so its level 0 may be smaller than the picture. The size
		// test below then fails, and the fills that call this return without copying.
		if (!R.KeepTexture)
		{
			T->Format = R.TextureFormat;
			T->Init(W, H);
			T->PostLoad();
		}
		return T->Mips.Num() > 0 && T->Mips(0).Data.Bytes.Num() >= Bytes;
	}

	const TCHAR* ShortFile = TEXT("Image file is shorter than its header declares");
	const TCHAR* TooLarge = TEXT("Image dimensions are too large to import");

	// False, with the reason, for sides out of range.
	UBOOL SidesFit(FOutputDevice* Out, INT W, INT H)
	{
		// Measures at four bytes a pixel whatever the format: 8192 x 8192 is exactly 2^28 bytes
		// and passes, 16384 x 8192 is refused.
		if (PictureBytes(W, H, 8) >= 0) return 1;
		Warn(Out, TooLarge);
		return 0;
	}

	class FBmpReader : public FImageReader
	{
	public:
		using FImageReader::FImageReader;
		INT Offset = 0, Bits = 0, Colours = 0;

		// Bytes from one stored row to the next. Rows of 4 and 8 bits are padded to a multiple of
		// four: an 8-bit row of 2 pixels takes 4 bytes.
		INT RowBytes() const
		{
			switch (Bits)
			{
			case 4: return ((ImageWidth / 2) + 3) & ~3;
			case 8: return (ImageWidth + 3) & ~3;
			case 16: return ImageWidth * 2;
			default: return ImageWidth * 3;
			}
		}

		UBOOL ValidateHeader(FOutputDevice* Out) override
		{
			// The reads below stay inside these first 54 bytes. Another kind of file fails here
			// without a warning, and the next reader gets its turn.
			if (FileSize <= 53 || FileData[0] != 'B' || FileData[1] != 'M') return 0;
			Header = FileData + 14;
			Offset = static_cast<INT>(Read32(FileData + 10));
			ImageWidth = static_cast<INT>(Read32(FileData + 18));
			ImageHeight = static_cast<INT>(Read32(FileData + 22));
			const INT Planes = Read16(FileData + 26);
			Bits = Read16(FileData + 28);
			Colours = static_cast<INT>(Read32(FileData + 46));
			// A negative side fails this test too, so a BMP stored top-down, with a negative
			// height, is refused.
			if (!IsPowerOfTwo(ImageWidth) || !IsPowerOfTwo(ImageHeight))
			{
				Warn(Out, TEXT("Texture dimensions are not powers of two"));
				return 0;
			}
			if (Read32(FileData + 30) != 0)
			{
				Warn(Out, TEXT("RLE compression of BMP images not supported"));
				return 0;
			}
			if (Planes != 1 || (Bits != 4 && Bits != 8 && Bits != 16 && Bits != 24))
			{
				if (Out) Out->Logf(NAME_Warning, TEXT("BMP uses an unsupported format (%i/%i)"), Planes, Bits);
				return 0;
			}
			TextureFormat = Bits == 4 ? TEXFMT_P4 : Bits == 8 ? TEXFMT_P8 : Bits == 16 ? TEXFMT_G16 : TEXFMT_RGBA8;
			// The side limit must hold before RowBytes multiplies, or a huge width would overflow
			// INT.
			if (!SidesFit(Out, ImageWidth, ImageHeight)) return 0;
			const SQWORD Pixels = SQWORD(RowBytes()) * ImageHeight;
			// The palette follows the 54 header bytes, four bytes an entry: 256 entries need a
			// file of at least 1078 bytes.
			const SQWORD Table = HasPalette() ? 54 + 4 * SQWORD(Entries()) : 0;
			if (Offset < 0 || Offset + Pixels > FileSize || Table > FileSize)
			{
				Warn(Out, ShortFile);
				return 0;
			}
			return 1;
		}

		// Palette entries to read from the file. A count of zero, or one past the full size, means
		// the full 16 or 256.
		INT Entries() const
		{
			const INT Full = Bits == 4 ? 16 : 256;
			return (Colours > 0 && Colours < Full) ? Colours : Full;
		}

		void Fill(UTexture* T, INT) override
		{
			const INT W = ImageWidth, H = ImageHeight;
			const INT Copied = Bits == 4 ? W / 2 : Bits == 8 ? W : Bits == 16 ? W * 2 : W * 4;
			if (!PrepareLevel(T, *this, W, H, SQWORD(Copied) * H)) return;
			BYTE* Level = &T->Mips(0).Data.Bytes(0);
			for (INT Row = 0; Row < H; ++Row)
			{
				const BYTE* Src = FileData + Offset + SQWORD(Row) * RowBytes();
				// BMP stores the bottom row first, so rows are written in reverse: with H = 4,
				// file row 0 lands in level row 3.
				BYTE* Dest = Level + SQWORD(H - 1 - Row) * Copied;
				if (Bits == 24)
					for (INT X = 0; X < W; ++X)
					{
						Dest[4 * X] = Src[3 * X];
						Dest[4 * X + 1] = Src[3 * X + 1];
						Dest[4 * X + 2] = Src[3 * X + 2];
						Dest[4 * X + 3] = 255;
					}
				else
				{
					std::memcpy(Dest, Src, Copied);
					// The left pixel goes to the low nibble.
					if (Bits == 4)
						for (INT i = 0; i < Copied; ++i) Dest[i] = static_cast<BYTE>((Dest[i] >> 4) | (Dest[i] << 4));
				}
			}
		}

		UBOOL HasPalette() override { return Bits == 4 || Bits == 8; }

		UBOOL FillPalette(UPalette* P) override
		{
			P->Colors.Empty();
			const INT Full = Bits == 4 ? 16 : 256, Read = Entries();
			const BYTE* Table = FileData + 54;
			UBOOL Alpha = 0;
			// If the fourth byte of every entry is zero, the palette is made opaque. A single
			// non-zero one makes that byte count as alpha for all entries, and the result tells
			// the caller so.
			for (INT i = 0; i < Read; ++i) Alpha |= Table[4 * i + 3] != 0;
			for (INT i = 0; i < Read; ++i) P->Colors.AddItem(FColor(Table[4 * i + 2], Table[4 * i + 1], Table[4 * i], Alpha ? Table[4 * i + 3] : 255));
			// A short table is padded with opaque black, so that every index a pixel can hold has
			// a colour.
			for (INT i = Read; i < Full; ++i) P->Colors.AddItem(FColor(0, 0, 0, 255));
			return Alpha;
		}
	};

	class FPcxReader : public FImageReader
	{
	public:
		using FImageReader::FImageReader;
		INT Planes = 0, BytesPerLine = 0;

		UBOOL ValidateHeader(FOutputDevice* Out) override
		{
			if (FileSize < 128 || FileData[0] != 10) return 0;
			Header = FileData;
			// The header stores inclusive edges, so one is added: 0 to 255 is 256 pixels wide.
			ImageWidth = INT(Read16(FileData + 8)) - INT(Read16(FileData + 4)) + 1;
			ImageHeight = INT(Read16(FileData + 10)) - INT(Read16(FileData + 6)) + 1;
			Planes = FileData[65];
			BytesPerLine = Read16(FileData + 66);
			if (!IsPowerOfTwo(ImageWidth) || !IsPowerOfTwo(ImageHeight))
			{
				Warn(Out, TEXT("Texture dimensions are not powers of two"));
				return 0;
			}
			if (FileData[3] != 8 || (Planes != 1 && Planes != 3))
			{
				if (Out) Out->Logf(NAME_Warning, TEXT("PCX uses an unsupported format (%i/%i)"), Planes, INT(FileData[3]));
				return 0;
			}
			TextureFormat = Planes == 1 ? TEXFMT_P8 : TEXFMT_RGBA8;
			if (!SidesFit(Out, ImageWidth, ImageHeight)) return 0;
			// The palette is the last 768 bytes of the file. FillPalette counts back from the end
			// and relies on this test.
			if (Planes == 1 && FileSize < 128 + 768)
			{
				Warn(Out, ShortFile);
				return 0;
			}
			return 1;
		}

		void Fill(UTexture* T, INT) override
		{
			const INT W = ImageWidth, H = ImageHeight;
			if (!PrepareLevel(T, *this, W, H, SQWORD(W) * H * (Planes == 1 ? 1 : 4))) return;
			BYTE* Level = &T->Mips(0).Data.Bytes(0);
			// Runs are read only from the pixel data; the file's end ends them.
			const BYTE* P = FileData + 128;
			const BYTE* End = FileData + FileSize;
			// Run state lives outside Next, so a run may cross from one row or plane into the
			// next. A byte of 192 or more holds a count in its low six bits and is followed by the
			// value: 0xC5 0x07 yields five 7s. When the data runs out, Next returns 0 and Fill
			// stops, leaving the rest of the level as it was.
			INT RunLeft = 0;
			BYTE RunValue = 0;
			auto Next = [&](BYTE& Value) -> UBOOL {
				// A loop, because a count of zero (0xC0) takes up its value byte and yields no
				// pixel.
				while (RunLeft == 0)
				{
					if (P >= End) return 0;
					const BYTE B = *P++;
					if (B < 192)
					{
						Value = B;
						return 1;
					}
					if (P >= End) return 0;
					RunLeft = B & 63;
					RunValue = *P++;
				}
				--RunLeft;
				Value = RunValue;
				return 1;
			};
			if (Planes == 1)
			{
				const SQWORD Bytes = SQWORD(W) * H;
				for (SQWORD i = 0; i < Bytes; ++i)
					if (!Next(Level[i])) return;
				return;
			}
			const INT PerPlane = W < BytesPerLine ? W : BytesPerLine;
			// A row stores its red, green and blue planes one after another, while a texel holds
			// blue first, so plane 0 goes to byte 2.
			static const INT PlaneByte[3] = {2, 1, 0};
			for (INT Y = 0; Y < H; ++Y)
				for (INT Plane = 0; Plane < 3; ++Plane)
					for (INT X = 0; X < PerPlane; ++X)
						if (!Next(Level[(SQWORD(Y) * W + X) * 4 + PlaneByte[Plane]])) return;
		}

		UBOOL HasPalette() override { return Planes == 1; }

		UBOOL FillPalette(UPalette* Pal) override
		{
			Pal->Colors.Empty();
			const BYTE* Table = FileData + FileSize - 768;
			for (INT i = 0; i < 256; ++i) Pal->Colors.AddItem(FColor(Table[3 * i], Table[3 * i + 1], Table[3 * i + 2], 255));
			return 0;
		}
	};

	// Takes uncompressed true-colour TGA (type 2) of 16 or 32 bits. The format has no signature at
	// its start, so the type byte does that work.
	class FTgaReader : public FImageReader
	{
	public:
		using FImageReader::FImageReader;
		INT Depth = 0;
		SQWORD Offset = 0;

		UBOOL ValidateHeader(FOutputDevice* Out) override
		{
			if (FileSize < 18 || FileData[2] != 2) return 0;
			Header = FileData;
			Depth = FileData[16];
			if (Depth != 32 && Depth != 16)
			{
				if (Out) Out->Logf(NAME_Warning, TEXT("TGA uses an unsupported bit-depth: %u"), DWORD(Depth));
				return 0;
			}
			ImageWidth = Read16(FileData + 12);
			ImageHeight = Read16(FileData + 14);
			TextureFormat = Depth == 32 ? TEXFMT_RGBA8 : TEXFMT_G16;
			// The pixels follow the 18-byte header, the ID field and the colour map, whose entries
			// take whole bytes: 15 bits take 2, 24 take 3.
			Offset = 18 + SQWORD(FileData[0]) + SQWORD(Read16(FileData + 5)) * ((FileData[7] + 4) / 8);
			if (!SidesFit(Out, ImageWidth, ImageHeight)) return 0;
			// Cannot be -1 here, since SidesFit has passed the same sides at four bytes a pixel.
			const SQWORD Bytes = PictureBytes(ImageWidth, ImageHeight, Depth / 4);
			if (Offset + Bytes > FileSize)
			{
				Warn(Out, ShortFile);
				return 0;
			}
			return 1;
		}

		void Fill(UTexture* T, INT) override
		{
			const INT W = ImageWidth, H = ImageHeight, Row = W * (Depth / 8);
			if (!PrepareLevel(T, *this, W, H, SQWORD(Row) * H)) return;
			BYTE* Level = &T->Mips(0).Data.Bytes(0);
			for (INT Y = 0; Y < H; ++Y) std::memcpy(Level + SQWORD(H - 1 - Y) * Row, FileData + Offset + SQWORD(Y) * Row, Row);
		}
	};

	class FDdsReader : public FImageReader
	{
	public:
		using FImageReader::FImageReader;
		DWORD SurfaceFlags = 0;
		INT VolumeDepth = 0, MipCount = 0;

		UBOOL ValidateHeader(FOutputDevice* Out) override
		{
			if (FileSize <= 127 || std::memcmp(FileData, "DDS ", 4) != 0) return 0;
			Header = FileData;
			const BYTE* FourCC = FileData + 84;
			if (FourCC[0] == 'D' && FourCC[1] == 'X' && FourCC[2] == 'T' && FourCC[3] != '1' && FourCC[3] != '3' && FourCC[3] != '5')
			{
				if (Out) Out->Logf(NAME_Warning, TEXT("DXT%c is not currently supported."), TCHAR(FourCC[3]));
				return 0;
			}
			SurfaceFlags = Read32(FileData + 8);
			ImageHeight = static_cast<INT>(Read32(FileData + 12));
			ImageWidth = static_cast<INT>(Read32(FileData + 16));
			VolumeDepth = static_cast<INT>(Read32(FileData + 24));
			MipCount = static_cast<INT>(Read32(FileData + 28));
			ChooseFormat();
			// Even a format nothing can draw sizes the texture before it is turned away.
			if (!SidesFit(Out, ImageWidth, ImageHeight)) return 0;
			// Accepted without a format: appImportTexture and FillUTexture look for TEXFMT_None
			// after the fill and report it.
			if (TextureFormat == TEXFMT_None) return 1;
			// The levels the fill will read must all lie in the file.
			if (NeededBytes() < 0 || 128 + NeededBytes() > FileSize)
			{
				Warn(Out, ShortFile);
				return 0;
			}
			return 1;
		}

		// The first match wins: the DXT code, then the volume flag, which gives RGBA8, then the
		// pixel flags. Masks must match exactly, so 16-bit colour with a red mask of 0x7C00 ends
		// as TEXFMT_None.
		void ChooseFormat()
		{
			const BYTE* FourCC = FileData + 84;
			const DWORD PixelFlags = Read32(FileData + 80), BitCount = Read32(FileData + 88);
			const DWORD R = Read32(FileData + 92), G = Read32(FileData + 96), B = Read32(FileData + 100);
			TextureFormat = TEXFMT_None;
			if (FourCC[0] == 'D' && FourCC[1] == 'X' && FourCC[2] == 'T')
				TextureFormat = FourCC[3] == '1' ? TEXFMT_DXT1 : FourCC[3] == '3' ? TEXFMT_DXT3 : FourCC[3] == '5' ? TEXFMT_DXT5 : TEXFMT_None;
			else if (SurfaceFlags & 0x800000) TextureFormat = TEXFMT_RGBA8;
			else if (PixelFlags & 0x40) TextureFormat = (BitCount == 16 && R == 0xF800 && G == 0x07E0 && B == 0x001F) ? TEXFMT_R5G6B5 : TEXFMT_None;
			else if (PixelFlags & 0x2) TextureFormat = BitCount == 8 ? TEXFMT_A8 : TEXFMT_None;
			else if (PixelFlags & 0x80000) TextureFormat = (BitCount == 16 && R == 0x00FF && G == 0xFF00) ? TEXFMT_V8U8 : TEXFMT_None;
		}

		SQWORD VolumeBytes() const
		{
			const SQWORD N = SQWORD(VolumeDepth) * ImageWidth * ImageHeight;
			return TextureFormat == TEXFMT_DXT1 ? N / 2 : TextureFormat == TEXFMT_RGBA8 ? N * 4 : N;
		}

		// Bytes of what the fill reads, or -1.
		SQWORD NeededBytes() const
		{
			if (IsVolumeFile())
			{
				if (VolumeDepth <= 0 || VolumeDepth > MAX_IMAGE_SIDE) return -1;
				// A block smaller than one level of its format could not be drawn.
				const SQWORD Bytes = VolumeBytes();
				return (Bytes > MAX_IMAGE_BYTES || Bytes < appTextureLevelBytes(TextureFormat, ImageWidth, ImageHeight)) ? -1 : Bytes;
			}
			SQWORD Total = 0;
			INT W = ImageWidth, H = ImageHeight;
			const INT Count = MipCount > 0 ? MipCount : 1;
			// Must step just as the loop in Fill does, since Fill copies without looking for the
			// file's end. Levels with a side under 4 are left out: 256 x 64 in DXT1 with 9
			// declared mips gives five levels, 256 x 64 down to 16 x 4, and 10912 bytes.
			for (INT k = 0; k < Count && W >= 4 && H >= 4; ++k)
			{
				Total += appTextureLevelBytes(TextureFormat, W, H);
				W = (W + 1) / 2;
				H = (H + 1) / 2;
			}
			return Total;
		}

		UBOOL IsVolumeFile() const { return (SurfaceFlags & 0x800000) != 0; }
		UBOOL IsVolume() override { return IsVolumeFile(); }

		void Fill(UTexture* T, INT) override
		{
			if (!KeepTexture)
			{
				T->Format = TextureFormat;
				if (!IsVolumeFile())
				{
					T->Init(ImageWidth, ImageHeight);
					T->PostLoad();
				}
				T->Mips.Empty();
			}
			const BYTE* Src = FileData + 128;
			if (IsVolumeFile())
			{
				UVolumeTexture* V = Cast<UVolumeTexture>(T);
				T->USize = ImageWidth;
				T->VSize = ImageHeight;
				if (V) V->Depth = VolumeDepth;
				const INT Bytes = static_cast<INT>(VolumeBytes());
				// The whole volume goes into one level: its bytes cover all slices, while its
				// sides are those of one slice.
				FMipmap& M = T->Mips(T->Mips.AddItem(FMipmap(appCeilLogTwo(ImageWidth), appCeilLogTwo(ImageHeight), Bytes)));
				M.USize = ImageWidth;
				M.VSize = ImageHeight;
				if (Bytes) std::memcpy(&M.Data.Bytes(0), Src, Bytes);
				return;
			}
			if (TextureFormat == TEXFMT_None) return;
			INT W = ImageWidth, H = ImageHeight;
			const INT Count = MipCount > 0 ? MipCount : 1;
			for (INT k = 0; k < Count && W >= 4 && H >= 4; ++k)
			{
				// Each level halves the sides, so the logs drop by one and are held at 0. For 256
				// x 64, level 3 has 5 and 3 bits.
				const INT UBits = T->USizeLog2 - k, VBits = T->VSizeLog2 - k;
				const INT Bytes = appTextureLevelBytes(TextureFormat, W, H);
				FMipmap& M = T->Mips(T->Mips.AddItem(FMipmap(static_cast<BYTE>(UBits > 0 ? UBits : 0), static_cast<BYTE>(VBits > 0 ? VBits : 0), Bytes)));
				M.USize = W;
				M.VSize = H;
				std::memcpy(&M.Data.Bytes(0), Src, Bytes);
				Src += Bytes;
				W = (W + 1) / 2;
				H = (H + 1) / 2;
			}
		}
	};

	template <class TReader> FImageReader* Try(const BYTE* Data, INT Size, FOutputDevice* Warn)
	{
		// The probe gives the warnings. The returned reader runs ValidateHeader again, silently,
		// because that call also sets the fields Fill needs.
		TReader Probe(Data, Size);
		if (!Probe.ValidateHeader(Warn)) return nullptr;
		TReader* Reader = new TReader(Data, Size);
		Reader->ValidateHeader(nullptr);
		return Reader;
	}

	// The frame number of a name ending in _A and two digits (either case of A), or -1.
	INT FrameNumber(const FString& Name, FString& Base)
	{
		// Wall_A07 gives base Wall_ and frame 7; the A is dropped, so callers add it back with two
		// digits. Base is left alone when the result is -1.
		const INT Len = Name.Len();
		if (Len < 4) return -1;
		const TCHAR* S = *Name;
		if (S[Len - 4] != '_' || (S[Len - 3] != 'A' && S[Len - 3] != 'a')) return -1;
		if (S[Len - 2] < '0' || S[Len - 2] > '9' || S[Len - 1] < '0' || S[Len - 1] > '9') return -1;
		Base = Name.Left(Len - 3);
		return (S[Len - 2] - '0') * 10 + (S[Len - 1] - '0');
	}
}

// A reader that refuses the data, even with a warning, passes it on to the next. The result is
// null if none accepts; otherwise the caller must delete it.
FImageReader* appSelectImageReader(const BYTE* Data, INT Size, FOutputDevice* Warn)
{
	if (!Data || Size <= 0) return nullptr;
	if (FImageReader* R = Try<FBmpReader>(Data, Size, Warn)) return R;
	if (FImageReader* R = Try<FPcxReader>(Data, Size, Warn)) return R;
	if (FImageReader* R = Try<FTgaReader>(Data, Size, Warn)) return R;
	return Try<FDdsReader>(Data, Size, Warn);
}

UTexture* appImportTexture(UClass* Class, UObject* Outer, FName Name, DWORD Flags, const BYTE* Data, INT Size,
	FOutputDevice* Warn)
{
	FImageReader* Reader = appSelectImageReader(Data, Size, Warn);
	if (!Reader)
	{
		if (Warn) Warn->Log(NAME_Warning, TEXT("Bad image format for texture import"));
		return nullptr;
	}
	UPalette* Palette = nullptr;
	if (Reader->HasPalette())
	{
		// The palette is read before the texture is made because alpha in it changes the flags the
		// texture is constructed with.
		Palette = ConstructObject<UPalette>(UPalette::StaticClass(), Outer, FName(NAME_None), 0x4);
		if (Palette && Reader->FillPalette(Palette)) Flags = (Flags & ~DWORD(0x2)) | 0x1000;
	}
	// A volume file overrides the class asked for. A null class, or one not derived from UTexture,
	// makes no texture.
	UClass* Made = Reader->IsVolume() ? UVolumeTexture::StaticClass() : Class;
	UTexture* Texture = (Made && (Made == UTexture::StaticClass() || Made->IsChildOf(UTexture::StaticClass())))
		? static_cast<UTexture*>(UObject::ConstructObject(Made, Outer, Name, Flags)) : nullptr;
	if (!Texture)
	{
		delete Palette;
		delete Reader;
		return nullptr;
	}
	if (Palette) Texture->Palette = Palette->ReplaceWithExisting();
	Reader->Fill(Texture, 0);
	delete Reader;
	// An unsupported DDS shows itself only after the fill. The texture goes before frames are
	// linked, so no neighbour's NextFrame is set to it.
	if (Texture->Format == TEXFMT_None)
	{
		delete Texture;
		if (Warn) Warn->Log(NAME_Warning, TEXT("DDS format not supported"));
		return nullptr;
	}

	FString Base;
	const INT Frame = FrameNumber(FString(*Name), Base);
	// Linking on both sides lets frames arrive in any order: Fire_A03 becomes the NextFrame of
	// Fire_A02 if that exists, and takes Fire_A04 as its own. Frame 0 has no predecessor, and 99
	// has no successor in two digits.
	if (Frame > 0)
	{
		const FString Previous = Base + FString::Printf(TEXT("A%02i"), Frame - 1);
		if (UTexture* P = FindObject<UTexture>(Outer, *Previous)) P->NextFrame = Texture;
	}
	if (Frame >= 0 && Frame < 99)
	{
		const FString Following = Base + FString::Printf(TEXT("A%02i"), Frame + 1);
		if (UTexture* N = FindObject<UTexture>(Outer, *Following)) Texture->NextFrame = N;
	}
	return Texture;
}

void UTextureFactory::StaticConstructor()
{
	SupportedClass = UTexture::StaticClass();
	Formats.AddItem(FString(TEXT("bmp;Bitmap files;pcx;PC Painbrush files")));
	FactoryFlags &= ~FACTORY_CreatesNew;
}

UObject* UTextureFactory::FactoryCreateBinary(UClass* Class, UObject* InOuter, FName InName, DWORD InFlags, UObject*,
	const TCHAR*, const BYTE*& Buffer, const BYTE* BufferEnd, FUserFeedback* Warn)
{
	if (!Buffer || BufferEnd < Buffer) return nullptr;
	const SQWORD Size = BufferEnd - Buffer;
	// Readers hold the file size as an INT, so a larger buffer is refused before the cast.
	if (Size > 0x7FFFFFFF) return nullptr;
	return appImportTexture(Class, InOuter, InName, InFlags, Buffer, static_cast<INT>(Size), Warn);
}

// Works on a texture the caller owns, so a failure does not delete it. A paletted file brings a
// warning: its pixels are filled in, but its colours are not read. Bytes must outlive the Fill
// call, which copies from it.
UBOOL UTextureFactory::FillUTexture(UTexture* Texture, INT Ignored, const TCHAR* Filename, FOutputDevice* Warn)
{
	TArray<BYTE> Bytes;
	if (!Texture || !appLoadFileToArray(Bytes, Filename))
	{
		if (Warn) Warn->Logf(NAME_Warning, TEXT("Can't find file '%s' for import"), Filename ? Filename : TEXT(""));
		return 0;
	}
	FImageReader* Reader = appSelectImageReader(Bytes.Num() ? &Bytes(0) : nullptr, Bytes.Num(), Warn);
	if (!Reader)
	{
		if (Warn) Warn->Log(NAME_Warning, TEXT("Bad image format for texture import"));
		return 0;
	}
	if (Reader->HasPalette() && Warn) Warn->Log(NAME_Warning, TEXT("UTextureFactory::FillUTexture dont support palette for DDS"));
	Reader->Fill(Texture, Ignored);
	delete Reader;
	if (Texture->Format == TEXFMT_None)
	{
		if (Warn) Warn->Log(NAME_Warning, TEXT("DDS format not supported"));
		return 0;
	}
	Texture->TextureFlags |= TF_Changed;
	return 1;
}
