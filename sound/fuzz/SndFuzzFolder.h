// A data folder of the fuzz targets: the engine's master directory, made once
// per process, into which each input is written as the file under test.
#pragma once

#include "sound/SndDataWriter.h"
#include "sound/SndDirectories.h"

#include <cstdlib>
#include <string>
#include <vector>

inline const std::string& SndFuzzFolder()
{
	static const std::string Folder = [] {
		char Template[] = "/tmp/sndfuzzXXXXXX";
		const char* Made = mkdtemp(Template);
		return std::string(Made ? Made : "/tmp") + "/";
	}();
	return Folder;
}

inline void SndFuzzWrite(const char* Name, const uint8_t* Data, size_t Size)
{
	SND_fn_bWriteDataFile((SndFuzzFolder() + Name).c_str(), std::vector<uint8_t>(Data, Data + Size));
}
