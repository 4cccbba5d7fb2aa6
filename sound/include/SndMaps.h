// Sound maps: a project's events and resources delivered per level from the
// maps files ("MAPS.SM0" and, localised, "MAPS.LM0"), the map fix "Fix" that
// stays loaded beside the current map, and the sub-maps whose sample data
// (sub-blocks) is read only while they are loaded.
#pragma once

#include "sound/SndEvent.h"
#include "sound/SndResource.h"

#include <cstdint>

constexpr uint32_t SND_C_MAPS_HEADER = 12;
constexpr uint32_t SND_C_MAP_DESCRIPTOR = 52;
constexpr uint32_t SND_C_MAP_BLOCK_HEADER = 36;
constexpr uint32_t SND_C_RESOURCE_RECORD = 96;
constexpr uint32_t SND_C_SUBMAP_RECORD = 20;
constexpr uint32_t SND_C_RESOURCE_REFERENCE = 8;
constexpr uint32_t SND_C_SUBBLOCK_DESCRIPTOR = 16;
constexpr int32_t SND_C_SUBMAP_FIX = -1;
constexpr int32_t SND_C_NO_MAP = -2;

// A sub-block in memory: its kind and buffer.
struct SndLoadedSubBlock
{
	int32_t Kind;
	uint8_t* Buffer;
};

// One part (standard or localised) of a loaded map.
struct SndMapPart
{
	int32_t MapId;
	int32_t CurrentSubMap;
	uint32_t SubMapFixLoaded;
	uint8_t* Block;
	uint32_t BlockSize;
	SndEvent* Events;
	uint32_t EventCount;
	SndBankSample* Resources; // the block's resource records, decoded
	SndResource* Loaded; // one loaded-resource entry per record
	uint32_t ResourceCount;
	const uint8_t* SubMaps;
	uint32_t SubMapCount;
	const uint8_t* Extra;
	uint32_t ExtraSize;
	SndLoadedSubBlock* FixBlocks;
	uint32_t FixBlockCount;
	SndLoadedSubBlock* CurrentBlocks;
	uint32_t CurrentBlockCount;
};

constexpr int32_t SND_C_PART_STANDARD = 0;
constexpr int32_t SND_C_PART_LOCALISED = 1;

struct SndMapState
{
	SndMapPart Parts[2];
	uint32_t Loaded;
	char Name[33];
};

bool SND_fn_bLoadMap(const char* Name);
bool SND_fn_bUnloadCurrentMap();
bool SND_fn_bChangeSubMap(int32_t SubMapId);

// What the project uses of the module.
void SND_fn_vStartMaps();
bool SND_fn_bIsMapsStarted();
bool SND_fn_bUnloadAllMaps();
void SND_fn_vReloadMapsForLanguage();
// The map fix's state (Fix) or the current map's.
const SndMapState& SND_fn_stGetMapState(bool Fix);
