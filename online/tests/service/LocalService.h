// An in-process stand-in for the online service, for tests only: one thread
// and one poll loop over ephemeral 127.0.0.1 ports, accounts in memory and a
// scripted partner who is always online. It speaks the router, wait-module,
// login and friends conversations with its own framing and body code
// (ServiceWire.h). Tests pump the client by hand and wait on what the service
// has seen, never on time.
#pragma once

#include "ServiceWire.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace TestService
{
// Error codes this service answers with (the game maps them to its texts).
enum : uint32_t
{
	ErrorNotRegistered = 1,
	ErrorWrongPassword = 2,
	ErrorAlreadyConnected = 3,
	ErrorNameUsed = 6,
	ErrorPlayerNotConnected = 7,
	ErrorPlayerNotRegistered = 8,
	ErrorVersionTooOld = 11,
	ErrorIgnoreUnknown = 13,
	ErrorIgnoreAgain = 14,
	ErrorNoSuchLobbyServer = 30,
	ErrorRoomPassword = 31,
	ErrorNoSuchGroup = 32,
	ErrorLobbyLoginRefused = 33,
	ErrorMemberBanned = 38,
};

// A listening TCP socket on 127.0.0.1 with an ephemeral port; -1 on failure.
int ListenOnLoopback(uint16_t* Port);

class LocalService
{
public:
	LocalService();
	~LocalService();
	LocalService(const LocalService&) = delete;
	LocalService& operator=(const LocalService&) = delete;

	uint16_t RouterPort() const { return RouterListenPort; }
	uint16_t WaitModulePort() const { return WaitListenPort; }
	static const char* PartnerName() { return "Partner"; }
	static const char* OldVersion() { return "0.9"; }

	void AddAccount(const std::string& Name, const std::string& Password);
	// While false, key-exchange requests go unanswered.
	void SetAnswerKeyExchange(bool Answer);
	void SetMessageOfTheDay(const std::string& First, const std::string& Second);

	// Carried out by the service thread; each returns once it has been.
	void DropAll();
	void SendRawToAll(const Bytes& Raw);
	void PushToAll(uint8_t Type, const Body& Items);

	// The lobby side. Lobby servers listen on ports of their own; the router
	// names them by id. Groups are lobbies (announced at the lobby login) and
	// rooms inside them.
	void AddLobbyServer(uint32_t ServerId);
	// The router hands out a port where nothing listens.
	void AddRefusingLobbyServer(uint32_t ServerId);
	void SetRefuseLobbyLogin(uint32_t ServerId, bool Refuse);
	uint16_t LobbyServerPort(uint32_t ServerId);
	void AddLobby(uint32_t GroupId, uint32_t ServerId, const std::string& Name);
	// The partner's side of a room; each returns once the pushes went out.
	// An empty game name lists the room under the service's own.
	// The second address is the one a host announces beside its public one (its local network's).
	uint32_t PartnerCreatesRoom(uint32_t LobbyId, const std::string& Name, const std::string& Password,
	                            const std::string& Game = "", const Bytes& Data = {}, const std::string& SecondAddress = "");
	// The partner's member data: its address, 127.0.0.1 in host order.
	static Bytes PartnerData() { return {1, 0, 0, 127}; }
	// A room or a lobby: its members hear of the partner as of any player.
	void PartnerJoinsRoom(uint32_t RoomId);
	void PartnerLeavesRoom(uint32_t RoomId);
	// The partner's room refuses that player from now on.
	void PartnerBans(uint32_t RoomId, const std::string& Name);
	// Closes every connection to one lobby server.
	void DropLobbyServer(uint32_t ServerId);
	// The router tells every client that a lobby server is gone.
	void AnnounceLobbyServerRemoved(uint32_t ServerId);
	// Lobby requests seen by sub-type, and the fields of the last of each.
	int CountLobby(uint16_t SubType);
	Body LastLobbyFields(uint16_t SubType);
	std::vector<std::string> RoomMembers(uint32_t RoomId);
	std::string RoomMaster(uint32_t RoomId);

	// The data services. The router names one proxy (id ProxyId()) for every
	// service it offers; the proxy keeps persistent data in memory, answers
	// ladder queries from a fixed table of 30 players and runs the remote
	// algorithms "sum" (the sum of the values, then the parameter) and
	// "nothing" (no values).
	static uint16_t ProxyId() { return 7; }
	uint16_t ProxyPort() const { return ProxyListenPort; }
	void SetServiceOffered(const std::string& Name, bool Offered);
	void SetRefuseProxyPermission(bool Refuse);
	// Closes every connection to the proxy and its wait module.
	void DropProxy();
	// Data-service requests seen by sub-type (router and proxy), and the last
	// body of each; the proxy acknowledgements as "kind proxy".
	int CountData(uint16_t SubType);
	Body LastData(uint16_t SubType);
	std::vector<std::string> ProxyAcks();
	std::string StoredData(const std::string& Key);

	// What the service has seen.
	int Count(uint8_t Type);
	int Connections();
	int Accepted();
	std::string LastPassword(const std::string& Name);
	std::vector<std::string> Ignored(const std::string& Name);

private:
	struct Account
	{
		std::string Password;
		std::vector<std::string> Friends;
		std::vector<std::string> Ignored;
		bool Online = false;
		bool MayJoinWaitModule = false;
	};
	struct Client
	{
		int Handle = -1;
		bool WaitModule = false;
		Ciphers* Cipher = nullptr;
		Bytes In;
		Bytes Out;
		std::string User;
		bool RouterLoggedIn = false;
		bool Closing = false;
		uint32_t LobbyServer = 0; // the lobby server this connection reached, 0 for none
		bool LobbyLoggedIn = false;
		std::set<uint32_t> Joined;
		Bytes MemberData;
		uint8_t ProxyRole = 0; // ProxyFront or ProxyWait for the proxy's links
		bool ProxyLoggedIn = false;
	};
	struct Group
	{
		uint32_t Id = 0;
		uint32_t Server = 0;
		uint32_t Parent = 0;
		bool Room = false;
		std::string Name;
		std::string Password;
		std::string Master;
		std::string Game;
		std::string SecondAddress;
		uint32_t MaxPlayers = 2;
		Bytes Data;
		std::vector<std::string> Members;
		std::vector<std::string> Banned;
		bool Started = false;
	};
	struct LobbyServerEntry
	{
		uint32_t Id = 0;
		int Listener = -1;
		uint16_t Port = 0;
		bool RefuseLogin = false;
	};

	void Run();
	enum : uint8_t { ProxyFront = 1, ProxyWait = 2, DataServiceType = 204 };
	void AcceptOn(int Listener, bool WaitModule, uint32_t LobbyServer = 0, uint8_t ProxyRole = 0);
	void ReadFrom(Client& C);
	void FlushTo(Client& C);
	void Close(Client& C);
	void Handle(Client& C, const Frame& F);
	void HandleKeyExchange(Client& C, const Frame& F);
	void HandleRouter(Client& C, const Frame& F);
	void HandleFriends(Client& C, const Frame& F);
	void HandleLobbyRouter(Client& C, const Frame& F);
	void HandleLobbyServer(Client& C, const Frame& F);
	void HandleDataRouter(Client& C, const Frame& F);
	void HandleProxy(Client& C, const Frame& F);
	Body AnswerDataRequest(const Client& C, uint16_t Kind, const Item& Request, bool& Ok);
	void LobbyReply(Client& C, uint16_t SubType, Body Data);
	void LobbyFail(Client& C, uint16_t SubType, uint32_t Code, Body After);
	void LobbyPush(Client& C, uint16_t SubType, Body Fields);
	// Every lobby-server client that joined the group, but the one named.
	void LobbyPushToGroup(uint32_t GroupId, uint16_t SubType, const Body& Fields, const std::string& Except);
	Item GroupRecord(const Group& G) const;
	Item MemberRecord(const std::string& Name) const;
	void SendGroupInfo(Client& C, const Group& G, uint32_t Mask);
	void LeaveGroup(Group& Room, const std::string& Name);
	void Reply(Client& C, uint8_t Request, Body Data);
	void Fail(Client& C, uint8_t Request, uint32_t Code, Body After = {});
	void Push(Client& C, uint8_t Type, const Body& Items);
	void RunCommand(const std::function<void()>& Command);
	void Wake();

	mutable std::mutex Lock;
	std::condition_variable Done;
	std::vector<std::function<void()>> Commands;
	uint64_t CommandsRun = 0;
	uint64_t CommandsQueued = 0;
	std::map<std::string, Account> Accounts;
	std::map<uint8_t, int> Seen;
	std::map<uint16_t, int> SeenLobby;
	std::map<uint16_t, Body> LastLobby;
	std::map<uint32_t, LobbyServerEntry> LobbyServers;
	std::map<uint32_t, Group> Groups;
	uint32_t NextRoomId = 1000;
	std::vector<std::unique_ptr<Client>> Clients;
	std::vector<std::unique_ptr<Ciphers>> CipherPool;
	std::vector<Ciphers*> FreeCiphers;
	void* Rsa = nullptr;
	std::vector<uint8_t> RsaRandom;
	bool AnswerKeyExchange = true;
	std::string Motd[2] = {"Welcome", "Have fun"};
	int AcceptedCount = 0;
	std::set<std::string> OfferedServices = {"persistantdata", "ladderquery", "remotealgorithm"};
	bool RefuseProxyPermission = false;
	std::map<uint16_t, int> SeenData;
	std::map<uint16_t, Body> LastDataBody;
	std::vector<std::string> Acks;
	std::map<std::string, Bytes> Stored;
	std::set<std::string> ProxyLogins;
	int ProxyListener = -1;
	int ProxyWaitListener = -1;
	uint16_t ProxyListenPort = 0;
	uint16_t ProxyWaitListenPort = 0;
	int RouterListener = -1;
	int WaitListener = -1;
	uint16_t RouterListenPort = 0;
	uint16_t WaitListenPort = 0;
	int WakePipe[2] = {-1, -1};
	std::atomic<bool> Stopping{false};
	std::thread Worker;
};
} // namespace TestService
