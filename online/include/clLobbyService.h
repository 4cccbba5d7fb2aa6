// The client core's agent for the lobby side of the service: the lobby login
// over the router, every lobby request (to the router, to the server that
// holds a group, or to every server), and the readers that turn lobby
// replies, pushed events and the group directory into the lobby callbacks.
// The lobby servers' connections belong to its lobby-server list.
#pragma once

#include "online/clCallbackAdapters.h"
#include "online/clRouterService.h"

#include <cstdint>
#include <set>

class CConnection;
class CCurMessage;
class CLobbySrvConnectionList;
class CMsgQueue;
class clDataList;

enum : uint32_t
{
	KVLOBBY_FILTER_SIZE = 1024,
	KVLOBBY_ADDRESS_SIZE = 129,
	KVLOBBY_NAME_SIZE = 16,
	// Error of a sub-type 71 notice that could not be read.
	KVLOBBY_ERROR_NOTICE71 = 65,
	// Parts of a group that an information request asks for.
	KVLOBBY_CONTENT_GROUP = 0x40,
	KVLOBBY_CONTENT_MEMBERS = 0x80,
	KVLOBBY_CONTENT_CHILDREN = 0x100,
};

class clLobbyService : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	clLobbyService() = default;
	~clLobbyService();
	clLobbyService(const clLobbyService&) = delete;
	clLobbyService& operator=(const clLobbyService&) = delete;

	// False without a router connection or a user name; a bound service stays as it is.
	bool Attach(CConnection* Router, CMsgQueue* Queue, const char* UserName, const char* Address,
	            const char* SecondAddress);
	// Closes every lobby-server connection; callbacks, flags and filter stay.
	bool Reset();
	// The router connection is gone: nothing may reach it any more.
	void ForgetRouter();
	bool SetCallbacks(clLobbyCallbacks* External);
	clLobbyCallbacks* GetCallbacks() const { return Callbacks.Get(); }

#define KV_LOBBY_SETTER(Name, Params, Args) KV_SERVICE_SLOT_SETTER(clLobbyCB, Name, Params, Args)
	KV_LOBBY_CALLBACK_SLOTS(KV_LOBBY_SETTER)
#undef KV_LOBBY_SETTER

	bool IsConnected();
	CCurMessage* ReceiveMessage();
	void TakeMessage(uint16_t Code);
	bool DisconnectAll();
	bool RemoveServer(uint32_t ServerId);
	void SetGameNameFilter(const char* Text);
	bool IsGameNameAccepted(const char* Name) const;
	bool IsLoggedIn() const { return LoggedIn != 0; }
	CLobbySrvConnectionList* GetServerList() const { return Servers; }
	const CCurMessage* GetCurrentRecord() const { return Current; }

	// Requests over the router.
	bool LobbyLogin(const char* GameNames, uint8_t LoginFlag, uint16_t LoginValue);
	bool PlayerGroupGet(const char* PlayerName);
	bool LobbyRequest109(const char* GameNames);

	// Requests to the server that holds the group.
	bool LobbyJoin(uint32_t GroupId, uint32_t ServerId, const char* Password, uint32_t ContentMask);
	bool RoomJoin(uint32_t GroupId, uint32_t ServerId, const char* Password, uint8_t JoinFlag, const char* Version,
	              uint32_t ContentMask);
	bool GroupLeave(uint32_t GroupId, uint32_t ServerId);
	bool RoomCreate(uint32_t GroupId, uint32_t ServerId, const char* RoomName, const char* Text2, uint32_t Value1,
	                uint32_t Value2, uint32_t Value3, const uint8_t* DataA, uint32_t LengthA, const uint8_t* DataB,
	                uint32_t LengthB, const char* Text3, const char* Text4, const char* Text5);
	bool GroupInfoGet(uint32_t GroupId, uint32_t ServerId, uint32_t ContentMask);
	bool ParentGroupIdGet(uint32_t GroupId, uint32_t ServerId);
	bool MasterNew(uint32_t GroupId, uint32_t ServerId, const char* PlayerName);
	bool PlayerKick(uint32_t GroupId, uint32_t ServerId, const char* PlayerName, const char* Message);
	bool PlayerBan(uint32_t GroupId, uint32_t ServerId, const char* PlayerName, const char* Message);
	bool PlayerUnban(uint32_t GroupId, uint32_t ServerId, const char* PlayerName);
	bool GetPlayerBannedList(uint32_t GroupId, uint32_t ServerId);
	// Negative tri-states, numbers and lengths and null pointers leave their setting alone.
	bool UpdateGroupSettings(uint32_t GroupId, uint32_t ServerId, int8_t Tri1, int8_t Tri2, int8_t Tri3,
	                         int32_t Number1, int32_t Number2, const char* Text, const uint8_t* DataA,
	                         int32_t LengthA, const uint8_t* DataB, int32_t LengthB);
	bool MatchStart(uint32_t GroupId, uint32_t ServerId, int32_t Value);
	bool MatchFinish(uint32_t GroupId, uint32_t ServerId);
	bool MatchResults(uint32_t GroupId, uint32_t ServerId, const clDataList& Fields);
	bool PlayerMatchStarted(uint32_t GroupId, uint32_t ServerId);
	bool PlayerMatchFinished(uint32_t GroupId, uint32_t ServerId);
	bool GameStart(uint32_t GroupId, uint32_t ServerId);
	bool GameReady(uint32_t GroupId, uint32_t ServerId, const uint8_t* Data, uint32_t Length, const char* Address,
	               int32_t Port);
	bool GameUpdateInfo(uint32_t GroupId, uint32_t ServerId, const uint8_t* Data, uint32_t Length, int32_t Port,
	                    const char* Address);
	bool GameConnected(uint32_t GroupId, uint32_t ServerId);
	bool GameFinished(uint32_t GroupId, uint32_t ServerId);
	bool SendPing(uint32_t GroupId, uint32_t ServerId, uint16_t Ping);
	bool LobbyRequest46(uint32_t GroupId, uint32_t ServerId);

	// Requests to every server.
	bool Sleep();
	bool WakeUp();
	bool LobbyRequest42(const uint8_t* Data, uint32_t Length);

	// The reader of a queued code; false when no reader knows the code.
	bool HandleMessage(uint16_t Code);
	// The router's and the lobby servers' steering of the lobby-server list,
	// read as soon as the core queues them.
	bool OnLobbyServerJoin();
	bool OnLobbyServerRemoved();
	bool OnLobbyServerLogin();
	// Raises the disconnection once no server and no made-up message is left.
	void CheckDisconnection();
	bool CheckLost();

	// The reply convention of a lobby reply of the current record.
	bool ReadReplyHeader(uint16_t SubType, uint32_t& Result, uint32_t& Error) const;

private:
	bool SendToGroupServer(uint32_t GroupId, uint32_t ServerId, uint16_t SubType, const clDataList& Fields);
	bool SendToEveryServer(uint16_t SubType, const clDataList& Fields);
	bool SendToRouter(uint16_t SubType, const clDataList& Fields);

	// Replies and events.
	bool OnReply(uint16_t SubType);
	bool OnUnreferencedReply(uint16_t SubType);
	bool OnGroupInfoGet();
	bool OnEvent(uint16_t SubType);
	bool OnNotice71(const clDataList& Fields);
	bool OnServerNotice();
	bool OnLastServerLost();
	// The group directory.
	bool OnGroupNew();
	bool OnGroupInfo();
	bool OnMemberGroupJoin();

	CCurMessage* Current = nullptr;
	CConnection* Router = nullptr;
	CLobbySrvConnectionList* Servers = nullptr;
	clServiceCallbacks<clLobbyCallbacks, clLobbyCB> Callbacks;
	uint8_t LoggedIn = 0;
	uint8_t LoginFlag = 1;
	uint16_t LoginValue = 0;
	CMsgQueue* Queue = nullptr;
	std::set<ExtAlloc::string, std::less<ExtAlloc::string>, ExtAlloc::Allocator<ExtAlloc::string>> GameNames;
};
