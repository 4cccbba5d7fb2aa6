// Writes the smallest sound data this engine reads: a binary project with its
// SndToc, and a maps file whose maps hold play events over 16-bit PCM samples
// kept in each map's sub-map fix, and over composite resources kept in the
// map's extra data. The content tool, the tests and the fuzz seeds make their
// data with it.
#pragma once

#include "sound/SndMaps.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SndWriterSample
{
	uint32_t Rate;
	uint32_t Channels;
	uint32_t Looping;
	std::vector<int16_t> Frames; // interleaved
	// 0: the renderer plays it itself, in a buffer of its own (the sub-block of
	// kind 0); 1: mixed by the tool layer (kind 1).
	uint32_t ToolMixing = 1;
	// Ogg Vorbis bytes kept in place of Frames, EncodedFrames long; the tool
	// layer decodes them as it mixes, so such a sample is always tool-mixed.
	std::vector<uint8_t> Encoded = {};
	uint32_t EncodedFrames = 0;
};

// One play event of a map, over the resource of the same index unless it names another.
struct SndWriterEvent
{
	uint32_t KeptUpdated = 1;
	uint32_t PositionalPan = 1;
	uint32_t DopplerAllowed = 1;
	uint32_t FadeOutAllowed = 1;
	int32_t PitchVariation = 0; // 16.16
	// An object's voices of such events share one instance (a theme's: one theme channel).
	uint32_t InstanceCounting = 0;
	int32_t Resource = -1; // the index of the map's resource it plays; -1 for the event's own index
	// Its resource is a synth, played by the excitation of each request.
	uint32_t Synthesis = 0;
};

struct SndWriterMap
{
	std::string Name;
	bool Fix = false;
	int32_t MapId = 0;
	std::vector<SndWriterSample> Samples;
	std::vector<SndWriterEvent> Events;
	// Composite forms after the samples: their editor ids follow the samples'
	// (see SND_fn_ulWriterEditorId), their element offsets count from Extra.
	std::vector<std::array<uint8_t, SND_C_RESOURCE_RECORD>> Composites = {};
	std::vector<uint8_t> Extra = {};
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
