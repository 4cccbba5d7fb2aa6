/*
 * Each step asks the current manager, if any, for a chat connect.
 */
#include "CChatConnectThread.h"

#include "online/COnlineServiceManager.h"

// Joins here, while the Step override still exists for the worker.
CChatConnectThread::~CChatConnectThread() { StopAndJoin(); }

void CChatConnectThread::Step()
{
	if (COnlineServiceManager* Manager = COnlineServiceManager::GetCurrent())
		Manager->ConnectChatServer();
}
