// The keys of the texts the menus show for the online client's errors.
#include "online/COnlineServiceManager.h"

namespace
{
// Pairs an error code with the key of its text; the text itself is looked up elsewhere by section
// and key.
struct FErrorKey
{
	uint32_t Code;
	const char* Key;
};

// The entries are not in ascending order, as 100 stands before 15, so the search has to be linear.
// Several codes may share a key: 12, 13 and 100 all give LoginAccountDBFailed. A code without an
// entry, such as 14, gets the fallback key.
const FErrorKey RouterKeys[] = {
	{1, "ErrorRouterNotRegistered"},
	{2, "ErrorRouterPasswordNotCorrect"},
	{3, "ErrorRouterNotDisconnected"},
	{4, "LoginAccountInvalidAccount"},
	{5, "ErrorRouterFriendsNotAvailable"},
	{6, "ErrorRouterNameAlreadyUsed"},
	{7, "ErrorRouterPlayerNotConnected"},
	{8, "ErrorRouterPlayerNotRegistered"},
	{9, "ErrorRouterPlayerConnected"},
	{10, "ErrorRouterPlayerAlreadyRegistered"},
	{11, "ErrorRouterClientVersionTooOld"},
	{12, "LoginAccountDBFailed"},
	{13, "LoginAccountDBFailed"},
	{100, "LoginAccountDBFailed"},
	{15, "LoginAccountInvalidPassword"},
	{50, "ErrorRouterClientIncompatible"},
	{501, "LoginAccountBannedAccount"},
	{502, "LoginAccountBlockedAccount"},
	{512, "LoginAccountLockedAccount"},
	{21001, "LoginAccountServiceNotAvailable"},
	{21002, "LoginAccountInternalError"},
};

// Codes have a meaning just within their category: 1 is a taken name here but an unregistered
// router user above. The tables therefore cannot be merged, even where entries such as 4 and 15
// agree.
const FErrorKey AccountKeys[] = {
	{1, "CreateAccountNameExist"},
	{2, "CreateAccountNameMalformed"},
	{3, "CreateAccountNameForbidden"},
	{4, "LoginAccountInvalidAccount"},
	{5, "CreateAccountNameReserved"},
	{11, "CreateAccountPwdMalformed"},
	{13, "CreateAccountPwdForbidden"},
	{15, "LoginAccountInvalidPassword"},
	{30, "ModifyAccountInvalidCountry"},
	{100, "CreateAccountDBFailed"},
	{501, "LoginAccountBannedAccount"},
	{502, "LoginAccountBlockedAccount"},
	{512, "LoginAccountLockedAccount"},
};

// The first code listed is 12, so lower ones give the unknown-error key of this category.
const FErrorKey FriendsKeys[] = {
	{12, "ErrorFriendsDatabaseFailed"},
	{13, "ErrorFriendsDatabaseFailed"},
	{14, "ErrorFriendsFriendsNotExist"},
	{15, "ErrorFriendsNotInArena"},
	{16, "ErrorFriendsNotOnline"},
	{17, "ErrorFriendsNotInSession"},
	{18, "ErrorFriendsPlayerIgnore"},
	{19, "ErrorFriendsAlreadyConnected"},
	{20, "ErrorFriendsNoMorePlayers"},
	{47, "ErrorFriendsNoPlayerScore"},
	{48, "ErrorFriendsSearchPlayerFinished"},
	{56, "ErrorFriendsCoreOnline"},
	{57, "ErrorFriendsInboxFull"},
};

// The numbering has gaps at 3, 28, 29, 39, 42 and 43, and these codes end in
// LobbyErrorUnknownLobbyError.
const FErrorKey LobbyKeys[] = {
	{1, "LobbyErrorGroupNotExist"},
	{2, "LobbyErrorGameNotAllowed"},
	{4, "LobbyErrorSpectatorNotAllowed"},
	{5, "LobbyErrorNomorePlayerAllowed"},
	{6, "LobbyErrorNoMoreSpectatorsAllowed"},
	{7, "LobbyErrorNoMoreMembersAllowed"},
	{8, "LobbyErrorMemberNotRegistered"},
	{9, "LobbyErrorGameInProgress"},
	{10, "LobbyErrorWrongGameVersion"},
	{11, "LobbyErrorPasswordNotCorrect"},
	{12, "LobbyErrorAlreadyInGroup"},
	{13, "LobbyErrorNotMaster"},
	{14, "LobbyErrorNotInGroup"},
	{15, "LobbyErrorMinPlayerNotReach"},
	{16, "LobbyErrorConnectAddConnection"},
	{17, "LobbyErrorConnectSendLogin"},
	{18, "LobbyErrorErrorLoginMessage"},
	{19, "LobbyErrorNoHostLobbyServer"},
	{20, "LobbyErrorLobbyServerDisconnected"},
	{21, "LobbyErrorInvalidGroupName"},
	{22, "LobbyErrorInvalidGameType"},
	{23, "LobbyErrorNoMoreGameModule"},
	{24, "LobbyErrorCreateNotAllowed"},
	{25, "LobbyErrorGroupClosed"},
	{26, "LobbyErrorWrongGroupType"},
	{27, "LobbyErrorMemberNotFound"},
	{30, "LobbyErrorMatchNotExist"},
	{31, "LobbyErrorMatchNotFinished"},
	{32, "LobbyErrorGameNotInitiated"},
	{33, "LobbyErrorBeginAlreadyDone"},
	{34, "LobbyErrorMatchAlreadyFinishedForYou"},
	{35, "LobbyErrorMatchScoreSubmissionFail"},
	{36, "LobbyErrorMatchScoreSubmissionAlreadySent"},
	{37, "LobbyErrorMatchResultProcessNotFinished"},
	{38, "LobbyErrorMemberBanned"},
	{40, "LobbyErrorNotCreator"},
	{41, "LobbyErrorGameNotFinished"},
	{44, "LobbyErrorGroupAlreadyExist"},
};

// N is deduced from the array, so a new table entry needs no count to be changed, but a plain
// pointer cannot be passed. The first entry with the code wins.
template <size_t N>
const char* Find(const FErrorKey (&Table)[N], uint32_t Code, const char* Other)
{
	for (const FErrorKey& Entry : Table)
		if (Entry.Code == Code)
			return Entry.Key;
	return Other;
}
} // namespace

// An unknown category returns false and leaves both outputs untouched, while an unknown code in a
// known category returns true with that category's fallback key. The pointers given out refer to
// string literals, so the caller must not free them.
bool COnlineServiceManager::GetErrorKey(uint32_t Category, uint32_t Code, const char** Section, const char** Key)
{
	const char* FoundSection = nullptr;
	const char* FoundKey = nullptr;
	switch (Category)
	{
	case KVERROR_ROUTER:
		FoundSection = "AUTHENTICATION";
		FoundKey = Find(RouterKeys, Code, "ErrorRouterUnknownError");
		break;
	case KVERROR_ACCOUNT:
		FoundSection = "AUTHENTICATION";
		FoundKey = Find(AccountKeys, Code, "ErrorRouterUnknownError");
		break;
	case KVERROR_FRIENDS:
		FoundSection = "FRIENDSLIST";
		FoundKey = Find(FriendsKeys, Code, "ErrorFriendsUnknownError");
		break;
	case KVERROR_LOBBY:
		// The kick message is in another section than the lobby errors, so it is picked before the
		// table search.
		if (Code == KVERROR_KICKED)
		{
			FoundSection = "COMMON";
			FoundKey = "SessionKickMsg";
		}
		else
		{
			FoundSection = "LOBBY";
			FoundKey = Find(LobbyKeys, Code, "LobbyErrorUnknownLobbyError");
		}
		break;
	default:
		return false;
	}
	// Either output may be null when the caller needs just the other one.
	if (Section)
		*Section = FoundSection;
	if (Key)
		*Key = FoundKey;
	return true;
}
