#pragma once
// The player's friends as the online service reports them, and the private
// messages and notices that arrive, shown one at a time in the popup
// "P_PrivateMessage", where the player answers, adds the sender as a friend
// or ignores him. What other players send is cleaned of control characters
// and cut to size, and the queue is bounded.
#include "menus/MenuEventHandler.h"
#include "menus/MenuHooks.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class CMenusManager;

namespace tarsk {
class Page;
class Element;
}

class CPrivateMessages;
// The front end's friends and messages; none in another manager.
CPrivateMessages* appMenuPrivateMessages(CMenusManager* Manager);

class CPrivateMessages : public CMenuBase, public IMenuTextHook
{
public:
	enum EState { STATE_Message = 0, STATE_Answer = 1, STATE_NewMessage = 3, STATE_FriendAdded = 4, STATE_Ignored = 5, STATE_Unignored = 6 };
	static constexpr size_t MaxQueued = 32;
	static constexpr size_t MaxNameChars = 32;
	static constexpr size_t MaxTextChars = 255;

	struct FFriend
	{
		std::u16string Name;
		int32_t Status = 0;
		std::u16string Extra;
	};
	struct FMessage
	{
		std::u16string Name;
		int32_t Kind = STATE_Message;
		std::u16string Text;
	};
	// Called once per friend: name, status, extra text.
	using FFriendsListener = void (*)(void* User, const char* Name, int32_t Status, const char* Extra);

	explicit CPrivateMessages(CMenusManager* InManager) : Manager(InManager) {}
	~CPrivateMessages() override;

	bool Init();
	void Release();
	// The service's message, friend and ignore callbacks to this object, or none.
	void RegisterCallbacks(bool bEnable);
	void SetFriendsListener(FFriendsListener Listener, void* User);
	int32_t FindFriend(const std::u16string& Name) const;
	bool IsFriend(const std::u16string& Name) const { return FindFriend(Name) >= 0; }
	bool RemoveFriend(const std::u16string& Name);
	void ClearAll();
	// A new message to a friend.
	void WriteTo(const std::u16string& Name);
	void Show(bool bShow);
	bool IsShown() const;

	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnPageOpened(tarsk::Page* Opened) override;
	bool OnPageUpdate(tarsk::Page* Updated, float Seconds) override;
	void OnTypedCharacter(INT Character) override;

	// The client's news.
	void OnMessage(const char* Sender, const char* Text);
	void OnFriend(const char* Name, int32_t Status, const char* Extra);
	void OnIgnored(const char* Name);

	// Remote text as the popup shows it: no control character, at most Limit characters.
	static std::u16string CleanRemote(const char* Text, size_t Limit);

	CMenusManager* Manager;
	tarsk::Page* Page = nullptr;
	std::u16string Correspondent;
	int32_t State = STATE_Message;
	std::vector<FFriend> Friends;
	std::deque<FMessage> Queue;
	std::u16string Answer;
	bool bInitialised = false;

private:
	void Queue_(FMessage Message);
	void DisplayNext();
	void RefreshButtons();
	void Send();
	FFriendsListener Listener = nullptr;
	void* ListenerUser = nullptr;
	bool bSavedInputLock = false;
};
