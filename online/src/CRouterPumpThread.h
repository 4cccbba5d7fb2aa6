// The router thread: it pumps the login replies and runs the login road's
// step until the manager asks it to stop.
#pragma once

#include "online/CWorkerThread.h"

class COnlineServiceManager;

class CRouterPumpThread : public CWorkerThread
{
public:
	~CRouterPumpThread() override;
	void Step() override;
};
