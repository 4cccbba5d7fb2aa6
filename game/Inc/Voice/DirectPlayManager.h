// DirectPlayManager: the voice channel's DirectPlay 8 peer session between
// co-operative partners, on a session of its own beside the game's
// replication. The peer delivers its messages on its own threads; the
// manager copies each into a queue, and the main thread's poll hands them,
// one per poll, to the registered listeners.
#pragma once

#include "game/Voice/PolledService.h"
#include "game/Voice/VoiceChatListener.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// A queued message: the fields the handling reads, and copies of the
// variable data the message pointed at.
struct FDPlayMessageCopy
{
	DWORD Id = 0;
	plat::dplay::HRESULT Result = 0;
	plat::dplay::DPNHANDLE Handle = 0;
	DWORD VoiceId = 0;
	DWORD Flags = 0;
	DWORD Level = 0;
	INT Volume = 0;
	std::vector<BYTE> Data;
};

class DirectPlayManager : public FPolledService, public FListenerRegistry
{
public:
	typedef plat::dplay::HRESULT HRESULT;
	enum EState
	{
		STATE_Idle = 0,
		STATE_SearchingHosts = 1,
		STATE_HostSearchComplete = 2,
		STATE_Connecting = 3,
		STATE_VoiceConnecting = 4,
	};
	// Data a peer hands over beyond this is refused rather than copied.
	static constexpr DWORD MaxMessageData = 64 * 1024;
	// The peer's threads may deliver faster than one message per poll; past
	// this the newest are refused.
	static constexpr DWORD MaxQueuedMessages = 256;
	static constexpr DWORD VoicePort = 9102;

	explicit DirectPlayManager(plat::dplay::IFactory& InFactory);
	~DirectPlayManager() override;

	const ANSICHAR* GetName() const override { return "DirectPlayManager"; }
	INT GetState() const override { return State; }
	UBOOL IsBusy() const override { return State != STATE_Idle; }
	// Handles the oldest queued message; the state goes out through Context
	// (an INT*) when given.
	INT Work(void* Context) override;

	virtual HRESULT Init(const plat::dplay::GUID& Application, DWORD InPort);
	virtual void Close();

	HRESULT Host(const char16_t* SessionName, DWORD MaxPlayers, const char16_t* Password, const void* Data, DWORD Size);
	HRESULT ConnectTo(const char16_t* HostName);
	// What the next ConnectTo hands the host for its admission (the partner's token).
	void SetConnectData(const void* Data, DWORD Size);
	HRESULT SearchHosts(const char16_t* HostName);
	HRESULT Terminate();
	HRESULT CancelPending();
	HRESULT Reset();
	void SetServiceProvider(const plat::dplay::GUID& Provider) { ServiceProvider = Provider; }
	UBOOL IsSessionActive() const { return SessionActive; }
	UBOOL IsConnected() const { return Connected; }
	UBOOL IsInitialised() const { return Initialised; }
	INT GetQueuedCount() const { return QueueCount.load(); }
	INT GetHostCount() const { return (INT)Hosts.size(); }

	// The peer's (and the voice objects') message handler, on their threads.
	static HRESULT MessageHandler(void* Context, uint32_t MessageId, void* Message);

protected:
	// The copy the queue keeps; a failure is returned to the peer and
	// nothing is queued. Queue is cleared when the message needs no copy.
	virtual HRESULT CopyMessage(DWORD Id, const void* Message, std::unique_ptr<FDPlayMessageCopy>& Copy);
	virtual HRESULT HandleMessage(FDPlayMessageCopy& Message);
	HRESULT HandleIncoming(DWORD Id, void* Message);
	HRESULT EnsureDeviceAddress(UBOOL WithPort);
	HRESULT MakeHostAddress(const char16_t* HostName, plat::dplay::IAddress** Out);
	static HRESULT CopyData(const void* Data, DWORD Size, std::vector<BYTE>& Out);
	// An object of the class through the factory, as the interface asked for.
	template <typename T> T* CreateObject(const plat::dplay::GUID& Class, const plat::dplay::GUID& Interface, HRESULT& Result)
	{
		plat::dplay::IUnknown* Object = nullptr;
		Result = Factory.Create(Class, Interface, &Object);
		if (plat::dplay::Failed(Result)) return nullptr;
		T* Typed = dynamic_cast<T*>(Object);
		if (!Typed)
		{
			if (Object) Object->Release();
			Result = plat::dplay::Fail;
		}
		return Typed;
	}

	plat::dplay::IFactory& Factory;
	plat::dplay::IPeer* Peer = nullptr;
	plat::dplay::IAddress* DeviceAddress = nullptr;
	UBOOL Initialised = 0;
	UBOOL SessionActive = 0;
	UBOOL Connected = 0;
	plat::dplay::GUID ApplicationGuid{};
	plat::dplay::GUID ServiceProvider;
	DWORD Port = 0;
	INT State = STATE_Idle;
	std::deque<std::unique_ptr<FDPlayMessageCopy>> Queue;
	std::atomic<INT> QueueCount{0};
	std::mutex QueueLock;
	std::vector<std::unique_ptr<FDPlayMessageCopy>> Hosts;
	plat::dplay::DPNHANDLE AsyncHandle = 0;
	std::vector<BYTE> ConnectData;
};
