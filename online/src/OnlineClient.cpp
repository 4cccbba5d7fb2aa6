/*
 * Gives the game plain functions over a single COnlineServiceManager held in GManager.
 * OnlineClient_Create makes the manager and starts the network layer; without a manager the
 * forwarding calls do nothing or return a neutral answer. State queries such as
 * OnlineClient_IsLoggedIn go through Started and so also need the network start to have succeeded.
 * Wide text is narrowed by ToAnsi on the way in and widened by FromAnsi on the way out. The name
 * checks need no manager, and the search filters are kept in a configuration file.
 */
#include "online/OnlineClient.h"

#include "online/COnlineHost.h"
#include "online/COnlineServiceManager.h"
#include "online/KVNet.h"
#include "online/clConfigFile.h"

#include <cstdio>
#include <string>

namespace
{
COnlineServiceManager* GManager = nullptr;
COnlineHost* GHost = nullptr;
// Separate from GManager, because the manager stays alive when the network start fails.
bool GStarted = false;

constexpr uint32_t ConnectTimeoutSeconds = 15;
constexpr const char* FilterSection = "SEARCHFILTERS";
// 32 characters and the terminator.
constexpr uint32_t FilterNameSize = 33;

// Null after a failed network start although the manager exists, so the queries built on it answer
// as if offline.
COnlineServiceManager* Started()
{
	return GStarted ? GManager : nullptr;
}

// Wide to 8-bit, refusing a character with no 8-bit form.
bool ToAnsi(const char16_t* Text, char* Out, uint32_t Size)
{
	// Nothing is written to Out here, so a caller must not read it after a false.
	if (!Text || Size == 0)
		return false;
	uint32_t I = 0;
	// A text that is too long is cut, not refused: a Size of 16 keeps 15 characters and the
	// terminator. Characters past the cut are not checked.
	for (; Text[I] && I + 1 < Size; ++I)
	{
		// Plain narrowing would turn U+0141 into 0x41, the letter A, and so make one name into
		// another.
		if (Text[I] > 0xFF)
			return false;
		Out[I] = static_cast<char>(Text[I]);
	}
	Out[I] = 0;
	return true;
}

void FromAnsi(const char* Text, char16_t* Out, uint32_t Size)
{
	if (!Out || Size == 0)
		return;
	uint32_t I = 0;
	// The step through unsigned char matters where char is signed: 0xE9 would otherwise widen to
	// 0xFFE9 instead of 0x00E9. A null Text gives an empty string.
	for (; Text && Text[I] && I + 1 < Size; ++I)
		Out[I] = static_cast<char16_t>(static_cast<unsigned char>(Text[I]));
	Out[I] = 0;
}

// Shared by the three credential setters, which differ only in the member function they pass. True
// means that the text was converted and handed over; nothing that Set returns is looked at.
template <typename Setter> bool SetText(const char16_t* Text, Setter Set)
{
	COnlineServiceManager* Manager = GManager;
	char Ansi[KVMANAGER_PASSWORD_SIZE];
	if (!Manager || !ToAnsi(Text, Ansi, sizeof(Ansi)))
		return false;
	(Manager->*Set)(Ansi);
	return true;
}

// Before the client is made (or after it is gone) the files of the working
// folder stand in for the common ones.
std::string AccountsPath()
{
	return std::string(GHost && GHost->GetCommonDataFolder() ? GHost->GetCommonDataFolder() : ".") +
	       "/VelAccounts.ini";
}
} // namespace

bool OnlineClient_Create(COnlineHost& Host, bool Pumped)
{
	if (GStarted)
		return true;
	// Only the address is kept, so Host must outlive the client, up to OnlineClient_Shutdown.
	GHost = &Host;
	if (!GManager)
	{
		KVNet_SetConnectTimeout(ConnectTimeoutSeconds);
		GManager = new COnlineServiceManager(Host, Pumped);
	}
	// Also reached after an earlier start has failed: the existing manager is kept and only the
	// network start is tried again.
	GStarted = KVNet_Startup(nullptr);
	return GStarted;
}

bool OnlineClient_Shutdown()
{
	// Makes a repeated shutdown, or one without a create, succeed.
	if (!GManager)
		return true;
	// The login is cancelled while the manager still exists, and the manager is deleted before
	// KVNet_Cleanup, so whatever it does while closing still finds the network layer running.
	GManager->CancelLogin();
	delete GManager;
	GManager = nullptr;
	// Balances a successful KVNet_Startup only; after a failed one there is nothing to clean up.
	if (GStarted)
		KVNet_Cleanup();
	GStarted = false;
	GHost = nullptr;
	return true;
}

// The manager stays owned here, and the pointer dangles after OnlineClient_Shutdown, so callers
// should fetch it again rather than store it.
COnlineServiceManager* OnlineClient_GetManager() { return GManager; }

void OnlineClient_Tick()
{
	if (COnlineServiceManager* Manager = Started())
		Manager->Tick();
}

bool OnlineClient_Logout()
{
	// Without a manager nobody is logged in, which counts as success.
	return GManager ? GManager->Logout() : true;
}

bool OnlineClient_StartLogin() { return GManager && GManager->StartLogin(); }
bool OnlineClient_RequestCreateAccount() { return GManager && GManager->RequestLoginState(KVLOGIN_CREATE_ACCOUNT); }
bool OnlineClient_RequestLogin() { return GManager && GManager->RequestLoginState(KVLOGIN_LOGIN); }
bool OnlineClient_RequestLoginAndChangeAccount()
{
	return GManager && GManager->RequestLoginState(KVLOGIN_LOGIN_AND_CHANGE);
}

void OnlineClient_CancelLogin()
{
	if (GManager)
		GManager->CancelLogin();
}

bool OnlineClient_SetUserName(const char16_t* Text)
{
	return SetText(Text, &COnlineServiceManager::SetUserName);
}
bool OnlineClient_SetPassword(const char16_t* Text)
{
	return SetText(Text, &COnlineServiceManager::SetPassword);
}
bool OnlineClient_SetNewPassword(const char16_t* Text)
{
	return SetText(Text, &COnlineServiceManager::SetNewPassword);
}

void OnlineClient_GetUserName(char16_t* Out, uint32_t Size)
{
	// Without a manager Out becomes an empty string instead of keeping its old contents.
	FromAnsi(GManager ? GManager->GetUserName() : "", Out, Size);
}

bool OnlineClient_IsLoggedIn()
{
	COnlineServiceManager* Manager = Started();
	return Manager && Manager->GetLoginState() == KVLOGIN_LOGGED_IN;
}

bool OnlineClient_IsRouterConnected()
{
	COnlineServiceManager* Manager = Started();
	return Manager && Manager->IsRouterConnected();
}

bool OnlineClient_GetLastError(uint32_t* Category, uint32_t* Code)
{
	return GManager && GManager->GetLastError(Category, Code);
}

void OnlineClient_ClearLastError()
{
	if (GManager)
		GManager->ClearLastError();
}

// GetErrorKey is called with null outputs purely as a test, before anything is written to Out.
void OnlineClient_GetErrorText(uint32_t Category, uint32_t Code, char16_t* Out, uint32_t Size)
{
	// An unknown category leaves the caller's text as it was.
	if (!GManager || !Out || Size == 0 || !COnlineServiceManager::GetErrorKey(Category, Code, nullptr, nullptr))
		return;
	char Text[KVMANAGER_ERROR_TEXT_SIZE] = {};
	GManager->GetErrorText(Category, Code, Text, sizeof(Text));
	// Size counts char16_t elements, not bytes. The smaller of the two sizes is the limit, so
	// neither the caller's buffer nor the local text is overrun.
	FromAnsi(Text, Out, Size < KVMANAGER_ERROR_TEXT_SIZE ? Size : KVMANAGER_ERROR_TEXT_SIZE);
}

bool OnlineClient_RequestMotd() { return GManager && GManager->RequestMotd(); }
// Out must have room for KVMANAGER_MOTD_SIZE bytes; the function takes no size and so cannot check
// it. The same holds for the second text.
bool OnlineClient_GetMotdText1(char* Out) { return GManager && GManager->GetMotd(0, Out, KVMANAGER_MOTD_SIZE); }
bool OnlineClient_GetMotdText2(char* Out) { return GManager && GManager->GetMotd(1, Out, KVMANAGER_MOTD_SIZE); }

void OnlineClient_SetMotdCallback(void* User, MotdCallback Function)
{
	if (GManager)
		GManager->SetMotdCallback(User, Function);
}

void OnlineClient_GetGameVersionText(char* Out)
{
	// The size is fixed here, so the caller's buffer must hold 33 bytes.
	if (GManager)
		GManager->GetGameVersionText(Out, 33);
}

bool OnlineClient_GetLocalAddressText(char* Out) { return GManager && Out && GManager->GetLocalAddressText(Out); }

bool OnlineClient_IsInChatChannel()
{
	COnlineServiceManager* Manager = Started();
	return Manager && Manager->GetChatState() == KVCHAT_STATE_IN_CHANNEL;
}

bool OnlineClient_IsChatDisconnected()
{
	COnlineServiceManager* Manager = Started();
	// Without a started client the state counts as idle, so the answer is true. This is not the
	// opposite of OnlineClient_IsInChatChannel: in a state that is neither idle, reconnecting nor
	// in a channel, both return false.
	const int32_t State = Manager ? Manager->GetChatState() : KVCHAT_STATE_IDLE;
	return State == KVCHAT_STATE_IDLE || State == KVCHAT_STATE_RECONNECT;
}

bool OnlineClient_GetPublicAddress(char* Out, uint16_t* Port)
{
	return GManager && Out && GManager->GetPublicAddress(Out, KVROOM_ADDRESS_SIZE - 1, Port);
}

bool OnlineClient_IsJoiningOwnRoom()
{
	COnlineServiceManager* Manager = Started();
	return Manager && Manager->GetRoomOperation() == KVROOM_OPERATION_JOIN_OWN;
}

bool OnlineClient_IsRoomOperationPending()
{
	COnlineServiceManager* Manager = Started();
	// An operation value of 0 means that nothing is under way.
	return Manager && Manager->GetRoomOperation() != 0;
}

// Lobbies and rooms -----------------------------------------------------------------

bool OnlineClient_IsInLobby()
{
	COnlineServiceManager* Manager = Started();
	return Manager && Manager->IsInLobby();
}

int32_t OnlineClient_GetLobbyCount() { return GManager ? static_cast<int32_t>(GManager->GetLobbyCount()) : 0; }
bool OnlineClient_JoinLobby(uint32_t GroupId) { return GManager && GManager->JoinLobby(GroupId); }
bool OnlineClient_LeaveLobby() { return GManager && GManager->LeaveLobby(); }

bool OnlineClient_GetCurrentLobby(uint32_t* GroupId, uint32_t* ServerId, uint32_t* ValueA, char* Name)
{
	return GManager && GManager->GetCurrentLobby(GroupId, ServerId, ValueA, Name);
}

bool OnlineClient_RefreshRoomList() { return GManager && GManager->RefreshRoomList(); }
bool OnlineClient_RequestLobbyInfo() { return GManager && GManager->RequestLobbyInfo(); }
bool OnlineClient_IsListingRooms() { return GManager && GManager->IsListingRooms(); }
int32_t OnlineClient_GetOpenRoomCount() { return GManager ? GManager->GetOpenRoomCount() : 0; }

bool OnlineClient_CreateRoom(const char16_t* Name, const char16_t* Password, const void* Session, uint32_t Size)
{
	// Both texts must be non-null, since ToAnsi refuses null: a room without a password needs an
	// empty string. Longer texts are cut to fit these buffers.
	char RoomName[KVROOM_NAME_SIZE];
	char RoomPassword[KVROOM_PASSWORD_SIZE];
	// A text with no 8-bit form would narrow to another one: it is refused.
	if (!GManager || !ToAnsi(Name, RoomName, sizeof(RoomName)) || !ToAnsi(Password, RoomPassword, sizeof(RoomPassword)))
		return false;
	return GManager->CreateRoom(RoomName, RoomPassword, static_cast<const uint8_t*>(Session), Size);
}

bool OnlineClient_JoinRoom(uint32_t RoomId, const char* Password)
{
	// The password is 8-bit already, unlike the one for OnlineClient_CreateRoom, so it is passed
	// on without conversion.
	return GManager && GManager->JoinRoom(RoomId, Password);
}

bool OnlineClient_LeaveRoom(uint32_t RoomId, bool KeepMembership)
{
	return GManager && GManager->LeaveRoom(RoomId, KeepMembership);
}

bool OnlineClient_GetCurrentRoom(uint32_t* RoomId, uint32_t* ServerId, uint32_t* Players, char* Name, void* Session,
                                 uint32_t Size)
{
	return GManager &&
	       GManager->GetCurrentRoom(RoomId, ServerId, Players, Name, static_cast<uint8_t*>(Session), Size);
}

bool OnlineClient_UpdateRoomSettings(const void* Session, uint32_t Size)
{
	return GManager && GManager->UpdateRoomSettings(static_cast<const uint8_t*>(Session), Size);
}

bool OnlineClient_GetRoomAddresses(uint32_t RoomId, char* HostAddress, char* LocalAddress)
{
	return GManager && GManager->GetRoomAddresses(RoomId, HostAddress, LocalAddress);
}

bool OnlineClient_StartGame() { return GManager && GManager->StartGame(); }
bool OnlineClient_FinishGame() { return GManager && GManager->FinishGame(); }

void OnlineClient_BecomeHost(bool Flag)
{
	if (GManager)
		GManager->BecomeHost(Flag);
}

bool OnlineClient_KickPlayer(const char16_t* Name)
{
	char Player[KVROOM_PLAYER_SIZE];
	// The order of the chain matters: ToAnsi fills Player midway, so KickPlayer is reached only
	// with a complete, terminated name.
	return GManager && ToAnsi(Name, Player, sizeof(Player)) && GManager->KickPlayer(Player);
}

bool OnlineClient_BanPlayer(const char16_t* Name)
{
	char Player[KVROOM_PLAYER_SIZE];
	return GManager && ToAnsi(Name, Player, sizeof(Player)) && GManager->BanPlayer(Player);
}

// Friend is 8-bit already, as are the names and texts of the friend and chat calls below, so none
// of them can be refused for a character that does not convert.
bool OnlineClient_InviteFriend(const char* Friend) { return GManager && GManager->InviteFriend(Friend); }

// Friends and chat --------------------------------------------------------------------

bool OnlineClient_RequestFriendList() { return GManager && GManager->RequestFriendList(); }
bool OnlineClient_RefreshIgnoreList() { return GManager && GManager->RefreshIgnoreList(); }
bool OnlineClient_AddFriend(const char* Name) { return GManager && GManager->AddFriend(Name); }
bool OnlineClient_DelFriend(const char* Name) { return GManager && GManager->DelFriend(Name); }
bool OnlineClient_AddIgnore(const char* Name) { return GManager && GManager->AddIgnore(Name); }
bool OnlineClient_DelIgnore(const char* Name) { return GManager && GManager->DelIgnore(Name); }
bool OnlineClient_IsIgnored(const char* Name) { return GManager && GManager->IsIgnored(Name); }
bool OnlineClient_PagePlayer(const char* Name, const char* Text) { return GManager && GManager->PagePlayer(Name, Text); }
bool OnlineClient_SendChat(const char* Text) { return GManager && GManager->SendChat(Text); }

// Menu callbacks ----------------------------------------------------------------------

#define ONLINE_CLIENT_CALLBACK_SETTER(Name, Type, Call)                                                              \
	void OnlineClient_##Name(void* User, Type Function)                                                               \
	{                                                                                                                 \
		if (GManager)                                                                                                 \
			GManager->Call;                                                                                           \
	}
// This line defines OnlineClient_SetLobbyCallback(void* User, KVLobbyCallback Function), and the
// others follow the same pattern. Without a manager a registration is dropped, not remembered, so
// callbacks must be set after OnlineClient_Create, and again when a shutdown is followed by a new
// create. The four system page setters share one member function and differ only in the number
// they pass.
ONLINE_CLIENT_CALLBACK_SETTER(SetLobbyCallback, KVLobbyCallback, SetLobbyCallback(User, Function))
ONLINE_CLIENT_CALLBACK_SETTER(SetRoomCallback, KVRoomCallback, SetRoomCallback(User, Function))
ONLINE_CLIENT_CALLBACK_SETTER(SetRoomRemovedCallback, KVRoomRemovedCallback, SetRoomRemovedCallback(User, Function))
ONLINE_CLIENT_CALLBACK_SETTER(SetMemberJoinedCallback, KVMemberCallback, SetMemberJoinedCallback(User, Function))
ONLINE_CLIENT_CALLBACK_SETTER(SetMemberLeftCallback, KVMemberCallback, SetMemberLeftCallback(User, Function))
ONLINE_CLIENT_CALLBACK_SETTER(SetChatCallback, KVChatCallback, SetChatCallback(User, Function))
ONLINE_CLIENT_CALLBACK_SETTER(SetPageCallback, KVPageCallback, SetPageCallback(User, Function))
ONLINE_CLIENT_CALLBACK_SETTER(SetFriendStatusCallback, KVFriendStatusCallback, SetFriendStatusCallback(User, Function))
ONLINE_CLIENT_CALLBACK_SETTER(SetIgnoreCallback, KVNameCallback, SetIgnoreCallback(User, Function))
ONLINE_CLIENT_CALLBACK_SETTER(SetSystemPageCallback0, KVSystemPageCallback, SetSystemPageCallback(0, User, Function))
ONLINE_CLIENT_CALLBACK_SETTER(SetSystemPageCallback1, KVSystemPageCallback, SetSystemPageCallback(1, User, Function))
ONLINE_CLIENT_CALLBACK_SETTER(SetSystemPageCallback2, KVSystemPageCallback, SetSystemPageCallback(2, User, Function))
ONLINE_CLIENT_CALLBACK_SETTER(SetSystemPageCallback185, KVSystemPageCallback,
                              SetSystemPageCallback(185, User, Function))
ONLINE_CLIENT_CALLBACK_SETTER(SetInvitationCallback, KVInvitationCallback, SetInvitationCallback(User, Function))
#undef ONLINE_CLIENT_CALLBACK_SETTER

// Names ------------------------------------------------------------------------

bool OnlineClient_IsLetter(char16_t C)
{
	// Only ASCII letters count, whatever the locale; an accented letter fails here.
	return (C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z');
}

bool OnlineClient_IsLetterOrDigit(char16_t C)
{
	return OnlineClient_IsLetter(C) || (C >= u'0' && C <= u'9');
}

bool OnlineClient_IsNameChar(char16_t C, bool AllowAny)
{
	if (OnlineClient_IsLetterOrDigit(C) || C == u'-' || C == u'.' || C == u'_')
		return true;
	// Covers 0x00 to 0x1F and 0x7F to 0x9F. A space, 0x20, is not in it and so passes when
	// AllowAny is set.
	const bool Control = C < 0x20 || (C >= 0x7F && C < 0xA0);
	// A password character must also have an 8-bit form (see SetPassword).
	return AllowAny && !Control && C <= 0xFF;
}

bool OnlineClient_IsValidName(const char16_t* Text, bool IsPassword)
{
	if (!Text)
		return false;
	uint32_t Length = 0;
	while (Text[Length])
		++Length;
	// A name has 2 to 15 characters and a password 2 to 16, the terminator not counted.
	if (Length < 2 || Length > (IsPassword ? 16u : 15u))
		return false;
	// So 7up is refused as a name but accepted as a password.
	if (!IsPassword && !OnlineClient_IsLetter(Text[0]))
		return false;
	for (uint32_t I = 0; I < Length; ++I)
		if (!OnlineClient_IsNameChar(Text[I], IsPassword))
			return false;
	return true;
}

// Search filters -----------------------------------------------------------------

void OnlineClient_SaveSearchFilters(int32_t Voice, int32_t Difficulty, int32_t Mission, int32_t Mode,
                                    const char16_t* Name)
{
	const std::string Path = AccountsPath();
	clConfigFile Accounts;
	// The existing contents are read first, so that saving changes the filter keys and does not
	// drop the rest of the file.
	Accounts.LoadFromFile(Path.c_str());
	Accounts.SetInt(FilterSection, "Voice", Voice);
	Accounts.SetInt(FilterSection, "Difficulty", Difficulty);
	Accounts.SetInt(FilterSection, "Mission", Mission);
	Accounts.SetInt(FilterSection, "Mode", Mode);
	char Ansi[FilterNameSize] = {};
	// ToAnsi may fail midway: AB followed by U+0141 would leave AB in the buffer. Clearing the
	// first byte stores an empty name instead of half of one; a null Name is stored as empty too.
	if (!ToAnsi(Name, Ansi, sizeof(Ansi)))
		Ansi[0] = 0;
	Accounts.SetString(FilterSection, "Name", Ansi);
	Accounts.Save(Path.c_str());
}

void OnlineClient_LoadSearchFilters(int32_t* Voice, int32_t* Difficulty, int32_t* Mission, int32_t* Mode,
                                    char16_t* Name)
{
	const std::string Path = AccountsPath();
	clConfigFile Accounts;
	Accounts.LoadFromFile(Path.c_str());
	// Outputs and Keys are matched by position, so their order must stay the same.
	int32_t* const Outputs[] = {Voice, Difficulty, Mission, Mode};
	const char* const Keys[] = {"Voice", "Difficulty", "Mission", "Mode"};
	for (int I = 0; I < 4; ++I)
	{
		// The first missing key ends the load. With only Voice and Difficulty stored, those two
		// are filled in, while Mission, Mode and Name keep what the caller put there.
		if (!Accounts.HasKey(FilterSection, Keys[I]))
			return;
		// A null output is skipped, but its key must still exist for the load to go on.
		if (Outputs[I])
			*Outputs[I] = Accounts.GetInt(FilterSection, Keys[I], 0);
	}
	if (!Name)
		return;
	char Ansi[FilterNameSize] = {};
	Accounts.GetString(FilterSection, "Name", "", Ansi, sizeof(Ansi));
	// Name must have room for 33 char16_t elements, as no size is passed in. When the four numbers
	// are stored without a name, it becomes empty.
	FromAnsi(Ansi, Name, FilterNameSize);
}
