// The client core's data services, reached through the service proxy rather
// than the router: persistent data ("persistantdata"), ladder queries
// ("ladderquery") and the remote algorithm service ("remotealgorithm"). The
// object logs each service in through the router and its proxy, checks every
// reply's shape and routes it by sub-type to its service. The callbacks run
// inside the data-services pump, on the pumping thread.
#pragma once

#include "online/ExtAlloc.h"
#include "online/clCounted.h"
#include "online/clPointerMap.h"

#include <cstdint>

// Three services share one router connection, message queue, proxy handler and current message.
// Attach takes the first three, a service login opens the way to a service, and the pumping code
// then feeds received messages to the login, closing and reply handlers here. Ladder queries and
// remote calls have queues for requests not yet sent and maps that join later answers to them by
// id. Both also keep a login state of their own, so losing one service need not disturb the other.
class CConnection;
class CCurMessage;
class CLadderRequest;
class CLadderResults;
class CMsgQueue;
class CProxyHandler;
class clDataList;
class clLadderQueryCallbacks;
class clLadderQueryCB;
class clPersistentCallbacks;
class clPersistentCB;
class clProxySessionManager;

// The high byte groups the operations by service: 0x0401 and 0x0402 are persistent data, 0x0501 is
// a ladder query and 0x0601 a remote call. Replies are routed by this number, so a new operation
// needs a value not yet used here.
enum EDataServiceSubType : uint16_t
{
	KVDATA_SERVICE_LOGIN = 1,
	KVDATA_PROXY_PERMISSION = 2,
	KVDATA_PERSISTENT_READ = 0x0401,
	KVDATA_PERSISTENT_WRITE = 0x0402,
	KVDATA_LADDER_QUERY = 0x0501,
	KVDATA_REMOTE_CALL = 0x0601,
};

// Error codes, limits, login states and acknowledgements share this enum, and the fields holding
// them are plain uint32_t, so the compiler cannot catch a value from the wrong group. The number 3
// alone is a ladder state, a remote state and an acknowledgement.
enum : uint32_t
{
	KVDATA_ERROR_UNAVAILABLE = 55,
	KVDATA_ERROR_LADDER_MISSING = 64,
	KVDATA_ERROR_LADDER_FORMAT = 63,
	KVDATA_LADDER_SENDS_PER_PUMP = 24,
	KVDATA_IDLE_SECONDS = 120,
	KVDATA_LADDER_LOGGED_OUT = 1,
	KVDATA_LADDER_LOGGING_IN = 2,
	KVDATA_LADDER_LOGGED_IN = 3,
	KVDATA_REMOTE_UNINITIALISED = 0,
	KVDATA_REMOTE_LOGGED_OUT = 1,
	KVDATA_REMOTE_LOGGING_IN = 2,
	KVDATA_REMOTE_LOGGED_IN = 3,
	KVDATA_ACK_LOGGED_IN = 3,
	KVDATA_ACK_REFUSED = 4,
};

// Result codes of the remote algorithm service.
enum : uint32_t
{
	// Success is not zero, and the failures have the top bit set: KVREMOTE_REFUSED is KVREMOTE_OK
	// with that bit added. Compare with KVREMOTE_OK, because a test for nonzero would take success
	// for a failure.
	KVREMOTE_OK = 0x02230000u,
	KVREMOTE_ALREADY_INITIALISED = 0x82235000u,
	KVREMOTE_NOT_INITIALISED = 0x82235001u,
	KVREMOTE_GIVEN_UP = 0x82236214u,
	KVREMOTE_UNREADABLE = 0x8223FFFFu,
	KVREMOTE_REFUSED = 0x82230000u,
};

struct KVRemoteValue
{
	int32_t Kind;
	int32_t Value;
};

using KVRemoteAlgorithmCallback = void (*)(void* UserData, uint32_t CallId, uint32_t Code,
                                           const KVRemoteValue* Results, uint32_t Count);

class clDataServices : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	clDataServices();
	~clDataServices();
	clDataServices(const clDataServices&) = delete;
	clDataServices& operator=(const clDataServices&) = delete;

	// The router, queue and handler are kept as plain pointers, so they must stay valid while the
	// object is attached.
	bool Attach(CConnection* Router, CMsgQueue* Queue, CProxyHandler* Handler, const char* UserName,
	            const char* Version);
	void Detach();
	void CloseAllSessions();
	// The router connection is gone: nothing may be sent to it any more.
	void ForgetRouter();
	CCurMessage* NextReceived();
	bool SetPersistentCallbacks(clPersistentCallbacks* Callbacks);
	bool SetLadderQueryCallbacks(clLadderQueryCallbacks* Callbacks);
	// Null once a caller's own callbacks replaced the default adapter.
	clPersistentCB* GetDefaultPersistentCallbacks() const { return DefaultPersistent; }
	clLadderQueryCB* GetDefaultLadderCallbacks() const { return DefaultLadder; }

	// Handlers of the core's data-services pump and router routing.
	bool HandleLoginWaitModuleReply();
	bool DiscardJoinWaitModuleReply();
	bool DiscardLoginReply();
	bool HandleServiceUnavailable();
	bool HandleServiceClosed();
	bool DispatchReply(uint16_t Key);
	bool HandleServiceLoginReply();
	bool HandleProxyLoginReply();
	bool AnySessionOpen() const;

	// Persistent data. Requests answer their handle, 0 when nothing was sent.
	bool PersistentLogin();
	bool PersistentLogout();
	bool PersistentPump(uint32_t BudgetMs);
	uint32_t PersistentGetPrivate(const char* Text, int32_t Number1, int32_t Number2);
	uint32_t PersistentGetPublic(const char* Text, int32_t Number1, int32_t Number2, const char* PlayerName);
	uint32_t PersistentSetPrivate(const char* Text, int32_t Number1, int32_t Number2, const uint8_t* Data,
	                              uint32_t Length);
	uint32_t PersistentSetPublic(const char* Text, int32_t Number1, int32_t Number2, const uint8_t* Data,
	                             uint32_t Length);

	// Ladder queries.
	bool LadderInit(const char* LadderName, uint32_t First, uint32_t Second);
	// The setters take no request id because they shape the single pending query that LadderInit
	// starts. Finish one query with LadderSend before preparing the next.
	bool LadderSetRange(uint32_t First, uint32_t Count);
	bool LadderSetAroundName(const char* Name, uint32_t Count);
	bool LadderSetNames(const char* const* Names, uint32_t Number, bool Alternate);
	bool LadderSetTop(uint32_t First, uint32_t Count);
	bool LadderSetOption(const char* Text, uint32_t Value);
	bool LadderSetRecords(const uint8_t* const* Records, uint32_t Number);
	bool LadderSetTextList(const char* const* Texts, uint32_t Number);
	uint32_t LadderSend();
	bool LadderPump(uint32_t BudgetMs);
	bool LadderLogin();
	bool LadderLogout();
	bool LadderDisconnect();
	void LadderLoginResult(uint32_t Result, uint32_t Error);
	void LadderServiceLost();
	bool LadderReply();
	bool LadderGetNumber(uint32_t RequestId, uint32_t* Out) const;
	bool LadderGetRowCount(uint32_t RequestId, uint32_t* Out) const;
	// No buffer size is passed, so Out must be large enough beforehand: clGLClient asks for 33
	// bytes here and 129 for LadderGetRowText.
	bool LadderGetColumnText(uint32_t RequestId, const char* Column, char* Out) const;
	// The row getters take no index. They depend on the position kept with the stored result,
	// which this method and LadderNextRow move.
	bool LadderSeekRow(uint32_t RequestId, uint32_t Index);
	bool LadderNextRow(uint32_t RequestId);
	bool LadderGetRowInt(uint32_t RequestId, const char* Column, int32_t* Out) const;
	bool LadderGetRowText(uint32_t RequestId, const char* Column, char* Out) const;
	void LadderClearResults();
	uint32_t GetLadderState() const { return LadderState; }
	size_t GetQueuedLadderCount() const { return QueuedLadder.size(); }

	// The remote algorithm service.
	uint32_t RemoteAlgorithmInit(const char* Name);
	uint32_t RemoteAlgorithmUninit();
	// The return value covers only the request itself; the outcome arrives later through Callback.
	// UserData is held as a bare pointer until then, so what it points to must outlive the call.
	uint32_t RemoteAlgorithmCall(int32_t Parameter, const KVRemoteValue* Arguments, uint32_t Count,
	                             KVRemoteAlgorithmCallback Callback, void* UserData, uint32_t* OutCallId);
	uint32_t RemoteAlgorithmPump(uint32_t BudgetMs);
	bool RemoteAlgorithmLogin();
	bool RemoteAlgorithmLogout();
	void RemoteAlgorithmLoginResult(uint32_t Result, uint32_t Error);
	void RemoteAlgorithmFailAll();
	bool RemoteAlgorithmReply();
	uint32_t GetRemoteState() const { return RemoteState; }

	clProxySessionManager* GetSessionManager() const { return Sessions; }

private:
	// Waiting and sent calls use the same record, so the callback and its user data stay with the
	// call from one container to the other.
	struct FRemoteCall
	{
		uint32_t CallId = 0;
		clCountedHolder<clDataList> Body;
		KVRemoteAlgorithmCallback Callback = nullptr;
		void* UserData = nullptr;
	};

	void TakeMessage(uint16_t Key);
	// It takes no message argument, so it relies on the shared Current message having been set
	// first.
	bool CheckReply(uint16_t Expected, uint8_t& Result, uint32_t& Error) const;
	bool SendServiceLogin(const char* Name);
	bool SendToRouter(const clDataList& Body);
	void ReportLoginResult(const char* Service, uint32_t Result, uint32_t Error);
	void ReportServiceClosed(const char* Service);
	uint32_t SendPersistent(uint16_t SubType, const char* Text, int32_t Number1, int32_t Number2, const char* Owner,
	                        const char* Scope, const uint8_t* Data, uint32_t Length, bool Write);
	bool PersistentReadReply();
	bool PersistentWriteReply();
	void AnswerQueuedLadder(uint32_t Result, uint32_t Error);
	CLadderResults* Results(uint32_t RequestId) const;
	void RemoteAlgorithmSendCall(const FRemoteCall& Call);

	CConnection* Router = nullptr;
	clProxySessionManager* Sessions = nullptr;
	CProxyHandler* Handler = nullptr;
	CMsgQueue* Queue = nullptr;
	CCurMessage* Current = nullptr;
	clPersistentCallbacks* Persistent = nullptr;
	// Records that the callbacks came from a caller, which the interface pointer alone cannot tell
	// from the default adapter.
	bool PersistentSupplied = false;
	clLadderQueryCallbacks* Ladder = nullptr;
	bool LadderSupplied = false;
	clPersistentCB* DefaultPersistent = nullptr;
	clLadderQueryCB* DefaultLadder = nullptr;

	uint32_t LastLadderId = 0;
	CLadderRequest* PendingLadder = nullptr;
	clPointerMap<uint32_t, CLadderResults> LadderResults;
	clPointerMap<uint32_t, clDataList> QueuedLadder;
	// Entries hold two numbers and no request body, unlike QueuedLadder, so a query cannot be sent
	// again from here.
	ExtAlloc::map<uint32_t, uint32_t> LadderInFlight;
	uint32_t LastLadderSend = 0;
	uint32_t LadderState = KVDATA_LADDER_LOGGED_OUT;

	uint32_t NextCallId = 1;
	uint32_t RemoteState = KVDATA_REMOTE_UNINITIALISED;
	// Room for 32 characters and the terminator.
	char RemoteName[33] = {};
	uint32_t LastRemoteCall = 0;
	ExtAlloc::list<FRemoteCall> QueuedCalls;
	ExtAlloc::map<uint32_t, FRemoteCall> CallsInFlight;
};
