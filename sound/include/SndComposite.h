// What callers give and may ask of sequence, switch, random and multilayer
// voices beyond the common voice operations.
#pragma once

#include "sound/SndPlay.h"

#include <cstdint>

// The game parameter set of a play or update (132 bytes): 32 values, then a
// mask of 32 switch bits.
struct SndGameParameters
{
	int32_t Values[32];
	uint32_t Mask;
};
static_assert(sizeof(SndGameParameters) == 132);

// The parameters a multilayer's layer plays with: the block with the
// multilayer's volume, at -96 dB while the layer's switch is off, else shaped
// by the layer's curves over the game values; false when a curve cannot be used.
bool SND_fn_bGetLayerParameters(const SndResource* Resource, uint32_t Layer, const SndParameters* Params,
	const SndGameParameters* Game, SndParameters* Out);

// The child voice a composite voice plays now (a multilayer's first layer
// still playing), or null.
SndVoiceHandle SND_fn_hGetCompositeChild(SndVoiceHandle Voice);
// A multilayer's child voice of a layer, or null.
SndVoiceHandle SND_fn_hGetMultilayerChild(SndVoiceHandle Voice, uint32_t Layer);
// The set the composite voice uses from its next parameter update on.
void SND_fn_vSetVoiceGameParameters(SndVoiceHandle Voice, const SndGameParameters* Game);
