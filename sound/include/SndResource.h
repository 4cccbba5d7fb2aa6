// The runtime record of a sound resource that every part of the engine reads,
// with the type areas of samples, multitracks and silences.
#pragma once

#include "sound/SndTypes.h"

// Where a voice's data comes from.
struct SndSourceDescriptor
{
	uint32_t IsFile;
	const void* Location; // file name (IsFile) or the data's address
	uint32_t FileOffset;
	uint32_t BytesPerSecond;
	uint32_t Size;
	uint32_t Extra; // a sample's length in frames
};

// Data formats of a sample's bytes.
constexpr uint32_t SND_C_DATA_PCM = 1;
constexpr uint32_t SND_C_DATA_IMA_ADPCM = 2;
constexpr uint32_t SND_C_DATA_OGG_VORBIS = 3;

struct SndSampleArea
{
	uint32_t Positioning; // a multi-channel sample with 0 here plays centred
	uint32_t Reverb;
	uint32_t Allow3D;
	uint32_t Looping;
	uint32_t ToolMixing; // 0: the renderer plays the sample itself
	uint32_t Streamed;
	uint32_t Rate;
	uint32_t Bits;
	uint32_t Channels;
	SndSourceDescriptor Source;
	uint32_t DataFormat;
	uint32_t AttackFrames;
	uint32_t LoopFrames;
	uint32_t SoftwareOcclusion;
	uint32_t AttackBytes; // the loop start in the data's bytes
};

struct SndMultitrackTrack
{
	uint32_t Rate;
	uint32_t Bits;
	uint32_t Channels;
	uint32_t DecoderType; // 1 PCM, 3 IMA ADPCM, 4 Ogg Vorbis
	SndReal Volume;		  // the track's level offset, 16.16 dB
	uint32_t Reserved;
};

struct SndMultitrackArea
{
	uint32_t Channel; // multitrack channel word, also the positioning word
	uint32_t TrackCount;
	uint32_t Reverb;
	uint32_t Looping;
	uint32_t Allow3D;
	SndSourceDescriptor Source;
	const SndMultitrackTrack* Tracks;
	uint32_t DataFrames;
	uint32_t FrameRate;
};

struct SndSilenceArea
{
	SndReal Duration;
};

// One element of a sequence, switch or random, or one layer of a multilayer,
// with the resource its stored editor id names.
struct SndResource;
struct SndCompositeElement
{
	SndResource* Resource;
	uint32_t Value; // switch: the game value that selects it
	SndReal Weight; // random
	uint32_t MayRepeat; // random
	uint32_t Used; // random, shuffled rounds
	int32_t Switch; // multilayer: parameter of its switch bit, -1 always on
	uint32_t Inverted; // multilayer
	const uint8_t* Curves; // multilayer: 24-byte curve rows in the extra data
	uint32_t CurveCount;
	const uint8_t* Extra; // multilayer: the extra data the curves' point offsets count from
};

// Sequence, switch, random and multilayer resources.
struct SndCompositeArea
{
	SndCompositeElement* Elements; // a runtime copy, freed when the resource is
	uint32_t Count;
	uint32_t Words[4]; // the type's words from bank offset 24 on
	uint32_t Copied[2]; // a sequence's words 44 and 48
	// Random: the round and the previous picks.
	uint32_t RoundReset;
	int32_t PreviousPick; // -2 none, -1 silence
	int32_t LastElement; // -2 none
	uint32_t Left;
};

struct SndTheme; // a theme's parts and settings, read from its form at load

struct SndSynthTable; // a synth's materials, copied from its bank's extra data at load

// A synth resource: contacts (impacts, rolling, scraping) synthesised from
// its materials. The words follow the bank form from offset 24 on.
struct SndSynthArea
{
	uint32_t ImpactBody; // impacts also drive an impact body
	uint32_t RollingFilter; // rolling passes the low-pass
	uint32_t Allow3D;
	uint32_t Reverb;
	float MaximumSpeed; // the contact speed of full level and pitch
	float ImpactPeriodOffset; // seconds, added to the sound texture's impact period
	float GroupFilterGain;
	float RollingGain; // dB
	float ScrapingGain; // dB
	float ImpactBodyGain; // dB
	float NoiseDecay;
	float BodyOutputGain;
	float MinimumCutoff; // Hz
	float MaximumCutoff; // Hz
	uint32_t Bits;
	uint32_t Channels;
	uint32_t Rate;
	SndSynthTable* Materials;
};

struct SndResource
{
	uint32_t EditorId;
	uint32_t Type;
	SndReal Volume;
	uint32_t Loaded;
	union
	{
		SndSampleArea Sample;
		SndMultitrackArea Multitrack;
		SndSilenceArea Silence;
		SndCompositeArea Composite;
		SndTheme* Theme;
		SndSynthArea Synth;
		uint32_t Words[32];
	};
	char* FileName; // kept copy for a host-made streamed sample
};

// Bank form of a sample record (96 bytes of a bank file, little-endian words).
struct SndBankSample
{
	uint32_t EditorId, Type, DataSize, Zero, SourceWord;
	SndReal Volume;
	uint32_t Flag24, Flag28, Flag32, Streamed, Looping, FormatGiven;
	uint32_t AttackFrames, AttackBytes, LoopFrames, LoopBytes;
	uint32_t RateWord, FrameRate, Bits, Channels, DataFormat;
	int32_t StreamDataOffset;
	uint32_t BufferPairs;
	int32_t VoiceLimit;
};
static_assert(sizeof(SndBankSample) == 96);

// The PCM format the host describes a raw sound with.
struct SndPcmFormat
{
	uint32_t FormatTag;
	uint32_t FrameCount;
	uint32_t Bits;
	uint32_t Channels;
	uint32_t FrameRate;
};
