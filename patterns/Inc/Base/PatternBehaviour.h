// One request of a pattern's behaviour queue: the AI event that asked for it
// and the state and label of the behaviour, with the queue's own bookkeeping.
#pragma once

#include "ai/Events/AIEvent.h"
#include "core/Base/Names.h"

// Bits of FPatternBehaviour::HandledFlags.
enum EPatternHandledBits : DWORD
{
	// The behaviour ran; the next purge removes it.
	PHB_Handled = 0x1,
	PHB_Fresh = 0x2,
};

// Bits of FPatternBehaviour::PriorityFlags.
enum EPatternPriorityBits : DWORD
{
	// The subject is registered in the level's priority list while the request waits.
	PPB_SubjectListed = 0x1,
};

struct FPatternBehaviour
{
	FAIEvent Event;
	FName State;
	FName Label;
	INT Serial = 0;
	INT Parameter = -1;
	// The navigation-mesh area of the event's location; -1 none.
	INT Area = -1;
	DWORD HandledFlags = 0;
	DWORD PriorityFlags = 0;
};

// A queue the script keeps filling without ever running its behaviours would
// grow without end; past this the oldest requests at the back give way.
constexpr INT PatternMaxQueuedBehaviours = 64;
// Jumps that run state code at once may be asked for from state code; deeper than
// this the jump still happens but its code waits for the next run.
constexpr INT PatternMaxImmediateRuns = 4;
// The engine's sleep latent action, which the goal waits fall back to.
constexpr INT PatternSleepLatent = 384;
// The goal wait's own latent poll.
constexpr INT PatternGoalWaitLatent = 1414;
// The bark wait's latent poll.
constexpr INT PatternBarkWaitLatent = 2234;
// The sound-object wait's latent poll.
constexpr INT PatternSoundObjectWaitLatent = 1333;
// The conversation's polls: the wait for its turn, for a line to be heard and for the turn to resume.
constexpr INT PatternConversationTurnLatent = 1689;
constexpr INT PatternSayLineLatent = 1612;
constexpr INT PatternNextLineLatent = 1696;
