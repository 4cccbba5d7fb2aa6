// Reading and writing 32-bit pictures for the reference-image comparisons.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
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

	// Every channel of the two 0xAARRGGBB pixels within Tolerance.
	inline bool Near(uint32_t A, uint32_t B, int Tolerance)
	{
		for (int Shift = 0; Shift < 32; Shift += 8)
			if (std::abs(int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF)) > Tolerance)
				return false;
		return true;
	}

	// Compares a picture with the reference Name.png in Folder: at most 0.5 % of
	// the pixels may be off by more than 3 in a channel. Empty when it matches;
	// otherwise why, with the actual picture and the difference written to the
	// temporary folder. GH_D3D9_WRITE_REFERENCE rewrites the reference first.
	inline std::string CompareWithReference(const std::string& Folder, const std::string& Name, uint32_t Width, uint32_t Height,
		const std::vector<uint32_t>& Pixels)
	{
		const std::string Reference = Folder + "/" + Name + ".png";
		if (std::getenv("GH_D3D9_WRITE_REFERENCE") && !WritePng(Reference, Width, Height, Pixels))
			return "cannot write " + Reference;
		uint32_t W = 0, H = 0;
		std::vector<uint32_t> Expected;
		if (!ReadPng(Reference, W, H, Expected)) return "cannot read " + Reference;
		if (W != Width || H != Height || Pixels.size() != Expected.size()) return Reference + " has another size";
		size_t Off = 0;
		std::vector<uint32_t> Difference(Pixels.size(), 0xFF000000);
		for (size_t I = 0; I < Pixels.size(); ++I)
			if (!Near(Pixels[I], Expected[I], 3))
			{
				++Off;
				Difference[I] = 0xFFFF00FF;
			}
		if (Off * 200 <= Pixels.size()) return std::string();
		const std::filesystem::path Temp = std::filesystem::temp_directory_path();
		const std::string Out = (Temp / (Name + "-difference.png")).string();
		WritePng(Out, Width, Height, Difference);
		WritePng((Temp / (Name + "-actual.png")).string(), Width, Height, Pixels);
		return std::to_string(Off) + " pixels differ; difference written to " + Out;
	}
}
