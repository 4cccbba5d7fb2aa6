// The game's one client of the online service. It runs the login road on a
// router worker thread until the user is logged in, then pumps every service
// from the engine's frame step; it keeps the service addresses learnt by
// discovery and reports failures as a (category, code) pair.
#pragma once

#include "online/clGLClient.h"

#include <atomic>
#include <cstdint>
#include <mutex>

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
	KVMANAGER_MOTD_SIZE = 513,
	KVMANAGER_ANSWER_SIZE = 2048,
	KVMANAGER_ERROR_TEXT_SIZE = 256,
	KVMANAGER_PUMP_RECEIVE_MS = 500,
	KVMANAGER_PUMP_DISPATCH_MS = 800,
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
	KVCHAT_STATE_IN_CHANNEL = 7,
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
	// The configuration request for the current discovery settings.
	void FormatConfigRequest(char* Out, uint32_t Size) const;

	// The reachability probe towards the other player of a room. The address
	// comes from room data any member can set, so at most one round goes out
	// per second, whatever rate the caller asks for.
	// The partner address is in host order.
	bool ProbeReachability(bool InRoom, bool IsHost, uint32_t PartnerAddress, const char* HostAddressText);
	// Address and port in host order; 0 when no transport socket exists.
	int32_t SendDatagram(const void* Data, uint32_t Length, uint32_t Address, uint16_t Port);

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

	const bool Pumped;
	// Every call into the service client from two threads goes under it;
	// replies re-enter the manager inside a pump, so it is recursive.
	mutable std::recursive_mutex ClientLock;
	CWorkerThread* RouterThread = nullptr;
	CWorkerThread* ChatThread = nullptr;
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
	uint32_t FrameCounter = 0;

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
