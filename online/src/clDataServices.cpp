#include "online/clDataServices.h"

#include "DataServiceNames.h"
#include "ServiceBody.h"
#include "online/CCurMessage.h"
#include "online/CConnection.h"
#include "online/CLadderRequest.h"
#include "online/CLadderResults.h"
#include "online/CMsgQueue.h"
#include "online/KVMessageTypes.h"
#include "online/clCallbackAdapters.h"
#include "online/clDataList.h"
#include "online/clProxySessionManager.h"

#include <cstring>

namespace
{
constexpr uint32_t UserSize = 16;
constexpr uint32_t VersionSize = 33;

bool IsResult(uint16_t Value) { return Value == KV_KVSUCCESS || Value == KV_KVFAIL; }

// The service named in a notice or a login reply: refused when it does not
// fit its 33-byte field rather than cut to another service's name.
bool ReadServiceName(const clDataList& List, uint32_t Index, char (&Out)[KVSESSION_NAME_SIZE])
{
	return KVReadTextBounded(List, Index, Out, sizeof(Out));
}
} // namespace

clDataServices::clDataServices()
	: DefaultPersistent(new clPersistentCB), DefaultLadder(new clLadderQueryCB)
{
	Persistent = DefaultPersistent;
	Ladder = DefaultLadder;
}

clDataServices::~clDataServices()
{
	Detach();
	delete Current;
	delete DefaultPersistent;
	delete DefaultLadder;
	delete PendingLadder;
}

bool clDataServices::Attach(CConnection* InRouter, CMsgQueue* InQueue, CProxyHandler* InHandler, const char* UserName,
                            const char* Version)
{
	if (!InRouter)
		return false;
	if (Sessions)
		return true;
	Router = InRouter;
	Queue = InQueue;
	Handler = InHandler;
	char User[UserSize];
	char Ver[VersionSize];
	KVCopyTextCut(User, sizeof(User), UserName);
	KVCopyTextCut(Ver, sizeof(Ver), Version);
	Sessions = new clProxySessionManager(Router, Handler, User, Ver);
	return true;
}

void clDataServices::Detach()
{
	if (Sessions)
		Sessions->Shutdown();
	delete Sessions;
	Sessions = nullptr;
	Router = nullptr;
	Queue = nullptr;
	Handler = nullptr;
}

void clDataServices::CloseAllSessions()
{
	if (Sessions)
		Sessions->CloseAll();
}

void clDataServices::ForgetRouter()
{
	Router = nullptr;
	if (Sessions)
		Sessions->ForgetRouter();
}

CCurMessage* clDataServices::NextReceived() { return Sessions ? Sessions->TakeLocalMessage() : nullptr; }

bool clDataServices::AnySessionOpen() const { return Sessions && Sessions->AnySessionOpen(); }

bool clDataServices::SetPersistentCallbacks(clPersistentCallbacks* Callbacks)
{
	if (!PersistentSupplied)
	{
		delete DefaultPersistent;
		DefaultPersistent = nullptr;
	}
	Persistent = Callbacks;
	PersistentSupplied = true;
	return true;
}

bool clDataServices::SetLadderQueryCallbacks(clLadderQueryCallbacks* Callbacks)
{
	if (!LadderSupplied)
	{
		delete DefaultLadder;
		DefaultLadder = nullptr;
	}
	Ladder = Callbacks;
	LadderSupplied = true;
	return true;
}

// Shared steps -------------------------------------------------------------------------------

void clDataServices::TakeMessage(uint16_t Key)
{
	delete Current;
	Current = Queue ? Queue->TakeByType(Key) : nullptr;
}

bool clDataServices::CheckReply(uint16_t Expected, uint8_t& Result, uint32_t& Error) const
{
	if (!Current || Current->Type != KV_DATASERVICE)
		return false;
	uint16_t Answer = 0;
	const clDataList* Reply = nullptr;
	uint16_t SubType = 0;
	if (!Current->Body->GetShort(Answer, 0) || !IsResult(Answer) || !Current->Body->GetList(Reply, 1) ||
	    !Reply->GetShort(SubType, 0) || SubType != Expected)
		return false;
	uint32_t Code = 0;
	if (Answer == KV_KVFAIL)
	{
		const clDataList* Payload = nullptr;
		if (!Reply->GetList(Payload, 1) || !Payload->GetInt(Code, 0))
			return false;
	}
	Result = static_cast<uint8_t>(Answer);
	Error = Code;
	return true;
}

bool clDataServices::SendToRouter(const clDataList& Body)
{
	return Router && Router->Send(KV_DATASERVICE, KVMOD_ROUTER, &Body);
}

bool clDataServices::SendServiceLogin(const char* Name)
{
	clDataList Service;
	Service.AddString(Name);
	Service.AddInt(0);
	Service.AddInt(0);
	clDataList Body;
	Body.AddInt(static_cast<uint32_t>(KVDATA_SERVICE_LOGIN));
	Body.AddList(Service);
	return SendToRouter(Body);
}

void clDataServices::ReportLoginResult(const char* Service, uint32_t Result, uint32_t Error)
{
	if (std::strcmp(Service, KVLadderService) == 0)
		LadderLoginResult(Result, Error);
	else if (std::strcmp(Service, KVPersistentService) == 0)
	{
		if (Persistent)
			Persistent->PersistentLoginResult(Result, Error);
	}
	else if (std::strcmp(Service, KVRemoteService) == 0)
		RemoteAlgorithmLoginResult(Result, Error);
}

void clDataServices::ReportServiceClosed(const char* Service)
{
	if (std::strcmp(Service, KVLadderService) == 0)
		LadderServiceLost();
	else if (std::strcmp(Service, KVPersistentService) == 0)
	{
		if (Persistent)
			Persistent->PersistentDisconnection();
	}
	else if (std::strcmp(Service, KVRemoteService) == 0)
		RemoteAlgorithmFailAll();
}

// Logins -------------------------------------------------------------------------------------

bool clDataServices::HandleServiceLoginReply()
{
	TakeMessage(KVDATA_SERVICE_LOGIN);
	uint8_t Result = 0;
	uint32_t Error = 0;
	if (!CheckReply(KVDATA_SERVICE_LOGIN, Result, Error) || !Sessions)
		return false;
	const clDataList* Reply = nullptr;
	const clDataList* Payload = nullptr;
	if (!Current->Body->GetList(Reply, 1) || !Reply->GetList(Payload, 1))
		return false;
	char Name[KVSESSION_NAME_SIZE];
	uint16_t A = 0, B = 0;
	if (Result == KV_KVFAIL)
	{
		if (!ReadServiceName(*Payload, 1, Name) || !Payload->GetShort(A, 2) || !Payload->GetShort(B, 3))
			return false;
		Sessions->ReportServiceLoginFailed(Name, A, B);
		return false;
	}
	const clDataList* Proxies = nullptr;
	if (!ReadServiceName(*Payload, 0, Name) || !Payload->GetShort(A, 1) || !Payload->GetShort(B, 2) ||
	    !Payload->GetList(Proxies, 3))
		return false;
	// Every proxy is read before any is registered, so a broken entry leaves nothing half done.
	struct FEntry
	{
		uint16_t Id;
		char Address[128];
		uint16_t Port;
	};
	ExtAlloc::vector<FEntry> Entries;
	for (uint32_t I = 0; I < Proxies->GetCount(); ++I)
	{
		const clDataList* Proxy = nullptr;
		FEntry Entry{};
		if (!Proxies->GetList(Proxy, I) || !Proxy->GetShort(Entry.Id, 0) ||
		    !KVReadTextBounded(*Proxy, 1, Entry.Address, sizeof(Entry.Address)) || !Proxy->GetShort(Entry.Port, 2))
			return false;
		Entries.push_back(Entry);
	}
	for (const FEntry& Entry : Entries)
	{
		Sessions->RegisterProxy(Entry.Id, Entry.Address, Entry.Port);
		Sessions->BindService(Entry.Id, Name, A, B);
	}
	return Sessions->StartSessions(Name, A, B);
}

bool clDataServices::HandleProxyLoginReply()
{
	TakeMessage(KVDATA_PROXY_PERMISSION);
	uint8_t Result = 0;
	uint32_t Error = 0;
	if (!CheckReply(KVDATA_PROXY_PERMISSION, Result, Error) || !Sessions)
		return false;
	const clDataList* Reply = nullptr;
	const clDataList* Payload = nullptr;
	uint16_t ProxyId = 0;
	if (!Current->Body->GetList(Reply, 1) || !Reply->GetList(Payload, 1) ||
	    !Payload->GetShort(ProxyId, Result == KV_KVSUCCESS ? 0 : 1))
		return false;
	return Result == KV_KVSUCCESS ? Sessions->LetProxyLogIn(ProxyId) : Sessions->ProxyRefused(ProxyId, Error);
}

bool clDataServices::HandleLoginWaitModuleReply()
{
	TakeMessage(KV_LOGINWAITMODULE);
	if (!Current)
		return false;
	uint16_t Answer = 0;
	const clDataList* Reply = nullptr;
	uint8_t Result = 0;
	uint32_t Error = 0;
	if (!Current->Body->GetShort(Answer, 0) || !IsResult(Answer) || !Current->Body->GetList(Reply, 1) ||
	    !CheckReply(KV_LOGINWAITMODULE, Result, Error) || !Sessions)
		return false;
	const clDataList* Payload = nullptr;
	if (!Reply->GetList(Payload, 1) || Payload->GetCount() == 0)
		return false;
	// The proxy id is the item the client's own proxy handler (or the session
	// manager) put last; the proxy's reply items before it cannot name another proxy.
	uint16_t ProxyId = 0;
	if (!Payload->GetShort(ProxyId, Payload->GetCount() - 1))
		return false;
	char Service[KVSESSION_NAME_SIZE] = {};
	if (!Sessions->ServiceNameOfProxy(ProxyId, Service))
		return false;
	const bool LoggedIn = Result == KV_KVSUCCESS;
	if (LoggedIn)
		Sessions->MarkProxyLoggedIn(ProxyId);
	clDataList Ack;
	Ack.AddInt(LoggedIn ? KVDATA_ACK_LOGGED_IN : KVDATA_ACK_REFUSED);
	Ack.AddInt(static_cast<uint32_t>(ProxyId));
	clDataList Body;
	Body.AddList(Ack);
	SendToRouter(Body);
	ReportLoginResult(Service, Result, Error);
	return true;
}

bool clDataServices::DiscardJoinWaitModuleReply()
{
	TakeMessage(KV_JOINWAITMODULE);
	return true;
}

bool clDataServices::DiscardLoginReply()
{
	TakeMessage(KV_LOGIN);
	return true;
}

bool clDataServices::HandleServiceUnavailable()
{
	TakeMessage(KVSESSION_UNAVAILABLE);
	const clDataList* Service = nullptr;
	char Name[KVSESSION_NAME_SIZE];
	uint16_t A = 0, B = 0;
	if (!Current || !Current->Body->GetList(Service, 1) || !ReadServiceName(*Service, 0, Name) ||
	    !Service->GetShort(A, 1) || !Service->GetShort(B, 2))
		return false;
	ReportLoginResult(Name, KV_KVFAIL, KVDATA_ERROR_UNAVAILABLE);
	return true;
}

bool clDataServices::HandleServiceClosed()
{
	TakeMessage(KVSESSION_CLOSED);
	uint16_t Kind = 0;
	const clDataList* Service = nullptr;
	char Name[KVSESSION_NAME_SIZE];
	uint16_t A = 0, B = 0;
	if (!Current || !Current->Body->GetShort(Kind, 0) || Kind != KVSESSION_CLOSED ||
	    !Current->Body->GetList(Service, 1) || !ReadServiceName(*Service, 0, Name) || !Service->GetShort(A, 1) ||
	    !Service->GetShort(B, 2))
		return false;
	ReportServiceClosed(Name);
	return true;
}

bool clDataServices::DispatchReply(uint16_t Key)
{
	switch (Key)
	{
	case KVDATA_PERSISTENT_READ: return PersistentReadReply();
	case KVDATA_PERSISTENT_WRITE: return PersistentWriteReply();
	case KVDATA_LADDER_QUERY: return LadderReply();
	case KVDATA_REMOTE_CALL: return RemoteAlgorithmReply();
	default: TakeMessage(Key); return false;
	}
}

// Persistent data ----------------------------------------------------------------------------

bool clDataServices::PersistentLogin()
{
	if (!Sessions)
		return false;
	if (!Sessions->IsServiceStarted(KVPersistentService, 0, 0))
		SendServiceLogin(KVPersistentService);
	return true;
}

bool clDataServices::PersistentLogout()
{
	if (!Sessions || !Sessions->AnySessionOpen())
		return false;
	Sessions->CloseService(KVPersistentService, 0, 0);
	return true;
}

bool clDataServices::PersistentPump(uint32_t BudgetMs)
{
	if (!Sessions)
		return false;
	Sessions->PumpService(KVPersistentService, 0, 0, BudgetMs);
	return true;
}

uint32_t clDataServices::SendPersistent(uint16_t SubType, const char* Text, int32_t Number1, int32_t Number2,
                                        const char* Owner, const char* Scope, const uint8_t* Data, uint32_t Length,
                                        bool Write)
{
	if (!Sessions || !Sessions->AnySessionOpen())
		return 0;
	if (Write && Length && !Data)
		return 0;
	clDataList Body;
	Body.AddString(TextOr(Text));
	Body.AddInt(Number1);
	Body.AddString(TextOr(Owner));
	Body.AddInt(Number2);
	Body.AddString(Scope);
	if (Write)
	{
		Body.AddBinary(Data, Length);
		Body.AddInt(Length);
	}
	return Sessions->SendRequest(KVPersistentService, 0, 0, SubType, Body);
}

uint32_t clDataServices::PersistentGetPrivate(const char* Text, int32_t Number1, int32_t Number2)
{
	return SendPersistent(KVDATA_PERSISTENT_READ, Text, Number1, Number2, Sessions ? Sessions->GetUserName() : "",
	                      "PRIVATE", nullptr, 0, false);
}

uint32_t clDataServices::PersistentGetPublic(const char* Text, int32_t Number1, int32_t Number2,
                                             const char* PlayerName)
{
	const char* Owner = PlayerName ? PlayerName : Sessions ? Sessions->GetUserName() : "";
	return SendPersistent(KVDATA_PERSISTENT_READ, Text, Number1, Number2, Owner, "PUBLIC", nullptr, 0, false);
}

uint32_t clDataServices::PersistentSetPrivate(const char* Text, int32_t Number1, int32_t Number2,
                                              const uint8_t* Data, uint32_t Length)
{
	return SendPersistent(KVDATA_PERSISTENT_WRITE, Text, Number1, Number2, Sessions ? Sessions->GetUserName() : "",
	                      "PRIVATE", Data, Length, true);
}

uint32_t clDataServices::PersistentSetPublic(const char* Text, int32_t Number1, int32_t Number2, const uint8_t* Data,
                                             uint32_t Length)
{
	return SendPersistent(KVDATA_PERSISTENT_WRITE, Text, Number1, Number2, Sessions ? Sessions->GetUserName() : "",
	                      "PUBLIC", Data, Length, true);
}

bool clDataServices::PersistentReadReply()
{
	TakeMessage(KVDATA_PERSISTENT_READ);
	uint8_t Result = 0;
	uint32_t Error = 0;
	if (!CheckReply(KVDATA_PERSISTENT_READ, Result, Error))
		return false;
	const clDataList* Reply = nullptr;
	const clDataList* Payload = nullptr;
	uint32_t Handle = 0;
	if (!Current->Body->GetList(Reply, 1) || !Reply->GetInt(Handle, 2))
		return false;
	// The announced length is believed only when a block of exactly that many
	// bytes came with it: no buffer is ever sized from the number alone.
	const clDataBin* Block = nullptr;
	uint32_t Length = 0;
	if (Reply->GetList(Payload, 1))
		Payload->GetInt(Length, 1);
	if (Result == KV_KVSUCCESS && Length != 0)
	{
		if (!Payload->GetBinaryPtr(Block, 0) || Block->size() != Length)
			return false;
	}
	else
		Length = 0;
	if (Persistent)
		Persistent->PersistentGetResult(Result, Error, Handle, Block ? Block->data() : nullptr, Length);
	return true;
}

bool clDataServices::PersistentWriteReply()
{
	TakeMessage(KVDATA_PERSISTENT_WRITE);
	uint8_t Result = 0;
	uint32_t Error = 0;
	const clDataList* Reply = nullptr;
	const clDataList* Payload = nullptr;
	uint32_t Handle = 0;
	if (!CheckReply(KVDATA_PERSISTENT_WRITE, Result, Error) || !Current->Body->GetList(Reply, 1) ||
	    !Reply->GetList(Payload, 1) || !Reply->GetInt(Handle, 2))
		return false;
	if (Persistent)
		Persistent->PersistentSetResult(Result, Error, Handle);
	return true;
}
