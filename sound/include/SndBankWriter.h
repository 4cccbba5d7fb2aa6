// Writes bank files (".SB0"): events, resource forms, their extra data and the
// data blocks, with helpers for play events, PCM samples in a block and the
// composite resources. The content tool, the tests and the fuzz seeds make
// their banks with it.
#pragma once

#include "sound/SndBanks.h"
#include "sound/SndDataWriter.h"
#include "sound/SndMaps.h"
#include "sound/SndTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>


struct SndWriterBlock
{
	uint32_t Id;
	std::vector<uint8_t> Bytes;
};

struct SndWriterBank
{
	std::vector<std::array<uint8_t, SND_C_EVENT_RECORD>> Events; // sorted by editor id when written
	std::vector<std::array<uint8_t, SND_C_RESOURCE_RECORD>> Resources;
	std::vector<uint8_t> Extra;
	std::vector<SndWriterBlock> Blocks;
	uint32_t Version = 0x00120012;
};

struct SndWriterSequence
{
	std::vector<uint32_t> Elements; // editor ids
	uint32_t Loop = 0;
	uint32_t LoopStart = 0, LoopEnd = 0, LoopCount = 0;
};

struct SndWriterSwitchCase
{
	uint32_t Resource;
	uint32_t Value;
};

struct SndWriterRandomChoice
{
	uint32_t Resource;
	SndReal Weight;
	uint32_t MayRepeat = 0;
};

struct SndWriterCurve
{
	uint32_t Target; // 0 volume, 1 pitch, 2 pan
	uint32_t Parameter;
	std::vector<std::array<int32_t, 2>> Points; // x, y
};

struct SndWriterLayer
{
	uint32_t Resource; // 0 for none
	int32_t Switch = -1;
	uint32_t Inverted = 0;
	std::vector<SndWriterCurve> Curves;
};

struct SndWriterThemePart
{
	uint32_t Resource; // editor id
	uint32_t Repeat = 0, GroupEnd = 0, RepeatCount = 0;
};

struct SndWriterTheme
{
	std::vector<SndWriterThemePart> Parts;
	uint32_t LoopStart = 0;
	uint32_t PlayCount = 0; // 0: endless
	uint32_t EndPart = 0;	// editor id, 0 for none
	uint32_t TransitionMode = 0;
	SndReal Volume = 0;
};

// One material of a synth: its resonators (frequency, gain, decay) and its
// impact body's poles. Materials with equal resonators share one stored set.
struct SndWriterSynthMaterial
{
	int32_t Key;
	std::vector<std::array<float, 3>> Resonators;
	std::vector<float> Poles;
};

struct SndWriterSynth
{
	uint32_t ImpactBody = 0, RollingFilter = 0, Allow3D = 0, Reverb = 0;
	float MaximumSpeed = 10.f, ImpactPeriodOffset = 0.f, GroupFilterGain = 1.f, RollingGain = 0.f, ScrapingGain = 0.f;
	float ImpactBodyGain = 0.f, NoiseDecay = -20.f, BodyOutputGain = 1.f, MinimumCutoff = 200.f, MaximumCutoff = 4000.f;
	uint32_t Rate = 22050;
	SndReal Volume = 0;
	std::vector<SndWriterSynthMaterial> Materials;
};

// A play event of the editor id over a resource.
void SND_fn_vBankAddPlayEvent(SndWriterBank& Bank, uint32_t EventId, uint32_t ResourceId, const SndWriterEvent& Event = {});
// The block a sample's own mixing names: 1 for the tool layer's, 0 for the renderer's.
constexpr uint32_t SND_C_BANK_BLOCK_OF_SAMPLE = 0xFFFFFFFFu;
// A 16-bit PCM sample whose frames go to the block of the given id; the
// block decides how it is played (1 mixed by the tool layer, 0 and 2 by the
// renderer itself, 2 with its one voice).
void SND_fn_vBankAddSample(SndWriterBank& Bank, uint32_t EditorId, const SndWriterSample& Sample,
	uint32_t BlockId = SND_C_BANK_BLOCK_OF_SAMPLE);
// A silence of a duration (16.16 s).
void SND_fn_vBankAddSilence(SndWriterBank& Bank, uint32_t EditorId, SndReal Duration);
void SND_fn_vBankAddSequence(SndWriterBank& Bank, uint32_t EditorId, const SndWriterSequence& Sequence, SndReal Volume = 0);
void SND_fn_vBankAddSwitch(SndWriterBank& Bank, uint32_t EditorId, uint32_t ParameterIndex, int32_t Default, uint32_t Reevaluate,
	const std::vector<SndWriterSwitchCase>& Cases, SndReal Volume = 0);
void SND_fn_vBankAddRandom(SndWriterBank& Bank, uint32_t EditorId, SndReal ChanceOfSilence, uint32_t SilenceMayRepeat,
	uint32_t Shuffle, const std::vector<SndWriterRandomChoice>& Choices, SndReal Volume = 0);
// A theme whose fades are the project's defaults.
void SND_fn_vBankAddTheme(SndWriterBank& Bank, uint32_t EditorId, const SndWriterTheme& Theme);
void SND_fn_vBankAddMultilayer(SndWriterBank& Bank, uint32_t EditorId, const std::vector<SndWriterLayer>& Layers, SndReal Volume = 0);
// A mono 16-bit synth whose materials go to the extra data.
void SND_fn_vBankAddSynth(SndWriterBank& Bank, uint32_t EditorId, const SndWriterSynth& Synth);

// Gives a map the composite forms and extra data written into a bank by the
// helpers above (its forms' element offsets count from that extra data); the
// forms' editor ids must be the map's, following its samples'.
void SND_fn_vMapTakeComposites(SndWriterMap& Map, const SndWriterBank& Composites);

std::vector<uint8_t> SND_fn_aBuildBankFile(const SndWriterBank& Bank);
// A project of the BANK load mode, otherwise as the MAP project of the data writer.
std::vector<uint8_t> SND_fn_aBuildBankProjectFile(float SaturationDistance, const std::vector<std::string>& KnownFiles);
