// Sound events: the designers' unit of sound as a map block stores it (104
// bytes), decoded into the record an event handle points at, with the
// references that preparing the event resolves kept beside the stored words.
#pragma once

#include "sound/SndResource.h"

#include <cstdint>

enum SndEventType : uint32_t
{
	SND_EVENT_PLAY = 1,
	SND_EVENT_STOP_EVENT = 2,
	SND_EVENT_STOP_OBJECT = 3,
	SND_EVENT_STOPNGO = 4,
	SND_EVENT_EXTRA_PITCH = 5,
	SND_EVENT_EXTRA_VOLUME = 6,
	SND_EVENT_EXTRA_PAN = 7,
	SND_EVENT_ENVIRONMENT = 8,
	SND_EVENT_EXTRA_ALL = 9,
	SND_EVENT_VOLUME_CHANGE = 10,
	SND_EVENT_SWITCH = 11,
};

constexpr uint32_t SND_C_EVENT_RECORD = 104;
constexpr uint32_t SND_C_SWITCH_ROW = 8;
constexpr uint32_t SND_C_NO_EDITOR_ID = static_cast<uint32_t>(-2);

struct SndEvent
{
	uint32_t EditorId;
	uint32_t Type;
	int32_t Reference; // word 8: an editor id, a value or a flag by type
	int32_t Params[9]; // words 12 to 44
	int32_t StartValue;
	uint32_t FadeOutAllowed;
	uint32_t KeptUpdated;
	uint32_t GameParameters;
	uint32_t InstanceCounting;
	uint32_t DopplerAllowed;
	uint32_t Prepared;
	uint32_t PositionalPan;
	uint32_t Synthesis;
	int32_t SecondValue;
	uint32_t LayersKind0;
	uint32_t LayersKind1;
	uint32_t MaskFirstUpdate;
	uint32_t MaskLaterUpdates;

	// Resolved when prepared.
	SndResource* Resource; // play types
	SndEvent* Target; // stop event, StopNGo: the event stopped
	SndEvent* NextEvent; // StopNGo: the event played next
	SndEvent* DefaultEvent; // switch
	const uint8_t* SwitchRows; // switch: rows in the map's extra data area
	uint32_t SwitchRowCount;
};

using SndEventHandle = SndEvent*;

// Decodes one stored record (104 bytes); nothing is resolved yet.
void SND_fn_vDecodeEvent(const uint8_t* Record, SndEvent* Event);
// Resolves the event's references; false, with a report, for an unknown type
// or switch rows that do not lie inside the extra data area.
bool SND_fn_bPrepareEvent(SndEvent* Event, const uint8_t* Extra, uint32_t ExtraSize);
