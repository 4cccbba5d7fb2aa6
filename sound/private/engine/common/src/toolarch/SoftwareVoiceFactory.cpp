/*
 * Makes no voice: each call returns -1 with Holder left untouched.
 */
#include "CVoice.h"

int32_t CreateSoftwareVoice(CVoice** Holder, const SndSourceDescriptor*, const SndFormat&, SndResource* Resource,
	const SndParameters*)
{
	if (!Holder || !Resource)
		return -1;
	return -1;
}
