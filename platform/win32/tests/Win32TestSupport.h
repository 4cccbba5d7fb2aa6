// Small helpers shared by the Win32 layer's tests: a private temporary folder
// and whole-file reads and writes through the host's own streams.
#pragma once

#include "platform/win32/Win32Layer.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace win32test
{
	// A fresh folder under the system's temporary folder, removed again at the
	// end even when a test took its write bits away.
	struct TempFolder
	{
		std::string Path;
		TempFolder() { char P[] = "/tmp/gh3platXXXXXX"; Path = mkdtemp(P); }
		~TempFolder()
		{
			std::error_code E;
			std::filesystem::permissions(Path, std::filesystem::perms::owner_all, E);
			std::filesystem::remove_all(Path, E);
		}
		TempFolder(const TempFolder&) = delete;
		TempFolder& operator=(const TempFolder&) = delete;
		std::u16string Wide(const std::string& Name) const { return plat::FromUtf8((Path + "/" + Name).c_str()); }
		std::string operator/(const std::string& Name) const { return Path + "/" + Name; }
	};

	inline void WriteBytes(const std::string& Path, const std::string& Bytes)
	{
		std::ofstream Out(Path, std::ios::binary);
		Out << Bytes;
	}

	inline std::string ReadBytes(const std::string& Path)
	{
		std::ifstream In(Path, std::ios::binary);
		return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
	}
}
