// The proxies the router names for the data services and the services bound
// to them: it asks the router for permission to use a proxy, lets the proxy
// connection log in, routes each service's requests to its proxy, pumps and
// closes them, and leaves notes (a login on an already logged-in proxy, a
// service no proxy serves, services closed with their proxy) for the
// data-services object to drain.
#pragma once

#include "online/ExtAlloc.h"
#include "online/clPointerList.h"
#include "online/clPointerMap.h"

#include <cstdint>

class CConnection;
class CCurMessage;
class CProxyHandler;
class clDataList;
class clProxyConnection;

enum : uint32_t
{
	KVSESSION_NAME_SIZE = 33,
	KVSESSION_ADDRESS_SIZE = 129,
	KVSESSION_USER_SIZE = 16,
	KVSESSION_VERSION_SIZE = 33,
	KVSESSION_UNAVAILABLE = 200,
	KVSESSION_CLOSED = 201,
};

class clProxySessionManager : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	enum EProxyRecordState : uint8_t
	{
		Idle = 0,
		PermissionAsked = 1,
		LoggedIn = 2,
	};

	clProxySessionManager(CConnection* Router, CProxyHandler* Handler, const char* UserName, const char* Version);
	~clProxySessionManager();
	clProxySessionManager(const clProxySessionManager&) = delete;
	clProxySessionManager& operator=(const clProxySessionManager&) = delete;

	void Shutdown();
	void ForgetRouter() { Router = nullptr; }
	bool RegisterProxy(uint16_t ProxyId, const char* Address, uint16_t Port);
	bool BindService(uint16_t ProxyId, const char* Name, uint16_t A, uint16_t B);
	bool StartSessions(const char* Name, uint16_t A, uint16_t B);
	bool ReportServiceLoginFailed(const char* Name, uint16_t A, uint16_t B);
	bool LetProxyLogIn(uint16_t ProxyId);
	bool ProxyRefused(uint16_t ProxyId, uint32_t ErrorCode);
	void MarkProxyLoggedIn(uint16_t ProxyId);
	bool ServiceNameOfProxy(uint16_t ProxyId, char (&Name)[KVSESSION_NAME_SIZE]) const;
	bool IsServiceStarted(const char* Name, uint16_t A, uint16_t B) const;
	bool AnySessionOpen() const;
	// The request id of the proxy connection, 0 when no proxy serves the service.
	uint32_t SendRequest(const char* Name, uint16_t A, uint16_t B, uint16_t Kind, const clDataList& Body);
	bool PumpService(const char* Name, uint16_t A, uint16_t B, uint32_t BudgetMs);
	void CloseService(const char* Name, uint16_t A, uint16_t B);
	void CloseAll();

	uint16_t FindProxy(const char* Name, uint16_t A, uint16_t B) const;
	uint16_t FindProxyAny(const char* Name, uint16_t A, uint16_t B) const;
	uint16_t FindServiceIndex(uint16_t ProxyId, const char* Name, uint16_t A, uint16_t B) const;
	bool MarkServiceStarted(uint16_t ProxyId, uint16_t Index);
	void CloseProxy(uint16_t ProxyId);
	bool RemoveService(uint16_t ProxyId, uint16_t Index, bool Notify);
	bool RemoveProxy(uint16_t ProxyId);
	void QueueMessage(uint16_t Key, const clDataList& Body);

	// The oldest note as a type-204 message (the caller owns it), or null.
	CCurMessage* TakeLocalMessage();
	size_t GetLocalMessageCount() const { return LocalMessages.size(); }
	uint8_t GetProxyState(uint16_t ProxyId) const;
	const char* GetUserName() const { return UserName; }
	clProxyConnection* GetProxyConnection(uint16_t ProxyId) const;

private:
	struct FService : public virtual ExtAlloc::OverrideAllocOperators
	{
		uint16_t Index = 0;
		char Name[KVSESSION_NAME_SIZE] = {};
		uint16_t A = 0;
		uint16_t B = 0;
		bool Started = false;
		bool Is(const char* OtherName, uint16_t OtherA, uint16_t OtherB) const;
	};
	struct FProxy : public virtual ExtAlloc::OverrideAllocOperators
	{
		FProxy() = default;
		~FProxy();
		FProxy(const FProxy&) = delete;
		FProxy& operator=(const FProxy&) = delete;
		uint16_t Id = 0;
		char Address[KVSESSION_ADDRESS_SIZE] = {};
		uint16_t Port = 0;
		uint8_t State = Idle;
		clProxyConnection* Connection = nullptr;
		clPointerMap<uint16_t, FService> Services;
		uint16_t CurrentService = 0;
		const FService* Find(const char* Name, uint16_t A, uint16_t B) const;
	};
	struct FLocalMessage : public virtual ExtAlloc::OverrideAllocOperators
	{
		uint16_t Key = 0;
		uint16_t Type = 0;
		clDataList* Body = nullptr;
		~FLocalMessage();
	};

	void QueueNotice(uint16_t Key, uint32_t Kind, const char* Name, uint16_t A, uint16_t B);
	FProxy* Proxy(uint16_t ProxyId) const;

	uint16_t NextServiceIndex = 0;
	CConnection* Router;
	CProxyHandler* Handler;
	char UserName[KVSESSION_USER_SIZE] = {};
	char Version[KVSESSION_VERSION_SIZE] = {};
	clPointerMap<uint16_t, FProxy> Proxies;
	clPointerList<FLocalMessage> LocalMessages;
};
