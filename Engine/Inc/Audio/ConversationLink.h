// The audio subsystem's reach into the speakers of its conversation queue:
// behaviour patterns, whose classes live above the engine. The patterns
// install the link; the audio subsystem suspends a speaker when a more urgent
// conversation takes the turn, gives the turn to the next one in the queue,
// and tells a listening scene whether the player listens.
#pragma once

#include "core/Base/CoreTypes.h"

class UObject;

struct FConversationLink
{
	// Suspends the speaker's conversation; false when it cannot be suspended.
	UBOOL (*Interrupt)(UObject* Speaker) = nullptr;
	// The speaker's turn has come: its conversation may go on. Answers the
	// speaker's new conversation state word (never 0).
	DWORD (*StartRequest)(UObject* Speaker) = nullptr;
	// Tells the speaker's player (through his pawn) whether he listens in (2) or not (1).
	void (*Listening)(UObject* Speaker, INT Value) = nullptr;
};

// Installed once by the patterns; a second install replaces the first, none
// takes it back. Without one the queue still keeps its order but tells no speaker.
void appInstallConversationLink(const FConversationLink* Link);
const FConversationLink* appConversationLink();
