/*
 * Runs the client's side of a proxy login and then carries service requests and replies. Login
 * connects and sends KV_LOGIN, the proxy's answers lead to a second connection at the wait module,
 * and a successful login there opens the way for requests. The owner has to keep calling Process,
 * which sends what is pending, takes received messages and passes them to HandleMessage. Results
 * and replies reach the Handler together with ConnectionId. State decides what may be sent, and
 * KVPROXY_IDLE stops Process altogether.
 */
#include "online/clProxyConnection.h"

#include "ServiceBody.h"
#include "online/KVDebug.h"
#include "online/KVMessageTypes.h"
#include "online/KVTimer.h"
#include "online/clDataList.h"
#include "online/clKVMessage.h"
#include "online/clMessageLog.h"
#include "online/clProxyHandler.h"

#include <cstdio>

namespace
{
constexpr uint32_t KeepAliveSeconds = 30;
constexpr uint32_t ReceiveTimeout = 105;
constexpr uint32_t TcpOnly = 0x22;
constexpr char LogName[] = "PROXY";
} // namespace

// Stores the target only; Login opens the link. Handler and Log may be null, are not owned here
// and must outlive their use by this object.
clProxyConnection::clProxyConnection(const char* Address, uint16_t Port, clProxyHandler* InHandler,
                                     clMessageLog* InLog, uint16_t InConnectionId)
	: clConnectElem(TcpOnly, KeepAliveSeconds, KVMOD_CLIENT, KVMOD_PROXY, ReceiveTimeout, 0, 0), ProxyPort(Port),
	  Handler(InHandler), Log(InLog), ConnectionId(InConnectionId)
{
	KVCopyTextCut(ProxyAddress, sizeof(ProxyAddress), Address);
}

clProxyConnection::~clProxyConnection() { Pending.Clear(); }

bool clProxyConnection::Disconnect()
{
	KVDebugPrint("Disconnecting\n");
	const bool Ok = clConnectElem::Disconnect();
	// Goes idle even if the base call reports failure. Pending requests are kept.
	State = KVPROXY_IDLE;
	return Ok;
}

// Leaves an open link alone: the new address and port count from the next Login.
void clProxyConnection::Reconfigure(const char* Address, uint16_t Port, clMessageLog* InLog, clProxyHandler* InHandler)
{
	KVCopyTextCut(ProxyAddress, sizeof(ProxyAddress), Address);
	ProxyPort = Port;
	Log = InLog;
	Handler = InHandler;
}

void clProxyConnection::LogText(const char* Text)
{
	if (Log)
		Log->LogText(KVPROXY_LOG_LEVEL, LogName, "", "INFO", Text);
}

bool clProxyConnection::Login(const char* UserName, const char* SecondText)
{
	if (!Connect(ProxyAddress, ProxyPort, 0))
	{
		char Text[KVPROXY_ADDRESS_SIZE + 64];
		std::snprintf(Text, sizeof(Text), "Connection to proxy @ %s:%d failed", ProxyAddress, ProxyPort);
		LogText(Text);
		return false;
	}
	clDataList Body;
	Body.AddString(TextOr(UserName));
	Body.AddString(TextOr(SecondText));
	SendMessage(KV_LOGIN, KVMOD_CLIENT, KVMOD_PROXY, &Body);
	// Set only once there is a link, so a failed Connect leaves the state as it was.
	State = KVPROXY_LOGGING_IN;
	return true;
}

// The number is returned at once, although the request may leave much later. It comes back with
// the reply in OnServiceMessage, where the caller can match the two.
uint32_t clProxyConnection::QueueRequest(uint16_t Kind, const clDataList& Body)
{
	const uint32_t RequestId = NextRequestId++;
	clDataList Request;
	Request.AddInt(static_cast<uint32_t>(Kind));
	Request.AddInt(RequestId);
	Request.AddList(Body);
	Pending.push_back(new clKVMessage(nullptr, KV_DATASERVICE, 0, KVMOD_CLIENT, KVMOD_PROXY, &Request));
	return RequestId;
}

bool clProxyConnection::FlushPending()
{
	for (auto It = Pending.begin(); It != Pending.end() && State != KVPROXY_IDLE;)
	{
		clKVMessage* Message = *It;
		// Service requests wait for the login at the wait module. They are stepped over, not
		// treated as the end of the list, so other messages behind them can still go out.
		if (Message->GetType() == KV_DATASERVICE && State != KVPROXY_LOGGED_IN)
		{
			++It;
			continue;
		}
		if (!SendMessage(Message->GetType(), KVMOD_CLIENT, KVMOD_PROXY, Message->GetBody()))
			return false;
		// Deleted only after a successful send; a message that could not be sent stays in the
		// list.
		delete Message;
		It = Pending.erase(It);
	}
	return true;
}

// Returns false when there is no link or when it has just been given up.
bool clProxyConnection::Process(uint32_t BudgetMs)
{
	if (State == KVPROXY_IDLE)
		return false;
	if (!FlushPending() || !clConnectElem::Process())
	{
		Disconnect();
		return false;
	}
	// The result is dropped on purpose, so that time spent before this point does not count
	// against the budget.
	KVTimer_ElapsedMs();
	uint32_t Total = 0;
	while (clMessage* Message = TakeReceived())
	{
		if (const clKVMessage* Service = dynamic_cast<const clKVMessage*>(Message))
		{
			if (Log)
				Log->LogMessage(KVPROXY_LOG_LEVEL, LogName, "", "RCV", *Service);
			HandleMessage(*Service);
		}
		delete Message;
		Total += KVTimer_ElapsedMs();
		// Checked after the message is handled, so at least one gets through even on a small
		// budget. With 10 ms and messages taking 4, 5 and 3, the loop stops after the third.
		if (Total > BudgetMs)
			break;
	}
	return true;
}

void clProxyConnection::HandleMessage(const clKVMessage& Message)
{
	const clDataList* Body = Message.GetBody();
	if (!Body)
		return;
	const uint8_t Type = Message.GetType();
	if (Type == KV_KVSUCCESS || Type == KV_KVFAIL)
	{
		const clDataBin* Answered = nullptr;
		const clDataList* Reply = nullptr;
		// An answer holds the one-byte type of the request it answers and then a list. Anything
		// shaped differently is ignored.
		if (!Body->GetBinaryPtr(Answered, 0) || Answered->size() != 1 || !Body->GetList(Reply, 1))
			return;
		switch ((*Answered)[0])
		{
		case KV_LOGIN: LoginStep(Type, *Reply); break;
		case KV_JOINWAITMODULE: JoinWaitModuleStep(Type, *Reply); break;
		case KV_LOGINWAITMODULE: LoginWaitModuleStep(Type, *Reply); break;
		default: break;
		}
		return;
	}
	if (Type != KV_DATASERVICE)
		return;
	uint16_t Kind = 0;
	uint32_t RequestId = 0;
	const clDataList* Reply = nullptr;
	if (Body->GetShort(Kind, 0) && Body->GetInt(RequestId, 1) && Body->GetList(Reply, 2))
		OnServiceMessage(ConnectionId, Kind, RequestId, *Reply);
}

// Reads the code as a little-endian block first and as a plain integer item second; 0 means that
// neither was found.
uint32_t clProxyConnection::ErrorCode(const clDataList& Reply)
{
	uint32_t Code = 0;
	if (!KVReadLE32(Reply, 0, Code))
		Reply.GetInt(Code, 0);
	return Code;
}

void clProxyConnection::LoginStep(uint32_t Result, const clDataList& Reply)
{
	if (Result == KV_KVFAIL)
	{
		char Text[64];
		std::snprintf(Text, sizeof(Text), "KVFAIL when receiving LOGIN (%d)", static_cast<int>(ErrorCode(Reply)));
		LogText(Text);
		KVDebugPrint("%s\n", Text);
		// Disconnects before telling the handler, so a new Login started from that callback is not
		// cut off afterwards.
		Disconnect();
		OnLoginResult(ConnectionId, KV_KVFAIL, Reply);
		return;
	}
	OnLoginResult(ConnectionId, KV_KVSUCCESS, Reply);
	SendMessage(KV_JOINWAITMODULE, KVMOD_CLIENT, KVMOD_PROXY, nullptr);
}

// On success the proxy has named a wait module: item 0 is the login text, item 1 the address and
// item 2 the port. The proxy link is dropped and a new one opened there. ProxyAddress is not
// changed, so a later Login starts at the proxy again.
void clProxyConnection::JoinWaitModuleStep(uint32_t Result, const clDataList& Reply)
{
	if (Result == KV_KVFAIL)
	{
		char Text[64];
		std::snprintf(Text, sizeof(Text), "KVFAIL when receiving JOINWAITMODULE (%d)",
		              static_cast<int>(ErrorCode(Reply)));
		LogText(Text);
		KVDebugPrint("%s\n", Text);
		Disconnect();
		OnJoinWaitModuleResult(ConnectionId, KV_KVFAIL, Reply);
		return;
	}
	OnJoinWaitModuleResult(ConnectionId, KV_KVSUCCESS, Reply);
	Disconnect();
	// Texts longer than their fields are refused like missing ones: a cut
	// address or login would reach a wrong module.
	char LoginText[KVPROXY_LOGIN_TEXT_SIZE];
	char Address[KVPROXY_ADDRESS_SIZE];
	int32_t Port = 0;
	if (!KVReadTextBounded(Reply, 0, LoginText, sizeof(LoginText)) ||
	    !KVReadTextBounded(Reply, 1, Address, sizeof(Address)) || !Reply.GetInt(Port, 2))
		return;
	// Whatever the old link still held belongs to the proxy, not the wait module.
	ClearQueues();
	if (!Connect(Address, static_cast<uint16_t>(Port), 0))
	{
		char Text[KVPROXY_ADDRESS_SIZE + 64];
		std::snprintf(Text, sizeof(Text), "Connection to proxy wait @ %s:%d failed", Address,
		              static_cast<int>(static_cast<uint16_t>(Port)));
		LogText(Text);
		return;
	}
	// Disconnect made the state idle. Without this line Process would return at once and the
	// answer to the login below would never be read.
	State = KVPROXY_LOGGING_IN;
	LogText("Connected to wait module... Logging in...");
	clDataList Body;
	Body.AddString(LoginText);
	SendMessage(KV_LOGINWAITMODULE, KVMOD_CLIENT, KVMOD_PROXY, &Body);
}

void clProxyConnection::LoginWaitModuleStep(uint32_t Result, const clDataList& Reply)
{
	if (Result == KV_KVFAIL)
	{
		KVDebugPrint("KVFAIL when receiving LOGINWAITMODULE (%d)\n", static_cast<int>(ErrorCode(Reply)));
		Disconnect();
		OnLoginWaitModuleResult(ConnectionId, KV_KVFAIL, Reply);
		return;
	}
	OnLoginWaitModuleResult(ConnectionId, KV_KVSUCCESS, Reply);
	KVDebugPrint("Logged in to proxy system\n");
	// Releases the waiting service requests; FlushPending sends them on the next Process call.
	State = KVPROXY_LOGGED_IN;
}

// Without a handler the result is dropped, and the login steps carry on regardless. The three
// calls below work the same way.
void clProxyConnection::OnLoginResult(uint16_t Id, uint32_t Result, const clDataList& Reply)
{
	if (Handler)
		Handler->OnLoginResult(Id, Result, Reply);
}

void clProxyConnection::OnJoinWaitModuleResult(uint16_t Id, uint32_t Result, const clDataList& Reply)
{
	if (Handler)
		Handler->OnJoinWaitModuleResult(Id, Result, Reply);
}

void clProxyConnection::OnLoginWaitModuleResult(uint16_t Id, uint32_t Result, const clDataList& Reply)
{
	if (Handler)
		Handler->OnLoginWaitModuleResult(Id, Result, Reply);
}

void clProxyConnection::OnServiceMessage(uint16_t Id, uint16_t Kind, uint32_t RequestId, const clDataList& Reply)
{
	if (Handler)
		Handler->OnServiceReply(Id, Kind, RequestId, Reply);
}
