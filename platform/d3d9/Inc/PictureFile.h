// Reading TGA and BMP pictures into 32-bit BGRA pixels, top row first.
// Every size and offset in the file is checked before use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace d3d9
{
	struct Picture
	{
		uint32_t Width = 0;
		uint32_t Height = 0;
		// Width * Height * 4 bytes: blue, green, red, alpha.
		std::vector<uint8_t> Pixels;
	};

	// Largest width or height accepted.
	constexpr uint32_t PictureMaxSide = 8192;

	bool ReadPicture(const uint8_t* Data, size_t Size, Picture& Out, std::string* Error);
}
