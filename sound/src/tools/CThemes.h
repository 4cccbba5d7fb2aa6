// Themes: interactive music as an ordered list of parts (samples, multitracks
// or silences) with an intro, a loop range, repeated groups and an end part.
// Here: a theme's record read from its bank form, its checks, and the list of
// parts one play of it goes through.
#pragma once

#include "sound/SndResource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t SND_C_THEME_FORM = 96;
constexpr uint32_t SND_C_THEME_PART = 20;
constexpr uint32_t SND_C_THEME_MAX_PARTS = 4096;
constexpr uint32_t SND_C_THEME_MAX_LIST = 16384;	 // a play list holds no more parts
constexpr uint32_t SND_C_THEME_MAX_STEPS = 1u << 18; // nor takes more steps to build
constexpr uint32_t SND_C_THEME_TRANSITION_FOLLOW = 3; // the next theme continues at the following entry

struct SndThemePart
{
	SndResource* Resource;
	uint32_t Repeat;
	uint32_t GroupEnd;
	uint32_t RepeatCount;
	uint32_t Unused;
};

struct SndTheme
{
	uint32_t EditorId;
	SndReal Volume;
	uint32_t LoopStart;
	uint32_t PlayCount; // 0: endless
	uint32_t Copied32, Copied36;
	uint32_t ChannelMask; // bit i: multitrack channel i takes part in fades
	uint32_t TransitionMode;
	SndReal FadeIn;
	uint32_t FadeInCompanion;
	SndReal FadeOut;
	int32_t FadeCurve;
	uint32_t FadeNow;
	std::vector<SndThemePart> Parts;
	bool HasEndPart;
	SndThemePart EndPart;
};

// The resource of an editor id, or null.
using SndThemeResolve = SndResource* (*)(uint32_t EditorId, void* User);

// Reads a theme from its bank form and the bank's extra data, where its parts
// lie; the parts' resources are resolved by id. False for a form whose parts or
// end part lie outside the extra data, or for an invalid theme.
bool SND_fn_bLoadTheme(const uint8_t* Form, const uint8_t* Extra, size_t ExtraSize, SndThemeResolve Resolve,
	void* User, SndTheme& Out);
// A theme's checks: parts present, loop start among them, parts of playable
// types, repeat groups opened and closed in order.
bool SND_fn_bValidateTheme(const SndTheme& Theme);
// The parts one play of a theme goes through, in order: one pass per play
// count (at least one), the first from the first part and the others from the
// loop start, parts not loaded left out and repeated parts and groups repeated;
// no more than SND_C_THEME_MAX_LIST parts nor SND_C_THEME_MAX_STEPS steps,
// whatever the counts ask.
std::vector<SndResource*> SND_fn_vThemePlayList(const SndTheme& Theme);

// A theme resource of a bank or map: its record is read from the form and the
// extra data, its parts resolved among the loaded resources by editor id. The
// record is the resource's own until unloaded. 1, or 0 for a refused form.
struct SndBankSample;
uint32_t SND_fn_bLoadThemeResource(const SndBankSample* Form, SndResource* Resource, const uint8_t* Extra, uint32_t ExtraSize);
void SND_fn_vUnloadThemeResource(SndResource* Resource);
// Whether every part of a theme resource passes the test (a theme without parts does).
template <class FTest> bool SND_fn_bEveryThemePart(const SndResource* Theme, FTest Test)
{
	if (!Theme || Theme->Type != TYPE_THEME || !Theme->Theme)
		return false;
	for (const SndThemePart& Part : Theme->Theme->Parts)
		if (!Part.Resource || !Test(Part.Resource))
			return false;
	return true;
}
