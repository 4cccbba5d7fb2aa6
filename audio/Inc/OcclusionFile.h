// The occlusion file of a map ("<map>_sound.occ", little-endian): one record
// per acoustic zone {int32 name length n, n 16-bit characters, int32 size s,
// s bytes of zone data}, the separator 0xB00BB00B, then one record per
// dynamic occluder {int32 n, n characters, int32 occluder id} to the end.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"

#include <cstdint>
#include <vector>

constexpr uint32_t OCCLUSION_SEPARATOR = 0xB00BB00Bu;
// No zone or occluder name is longer; a longer count is damage.
constexpr int32_t OCCLUSION_MAX_NAME = 1024;

struct FOcclusionZoneRecord
{
	FString Name;
	std::vector<uint8_t> Data;
};

struct FOcclusionOccluderRecord
{
	FString Name;
	int32_t Id = 0;
};

struct FOcclusionFile
{
	std::vector<FOcclusionZoneRecord> Zones;
	std::vector<FOcclusionOccluderRecord> Occluders;
	// The zone section ended with the separator (a damaged record ends it too, without one).
	bool SawSeparator = false;
	// Why reading stopped before the end of the file; empty when it did not.
	FString Fault;
};

// Reads every record that lies wholly inside the bytes: a negative or overlong
// count, or one that runs past the end, ends its section and is reported in
// Fault; what was read before it is kept.
FOcclusionFile appReadOcclusionFile(const uint8_t* Bytes, size_t Size);
std::vector<uint8_t> appWriteOcclusionFile(const FOcclusionFile& File);
// "<map file name without its four-character extension>_sound.occ".
FString appOcclusionFileName(const FString& MapFileName);
