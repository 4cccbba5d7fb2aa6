// Writes the smallest sound data this engine reads: a binary project with its
// SndToc, and a maps file whose maps hold play events over 16-bit PCM samples
// kept in each map's sub-map fix. The content tool, the tests and the fuzz
// seeds make their data with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SndWriterSample
{
	uint32_t Rate;
	uint32_t Channels;
	uint32_t Looping;
	std::vector<int16_t> Frames; // interleaved
};

// One play event of a map over the sample of the same index.
struct SndWriterEvent
{
	uint32_t KeptUpdated = 1;
	uint32_t PositionalPan = 1;
	uint32_t DopplerAllowed = 1;
	uint32_t FadeOutAllowed = 1;
	int32_t PitchVariation = 0; // 16.16
};

struct SndWriterMap
{
	std::string Name;
	bool Fix = false;
	int32_t MapId = 0;
	std::vector<SndWriterSample> Samples;
	std::vector<SndWriterEvent> Events;
};

// The editor id of the map's record at an index (bit 31 for the map fix).
uint32_t SND_fn_ulWriterEditorId(bool Fix, uint32_t Index);

// A play event's stored record (104 bytes) over a resource.
void SND_fn_vWriterPlayEvent(uint8_t* Record, uint32_t EventId, uint32_t ResourceId, const SndWriterEvent& Event);
// The stored form of a 16-bit PCM sample whose data is DataSize bytes.
struct SndBankSample;
SndBankSample SND_fn_stWriterSampleRecord(uint32_t EditorId, const SndWriterSample& Sample, uint32_t DataSize);

// A project of the MAP load mode with a default roll-off of the given saturation distance.
std::vector<uint8_t> SND_fn_aBuildProjectFile(float SaturationDistance, const std::vector<std::string>& KnownFiles);
std::vector<uint8_t> SND_fn_aBuildMapsFile(const std::vector<SndWriterMap>& Maps);
bool SND_fn_bWriteDataFile(const char* Path, const std::vector<uint8_t>& Bytes);
