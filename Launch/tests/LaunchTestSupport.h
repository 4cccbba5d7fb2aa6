// Small helpers for launcher tests: a private temporary folder with the XDG
// folders pointed into it, files written into it, and a BMP writer.
#pragma once

#include "core/Base/CoreTypes.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace launchtest
{
	// Widens each byte to one UTF-16 unit, which is right for ASCII text only.
	inline std::u16string Wide(const std::string& S) { return std::u16string(S.begin(), S.end()); }

	// The environment belongs to the whole process, so only one of these should live at a time.
	// The destructor unsets the variables and does not bring back earlier values.
	class ScopedDataFolders
	{
	public:
		ScopedDataFolders()
		{
			// mkdtemp writes the chosen name over the X's, so this must be a writable array and
			// not a pointer to a literal.
			char Pattern[] = "/tmp/gh3launchXXXXXX";
			Root = mkdtemp(Pattern);
			// Only the paths are set; the subfolders are not created here.
			setenv("XDG_DATA_HOME", (Root + "/data").c_str(), 1);
			setenv("XDG_STATE_HOME", (Root + "/state").c_str(), 1);
			setenv("XDG_DOCUMENTS_DIR", (Root + "/docs").c_str(), 1);
		}
		~ScopedDataFolders()
		{
			unsetenv("XDG_DATA_HOME");
			unsetenv("XDG_STATE_HOME");
			unsetenv("XDG_DOCUMENTS_DIR");
			// With an error code a failed removal is ignored instead of throwing out of the
			// destructor.
			std::error_code E;
			std::filesystem::remove_all(Root, E);
		}
		std::string Root;
	};

	// Makes the parent folders first, since ofstream creates none. An existing file is replaced.
	inline void WriteBytes(const std::string& Path, const std::vector<uint8_t>& Bytes)
	{
		std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
		std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
	}

	// Low byte first: 0x1234 is stored as 34 12. The buffer must already reach past the last byte
	// written, as nothing grows it.
	inline void Put16(std::vector<uint8_t>& B, size_t At, uint32_t V) { B[At] = V & 0xFF; B[At + 1] = (V >> 8) & 0xFF; }
	inline void Put32(std::vector<uint8_t>& B, size_t At, uint32_t V) { for (int i = 0; i < 4; ++i) B[At + i] = (V >> (8 * i)) & 0xFF; }

	// An uncompressed BMP; Pixel(x, y) gives 0xRRGGBB (or the palette index for <= 8 bits),
	// y counted from the top. Height below 0 writes a top-down file.
	template <typename F>
	std::vector<uint8_t> MakeBmp(int Width, int Height, int Bits, F Pixel, int PaletteSize = 0)
	{
		const int Rows = Height < 0 ? -Height : Height;
		// Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31)
		// / 32 = 3 words, so 12 bytes.
		const size_t Stride = ((static_cast<size_t>(Width) * Bits + 31) / 32) * 4;
		const size_t PaletteBytes = static_cast<size_t>(PaletteSize) * 4;
		const size_t Offset = 54 + PaletteBytes;
		// The zero fill matters: header fields not written below, the row padding and the fourth
		// byte of 32-bit pixels stay 0, and packed pixels are merged with OR.
		std::vector<uint8_t> B(Offset + Stride * Rows, 0);
		B[0] = 'B';
		B[1] = 'M';
		Put32(B, 2, static_cast<uint32_t>(B.size()));
		Put32(B, 10, static_cast<uint32_t>(Offset));
		Put32(B, 14, 40);
		Put32(B, 18, static_cast<uint32_t>(Width));
		Put32(B, 22, static_cast<uint32_t>(Height));
		Put16(B, 26, 1);
		Put16(B, 28, static_cast<uint32_t>(Bits));
		Put32(B, 46, static_cast<uint32_t>(PaletteSize));
		for (int i = 0; i < PaletteSize; ++i)
		{
			// Palette entry i is grey level i * 16.
			B[54 + i * 4] = B[54 + i * 4 + 1] = B[54 + i * 4 + 2] = static_cast<uint8_t>(i * 16);
		}
		for (int y = 0; y < Rows; ++y)
		{
			// Bottom-up files store the last row first: with 4 rows, y = 0 goes to file row 3.
			const int FileRow = Height < 0 ? y : Rows - 1 - y;
			uint8_t* Row = B.data() + Offset + Stride * FileRow;
			for (int x = 0; x < Width; ++x)
			{
				const uint32_t V = Pixel(x, y);
				if (Bits == 24 || Bits == 32)
				{
					const int Size = Bits / 8;
					// Stored as blue, green, red: 0x112233 becomes 33 22 11.
					Row[x * Size] = V & 0xFF;
					Row[x * Size + 1] = (V >> 8) & 0xFF;
					Row[x * Size + 2] = (V >> 16) & 0xFF;
				}
				else
				{
					// The leftmost pixel takes the highest bits: at 4 bits x = 0 shifts by 4 and x
					// = 1 by 0. Pixel must return a value that fits in Bits, or it spills into its
					// neighbour.
					const int PerByte = 8 / Bits;
					const int Shift = 8 - Bits * (x % PerByte + 1);
					Row[x / PerByte] |= static_cast<uint8_t>(V << Shift);
				}
			}
		}
		return B;
	}
}
