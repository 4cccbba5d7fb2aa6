// The built-in synthesised contact sound: a synth resource in the map fix and
// the synthesis event that plays it, so every level can ring an impact of the
// contact's speed instead of a recorded knock.
#pragma once

#include "sound/SndBankWriter.h"
#include "sound/SndDataWriter.h"

#include <cstdint>

namespace FirstSounds
{
	// The synthesis event, after the map fix's seven events, and its synth,
	// after the map fix's nine samples and the footstep's pick.
	inline const uint32_t ContactRing = SND_fn_ulWriterEditorId(true, 7);
	inline const uint32_t ContactSynth = SND_fn_ulWriterEditorId(true, 10);
	// The contact speed (metres a second) at which a strike rings its loudest.
	inline constexpr float ContactTopSpeed = 8.f;
}

// Adds the synth to the map fix's composite forms (after those already there)
// and its event to the map fix's events.
void appAddContactSynth(SndWriterMap& Fix, SndWriterBank& Forms);
