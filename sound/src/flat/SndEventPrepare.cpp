// Decoding a stored event and preparing it when its map part loads.
#include "sound/SndEvent.h"

#include "SndBytes.h"
#include "sound/SndCore.h"
#include "sound/SndProject.h"

#include <cstring>

// Reads the record's fields at fixed offsets up to 100 without a size check, so the caller must
// have checked that the whole record is there. The word at 72 is not read.
void SND_fn_vDecodeEvent(const uint8_t* R, SndEvent* E)
{
	// Also clears the fields that do not come from the record, such as the links that
	// SND_fn_bPrepareEvent fills later.
	std::memset(E, 0, sizeof *E);
	E->EditorId = SndWordAt(R);
	E->Type = SndWordAt(R + 4);
	E->Reference = SndIntAt(R + 8);
	// The nine parameters take offsets 12 to 44, which puts the next field at 48.
	for (int i = 0; i < 9; ++i)
		E->Params[i] = SndIntAt(R + 12 + 4 * i);
	E->StartValue = SndIntAt(R + 48);
	E->FadeOutAllowed = SndWordAt(R + 52);
	E->KeptUpdated = SndWordAt(R + 56);
	E->GameParameters = SndWordAt(R + 60);
	E->InstanceCounting = SndWordAt(R + 64);
	E->DopplerAllowed = SndWordAt(R + 68);
	E->PositionalPan = SndWordAt(R + 76);
	E->Synthesis = SndWordAt(R + 80);
	E->SecondValue = SndIntAt(R + 84);
	E->LayersKind0 = SndWordAt(R + 88);
	E->LayersKind1 = SndWordAt(R + 92);
	E->MaskFirstUpdate = SndWordAt(R + 96);
	E->MaskLaterUpdates = SndWordAt(R + 100);
}

namespace
{
// An id of -1 means "no reference" and gives null without a lookup.
SndEvent* EventOf(int32_t EditorId) { return EditorId == -1 ? nullptr : SND_fn_pGetBinEvent(static_cast<uint32_t>(EditorId)); }
SndResource* ResourceOf(int32_t EditorId) { return EditorId == -1 ? nullptr : SND_fn_pGetBinRes(static_cast<uint32_t>(EditorId)); }
} // namespace

bool SND_fn_bPrepareEvent(SndEvent* E, const uint8_t* Extra, uint32_t ExtraSize)
{
	if (!E)
		return false;
	// Old links are cleared first, so preparing an event again cannot leave pointers from an
	// earlier map.
	E->Resource = nullptr;
	E->Target = E->NextEvent = E->DefaultEvent = nullptr;
	E->SwitchRows = nullptr;
	E->SwitchRowCount = 0;
	switch (E->Type)
	{
	case SND_EVENT_STOP_EVENT:
		E->Target = EventOf(E->Reference);
		break;
	case SND_EVENT_STOPNGO:
		E->Target = EventOf(E->Reference);
		E->NextEvent = EventOf(E->Params[0]);
		break;
	case SND_EVENT_SWITCH:
	{
		const uint32_t Offset = static_cast<uint32_t>(E->Params[2]), Count = static_cast<uint32_t>(E->Params[3]);
		// With no rows or no extra data the event is still prepared and keeps only its default
		// event.
		if (Count && Extra)
		{
			if (!SndRangeInside(Offset, Count, SND_C_SWITCH_ROW, ExtraSize))
			{
				SND_fn_vDisplayError(22, "ERROR: Cannot init binary event, switch rows lie outside the map's data area.");
				E->Prepared = 0;
				return false;
			}
			// The rows are not copied: they point into the map's extra data and end with it.
			E->SwitchRows = Extra + Offset;
			E->SwitchRowCount = Count;
		}
		E->DefaultEvent = EventOf(E->Params[1]);
		break;
	}
	case SND_EVENT_PLAY:
	case SND_EVENT_EXTRA_PITCH:
	case SND_EVENT_EXTRA_VOLUME:
	case SND_EVENT_EXTRA_PAN:
	case SND_EVENT_EXTRA_ALL:
		E->Resource = ResourceOf(E->Reference);
		break;
	// These types link to no other event or resource, but must be listed so as not to count as
	// unknown.
	case SND_EVENT_STOP_OBJECT:
	case SND_EVENT_ENVIRONMENT:
	case SND_EVENT_VOLUME_CHANGE:
		break;
	default:
		SND_fn_vDisplayError(22, "ERROR: Cannot init binary event, unknown event type.");
		E->Prepared = 0;
		return false;
	}
	E->Prepared = 1;
	return true;
}
