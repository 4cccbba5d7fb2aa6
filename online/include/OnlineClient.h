// The flat layer through which the menus and the engine reach the game's
// online client: it owns the one manager, forwards each call, and adds the
// name rules and the session search filters. Main thread only. Functions
// that need a started client return false (or do nothing) without one.
#pragma once

#include "online/COnlineRecords.h"

#include <cstdint>

class COnlineHost;
class COnlineServiceManager;

using MotdCallback = void (*)(void* User, const char* Text1, const char* Text2);

// Life cycle and frame. The host outlives the client. Pumped, the client
// starts no router thread: its owner runs the thread's steps (tests).
bool OnlineClient_Create(COnlineHost& Host, bool Pumped = false);
bool OnlineClient_Shutdown();
void OnlineClient_Tick();
bool OnlineClient_Logout();
COnlineServiceManager* OnlineClient_GetManager();

// Login.
bool OnlineClient_StartLogin();
bool OnlineClient_RequestCreateAccount();
bool OnlineClient_RequestLogin();
bool OnlineClient_RequestLoginAndChangeAccount();
void OnlineClient_CancelLogin();
// A text holding a character that has no 8-bit form is refused (false) and
// nothing is stored: two passwords must never narrow to the same bytes.
bool OnlineClient_SetUserName(const char16_t* Text);
bool OnlineClient_SetPassword(const char16_t* Text);
bool OnlineClient_SetNewPassword(const char16_t* Text);
// The user name, converted to wide, into a buffer of Size characters.
// Passwords are never read back.
void OnlineClient_GetUserName(char16_t* Out, uint32_t Size);
bool OnlineClient_IsLoggedIn();
bool OnlineClient_IsRouterConnected();
bool OnlineClient_GetLastError(uint32_t* Category, uint32_t* Code);
void OnlineClient_ClearLastError();
// Wide text out of at least 256 characters.
void OnlineClient_GetErrorText(uint32_t Category, uint32_t Code, char16_t* Out, uint32_t Size);
bool OnlineClient_RequestMotd();
// 8-bit text out of 513 bytes.
bool OnlineClient_GetMotdText1(char* Out);
bool OnlineClient_GetMotdText2(char* Out);
void OnlineClient_SetMotdCallback(void* User, MotdCallback Function);
void OnlineClient_GetGameVersionText(char* Out);
// The local address of the router connection, 8-bit, into 129 bytes.
bool OnlineClient_GetLocalAddressText(char* Out);
bool OnlineClient_IsInChatChannel();
// The chat has no connection: never started, or lost and waiting to connect again.
bool OnlineClient_IsChatDisconnected();
// The own public address, dotted, into 128 bytes, and its port; false while
// it is unknown.
bool OnlineClient_GetPublicAddress(char* Out, uint16_t* Port);
bool OnlineClient_IsJoiningOwnRoom();
bool OnlineClient_IsRoomOperationPending();

// Lobbies and rooms. Names out are 8-bit, 33 bytes; addresses out 129 bytes.
// The session description is the menus' record of Size bytes.
bool OnlineClient_IsInLobby();
int32_t OnlineClient_GetLobbyCount();
bool OnlineClient_JoinLobby(uint32_t GroupId);
bool OnlineClient_LeaveLobby();
bool OnlineClient_GetCurrentLobby(uint32_t* GroupId, uint32_t* ServerId, uint32_t* ValueA, char* Name);
bool OnlineClient_RefreshRoomList();
bool OnlineClient_RequestLobbyInfo();
bool OnlineClient_IsListingRooms();
int32_t OnlineClient_GetOpenRoomCount();
bool OnlineClient_CreateRoom(const char16_t* Name, const char16_t* Password, const void* Session, uint32_t Size);
bool OnlineClient_JoinRoom(uint32_t RoomId, const char* Password);
bool OnlineClient_LeaveRoom(uint32_t RoomId, bool KeepMembership);
bool OnlineClient_GetCurrentRoom(uint32_t* RoomId, uint32_t* ServerId, uint32_t* Players, char* Name, void* Session,
                                 uint32_t Size);
bool OnlineClient_UpdateRoomSettings(const void* Session, uint32_t Size);
bool OnlineClient_GetRoomAddresses(uint32_t RoomId, char* HostAddress, char* LocalAddress);
bool OnlineClient_StartGame();
bool OnlineClient_FinishGame();
void OnlineClient_BecomeHost(bool Flag);
bool OnlineClient_KickPlayer(const char16_t* Name);
bool OnlineClient_BanPlayer(const char16_t* Name);
bool OnlineClient_InviteFriend(const char* Friend);

// Friends and chat.
bool OnlineClient_RequestFriendList();
bool OnlineClient_RefreshIgnoreList();
bool OnlineClient_AddFriend(const char* Name);
bool OnlineClient_DelFriend(const char* Name);
bool OnlineClient_AddIgnore(const char* Name);
bool OnlineClient_DelIgnore(const char* Name);
bool OnlineClient_IsIgnored(const char* Name);
bool OnlineClient_PagePlayer(const char* Name, const char* Text);
bool OnlineClient_SendChat(const char* Text);

// The menus' callbacks; each is called with its user value first, on the
// main thread.
void OnlineClient_SetLobbyCallback(void* User, KVLobbyCallback Function);
void OnlineClient_SetRoomCallback(void* User, KVRoomCallback Function);
void OnlineClient_SetRoomRemovedCallback(void* User, KVRoomRemovedCallback Function);
void OnlineClient_SetMemberJoinedCallback(void* User, KVMemberCallback Function);
void OnlineClient_SetMemberLeftCallback(void* User, KVMemberCallback Function);
void OnlineClient_SetChatCallback(void* User, KVChatCallback Function);
void OnlineClient_SetPageCallback(void* User, KVPageCallback Function);
void OnlineClient_SetFriendStatusCallback(void* User, KVFriendStatusCallback Function);
void OnlineClient_SetIgnoreCallback(void* User, KVNameCallback Function);
void OnlineClient_SetSystemPageCallback0(void* User, KVSystemPageCallback Function);
void OnlineClient_SetSystemPageCallback1(void* User, KVSystemPageCallback Function);
void OnlineClient_SetSystemPageCallback2(void* User, KVSystemPageCallback Function);
void OnlineClient_SetSystemPageCallback185(void* User, KVSystemPageCallback Function);
void OnlineClient_SetInvitationCallback(void* User, KVInvitationCallback Function);

// Names and search filters.
bool OnlineClient_IsLetter(char16_t C);
bool OnlineClient_IsLetterOrDigit(char16_t C);
bool OnlineClient_IsNameChar(char16_t C, bool AllowAny);
bool OnlineClient_IsValidName(const char16_t* Text, bool IsPassword);
void OnlineClient_SaveSearchFilters(int32_t Voice, int32_t Difficulty, int32_t Mission, int32_t Mode,
                                    const char16_t* Name);
// The load stops at the first missing number; the name (33 characters) is
// read only when all four were found.
void OnlineClient_LoadSearchFilters(int32_t* Voice, int32_t* Difficulty, int32_t* Mission, int32_t* Mode,
                                    char16_t* Name);
