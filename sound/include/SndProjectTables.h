// What the tool layer keeps of the loaded project: its parameters, default
// fades and the copied tables (reverb effects, occlusion materials, channels,
// sound textures, banks). Each setter frees the previous copy; null or 0 rows empties it.
#pragma once

#include "sound/SndTypes.h"

#include <cstdint>

constexpr uint32_t SND_C_REVERB_ROW = 236;
constexpr uint32_t SND_C_OCCLUSION_ROW = 24;
constexpr uint32_t SND_C_CHANNEL_ROW = 260;
constexpr uint32_t SND_C_TEXTURE_ROW = 20;
constexpr uint32_t SND_C_BANK_ROW = 48;
constexpr int32_t SND_C_DEFAULT_FADES = 6;

// Default fades by role.
constexpr int32_t SND_C_FADE_RESOURCE_IN = 0;
constexpr int32_t SND_C_FADE_RESOURCE_OUT = 1;
constexpr int32_t SND_C_FADE_EVENT_IN = 3;
constexpr int32_t SND_C_FADE_EVENT_OUT = 4;
constexpr int32_t SND_C_FADE_VOLUME_CHANGE = 5;

void SND_fn_vSetProjectParameter(int32_t Index, uint32_t Value); // P0 to P8
uint32_t SND_fn_ulGetProjectParameter(int32_t Index);
void SND_fn_vSetObstructionFactor(float Factor);
float SND_fn_fGetObstructionFactor();
void SND_fn_vSetDefaultFade(int32_t Index, SndReal Duration, int32_t Curve);
SndReal SND_fn_rGetDefaultFadeDuration(int32_t Index);
int32_t SND_fn_lGetDefaultFadeCurve(int32_t Index);

bool SND_fn_bSetReverbTable(const uint8_t* Rows, uint32_t Count);
bool SND_fn_bSetOcclusionMaterialTable(const uint8_t* Rows, uint32_t Count);
// An occlusion material row as the project gives it.
struct SndOcclusionMaterialRow
{
	uint32_t Id;
	int32_t Occlusion; // mB, for hardware occlusion
	float LFRatio, RoomRatio, DirectRatio;
	float Attenuation; // dB per unit of amount, for software occlusion
};
static_assert(sizeof(SndOcclusionMaterialRow) == SND_C_OCCLUSION_ROW);
// The row of that id; false when the project has none.
bool SND_fn_bFindOcclusionMaterial(uint32_t Id, SndOcclusionMaterialRow* Out);
bool SND_fn_bSetChannelTable(const uint8_t* Rows, uint32_t Count);
// A multitrack channel's table: one level (16.16 dB) per track index, kept by
// the sound manager for the multitrack voices on that channel.
struct SndChannelTable
{
	SndReal* Levels;
	uint32_t Count;
};
// The table of a channel id of the project's channel list, null when the list has no such id.
SndChannelTable* SND_fn_pGetMTTChannel(uint32_t Channel);
bool SND_fn_bSetSoundTextureTable(const uint8_t* Rows, uint32_t Count);
bool SND_fn_bSetBankTable(const uint8_t* Rows, uint32_t Count);
uint32_t SND_fn_ulGetTableRows(uint32_t RowSize);
// The rows of the table of that row size, null when empty.
const uint8_t* SND_fn_pGetTableRowData(uint32_t RowSize);

// Whether the reverb table has the effect; 0 (none) is always known.
bool SND_fn_bHasReverbEffect(uint32_t Id);
// Selects the effect on the renderer (0: none); an unknown id is reported.
void SND_fn_vSetEnvironmentEffect(uint32_t Id);
// The channel id of a name of the channel table, -2 when unknown.
int32_t SND_fn_lGetChannelIdFromName(const char* Name);
// Empties every table and resets the parameters (project gone).
void SND_fn_vClearProjectTables();
