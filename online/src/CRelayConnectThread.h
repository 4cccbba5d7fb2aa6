// The relay-connect thread: it tries the NAT servers every 50 ms until the
// port discovery's client is made, so the main thread never waits on its
// connect.
#pragma once

#include "online/CWorkerThread.h"

class CRelayConnectThread : public CWorkerThread
{
public:
	~CRelayConnectThread() override;
	void Step() override;
};
