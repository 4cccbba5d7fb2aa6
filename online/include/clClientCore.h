// The object behind the client facade: it owns the router connection, the
// message queues, the login, friends and lobby services, the pending match
// results and the proxy handler; it routes every received message into the
// queue of the service that reads it, notices a lost router connection and
// runs the pumps that turn queued messages into callbacks.
#pragma once

#include "online/CMsgQueue.h"
#include "online/ExtAlloc.h"
#include "online/clCallbackInterfaces.h"

#include <cstdint>

class CConnection;
class CCurMessage;
class CProxyHandler;
class clDataServices;
class clFriendsService;
class clLobbyService;
class clLoginService;
class clMatchResults;

enum EClientConnectionClass : uint32_t
{
	KVCLASS_ROUTER_CONNECTION = 2,
	KVCLASS_LOBBY_CONNECTION = 8,
	KVCLASS_DATA_CONNECTION = 16,
};

enum : uint32_t
{
	KVCORE_USER_SIZE = 16,
	KVCORE_PASSWORD_SIZE = 17,
	KVCORE_VERSION_SIZE = 33,
	KVCORE_ADDRESS_SIZE = 129,
	// Result codes of the ignore-list requests made without a connection.
	KVCORE_IGNORE_NO_CORE = 0x82255001u,
	KVCORE_IGNORE_NO_ROUTER = 0x8225FFFFu,
};

class clClientCore : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	clClientCore();
	~clClientCore();
	clClientCore(const clClientCore&) = delete;
	clClientCore& operator=(const clClientCore&) = delete;

	void SetLoginCallbacks(clLoginCallbacks* Callbacks);
	void SetFriendsCallbacks(clFriendsCallbacks* Callbacks);
	void SetLobbyCallbacks(clLobbyCallbacks* Callbacks);
	void SetPersistentCallbacks(clPersistentCallbacks* Callbacks);
	void SetLadderQueryCallbacks(clLadderQueryCallbacks* Callbacks);

	// Routing and pumping.
	void CheckConnections();
	// The number of messages moved; 0 while the class's flag is clear.
	uint32_t ReceiveMessages(uint32_t ConnectionClass, uint32_t BudgetMs);
	void RouteRouterMessage(CCurMessage* Message);
	void RouteLobbyMessage(CCurMessage* Message);
	void RouteDataMessage(CCurMessage* Message);
	void PushDataMessage(CCurMessage* Message);
	static bool GetLobbySubType(const CCurMessage& Message, uint16_t& Out);
	bool ProcessLoginMessages(uint32_t ReceiveMs, uint32_t DispatchMs);
	bool ProcessFriendsMessages(uint32_t ReceiveMs, uint32_t DispatchMs);
	bool ProcessLobbyMessages(uint32_t ReceiveMs, uint32_t DispatchMs);
	bool ProcessDataMessages(uint32_t ReceiveMs, uint32_t DispatchMs);

	// Connection, login and account.
	bool GetLocalIPAddress(char* Buffer);
	bool ConnectRouter(const char* Address, uint16_t Port);
	bool DisconnectRouter();
	bool LoginRouter(const char* UserName, const char* Password, const char* Version, bool Flag);
	bool LoginWaitModule(const char* UserName);
	bool JoinWaitModule();
	bool RequestPlayerInfo(const char* PlayerName);
	bool Sleep();
	bool WakeUp();
	bool ModifyAccount(const char* Text1, const char* Text2, const char* Text3, const char* Text4, const char* Text5);
	bool CreateAccount(const char* Text0, const char* Text1, const char* Text2, const char* Text3, const char* Text4,
	                   const char* Text5, const char* Text6);
	bool RequestMOTD(const char* Language);

	// Friends.
	bool FriendsConnect(int32_t Status, int32_t Mood);
	uint32_t AddIgnoreFriend(const char* PlayerName);
	uint32_t DelIgnoreFriend(const char* PlayerName);
	uint32_t RequestIgnoreList();

	// Lobby.
	bool LobbyConnect(const char* GameNames, uint8_t LoginFlag, uint16_t LoginValue);
	bool LobbyDisconnect();
	bool RemoveLobbyServer(uint32_t ServerId);
	bool GameReady(uint32_t GroupId, uint32_t ServerId, const uint8_t* Data, uint32_t Length, int32_t Port,
	               const char* Address);

	// Data services: attaches the data-services object to the router
	// connection; its answer is the data-services-connected flag.
	bool ConnectDataServices();
	// Detaches the object once no proxy session is left open.
	void DropDataServicesIfIdle();

	// Match results.
	bool CreateMatchResults(int32_t MatchId);
	bool AddMatchResult(const char* PlayerName, uint32_t FieldId, int32_t Value);
	bool SendMatchResults(uint32_t GroupId, uint32_t ServerId);
	bool FreeMatchResults();

	bool IsRouterConnected() const { return RouterConnected; }
	bool IsLobbyConnected() const { return LobbyConnected; }
	bool IsDataConnected() const { return DataConnected; }
	const char* GetUserName() const { return UserName; }
	const char* GetPassword() const { return Password; }
	const char* GetVersion() const { return Version; }
	const char* GetOwnAddress() const { return OwnAddress; }
	CConnection* GetRouter() const { return Router; }
	clLoginService& GetLoginService() const { return *Login; }
	clFriendsService& GetFriendsService() const { return *Friends; }
	clLobbyService& GetLobbyService() const { return *Lobby; }
	clMatchResults* GetMatchResults() const { return MatchResults; }
	clDataServices& GetDataServices() const { return *DataServices; }
	CProxyHandler& GetProxyHandler() const { return *Proxy; }
	CMsgQueue& GetRouterQueue() const { return *RouterQueue; }
	CMsgQueue& GetFriendsQueue() { return FriendsQueue; }
	CMsgQueue& GetLobbyQueue() { return LobbyQueue; }
	CMsgQueue& GetDataQueue() { return DataQueue; }

private:
	// Zeroes the stored password where the compiler cannot drop the stores.
	void WipePassword();
	enum class EDispatch
	{
		Unknown,
		Handled,
		Stop,
	};
	static EDispatch Read(bool Known);
	// One dispatch loop over a queue; the reader tells what became of the code.
	template <class TReader>
	void Dispatch(CMsgQueue& Queue, uint32_t BudgetMs, TReader Reader);
	bool ReadLogin(uint16_t Type);
	bool ReadFriends(uint16_t Type);
	void LoseRouter();

	CMsgQueue FriendsQueue;
	CMsgQueue LobbyQueue;
	CMsgQueue DataQueue;
	char UserName[KVCORE_USER_SIZE] = {};
	char Password[KVCORE_PASSWORD_SIZE] = {};
	char Version[KVCORE_VERSION_SIZE] = {};
	char OwnAddress[KVCORE_ADDRESS_SIZE] = {};
	char AddressMask[KVCORE_ADDRESS_SIZE] = {};
	bool RouterConnected = false;
	bool DataConnected = false;
	bool LobbyConnected = false;
	CConnection* Router = nullptr;
	clLoginService* Login = nullptr;
	clFriendsService* Friends = nullptr;
	clLobbyService* Lobby = nullptr;
	clMatchResults* MatchResults = nullptr;
	CMsgQueue* RouterQueue = nullptr;
	CProxyHandler* Proxy = nullptr;
	clDataServices* DataServices = nullptr;
};

// The core of the flat interface.
bool KVClient_CreateGlobalCore();
bool KVClient_DestroyGlobalCore();
clClientCore* KVClient_GetGlobalCore();
