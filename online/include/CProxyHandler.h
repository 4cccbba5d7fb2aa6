// The client core's proxy handler: turns each proxy reply into a data-services
// message in the queue of the core that owns the handler, so that a second
// core never receives another core's replies.
#pragma once

#include "online/clProxyHandler.h"

class CMsgQueue;

class CProxyHandler : public clProxyHandler
{
public:
	explicit CProxyHandler(CMsgQueue& InDataQueue) : DataQueue(InDataQueue) {}

	void OnLoginResult(uint16_t ConnectionId, uint32_t Result, const clDataList& Reply) override;
	void OnJoinWaitModuleResult(uint16_t ConnectionId, uint32_t Result, const clDataList& Reply) override;
	void OnLoginWaitModuleResult(uint16_t ConnectionId, uint32_t Result, const clDataList& Reply) override;
	void OnServiceReply(uint16_t ConnectionId, uint16_t Kind, uint32_t RequestId, const clDataList& Reply) override;

private:
	void PushLoginReply(uint16_t ConnectionId, uint32_t Result, uint8_t Request, const clDataList& Reply);
	void Push(uint32_t Result, const clDataList& Inner);

	CMsgQueue& DataQueue;
};
