// The lobby service's connections to the lobby servers that hold its groups:
// which servers exist and in what state, the requests that wait for a
// server's login, and the messages the list makes up for the lobby service
// itself (failure replies, group removals, the loss of a server), which are
// read before anything received.
#pragma once

#include "online/CConnectionList.h"
#include "online/ExtAlloc.h"
#include "online/clDataList.h"

#include <cstdint>

enum : uint32_t
{
	KVLOBBYSRV_ADDRESS_SIZE = 129,
	KVLOBBYSRV_NAME_SIZE = 16,
	KVLOBBYSRV_KEEP_ALIVE = 30,
	KVLOBBYSRV_IDLE_SECONDS = 30,
	KVLOBBYSRV_EMPTY_SECONDS = 5,
	// Error codes of the failure replies the list makes up.
	KVLOBBY_ERROR_CONNECT = 16,
	KVLOBBY_ERROR_LOGIN_SEND = 17,
	KVLOBBY_ERROR_NO_SERVER = 19,
	// Local codes: a logged-in server is gone; no server is left.
	KVLOBBY_SERVER_LOST = 18,
	KVLOBBY_LAST_SERVER_LOST = 43,
};

enum ELobbyServerState : uint8_t
{
	KVLOBBYSRV_IDLE = 0,
	KVLOBBYSRV_REQUESTED = 1,
	KVLOBBYSRV_LOGGED_IN = 2,
};

struct clLobbyServerRecord
{
	uint32_t Id = 0;
	char Address[KVLOBBYSRV_ADDRESS_SIZE] = {};
	uint16_t Port = 0;
	uint8_t State = KVLOBBYSRV_IDLE;
	ExtAlloc::vector<uint32_t> Groups;
	uint32_t IdleSince = 0;
};

// A request that waits for its server, or a message made up for the client.
struct clLobbyQueuedRecord
{
	uint32_t Key1 = 0;
	uint32_t Key2 = 0;
	uint8_t Type = 0;
	uint8_t Module = 0;
	clDataList Body;
};

class CLobbySrvConnectionList : public CConnectionList
{
public:
	explicit CLobbySrvConnectionList(CConnection* InRouter) : Router(InRouter) {}
	~CLobbySrvConnectionList() override = default;

	// Null once the router connection is gone.
	void SetRouter(CConnection* InRouter) { Router = InRouter; }
	// The texts every lobby-server login carries; cut to their fields.
	void SetLoginTexts(const char* UserName, const char* Address, const char* SecondAddress);

	bool SendRequest(uint32_t Key1, uint32_t ServerId, uint16_t SubType, uint8_t Module, const clDataList& Fields);
	bool SendToAll(uint16_t SubType, uint8_t Module, const clDataList& Fields);
	// The oldest made-up message, else one received; the caller owns it.
	CCurMessage* TakeMessage();
	bool Check();
	bool OnServerJoin(uint32_t ServerId, const char* Address, uint16_t Port, bool LoginFlag, uint16_t LoginValue);
	bool ServerReady(uint32_t ServerId);
	void FailPending(uint32_t ServerId, uint32_t Error);
	bool ServerLost(uint32_t ServerId);
	bool LoseAllServers();
	bool AddGroup(uint32_t GroupId, uint32_t ServerId);
	bool RemoveGroup(uint32_t GroupId, uint32_t ServerId);

	bool CreateServer(uint32_t ServerId, const char* Address, uint16_t Port);
	bool UpdateServer(uint32_t ServerId, const char* Address, uint16_t Port);
	bool RequestServer(uint32_t ServerId);
	bool DropServer(uint32_t ServerId);

	const clLobbyServerRecord* FindServer(uint32_t ServerId) const;
	size_t GetServerCount() const { return Servers.size(); }
	size_t GetPendingCount() const { return Pending.size(); }
	size_t GetLocalCount() const { return Local.size(); }
	const ExtAlloc::list<clLobbyQueuedRecord>& GetPending() const { return Pending; }
	const ExtAlloc::list<clLobbyQueuedRecord>& GetLocal() const { return Local; }

private:
	enum : uint32_t
	{
		QueuePending = 1,
		QueueLocal = 2,
	};
	void QueueMessage(uint32_t Flags, uint32_t Key1, uint32_t Key2, uint8_t Type, uint8_t Module,
	                  const clDataList& Body);
	void DropLocalForServer(uint32_t ServerId);
	void DropLocal(uint32_t Key2, uint32_t Key1);
	// The local failure reply [39, [sub-type, [error, key 1]]].
	void QueueFailure(uint32_t Key1, uint32_t ServerId, uint16_t SubType, uint8_t Module, uint32_t Error);

	CConnection* Router;
	char UserName[KVLOBBYSRV_NAME_SIZE] = {};
	char Address[KVLOBBYSRV_ADDRESS_SIZE] = {};
	char SecondAddress[KVLOBBYSRV_ADDRESS_SIZE] = {};
	ExtAlloc::map<uint32_t, clLobbyServerRecord> Servers;
	ExtAlloc::list<clLobbyQueuedRecord> Pending;
	ExtAlloc::list<clLobbyQueuedRecord> Local;
	uint32_t EmptySince = 0;
};
