// What the proxy connection of the data services hands its replies to: the
// three login replies and the service replies, each with the connection's id.
// The handler must not keep the list after the call.
#pragma once

#include "online/ExtAlloc.h"

#include <cstdint>

class clDataList;

class clProxyHandler : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	virtual ~clProxyHandler() = default;
	virtual void OnLoginResult(uint16_t /*ConnectionId*/, uint32_t /*Result*/, const clDataList& /*Reply*/) {}
	virtual void OnJoinWaitModuleResult(uint16_t /*ConnectionId*/, uint32_t /*Result*/, const clDataList& /*Reply*/)
	{
	}
	virtual void OnLoginWaitModuleResult(uint16_t /*ConnectionId*/, uint32_t /*Result*/, const clDataList& /*Reply*/)
	{
	}
	virtual void OnServiceReply(uint16_t ConnectionId, uint16_t Kind, uint32_t RequestId, const clDataList& Reply) = 0;
};
