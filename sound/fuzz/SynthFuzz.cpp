// Synth resources from outside: the first 96 bytes are a synth's bank form,
// the rest the bank's extra data its materials are read from.
#include "SndSynthTable.h"
#include "sound/SndMaps.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < SND_C_RESOURCE_RECORD)
		return 0;
	SndResource Resource = {};
	const uint8_t* Extra = Size > SND_C_RESOURCE_RECORD ? Data + SND_C_RESOURCE_RECORD : nullptr;
	if (!SND_fn_bCopySynthDescriptor(Data, &Resource, Extra, static_cast<uint32_t>(Size - SND_C_RESOURCE_RECORD)))
	{
		if (Resource.Type != 0 || Resource.Synth.Materials)
			std::abort();
		return 0;
	}
	const SndSynthTable* T = Resource.Synth.Materials;
	if (!T || Resource.Synth.Rate == 0 || !std::isfinite(Resource.Synth.MaximumSpeed))
		std::abort();
	for (const SndSynthMaterial& M : T->Materials)
	{
		// Every material's set and poles lie in the table's own copies.
		const SndResonatorSet* Set = M.Resonators;
		if (Set < T->Sets.data() || Set >= T->Sets.data() + T->Sets.size())
			std::abort();
		if (Set->Count && (Set->Resonators < T->Resonators.data() ||
							  Set->Resonators + Set->Count > T->Resonators.data() + T->Resonators.size()))
			std::abort();
		if (M.PoleCount && (M.Poles < T->Poles.data() || M.Poles + M.PoleCount > T->Poles.data() + T->Poles.size()))
			std::abort();
		if (SND_fn_pstFindSynthMaterial(T, M.Key) == nullptr)
			std::abort();
	}
	SND_fn_vUnloadSynthResource(&Resource);
	return 0;
}
