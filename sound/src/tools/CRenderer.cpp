/*
 * Allocates renderers from the sound heap and stores their output format, keeping the old one when
 * the new is refused.
 */
#include "CRenderer.h"

#include "sound/SndCore.h"

void* CRenderer::operator new(size_t Size) noexcept { return SND_fn_pvMallocSnd(Size); }
void CRenderer::operator delete(void* Block) noexcept { SND_fn_vFreeSnd(Block); }

int32_t CRenderer::SetFormat(const SndFormat& Format)
{
	if (Format.FormatTag == 0 || Format.Bits != 16 || (Format.Channels != 1 && Format.Channels != 2))
		return 0;
	m_Format = Format;
	return 1;
}
