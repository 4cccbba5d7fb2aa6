// The game's one client of the online service. It runs the login road on a
// router worker thread until the user is logged in, then pumps every service
// from the engine's frame step; it keeps the service addresses learnt by
// discovery and reports failures as a (category, code) pair.
#pragma once

#include "online/COnlineRecords.h"
#include "online/CPingProber.h"
#include "online/clGLClient.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class COnlineHost;
class CWorkerThread;

enum : int32_t
{
	// A router-thread step is running; never seen as connected, so the menus
	// cannot ask for a login that the step's outcome would overwrite.
	KVLOGIN_BUSY = -1,
	KVLOGIN_CONNECTED = 0,
	KVLOGIN_IDLE = 1,
	KVLOGIN_START = 2,
	KVLOGIN_CREATE_ACCOUNT = 3,
	KVLOGIN_LOGIN_AND_CHANGE = 4,
	KVLOGIN_CONNECT_ROUTER = 5,
	KVLOGIN_LOGIN = 6,
	KVLOGIN_CONNECT_WAIT_MODULE = 7,
	KVLOGIN_LOGIN_WAIT_MODULE = 8,
	KVLOGIN_LOGGED_IN = 9,
};

enum : uint32_t
{
	KVERROR_ROUTER = 0,
	KVERROR_ACCOUNT = 1,
	KVERROR_FRIENDS = 2,
	KVERROR_LOBBY = 3,
	// The manager's own codes: the service could not be reached; the router
	// thread could not be started.
	KVERROR_NOT_REACHABLE = 21001,
	KVERROR_NO_ROUTER_THREAD = 21002,
	KVERROR_KICKED = 21003,
};

enum : uint32_t
{
	KVMANAGER_MAX_SERVERS = 4,
	KVMANAGER_ADDRESS_SIZE = 129,
	KVMANAGER_USER_SIZE = 16,
	KVMANAGER_PASSWORD_SIZE = 17,
	KVMANAGER_HOST_SIZE = 256,
	// The configuration request: either form's fixed text and the product
	// around the longest host.
	KVMANAGER_REQUEST_SIZE = KVMANAGER_HOST_SIZE + 128,
	KVMANAGER_MOTD_SIZE = 513,
	KVMANAGER_ANSWER_SIZE = 2048,
	KVMANAGER_ERROR_TEXT_SIZE = 256,
	KVMANAGER_PUMP_RECEIVE_MS = 500,
	KVMANAGER_PUMP_DISPATCH_MS = 800,
	// Logged-in frames between two room ping sweeps (and two probes).
	KVMANAGER_PING_FRAMES = 10,
	// Frames from the logged-in entry to the relay-connect thread's start.
	KVMANAGER_RELAY_WAIT_FRAMES = 50,
};

// The product the game logs in, looks for lobbies and downloads its
// configuration as.
inline constexpr char KVMANAGER_PRODUCT_ID[] = "GLASSHOLLOW3PCCOOP";

// The chat states the manager itself sets: idle, no chat server took the
// connection (connect again), one did.
enum : int32_t
{
	KVCHAT_STATE_RECONNECT = 0,
	KVCHAT_STATE_IDLE = 1,
	// The player information gave the chat nick: the chat may connect.
	KVCHAT_STATE_START = 2,
	KVCHAT_STATE_THREAD_RUNNING = 3,
	KVCHAT_STATE_CONNECTED = 4,
	KVCHAT_STATE_LOGGED_IN = 5,
	KVCHAT_STATE_LOGIN_SENT = 6,
	KVCHAT_STATE_IN_CHANNEL = 7,
};

// The relay's states: retry (stop the relay-connect thread, then wait
// again), idle, wait (start the thread after some frames), connecting (the
// thread runs), created (start a game socket), running, in a room (probe the
// partner now and then).
enum : int32_t
{
	KVRELAY_STATE_RETRY = 0,
	KVRELAY_STATE_IDLE = 1,
	KVRELAY_STATE_WAIT = 2,
	KVRELAY_STATE_CONNECTING = 3,
	KVRELAY_STATE_CREATED = 4,
	KVRELAY_STATE_RUNNING = 5,
	KVRELAY_STATE_IN_ROOM = 6,
};

struct ServerAddress
{
	char Address[KVMANAGER_ADDRESS_SIZE] = {};
	uint16_t Port = 0;
};

using MotdCallback = void (*)(void* User, const char* Text1, const char* Text2);

class COnlineServiceManager : public clGLClient
{
public:
	// The host outlives the manager. Pumped, no worker thread is started:
	// the owner runs the router thread's steps with PumpRouterThread.
	explicit COnlineServiceManager(COnlineHost& InHost, bool InPumped = false);
	~COnlineServiceManager() override;

	// The manager the worker threads reach, or null.
	static COnlineServiceManager* GetCurrent();

	// The login road.
	bool StartLogin();
	bool Logout();
	void Tick();
	// The menus' requests (create account, log in with or without an account
	// change): taken only while connected.
	bool RequestLoginState(int32_t State);
	void CancelLogin() { CancelFlag.store(true); }
	bool IsCancelling() const { return CancelFlag.load(); }
	// The router thread has ended: a pending cancel has been honoured.
	void CancelFlagEnded() { CancelFlag.store(false); }
	bool RequestMotd();
	void SetUserName(const char* Text);
	void SetPassword(const char* Text);
	void SetNewPassword(const char* Text);
	const char* GetUserName() const { return UserName; }
	void SetMotdCallback(void* User, MotdCallback Function);
	bool GetMotd(int Index, char* Out, uint32_t Size) const;

	// The error record.
	void SetLastError(uint32_t Category, uint32_t Code);
	bool GetLastError(uint32_t* Category, uint32_t* Code) const;
	void ClearLastError() { ErrorPending.store(false); }
	// The localised text of an error; a category above 3 leaves Out as it was.
	void GetErrorText(uint32_t Category, uint32_t Code, char* Out, uint32_t Size) const;
	// The section and key of an error's text; false for an unknown category.
	static bool GetErrorKey(uint32_t Category, uint32_t Code, const char** Section, const char** Key);
	void GetGameVersionText(char* Out, uint32_t Size) const;

	int32_t GetLoginState() const { return LoginState.load(); }
	int32_t GetRouterThreadControl() const { return RouterThreadControl.load(); }
	bool IsRouterConnected() const { return RouterConnected.load(); }
	bool IsRouterThreadRunning() const;
	int32_t GetChatState() const { return ChatState.load(); }
	bool IsChatThreadRunning() const { return ChatThread != nullptr; }
	// Frames ticked since the manager was made.
	uint32_t GetFrameCounter() const { return FrameCounter; }

	// One step of the router thread's work, for an owner that pumps.
	void PumpRouterThread();
	// The login road's step: run by the router thread every 50 ms.
	void StepLogin();

	// The chat-connect thread's work: the chat servers in table order until
	// one connects (chat state 4); none gives chat state 0.
	void ConnectChatServer();
	// Starting and stopping the chat-connect thread; stopping never waits and
	// is asked again on later frames until it reports the thread gone.
	bool StartChatThread();
	bool StopChatThread();
	// The local address text of the router connection.
	bool GetLocalAddressText(char* Out);

	// Discovery and the service configuration.
	bool ReadDiscoverySettings();
	bool DownloadServiceConfig();
	bool LoadServiceConfig(const char* Answer, uint32_t Length);
	uint32_t GetServerCount(int32_t Kind) const;
	const ServerAddress* GetServer(int32_t Kind, uint32_t Index) const;
	const char* GetDiscoveryHost() const { return DiscoveryHost; }
	bool UsesProxy() const { return ProxyFlag; }
	// The configuration request for the current discovery settings; false
	// when it does not fit in Size bytes (Out then holds no request to send).
	bool FormatConfigRequest(char* Out, uint32_t Size) const;

	// The reachability probe towards the other player of a room. The address
	// comes from room data any member can set, so at most one round goes out
	// per second, whatever rate the caller asks for.
	// The partner address is in host order.
	bool ProbeReachability(bool InRoom, bool IsHost, uint32_t PartnerAddress, const char* HostAddressText);
	// Address and port in host order; 0 when no transport socket exists.
	int32_t SendDatagram(const void* Data, uint32_t Length, uint32_t Address, uint16_t Port);

	// Lobbies. A group is named by its group id and its lobby server's id.
	bool IsInLobby() const { return LobbyConnected.load() && CurrentLobby.GroupId != 0; }
	uint32_t GetLobbyCount() const { return static_cast<uint32_t>(Lobbies.size()); }
	bool JoinLobby(uint32_t GroupId);
	bool LeaveLobby();
	bool GetCurrentLobby(uint32_t* GroupId, uint32_t* ServerId, uint32_t* ValueA, char* Name) const;
	bool RefreshRoomList();
	bool RequestLobbyInfo();
	bool IsListingRooms() const { return Listing; }
	int32_t GetOpenRoomCount() const { return OpenRoomCount; }

	// Rooms. The session description is the menus' record, opaque here: the
	// host reads and writes the few fields the room needs.
	bool CreateRoom(const char* Name, const char* RoomPassword, const uint8_t* Session, uint32_t SessionSize);
	bool JoinRoom(uint32_t RoomId, const char* RoomPassword);
	bool LeaveRoom(uint32_t RoomId, bool KeepMembership);
	bool GetCurrentRoom(uint32_t* RoomId, uint32_t* ServerId, uint32_t* Players, char* Name, uint8_t* Session,
	                    uint32_t SessionSize) const;
	bool UpdateRoomSettings(const uint8_t* Session, uint32_t SessionSize);
	bool GetRoomAddresses(uint32_t RoomId, char* HostAddress, char* LocalAddress) const;
	bool StartGame();
	bool FinishGame();
	void BecomeHost(bool Flag);
	bool KickPlayer(const char* Name);
	bool BanPlayer(const char* Name);
	bool InviteFriend(const char* Friend);
	int32_t GetRoomOperation() const { return RoomOperation.load(); }
	bool IsHost() const { return HostFlag; }
	const RoomRecord& GetRoom() const { return CurrentRoom; }
	const std::vector<RoomListEntry>& GetRoomList() const { return Rooms; }
	// The own public address and port, host order; false while unknown.
	bool GetPublicAddress(char* Out, uint32_t Size, uint16_t* Port) const;
	uint32_t GetPartnerAddress() const { return PartnerAddress; }
	int32_t GetRelayState() const { return RelayState.load(); }

	// Friends.
	bool RequestFriendList();
	bool AddFriend(const char* Name);
	bool DelFriend(const char* Name);
	bool AddIgnore(const char* Name);
	bool DelIgnore(const char* Name);
	bool RefreshIgnoreList();
	bool IsIgnored(const char* Name) const;
	bool PagePlayer(const char* Name, const char* Text);

	// Chat.
	bool SendChat(const char* Text);
	// One step of the chat's state, run by the frame step while logged in.
	void StepChat();
	void RegisterChatCallbacks();

	// The NAT port discovery: the relay-connect thread's step (the NAT
	// servers in table order until the relay client is made), the frame
	// step's part, and the relay client's reports.
	void CreateRelay();
	void StepRelay();
	void OnRelayStatus(uint8_t Id, uint32_t Code, const uint32_t* Address, const uint16_t* Port);
	bool StartRelayThread();
	bool StopRelayThread();
	bool IsRelayThreadRunning() const { return RelayThread != nullptr; }

	// The room ping sweep, run by the frame step every tenth frame.
	void MeasurePings();

	// The server browser's view of the hosted room.
	void StartServerResponder();
	void StopServerResponder();
	bool IsServerResponderRunning() const { return ResponderFlag; }
	void GetMapDisplayName(int32_t MapId, char* Out, uint32_t Size);
	static void ASEQuery_wantstatus(void* Manager);
	static void ASEQuery_wantrules(void* Manager);
	static void ASEQuery_wantplayers(void* Manager);
	CPingProber& GetPingProber() { return Prober; }

	// The menus' callbacks.
	void SetPageCallback(void* User, KVPageCallback Function) { PageCallback = {Function, User}; }
	void SetFriendStatusCallback(void* User, KVFriendStatusCallback Function) { FriendStatusCallback = {Function, User}; }
	void SetIgnoreCallback(void* User, KVNameCallback Function) { IgnoreCallback = {Function, User}; }
	// Kinds 0, 1, 2 and 185; another kind is ignored.
	void SetSystemPageCallback(int32_t Kind, void* User, KVSystemPageCallback Function);
	void SetInvitationCallback(void* User, KVInvitationCallback Function) { InvitationCallback = {Function, User}; }
	// Both replay their list at once.
	void SetLobbyCallback(void* User, KVLobbyCallback Function);
	void SetRoomCallback(void* User, KVRoomCallback Function);
	void SetRoomRemovedCallback(void* User, KVRoomRemovedCallback Function) { RoomRemovedCallback = {Function, User}; }
	void SetMemberJoinedCallback(void* User, KVMemberCallback Function) { MemberJoinedCallback = {Function, User}; }
	void SetMemberLeftCallback(void* User, KVMemberCallback Function) { MemberLeftCallback = {Function, User}; }
	void SetChatCallback(void* User, KVChatCallback Function) { ChatCallback = {Function, User}; }

	// The chat client's events, reached through the current manager.
	void OnChatLogin();
	void OnChatPublicMessage(const char* Nick, const char* Text);
	// The trace of chat events; it goes nowhere, tests read the last line.
	void TraceChat(const char* Format, ...);
	const char* GetLastChatTrace() const { return ChatTrace; }

	// The login callbacks.
	void PlayerInfo(uint32_t Result, const char* PlayerName, const char* Text2, const char* Text3, const char* Text4,
	                const char* Text5, const char* Text0, const char* Text6, uint32_t Error) override;
	void JoinWaitModuleResult(uint32_t Result, const char* Address, uint32_t Port, uint32_t Error) override;
	void LoginRouterResult(uint32_t Result, uint32_t Error) override;
	void LoginWaitModuleResult(uint32_t Result, uint32_t Error) override;
	void RouterDisconnection() override;
	void AccountCreationResult(uint32_t Result, uint32_t Error) override;
	void ModifyAccountResult(uint32_t Result, uint32_t Error) override;
	void MOTD(uint32_t Result, const char* Text1, const char* Text2, uint32_t Error) override;

	void SystemPage(int32_t Kind, const char* Text) override;

	// The friends callbacks.
	void FriendsLoginResult(uint32_t Result, uint32_t Error) override;
	void AddFriendResult(uint32_t Result, uint32_t Error, const char* PlayerName) override;
	void DelFriendResult(uint32_t Result, uint32_t Error, const char* PlayerName) override;
	void AddIgnoreFriendResult(uint32_t ResultCode, const char* PlayerName) override;
	void DelIgnoreFriendResult(uint32_t ResultCode, const char* PlayerName) override;
	void IgnoreListResult(uint32_t ResultCode) override;
	void IgnoreFriend(const char* PlayerName) override;
	void Pager(const char* Sender, const char* Message, const char* Text) override;
	void PagePlayerResult(uint32_t Result, uint32_t Error, const char* PlayerName) override;
	void PeerMessage(const char* Sender, const uint8_t* Data, uint32_t Length) override;
	void PeerPlayerResult(uint32_t Result, uint32_t Error, const char* PlayerName) override;
	void ChangeFriend(uint32_t Result, uint32_t Error) override;
	void StatusChangeResult(uint32_t Result, uint32_t Error) override;
	void UpdateFriend(const char* PlayerName, int32_t Status, const char* Text, int32_t ValueA, int32_t ValueB,
	                  const char* TextB) override;
	void SearchPlayerResult(uint32_t Result, uint32_t Error, const char* PlayerName, int32_t Value,
	                        const char* Text) override;

	// The lobby callbacks.
	void LobbyLoginResult(uint32_t Result, uint32_t Error) override;
	void LobbyDisconnection() override;
	void RoomCreateResult(uint32_t Result, uint32_t Error, const char* RoomName, uint32_t GroupId,
	                      uint32_t ServerId) override;
	void LobbyJoinResult(uint32_t Result, uint32_t Error, const char* Text, uint32_t GroupId,
	                     uint32_t ServerId) override;
	void RoomJoinResult(uint32_t Result, uint32_t Error, const char* Text, uint32_t GroupId,
	                    uint32_t ServerId) override;
	void RoomNew KV_ROOM_RECORD_PARAMS override;
	void LobbyNew KV_LOBBY_RECORD_PARAMS override;
	void RoomInfo KV_ROOM_RECORD_PARAMS override;
	void LobbyInfo KV_LOBBY_RECORD_PARAMS override;
	void GroupRemove(uint32_t GroupId, uint32_t ServerId) override;
	void MemberGroupJoin(const char* MemberName, uint32_t Flag, const uint32_t* GroupIds, uint32_t GroupIdCount,
	                     uint32_t ServerId, const char* TextA, const char* TextB, int32_t ValueA,
	                     const uint8_t* MemberData, uint32_t MemberDataLength, uint32_t Joined,
	                     int32_t ValueB) override;
	void MemberGroupLeave(const char* PlayerName, uint32_t GroupId, uint32_t ServerId) override;
	void MasterChange(uint32_t GroupId, uint32_t ServerId, const char* MasterName, const char* Address,
	                  const char* SecondAddress) override;
	void PlayerKickResult(uint32_t Result, uint32_t Error, const char* PlayerName, uint32_t GroupId,
	                      uint32_t ServerId) override;
	void GroupLeaveResult(uint32_t Result, uint32_t Error, uint32_t GroupId, uint32_t ServerId) override;
	void GroupConfigUpdate(uint32_t GroupId, uint32_t ServerId, int32_t Value) override;
	void GameStartResult(uint32_t Result, uint32_t Error, uint32_t GroupId, uint32_t ServerId) override;
	void GameReadyResult(uint32_t Result, uint32_t Error, uint32_t GroupId, uint32_t ServerId) override;
	void GameStarted(uint32_t GroupId, uint32_t ServerId, const uint8_t* GameData, uint32_t Length,
	                 const char* TextA, const char* TextB, int32_t Value) override;

	const char* GetChatNick() const { return ChatNick; }

protected:
	COnlineHost& Host;

private:
	bool StartRouterThread();
	bool StopRouterThread();
	void Abandon();
	void EnterLoggedIn();
	void WipeSecrets();
	void DeliverMainThreadEvents();
	bool ConnectToRouters();
	void PumpChat();
	void JoinLobbyChannel();
	// The own public address, else the first public, else the first local
	// interface address (which then becomes the own public address).
	void ResolveOwnAddress(char* Out, uint32_t Size);
	RoomListEntry* FindRoom(uint32_t RoomId, uint32_t ServerId);
	const RoomListEntry* FindRoomById(uint32_t RoomId) const;
	bool IsCurrentRoom(uint32_t RoomId, uint32_t ServerId) const;
	void CountRoomMember(RoomFields& Room, int32_t Change);
	void RaiseRoom(const RoomListEntry& Entry) const;
	void ReadRoomAnnouncement(RoomListEntry& Entry, const char* Name, uint32_t RoomId, uint32_t ServerId,
	                          const char* HostName, const char* TextA, const char* TextB, const uint8_t* Data,
	                          uint32_t MaxPlayers, uint32_t Players, const char* HostAddress,
	                          const char* LocalAddress, int32_t Value, int32_t Flags);
	void ClearRoom();
	bool SendKickOrBan(const char* Name, bool Ban);
	void StartRelaySocket();
	void DropPeerLists();

	const bool Pumped;
	// Every call into the service client from two threads goes under it;
	// replies re-enter the manager inside a pump, so it is recursive.
	mutable std::recursive_mutex ClientLock;
	CWorkerThread* RouterThread = nullptr;
	CWorkerThread* ChatThread = nullptr;
	CWorkerThread* RelayThread = nullptr;
	// The chat client of the process, made by this manager.
	bool OwnsChat = false;

	std::atomic<int32_t> LoginState{KVLOGIN_IDLE};
	std::atomic<int32_t> RouterThreadControl{0};
	std::atomic<int32_t> RelayState{1};
	std::atomic<int32_t> ChatState{KVCHAT_STATE_IDLE};
	std::atomic<bool> CancelFlag{false};
	std::atomic<bool> RouterConnected{false};
	std::atomic<bool> ChangeAccount{false};
	std::atomic<bool> FriendsConnected{false};
	std::atomic<bool> LobbyConnected{false};
	std::atomic<int32_t> RoomOperation{0};
	uint32_t FrameCounter = 0;
	bool ResponderFlag = false;
	uint32_t PingFrames = 0;
	uint32_t RelayFrames = 0;
	// Written by the relay-connect thread only.
	uint32_t RelayRounds = 0;
	uint32_t RelayRetries = 0;

	// The game's view of the lobby service; main thread only (its replies
	// arrive in the frame step's pumps).
	::LobbyRecord CurrentLobby;
	RoomRecord CurrentRoom;
	std::vector<::LobbyRecord> Lobbies;
	std::vector<RoomListEntry> Rooms;
	std::vector<std::string> Ignored;
	// Friends the service reported; invitations come from them only.
	std::vector<std::string> Friends;
	int32_t OpenRoomCount = 0;
	bool Listing = false;
	bool HostFlag = false;
	char RoomPassword[KVROOM_PASSWORD_SIZE] = {};
	char PendingRoomName[KVROOM_NAME_SIZE] = {};
	GameDataBlock PendingData;
	uint32_t PendingJoinRoom = 0;
	// Host order; 0 while unknown.
	uint32_t OwnPublicAddress = 0;
	uint16_t OwnPublicPort = 0;
	uint32_t PartnerAddress = 0;
	uint32_t JoinedLobby = 0;
	CPingProber Prober;
	char ChatTrace[1024] = {};

	KVMenuCallback<KVPageCallback> PageCallback;
	KVMenuCallback<KVFriendStatusCallback> FriendStatusCallback;
	KVMenuCallback<KVNameCallback> IgnoreCallback;
	KVMenuCallback<KVSystemPageCallback> SystemPageCallbacks[4];
	KVMenuCallback<KVInvitationCallback> InvitationCallback;
	KVMenuCallback<KVLobbyCallback> LobbyCallback;
	KVMenuCallback<KVRoomCallback> RoomCallback;
	KVMenuCallback<KVRoomRemovedCallback> RoomRemovedCallback;
	KVMenuCallback<KVMemberCallback> MemberJoinedCallback;
	KVMenuCallback<KVMemberCallback> MemberLeftCallback;
	KVMenuCallback<KVChatCallback> ChatCallback;
	// System pages reach the menus on the main thread, in the next frame
	// step; guarded by the MOTD lock.
	std::vector<std::pair<int32_t, std::string>> PendingPages;

	mutable std::mutex ErrorLock;
	uint32_t ErrorCategory = 0;
	uint32_t ErrorCode = 0;
	std::atomic<bool> ErrorPending{false};

	char UserName[KVMANAGER_USER_SIZE] = {};
	char Password[KVMANAGER_PASSWORD_SIZE] = {};
	char NewPassword[KVMANAGER_PASSWORD_SIZE] = {};
	char ChatNick[10] = {};

	ServerAddress Routers[KVMANAGER_MAX_SERVERS];
	ServerAddress NatServers[KVMANAGER_MAX_SERVERS];
	ServerAddress ChatServers[KVMANAGER_MAX_SERVERS];
	// Cleared by logout on the main thread while the chat-connect thread may
	// still read them.
	std::atomic<uint8_t> RouterCount{0};
	std::atomic<uint8_t> NatServerCount{0};
	std::atomic<uint8_t> ChatServerCount{0};
	ServerAddress WaitModule;
	char DiscoveryHost[KVMANAGER_HOST_SIZE] = {};
	char ProxyAddress[KVMANAGER_HOST_SIZE] = {};
	uint16_t ProxyPort = 0;
	bool ProxyFlag = false;
	uint32_t LastProbeTime = 0;
	bool Probed = false;

	// The MOTD reply arrives on whichever thread pumps; the menus hear of it
	// on the main thread, in the next frame step.
	mutable std::mutex MotdLock;
	char Motd[2][KVMANAGER_MOTD_SIZE] = {};
	bool MotdPending = false;
	void* MotdUser = nullptr;
	MotdCallback MotdFunction = nullptr;
};
