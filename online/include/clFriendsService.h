// The client core's agent for the router's friends messages: the friends
// login, the friend and ignore lists, pages, peer data, the player's status
// and the player search, and the handlers that turn answers and pushes into
// the friends callbacks. The service keeps no list: the server does.
#pragma once

#include "online/clCallbackAdapters.h"
#include "online/clLoginService.h"
#include "online/clRouterService.h"

#include <cstdint>

// Friends requests go out as router messages, and the answers and pushes that come back become
// callback calls. A request method reports at once whether it could send; the matching On handler
// later reads the reply and calls the slot. The installed callbacks are the only state declared
// here. Adding and removing ignored players answer result codes rather than a bool.
enum : uint32_t
{
	KVFRIENDS_REQUEST_152 = 152,
	// Result codes of the ignore-list operations.
	KVFRIENDS_OK = 0x02250000u,
	// The failures from here on have the top bit set, while success is 0x02250000 and not zero.
	// Callers must therefore compare with KVFRIENDS_OK.
	KVFRIENDS_NOT_ATTACHED = 0x82256000u,
	KVFRIENDS_NO_NAME = 0x82256223u,
	KVFRIENDS_ERROR_13 = 0x82256221u,
	KVFRIENDS_ERROR_14 = 0x8225621Au,
	KVFRIENDS_ERROR_OTHER = 0x82254005u,
	KVFRIENDS_NAME_SIZE = 16,
	KVFRIENDS_PAGE_SIZE = 1028,
};

class clFriendsService : public clRouterService
{
public:
	clFriendsService() = default;
	~clFriendsService() = default;

	void SetCallbacks(clFriendsCallbacks* External) { Callbacks.Install(External); }
	clFriendsCallbacks* GetCallbacks() const { return Callbacks.Get(); }
	bool HasInstalledCallbacks() const { return Callbacks.IsInstalled(); }

// The slot list is expanded with this macro to declare one setter per callback slot, so a slot
// added to the list gains its setter here without another edit.
#define KV_FRIENDS_SETTER(Name, Params, Args) KV_SERVICE_SLOT_SETTER(clFriendsCB, Name, Params, Args)
	KV_FRIENDS_CALLBACK_SLOTS(KV_FRIENDS_SETTER)
#undef KV_FRIENDS_SETTER

	bool DisconnectFriends();
	bool LoginFriends(int32_t Status, int32_t Mood);
	bool AddFriend(const char* PlayerName, const char* Text, int32_t Value);
	bool DelFriend(const char* PlayerName);
	bool RequestFriendList();
	bool PagePlayer(const char* PlayerName, const char* Message);
	bool PeerPlayer(const char* PlayerName, const uint8_t* Data, uint32_t Length);
	bool ChangeStatus(int32_t Status, int32_t Mood);
	bool ChangeFriend(const char* TextA, const char* TextB, int32_t Value);
	bool SearchPlayer(const char* Text0, const char* Text1, const char* Text2, const char* Text3, const char* Text4,
	                  int32_t Kind, const char* Text6);
	bool Request152(const char* Text);
	uint32_t AddIgnoreFriend(const char* PlayerName);
	uint32_t DelIgnoreFriend(const char* PlayerName);
	bool RequestIgnoreList();

	bool OnLoginFriends();
	bool OnAddFriend();
	bool OnDelFriend();
	bool OnAddIgnoreFriend();
	bool OnDelIgnoreFriend();
	bool OnIgnoreList();
	bool OnIgnoreFriend();
	bool OnPager();
	bool OnPagePlayer();
	bool OnPeerMessage();
	bool OnPeerPlayer();
	bool OnChangeFriend();
	bool OnStatusChange();
	bool OnUpdateFriend();
	bool OnSearchPlayer();
	bool OnReply152();

private:
	uint32_t SendIgnore(uint8_t Type, const char* PlayerName);
	// Handlers whose replies have the same shape share this code and differ in message type and
	// slot. The slot is a member pointer, so one with other parameters does not compile.
	bool OnResultOnly(uint8_t Type, void (clFriendsCallbacks::*Slot)(uint32_t, uint32_t));
	bool OnNamedResult(uint8_t Type, bool NameInFailure, void (clFriendsCallbacks::*Slot)(uint32_t, uint32_t, const char*));
	bool OnIgnoreResult(uint8_t Type, bool Adding, void (clFriendsCallbacks::*Slot)(uint32_t, const char*));
	// Adding is passed along with the numbers because the code reported may depend on the
	// direction of the change as well as on the error.
	uint32_t IgnoreCode(uint32_t Result, uint32_t Error, bool Adding) const;

	clServiceCallbacks<clFriendsCallbacks, clFriendsCB> Callbacks;
};
