// Fuzz entry: a message from the router or a proxy, under the type its first
// byte names, goes through every reader of the data services as the client
// core would hand it to them (service and proxy logins, the notices, the
// persistent, ladder and remote-algorithm replies with requests in flight),
// through the ladder result parser, the proxy handler and the proxy
// connection's own reader.
#include "online/CConnection.h"
#include "online/CCurMessage.h"
#include "online/CLadderResults.h"
#include "online/CMsgQueue.h"
#include "online/CProxyHandler.h"
#include "online/KVMessageTypes.h"
#include "online/clDataList.h"
#include "online/clDataSerialize.h"
#include "online/clDataServices.h"
#include "online/clKVMessage.h"
#include "online/clMessageCipher.h"
#include "online/clProxyConnection.h"
#include "online/clProxySessionManager.h"

#include <cstddef>
#include <cstdint>

namespace
{
class FProxyProbe : public clProxyConnection
{
public:
	using clProxyConnection::clProxyConnection;
	using clProxyConnection::HandleMessage;
	// The wait module's address comes from the input: no connection is ever made.
	bool Connect(const char*, uint16_t, uint16_t) override { return false; }
};

void Answered(void*, uint32_t, uint32_t, const KVRemoteValue* Values, uint32_t Count)
{
	volatile int32_t Sum = 0;
	for (uint32_t I = 0; I < Count; ++I)
		Sum = Sum + Values[I].Value;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size < 1 || Size > 65536)
		return 0;
	// The process's key pair lives while any connection does: one kept for
	// the whole run spares every input a new pair.
	static clMessageCipher KeyPairKeeper(1);
	clDataList Body;
	if (!clDataSerialize().Read(Data + 1, static_cast<uint32_t>(Size - 1), Body))
		return 0;

	CLadderResults* Set = nullptr;
	CLadderResults::ParseResults(Body, &Set);
	delete Set;

	CConnection Router;
	CMsgQueue Queue;
	CProxyHandler Handler(Queue);
	clDataServices Services;
	Services.Attach(&Router, &Queue, &Handler, "Alice", "1.05");
	clProxySessionManager& Sessions = *Services.GetSessionManager();
	Sessions.RegisterProxy(7, "127.0.0.1", 1);
	for (const char* Name : {"persistantdata", "ladderquery", "remotealgorithm"})
		Sessions.BindService(7, Name, 0, 0);
	Sessions.StartSessions("ladderquery", 0, 0);
	Sessions.MarkProxyLoggedIn(7);
	Services.LadderInit("season", 0, 0);
	Services.LadderLoginResult(KV_KVSUCCESS, 0);
	Services.LadderSend();
	Services.RemoteAlgorithmInit("sum");
	Services.RemoteAlgorithmLoginResult(KV_KVSUCCESS, 0);
	uint32_t CallId = 0;
	Services.RemoteAlgorithmCall(0, nullptr, 0, &Answered, nullptr, &CallId);
	Services.RemoteAlgorithmPump(0);
	Services.PersistentGetPrivate("slot", 0, 0);

	using FHandler = bool (clDataServices::*)();
	const FHandler Handlers[] = {
	    &clDataServices::HandleServiceLoginReply, &clDataServices::HandleProxyLoginReply,
	    &clDataServices::HandleLoginWaitModuleReply, &clDataServices::HandleServiceUnavailable,
	    &clDataServices::HandleServiceClosed,
	};
	for (FHandler Read : Handlers)
	{
		Queue.Push(new CCurMessage(Data[0], &Body, 0));
		Queue.PeekType();
		(Services.*Read)();
	}
	for (uint16_t Key : {0x0401, 0x0402, 0x0501, 0x0601, 0x0777})
	{
		Queue.Push(new CCurMessage(Data[0], &Body, 0));
		Services.DispatchReply(Key);
	}
	uint32_t Rows = 0;
	Services.LadderGetRowCount(1, &Rows);

	Handler.OnServiceReply(7, 0x0401, 1, Body);
	Handler.OnLoginResult(7, Data[0], Body);
	FProxyProbe Proxy("127.0.0.1", 1, &Handler, nullptr, 7);
	Proxy.HandleMessage(clKVMessage(nullptr, Data[0], 0, 11, 8, &Body));
	Queue.Clear();
	return 0;
}
