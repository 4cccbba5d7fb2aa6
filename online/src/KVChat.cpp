#include "online/KVChat.h"

#include <atomic>
#include <cstring>

namespace
{
// Made and destroyed on the main thread; the chat-connect thread reaches it
// too, so the pointer itself is published atomically.
std::atomic<clGLIRCLib*> GChat{nullptr};

clGLIRCLib* Chat() { return GChat.load(); }

ExtAlloc::string SilenceMask(char Sign, const char* Nick)
{
	ExtAlloc::string Mask(1, Sign);
	Mask += Nick;
	Mask += "!*@*";
	return Mask;
}

bool SendMask(char Sign, const char* Nick)
{
	clGLIRCLib* C = Chat();
	if (!C || !Nick || !*Nick)
		return false;
	const ExtAlloc::string Mask = SilenceMask(Sign, Nick);
	return C->SendCommand(KVCHAT_SILENCE, Mask.c_str());
}

bool SendStyled(const ExtAlloc::string& Target, const char* Text, bool Action)
{
	clGLIRCLib* C = Chat();
	return C && C->SendStyled(Target.c_str(), Text, Action);
}

template <class TSetter>
void WithChat(TSetter Setter)
{
	if (clGLIRCLib* C = Chat())
		Setter(*C);
}
} // namespace

bool KVChat_Create(const char* DisplayName)
{
	if (Chat())
		return false;
	clGLIRCLib* C = new clGLIRCLib();
	C->SetIdentity(DisplayName);
	C->SetTimeout(KVCHAT_CREATE_TIMEOUT);
	GChat.store(C);
	return true;
}

void KVChat_Destroy() { delete GChat.exchange(nullptr); }
clGLIRCLib* KVChat_GetClient() { return Chat(); }

bool KVChat_Process()
{
	clGLIRCLib* C = Chat();
	return C && C->Process();
}

bool KVChat_Connect(const char* Address, uint16_t Port)
{
	clGLIRCLib* C = Chat();
	return C && C->ConnectServer(Address, Port);
}

bool KVChat_Disconnect()
{
	clGLIRCLib* C = Chat();
	return C && C->Disconnect();
}

bool KVChat_Login(const char* Nick, const char* User, const char* FullName)
{
	clGLIRCLib* C = Chat();
	return C && C->Login(Nick, User, FullName, nullptr);
}

bool KVChat_Quit(const char* Reason)
{
	clGLIRCLib* C = Chat();
	if (!C)
		return false;
	const bool Sent = C->SendCommand(KVCHAT_QUIT, Reason ? Reason : "");
	// The line goes out before the link closes.
	C->PumpSend();
	C->Disconnect();
	return Sent;
}

bool KVChat_JoinLobbyChannel(int32_t A, int32_t B)
{
	clGLIRCLib* C = Chat();
	return C && C->SendCommand(KVCHAT_JOIN, KVChat_LobbyChannelName(A, B).c_str());
}

bool KVChat_LeaveChannel(int32_t A, int32_t B, const char* Reason)
{
	clGLIRCLib* C = Chat();
	if (!C)
		return false;
	const ExtAlloc::string Channel = KVChat_LobbyChannelName(A, B);
	const char* Params[] = {Channel.c_str(), Reason ? Reason : ""};
	return C->SendCommand(KVCHAT_PART, Params, 2);
}

bool KVChat_JoinPrivateGroup(int32_t N, const char* Key)
{
	clGLIRCLib* C = Chat();
	if (!C)
		return false;
	const ExtAlloc::string Channel = KVChat_PrivateGroupName(N);
	C->AddChannelKey(Channel.c_str(), Key ? Key : "");
	const char* Params[] = {Channel.c_str(), Key ? Key : ""};
	return C->SendCommand(KVCHAT_JOIN, Params, 2);
}

bool KVChat_LeavePrivateGroup(int32_t N)
{
	clGLIRCLib* C = Chat();
	return C && C->SendCommand(KVCHAT_PART, KVChat_PrivateGroupName(N).c_str());
}

bool KVChat_SendToLobbyChannel(int32_t A, int32_t B, const char* Text)
{
	return SendStyled(KVChat_LobbyChannelName(A, B), Text, false);
}
bool KVChat_SendToPrivateGroup(int32_t N, const char* Text)
{
	return SendStyled(KVChat_PrivateGroupName(N), Text, false);
}
bool KVChat_SendToPlayer(const char* Nick, const char* Text) { return SendStyled(Nick ? Nick : "", Text, false); }
bool KVChat_ActionToLobbyChannel(int32_t A, int32_t B, const char* Text)
{
	return SendStyled(KVChat_LobbyChannelName(A, B), Text, true);
}
bool KVChat_ActionToPrivateGroup(int32_t N, const char* Text)
{
	return SendStyled(KVChat_PrivateGroupName(N), Text, true);
}
bool KVChat_ActionToPlayer(const char* Nick, const char* Text) { return SendStyled(Nick ? Nick : "", Text, true); }

bool KVChat_IgnorePlayer(const char* Nick) { return SendMask('+', Nick); }
bool KVChat_UnignorePlayer(const char* Nick) { return SendMask('-', Nick); }

bool KVChat_SetAway(const char* Text)
{
	clGLIRCLib* C = Chat();
	return C && C->SendCommand(KVCHAT_AWAY, Text ? Text : "");
}

bool KVChat_SetBack()
{
	clGLIRCLib* C = Chat();
	return C && C->SendCommand(KVCHAT_AWAY, nullptr, 0);
}

bool KVChat_SetIdentity(const char* DisplayName)
{
	clGLIRCLib* C = Chat();
	if (!C)
		return false;
	C->SetIdentity(DisplayName);
	return true;
}

bool KVChat_GetIdentity(char* Out)
{
	clGLIRCLib* C = Chat();
	if (!C || !Out)
		return false;
	C->GetIdentity(Out, KVCHAT_DISPLAY_NAME_MAX + 1);
	return true;
}

void KVChat_SetTextColor(int32_t Value) { WithChat([&](clGLIRCLib& C) { C.Colour = Value; }); }
void KVChat_SetTextSize(int32_t Value) { WithChat([&](clGLIRCLib& C) { C.TextSize = Value; }); }
void KVChat_SetTextStyle1(int32_t Value) { WithChat([&](clGLIRCLib& C) { C.Style1 = Value; }); }
void KVChat_SetTextStyle2(int32_t Value) { WithChat([&](clGLIRCLib& C) { C.Style2 = Value; }); }
int32_t KVChat_GetTextColor() { return Chat() ? Chat()->Colour : 0; }
int32_t KVChat_GetTextSize() { return Chat() ? Chat()->TextSize : 0; }
int32_t KVChat_GetTextStyle1() { return Chat() ? Chat()->Style1 : 0; }
int32_t KVChat_GetTextStyle2() { return Chat() ? Chat()->Style2 : 0; }
void KVChat_SetFontName(const char* Name) { WithChat([&](clGLIRCLib& C) { C.SetFontName(Name); }); }
const char* KVChat_GetFontName() { return Chat() ? Chat()->GetFontName() : ""; }

void KVChat_SetErrorCallback(KVChatTextCallback F) { WithChat([&](clGLIRCLib& C) { C.Callbacks.Error = F; }); }
void KVChat_SetDebugCallback(KVChatTextCallback F) { WithChat([&](clGLIRCLib& C) { C.Callbacks.Debug = F; }); }
void KVChat_SetServerReplyCallback(KVChatTextCallback F)
{
	WithChat([&](clGLIRCLib& C) { C.Callbacks.ServerReply = F; });
}
void KVChat_SetLoginCallback(KVChatEventCallback F) { WithChat([&](clGLIRCLib& C) { C.Callbacks.Login = F; }); }
void KVChat_SetAwayCallback(KVChatEventCallback F) { WithChat([&](clGLIRCLib& C) { C.Callbacks.Away = F; }); }
void KVChat_SetBackCallback(KVChatEventCallback F) { WithChat([&](clGLIRCLib& C) { C.Callbacks.Back = F; }); }
void KVChat_SetQuitCallback(KVChatQuitCallback F) { WithChat([&](clGLIRCLib& C) { C.Callbacks.Quit = F; }); }
void KVChat_SetJoinCallback(KVChatJoinCallback F) { WithChat([&](clGLIRCLib& C) { C.Callbacks.Join = F; }); }
void KVChat_SetPartCallback(KVChatPartCallback F) { WithChat([&](clGLIRCLib& C) { C.Callbacks.Part = F; }); }
void KVChat_SetChannelNameListCallback(KVChatNamesCallback F)
{
	WithChat([&](clGLIRCLib& C) { C.Callbacks.ChannelNameList = F; });
}
void KVChat_SetPublicMessageCallback(KVChatPublicCallback F)
{
	WithChat([&](clGLIRCLib& C) { C.Callbacks.PublicMessage = F; });
}
void KVChat_SetPrivateMessageCallback(KVChatPrivateCallback F)
{
	WithChat([&](clGLIRCLib& C) { C.Callbacks.PrivateMessage = F; });
}
void KVChat_SetPublicActionCallback(KVChatPublicCallback F)
{
	WithChat([&](clGLIRCLib& C) { C.Callbacks.PublicAction = F; });
}
void KVChat_SetPrivateActionCallback(KVChatPrivateCallback F)
{
	WithChat([&](clGLIRCLib& C) { C.Callbacks.PrivateAction = F; });
}
void KVChat_SetPlayerAwayCallback(KVChatPlayerAwayCallback F)
{
	WithChat([&](clGLIRCLib& C) { C.Callbacks.PlayerAway = F; });
}
