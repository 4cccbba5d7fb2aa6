/*
 * Moves messages from the router, lobby and data connections into four queues and hands them to
 * the services. Each Process method is a pump with two steps: ReceiveMessages sorts incoming
 * messages into queues by type, then Dispatch lets a service read from one queue, both within a
 * time budget. The router connection carries messages for all services, so the login and friends
 * pumps also fill the lobby and data queues, which their own pumps empty later. The connected
 * flags decide which messages are accepted, and the loss of a connection is noticed at the start
 * of a pump.
 */
#include "online/clClientCore.h"

#include "ServiceBody.h"
#include "online/CConnection.h"
#include "online/CCurMessage.h"
#include "online/CLobbySrvConnectionList.h"
#include "online/CProxyHandler.h"
#include "online/KVMessageTypes.h"
#include "online/KVNet.h"
#include "online/KVTimer.h"
#include "online/clDataList.h"
#include "online/clDataServices.h"
#include "online/clFriendsService.h"
#include "online/clLobbyService.h"
#include "online/clLoginService.h"
#include "online/clMatchResults.h"
#include "online/clProxySessionManager.h"

#include <cstring>

clClientCore::clClientCore()
{
	RouterQueue = new CMsgQueue;
	Login = new clLoginService;
	Friends = new clFriendsService;
	Lobby = new clLobbyService;
	// The result is not tested: while OwnAddress is empty, GetLocalIPAddress asks again.
	KVNet_GetLocalAddress(OwnAddress, AddressMask, 0, 0);
	DataServices = new clDataServices;
	// The handler works on DataQueue directly, the queue that ProcessDataMessages empties.
	Proxy = new CProxyHandler(DataQueue);
}

clClientCore::~clClientCore()
{
	WipePassword();
	if (Router)
		Router->Close();
	delete Router;
	delete RouterQueue;
	delete Login;
	delete Friends;
	delete Lobby;
	delete MatchResults;
	// The proxy connections hold the handler: they go first.
	delete DataServices;
	delete Proxy;
}

void clClientCore::SetLoginCallbacks(clLoginCallbacks* Callbacks) { Login->SetCallbacks(Callbacks); }
void clClientCore::SetFriendsCallbacks(clFriendsCallbacks* Callbacks) { Friends->SetCallbacks(Callbacks); }
void clClientCore::SetLobbyCallbacks(clLobbyCallbacks* Callbacks) { Lobby->SetCallbacks(Callbacks); }
void clClientCore::SetPersistentCallbacks(clPersistentCallbacks* Callbacks)
{
	DataServices->SetPersistentCallbacks(Callbacks);
}
void clClientCore::SetLadderQueryCallbacks(clLadderQueryCallbacks* Callbacks)
{
	DataServices->SetLadderQueryCallbacks(Callbacks);
}

// Connections ----------------------------------------------------------------------------------

void clClientCore::LoseRouter()
{
	// Takes the router away from every service before or right after the connection is deleted.
	// LobbyConnected and DataConnected stay set, so those pumps can still deliver what is queued
	// and end in their own way.
	WipePassword();
	Login->OnRouterDisconnection();
	RouterConnected = false;
	// The data services must not reach the connection deleted below.
	if (DataConnected)
		DataServices->CloseAllSessions();
	DataServices->ForgetRouter();
	if (Router)
		Router->Close();
	delete Router;
	Router = nullptr;
	// Login and friends were attached to the connection just deleted and must drop it before they
	// are used again.
	Login->Detach();
	Friends->Detach();
	if (LobbyConnected)
		Lobby->DisconnectAll();
	// The lobby service and its servers must not reach the deleted connection.
	Lobby->ForgetRouter();
}

void clClientCore::CheckConnections()
{
	// LoseRouter clears RouterConnected, so one loss is handled once.
	if (RouterConnected && !(Router && Router->IsConnected()))
		LoseRouter();
	if (!Lobby->IsConnected())
		Lobby->CheckLost();
}

uint32_t clClientCore::ReceiveMessages(uint32_t ConnectionClass, uint32_t BudgetMs)
{
	// The result is dropped: this reading takes up the time before the loop, so Total counts only
	// the work done here.
	KVTimer_ElapsedMs();
	uint32_t Total = 0;
	uint32_t Moved = 0;
	for (;;)
	{
		CCurMessage* Message = nullptr;
		if (ConnectionClass == KVCLASS_ROUTER_CONNECTION && RouterConnected && Router)
			Message = Router->TakeMessage();
		else if (ConnectionClass == KVCLASS_LOBBY_CONNECTION && LobbyConnected)
			Message = Lobby->ReceiveMessage();
		else if (ConnectionClass == KVCLASS_DATA_CONNECTION && DataConnected)
			Message = DataServices->NextReceived();
		if (!Message)
			return Moved;
		++Moved;
		if (ConnectionClass == KVCLASS_ROUTER_CONNECTION)
			RouteRouterMessage(Message);
		else if (ConnectionClass == KVCLASS_DATA_CONNECTION)
			RouteDataMessage(Message);
		else
			RouteLobbyMessage(Message);
		// Tested after routing, so at least one waiting message is moved. With a budget of 0 the
		// loop goes on while Total is still 0, whereas Dispatch stops after one message.
		Total += KVTimer_ElapsedMs();
		if (Total > BudgetMs)
			return Moved;
	}
}

// Finds the sub type in either form of body. A request or notice has it as item 0; a reply has
// success or failure there and the sub type as the first item of the list at item 1.
bool clClientCore::GetLobbySubType(const CCurMessage& Message, uint16_t& Out)
{
	uint16_t First = 0;
	if (!Message.Body->GetShort(First, 0))
		return false;
	if (First != KV_KVSUCCESS && First != KV_KVFAIL)
	{
		Out = First;
		return true;
	}
	const clDataList* Answer = nullptr;
	return Message.Body->GetList(Answer, 1) && Answer->GetShort(Out, 0);
}

// Takes ownership: the message ends in one of the queues or is deleted at the bottom.
void clClientCore::RouteRouterMessage(CCurMessage* Message)
{
	if (!Message)
		return;
	uint32_t Routing = Message->Type;
	if (Routing == KV_KVSUCCESS || Routing == KV_KVFAIL)
	{
		const clDataBin* Answered = nullptr;
		// A reply is routed by the request it answers, held in the first byte of the block at item
		// 0. Without that block the value is 0, and the message is deleted by the default case.
		Routing = Message->Body->GetBinaryPtr(Answered, 0) && !Answered->empty() ? (*Answered)[0] : 0;
	}
	switch (Routing)
	{
	case KV_NEWUSERREQUEST:
	case KV_PLAYERINFO:
	case KV_LOGINWAITMODULE:
	case KV_JOINWAITMODULE:
	case KV_MODIFYUSER:
	case KV_LOGIN:
	case KV_SYSTEMPAGE:
	case KV_LOGINSERVICE:
		RouterQueue->Push(Message);
		return;
	case KV_SEARCHPLAYER:
	case KV_UPDATEFRIEND:
	case KV_ADDFRIEND:
	case KV_DELFRIEND:
	case KV_LOGINFRIENDS:
	case KV_ADDIGNOREFRIEND:
	case KV_DELIGNOREFRIEND:
	case KV_STATUSCHANGE:
	case KV_IGNORELIST:
	case KV_IGNOREFRIEND:
	case KV_PAGEPLAYER:
	case KV_PEERMSG:
	case KV_PEERPLAYER:
	case KV_PAGER:
	case KV_CHANGEFRIEND:
	case KV_FRIENDSERVICE:
		FriendsQueue.Push(Message);
		return;
	case KV_LOBBY_MSG:
	{
		// Lobby messages that arrive before LobbyConnect or after the lobby has ended are deleted,
		// not kept for a later login.
		if (!LobbyConnected)
			break;
		uint16_t SubType = 0;
		// The sub type is read before Push gives the message away. The handlers below run after
		// it, when the message is already in the queue.
		const bool Known = GetLobbySubType(*Message, SubType);
		LobbyQueue.Push(Message);
		if (Known && SubType == KV_LB_LOBBYSERVERJOIN)
			Lobby->OnLobbyServerJoin();
		else if (Known && SubType == KV_LB_LOBBYSRVREMOVED)
			Lobby->OnLobbyServerRemoved();
		return;
	}
	case KV_DATASERVICE:
	{
		if (!DataConnected)
			break;
		uint16_t SubType = 0;
		// Same order as for the lobby: read the sub type, queue the message, then call the
		// handler.
		const bool Known = GetLobbySubType(*Message, SubType);
		DataQueue.Push(Message);
		if (Known && SubType == KVDATA_SERVICE_LOGIN)
			DataServices->HandleServiceLoginReply();
		else if (Known && SubType == KVDATA_PROXY_PERMISSION)
			DataServices->HandleProxyLoginReply();
		return;
	}
	default:
		break;
	}
	delete Message;
}

// Unlike the router's path, the one handler called here is for the reply to a lobby server login.
void clClientCore::RouteLobbyMessage(CCurMessage* Message)
{
	if (!Message)
		return;
	uint16_t SubType = 0;
	const bool Known = GetLobbySubType(*Message, SubType);
	LobbyQueue.Push(Message);
	if (Known && SubType == KV_LOBBYSERVERLOGIN)
		Lobby->OnLobbyServerLogin();
}

void clClientCore::RouteDataMessage(CCurMessage* Message) { PushDataMessage(Message); }

void clClientCore::PushDataMessage(CCurMessage* Message)
{
	if (Message)
		DataQueue.Push(Message);
}

// Pumps ------------------------------------------------------------------------------------------

template <class TReader>
void clClientCore::Dispatch(CMsgQueue& Queue, uint32_t BudgetMs, TReader Reader)
{
	// Restarts the measure, so the time spent receiving does not count against the dispatch
	// budget.
	KVTimer_ElapsedMs();
	uint32_t Total = 0;
	while (Queue.GetCount() > 0)
	{
		// Readers take their message off the queue themselves. If the count is the same
		// afterwards, say 3 and still 3, nobody took it and the head is deleted.
		const size_t Before = Queue.GetCount();
		const uint16_t Code = Queue.PeekType();
		const EDispatch Done = Code == 0 ? EDispatch::Unknown : Reader(Code);
		// After Stop the queue is left as it is, since the reader may have torn down what the
		// remaining messages belong to.
		if (Done == EDispatch::Stop)
			return;
		// An unreadable record or one that no reader took would stop the queue for good.
		if (Done == EDispatch::Unknown || Queue.GetCount() == Before)
			delete Queue.TakeFirst();
		Total += KVTimer_ElapsedMs();
		// Checked after the message, so every call dispatches one at least.
		if (Total >= BudgetMs)
			return;
	}
}

clClientCore::EDispatch clClientCore::Read(bool Known) { return Known ? EDispatch::Handled : EDispatch::Unknown; }

// Must cover the types that RouteRouterMessage puts into RouterQueue; one missing here would be
// queued and then deleted unread.
bool clClientCore::ReadLogin(uint16_t Type)
{
	switch (Type)
	{
	case KV_NEWUSERREQUEST: Login->OnAccountCreation(); return true;
	case KV_PLAYERINFO: Login->OnPlayerInfo(); return true;
	case KV_LOGINWAITMODULE: Login->OnLoginWaitModule(); return true;
	case KV_JOINWAITMODULE: Login->OnJoinWaitModule(); return true;
	case KV_MODIFYUSER: Login->OnModifyAccount(); return true;
	case KV_LOGIN: Login->OnLogin(); return true;
	case KV_SYSTEMPAGE: Login->OnSystemPage(); return true;
	case KV_LOGINSERVICE: Login->OnMOTD(); return true;
	default: return false;
	}
}

// Pairs with the friends group in RouteRouterMessage in the same way.
bool clClientCore::ReadFriends(uint16_t Type)
{
	switch (Type)
	{
	case KV_SEARCHPLAYER: Friends->OnSearchPlayer(); return true;
	case KV_UPDATEFRIEND: Friends->OnUpdateFriend(); return true;
	case KV_ADDFRIEND: Friends->OnAddFriend(); return true;
	case KV_DELFRIEND: Friends->OnDelFriend(); return true;
	case KV_LOGINFRIENDS: Friends->OnLoginFriends(); return true;
	case KV_ADDIGNOREFRIEND: Friends->OnAddIgnoreFriend(); return true;
	case KV_DELIGNOREFRIEND: Friends->OnDelIgnoreFriend(); return true;
	case KV_STATUSCHANGE: Friends->OnStatusChange(); return true;
	case KV_IGNORELIST: Friends->OnIgnoreList(); return true;
	case KV_IGNOREFRIEND: Friends->OnIgnoreFriend(); return true;
	case KV_PAGEPLAYER: Friends->OnPagePlayer(); return true;
	case KV_PEERMSG: Friends->OnPeerMessage(); return true;
	case KV_PEERPLAYER: Friends->OnPeerPlayer(); return true;
	case KV_PAGER: Friends->OnPager(); return true;
	case KV_CHANGEFRIEND: Friends->OnChangeFriend(); return true;
	case KV_FRIENDSERVICE: Friends->OnReply152(); return true;
	default: return false;
	}
}

bool clClientCore::ProcessLoginMessages(uint32_t ReceiveMs, uint32_t DispatchMs)
{
	CheckConnections();
	if (!RouterConnected)
		return false;
	// This also sorts friends, lobby and data messages into their queues. Replies the router sends
	// for the lobby or data services arrive only while this pump or the friends pump runs.
	ReceiveMessages(KVCLASS_ROUTER_CONNECTION, ReceiveMs);
	Dispatch(*RouterQueue, DispatchMs, [this](uint16_t Type) { return Read(ReadLogin(Type)); });
	return true;
}

bool clClientCore::ProcessFriendsMessages(uint32_t ReceiveMs, uint32_t DispatchMs)
{
	CheckConnections();
	if (!RouterConnected)
		return false;
	ReceiveMessages(KVCLASS_ROUTER_CONNECTION, ReceiveMs);
	Dispatch(FriendsQueue, DispatchMs, [this](uint16_t Type) { return Read(ReadFriends(Type)); });
	return true;
}

bool clClientCore::ProcessLobbyMessages(uint32_t ReceiveMs, uint32_t DispatchMs)
{
	// The flag comes before the connection check.
	if (!LobbyConnected)
		return false;
	// A lost router does not end this pump, because the lobby servers have connections of their
	// own.
	CheckConnections();
	ReceiveMessages(KVCLASS_LOBBY_CONNECTION, ReceiveMs);
	bool Ended = false;
	Dispatch(LobbyQueue, DispatchMs, [&](uint16_t Code) {
		if (Code != KVLOBBY_LAST_SERVER_LOST)
			return Read(Lobby->HandleMessage(Code));
		Lobby->HandleMessage(Code);
		// Losing the last server ends the lobby only if the service is no longer logged in
		// afterwards; otherwise dispatching goes on.
		Ended = !Lobby->IsLoggedIn();
		return Ended ? EDispatch::Stop : EDispatch::Handled;
	});
	if (!Ended)
		return true;
	// Done after Dispatch has returned, so the service is not reset while the loop is still
	// handing it messages. Messages left over are cleared by the next LobbyConnect.
	LobbyConnected = false;
	Lobby->Reset();
	return false;
}

bool clClientCore::ProcessDataMessages(uint32_t ReceiveMs, uint32_t DispatchMs)
{
	// No connection check here: a router lost meanwhile is noticed by one of the other pumps.
	if (!DataConnected)
		return false;
	ReceiveMessages(KVCLASS_DATA_CONNECTION, ReceiveMs);
	bool Dropped = false;
	Dispatch(DataQueue, DispatchMs, [&](uint16_t Key) {
		switch (Key)
		{
		// The router's own replies of these three types go to RouterQueue, so the ones found here
		// did not come through RouteRouterMessage.
		case KV_LOGINWAITMODULE: DataServices->HandleLoginWaitModuleReply(); break;
		case KV_JOINWAITMODULE: DataServices->DiscardJoinWaitModuleReply(); break;
		case KV_LOGIN: DataServices->DiscardLoginReply(); break;
		case KVSESSION_UNAVAILABLE: DataServices->HandleServiceUnavailable(); break;
		case KVSESSION_CLOSED:
			DataServices->HandleServiceClosed();
			if (!DataServices->AnySessionOpen())
			{
				// Every service closed with the proxy hears of it before the
				// object goes: a notice left queued would leave its service
				// believing it is still logged in.
				for (size_t Before = DataQueue.GetCount(); Before > 0; Before = DataQueue.GetCount())
				{
					// Three queued notices bring the count from 3 to 0. If a call takes nothing,
					// the count stays the same and the loop ends instead of spinning.
					DataServices->HandleServiceClosed();
					if (DataQueue.GetCount() == Before)
						break;
				}
				DataServices->Detach();
				DataConnected = false;
				Dropped = true;
				// Stop keeps Dispatch from handing further messages to the detached services.
				return EDispatch::Stop;
			}
			break;
		// An unknown key is not reported from here; if the message stays in the queue, Dispatch
		// deletes it by its count check.
		default: DataServices->DispatchReply(Key); break;
		}
		return EDispatch::Handled;
	});
	return !Dropped;
}
