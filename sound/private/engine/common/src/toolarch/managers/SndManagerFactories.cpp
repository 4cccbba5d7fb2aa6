// The makers the sound manager builds its chain and voices with.
#include "CSoundManager.h"

#include "CDynamicPitchTool.h"
#include "CMixerTool.h"
#include "CSourceTool.h"

namespace
{
int32_t NoRenderer(CRenderer** Out, const SndFormat&, const SndInitRecord*)
{
	*Out = nullptr;
	return -1;
}
void DestroyNothing(CRenderer** Renderer) { *Renderer = nullptr; }
} // namespace

const SndManagerFactories& SND_fn_stDefaultManagerFactories()
{
	static const SndManagerFactories Factories = {
		NoRenderer, DestroyNothing, CreateMixerTool, CreateDynamicPitchTool, SND_fn_vSetToolPitch, CreateSoftwareVoice, ReleaseSoftwareVoice};
	return Factories;
}
