// Reading a program handed over by pointer alone, as the creators get it:
// the stream is walked by its own block lengths up to the end token, never
// beyond the longest program allowed.
#pragma once

#include "Objects.h"

namespace d3d9
{
	bool ReadShaderBlobUnbounded(const uint32_t* Tokens, bool Vertex, ProgramText& Out);
}
