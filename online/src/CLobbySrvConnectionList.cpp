/*
 * Keeps the known lobby servers, the connections to them and the messages waiting on either side.
 * A request for a server without a connection waits in Pending while the router is asked for that
 * server; OnServerJoin then connects and sends the login, and ServerReady sends what has waited.
 * Failures and losses are turned into messages in Local, which TakeMessage hands out ahead of
 * received ones, so the caller handles them like server answers. Check has to be called regularly,
 * as it finds dead connections and drops idle servers.
 */
#include "online/CLobbySrvConnectionList.h"

#include "ServiceBody.h"
#include "online/CCurMessage.h"
#include "online/KVClock.h"
#include "online/KVMessageTypes.h"

namespace
{
// Item 0 is the sub-type and item 1 the list of fields. FailPending reads item 0 back from queued
// bodies, so the order matters.
void LobbyBody(clDataList& Out, uint16_t SubType, const clDataList& Fields)
{
	Out.AddInt(static_cast<int32_t>(SubType));
	Out.AddList(Fields);
}

// Converting before subtracting keeps a Since later than Now negative: 100 and 105 give -5, where
// unsigned arithmetic would give 4294967291. The limit itself does not count as passed.
bool SecondsPassed(uint32_t Now, uint32_t Since, double Limit)
{
	return static_cast<double>(Now) - static_cast<double>(Since) > Limit;
}
} // namespace

// OnServerJoin puts these copies into the login message, so they have to be set before a server
// joins.
void CLobbySrvConnectionList::SetLoginTexts(const char* InUserName, const char* InAddress, const char* InSecond)
{
	KVCopyTextCut(UserName, sizeof(UserName), InUserName);
	KVCopyTextCut(Address, sizeof(Address), InAddress);
	KVCopyTextCut(SecondAddress, sizeof(SecondAddress), InSecond);
}

const clLobbyServerRecord* CLobbySrvConnectionList::FindServer(uint32_t ServerId) const
{
	const auto It = Servers.find(ServerId);
	return It == Servers.end() ? nullptr : &It->second;
}

// Queues ----------------------------------------------------------------------------------

void CLobbySrvConnectionList::QueueMessage(uint32_t Flags, uint32_t Key1, uint32_t Key2, uint8_t Type,
                                           uint8_t Module, const clDataList& Body)
{
	// QueueLocal wins when both flags are given; with neither, nothing is queued.
	ExtAlloc::list<clLobbyQueuedRecord>& Target = (Flags & QueueLocal) ? Local : Pending;
	if (!(Flags & (QueueLocal | QueuePending)))
		return;
	clLobbyQueuedRecord& Record = Target.emplace_back();
	Record.Key1 = Key1;
	Record.Key2 = Key2;
	Record.Type = Type;
	Record.Module = Module;
	Record.Body = Body;
}

void CLobbySrvConnectionList::DropLocalForServer(uint32_t ServerId)
{
	Local.remove_if([&](const clLobbyQueuedRecord& Record) { return Record.Key2 == ServerId; });
}

void CLobbySrvConnectionList::DropLocal(uint32_t Key2, uint32_t Key1)
{
	Local.remove_if([&](const clLobbyQueuedRecord& Record) { return Record.Key2 == Key2 && Record.Key1 == Key1; });
}

// Builds the answer a server would give to a refused request: KV_LB_KVFAIL, then a list of the
// refused sub-type and a list of error and Key1. A reader finds the refused sub-type as item 0 of
// the list in item 1.
void CLobbySrvConnectionList::QueueFailure(uint32_t Key1, uint32_t ServerId, uint16_t SubType, uint8_t Module,
                                           uint32_t Error)
{
	clDataList Data;
	Data.AddInt(Error);
	Data.AddInt(Key1);
	clDataList Answer;
	LobbyBody(Answer, SubType, Data);
	clDataList Body;
	LobbyBody(Body, KV_LB_KVFAIL, Answer);
	QueueMessage(QueueLocal, Key1, ServerId, KV_LOBBY_MSG, Module, Body);
}

// Requests ---------------------------------------------------------------------------------

bool CLobbySrvConnectionList::SendRequest(uint32_t Key1, uint32_t ServerId, uint16_t SubType, uint8_t Module,
                                          const clDataList& Fields)
{
	const auto It = Servers.find(ServerId);
	if (It == Servers.end())
	{
		// Clearing first leaves one failure per unknown server, however often the caller retries.
		DropLocalForServer(ServerId);
		QueueFailure(Key1, ServerId, SubType, Module, KVLOBBY_ERROR_NO_SERVER);
		return false;
	}
	clDataList Body;
	LobbyBody(Body, SubType, Fields);
	// A request goes out as soon as the connection exists, before the login answer.
	if (CConnection* Connection = FindConnection(ServerId))
	{
		// Traffic to a server without groups restarts its idle time, so Check does not drop it in
		// the middle of use.
		if (It->second.Groups.empty())
			It->second.IdleSince = 0;
		return Connection->Send(KV_LOBBY_MSG, Module, &Body);
	}
	// The router is asked once; while the state is KVLOBBYSRV_REQUESTED further requests just join
	// the queue. If asking fails, the state stays idle and the next request asks again.
	if (It->second.State == KVLOBBYSRV_IDLE)
		RequestServer(ServerId);
	QueueMessage(QueuePending, Key1, ServerId, KV_LOBBY_MSG, Module, Body);
	return true;
}

bool CLobbySrvConnectionList::SendToAll(uint16_t SubType, uint8_t Module, const clDataList& Fields)
{
	clDataList Body;
	LobbyBody(Body, SubType, Fields);
	return Broadcast(KV_LOBBY_MSG, Module, &Body);
}

CCurMessage* CLobbySrvConnectionList::TakeMessage()
{
	if (Local.empty())
		return CConnectionList::TakeMessage();
	const clLobbyQueuedRecord& Oldest = Local.front();
	CCurMessage* Record = new CCurMessage(Oldest.Type, &Oldest.Body, Oldest.Key2);
	// The record's body must be handed to CCurMessage before this call, which destroys Oldest.
	// Other local records with the same two keys go as well.
	DropLocal(Oldest.Key2, Oldest.Key1);
	return Record;
}

// Servers ----------------------------------------------------------------------------------

bool CLobbySrvConnectionList::CreateServer(uint32_t ServerId, const char* InAddress, uint16_t Port)
{
	if (Servers.count(ServerId))
		return false;
	clLobbyServerRecord& Record = Servers[ServerId];
	Record.Id = ServerId;
	KVCopyTextCut(Record.Address, sizeof(Record.Address), InAddress);
	Record.Port = Port;
	return true;
}

bool CLobbySrvConnectionList::UpdateServer(uint32_t ServerId, const char* InAddress, uint16_t Port)
{
	const auto It = Servers.find(ServerId);
	if (It == Servers.end())
		return false;
	KVCopyTextCut(It->second.Address, sizeof(It->second.Address), InAddress);
	It->second.Port = Port;
	return true;
}

bool CLobbySrvConnectionList::RequestServer(uint32_t ServerId)
{
	const auto It = Servers.find(ServerId);
	if (It == Servers.end() || !Router)
		return false;
	clDataList Fields;
	Fields.AddInt(ServerId);
	clDataList Body;
	LobbyBody(Body, KV_LB_LOBBYSERVERJOIN, Fields);
	if (!Router->Send(KV_LOBBY_MSG, KVMOD_ROUTER, &Body))
		return false;
	// OnServerJoin accepts a join in this state alone, so it is set once the router message has
	// been sent.
	It->second.State = KVLOBBYSRV_REQUESTED;
	return true;
}

// The record stays in Servers with its address and groups, so a later SendRequest can ask for the
// server again.
bool CLobbySrvConnectionList::DropServer(uint32_t ServerId)
{
	const auto It = Servers.find(ServerId);
	if (It == Servers.end())
		return false;
	It->second.State = KVLOBBYSRV_IDLE;
	It->second.IdleSince = 0;
	return RemoveConnection(ServerId);
}

bool CLobbySrvConnectionList::AddGroup(uint32_t GroupId, uint32_t ServerId)
{
	// A group may become known before its server's address. The empty record holds the place until
	// OnServerJoin fills in address and port.
	if (!Servers.count(ServerId))
		CreateServer(ServerId, "", 0);
	ExtAlloc::vector<uint32_t>& Groups = Servers[ServerId].Groups;
	for (uint32_t Known : Groups)
		if (Known == GroupId)
			return true;
	Groups.push_back(GroupId);
	return true;
}

bool CLobbySrvConnectionList::RemoveGroup(uint32_t GroupId, uint32_t ServerId)
{
	const auto It = Servers.find(ServerId);
	if (It == Servers.end())
		return false;
	ExtAlloc::vector<uint32_t>& Groups = It->second.Groups;
	for (auto Group = Groups.begin(); Group != Groups.end(); ++Group)
		if (*Group == GroupId)
		{
			Groups.erase(Group);
			return true;
		}
	return false;
}

// The road to a server -----------------------------------------------------------------------

bool CLobbySrvConnectionList::OnServerJoin(uint32_t ServerId, const char* InAddress, uint16_t Port, bool LoginFlag,
                                           uint16_t LoginValue)
{
	if (!CreateServer(ServerId, InAddress, Port))
		UpdateServer(ServerId, InAddress, Port);
	clLobbyServerRecord& Record = Servers[ServerId];
	// The address above is refreshed even when the join is turned down here, because the server
	// was not asked for or is already connected.
	if (FindConnection(ServerId) || Record.State != KVLOBBYSRV_REQUESTED)
		return false;
	if (!AddConnection(Record.Address, Record.Port, KVMOD_ARENA, KVLOBBYSRV_KEEP_ALIVE, ServerId, 0))
	{
		Record.State = KVLOBBYSRV_IDLE;
		FailPending(ServerId, KVLOBBY_ERROR_CONNECT);
		return false;
	}
	clDataList Login;
	Login.AddString(UserName);
	Login.AddInt(LoginFlag ? 1 : 0);
	Login.AddString(Address);
	Login.AddString(SecondAddress);
	Login.AddInt(static_cast<int32_t>(LoginValue));
	if (!SendTo(ServerId, KV_LOBBYSERVERLOGIN, KVMOD_ARENA, &Login))
	{
		Record.State = KVLOBBYSRV_IDLE;
		FailPending(ServerId, KVLOBBY_ERROR_LOGIN_SEND);
		return false;
	}
	return true;
}

bool CLobbySrvConnectionList::ServerReady(uint32_t ServerId)
{
	const auto It = Servers.find(ServerId);
	if (It == Servers.end())
		return false;
	for (auto Request = Pending.begin(); Request != Pending.end();)
	{
		if (Request->Key2 != ServerId)
		{
			++Request;
			continue;
		}
		// Requests leave in the order they were queued, and their bodies were completed in
		// SendRequest.
		SendTo(ServerId, Request->Type, Request->Module, &Request->Body);
		Request = Pending.erase(Request);
	}
	It->second.State = KVLOBBYSRV_LOGGED_IN;
	return true;
}

void CLobbySrvConnectionList::FailPending(uint32_t ServerId, uint32_t Error)
{
	const auto It = Servers.find(ServerId);
	if (It == Servers.end())
		return;
	It->second.State = KVLOBBYSRV_IDLE;
	for (auto Request = Pending.begin(); Request != Pending.end();)
	{
		if (Request->Key2 != ServerId)
		{
			++Request;
			continue;
		}
		// Only the failure of the server's last pending request stays queued.
		DropLocalForServer(ServerId);
		uint16_t SubType = 0;
		// The sub-type is taken from the request itself, so the failure names what it answers.
		Request->Body.GetShort(SubType, 0);
		QueueFailure(Request->Key1, ServerId, SubType, Request->Module, Error);
		Request = Pending.erase(Request);
	}
}

bool CLobbySrvConnectionList::ServerLost(uint32_t ServerId)
{
	const auto It = Servers.find(ServerId);
	if (It == Servers.end())
		return false;
	for (uint32_t Group : It->second.Groups)
	{
		clDataList Fields;
		Fields.AddInt(Group);
		Fields.AddInt(ServerId);
		clDataList Body;
		LobbyBody(Body, KV_LB_GROUPREMOVE, Fields);
		QueueMessage(QueueLocal, Group, ServerId, KV_LOBBY_MSG, 0, Body);
	}
	It->second.Groups.clear();
	// A server that never finished its login is not reported as lost, though its groups are still
	// reported as removed.
	if (It->second.State == KVLOBBYSRV_LOGGED_IN)
	{
		clDataList Fields;
		Fields.AddInt(ServerId);
		clDataList Body;
		LobbyBody(Body, KVLOBBY_SERVER_LOST, Fields);
		QueueMessage(QueueLocal, 0, ServerId, KV_LOBBY_MSG, 0, Body);
		// DropServer resets the record without erasing it, so It stays valid until the erase
		// below.
		DropServer(ServerId);
	}
	// A server lost while its login is under way has a connection too; it
	// goes with the record, or every later check would stop at it.
	RemoveConnection(ServerId);
	Servers.erase(It);
	if (Servers.empty())
	{
		clDataList Fields;
		Fields.AddInt(ServerId);
		clDataList Body;
		LobbyBody(Body, KVLOBBY_LAST_SERVER_LOST, Fields);
		QueueMessage(QueueLocal, 0, 0, KV_LOBBY_MSG, 0, Body);
	}
	return true;
}

bool CLobbySrvConnectionList::LoseAllServers()
{
	// ServerLost takes the id by value, which matters because it erases the entry the id was read
	// from.
	while (!Servers.empty())
		ServerLost(Servers.begin()->first);
	return true;
}

bool CLobbySrvConnectionList::Check()
{
	// Pump every connection once; a dead one takes its server with it.
	ExtAlloc::vector<uint32_t> Dead;
	// Dead ids are collected first, since removing a connection inside this loop would disturb the
	// list being walked.
	for (CConnection* Connection : *this)
		if (!Connection->IsConnected())
			Dead.push_back(Connection->GetId());
	for (uint32_t Id : Dead)
		if (!ServerLost(Id))
			RemoveConnection(Id);
	const uint32_t Now = KVNow();
	// The result turns false once there have been no servers and no local messages for more than
	// KVLOBBYSRV_EMPTY_SECONDS. A zero in EmptySince means the time is not running.
	if (Servers.empty() && Local.empty())
	{
		if (EmptySince == 0)
			EmptySince = Now;
		return !SecondsPassed(Now, EmptySince, KVLOBBYSRV_EMPTY_SECONDS);
	}
	EmptySince = 0;
	// Dropping inside the loop is possible because DropServer leaves the Servers entry in place.
	for (auto& [Id, Record] : Servers)
	{
		if (Record.State != KVLOBBYSRV_LOGGED_IN || !Record.Groups.empty())
			continue;
		if (Record.IdleSince == 0)
			Record.IdleSince = Now;
		else if (SecondsPassed(Now, Record.IdleSince, KVLOBBYSRV_IDLE_SECONDS))
			DropServer(Id);
	}
	return true;
}
