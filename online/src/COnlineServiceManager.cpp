#include "online/COnlineServiceManager.h"
#include "online/ServerQueryResponder.h"

#include "CChatConnectThread.h"
#include "CRouterPumpThread.h"
#include "ManagerNames.h"
#include "ServiceBody.h"
#include "online/COnlineHost.h"
#include "online/KVChat.h"
#include "online/KVRelay.h"
#include "online/clClientCore.h"
#include "online/clConfigFile.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

namespace
{
std::atomic<COnlineServiceManager*> GCurrentManager{nullptr};

constexpr const char* ClientVersion = "GH3PCC1.0";

const char* MotdLanguage(const char* Language)
{
	static const char* const Pairs[][2] = {{"int", "en"}, {"deu", "de"}, {"fra", "fr"}, {"esp", "es"}, {"ita", "it"}};
	for (const auto& Pair : Pairs)
		if (Language && strcasecmp(Language, Pair[0]) == 0)
			return Pair[1];
	return "en";
}
} // namespace

COnlineServiceManager::COnlineServiceManager(COnlineHost& InHost, bool InPumped) : Host(InHost), Pumped(InPumped)
{
	GCurrentManager.store(this);
	KVClient_CreateGlobalCore();
	OwnsChat = KVChat_Create("");
	RegisterChatCallbacks();
}

COnlineServiceManager::~COnlineServiceManager()
{
	// The router thread may still be in a step that uses this manager: end it
	// before anything it reaches goes away (this is the exit path, so the
	// wait is accepted here and nowhere else).
	KVJoinWorker(RouterThread);
	Logout();
	Prober.Close();
	StopServerResponder();
	KVClient_DestroyGlobalCore();
	if (OwnsChat)
		KVChat_Destroy();
	COnlineServiceManager* Self = this;
	GCurrentManager.compare_exchange_strong(Self, nullptr);
}

COnlineServiceManager* COnlineServiceManager::GetCurrent()
{
	return GCurrentManager.load();
}

// Login road -----------------------------------------------------------------

bool COnlineServiceManager::StartLogin()
{
	if (LoginState.load() != KVLOGIN_IDLE || RouterThreadControl.load() != 0 || CancelFlag.load())
		return false;
	LoginState.store(KVLOGIN_START);
	if (!StartRouterThread())
	{
		LoginState.store(KVLOGIN_IDLE);
		SetLastError(KVERROR_ROUTER, KVERROR_NO_ROUTER_THREAD);
		return false;
	}
	return true;
}

bool COnlineServiceManager::StartRouterThread()
{
	if (RouterThread)
		return false;
	RouterThread = new CRouterPumpThread();
	if (!Pumped && RouterThread->Start() != KVWORKER_OK)
	{
		delete RouterThread;
		RouterThread = nullptr;
		return false;
	}
	return true;
}

bool COnlineServiceManager::StopRouterThread()
{
	const bool HadThread = RouterThread != nullptr;
	if (!KVStopWorker(RouterThread))
		return false;
	// The road has ended, so a cancel asked for is honoured by now.
	if (HadThread)
		CancelFlag.store(false);
	RouterThreadControl.store(0);
	return true;
}

bool COnlineServiceManager::IsRouterThreadRunning() const
{
	return RouterThread != nullptr;
}

void COnlineServiceManager::PumpRouterThread()
{
	{
		std::lock_guard<std::recursive_mutex> Guard(ClientLock);
		ProcessLoginMessages(KVMANAGER_PUMP_RECEIVE_MS, KVMANAGER_PUMP_DISPATCH_MS);
	}
	StepLogin();
}

void COnlineServiceManager::StepLogin()
{
	// The step takes the state it acts on and leaves "busy" while it acts; a
	// step that sets no next state ends connected. Idle, connected and
	// logged-in are left as they are: the step has nothing to do in them.
	int32_t State = LoginState.load();
	if (State == KVLOGIN_IDLE || State == KVLOGIN_CONNECTED || State == KVLOGIN_LOGGED_IN || State == KVLOGIN_BUSY)
		return;
	State = LoginState.exchange(KVLOGIN_BUSY);

	bool Ok = true;
	switch (State)
	{
	case KVLOGIN_START:
		Ok = ReadDiscoverySettings() && DownloadServiceConfig();
		break;
	case KVLOGIN_CONNECT_ROUTER:
		ChangeAccount.store(false);
		Ok = ConnectToRouters();
		break;
	case KVLOGIN_CREATE_ACCOUNT:
		ChangeAccount.store(false);
		if (CancelFlag.load())
			Abandon();
		else
		{
			std::lock_guard<std::recursive_mutex> Guard(ClientLock);
			CreateAccount(ClientVersion, UserName, Password, "", "", "", "");
		}
		break;
	case KVLOGIN_LOGIN_AND_CHANGE:
	case KVLOGIN_LOGIN:
		if (CancelFlag.load())
			Abandon();
		else
		{
			ChangeAccount.store(State == KVLOGIN_LOGIN_AND_CHANGE);
			std::lock_guard<std::recursive_mutex> Guard(ClientLock);
			LoginRouter(UserName, Password, ClientVersion, true);
		}
		break;
	case KVLOGIN_CONNECT_WAIT_MODULE:
	{
		std::lock_guard<std::recursive_mutex> Guard(ClientLock);
		Ok = ConnectRouter(WaitModule.Address, WaitModule.Port);
		RouterConnected.store(Ok);
		if (Ok && CancelFlag.load())
			Abandon();
		else if (Ok)
			LoginState.store(KVLOGIN_LOGIN_WAIT_MODULE);
		break;
	}
	case KVLOGIN_LOGIN_WAIT_MODULE:
	{
		std::lock_guard<std::recursive_mutex> Guard(ClientLock);
		LoginWaitModule(UserName);
		break;
	}
	default:
		break;
	}
	if (!Ok)
	{
		LoginState.store(KVLOGIN_IDLE);
		RouterThreadControl.store(1);
		SetLastError(KVERROR_ROUTER, KVERROR_NOT_REACHABLE);
		return;
	}
	int32_t Busy = KVLOGIN_BUSY;
	LoginState.compare_exchange_strong(Busy, KVLOGIN_CONNECTED);
}

bool COnlineServiceManager::RequestLoginState(int32_t State)
{
	if (State != KVLOGIN_CREATE_ACCOUNT && State != KVLOGIN_LOGIN_AND_CHANGE && State != KVLOGIN_LOGIN)
		return false;
	int32_t Connected = KVLOGIN_CONNECTED;
	return LoginState.compare_exchange_strong(Connected, State);
}

bool COnlineServiceManager::ConnectToRouters()
{
	bool Connected = false;
	for (uint32_t I = 0; I < RouterCount && !Connected; ++I)
	{
		std::lock_guard<std::recursive_mutex> Guard(ClientLock);
		Connected = ConnectRouter(Routers[I].Address, Routers[I].Port);
	}
	RouterConnected.store(Connected);
	return Connected;
}

// Ends the attempt without an error. The router thread is asked to stop as
// well, also after a cancel in the connected state: a road left running with
// its cancel flag set would refuse every later login.
void COnlineServiceManager::Abandon()
{
	LoginState.store(KVLOGIN_IDLE);
	{
		std::lock_guard<std::recursive_mutex> Guard(ClientLock);
		DisconnectRouter();
	}
	RouterConnected.store(false);
	RouterThreadControl.store(1);
}

void COnlineServiceManager::LoginRouterResult(uint32_t Result, uint32_t Error)
{
	if (CancelFlag.load())
		return Abandon();
	if (Result == KVReplySuccess)
	{
		JoinWaitModule();
		return;
	}
	SetLastError(KVERROR_ROUTER, Error);
	Abandon();
}

void COnlineServiceManager::JoinWaitModuleResult(uint32_t Result, const char* Address, uint32_t Port, uint32_t Error)
{
	if (CancelFlag.load())
		return Abandon();
	if (Result == KVReplySuccess && Port <= 0xFFFF)
	{
		KVCopyTextCut(WaitModule.Address, sizeof(WaitModule.Address), Address);
		WaitModule.Port = static_cast<uint16_t>(Port);
		LoginState.store(KVLOGIN_CONNECT_WAIT_MODULE);
		return;
	}
	SetLastError(KVERROR_ROUTER, Result == KVReplySuccess ? KVERROR_NOT_REACHABLE : Error);
	Abandon();
}

void COnlineServiceManager::LoginWaitModuleResult(uint32_t Result, uint32_t Error)
{
	if (CancelFlag.load())
		return Abandon();
	if (Result != KVReplySuccess)
	{
		SetLastError(KVERROR_ROUTER, Error);
		return Abandon();
	}
	if (ChangeAccount.load())
		ModifyAccount(NewPassword, "", "", "", "");
	else
		EnterLoggedIn();
}

void COnlineServiceManager::AccountCreationResult(uint32_t Result, uint32_t Error)
{
	if (CancelFlag.load())
		return Abandon();
	if (Result == KVReplySuccess)
	{
		LoginState.store(KVLOGIN_LOGIN);
		return;
	}
	SetLastError(KVERROR_ACCOUNT, Error);
	Abandon();
}

void COnlineServiceManager::ModifyAccountResult(uint32_t Result, uint32_t Error)
{
	ChangeAccount.store(false);
	if (Result == KVReplySuccess)
		return EnterLoggedIn();
	SetLastError(KVERROR_ACCOUNT, Error);
	Abandon();
}

void COnlineServiceManager::RouterDisconnection()
{
	RouterConnected.store(false);
	int32_t LoggedIn = KVLOGIN_LOGGED_IN;
	LoginState.compare_exchange_strong(LoggedIn, KVLOGIN_IDLE);
}

void COnlineServiceManager::PlayerInfo(uint32_t Result, const char* PlayerName, const char*, const char*,
                                       const char*, const char*, const char* Text0, const char*, uint32_t)
{
	// The user name is not copied back in the service's spelling: the menus
	// read it on the main thread while this reply may arrive on the router
	// thread's pump, and the two spellings differ in case only.
	if (Result != KVReplySuccess || !PlayerName || strcasecmp(PlayerName, UserName) != 0)
		return;
	if (ChatState.load() != KVCHAT_STATE_IDLE)
		return;
	KVCopyTextCut(ChatNick, sizeof(ChatNick), Text0);
	KVChat_SetIdentity(UserName);
	// Published last: whoever sees the new state sees the nick.
	ChatState.store(KVCHAT_STATE_START);
}

void COnlineServiceManager::MOTD(uint32_t Result, const char* Text1, const char* Text2, uint32_t Error)
{
	if (Result != KVReplySuccess)
		return SetLastError(KVERROR_ROUTER, Error);
	std::lock_guard<std::mutex> Guard(MotdLock);
	KVCopyTextCut(Motd[0], sizeof(Motd[0]), Text1);
	KVCopyTextCut(Motd[1], sizeof(Motd[1]), Text2);
	MotdPending = true;
}

void COnlineServiceManager::EnterLoggedIn()
{
	RouterThreadControl.store(1);
	LoginState.store(KVLOGIN_LOGGED_IN);
	// The road needs the secrets no longer.
	WipeSecrets();
	RequestMotd();
	FriendsConnected.store(FriendsConnect(0, 0));
	LobbyConnected.store(LobbyConnect(KVMANAGER_PRODUCT_ID, 1, 0));
	Host.StartNetwork();
	RelayState.store(KVRELAY_STATE_WAIT);
	RequestPlayerInfo(UserName);
}

bool COnlineServiceManager::RequestMotd()
{
	if (!RouterConnected.load())
		return false;
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	return RequestMOTD(MotdLanguage(Host.GetLanguage()));
}

bool COnlineServiceManager::Logout()
{
	ClearRoom();
	RouterCount = NatServerCount = ChatServerCount = 0;
	{
		std::lock_guard<std::recursive_mutex> Guard(ClientLock);
		if (FriendsConnected.exchange(false))
			FriendsDisconnect();
		if (LobbyConnected.exchange(false))
			LobbyDisconnect();
		DisconnectRouter();
	}
	RouterConnected.store(false);

	// A connect still under way on the chat-connect thread uses the chat
	// client: it is ended before the quit below touches the same client.
	// Logout is the exit path (and a menu's), where this wait is accepted.
	KVJoinWorker(ChatThread);
	ChatState.store(KVCHAT_STATE_IDLE);
	KVChat_Quit("I QUIT");
	for (int Round = 0; Round < 5; ++Round)
	{
		{
			std::lock_guard<std::recursive_mutex> Guard(ClientLock);
			KVChat_Process();
		}
		Host.Sleep(0.1);
	}
	KVChat_Disconnect();

	// The relay-connect thread may be in a connect that uses the relay's
	// globals: the connect is cut short (the exit must not wait for its
	// time-out) and the thread ends before the client goes.
	KVRelay_CancelCreate(true);
	KVJoinWorker(RelayThread);
	KVRelay_CancelCreate(false);
	KVRelay_Destroy();
	RelayState.store(KVRELAY_STATE_IDLE);
	RelayFrames = 0;
	RelayRounds = 0;
	RelayRetries = 0;
	OwnPublicAddress = 0;
	OwnPublicPort = 0;
	PartnerAddress = 0;
	JoinedLobby = 0;
	// The lobby connection is gone and with it what it announced.
	CurrentLobby = LobbyRecord();
	Rooms.clear();
	OpenRoomCount = 0;
	HostFlag = false;
	RoomOperation.store(0);
	WipeSecrets();
	LoginState.store(KVLOGIN_IDLE);
	return true;
}

// Chat-connect thread ------------------------------------------------------------

void COnlineServiceManager::ConnectChatServer()
{
	// Once a server has taken the link, a further step of the thread (before
	// the frame step has stopped it) would try the first server again, and
	// a different server closes the link that was made.
	if (ChatState.load() == KVCHAT_STATE_CONNECTED)
		return;
	const uint32_t Count = ChatServerCount.load();
	for (uint32_t I = 0; I < Count && I < KVMANAGER_MAX_SERVERS; ++I)
		if (KVChat_Connect(ChatServers[I].Address, ChatServers[I].Port))
		{
			ChatState.store(KVCHAT_STATE_CONNECTED);
			return;
		}
	ChatState.store(KVCHAT_STATE_RECONNECT);
}

bool COnlineServiceManager::StartChatThread()
{
	if (ChatThread)
		return false;
	ChatThread = new CChatConnectThread();
	// A thread the system refused is still kept: the stop protocol counts it
	// as stopped, so the chat step moves on.
	if (!Pumped)
		ChatThread->Start();
	return true;
}

bool COnlineServiceManager::StopChatThread() { return KVStopWorker(ChatThread); }

bool COnlineServiceManager::GetLocalAddressText(char* Out)
{
	std::lock_guard<std::recursive_mutex> Guard(ClientLock);
	return GetLocalIPAddress(Out);
}

void COnlineServiceManager::WipeSecrets()
{
	KVWipeBytes(Password, sizeof(Password));
	KVWipeBytes(NewPassword, sizeof(NewPassword));
}

void COnlineServiceManager::Tick()
{
	if (RouterThreadControl.load() == 1)
	{
		StopRouterThread();
		return;
	}
	DeliverMainThreadEvents();
	const int32_t State = LoginState.load();
	if (State == KVLOGIN_IDLE)
	{
		std::lock_guard<std::recursive_mutex> Guard(ClientLock);
		ProcessLoginMessages(KVMANAGER_PUMP_RECEIVE_MS, KVMANAGER_PUMP_DISPATCH_MS);
	}
	else if (State == KVLOGIN_LOGGED_IN)
	{
		std::lock_guard<std::recursive_mutex> Guard(ClientLock);
		if (!ProcessLoginMessages(KVMANAGER_PUMP_RECEIVE_MS, KVMANAGER_PUMP_DISPATCH_MS))
		{
			LoginState.store(KVLOGIN_IDLE);
			return;
		}
		ProcessFriendsMessages(KVMANAGER_PUMP_RECEIVE_MS, KVMANAGER_PUMP_DISPATCH_MS);
		ProcessLobbyMessages(KVMANAGER_PUMP_RECEIVE_MS, KVMANAGER_PUMP_DISPATCH_MS);
	}
	if (State == KVLOGIN_LOGGED_IN)
	{
		StepChat();
		StepRelay();
		if (++PingFrames >= KVMANAGER_PING_FRAMES)
		{
			MeasurePings();
			PingFrames = 0;
		}
		if (ResponderFlag)
			ServerQueryResponder_Poll();
	}
	DeliverMainThreadEvents();
	++FrameCounter;
}

void COnlineServiceManager::DeliverMainThreadEvents()
{
	std::vector<std::pair<int32_t, std::string>> Pages;
	{
		std::lock_guard<std::mutex> Guard(MotdLock);
		Pages.swap(PendingPages);
	}
	for (const auto& [Kind, Text] : Pages)
	{
		const int Slot = Kind == 185 ? 3 : Kind;
		SystemPageCallbacks[Slot](Text.c_str());
	}

	char Text[2][KVMANAGER_MOTD_SIZE];
	MotdCallback Function = nullptr;
	void* User = nullptr;
	{
		std::lock_guard<std::mutex> Guard(MotdLock);
		if (!MotdPending || !MotdFunction)
			return;
		MotdPending = false;
		std::memcpy(Text, Motd, sizeof(Text));
		Function = MotdFunction;
		User = MotdUser;
	}
	Function(User, Text[0], Text[1]);
}

void COnlineServiceManager::SetMotdCallback(void* User, MotdCallback Function)
{
	std::lock_guard<std::mutex> Guard(MotdLock);
	MotdUser = User;
	MotdFunction = Function;
}

bool COnlineServiceManager::GetMotd(int Index, char* Out, uint32_t Size) const
{
	if (Index < 0 || Index > 1 || !Out || Size == 0)
		return false;
	std::lock_guard<std::mutex> Guard(MotdLock);
	KVCopyTextCut(Out, Size, Motd[Index]);
	return true;
}

// Texts of the user ------------------------------------------------------------

void COnlineServiceManager::SetUserName(const char* Text)
{
	KVCopyTextCut(UserName, sizeof(UserName), Text);
}

void COnlineServiceManager::SetPassword(const char* Text)
{
	KVCopyTextCut(Password, sizeof(Password), Text);
}

void COnlineServiceManager::SetNewPassword(const char* Text)
{
	KVCopyTextCut(NewPassword, sizeof(NewPassword), Text);
}

void COnlineServiceManager::GetGameVersionText(char* Out, uint32_t Size) const
{
	KVCopyTextCut(Out, Size < 33 ? Size : 33, Host.GetVersionText());
}

// Error record -------------------------------------------------------------------

void COnlineServiceManager::SetLastError(uint32_t Category, uint32_t Code)
{
	std::lock_guard<std::mutex> Guard(ErrorLock);
	ErrorCategory = Category;
	ErrorCode = Code;
	ErrorPending.store(true);
}

bool COnlineServiceManager::GetLastError(uint32_t* Category, uint32_t* Code) const
{
	std::lock_guard<std::mutex> Guard(ErrorLock);
	if (Category)
		*Category = ErrorCategory;
	if (Code)
		*Code = ErrorCode;
	return ErrorPending.load();
}

void COnlineServiceManager::GetErrorText(uint32_t Category, uint32_t Code, char* Out, uint32_t Size) const
{
	const char* Section = nullptr;
	const char* Key = nullptr;
	if (!Out || Size == 0 || !GetErrorKey(Category, Code, &Section, &Key))
		return;
	const bool Kick = Category == KVERROR_LOBBY && Code == KVERROR_KICKED;
	const char* Package = Kick ? "Localization\\PreGameMenus" : "Localization\\PreGame_PC";
	char Text[KVMANAGER_ERROR_TEXT_SIZE] = {};
	if (Host.Localize(Package, Section, Key, Text, sizeof(Text)))
		KVCopyTextCut(Out, Size, Text);
	else
		KVCopyTextCut(Out, Size, Key);
}

// Room pings ----------------------------------------------------------------------------------------

void COnlineServiceManager::MeasurePings()
{
	if (Rooms.empty())
		return;
	Prober.Receive();
	for (RoomListEntry& Entry : Rooms)
	{
		RoomPingRecord Ping = Entry.Data.Ping();
		Prober.SendEcho(Ping);
		Prober.MatchReply(Ping);
		Entry.Data.SetPing(Ping);
	}
	Prober.EndSweep();
}
