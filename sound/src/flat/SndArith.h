// The core's wrapping and saturating helpers, in the one place the sound
// engine reaches them.
#pragma once

#include "core/Base/SafeArith.h"
