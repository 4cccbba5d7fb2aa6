// The public parameter block passed with every play and update of a sound
// (220 bytes, a plain structure) and the private form voices play with.
#pragma once

#include "sound/SndTypes.h"

#include <cstddef>

// Flags word bits.
constexpr uint32_t SND_C_PARAM_NOT_3D = 1u << 0;
constexpr uint32_t SND_C_PARAM_NO_DOPPLER = 1u << 1;
constexpr uint32_t SND_C_PARAM_OWN_ROLLOFF = 1u << 2;

constexpr int32_t SND_C_OCCLUSION_PATHS = 2;
constexpr int32_t SND_C_OCCLUSION_MATERIALS = 5;

// Occlusion block filled by the propagation module; copied and compared bytewise.
struct SndOcclusionMaterial
{
	uint32_t Id; // 0 = empty entry
	float Amount;
};
struct SndOcclusionPath
{
	float Weight;
	uint32_t MaterialCount;
	SndOcclusionMaterial Materials[SND_C_OCCLUSION_MATERIALS];
};
struct SndOcclusionBlock
{
	uint32_t PathCount;
	SndOcclusionPath Paths[SND_C_OCCLUSION_PATHS];
	float DirectObstruction;
};
static_assert(sizeof(SndOcclusionBlock) == 104);

// The microphone a block is heard by: a microphone id, not an address.
struct SndMicroEntry
{
	int32_t Micro;
	uint32_t Enabled;
};

constexpr uint32_t SND_C_NO_FORCED_PART = 4095;
constexpr int32_t SND_C_SWITCH_VALUES = 10;

struct SndParameters
{
	SndReal Pitch;
	SndReal Volume;
	uint8_t Pan; // 0..128, 64 centre
	uint8_t PanPadding[3];
	SndVector Position;
	SndVector Velocity;
	uint32_t Flags;
	uint32_t MicroCount;
	SndOcclusionBlock Occlusion;
	SndMicroEntry Micro;
	SndRollOff RollOff;
	uint32_t SwitchValuesPresent;
	int32_t SwitchValues[SND_C_SWITCH_VALUES];
	uint32_t ForcedPart;
};
static_assert(sizeof(SndParameters) == 220);
static_assert(offsetof(SndParameters, Position) == 12 && offsetof(SndParameters, Velocity) == 24);
static_assert(offsetof(SndParameters, Flags) == 36 && offsetof(SndParameters, MicroCount) == 40);
static_assert(offsetof(SndParameters, Occlusion) == 44 && offsetof(SndParameters, Micro) == 148);
static_assert(offsetof(SndParameters, RollOff) == 156 && offsetof(SndParameters, SwitchValuesPresent) == 172);
static_assert(offsetof(SndParameters, SwitchValues) == 176 && offsetof(SndParameters, ForcedPart) == 216);

// A block that plays unchanged: pitch 1.0, 0 dB, centred, not 3D.
SndParameters SND_fn_stNeutralParameters();

// Conversion modes of the private form.
constexpr int32_t SND_C_MODE_PAN = 0;
constexpr int32_t SND_C_MODE_PAN_DOLBY = 1;
constexpr int32_t SND_C_MODE_ANGLE = 2;

struct SndPrivParameters
{
	SndReal Pitch;
	SndReal Volume;
	int32_t Mode;
	uint8_t Pan;
	uint8_t Dolby;
	int32_t Angle; // whole degrees
};
