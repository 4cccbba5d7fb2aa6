// The static table of voice handles and the per-type voice operations.
#include "CCompositeResources.h"
#include "CSoundManager.h"
#include "CSynthRequestManager.h"
#include "CThemeManager.h"
#include "sound/SndCore.h"
#include "sound/SndPlay.h"

#include <cstdio>

namespace
{
// A handle is the address of an element of this table, so the table must not move or be resized
// while handles are out.
SndVoiceSlot GSlots[SND_C_VOICE_SLOTS];
bool GSlotsInitialised = false;

// Row A: the sound manager's voices.
CSoundManager& Manager() { return SND_fn_rGetSoundManager(); }
SndVoice* AsVoice(SndToolVoice Voice) { return static_cast<SndVoice*>(Voice); }
void ManagerPause(SndToolVoice V) { Manager().PauseVoice(AsVoice(V)); }
void ManagerResume(SndToolVoice V) { Manager().ResumeVoice(AsVoice(V)); }
SndToolVoice ManagerSetParams(SndToolVoice V, const SndParameters* P, int32_t)
{
	// The row's functions report a voice that is gone by returning null, which makes the slot
	// calls below free the slot.
	return Manager().UpdateVoice(AsVoice(V), P) ? V : nullptr;
}
void ManagerStop(SndToolVoice V) { Manager().StopVoice(AsVoice(V)); }
SndReal ManagerPosition(SndToolVoice V) { return Manager().GetVoicePosition(AsVoice(V)); }
SndToolVoice ManagerUpdate(SndToolVoice V) { return Manager().IsVoicePlaying(AsVoice(V)) ? V : nullptr; }

const SndVoiceOps ManagerRow = {ManagerPause, ManagerResume, ManagerSetParams, ManagerStop, ManagerPosition, ManagerUpdate};

// Maps a resource type to the functions that drive its voices; null means that no one does, and
// callers must test for it.
const SndVoiceOps* RowOf(uint32_t Type)
{
	switch (Type)
	{
	case TYPE_THEME:
		return SND_fn_pstThemeOps();
	case TYPE_SEQUENCE:
	case TYPE_SWITCH:
	case TYPE_RANDOM:
	case TYPE_MULTILAYER:
		return SND_fn_pstCompositeOps();
	case TYPE_SAMPLE:
	case TYPE_MULTITRACK:
	case TYPE_SILENCE:
	case TYPE_SYNTH:
		return &ManagerRow;
	default:
		return nullptr;
	}
}

bool InUse(SndVoiceHandle Slot) { return SND_fn_bIsValidVoiceHandle(Slot) && !Slot->Free; }

// Clearing the marker makes later checks of this handle fail. A reused slot hands out the same
// address again, so a holder must forget its handle once the slot is freed.
void FreeSlot(SndVoiceHandle Slot)
{
	Slot->Marker = 0;
	Slot->Free = 1;
}
} // namespace

bool SND_fn_bIsValidVoiceHandle(SndVoiceHandle Slot)
{
	// The bounds are tested before the marker is read, so a pointer from outside the table is not
	// dereferenced.
	if (!Slot || Slot < GSlots || Slot >= GSlots + SND_C_VOICE_SLOTS)
		return false;
	return Slot->Marker == SND_C_VOICE_SLOT_MARKER;
}

void SND_fn_vResetVoiceSlots()
{
	// Voices are not stopped here; the slots merely forget them, and handles given out earlier
	// stop being valid.
	for (SndVoiceSlot& Slot : GSlots)
		Slot = {1, 0, 0, 0, 0, nullptr, nullptr, 0};
	GSlotsInitialised = true;
}

SndVoiceHandle SND_fn_hAllocVoiceSlot()
{
	if (!GSlotsInitialised)
		SND_fn_vResetVoiceSlots();
	for (SndVoiceSlot& Slot : GSlots)
		if (Slot.Free)
		{
			// The slot is claimed at once, with its marker set but no tool voice or resource.
			// SND_fn_hBindVoiceSlot must follow, to complete it or free it; otherwise the slot
			// stays taken.
			Slot = {0, 1, 1, 0, SND_C_VOICE_SLOT_MARKER, nullptr, nullptr, 0};
			return &Slot;
		}
	SND_fn_vDisplayError(SND_ERR_TOO_MANY_VOICES, "");
	return SND_C_NO_VOICE;
}

SndVoiceHandle SND_fn_hBindVoiceSlot(SndVoiceHandle Slot, SndToolVoice ToolVoice, SndResource* Resource, uint32_t Transition)
{
	if (!SND_fn_bIsValidVoiceHandle(Slot))
		return SND_C_NO_VOICE;
	// Failed plays end here: a null voice hands the slot back, so the callers need no cleanup of
	// their own.
	if (!ToolVoice)
	{
		FreeSlot(Slot);
		return SND_C_NO_VOICE;
	}
	Slot->ToolVoice = ToolVoice;
	Slot->Resource = Resource;
	Slot->HasVoice = 1;
	Slot->Free = 0;
	Slot->Starting = 0;
	Slot->Transition = Transition;
	Slot->Paused = 0;
	return Slot;
}

void SND_fn_vReleaseVoiceSlot(SndVoiceHandle Slot)
{
	if (SND_fn_bIsValidVoiceHandle(Slot))
		FreeSlot(Slot);
}

SndVoiceHandle SND_fn_vPlaySnd(SndResource* Resource, int32_t CallerKey, const SndParameters* Params, int32_t Priority,
	uint32_t CutWhenInaudible, const void* MultiLayerParams)
{
	if (!Resource || !Params)
		return SND_C_NO_VOICE;
	if (!Resource->Loaded)
	{
		char Text[128];
		std::snprintf(Text, sizeof(Text), "The sound resource 0x%x is not loaded.", Resource->EditorId);
		SND_fn_vDisplayError(SND_ERR_WARNING, Text);
		return SND_C_NO_VOICE;
	}
	const SndVoiceHandle Slot = SND_fn_hAllocVoiceSlot();
	if (!Slot)
		return SND_C_NO_VOICE;
	// Stays null for a synth or an unknown type, so after the error is shown the bind at the end
	// frees the slot and returns no voice.
	SndToolVoice ToolVoice = nullptr;
	switch (Resource->Type)
	{
	case TYPE_SAMPLE:
	case TYPE_MULTITRACK:
	case TYPE_SILENCE:
		ToolVoice = Manager().PlayResource(Resource, Params, Priority, CutWhenInaudible);
		break;
	case TYPE_SEQUENCE:
	case TYPE_SWITCH:
	case TYPE_RANDOM:
	case TYPE_MULTILAYER:
		// For these four types MultiLayerParams is read as SndGameParameters, so a caller passing
		// anything else there would have it misread.
		ToolVoice = SND_fn_hPlayComposite(Resource, CallerKey, Params, Priority, CutWhenInaudible,
			static_cast<const SndGameParameters*>(MultiLayerParams));
		break;
	case TYPE_THEME:
		// The caller key names the theme channel.
		ToolVoice = SND_fn_hPlayTheme(Resource, CallerKey, Params);
		break;
	case TYPE_SYNTH:
		SND_fn_vDisplayError(SND_ERR_DYNAMIC_PARAMS, "Synth resource must receive excitation type at launch of request.");
		break;
	default:
		SND_fn_vDisplayError(SND_ERR_RESOURCE_TYPE, "Invalid type of ressource in SND_fn_vPlaySnd");
		break;
	}
	return SND_fn_hBindVoiceSlot(Slot, ToolVoice, Resource, 0);
}

SndToolVoice SND_fn_hSetVoiceParams(SndVoiceHandle Voice, const SndParameters* Params, int32_t Extra)
{
	if (!InUse(Voice))
		return nullptr;
	const SndVoiceOps* Row = Voice->Resource ? RowOf(Voice->Resource->Type) : nullptr;
	// A slot loses its voice and resource when the resource is unloaded under it. It is given back
	// here, on the owner's next call, rather than at the unload.
	if (!Voice->HasVoice || !Row)
	{
		FreeSlot(Voice);
		return nullptr;
	}
	SndToolVoice Result = Row->SetParams(Voice->ToolVoice, Params, Extra);
	if (!Result)
		FreeSlot(Voice);
	return Result;
}

SndToolVoice SND_fn_hUpdateVoice(SndVoiceHandle Voice)
{
	if (!InUse(Voice))
		return nullptr;
	const SndVoiceOps* Row = Voice->Resource ? RowOf(Voice->Resource->Type) : nullptr;
	if (!Voice->HasVoice || !Row)
	{
		FreeSlot(Voice);
		return nullptr;
	}
	// Polling is what reclaims slots of sounds that end by themselves; a handle that is neither
	// updated, stopped nor given parameters keeps its slot.
	SndToolVoice Result = Row->Update(Voice->ToolVoice);
	if (!Result)
		FreeSlot(Voice);
	return Result;
}

void SND_fn_vStopVoice(SndVoiceHandle Voice)
{
	if (!InUse(Voice))
		return;
	const SndVoiceOps* Row = Voice->Resource ? RowOf(Voice->Resource->Type) : nullptr;
	// The voice is stopped while the slot still names it. The slot is freed even if there was
	// nothing to stop, so the handle is spent after this call.
	if (Voice->HasVoice && Row)
		Row->Stop(Voice->ToolVoice);
	FreeSlot(Voice);
}

void SND_fn_vPauseVoice(SndVoiceHandle Voice)
{
	if (!InUse(Voice) || !Voice->HasVoice)
		return;
	// The flag is stored even when the type has no row to pass the pause on to.
	Voice->Paused = 1;
	if (const SndVoiceOps* Row = Voice->Resource ? RowOf(Voice->Resource->Type) : nullptr)
		Row->Pause(Voice->ToolVoice);
}

void SND_fn_vResumeVoice(SndVoiceHandle Voice)
{
	if (!InUse(Voice) || !Voice->HasVoice)
		return;
	Voice->Paused = 0;
	if (const SndVoiceOps* Row = Voice->Resource ? RowOf(Voice->Resource->Type) : nullptr)
		Row->Resume(Voice->ToolVoice);
}

SndReal SND_fn_rGetVoicePosition(SndVoiceHandle Voice)
{
	// An unknown position leaves the slot as it is; unlike an update, asking for the position does
	// not free it.
	if (!InUse(Voice) || !Voice->HasVoice)
		return SND_C_REAL_UNKNOWN;
	const SndVoiceOps* Row = Voice->Resource ? RowOf(Voice->Resource->Type) : nullptr;
	return Row ? Row->GetPosition(Voice->ToolVoice) : SND_C_REAL_UNKNOWN;
}

void SND_fn_vWarnStopBeforeUnload(const SndResource* Resource)
{
	char Text[1024];
	std::snprintf(Text, sizeof(Text),
		"WARNING: Resource 0x%x needed to be stopped because an unload needs to be done. The gamedata should be "
		"modified so that never happens again.",
		Resource->EditorId);
	SND_fn_vDisplayError(SND_ERR_WARNING, Text);
}

void SND_fn_vStopBeforeUnLoadResSnd(SndResource* Resource)
{
	if (!Resource)
		return;
	// A theme's channel plays its parts on a voice of its own, which no slot names.
	SND_fn_vStopThemesUsing(Resource);
	if (!GSlotsInitialised)
		return;
	// Several slots may play the same resource, so the search runs through the whole table and
	// warns once for each voice it stops.
	for (SndVoiceSlot& Slot : GSlots)
	{
		if (Slot.Free || Slot.Resource != Resource || !Slot.HasVoice || Slot.Transition)
			continue;
		SND_fn_vWarnStopBeforeUnload(Resource);
		if (const SndVoiceOps* Row = RowOf(Resource->Type))
			Row->Stop(Slot.ToolVoice);
		// The resource is about to go: the handle's later calls must not read it.
		Slot.HasVoice = 0;
		// The slot itself stays taken and its marker valid, so it cannot be reused under an owner
		// who still holds the handle. That owner's next update finds no voice, frees the slot and
		// returns null.
		Slot.Resource = nullptr;
	}
	GetSynthRequestManager().StopRequestsOfResource(Resource);
}
