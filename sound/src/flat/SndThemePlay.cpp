// The flat layer's theme side: the one theme manager, made with playback and
// stepped with each frame, the play of theme resources and the operations of
// their voices. A theme's voice handle holds the theme instance its play made.
#include "CSoundManager.h"
#include "CThemeManager.h"
#include "CThemes.h"

#include "sound/SndCore.h"
#include "sound/SndLocks.h"
#include "sound/SndPlay.h"

#include <memory>

namespace
{
std::unique_ptr<CSndThemeManager>& Themes()
{
	static std::unique_ptr<CSndThemeManager> Manager;
	return Manager;
}

CThemeInstance* AsInstance(SndToolVoice V) { return static_cast<CThemeInstance*>(V); }

// The channel that still plays the instance, or null once it gave way, was
// stopped, or its last part was heard.
CThemeChannel* PlayingChannel(SndToolVoice V)
{
	CThemeChannel* Channel = Themes() ? Themes()->ChannelOf(AsInstance(V)) : nullptr;
	if (!Channel || !Channel->IsSounding())
		return nullptr;
	// A theme that gave way plays on while parts of it are still to be heard.
	if (AsInstance(V)->Retired && !Channel->StillToHear(AsInstance(V)))
		return nullptr;
	return Channel;
}

CVoice* VoiceOf(SndToolVoice V)
{
	CThemeChannel* Channel = PlayingChannel(V);
	return Channel ? Channel->GetVoice() : nullptr;
}

void ThemePause(SndToolVoice V)
{
	const SndToolLock Lock("sndthememanager", __LINE__);
	if (CVoice* Voice = VoiceOf(V))
		Voice->Pause();
}

void ThemeResume(SndToolVoice V)
{
	const SndToolLock Lock("sndthememanager", __LINE__);
	if (CVoice* Voice = VoiceOf(V))
		Voice->Resume();
}

SndToolVoice ThemeSetParams(SndToolVoice V, const SndParameters* P, int32_t)
{
	const SndToolLock Lock("sndthememanager", __LINE__);
	CVoice* Voice = VoiceOf(V);
	if (!Voice || !P)
		return nullptr;
	Voice->SetParams(*P);
	return V;
}

void ThemeStop(SndToolVoice V)
{
	const SndToolLock Lock("sndthememanager", __LINE__);
	if (Themes())
		Themes()->Stop(AsInstance(V));
}

SndReal ThemePosition(SndToolVoice V)
{
	const SndToolLock Lock("sndthememanager", __LINE__);
	CThemeChannel* Channel = Themes() ? Themes()->ChannelOf(AsInstance(V)) : nullptr;
	return Channel ? Channel->GetPosition(AsInstance(V)) : -SND_C_REAL_ONE;
}

SndToolVoice ThemeUpdate(SndToolVoice V)
{
	const SndToolLock Lock("sndthememanager", __LINE__);
	return PlayingChannel(V) ? V : nullptr;
}

const SndVoiceOps ThemeRow = {ThemePause, ThemeResume, ThemeSetParams, ThemeStop, ThemePosition, ThemeUpdate};
} // namespace

void SND_fn_vInitThemes(const SndFormat& Output) { Themes() = std::make_unique<CSndThemeManager>(Output, true); }

void SND_fn_vDesInitThemes()
{
	const SndToolLock Lock("sndthememanager", __LINE__);
	Themes().reset();
}

void SND_fn_vStepThemes()
{
	if (Themes())
		Themes()->Frame();
}

void SND_fn_vStopThemesUsing(const SndResource* Resource)
{
	if (Themes())
		Themes()->StopUsing(Resource);
}

SndToolVoice SND_fn_hPlayTheme(SndResource* Resource, int32_t Channel, const SndParameters* Params)
{
	if (!Themes() || !Resource || Resource->Type != TYPE_THEME || !Resource->Theme || !Params)
		return nullptr;
	const SndTheme& Theme = *Resource->Theme;
	bool AllLoaded = true;
	for (const SndThemePart& Part : Theme.Parts)
		AllLoaded = AllLoaded && Part.Resource && Part.Resource->Loaded;
	if (!AllLoaded)
	{
		SND_fn_vDisplayError(SND_ERR_WARNING, "One or more parts of Theme is not loaded.");
		return nullptr;
	}
	return Themes()->Play(Channel, Theme, *Params, SND_fn_bCanBeHardware(Resource, Params));
}

const SndVoiceOps* SND_fn_pstThemeOps() { return &ThemeRow; }
