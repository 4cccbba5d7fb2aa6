#include "CRouterPumpThread.h"

#include "online/COnlineServiceManager.h"

CRouterPumpThread::~CRouterPumpThread() { StopAndJoin(); }

void CRouterPumpThread::Step()
{
	if (COnlineServiceManager* Manager = COnlineServiceManager::GetCurrent())
		Manager->PumpRouterThread();
}
