// The conversation queue: the head talks, the others wait by urgency; a more
// urgent one suspends the head and takes the turn.
#include "audio/AuroAudioSubsystem.h"

#include "engine/Audio/ConversationLink.h"

namespace
{
	// The numbers also rank the kinds: at equal priority the smaller one goes first. SPOKEN_QUEUED
	// is turned into SPOKEN before any comparison.
	constexpr INT COMM = 1, SPOKEN = 2, UNINTERRUPTED = 3, SPOKEN_QUEUED = 4;
	constexpr INT TAKES_OVER = -1;

	UBOOL Interrupt(UObject* Speaker)
	{
		const FConversationLink* Link = appConversationLink();
		return Link && Link->Interrupt && Speaker ? Link->Interrupt(Speaker) : 0;
	}
	void GiveTurn(UObject* Speaker)
	{
		const FConversationLink* Link = appConversationLink();
		if (Link && Link->StartRequest && Speaker) Link->StartRequest(Speaker);
	}
}

// Returns 1 when the speaker may talk now and 0 when it has to wait. The front entry holds the
// turn, and a smaller Priority is more urgent.
INT UAuroAudioSubsystem::QueueConversation(UObject* Speaker, INT Kind, INT Priority)
{
	// A plain spoken conversation never waits, and never holds the turn.
	if (Kind == SPOKEN) return 1;
	if (Kind == SPOKEN_QUEUED) Kind = SPOKEN;
	const FAuroConversation Entry{Speaker, Kind, Priority};
	if (Conversations.empty())
	{
		Conversations.push_back(Entry);
		return 1;
	}
	const FAuroConversation& Head = Conversations.front();
	// The speaker already holds the turn, so no second entry is made for it.
	if (Kind == UNINTERRUPTED && Head.Speaker == Speaker) return 1;
	// With a head of priority 5 and kind 2, a newcomer of priority 5 and kind 1 takes the turn;
	// priority 5 with kind 2, or priority 6, waits. TAKES_OVER passes even an uninterrupted head.
	const UBOOL Waits = Head.Kind == UNINTERRUPTED || Priority > Head.Priority || (Priority == Head.Priority && Kind >= Head.Kind);
	if (Waits && Priority != TAKES_OVER)
	{
		// The search starts behind the head and stops at the first entry that is less urgent or an
		// equal: among waiting priorities 3, 5 and 7 of one kind, a new 5 lands between 3 and 5.
		auto At = Conversations.begin() + 1;
		while (At != Conversations.end() && !(At->Priority > Priority || (At->Priority == Priority && At->Kind >= Kind))) ++At;
		Conversations.insert(At, Entry);
		return 0;
	}
	// The suspended head waits behind the new one and resumes when its turn comes back.
	Interrupt(Head.Speaker);
	// Head refers into the vector and may dangle after this insertion, so the interruption has to
	// come first.
	Conversations.insert(Conversations.begin(), Entry);
	return 1;
}

void UAuroAudioSubsystem::NotifyAudioEndConversation(UObject* Speaker)
{
	if (Conversations.empty()) return;
	if (Conversations.front().Speaker == Speaker)
	{
		Conversations.erase(Conversations.begin());
		// The ended entry is gone by now, so the front is the next speaker. An entry that ends
		// while waiting leaves without changing the turn.
		if (!Conversations.empty()) GiveTurn(Conversations.front().Speaker);
		return;
	}
	for (auto It = Conversations.begin() + 1; It != Conversations.end(); ++It)
		if (It->Speaker == Speaker)
		{
			Conversations.erase(It);
			return;
		}
}

UBOOL UAuroAudioSubsystem::IsAConversationPlaying(UObject* Speaker) const
{
	// Speakers that merely wait do not count, only the holder of the turn.
	return !Conversations.empty() && Conversations.front().Speaker != Speaker;
}

void UAuroAudioSubsystem::SetConversationListening(UBOOL On)
{
	if (bSyncSession || Conversations.empty() || Conversations.front().Kind != COMM) return;
	UObject* Speaker = Conversations.front().Speaker;
	const FConversationLink* Link = appConversationLink();
	if (Interrupt(Speaker) && Link && Link->Listening) Link->Listening(Speaker, On ? 2 : 1);
}

INT UAuroAudioSubsystem::IsConversationListening()
{
	if (bSyncSession) return 1;
	if (!Conversations.empty() && Conversations.front().Kind == COMM)
	{
		GiveTurn(Conversations.front().Speaker);
		return 1;
	}
	return static_cast<INT>(Conversations.size());
}
