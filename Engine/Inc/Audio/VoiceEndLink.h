// The audio subsystem's reach into the multiplayer bridge, which lives above
// the engine: in a networked game the end of every numbered voice line is
// reported to the partner, whose answer then takes the line's record away.
#pragma once

#include "core/Base/CoreTypes.h"

struct FVoiceEndLink
{
	// Sends the end of the line with this number to the partner; false when it
	// could not be sent yet (it is tried again), true when sent or not needed.
	UBOOL (*ReportVoiceEnded)(INT Sequence) = nullptr;
};

// Installed by the bridge; a second install replaces the first, none takes it
// back. Without one every report counts as sent.
void appInstallVoiceEndLink(const FVoiceEndLink* Link);
const FVoiceEndLink* appVoiceEndLink();
