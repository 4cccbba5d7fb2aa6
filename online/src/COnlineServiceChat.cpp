// The manager's chat: the steps from the own player information to the
// current lobby's channel, sending to it, and the chat client's events.
#include "online/COnlineServiceManager.h"

#include "online/KVChat.h"

#include <cstdarg>
#include <cstdio>

namespace
{
// Drives the chat connection as a state machine held in ChatState. StepChat moves it on from
// starting the connect thread, through the login, to joining the current lobby's channel, and
// pumps the chat client on the way. The client reports back through plain functions that get no
// object, so they look up the current manager and do nothing when there is none. Logins and public
// messages go on to manager methods, while the other events only leave a trace line. SendChat also
// works before the channel is joined, as it can join by itself.
COnlineServiceManager* Current() { return COnlineServiceManager::GetCurrent(); }

// The text goes through "%s" so that a percent sign in it is not read as a conversion.
void Trace(const char* Text)
{
	if (COnlineServiceManager* M = Current())
		M->TraceChat("%s", Text);
}

void OnLogin()
{
	if (COnlineServiceManager* M = Current())
		M->OnChatLogin();
}
void OnAway() { Trace("Chat: player is away"); }
void OnBack() { Trace("Chat: player is not away"); }
void OnQuit(const char* Nick, const char* Reason)
{
	if (COnlineServiceManager* M = Current())
		M->TraceChat("%s has quit the chat universe. \"%s\"", Nick ? Nick : "", Reason ? Reason : "");
}
void OnJoin(const char* Nick, int32_t, int32_t)
{
	if (COnlineServiceManager* M = Current())
		M->TraceChat("%s has joined the chat channel.", Nick ? Nick : "");
}
void OnPart(const char* Nick, int32_t, int32_t, const char* Reason)
{
	if (COnlineServiceManager* M = Current())
		M->TraceChat("%s has left the chat channel. \"%s\"", Nick ? Nick : "", Reason ? Reason : "");
}
void OnNames(int32_t, int32_t, const char* const*, uint32_t) { Trace("Chat callback: KVChat_ChannelNameList"); }
void OnPublicMessage(const char* Nick, const char* DisplayName, int32_t, int32_t, const char* Text, int32_t, int32_t,
                     int32_t, int32_t, const char*)
{
	if (COnlineServiceManager* M = Current())
	{
		M->TraceChat("[chat] %s(%s) says: %s", Nick ? Nick : "", DisplayName ? DisplayName : "", Text ? Text : "");
		// Nick and Text may still be null here: OnChatPublicMessage puts empty strings in their
		// place.
		M->OnChatPublicMessage(Nick, Text);
	}
}
void OnPublicAction(const char*, const char*, int32_t, int32_t, const char*, int32_t, int32_t, int32_t, int32_t,
                    const char*)
{
	Trace("Chat callback: KVChat_PublicAction");
}
void OnPrivateMessage(const char*, const char*, const char*, int32_t, int32_t, int32_t, int32_t, const char*)
{
	Trace("Chat callback: KVChat_PrivateMessage");
}
void OnPrivateAction(const char*, const char*, const char*, int32_t, int32_t, int32_t, int32_t, const char*)
{
	Trace("Chat callback: KVChat_PrivateAction");
}
void OnPlayerAway(const char*, const char*) { Trace("Chat callback: KVChat_PlayerAway"); }
void OnError(const char* Text)
{
	if (COnlineServiceManager* M = Current())
		M->TraceChat("*** CHAT ERROR *** -> %s", Text ? Text : "");
}
void OnDebug(const char* Text)
{
	if (COnlineServiceManager* M = Current())
		M->TraceChat("*** CHAT DEBUG *** -> %s", Text ? Text : "");
}
} // namespace

void COnlineServiceManager::RegisterChatCallbacks()
{
	KVChat_SetLoginCallback(&OnLogin);
	KVChat_SetAwayCallback(&OnAway);
	KVChat_SetBackCallback(&OnBack);
	KVChat_SetQuitCallback(&OnQuit);
	KVChat_SetJoinCallback(&OnJoin);
	KVChat_SetPartCallback(&OnPart);
	KVChat_SetChannelNameListCallback(&OnNames);
	KVChat_SetPublicMessageCallback(&OnPublicMessage);
	KVChat_SetPublicActionCallback(&OnPublicAction);
	KVChat_SetPrivateMessageCallback(&OnPrivateMessage);
	KVChat_SetPrivateActionCallback(&OnPrivateAction);
	KVChat_SetPlayerAwayCallback(&OnPlayerAway);
	KVChat_SetErrorCallback(&OnError);
	KVChat_SetDebugCallback(&OnDebug);
}

// Each call overwrites ChatTrace, so it holds just the latest line, cut to the buffer's size. Text
// from outside belongs in the arguments, never in Format.
void COnlineServiceManager::TraceChat(const char* Format, ...)
{
	va_list Args;
	va_start(Args, Format);
	std::vsnprintf(ChatTrace, sizeof(ChatTrace), Format, Args);
	va_end(Args);
}

void COnlineServiceManager::OnChatLogin()
{
	TraceChat("Chat server logging successfull");
	// This state is what lets the next StepChat or SendChat join the lobby's channel.
	ChatState.store(KVCHAT_STATE_LOGGED_IN);
}

void COnlineServiceManager::OnChatPublicMessage(const char* Nick, const char* Text)
{
	// The display name is whatever the sender chose to call itself; the
	// menus show the nick the chat server knows the sender by.
	ChatCallback(Nick ? Nick : "", Text ? Text : "");
}

// The state changes right after the request, without waiting for an answer. Callers check for
// LOGGED_IN first, so a channel already joined is not joined again.
void COnlineServiceManager::JoinLobbyChannel()
{
	KVChat_JoinLobbyChannel(static_cast<int32_t>(CurrentLobby.GroupId), static_cast<int32_t>(CurrentLobby.ServerId));
	ChatState.store(KVCHAT_STATE_IN_CHANNEL);
}

void COnlineServiceManager::PumpChat()
{
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	// A failed pump falls back to START, and the next StepChat starts the connect thread again.
	if (!KVChat_Process())
		ChatState.store(KVCHAT_STATE_START);
}

void COnlineServiceManager::StepChat()
{
	switch (ChatState.load())
	{
	case KVCHAT_STATE_RECONNECT:
		// The state stays at RECONNECT until the old thread has stopped, so a second one is not
		// started beside it.
		if (StopChatThread())
			ChatState.store(KVCHAT_STATE_START);
		return;
	// No pumping in these two states. GameStarted parks the chat in IDLE, and LeaveRoom takes it
	// out again by setting START.
	case KVCHAT_STATE_IDLE:
	case KVCHAT_STATE_THREAD_RUNNING:
		return;
	case KVCHAT_STATE_START:
		// When the thread can't be started the state stays at START, so the next step tries again.
		if (StartChatThread())
			ChatState.store(KVCHAT_STATE_THREAD_RUNNING);
		return;
	case KVCHAT_STATE_CONNECTED:
		// The login waits until the connect thread has stopped; until then the state stays at
		// CONNECTED and this is tried at each step.
		if (StopChatThread())
		{
			KVChat_Login(ChatNick, KVMANAGER_PRODUCT_ID, UserName);
			ChatState.store(KVCHAT_STATE_LOGIN_SENT);
		}
		break;
	case KVCHAT_STATE_LOGGED_IN:
		// The lobby's channel is for players outside a room, so a logged-in player in a room stays
		// out of it.
		if (CurrentRoom.RoomId == 0 && IsInLobby())
			JoinLobbyChannel();
		break;
	default:
		break;
	}
	PumpChat();
}

bool COnlineServiceManager::SendChat(const char* Text)
{
	const int32_t State = ChatState.load();
	// State is a copy taken before the join, so this branch sends and returns by itself: the test
	// below would still see LOGGED_IN. True means the text was handed to the chat client, not that
	// it arrived.
	if (State == KVCHAT_STATE_LOGGED_IN && CurrentRoom.RoomId == 0 && IsInLobby())
	{
		JoinLobbyChannel();
		KVChat_SendToLobbyChannel(static_cast<int32_t>(CurrentLobby.GroupId),
		                          static_cast<int32_t>(CurrentLobby.ServerId), Text ? Text : "");
		return true;
	}
	if (State == KVCHAT_STATE_IN_CHANNEL && Text && Text[0])
	{
		KVChat_SendToLobbyChannel(static_cast<int32_t>(CurrentLobby.GroupId),
		                          static_cast<int32_t>(CurrentLobby.ServerId), Text);
		return true;
	}
	return false;
}
