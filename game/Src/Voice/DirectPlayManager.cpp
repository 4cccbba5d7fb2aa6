/*
 * Wraps a DirectPlay 8 peer to host, join and search for sessions, and moves its callbacks onto
 * the thread that polls. The peer calls MessageHandler on its own threads; HandleIncoming copies
 * each message into a locked queue, and Work takes out one copy per poll for HandleMessage, which
 * updates the state and tells the listeners. Connection requests skip the queue. Init has to
 * succeed before Host, ConnectTo or SearchHosts, which fail without a peer.
 */
#include "game/Voice/DirectPlayManager.h"

#include <cstring>

using namespace plat::dplay;

namespace
{
	template <typename T> void ReleaseAndClear(T*& Object)
	{
		if (Object) Object->Release();
		Object = nullptr;
	}
}

DirectPlayManager::DirectPlayManager(IFactory& InFactory)
	: Factory(InFactory)
	, ServiceProvider(SP_TCPIP)
{
}

DirectPlayManager::~DirectPlayManager()
{
	// A derived class is already gone at this point and its overrides are out of reach, so it must
	// release its own resources in its own destructor.
	DirectPlayManager::Close();
	Cleanup();
	Listeners.clear();
}

HRESULT DirectPlayManager::Init(const GUID& Application, DWORD InPort)
{
	HRESULT Result = Ok;
	IPeer* NewPeer = CreateObject<IPeer>(CLSID_DirectPlay8Peer, IID_IDirectPlay8Peer, Result);
	if (!NewPeer) return Result;
	// Flag 1: the peer skips its parameter validation.
	Result = NewPeer->Initialize(this, &DirectPlayManager::MessageHandler, 1);
	if (Failed(Result))
	{
		// Peer is not set yet, so nothing else would release this object.
		NewPeer->Release();
		return Result;
	}
	Peer = NewPeer;
	Port = InPort;
	ApplicationGuid = Application;
	Initialised = 1;
	return Ok;
}

HRESULT DirectPlayManager::EnsureDeviceAddress(UBOOL WithPort)
{
	// The address is kept until Close, so WithPort matters only on the call that creates it.
	if (DeviceAddress) return Ok;
	HRESULT Result = Ok;
	IAddress* Address = CreateObject<IAddress>(CLSID_DirectPlay8Address, IID_IDirectPlay8Address, Result);
	if (!Address) return Result;
	Result = Address->SetSP(ServiceProvider);
	if (!Failed(Result) && WithPort)
	{
		const DWORD Value = Port;
		Result = Address->AddComponent(u"port", &Value, 4, 2);
	}
	if (Failed(Result))
	{
		Address->Release();
		return Result;
	}
	DeviceAddress = Address;
	return Ok;
}

// On success the caller owns the address in Out and must release it; on failure Out is left
// untouched.
HRESULT DirectPlayManager::MakeHostAddress(const char16_t* HostName, IAddress** Out)
{
	HRESULT Result = Ok;
	IAddress* Address = CreateObject<IAddress>(CLSID_DirectPlay8Address, IID_IDirectPlay8Address, Result);
	if (!Address) return Result;
	DWORD Length = 0;
	while (HostName && HostName[Length]) ++Length;
	const DWORD Value = Port;
	Result = Address->SetSP(ServiceProvider);
	// The size is in bytes and takes in the terminator: a 9-letter name gives (9 + 1) * 2 = 20.
	if (!Failed(Result)) Result = Address->AddComponent(u"hostname", HostName, (Length + 1) * 2, 1);
	if (!Failed(Result)) Result = Address->AddComponent(u"port", &Value, 4, 2);
	if (Failed(Result))
	{
		Address->Release();
		return Result;
	}
	*Out = Address;
	return Ok;
}

HRESULT DirectPlayManager::Host(const char16_t* SessionName, DWORD MaxPlayers, const char16_t* Password, const void* Data, DWORD Size)
{
	if (!Peer) return Fail;
	HRESULT Result = EnsureDeviceAddress(1);
	if (Failed(Result)) return Result;
	ApplicationDesc Desc;
	// A non-null password adds its own flag, giving 0xC0 instead of 0x40.
	Desc.Flags = 0x40 | (Password ? 0x80 : 0);
	Desc.Application = ApplicationGuid;
	Desc.MaxPlayers = MaxPlayers;
	Desc.SessionName = SessionName;
	Desc.Password = Password;
	Desc.ApplicationData = Data;
	Desc.ApplicationDataSize = Size;
	Result = Peer->Host(Desc, &DeviceAddress, 1);
	// Only a session that was hosted is active: stopping one that never
	// started would terminate nothing and leave the peer half open.
	if (!Failed(Result))
	{
		SessionActive = 1;
		Connected = 1;
	}
	return Result;
}

HRESULT DirectPlayManager::ConnectTo(const char16_t* HostName)
{
	if (!Peer) return Fail;
	HRESULT Result = EnsureDeviceAddress(0);
	if (Failed(Result)) return Result;
	IAddress* HostAddress = nullptr;
	Result = MakeHostAddress(HostName, &HostAddress);
	if (Failed(Result)) return Result;
	ApplicationDesc Desc;
	Desc.Application = ApplicationGuid;
	// Success here means only that the attempt has begun. The outcome comes later as
	// MSG_CONNECT_COMPLETE, and AsyncHandle is what CancelPending needs until then.
	Result = Peer->Connect(Desc, HostAddress, DeviceAddress, ConnectData.empty() ? nullptr : ConnectData.data(),
		(uint32_t)ConnectData.size(), &AsyncHandle);
	HostAddress->Release();
	if (!Failed(Result)) State = STATE_Connecting;
	return Result;
}

void DirectPlayManager::SetConnectData(const void* Data, DWORD Size)
{
	const BYTE* Bytes = static_cast<const BYTE*>(Data);
	// Null data makes an empty range whatever Size says, which clears the stored bytes.
	ConnectData.assign(Bytes, Bytes + (Bytes ? Size : 0));
}

HRESULT DirectPlayManager::SearchHosts(const char16_t* HostName)
{
	if (!Peer) return Fail;
	HRESULT Result = EnsureDeviceAddress(0);
	if (Failed(Result)) return Result;
	IAddress* HostAddress = nullptr;
	Result = MakeHostAddress(HostName, &HostAddress);
	if (Failed(Result)) return Result;
	// Each answer arrives as a message of its own and is collected in Hosts; the state moves on
	// when the whole operation completes.
	Result = Peer->EnumHosts(ApplicationGuid, HostAddress, DeviceAddress, 1, &AsyncHandle);
	HostAddress->Release();
	if (!Failed(Result)) State = STATE_SearchingHosts;
	return Result;
}

HRESULT DirectPlayManager::Terminate()
{
	if (!Peer) return Fail;
	const HRESULT Result = Peer->TerminateSession();
	// Cleared even if the call failed. The peer itself stays open, unlike after Close.
	SessionActive = 0;
	return Result;
}

HRESULT DirectPlayManager::CancelPending()
{
	const HRESULT Result = Peer ? Peer->CancelAsyncOperation(AsyncHandle) : Ok;
	// The handle and state are reset whatever the cancel returned, so the manager is idle
	// afterwards.
	AsyncHandle = 0;
	State = STATE_Idle;
	return Result;
}

HRESULT DirectPlayManager::Reset()
{
	if (IsBusy()) CancelPending();
	// Close puts the provider back to SP_TCPIP, so the chosen one is carried across. The port and
	// application GUID survive Close and go to Init again.
	const GUID Provider = ServiceProvider;
	Close();
	ServiceProvider = Provider;
	return Init(ApplicationGuid, Port);
}

// Pointers are tested before use and cleared afterwards, so a second call, such as the
// destructor's, finds nothing left to release.
void DirectPlayManager::Close()
{
	Hosts.clear();
	if (Peer) Peer->Close();
	ReleaseAndClear(DeviceAddress);
	ReleaseAndClear(Peer);
	Initialised = 0;
	SessionActive = 0;
	Connected = 0;
	ServiceProvider = SP_TCPIP;
	State = STATE_Idle;
	AsyncHandle = 0;
	// Taken only after the peer is closed, because the peer's threads take the same lock in
	// HandleIncoming. Messages queued during the closing are dropped here as well.
	std::lock_guard<std::mutex> Guard(QueueLock);
	Queue.clear();
	QueueCount.store(0);
}

HRESULT DirectPlayManager::CopyData(const void* Data, DWORD Size, std::vector<BYTE>& Out)
{
	// The limit is tested first, so an oversized length fails even when Data is null. Null or
	// empty data succeeds and leaves Out as it was.
	if (Size > MaxMessageData) return OutOfMemory;
	if (!Data || Size == 0) return Ok;
	const BYTE* Bytes = static_cast<const BYTE*>(Data);
	Out.assign(Bytes, Bytes + Size);
	return Ok;
}

// The peer's message is valid only during the callback, so whatever HandleMessage will read must
// be copied here.
HRESULT DirectPlayManager::CopyMessage(DWORD Id, const void* Message, std::unique_ptr<FDPlayMessageCopy>& Copy)
{
	// An id outside the range is not an error: Copy stays null, and HandleIncoming queues a copy
	// holding just the id.
	if (Id < PeerMessage(1) || Id > PeerMessage(22)) return Ok;
	Copy = std::make_unique<FDPlayMessageCopy>();
	Copy->Id = Id;
	// Message 2 (the application description) carries nothing the handling reads.
	if (!Message || Id == PeerMessage(2)) return Ok;
	switch (Id)
	{
	case MSG_ASYNC_OP_COMPLETE:
	{
		const auto* M = static_cast<const AsyncOpComplete*>(Message);
		Copy->Handle = M->Handle;
		Copy->Result = M->Result;
		return Ok;
	}
	case MSG_CONNECT_COMPLETE:
	{
		const auto* M = static_cast<const ConnectComplete*>(Message);
		Copy->Handle = M->Handle;
		Copy->Result = M->Result;
		return CopyData(M->ReplyData, M->ReplySize, Copy->Data);
	}
	case MSG_TERMINATE_SESSION:
	{
		const auto* M = static_cast<const TerminateSession*>(Message);
		Copy->Result = M->Result;
		return CopyData(M->Data, M->Size, Copy->Data);
	}
	case MSG_ENUM_HOSTS_RESPONSE:
	{
		const auto* M = static_cast<const EnumHostsResponse*>(Message);
		// In this message Flags carries the maximum number of players and Level the current
		// number.
		Copy->Flags = M->MaxPlayers;
		Copy->Level = M->CurrentPlayers;
		return CopyData(M->ResponseData, M->ResponseSize, Copy->Data);
	}
	default: return Ok;
	}
}

// The static entry point for the peer and also for the voice objects; Context is the manager each
// of them was initialised with.
HRESULT DirectPlayManager::MessageHandler(void* Context, uint32_t MessageId, void* Message)
{
	return Context ? static_cast<DirectPlayManager*>(Context)->HandleIncoming(MessageId, Message) : Fail;
}

HRESULT DirectPlayManager::HandleIncoming(DWORD Id, void* Message)
{
	// The answer is the callback's own return value, so the listeners are asked here on the peer's
	// thread and cannot wait for a poll.
	if (Id == MSG_INDICATE_CONNECT)
	{
		auto* M = static_cast<IndicateConnect*>(Message);
		UBOOL Accept = 1;
		ForEachListener([&](FVoiceChatListener& L) {
			// After one refusal the remaining listeners are not asked.
			if (!Accept) return;
			const void* Reply = nullptr;
			DWORD ReplySize = 0;
			Accept = L.OnIncomingConnection(M ? M->ConnectData : nullptr, M ? M->ConnectSize : 0, &Reply, &ReplySize);
			// Only the pointer is stored, so the listener's reply must outlive its call. A later
			// listener's reply replaces an earlier one.
			if (M && Reply)
			{
				M->ReplyData = Reply;
				M->ReplySize = ReplySize;
			}
		});
		return Accept ? Ok : HostRejectedConnection;
	}
	std::unique_ptr<FDPlayMessageCopy> Copy;
	const HRESULT Result = CopyMessage(Id, Message, Copy);
	if (Result != Ok) return Result;
	if (!Copy)
	{
		Copy = std::make_unique<FDPlayMessageCopy>();
		Copy->Id = Id;
	}
	std::lock_guard<std::mutex> Guard(QueueLock);
	// When the queue is full the newest message is the one lost, and the peer is told so.
	if (Queue.size() >= MaxQueuedMessages) return OutOfMemory;
	Queue.push_back(std::move(Copy));
	// Changed only under the lock, but atomic so that Work can test for an empty queue without
	// locking.
	QueueCount.fetch_add(1);
	return Ok;
}

INT DirectPlayManager::Work(void* Context)
{
	HRESULT Result = Ok;
	// A lock the peer's threads hold is left for the next poll: the main thread never waits on them.
	if (QueueCount.load() != 0 && QueueLock.try_lock())
	{
		// One message at most is handled per poll, so a burst of ten needs ten polls.
		std::unique_ptr<FDPlayMessageCopy> Oldest;
		if (!Queue.empty())
		{
			Oldest = std::move(Queue.front());
			Queue.pop_front();
			QueueCount.fetch_sub(1);
		}
		// The listeners run without the lock: one may release voice, which
		// waits for the peer's threads, and those may be waiting for the lock.
		QueueLock.unlock();
		if (Oldest) Result = HandleMessage(*Oldest);
	}
	// Context, if given, must point to an INT; it receives the state as it stands after the
	// message was handled.
	if (Context) *static_cast<INT*>(Context) = State;
	return Result;
}

HRESULT DirectPlayManager::HandleMessage(FDPlayMessageCopy& Message)
{
	switch (Message.Id)
	{
	case MSG_ASYNC_OP_COMPLETE:
		// The failure goes back through Work to whoever polls; the listeners are not called.
		if (Failed(Message.Result))
		{
			State = STATE_Idle;
			AsyncHandle = 0;
			return Message.Result;
		}
		// In other states success only clears the handle, as a connect reports its outcome in a
		// separate message.
		if (State == STATE_SearchingHosts)
		{
			State = STATE_HostSearchComplete;
			ForEachListener([](FVoiceChatListener& L) { L.OnHostSearchComplete(); });
		}
		AsyncHandle = 0;
		return Ok;
	case MSG_CONNECT_COMPLETE:
	{
		State = STATE_Idle;
		// Data points into the queued copy, which Work frees after this call, so a listener must
		// copy what it wants to keep.
		const void* Data = Message.Data.empty() ? nullptr : Message.Data.data();
		const DWORD Size = (DWORD)Message.Data.size();
		if (Failed(Message.Result))
			ForEachListener([&](FVoiceChatListener& L) { L.OnConnectFailed(Message.Result, Data, Size); });
		else
		{
			Connected = 1;
			ForEachListener([&](FVoiceChatListener& L) { L.OnConnected(Data, Size); });
		}
		return Ok;
	}
	case MSG_ENUM_HOSTS_RESPONSE:
		// Moves the contents out of Message, which Work only destroys afterwards. Repeated answers
		// are not merged, so a host that answers twice is listed twice.
		Hosts.push_back(std::make_unique<FDPlayMessageCopy>(std::move(Message)));
		return Ok;
	case MSG_TERMINATE_SESSION:
	{
		const void* Data = Message.Data.empty() ? nullptr : Message.Data.data();
		ForEachListener([&](FVoiceChatListener& L) { L.OnSessionTerminated(Message.Result, Data, (DWORD)Message.Data.size()); });
		return Ok;
	}
	// Known messages with nothing to do here return Ok, which tells them apart from the unknown
	// ids that fail.
	case MSG_CREATE_PLAYER:
	case MSG_DESTROY_PLAYER:
	case MSG_ENUM_HOSTS_QUERY:
	case MSG_INDICATE_CONNECT:
		return Ok;
	default:
		return Fail;
	}
}
