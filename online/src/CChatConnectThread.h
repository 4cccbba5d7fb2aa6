// The chat-connect thread: it tries the chat servers every 50 ms until one
// takes the connection, so the main thread never waits on a connect.
#pragma once

#include "online/CWorkerThread.h"

class CChatConnectThread : public CWorkerThread
{
public:
	~CChatConnectThread() override;
	void Step() override;
};
