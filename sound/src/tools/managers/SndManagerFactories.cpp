// The makers the sound manager builds its chain and voices with.
#include "CSoundManager.h"

#include "CDynamicPitchTool.h"
#include "CMixerTool.h"
#include "CSourceTool.h"
#include "renderer/SoundRenderer3D.h"

const SndManagerFactories& SND_fn_stDefaultManagerFactories()
{
	static const SndManagerFactories Factories = {
		SND_fn_lCreateRenderer, SND_fn_vDestroyRenderer, CreateMixerTool, CreateDynamicPitchTool, SND_fn_vSetToolPitch, CreateSoftwareVoice, ReleaseSoftwareVoice};
	return Factories;
}
