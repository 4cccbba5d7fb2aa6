// The flat interface of the one chat lobby client of the process. Every
// function returns false (or does nothing) while no client exists; sends also
// fail while not connected, and styled sends for a text over 256 characters.
#pragma once

#include "online/clGLIRCLib.h"

#include <cstdint>

bool KVChat_Create(const char* DisplayName);
void KVChat_Destroy();
// The client, or null; for the game's glue and tests.
clGLIRCLib* KVChat_GetClient();
bool KVChat_Process();
bool KVChat_Connect(const char* Address, uint16_t Port);
bool KVChat_Disconnect();
bool KVChat_Login(const char* Nick, const char* User, const char* FullName);
bool KVChat_Quit(const char* Reason);

bool KVChat_JoinLobbyChannel(int32_t A, int32_t B);
bool KVChat_LeaveChannel(int32_t A, int32_t B, const char* Reason);
bool KVChat_JoinPrivateGroup(int32_t N, const char* Key);
bool KVChat_LeavePrivateGroup(int32_t N);
bool KVChat_SendToLobbyChannel(int32_t A, int32_t B, const char* Text);
bool KVChat_SendToPrivateGroup(int32_t N, const char* Text);
bool KVChat_SendToPlayer(const char* Nick, const char* Text);
bool KVChat_ActionToLobbyChannel(int32_t A, int32_t B, const char* Text);
bool KVChat_ActionToPrivateGroup(int32_t N, const char* Text);
bool KVChat_ActionToPlayer(const char* Nick, const char* Text);
bool KVChat_IgnorePlayer(const char* Nick);
bool KVChat_UnignorePlayer(const char* Nick);
bool KVChat_SetAway(const char* Text);
bool KVChat_SetBack();

bool KVChat_SetIdentity(const char* DisplayName);
// Into a buffer of at least 16 bytes.
bool KVChat_GetIdentity(char* Out);
void KVChat_SetTextColor(int32_t Value);
void KVChat_SetTextSize(int32_t Value);
void KVChat_SetTextStyle1(int32_t Value);
void KVChat_SetTextStyle2(int32_t Value);
int32_t KVChat_GetTextColor();
int32_t KVChat_GetTextSize();
int32_t KVChat_GetTextStyle1();
int32_t KVChat_GetTextStyle2();
void KVChat_SetFontName(const char* Name);
const char* KVChat_GetFontName();

void KVChat_SetErrorCallback(KVChatTextCallback Function);
void KVChat_SetDebugCallback(KVChatTextCallback Function);
void KVChat_SetServerReplyCallback(KVChatTextCallback Function);
void KVChat_SetLoginCallback(KVChatEventCallback Function);
void KVChat_SetAwayCallback(KVChatEventCallback Function);
void KVChat_SetBackCallback(KVChatEventCallback Function);
void KVChat_SetQuitCallback(KVChatQuitCallback Function);
void KVChat_SetJoinCallback(KVChatJoinCallback Function);
void KVChat_SetPartCallback(KVChatPartCallback Function);
void KVChat_SetChannelNameListCallback(KVChatNamesCallback Function);
void KVChat_SetPublicMessageCallback(KVChatPublicCallback Function);
void KVChat_SetPrivateMessageCallback(KVChatPrivateCallback Function);
void KVChat_SetPublicActionCallback(KVChatPublicCallback Function);
void KVChat_SetPrivateActionCallback(KVChatPrivateCallback Function);
void KVChat_SetPlayerAwayCallback(KVChatPlayerAwayCallback Function);
