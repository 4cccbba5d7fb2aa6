// The processor requirement of the engine's start-up and its assertion entry points.
#include "sound/SndCore.h"
#include "sound/SndMicro.h"

namespace
{
SndProcessorQuery GProcessorQuery = SND_fn_bTestSnd_MMX;
} // namespace

// Null brings back the built-in MMX test; the returned query lets a caller restore the earlier
// one.
SndProcessorQuery SND_fn_pfnSetProcessorQuery(SndProcessorQuery Query)
{
	SndProcessorQuery Previous = GProcessorQuery;
	GProcessorQuery = Query ? Query : SND_fn_bTestSnd_MMX;
	return Previous;
}

// Sets up no memory: the result is just the query's answer.
bool SND_fn_bInitMallocSnd()
{
	if (GProcessorQuery())
		return true;
	SND_fn_vDisplayError(5, "This game require support for Intel MMX instructions");
	return false;
}

void SND_fn_vDesInitMallocSnd() {}

// Both accept a failed assertion silently, so execution goes on after it.
void snd_assert(const char*, int32_t, const char*) {}
void snd_assert_message(const char*, int32_t, const char*, const char*) {}
