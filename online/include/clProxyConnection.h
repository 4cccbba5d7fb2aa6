// The data services' connection to a service proxy: it logs in to the proxy
// (LOGIN), is sent on to a wait module (JOINWAITMODULE), reconnects there
// and logs in again (LOGINWAITMODULE), then carries the data-service
// requests (type 204) and hands every reply to its handler. Requests queued
// before the login ends wait for it.
#pragma once

#include "online/clConnectElem.h"
#include "online/clPointerList.h"

#include <cstdint>

class clKVMessage;
class clMessageLog;
class clProxyHandler;

enum EProxyState : uint32_t
{
	KVPROXY_IDLE = 0,
	KVPROXY_LOGGING_IN = 1,
	KVPROXY_LOGGED_IN = 2,
};

enum : uint32_t
{
	KVPROXY_ADDRESS_SIZE = 132,
	KVPROXY_LOGIN_TEXT_SIZE = 16,
	KVPROXY_LOG_LEVEL = 5,
};

class clProxyConnection : public clConnectElem
{
public:
	clProxyConnection(const char* Address, uint16_t Port, clProxyHandler* Handler, clMessageLog* Log,
	                  uint16_t ConnectionId);
	~clProxyConnection() override;

	bool Disconnect() override;
	virtual void OnLoginResult(uint16_t ConnectionId, uint32_t Result, const clDataList& Reply);
	virtual void OnJoinWaitModuleResult(uint16_t ConnectionId, uint32_t Result, const clDataList& Reply);
	virtual void OnLoginWaitModuleResult(uint16_t ConnectionId, uint32_t Result, const clDataList& Reply);
	virtual void OnServiceMessage(uint16_t ConnectionId, uint16_t Kind, uint32_t RequestId, const clDataList& Reply);

	bool Login(const char* UserName, const char* SecondText);
	bool Process(uint32_t BudgetMs);
	// The request id the request travels under.
	uint32_t QueueRequest(uint16_t Kind, const clDataList& Body);
	void Reconfigure(const char* Address, uint16_t Port, clMessageLog* Log, clProxyHandler* Handler);

	uint32_t GetState() const { return State; }
	size_t GetPendingCount() const { return Pending.size(); }
	uint16_t GetConnectionId() const { return ConnectionId; }

protected:
	// One message from the proxy: a login step's answer or a service reply.
	void HandleMessage(const clKVMessage& Message);

private:
	bool FlushPending();
	void LoginStep(uint32_t Result, const clDataList& Reply);
	void JoinWaitModuleStep(uint32_t Result, const clDataList& Reply);
	void LoginWaitModuleStep(uint32_t Result, const clDataList& Reply);
	void LogText(const char* Text);
	static uint32_t ErrorCode(const clDataList& Reply);

	char ProxyAddress[KVPROXY_ADDRESS_SIZE] = {};
	uint16_t ProxyPort = 0;
	uint32_t State = KVPROXY_IDLE;
	clProxyHandler* Handler;
	uint32_t NextRequestId = 1;
	clPointerList<clKVMessage> Pending;
	clMessageLog* Log;
	uint16_t ConnectionId;
};
