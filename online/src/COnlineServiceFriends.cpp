// The manager's friends: its requests, the ignore list it keeps, pages,
// friend states and system pages for the menus.
#include "online/COnlineServiceManager.h"

#include "ManagerNames.h"
#include "ServiceBody.h"

#include <algorithm>
#include <strings.h>

namespace
{
// Sends the friend, ignore and page requests and keeps the name lists that the answers build. A
// request first checks FriendsConnected, which a successful friends login sets, then takes
// ClientLock and calls the client. Its return value only covers the sending; the outcome comes
// later through a reply method, which hands failures to SetLastError. UpdateFriend fills Friends
// and IgnoreFriend fills Ignored, and both lists also decide whose invitations PeerMessage
// accepts.
constexpr const char* FriendGame = "Glasshollow: Ironlattice";
// The ignore requests' failure, whatever the service's reason.
constexpr uint32_t IgnoreFailure = 13;

// The ignore calls and replies carry a signed code in an unsigned value: 0xFFFFFFFF reads as -1
// and is a failure, while 0 or any other code up to 0x7FFFFFFF passes. The other replies compare
// with KVReplySuccess instead.
bool Negative(uint32_t Code) { return static_cast<int32_t>(Code) < 0; }

// Turns a page kind into an index of SystemPageCallbacks, so kind 185 uses slot 3. Both callers
// drop a kind that gives -1; it must not reach the array.
int SystemPageSlot(int32_t Kind)
{
	switch (Kind)
	{
	case 0: return 0;
	case 1: return 1;
	case 2: return 2;
	case 185: return 3;
	default: return -1;
	}
}

// Names are compared with KVSameName, like everywhere else in these lists. A name that is not
// listed changes nothing.
void RemoveName(std::vector<std::string>& Names, const char* Name)
{
	auto It = std::find_if(Names.begin(), Names.end(), [&](const std::string& N) { return KVSameName(N.c_str(), Name); });
	if (It != Names.end())
		Names.erase(It);
}
} // namespace

bool COnlineServiceManager::RequestFriendList()
{
	if (!FriendsConnected.load())
		return false;
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	// The class name in front is needed: without it this method would call itself without end.
	return clGLClient::RequestFriendList();
}

bool COnlineServiceManager::AddFriend(const char* Name)
{
	// The user can't become their own friend; UpdateFriend leaves the own name out in the same
	// way.
	if (!FriendsConnected.load() || !Name || KVSameName(Name, UserName))
		return false;
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	return clGLClient::AddFriend(Name, FriendGame, 0);
}

bool COnlineServiceManager::DelFriend(const char* Name)
{
	if (!FriendsConnected.load())
		return false;
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	return clGLClient::DelFriend(Name);
}

bool COnlineServiceManager::AddIgnore(const char* Name)
{
	if (!FriendsConnected.load())
		return false;
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	// The name is not in Ignored yet: AddIgnoreFriendResult adds it once the service has agreed.
	return !Negative(AddIgnoreFriend(Name));
}

bool COnlineServiceManager::DelIgnore(const char* Name)
{
	if (!FriendsConnected.load())
		return false;
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	return !Negative(DelIgnoreFriend(Name));
}

bool COnlineServiceManager::RefreshIgnoreList()
{
	if (!FriendsConnected.load())
		return false;
	// IgnoreFriend appends without looking for the name, so entries kept from before would be
	// listed twice when they are reported again.
	Ignored.clear();
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	return !Negative(RequestIgnoreList());
}

bool COnlineServiceManager::IsIgnored(const char* Name) const
{
	return std::any_of(Ignored.begin(), Ignored.end(), [&](const std::string& N) { return KVSameName(N.c_str(), Name); });
}

bool COnlineServiceManager::PagePlayer(const char* Name, const char* Text)
{
	if (!FriendsConnected.load())
		return false;
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	return clGLClient::PagePlayer(Name, Text);
}

void COnlineServiceManager::SetSystemPageCallback(int32_t Kind, void* User, KVSystemPageCallback Function)
{
	// A callback for an unknown kind is dropped without a word to the caller.
	const int Slot = SystemPageSlot(Kind);
	if (Slot >= 0)
		SystemPageCallbacks[Slot] = {Function, User};
}

void COnlineServiceManager::SystemPage(int32_t Kind, const char* Text)
{
	if (SystemPageSlot(Kind) < 0)
		return;
	// A page may come in while the router thread pumps the login road.
	std::lock_guard<std::mutex> Guard(MotdLock);
	// The page is only queued here; its callback is not called under the lock.
	PendingPages.emplace_back(Kind, Text ? Text : "");
}

// Replies ------------------------------------------------------------------------------------------------

void COnlineServiceManager::FriendsLoginResult(uint32_t Result, uint32_t Error)
{
	if (Result == KVReplySuccess)
		FriendsConnected.store(true);
	else
		SetLastError(KVERROR_FRIENDS, Error);
}

void COnlineServiceManager::AddFriendResult(uint32_t Result, uint32_t Error, const char*)
{
	if (Result != KVReplySuccess)
		SetLastError(KVERROR_FRIENDS, Error);
}

void COnlineServiceManager::DelFriendResult(uint32_t Result, uint32_t Error, const char* PlayerName)
{
	if (Result != KVReplySuccess)
		return SetLastError(KVERROR_FRIENDS, Error);
	// The name goes only after a successful reply, so a refused removal leaves the friend listed.
	RemoveName(Friends, PlayerName);
}

void COnlineServiceManager::AddIgnoreFriendResult(uint32_t ResultCode, const char* PlayerName)
{
	if (Negative(ResultCode))
		return SetLastError(KVERROR_FRIENDS, IgnoreFailure);
	IgnoreFriend(PlayerName);
}

// Adds the name and tells the menus. A successful AddIgnoreFriendResult comes through here too, so
// both ways have the same effect.
void COnlineServiceManager::IgnoreFriend(const char* PlayerName)
{
	if (!PlayerName)
		return;
	Ignored.emplace_back(PlayerName);
	IgnoreCallback(PlayerName);
}

void COnlineServiceManager::DelIgnoreFriendResult(uint32_t ResultCode, const char* PlayerName)
{
	if (Negative(ResultCode))
		return SetLastError(KVERROR_FRIENDS, IgnoreFailure);
	RemoveName(Ignored, PlayerName);
}

void COnlineServiceManager::IgnoreListResult(uint32_t ResultCode)
{
	if (Negative(ResultCode))
		SetLastError(KVERROR_FRIENDS, IgnoreFailure);
}

void COnlineServiceManager::Pager(const char* Sender, const char* Message, const char*)
{
	PageCallback(Sender ? Sender : "", Message ? Message : "");
}

void COnlineServiceManager::PagePlayerResult(uint32_t Result, uint32_t Error, const char*)
{
	if (Result != KVReplySuccess)
		SetLastError(KVERROR_FRIENDS, Error);
}

void COnlineServiceManager::PeerPlayerResult(uint32_t Result, uint32_t Error, const char*)
{
	if (Result != KVReplySuccess)
		SetLastError(KVERROR_FRIENDS, Error);
}

void COnlineServiceManager::ChangeFriend(uint32_t Result, uint32_t Error)
{
	if (Result != KVReplySuccess)
		SetLastError(KVERROR_FRIENDS, Error);
}

void COnlineServiceManager::StatusChangeResult(uint32_t Result, uint32_t Error)
{
	if (Result != KVReplySuccess)
		SetLastError(KVERROR_FRIENDS, Error);
}

void COnlineServiceManager::SearchPlayerResult(uint32_t Result, uint32_t Error, const char*, int32_t, const char*)
{
	if (Result != KVReplySuccess)
		SetLastError(KVERROR_FRIENDS, Error);
}

void COnlineServiceManager::UpdateFriend(const char* PlayerName, int32_t Status, const char*, int32_t, int32_t,
                                         const char* TextB)
{
	if (!PlayerName || KVSameName(PlayerName, UserName))
		return;
	// Repeated updates for a friend keep one entry, but the callback below still runs for each of
	// them.
	if (std::none_of(Friends.begin(), Friends.end(),
	                 [&](const std::string& N) { return KVSameName(N.c_str(), PlayerName); }))
		Friends.emplace_back(PlayerName);
	// The menus know three values: status 1 stays 1, 9 to 11 become 2, and the rest become 0. So
	// 10 is shown as 2 and 8 as 0.
	const int32_t Shown = Status == 1 ? 1 : (Status >= 9 && Status <= 11 ? 2 : 0);
	FriendStatusCallback(PlayerName, Shown, TextB ? TextB : "");
}
