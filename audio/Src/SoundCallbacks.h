// The callbacks through which the sound engine asks where the listener and
// the sources are; they read the copies of the current audio subsystem.
#pragma once

#include "sound/SndPropagation.h"
#include "sound/SndSound3D.h"

// The microphone's callbacks, installed in the sound engine.
void appInstallSoundCallbacks();
// The listener's place, zone and facing, installed in the propagation module.
void appInstallPropagationCallbacks();
// Sources placed at their actor's last known place.
const SndTypeCallbacks& appPlainSoundCallbacks();
// The propagated kinds' sources as the propagation module asks for them:
// effects with their actor's roll-off, voices without; a covered mouth shuts
// the paths of its speaker's sounds.
const SNDSourceTypeCallbacks& appPropagatedEffectCallbacks();
const SNDSourceTypeCallbacks& appPropagatedVoiceCallbacks();
// Sources heard at the listener (ambience without a position).
const SndTypeCallbacks& appUnplacedSoundCallbacks();
// Gives the type's synthesised sounds the excitation of the contact being requested.
void appInstallImpactExcitation(int32_t Type);
// The actor's roll-off distances in metres; 0 when it has none.
int32_t appSoundRollOffCallback(SndObject Object, float* RollOff);
