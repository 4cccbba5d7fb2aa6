// The engine's own copy of the "standard" pseudo-random generator (0..32767),
// so that sequences do not depend on the C library.
#pragma once

#include <cstdint>

void SndRandomSeed(uint32_t Seed);
int32_t SndRandomNext();
