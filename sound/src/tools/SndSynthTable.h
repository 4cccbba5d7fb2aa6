// A synth resource's materials: for each material key, the resonators its
// contacts ring through and the poles of its impact body. Copied out of the
// bank's extra data at load, so the voice never reads the bank again.
#pragma once

#include "CGroupMixerTool.h"
#include "sound/SndResource.h"

#include <cstdint>
#include <vector>

// Bytes of one material row in the bank's extra data: key, resonator set
// offset, resonator count, pole set offset, pole count.
constexpr uint32_t SND_C_SYNTH_MATERIAL_ROW = 20;
// Bytes of one stored resonator: frequency, gain, decay (floats).
constexpr uint32_t SND_C_SYNTH_RESONATOR_ROW = 12;

struct SndSynthMaterial
{
	int32_t Key; // -1: the material of any key that has none of its own
	const SndResonatorSet* Resonators; // one object for every material naming the same stored set
	const float* Poles;
	uint32_t PoleCount;
};

struct SndSynthTable
{
	std::vector<SndSynthMaterial> Materials;
	std::vector<SndResonatorSet> Sets;
	std::vector<SndResonator> Resonators;
	std::vector<float> Poles;
};

// The synth area of a resource from its 96-byte bank form and the bank's
// extra data; false, with an error reported and the resource untouched, when
// a row, set or pole list lies outside the extra data or a value cannot be used.
bool SND_fn_bCopySynthDescriptor(const uint8_t* Form, SndResource* Resource, const uint8_t* Extra, uint32_t ExtraSize);
void SND_fn_vUnloadSynthResource(SndResource* Resource);
// The material of the key, else (unless the key is -1) the one of key -1, else null.
const SndSynthMaterial* SND_fn_pstFindSynthMaterial(const SndSynthTable* Table, int32_t Key);
