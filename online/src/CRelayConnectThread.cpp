#include "CRelayConnectThread.h"

#include "online/COnlineServiceManager.h"

CRelayConnectThread::~CRelayConnectThread() { StopAndJoin(); }

void CRelayConnectThread::Step()
{
	if (COnlineServiceManager* Manager = COnlineServiceManager::GetCurrent())
		Manager->CreateRelay();
}
