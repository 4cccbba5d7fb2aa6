// The remote algorithm service of the data-services object: named
// computations on the service, each answered through its own callback.
#include "online/clDataServices.h"

#include "DataServiceNames.h"
#include "ServiceBody.h"
#include "online/CCurMessage.h"
#include "online/KVClock.h"
#include "online/KVMessageTypes.h"
#include "online/clDataList.h"
#include "online/clProxySessionManager.h"

namespace
{
constexpr int32_t IntegerKind = 0;
} // namespace

uint32_t clDataServices::RemoteAlgorithmInit(const char* Name)
{
	if (RemoteState != KVDATA_REMOTE_UNINITIALISED)
		return KVREMOTE_ALREADY_INITIALISED;
	RemoteState = KVDATA_REMOTE_LOGGED_OUT;
	KVCopyTextCut(RemoteName, sizeof(RemoteName), Name);
	return KVREMOTE_OK;
}

uint32_t clDataServices::RemoteAlgorithmUninit()
{
	if (RemoteState == KVDATA_REMOTE_LOGGING_IN || RemoteState == KVDATA_REMOTE_LOGGED_IN)
	{
		RemoteAlgorithmLogout();
		RemoteAlgorithmFailAll();
	}
	RemoteState = KVDATA_REMOTE_UNINITIALISED;
	RemoteName[0] = 0;
	return KVREMOTE_OK;
}

uint32_t clDataServices::RemoteAlgorithmCall(int32_t Parameter, const KVRemoteValue* Arguments, uint32_t Count,
                                             KVRemoteAlgorithmCallback Callback, void* UserData, uint32_t* OutCallId)
{
	if (RemoteState == KVDATA_REMOTE_UNINITIALISED)
		return KVREMOTE_NOT_INITIALISED;
	LastRemoteCall = KVNow();
	clDataList Values;
	for (uint32_t I = 0; Arguments && I < Count; ++I)
		if (Arguments[I].Kind == IntegerKind)
			Values.AddInt(Arguments[I].Value);
	clDataList Call;
	Call.AddString(RemoteName);
	Call.AddInt(Parameter);
	Call.AddList(Values);
	clDataList* Body = new clDataList;
	Body->AddInt(1);
	Body->AddList(Call);
	FRemoteCall Record;
	Record.Body.Set(Body);
	Record.CallId = NextCallId++;
	if (OutCallId)
		*OutCallId = Record.CallId;
	Record.Callback = Callback;
	Record.UserData = UserData;
	if (RemoteState == KVDATA_REMOTE_LOGGED_IN)
		RemoteAlgorithmSendCall(Record);
	else
	{
		if (RemoteState == KVDATA_REMOTE_LOGGED_OUT)
			RemoteAlgorithmLogin();
		QueuedCalls.push_back(Record);
	}
	return KVREMOTE_OK;
}

void clDataServices::RemoteAlgorithmSendCall(const FRemoteCall& Call)
{
	const uint32_t Handle = Sessions ? Sessions->SendRequest(KVRemoteService, 0, 0, KVDATA_REMOTE_CALL, *Call.Body.Get()) : 0;
	if (Handle)
		CallsInFlight[Handle] = Call;
}

uint32_t clDataServices::RemoteAlgorithmPump(uint32_t BudgetMs)
{
	if (RemoteState == KVDATA_REMOTE_UNINITIALISED)
		return KVREMOTE_NOT_INITIALISED;
	if (RemoteState == KVDATA_REMOTE_LOGGED_OUT)
		return KVREMOTE_OK;
	if (RemoteState == KVDATA_REMOTE_LOGGED_IN)
		while (!QueuedCalls.empty())
		{
			const FRemoteCall Call = QueuedCalls.front();
			QueuedCalls.pop_front();
			RemoteAlgorithmSendCall(Call);
		}
	if (Sessions)
		Sessions->PumpService(KVRemoteService, 0, 0, BudgetMs);
	if (KVNow() - LastRemoteCall > KVDATA_IDLE_SECONDS)
		RemoteAlgorithmLogout();
	return KVREMOTE_OK;
}

bool clDataServices::RemoteAlgorithmLogin()
{
	RemoteState = KVDATA_REMOTE_LOGGING_IN;
	return SendServiceLogin(KVRemoteService);
}

bool clDataServices::RemoteAlgorithmLogout()
{
	if (!Sessions || !Sessions->AnySessionOpen())
		return false;
	Sessions->CloseService(KVRemoteService, 0, 0);
	return true;
}

void clDataServices::RemoteAlgorithmLoginResult(uint32_t Result, uint32_t /*Error*/)
{
	if (Result == KV_KVSUCCESS)
		RemoteState = KVDATA_REMOTE_LOGGED_IN;
	else
		RemoteAlgorithmFailAll();
}

void clDataServices::RemoteAlgorithmFailAll()
{
	RemoteState = KVDATA_REMOTE_LOGGED_OUT;
	LastRemoteCall = 0;
	// Both lists are emptied before any callback runs: a callback may call again.
	ExtAlloc::list<FRemoteCall> Queued;
	Queued.swap(QueuedCalls);
	ExtAlloc::map<uint32_t, FRemoteCall> InFlight;
	InFlight.swap(CallsInFlight);
	for (const FRemoteCall& Call : Queued)
		if (Call.Callback)
			Call.Callback(Call.UserData, Call.CallId, KVREMOTE_GIVEN_UP, nullptr, 0);
	for (const auto& Pair : InFlight)
		if (Pair.second.Callback)
			Pair.second.Callback(Pair.second.UserData, Pair.second.CallId, KVREMOTE_GIVEN_UP, nullptr, 0);
}

bool clDataServices::RemoteAlgorithmReply()
{
	TakeMessage(KVDATA_REMOTE_CALL);
	uint8_t Result = 0;
	uint32_t Error = 0;
	if (!CheckReply(KVDATA_REMOTE_CALL, Result, Error))
		return false;
	const clDataList* Reply = nullptr;
	const clDataList* Payload = nullptr;
	uint32_t Handle = 0;
	if (!Current->Body->GetList(Reply, 1) || !Reply->GetList(Payload, 1) || !Reply->GetInt(Handle, 2))
		return false;
	const auto Entry = CallsInFlight.find(Handle);
	if (Entry == CallsInFlight.end())
		return false;
	const FRemoteCall Call = Entry->second;
	CallsInFlight.erase(Entry);
	if (!Call.Callback)
		return true;
	if (Result != KV_KVSUCCESS)
	{
		Call.Callback(Call.UserData, Call.CallId, KVREMOTE_REFUSED | Error, nullptr, 0);
		return true;
	}
	uint16_t Format = 0;
	const clDataList* Outer = nullptr;
	const clDataList* Values = nullptr;
	if (!Payload->GetShort(Format, 0) || Format != 1 || !Payload->GetList(Outer, 1) || !Outer->GetList(Values, 0))
	{
		Call.Callback(Call.UserData, Call.CallId, KVREMOTE_UNREADABLE, nullptr, 0);
		return true;
	}
	ExtAlloc::vector<KVRemoteValue> Pairs;
	for (uint32_t I = 0; I < Values->GetCount(); ++I)
	{
		int32_t Value = 0;
		if (!Values->GetInt(Value, I))
		{
			Call.Callback(Call.UserData, Call.CallId, KVREMOTE_UNREADABLE, nullptr, 0);
			return true;
		}
		Pairs.push_back({IntegerKind, Value});
	}
	Call.Callback(Call.UserData, Call.CallId, KVREMOTE_OK, Pairs.empty() ? nullptr : Pairs.data(),
	              static_cast<uint32_t>(Pairs.size()));
	return true;
}
