/*
 * Tracks which proxy offers which service, a service being a name with two numbers, and brings the
 * sessions up and down. RegisterProxy and BindService fill the tables, and StartSessions asks the
 * router for permission. LetProxyLogIn then starts the login and MarkProxyLoggedIn records its
 * success. From then on PumpService drives the connection, and requests queued by SendRequest can
 * go out. Notices for the local side wait in LocalMessages until TakeLocalMessage collects them.
 */
#include "online/clProxySessionManager.h"

#include "ServiceBody.h"
#include "online/CConnection.h"
#include "online/CCurMessage.h"
#include "online/CProxyHandler.h"
#include "online/KVMessageTypes.h"
#include "online/clDataList.h"
#include "online/clProxyConnection.h"

#include <cstring>

namespace
{
constexpr uint32_t PermissionRequest = 2;
}

bool clProxySessionManager::FService::Is(const char* OtherName, uint16_t OtherA, uint16_t OtherB) const
{
	return std::strcmp(Name, TextOr(OtherName)) == 0 && A == OtherA && B == OtherB;
}

// The record owns its connection, so removing a proxy also ends the life of pointers handed out by
// GetProxyConnection.
clProxySessionManager::FProxy::~FProxy() { delete Connection; }

const clProxySessionManager::FService* clProxySessionManager::FProxy::Find(const char* Name, uint16_t A,
                                                                         uint16_t B) const
{
	for (const auto& Pair : Services)
		if (Pair.second->Is(Name, A, B))
			return Pair.second;
	return nullptr;
}

clProxySessionManager::FLocalMessage::~FLocalMessage() { delete Body; }

clProxySessionManager::clProxySessionManager(CConnection* InRouter, CProxyHandler* InHandler, const char* InUser,
                                             const char* InVersion)
	: Router(InRouter), Handler(InHandler)
{
	KVCopyTextCut(UserName, sizeof(UserName), InUser);
	KVCopyTextCut(Version, sizeof(Version), InVersion);
}

clProxySessionManager::~clProxySessionManager() { Shutdown(); }

// CloseAll still queues notices for open services, but the last line discards them with everything
// else. A second call finds empty tables and does nothing.
void clProxySessionManager::Shutdown()
{
	CloseAll();
	Proxies.Clear();
	LocalMessages.Clear();
}

clProxySessionManager::FProxy* clProxySessionManager::Proxy(uint16_t ProxyId) const
{
	const auto It = Proxies.find(ProxyId);
	return It == Proxies.end() ? nullptr : It->second;
}

// A known id returns true and keeps its first address and port. Do not use 0 as an id, because
// FindProxy returns it for no match.
bool clProxySessionManager::RegisterProxy(uint16_t ProxyId, const char* Address, uint16_t Port)
{
	if (Proxy(ProxyId))
		return true;
	FProxy* Record = new FProxy;
	Record->Id = ProxyId;
	KVCopyTextCut(Record->Address, sizeof(Record->Address), Address);
	Record->Port = Port;
	Record->Connection = new clProxyConnection(Record->Address, Port, Handler, nullptr, ProxyId);
	Proxies.emplace(ProxyId, Record);
	return true;
}

// Refuses an unknown proxy and a service already bound to it. The same service may be bound to
// several proxies.
bool clProxySessionManager::BindService(uint16_t ProxyId, const char* Name, uint16_t A, uint16_t B)
{
	FProxy* Record = Proxy(ProxyId);
	if (!Record || Record->Find(Name, A, B))
		return false;
	FService* Service = new FService;
	Service->Index = ++NextServiceIndex;
	// The counter is 16 bits wide and 0 means none: it never hands out 0.
	if (Service->Index == 0)
		Service->Index = ++NextServiceIndex;
	KVCopyTextCut(Service->Name, sizeof(Service->Name), Name);
	Service->A = A;
	Service->B = B;
	Record->Services.emplace(Service->Index, Service);
	return true;
}

// Considers only proxies that have been asked for or are logged in; the first match wins.
// StartSessions uses FindProxyAny instead, since it has to find idle ones too.
uint16_t clProxySessionManager::FindProxy(const char* Name, uint16_t A, uint16_t B) const
{
	for (const auto& Pair : Proxies)
		if ((Pair.second->State == PermissionAsked || Pair.second->State == LoggedIn) && Pair.second->Find(Name, A, B))
			return Pair.first;
	return 0;
}

uint16_t clProxySessionManager::FindProxyAny(const char* Name, uint16_t A, uint16_t B) const
{
	for (const auto& Pair : Proxies)
		if (Pair.second->Find(Name, A, B))
			return Pair.first;
	return 0;
}

uint16_t clProxySessionManager::FindServiceIndex(uint16_t ProxyId, const char* Name, uint16_t A, uint16_t B) const
{
	const FProxy* Record = Proxy(ProxyId);
	const FService* Service = Record ? Record->Find(Name, A, B) : nullptr;
	return Service ? Service->Index : 0;
}

bool clProxySessionManager::MarkServiceStarted(uint16_t ProxyId, uint16_t Index)
{
	FProxy* Record = Proxy(ProxyId);
	if (!Record)
		return false;
	const auto It = Record->Services.find(Index);
	if (It == Record->Services.end())
		return false;
	It->second->Started = true;
	return true;
}

// Works by the proxy's state. An idle proxy needs permission from the router first, one already
// asked for only gets the service marked as started, and one that is logged in answers at once
// through the local queue.
bool clProxySessionManager::StartSessions(const char* Name, uint16_t A, uint16_t B)
{
	const uint16_t ProxyId = FindProxyAny(Name, A, B);
	FProxy* Record = Proxy(ProxyId);
	if (!Record)
	{
		ReportServiceLoginFailed(Name, A, B);
		return false;
	}
	if (Record->State == Idle)
	{
		clDataList Ids;
		Ids.AddInt(static_cast<uint32_t>(ProxyId));
		clDataList Body;
		Body.AddInt(PermissionRequest);
		Body.AddList(Ids);
		if (!Router || !Router->Send(KV_DATASERVICE, KVMOD_ROUTER, &Body))
			return false;
		// Changed only after a successful send, so a failed request leaves the proxy idle and a
		// later call asks again.
		Record->State = PermissionAsked;
	}
	// ServiceNameOfProxy reads this later, so it names the service started last on the proxy.
	Record->CurrentService = FindServiceIndex(ProxyId, Name, A, B);
	MarkServiceStarted(ProxyId, Record->CurrentService);
	if (Record->State == LoggedIn)
	{
		// No further login will take place to announce success, so the answer is built here in the
		// shape of a successful KV_LOGINWAITMODULE reply.
		clDataList Ids;
		Ids.AddInt(static_cast<uint32_t>(ProxyId));
		clDataList Answer;
		Answer.AddInt(static_cast<uint32_t>(KV_LOGINWAITMODULE));
		Answer.AddList(Ids);
		clDataList Body;
		Body.AddInt(static_cast<uint32_t>(KV_KVSUCCESS));
		Body.AddList(Answer);
		QueueMessage(ProxyId, Body);
	}
	return true;
}

// The notice body is the kind, then a list with the name and the two numbers.
void clProxySessionManager::QueueNotice(uint16_t Key, uint32_t Kind, const char* Name, uint16_t A, uint16_t B)
{
	clDataList Service;
	Service.AddString(TextOr(Name));
	Service.AddInt(static_cast<uint32_t>(A));
	Service.AddInt(static_cast<uint32_t>(B));
	clDataList Body;
	Body.AddInt(Kind);
	Body.AddList(Service);
	QueueMessage(Key, Body);
}

bool clProxySessionManager::ReportServiceLoginFailed(const char* Name, uint16_t A, uint16_t B)
{
	// Queued under key 0, because no proxy offers the service.
	QueueNotice(0, KVSESSION_UNAVAILABLE, Name, A, B);
	return true;
}

// Starts the login but does not touch the record's State. That is separate from the connection's
// own state and changes when MarkProxyLoggedIn is called.
bool clProxySessionManager::LetProxyLogIn(uint16_t ProxyId)
{
	FProxy* Record = Proxy(ProxyId);
	return Record && Record->Connection->Login(UserName, Version);
}

bool clProxySessionManager::ProxyRefused(uint16_t ProxyId, uint32_t /*ErrorCode*/)
{
	FProxy* Record = Proxy(ProxyId);
	if (!Record)
		return false;
	// Back to idle, so the next StartSessions asks for permission again.
	Record->State = Idle;
	return true;
}

void clProxySessionManager::MarkProxyLoggedIn(uint16_t ProxyId)
{
	if (FProxy* Record = Proxy(ProxyId))
		Record->State = LoggedIn;
}

bool clProxySessionManager::ServiceNameOfProxy(uint16_t ProxyId, char (&Name)[KVSESSION_NAME_SIZE]) const
{
	const FProxy* Record = Proxy(ProxyId);
	if (!Record)
		return false;
	const auto It = Record->Services.find(Record->CurrentService);
	if (It == Record->Services.end())
		return false;
	// Name is a reference to an array, so sizeof gives the whole array and not the size of a
	// pointer.
	std::memcpy(Name, It->second->Name, sizeof(Name));
	return true;
}

bool clProxySessionManager::IsServiceStarted(const char* Name, uint16_t A, uint16_t B) const
{
	// Goes through FindProxy, so a service on an idle proxy counts as not started even if its flag
	// is set.
	const FProxy* Record = Proxy(FindProxy(Name, A, B));
	const FService* Service = Record ? Record->Find(Name, A, B) : nullptr;
	return Service && Service->Started;
}

bool clProxySessionManager::AnySessionOpen() const
{
	for (const auto& Pair : Proxies)
		if (Pair.second->State == LoggedIn)
			return true;
	return false;
}

// Returns the request number or 0 if no active proxy has the service. It may be called before the
// login is complete, as the connection holds the request back until then.
uint32_t clProxySessionManager::SendRequest(const char* Name, uint16_t A, uint16_t B, uint16_t Kind,
                                            const clDataList& Body)
{
	FProxy* Record = Proxy(FindProxy(Name, A, B));
	return Record ? Record->Connection->QueueRequest(Kind, Body) : 0;
}

bool clProxySessionManager::PumpService(const char* Name, uint16_t A, uint16_t B, uint32_t BudgetMs)
{
	const uint16_t ProxyId = FindProxy(Name, A, B);
	FProxy* Record = Proxy(ProxyId);
	if (!Record)
		return false;
	// A logged-in record with an idle connection means that the link was lost. An idle connection
	// is normal while permission is pending, so the record's state is tested too.
	if (Record->State == LoggedIn && Record->Connection->GetState() == KVPROXY_IDLE)
	{
		// CloseProxy queues the closing notices from the record, so it has to run before
		// RemoveProxy. Record must not be used after that.
		CloseProxy(ProxyId);
		RemoveProxy(ProxyId);
		return false;
	}
	Record->Connection->Process(BudgetMs);
	return true;
}

void clProxySessionManager::CloseService(const char* Name, uint16_t A, uint16_t B)
{
	const uint16_t ProxyId = FindProxy(Name, A, B);
	FProxy* Record = Proxy(ProxyId);
	if (!Record)
		return;
	if (const uint16_t Index = FindServiceIndex(ProxyId, Name, A, B))
		RemoveService(ProxyId, Index, false);
	// Other services still share the connection, so it stays open until the last one is gone.
	if (!Record->Services.empty())
		return;
	CloseProxy(ProxyId);
	RemoveProxy(ProxyId);
}

void clProxySessionManager::CloseAll()
{
	// The ids are copied first so that no iterator into Proxies is held while proxies are being
	// closed.
	ExtAlloc::vector<uint16_t> Ids;
	for (const auto& Pair : Proxies)
		Ids.push_back(Pair.first);
	for (uint16_t Id : Ids)
		CloseProxy(Id);
}

// Acts only on a logged-in proxy. The record stays registered and idle, but its services are gone
// and must be bound again before StartSessions can find them.
void clProxySessionManager::CloseProxy(uint16_t ProxyId)
{
	FProxy* Record = Proxy(ProxyId);
	if (!Record || Record->State != LoggedIn)
		return;
	// Runs before the services are cleared, because the notices are filled from them.
	for (const auto& Pair : Record->Services)
		if (Pair.second->Started)
			QueueNotice(ProxyId, KVSESSION_CLOSED, Pair.second->Name, Pair.second->A, Pair.second->B);
	Record->Services.Clear();
	Record->Connection->Disconnect();
	Record->State = Idle;
}

bool clProxySessionManager::RemoveService(uint16_t ProxyId, uint16_t Index, bool Notify)
{
	FProxy* Record = Proxy(ProxyId);
	if (!Record)
		return false;
	const auto It = Record->Services.find(Index);
	if (It == Record->Services.end())
		return false;
	// The notice reads the service's name and numbers, so it comes before the erase.
	if (Notify && It->second->Started)
		QueueNotice(ProxyId, KVSESSION_CLOSED, It->second->Name, It->second->A, It->second->B);
	Record->Services.Erase(It);
	return true;
}

bool clProxySessionManager::RemoveProxy(uint16_t ProxyId)
{
	const auto It = Proxies.find(ProxyId);
	if (It == Proxies.end())
		return false;
	Proxies.Erase(It);
	return true;
}

void clProxySessionManager::QueueMessage(uint16_t Key, const clDataList& Body)
{
	FLocalMessage* Message = new FLocalMessage;
	Message->Key = Key;
	Message->Type = KV_DATASERVICE;
	// Stores a copy, since callers build their lists on the stack and those are gone when they
	// return.
	Message->Body = new clDataList(Body);
	LocalMessages.push_back(Message);
}

// Hands out the oldest entry first and null when nothing waits. The caller owns the returned
// message.
CCurMessage* clProxySessionManager::TakeLocalMessage()
{
	if (LocalMessages.empty())
		return nullptr;
	FLocalMessage* Oldest = LocalMessages.front();
	CCurMessage* Message = new CCurMessage(KV_DATASERVICE, Oldest->Body, 0);
	LocalMessages.PopFront();
	return Message;
}

// An unknown proxy reads as idle, so the result does not show whether the id is registered.
uint8_t clProxySessionManager::GetProxyState(uint16_t ProxyId) const
{
	const FProxy* Record = Proxy(ProxyId);
	return Record ? Record->State : static_cast<uint8_t>(Idle);
}

clProxyConnection* clProxySessionManager::GetProxyConnection(uint16_t ProxyId) const
{
	const FProxy* Record = Proxy(ProxyId);
	return Record ? Record->Connection : nullptr;
}
