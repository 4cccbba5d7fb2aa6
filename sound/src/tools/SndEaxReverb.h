// The reverb's listener property set (112 bytes, as the device takes it), its
// ranges and the glide between two sets that the renderer's transitions use.
#pragma once

#include "platform/dsound/DSoundLayer.h"

#include <cstdint>

// The device's own record: the renderer sends these bytes as they stand.
using SndEaxVector = dsnd::Vector3;
using SndEaxReverb = dsnd::EaxListenerProperties;

// The environment of a set made by a glide: none of the named ones.
constexpr uint32_t SND_C_EAX_ENVIRONMENT_UNDEFINED = 26;

// Whether every field lies in the device's ranges.
bool SND_fn_bValidateEaxReverb(const SndEaxReverb& Set);
// The set Ratio of the way from Start to End into Out. With Check, both sets
// must be valid first (false otherwise, Out untouched).
bool SND_fn_bInterpolateEaxReverb(const SndEaxReverb& Start, const SndEaxReverb& End, float Ratio, SndEaxReverb* Out, bool Check);
