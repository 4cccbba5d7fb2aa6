/*
 * Creates the voice that fits a resource's type and hands it over opened, with its parameters
 * applied. CreateSoftwareVoice chooses by type; MakeVoice carries out the steps that sample and
 * silence voices share, and multitracks go to their own creator.
 */
#include "CMultiTrackVoice.h"
#include "CSampleVoice.h"
#include "CSilenceVoice.h"
#include "CVoice.h"

namespace
{
// The opening method is a template argument, since its name differs per voice class. Source and
// owner are set before it runs, and parameters only after it succeeded. Holder is written last, so
// a failure leaves it unchanged.
template <class Voice, int32_t (Voice::*Open)()>
int32_t MakeVoice(CVoice** Holder, const SndSourceDescriptor* Descriptor, const SndFormat& Format, SndResource* Resource,
	const SndParameters* Params)
{
	Voice* Made = new Voice;
	if (!Made)
		return -1;
	bool Ok = Made->SetFormat(Format) != 0;
	if (Ok)
	{
		if (Descriptor)
			Made->m_Source = *Descriptor;
		Made->m_pOwner = Resource;
		Ok = (Made->*Open)() != 0;
	}
	if (!Ok)
	{
		delete Made;
		return -1;
	}
	const SndParameters Neutral = SND_fn_stNeutralParameters();
	Made->SetParams(Params ? *Params : Neutral);
	*Holder = Made;
	return 0;
}
} // namespace

int32_t CreateSoftwareVoice(CVoice** Holder, const SndSourceDescriptor* Descriptor, const SndFormat& Format,
	SndResource* Resource, const SndParameters* Params)
{
	if (!Holder || !Resource)
		return -1;
	switch (Resource->Type)
	{
	// A sample needs a descriptor; a silence may come without one and then keeps its default
	// source.
	case TYPE_SAMPLE:
		if (!Descriptor)
			return -1;
		return MakeVoice<CSampleVoice, &CSampleVoice::OpenSampleVoice>(Holder, Descriptor, Format, Resource, Params);
	case TYPE_SILENCE:
		return MakeVoice<CSilenceVoice, &CSilenceVoice::OpenSilenceVoice>(Holder, Descriptor, Format, Resource, Params);
	case TYPE_MULTITRACK:
		return CreateMultiTrackVoice(Holder, Descriptor, Format, Resource, Params);
	default:
		return -1;
	}
}
