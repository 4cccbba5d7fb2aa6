// What the first map gives the screen passes: the glow mask the stencil mask
// draws from, so that the options' glow switch has somewhere to
// glow. The exposure sets and the bloom gain keep the level information's
// defaults.
#pragma once

#include "core/Base/Strings.h"

class ALevelInfo;
class UObject;

namespace FirstMap
{
	// The glow mask's size and the share of the frame, about its middle, where the glow may show.
	inline constexpr int GlowMaskSize = 64;
	inline constexpr float GlowMaskShare = 0.75f;
}

// Makes the glow mask in Package (clear, alpha 0, over the middle GlowMaskShare of the frame in
// each direction, opaque round it) and sets it as Info's post-processing mask; false with Error
// when it could not be made.
bool appGiveLevelGlowMask(UObject* Package, ALevelInfo* Info, FString& Error);
