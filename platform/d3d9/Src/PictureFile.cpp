/*
 * Decodes a TGA or BMP held in memory into a Picture of 4 bytes per texel, top row first, keeping
 * the colour bytes in the file's order. ReadPicture chooses the reader from the first two bytes.
 * Both readers check the header against the bytes at hand before allocating, then walk the picture
 * in output order and store each texel through PutTexel.
 */
#include "platform/d3d9/PictureFile.h"
#include "ReaderError.h"

#include <cstring>

namespace d3d9
{
	namespace
	{

		// Builds little-endian values byte by byte, so neither host order nor alignment matters;
		// callers check the bounds first.
		uint32_t Read16(const uint8_t* At) { return uint32_t(At[0]) | (uint32_t(At[1]) << 8); }
		uint32_t Read32(const uint8_t* At) { return Read16(At) | (Read16(At + 2) << 16); }

		bool SizeOk(uint32_t Width, uint32_t Height)
		{
			return Width >= 1 && Height >= 1 && Width <= PictureMaxSide && Height <= PictureMaxSide;
		}

		// A grey texel fills all three colours, and depths without alpha become opaque.
		void PutTexel(Picture& Out, size_t Index, const uint8_t* Texel, uint32_t Bytes)
		{
			uint8_t* To = &Out.Pixels[Index * 4];
			if (Bytes == 1)
				To[0] = To[1] = To[2] = Texel[0], To[3] = 0xFF;
			else
			{
				To[0] = Texel[0];
				To[1] = Texel[1];
				To[2] = Texel[2];
				To[3] = Bytes == 4 ? Texel[3] : 0xFF;
			}
		}

		// The most texels one run packet stands for.
		constexpr size_t RunMax = 128;

		bool ReadTarga(const uint8_t* Data, size_t Size, Picture& Out, std::string* Error)
		{
			if (Size < 18)
				return ReaderFail(Error, "TGA header truncated");
			uint32_t IdLength = Data[0], ColourMapType = Data[1], Type = Data[2];
			uint32_t MapLength = Read16(Data + 5), MapEntryBits = Data[7];
			uint32_t Width = Read16(Data + 12), Height = Read16(Data + 14), Bits = Data[16], Descriptor = Data[17];
			bool Gray = Type == 3 || Type == 11;
			bool Rle = Type == 10 || Type == 11;
			if (Type != 2 && Type != 3 && Type != 10 && Type != 11)
				return ReaderFail(Error, "TGA image type not supported");
			if (!SizeOk(Width, Height))
				return ReaderFail(Error, "TGA size out of range");
			if ((Gray && Bits != 8) || (!Gray && Bits != 24 && Bits != 32))
				return ReaderFail(Error, "TGA pixel depth not supported");
			// Texels follow the 18-byte header, the id and any colour map, which is skipped: an id
			// of 10 and 256 entries of 24 bits put them at 18 + 10 + 768 = 796.
			size_t At = 18 + size_t(IdLength);
			if (ColourMapType == 1)
				At += size_t(MapLength) * ((MapEntryBits + 7) / 8);
			else if (ColourMapType != 0)
				return ReaderFail(Error, "TGA colour map type not supported");
			if (At > Size)
				return ReaderFail(Error, "TGA header runs past the file");
			uint32_t Bytes = Bits / 8;
			size_t Count = size_t(Width) * Height;
			// The header's size is believed only as far as the bytes left can hold
			// it, before anything is allocated: a raw body holds one texel in Bytes
			// bytes, a run body at most RunMax texels in each packet of 1 + Bytes.
			const size_t Left = Size - At;
			if (!Rle && Left / Bytes < Count)
				return ReaderFail(Error, "TGA pixels truncated");
			// 300 texels of 3 bytes need at least 3 packets, so 12 bytes. This is only a lower
			// bound, hence the checks in each packet below.
			if (Rle && Left / (1 + Bytes) < (Count + RunMax - 1) / RunMax)
				return ReaderFail(Error, "TGA run truncated");
			Out.Width = Width;
			Out.Height = Height;
			Out.Pixels.assign(Count * 4, 0);
			std::vector<uint8_t> Stored(Count * Bytes);
			if (!Rle)
				std::memcpy(Stored.data(), Data + At, Stored.size());
			else
			{
				size_t Written = 0;
				while (Written < Count)
				{
					if (At >= Size)
						return ReaderFail(Error, "TGA run truncated");
					uint32_t Header = Data[At++];
					// The low seven bits hold the length less one and the top bit marks a repeat:
					// 0x83 is one stored texel used 4 times, 0x03 is 4 texels in a row.
					size_t Run = (Header & 0x7F) + 1;
					if (Run > Count - Written)
						return ReaderFail(Error, "TGA run past the picture");
					if (Header & 0x80)
					{
						if (Size - At < Bytes)
							return ReaderFail(Error, "TGA run truncated");
						for (size_t I = 0; I < Run; ++I)
							std::memcpy(&Stored[(Written + I) * Bytes], Data + At, Bytes);
						At += Bytes;
					}
					else
					{
						if ((Size - At) / Bytes < Run)
							return ReaderFail(Error, "TGA run truncated");
						std::memcpy(&Stored[Written * Bytes], Data + At, Run * Bytes);
						At += Run * Bytes;
					}
					Written += Run;
				}
			}
			bool TopFirst = (Descriptor & 0x20) != 0;
			bool RightFirst = (Descriptor & 0x10) != 0;
			for (uint32_t Y = 0; Y < Height; ++Y)
				for (uint32_t X = 0; X < Width; ++X)
				{
					// Output is top row first, so a bottom-first file is read from its last row:
					// with Height 4, row 0 comes from stored row 3.
					uint32_t SourceY = TopFirst ? Y : Height - 1 - Y;
					uint32_t SourceX = RightFirst ? Width - 1 - X : X;
					PutTexel(Out, size_t(Y) * Width + X, &Stored[(size_t(SourceY) * Width + SourceX) * Bytes], Bytes);
				}
			return true;
		}

		bool ReadBitmap(const uint8_t* Data, size_t Size, Picture& Out, std::string* Error)
		{
			// 14 bytes of file header and 40 of info header; this also keeps Size - 14 below from
			// wrapping.
			if (Size < 54)
				return ReaderFail(Error, "BMP header truncated");
			uint32_t PixelOffset = Read32(Data + 10);
			uint32_t HeaderSize = Read32(Data + 14);
			int32_t Width = int32_t(Read32(Data + 18));
			int32_t Height = int32_t(Read32(Data + 22));
			uint32_t Bits = Read16(Data + 28);
			uint32_t Compression = Read32(Data + 30);
			if (HeaderSize < 40 || HeaderSize > Size - 14)
				return ReaderFail(Error, "BMP info header size out of range");
			if (Bits != 24 && Bits != 32)
				return ReaderFail(Error, "BMP pixel depth not supported");
			if (Compression != 0 && !(Compression == 3 && Bits == 32))
				return ReaderFail(Error, "BMP compression not supported");
			bool TopFirst = Height < 0;
			// Refused before the negation below, which would overflow for this value.
			if (Height == INT32_MIN)
				return ReaderFail(Error, "BMP size out of range");
			uint32_t H = uint32_t(TopFirst ? -Height : Height);
			if (Width <= 0 || !SizeOk(uint32_t(Width), H))
				return ReaderFail(Error, "BMP size out of range");
			uint32_t W = uint32_t(Width);
			uint32_t Bytes = Bits / 8;
			// Rows are padded to 4 bytes: 5 texels of 3 bytes take 15, stored as 16.
			size_t RowBytes = (size_t(W) * Bytes + 3) & ~size_t(3);
			if (PixelOffset > Size || (Size - PixelOffset) / RowBytes < H)
				return ReaderFail(Error, "BMP pixels truncated");
			Out.Width = W;
			Out.Height = H;
			Out.Pixels.assign(size_t(W) * H * 4, 0);
			for (uint32_t Y = 0; Y < H; ++Y)
			{
				const uint8_t* Row = Data + PixelOffset + RowBytes * (TopFirst ? Y : H - 1 - Y);
				for (uint32_t X = 0; X < W; ++X)
				{
					uint8_t Texel[4] = { Row[X * Bytes], Row[X * Bytes + 1], Row[X * Bytes + 2], 0xFF };
					// 32-bit pictures of this kind carry no meaningful alpha.
					PutTexel(Out, size_t(Y) * W + X, Texel, 4);
				}
			}
			return true;
		}
	}

	bool ReadPicture(const uint8_t* Data, size_t Size, Picture& Out, std::string* Error)
	{
		// Cleared first so an early failure does not leave the previous picture.
		Out = Picture{};
		if (!Data)
			return ReaderFail(Error, "no data");
		// TGA has no leading signature, so it takes whatever is left. Nothing is lost: a TGA
		// starting with these bytes would have colour map type 77, which ReadTarga refuses.
		if (Size >= 2 && Data[0] == 'B' && Data[1] == 'M')
			return ReadBitmap(Data, Size, Out, Error);
		return ReadTarga(Data, Size, Out, Error);
	}
}
