// What the voice chat managers report, and the list of those who listen.
// The multiplayer glue implements the listener; the managers call it on the
// main thread, except OnIncomingConnection, which the peer asks on its own.
#pragma once

#include "core/Base/CoreTypes.h"
#include "platform/dplay/DirectPlay.h"

#include <algorithm>
#include <list>

class FVoiceChatListener
{
public:
	typedef plat::dplay::HRESULT HRESULT;
	virtual ~FVoiceChatListener() = default;
	virtual void OnHostSearchComplete() {}
	virtual void OnSessionTerminated(HRESULT, const void*, DWORD) {}
	virtual void OnConnected(const void*, DWORD) {}
	virtual void OnConnectFailed(HRESULT, const void*, DWORD) {}
	// True admits the peer; ReplyData and ReplySize may be set for the answer.
	virtual UBOOL OnIncomingConnection(const void*, DWORD, const void** ReplyData, DWORD* ReplySize)
	{
		(void)ReplyData;
		(void)ReplySize;
		return 1;
	}
	virtual void OnVoiceConnected() {}
	virtual void OnVoiceConnectFailed(HRESULT) {}
	virtual void OnVoicePlayerCreated(DWORD, DWORD) {}
	virtual void OnVoicePlayerDeleted(DWORD) {}
	virtual void OnRecordStart(DWORD) {}
	virtual void OnRecordStop(DWORD) {}
	virtual void OnPlayerVoiceStart(DWORD) {}
	virtual void OnPlayerVoiceStop(DWORD) {}
	virtual void OnLostFocus() {}
	virtual void OnGainFocus() {}
	virtual void OnVoiceSessionLost(HRESULT) {}
	virtual void OnInputLevel(DWORD, INT) {}
	virtual void OnOutputLevel(DWORD, INT) {}
	virtual void OnPlayerOutputLevel(DWORD, DWORD) {}
};

// The registered listeners, notified in the order they were added. A
// listener removed while being notified is dropped at the next cleanup.
class FListenerRegistry
{
public:
	void AddListener(FVoiceChatListener* Listener);
	void RemoveListener(FVoiceChatListener* Listener);
	void Cleanup();
	template <typename F> void ForEachListener(F Call)
	{
		// Over a copy: a listener may remove itself, or another, when called.
		const std::list<FVoiceChatListener*> Now = Listeners;
		for (FVoiceChatListener* L : Now)
			if (std::find(Listeners.begin(), Listeners.end(), L) != Listeners.end()) Call(*L);
	}
	INT GetListenerCount() const { return (INT)Listeners.size(); }

protected:
	std::list<FVoiceChatListener*> PendingRemovals;
	std::list<FVoiceChatListener*> Listeners;
	DWORD Reserved = 0;
};
