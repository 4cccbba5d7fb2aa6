// The manager's NAT port discovery: the relay's states from the logged-in
// entry to the public address known, the relay-connect thread's step, and
// the relay client's reports.
#include "online/COnlineServiceManager.h"

#include "CRelayConnectThread.h"
#include "online/COnlineHost.h"
#include "online/KVRelay.h"

namespace
{
constexpr uint16_t RelayLocalPort = 9106;
constexpr uint32_t RelaySeconds = 25;
constexpr const char* RelayVersion = "GH3PCC1.0";

int32_t SendRelayDatagram(uint8_t, void*, const uint8_t* Data, uint32_t Length, uint32_t Address, uint16_t Port)
{
	COnlineServiceManager* M = COnlineServiceManager::GetCurrent();
	return M ? M->SendDatagram(Data, Length, Address, Port) : 0;
}

void ReportRelayStatus(uint8_t Id, uint32_t Code, void*, const uint32_t* Address, const uint16_t* Port)
{
	if (COnlineServiceManager* M = COnlineServiceManager::GetCurrent())
		M->OnRelayStatus(Id, Code, Address, Port);
}

} // namespace

bool COnlineServiceManager::StartRelayThread()
{
	if (RelayThread)
		return false;
	RelayThread = new CRelayConnectThread();
	if (!Pumped)
		RelayThread->Start();
	return true;
}

bool COnlineServiceManager::StopRelayThread() { return KVStopWorker(RelayThread); }

void COnlineServiceManager::StartRelaySocket()
{
	uint8_t Id = 0;
	KVRelay_Start(&Id, &SendRelayDatagram, nullptr, &ReportRelayStatus, nullptr);
}

void COnlineServiceManager::CreateRelay()
{
	// Only while the frame step waits for it: a step after the client was
	// made, or after the step gave up, changes nothing.
	if (RelayState.load() != KVRELAY_STATE_CONNECTING)
		return;
	const uint32_t Count = NatServerCount.load();
	for (uint32_t I = 0; I < Count && I < KVMANAGER_MAX_SERVERS; ++I)
		if (KVRelaySucceeded(KVRelay_Create(NatServers[I].Address, NatServers[I].Port, RelayLocalPort, UserName,
		                                    KVMANAGER_PRODUCT_ID, RelayVersion, RelaySeconds)))
		{
			RelayState.store(KVRELAY_STATE_CREATED);
			return;
		}
	RelayState.store(++RelayRounds > 2 ? KVRELAY_STATE_IDLE : KVRELAY_STATE_RETRY);
}

void COnlineServiceManager::StepRelay()
{
	switch (RelayState.load())
	{
	case KVRELAY_STATE_RETRY:
		if (StopRelayThread())
			RelayState.store(KVRELAY_STATE_WAIT);
		return;
	case KVRELAY_STATE_WAIT:
		if (++RelayFrames >= KVMANAGER_RELAY_WAIT_FRAMES)
		{
			RelayFrames = 0;
			if (StartRelayThread())
				RelayState.store(KVRELAY_STATE_CONNECTING);
		}
		return;
	case KVRELAY_STATE_CREATED:
		StopRelayThread();
		StartRelaySocket();
		RelayState.store(KVRELAY_STATE_RUNNING);
		++RelayFrames;
		return;
	case KVRELAY_STATE_CONNECTING:
	case KVRELAY_STATE_RUNNING:
	{
		// The thread that made the client has nothing left to do.
		if (RelayState.load() == KVRELAY_STATE_RUNNING)
			StopRelayThread();
		std::lock_guard<std::recursive_mutex> Guard(ClientLock);
		KVRelay_Process();
		++RelayFrames;
		return;
	}
	case KVRELAY_STATE_IN_ROOM:
		StopRelayThread();
		if (++RelayFrames >= KVMANAGER_PING_FRAMES && Host.GetNumPlayers() < 2)
		{
			ProbeReachability(CurrentRoom.RoomId != 0, HostFlag, PartnerAddress, CurrentRoom.HostAddress);
			std::lock_guard<std::recursive_mutex> Guard(ClientLock);
			KVRelay_Process();
			RelayFrames = 0;
		}
		return;
	default:
		// Idle, or given up for this login: the thread ends if it still runs.
		StopRelayThread();
		++RelayFrames;
		return;
	}
}

void COnlineServiceManager::OnRelayStatus(uint8_t, uint32_t Code, const uint32_t* Address, const uint16_t* Port)
{
	if (KVRelaySucceeded(Code) && Address && Port)
	{
		OwnPublicAddress = *Address;
		OwnPublicPort = *Port;
		return;
	}
	if (OwnPublicAddress == 0)
	{
		char Ignored[KVROOM_ADDRESS_SIZE];
		ResolveOwnAddress(Ignored, sizeof(Ignored));
	}
	if ((Code & 0x8000FFFFu) != 0x80005004u)
		return;
	if (++RelayRetries > 2)
	{
		RelayState.store(KVRELAY_STATE_IDLE);
		return;
	}
	StartRelaySocket();
}
