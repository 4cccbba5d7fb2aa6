// The flat layer through which the menus and the engine reach the game's
// online client: it owns the one manager, forwards each call, and adds the
// name rules and the session search filters. Main thread only. Functions
// that need a started client return false (or do nothing) without one.
#pragma once

#include <cstdint>

class COnlineHost;
class COnlineServiceManager;

using MotdCallback = void (*)(void* User, const char* Text1, const char* Text2);

// Life cycle and frame. The host outlives the client.
bool OnlineClient_Create(COnlineHost& Host);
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
