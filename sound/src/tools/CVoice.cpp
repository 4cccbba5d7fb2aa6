/*
 * Gives voices their shared basics: allocation from the sound heap, a format check and release
 * through a holder.
 */
#include "CVoice.h"

#include "sound/SndCore.h"

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, which callers test for.
void* CVoice::operator new(size_t Size) noexcept { return SND_fn_pvMallocSnd(Size); }
void CVoice::operator delete(void* Block) noexcept { SND_fn_vFreeSnd(Block); }

int32_t CVoice::IsFormatSupported(const SndFormat& Format)
{
	return Format.FormatTag == SND_FORMAT_PCM_FRAMES && Format.Bits == 16 && (Format.Channels == 1 || Format.Channels == 2);
}

int32_t CVoice::SetFormat(const SndFormat& Format)
{
	if (!IsFormatSupported(Format))
		return 0;
	m_Format = Format;
	return 1;
}

int32_t CVoice::IsFinished()
{
	CTool* Output = GetOutput();
	return Output ? Output->IsFinished() : 0;
}

void ReleaseSoftwareVoice(CVoice** Holder)
{
	if (!Holder || !*Holder)
		return;
	delete *Holder;
	*Holder = nullptr;
}
