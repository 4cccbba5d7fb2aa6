// Sequence, switch, random and multilayer resources: resources that play no
// data of their own but choose or combine other resources, played as child
// voices through the flat layer.
#pragma once

#include "sound/SndComposite.h"
#include "sound/SndParameters.h"
#include "sound/SndPlay.h"

#include <cstdint>

bool SND_fn_bIsCompositeType(uint32_t Type);
// Fills the runtime record from the stored form; every element, layer, curve
// and point must lie inside the extra data.
uint32_t SND_fn_bLoadComposite(const SndBankSample* Form, SndResource* Resource, const uint8_t* Extra, uint32_t ExtraSize);
void SND_fn_vUnloadComposite(SndResource* Resource);

SndToolVoice SND_fn_hPlayComposite(SndResource* Resource, int32_t CallerKey, const SndParameters* Params, int32_t Priority,
	uint32_t CutWhenInaudible, const SndGameParameters* Game);
const SndVoiceOps* SND_fn_pstCompositeOps();

int32_t SND_fn_lCompositeLoopMode(const SndResource* Resource);
bool SND_fn_bCompositeHasReverb(const SndResource* Resource);
void SND_fn_vCompositeRequirements(const SndResource* Resource, uint32_t* Requirements);
