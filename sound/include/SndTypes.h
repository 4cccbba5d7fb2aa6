// The sound engine's basic numbers and records: 16.16 fixed point, vectors,
// roll-off, the tool layer's format record and the resource types.
#pragma once

#include <cstdint>

// Signed 16.16 fixed point: seconds, pitch factors, linear gains and decibels.
using SndReal = int32_t;
// Two signed 8.8 numbers, the first in the high half.
using SndRealTwin = uint32_t;

constexpr SndReal SND_C_REAL_ONE = 0x10000;
// -1.0: an unknown time or position.
constexpr SndReal SND_C_REAL_UNKNOWN = static_cast<SndReal>(0xFFFF0000u);
// -2.0: a finished time or position.
constexpr SndReal SND_C_REAL_FINISHED = static_cast<SndReal>(0xFFFE0000u);
// -96 dB, the floor of every volume.
constexpr SndReal SND_C_MIN_VOLUME = static_cast<SndReal>(0xFFA00000u);

constexpr SndReal SndRealFromInt(int32_t Value) { return static_cast<SndReal>(static_cast<uint32_t>(Value) << 16); }

struct SndVector
{
	SndReal x, y, z;
};

// Distance law of a sound; -1 in a field means "none", -2 in an argument
// means "take the default roll-off's value".
struct SndRollOff
{
	SndReal DistSatur;
	SndReal DistLimit;
	SndReal FadeStart;
	SndReal FadeEnd;
};

// Format record the tools negotiate.
struct SndFormat
{
	uint32_t FormatTag; // 1 interleaved 16-bit frames, 2 raw bytes
	uint32_t Bits;
	uint32_t Channels;
	uint32_t Rate;
};

constexpr uint32_t SND_FORMAT_PCM_FRAMES = 1;
constexpr uint32_t SND_FORMAT_RAW_BYTES = 2;

inline bool operator==(const SndFormat& A, const SndFormat& B)
{
	return A.FormatTag == B.FormatTag && A.Bits == B.Bits && A.Channels == B.Channels && A.Rate == B.Rate;
}

// Resource types; 0 after unload.
enum SndResourceType : uint32_t
{
	TYPE_NONE = 0,
	TYPE_SAMPLE = 1,
	TYPE_SEQUENCE = 2,
	TYPE_SWITCH = 3,
	TYPE_RANDOM = 4,
	TYPE_THEME = 5,
	TYPE_MULTITRACK = 6,
	TYPE_MULTILAYER = 7,
	TYPE_SILENCE = 8,
	TYPE_SYNTH = 9,
};

// Request status codes shared by loads, banks and transfers.
enum SndRequestStatus : int32_t
{
	SND_REQUEST_INVALID = 0,
	SND_REQUEST_FAILED = 1,
	SND_REQUEST_IN_PROGRESS = 2,
	SND_REQUEST_DONE = 3,
};
