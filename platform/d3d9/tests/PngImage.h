// Reading and writing 32-bit pictures for the reference-image comparisons.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace d3d9::test
{
	// Pixels are 0xAARRGGBB, top row first.
	inline bool WritePng(const std::string& Path, uint32_t Width, uint32_t Height, const std::vector<uint32_t>& Pixels)
	{
		png_image Image{};
		Image.version = PNG_IMAGE_VERSION;
		Image.width = Width;
		Image.height = Height;
		Image.format = PNG_FORMAT_BGRA;
		return png_image_write_to_file(&Image, Path.c_str(), 0, Pixels.data(), 0, nullptr) != 0;
	}

	inline bool ReadPng(const std::string& Path, uint32_t& Width, uint32_t& Height, std::vector<uint32_t>& Pixels)
	{
		png_image Image{};
		Image.version = PNG_IMAGE_VERSION;
		if (!png_image_begin_read_from_file(&Image, Path.c_str()))
			return false;
		Image.format = PNG_FORMAT_BGRA;
		Width = Image.width;
		Height = Image.height;
		Pixels.assign(size_t(Width) * Height, 0);
		return png_image_finish_read(&Image, nullptr, Pixels.data(), 0, nullptr) != 0;
	}
}
