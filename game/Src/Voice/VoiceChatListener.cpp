/*
 * Keeps listener pointers without owning them: null and duplicates are ignored on adding, and
 * Cleanup carries out the removals waiting in PendingRemovals.
 */
#include "game/Voice/VoiceChatListener.h"

#include <algorithm>

void FListenerRegistry::AddListener(FVoiceChatListener* Listener)
{
	if (!Listener || std::find(Listeners.begin(), Listeners.end(), Listener) != Listeners.end()) return;
	Listeners.push_back(Listener);
}

void FListenerRegistry::RemoveListener(FVoiceChatListener* Listener)
{
	Listeners.remove(Listener);
	PendingRemovals.remove(Listener);
}

void FListenerRegistry::Cleanup()
{
	for (FVoiceChatListener* L : PendingRemovals) Listeners.remove(L);
	PendingRemovals.clear();
}
