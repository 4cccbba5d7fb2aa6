// The online menus over the game's online client object, against the
// online client's in-process test service: the co-operative menu's online
// row, the log-in (a wrong password shows the service's error), the lobby
// list, the online menu and the match creation, whose room a second client
// of the service sees in the lobby without the match's password. The
// client's router thread and the engine's frames are pumped by the test.
#include "MenusTestSupport.h"

#include "client/ManagerTestSupport.h"
#include "service/LocalChat.h"

#include "menus/CoopMenuPage.h"
#include "menus/CreateAccountPage.h"
#include "menus/FriendsManagementPage.h"
#include "menus/ManageAccountPage.h"
#include "menus/LanSession.h"
#include "menus/OnlineRoomItem.h"
#include "menus/PageUtilities.h"
#include "menus/PrivateMessages.h"
#include "menus/QuickMatchFilterPage.h"
#include "menus/PreGameMenusManager.h"

#include "online/COnlineServiceManager.h"
#include "online/OnlineClient.h"
#include "online/game/FEngineOnlineHost.h"

#include "engine/Game/VelAccountManager.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Page.h"
#include "ui/ShapeInstances.h"
#include "ui/SliderInstance.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/UnObjectTable.h"
#include "core/System/ConfigCache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <cstring>
#include <memory>
#include <string>

namespace {

using GameNet::FNetPlayerInfo;
using GameNet::FNetSessionInfo;

std::u16string Wide(const std::string& Text) { return std::u16string(Text.begin(), Text.end()); }

// This station's multiplayer bridge as the online pages use it: hosting
// always succeeds, and the hosted record is what the bridge gives back.
class FOnlineStation : public FLanSessionService
{
public:
	bool IsNetworkInitialized() override { return Online >= 0; }
	void InitNetwork(INT InOnline) override { Online = InOnline; }
	bool IsInSession() override { return bInSession; }
	bool IsSessionMaster() override { return bInSession && Role == 1; }
	bool FindSessions() override { return false; }
	void GetFoundSessions(std::vector<FNetSessionInfo>& Out) override { Out.clear(); }
	bool HostSession(const FNetSessionInfo& Record) override
	{
		if (Online < 0 || bInSession) return false;
		Hosted = Record;
		bInSession = true;
		return true;
	}
	bool JoinSession(const FNetSessionInfo& Record) override
	{
		if (Online != Record.Online || bInSession) return false;
		Joined = Record;
		bJoinPending = true;
		return true;
	}
	// The host's station answers the join.
	void AnswerJoin(bool Reached)
	{
		bJoinPending = false;
		bInSession = Reached;
		Hosted = Joined;
		const auto Copy = Listeners;
		for (auto* L : Copy) L->OnStateChanged(GameNet::NetBridgeState::Joined);
	}
	void AddListener(GameNet::FNetSessionListener* L) override { Listeners.push_back(L); }
	void RemoveListener(GameNet::FNetSessionListener* L) override { std::erase(Listeners, L); }
	bool GetSessionInfo(FNetSessionInfo& Record) override
	{
		if (!bInSession) return false;
		Record = Hosted;
		return true;
	}
	bool UpdateSessionDescription(const FNetSessionInfo& Record) override
	{
		Hosted = Record;
		return bInSession;
	}
	void GetPlayerList(std::vector<FNetPlayerInfo>& Out) override
	{
		Out.clear();
		if (bInSession) Out.push_back(Own);
		if (bInSession) Out.insert(Out.end(), Others.begin(), Others.end());
	}
	bool GetLocalPlayerInfo(FNetPlayerInfo& Out) override
	{
		Out = Own;
		return true;
	}
	void SetReady(bool Ready, bool) override { Own.Ready = Ready; }
	// No partner's station: only this station's player is ever ready.
	bool IsPlayerReady(bool Remote) override { return !Remote && Own.Ready; }
	void PublishLocalPlayer(bool Ready, bool Launch) override
	{
		Own.Ready = Ready;
		Own.LaunchGame = Launch;
	}
	DWORD GetSessionVersion() override { return 105; }
	bool HasChosenSession() override { return ChosenCode != 0; }
	void ResetChosenSession() override { ChosenCode = 0; }
	void ChooseSession(const FNetSessionInfo& Record, INT Code) override
	{
		Chosen = Record;
		ChosenCode = Code;
	}
	INT GetChosenSessionCode() override { return ChosenCode; }
	bool GetChosenSession(FNetSessionInfo& Record) override
	{
		Record = Chosen;
		return ChosenCode != 0;
	}
	// As the bridge's: the flag of a network that was started.
	void SetOnlineMode(INT InOnline) override
	{
		if (Online >= 0) Online = InOnline;
	}
	void SendChatMessage(const std::u16string&) override {}
	bool HasRemoteChatMessage() override { return false; }
	std::u16string PopChatMessage() override { return {}; }
	void SetSessionRole(INT InRole) override { Role = InRole; }
	void EndSession() override { bInSession = false; }
	bool StartMultiplayerSession() override { return bInSession; }
	bool PrepareLockStep(INT) override { return false; }

	FNetPlayerInfo Own;
	// The partner's station as the bridge lists it.
	std::vector<FNetPlayerInfo> Others;
	FNetSessionInfo Hosted;
	FNetSessionInfo Joined;
	FNetSessionInfo Chosen;
	INT ChosenCode = 0;
	std::vector<GameNet::FNetSessionListener*> Listeners;
	bool bJoinPending = false;
	INT Online = -1;
	INT Role = 0;
	bool bInSession = false;
};

constexpr uint32_t GServer = 1, GHall = 10, GYard = 11;

class OnlineMenusTest : public menustest::MenusFixture {
protected:
	OnlineMenusTest() { OpenHost = false; }
	void SetUp() override
	{
		// The class's defaults follow its last save: every test starts with no remembered account.
		auto* Defaults = static_cast<UVelAccountManager*>(UVelAccountManager::StaticClass()->GetDefaultObject());
		Defaults->Accounts.Empty();
		Defaults->bAutoLogin = Defaults->bStoredFlag = 0;
		Defaults->AutoLoginAccount = -1;
		OnlineTest::GClockTicks = false;
		KVClock_SetSource(&OnlineTest::ManualClock);
		MenusFixture::SetUp();
		Service.AddAccount("Alice", "secret");
		Service.AddAccount("Bob", "hidden");
		Service.AddLobbyServer(GServer);
		Service.AddLobby(GHall, GServer, "Hall");
		Service.AddLobby(GYard, GServer, "Yard");
		Discovery.SetAnswer(TestService::LocalDiscovery::ServersText({{"127.0.0.1", Service.RouterPort()}}, {{"127.0.0.1", 7000}}, {}));
		// The game's own host of its client reads these from the system ini.
		GConfig->SetString(TEXT("VELNET"), TEXT("Discovery"), TEXT("discovery.test.invalid"));
		GConfig->SetString(TEXT("VELNET"), TEXT("ProxyAddress"), TEXT("127.0.0.1"));
		GConfig->SetString(TEXT("VELNET"), TEXT("ProxyPort"), *FString(Wide(std::to_string(Discovery.Port())).c_str()));
		OnlineHost = std::make_unique<FEngineOnlineHost>(std::vector<std::string>{"VELNET"}, "1.05");
		ASSERT_TRUE(OnlineClient_Create(*OnlineHost, true));
		appSetLanSession(&Station);
		appSetOnlineServiceDisconnected(false);
		Host = static_cast<UGHTarskInteractionPREGame*>(UObject::ConstructObject(UGHTarskInteractionPREGame::StaticClass(), GTransientPackage));
		Host->Viewport = viewport;
		ASSERT_TRUE(Host->CreateMenusManagers(engine));
	}
	void TearDown() override
	{
		MenusFixture::TearDown();
		appSetLanSession(nullptr);
		OnlineClient_Shutdown();
		KVClock_SetSource(nullptr);
	}

	CPreGameMenusManagerPC* Front() const { return static_cast<CPreGameMenusManagerPC*>(Manager()); }
	CLoginPage& Login() const { return Front()->GameTypePage.CoopPage.LoginPage; }
	CLobbyOnlinePage& Lobby() const { return Login().LobbyList.OnlineMenu.LobbyPage; }

	// One engine frame: the client's router step, its frame, the menus'.
	void Frame()
	{
		if (COnlineServiceManager* M = OnlineClient_GetManager(); M && M->IsRouterThreadRunning()) M->PumpRouterThread();
		OnlineClient_Tick();
		Host->Tick(1.0f / 60.0f);
	}
	// Frames until the condition holds; the bound only ends a broken test.
	template <typename Condition> bool FramesUntil(Condition Done)
	{
		return OnlineTest::Eventually([&] {
			Frame();
			return static_cast<bool>(Done());
		});
	}
	void Type(const std::u16string& Text)
	{
		for (const char16_t C : Text) Manager()->SendTypedKey(C, 0, TEXT(""));
	}
	void Click(CMenuPage& Page, const char* Button)
	{
		ASSERT_NE(FindChild(Page.Page, Button), nullptr) << Button;
		Page.OnActivate(static_cast<tarsk::InteractiveElement*>(FindChild(Page.Page, Button)));
	}
	std::u16string BoxText() const
	{
		tarsk::Instance* Found = FindControl(PageNamed("system_PC", "P_MsgBox"), "L_MSG");
		return Found && Found->GetType() == 8 ? static_cast<tarsk::TextInstance*>(Found)->text : std::u16string(u"<none>");
	}
	// The main menu's co-operative row, then the online row.
	void OpenLogIn()
	{
		Press(40);
		Press(13);
		ASSERT_TRUE(Manager()->IsPageOnTop("P_OfflineOnline"));
		Press(40);
		Press(13);
		ASSERT_TRUE(Manager()->IsPageOnTop("P_Login"));
	}
	// Then the name and password typed.
	void LogIn(const std::u16string& Name, const std::u16string& Password)
	{
		OpenLogIn();
		EXPECT_EQ(Station.Online, 1) << "the bridge serves the online service";
		Type(Name);
		Press(13);
		Type(Password);
		EXPECT_EQ(Login().Password.Text(), Password);
		auto* Shown = static_cast<tarsk::AreaInstance*>(FindChild(Login().Page, "L_PasswordEnter")->GetInstance());
		EXPECT_EQ(Shown->label, std::u16string(Password.size(), u'*')) << "a password is never shown";
		Press(13);
	}

	// Logged in, the Hall joined from the lobby list: the online menu on top.
	void EnterHall()
	{
		LogIn(u"Alice", u"secret");
		ASSERT_TRUE(FramesUntil([&] { return Manager()->IsPageOnTop("P_MenuLobbyList"); }));
		tarsk::ListInstance* Lobbies = FindList(PageNamed("online_PC", "P_MenuLobbyList"), "Lst_Lobby");
		ASSERT_TRUE(FramesUntil([&] { return Lobbies->GetRowCount() == 2; }));
		Lobbies->Select(0, true, false);
		Click(Login().LobbyList, "B_Join");
		ASSERT_TRUE(FramesUntil([&] { return Manager()->IsPageOnTop("P_MenuOnline"); }));
	}
	// Then the online menu's lobby row.
	void EnterLobby()
	{
		EnterHall();
		Press(40);
		Press(40);
		Press(13);
		ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyOnline"));
	}
	// From the lobby into the room a partner made, through the lobby server and the bridge.
	void JoinPartnersRoom(uint32_t& Room)
	{
		EnterLobby();
		Room = Service.PartnerCreatesRoom(GHall, "Den", "", KVMANAGER_PRODUCT_ID, PartnerRoomData(false));
		tarsk::ListInstance* Matches = Lobby().List;
		ASSERT_TRUE(FramesUntil([&] { return Matches->GetRowCount() == 1; }));
		Matches->Select(0, true, false);
		Click(Lobby(), "B_Join");
		ASSERT_TRUE(FramesUntil([&] { return Station.bJoinPending; }));
		Station.AnswerJoin(true);
		ASSERT_TRUE(Manager()->IsPageOnTop("P_RoomOnline"));
		CRoomOnlinePage& RoomPage = Lobby().RoomPage;
		ASSERT_TRUE(FramesUntil([&] { return RoomPage.RoomId == Room && RoomPage.RoomPlayers == 2; }));
	}
	// The game data a partner's room carries: his session record, with a password or not.
	static TestService::Bytes PartnerRoomData(bool Private)
	{
		GameDataBlock Block;
		FNetSessionInfo Record;
		const std::u16string Name = u"Partner";
		std::copy(Name.begin(), Name.end(), Record.Name);
		Record.Mode = 1;
		Record.Mission = 10;
		Record.Online = 1;
		std::memcpy(Block.Session(), static_cast<const void*>(&Record), sizeof(Record));
		Block.SetHasPassword(Private);
		return TestService::Bytes(Block.Bytes, Block.Bytes + KVGAMEDATA_SIZE);
	}

	// A click on a control of the page, released where the pointer is: the page hears it before the control acts.
	static void ReleaseOn(CMenuPage& Page, const char* Control, int16_t X = 0, int16_t Y = 0, uint32_t Buttons = 1)
	{
		auto* Element = static_cast<tarsk::InteractiveElement*>(FindChild(Page.Page, Control));
		ASSERT_NE(Element, nullptr) << Control;
		ASSERT_NE(Element->GetInstance(), nullptr) << Control;
		tarsk::PointerEvent Event;
		Event.x = X;
		Event.y = Y;
		Event.buttons = Buttons;
		Element->GetInstance()->MouseDown(Element, Event);
		Element->GetInstance()->MouseUp(Element, Event);
	}
	static bool Checked(CMenuPage& Page, const char* Box)
	{
		const auto* Element = dynamic_cast<const tarsk::CheckBoxControl*>(FindChild(Page.Page, Box));
		return Element && Element->IsChecked();
	}
	// A click on a row of a list, where the list draws it.
	static void ClickRow(CMenuPage& Page, const char* ListName, int16_t Row, uint32_t Buttons = 1)
	{
		tarsk::ListInstance* List = FindList(Page.Page, ListName);
		ASSERT_NE(List, nullptr) << ListName;
		List->UpdateLayout();
		const tarsk::Rect& Rows = List->GetRowsRect();
		for (int Y = Rows.top; Y <= Rows.bottom; ++Y)
			if (List->HitTest({static_cast<int16_t>(Rows.left + 1), static_cast<int16_t>(Y)}) == Row)
				return ReleaseOn(Page, ListName, static_cast<int16_t>(Rows.left + 1), static_cast<int16_t>(Y), Buttons);
		FAIL() << "row " << Row << " of " << ListName << " is not drawn";
	}
	void ClickLastLogin(int16_t Row) { ClickRow(Login(), "Lst_LastLogin", Row); }
	std::vector<std::string> LastLoginRows() const
	{
		std::vector<std::string> Rows;
		for (int16_t i = 0; Login().LastLogins && i < Login().LastLogins->GetRowCount(); ++i)
			Rows.push_back(std::string(Login().LastLogins->GetRow(i)->text.begin(), Login().LastLogins->GetRow(i)->text.end()));
		return Rows;
	}
	// The account file as another page or the next run of the game reads it.
	struct FStoredAccounts
	{
		FStoredAccounts() : List(static_cast<UVelAccountManager*>(UObject::ConstructObject(UVelAccountManager::StaticClass(), GTransientPackage)))
		{
			List->LoadConfig();
		}
		~FStoredAccounts() { delete List; }
		UVelAccountManager* operator->() const { return List; }
		std::vector<std::string> Names() const
		{
			std::vector<std::string> Out;
			for (INT i = 0; i < List->GetNumAccounts(); ++i)
			{
				const FString Name = List->GetAccountName(i);
				Out.push_back(std::string(*Name, *Name + Name.Len()));
			}
			return Out;
		}
		std::string Password(INT Index) const
		{
			const FString Text = List->GetPassword(Index);
			return std::string(*Text, *Text + Text.Len());
		}
		UVelAccountManager* List;
	};

	TestService::LocalService Service;
	TestService::LocalDiscovery Discovery;
	std::unique_ptr<FEngineOnlineHost> OnlineHost;
	FOnlineStation Station;
};

TEST_F(OnlineMenusTest, AWrongPasswordShowsTheServicesErrorAndTheLogInPageStays)
{
	LogIn(u"Alice", u"wrong1");
	ASSERT_TRUE(FramesUntil([&] { return Manager()->MessageBox.CurrentId() == MSGBOX_OnlineError; }));
	EXPECT_EQ(BoxText(), u"The password is not correct.");
	EXPECT_FALSE(OnlineClient_IsLoggedIn());
	EXPECT_TRUE(Login().Password.Text().empty()) << "the page keeps no copy of a password it handed over";
	// A progress screen put up while the page's error box is open goes with the box.
	Manager()->ShowProgress(true, FString(TEXT("Waiting")));
	ASSERT_TRUE(Login().bMessageShown);
	Manager()->MessageBox.Accept();
	Frame();
	EXPECT_TRUE(Manager()->IsPageOnTop("P_Login")) << "the progress screen is gone";
	EXPECT_FALSE(Login().bMessageShown);
	// A box the page did not mark leaves it.
	Manager()->ShowMessageBox(MSGBOX_OnlineError, FString(), FString(TEXT("Other")));
	Manager()->ShowProgress(true, FString(TEXT("Waiting")));
	Manager()->MessageBox.Accept();
	Frame();
	EXPECT_TRUE(Manager()->IsTopPage(Manager()->ProgressPage));
}

// A local-network join refuses a record of the other network: the local
// network's row takes back the network the online row started.
TEST_F(OnlineMenusTest, TheLocalNetworkRowAfterTheOnlineRowStartsTheNetworkOffline)
{
	Press(40);
	Press(13);
	Press(40);
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_Login"));
	EXPECT_EQ(Station.Online, 1);
	Press(27);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_OfflineOnline"));
	Press(38);
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_MenuCoop"));
	EXPECT_EQ(Station.Online, 0);
}

TEST_F(OnlineMenusTest, TextsTheServiceWouldRefuseNeverLeaveThePage)
{
	struct FCase
	{
		const char16_t* Name;
		const char16_t* Password;
		const char16_t* Shown;
	};
	const FCase Cases[] = {
	    {u"A", u"secret", u"A user name has 2 to 15 letters, digits, dashes, dots or underscores and begins with a letter."},
	    {u"1abc", u"secret", u"A user name has 2 to 15 letters, digits, dashes, dots or underscores and begins with a letter."},
	    {u"Alice", u"x", u"A password has 2 to 16 characters."},
	};
	for (const FCase& Case : Cases)
	{
		Login().UserName.Set(Case.Name);
		Login().Password.Set(Case.Password);
		Login().LogIn();
		EXPECT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_OnlineError);
		EXPECT_EQ(BoxText(), Case.Shown);
		Manager()->MessageBox.Accept();
	}
	EXPECT_EQ(Service.Count(102), 0) << "no log-in reached the service";
}

TEST_F(OnlineMenusTest, TypedAccountTextsKeepToTheirFiltersAndAPasswordIsShownMasked)
{
	FAccountField Name(EAccountText::UserName);
	FAccountField Password(EAccountText::Password);
	Name.Set(u"al ice!_x.y-z0123456789");
	EXPECT_EQ(Name.Text(), u"alice_x.y-z0123") << "blanks and signs go, fifteen characters stay";
	Password.Set(u"p w\u0007d\u00e9\u4e00");
	EXPECT_EQ(Password.Text(), u"p wd\u00e9") << "no control character, nothing without an 8-bit form";
	Password.Type(8);
	EXPECT_EQ(Password.Text(), u"p wd");
	Password.Set(u"12345678901234567890");
	EXPECT_EQ(Password.Text().size(), MENU_PasswordLimit);
}

// The host's road: logged in, the lobby list shows the service's lobbies, the
// Hall is joined, the online menu's create row leads to the creation page,
// whose match becomes a room of the Hall; a second client of the service
// finds it there, without its password, and is let in only with it.
TEST_F(OnlineMenusTest, LoggedInTheHostCreatesAMatchThatASecondClientSeesInTheLobby)
{
	LogIn(u"Alice", u"secret");
	ASSERT_TRUE(FramesUntil([&] { return Manager()->IsPageOnTop("P_MenuLobbyList"); }));
	tarsk::ListInstance* Lobbies = FindList(PageNamed("online_PC", "P_MenuLobbyList"), "Lst_Lobby");
	ASSERT_NE(Lobbies, nullptr);
	ASSERT_TRUE(FramesUntil([&] { return Lobbies->GetRowCount() == 2; }));
	EXPECT_EQ(Lobbies->GetRow(0)->text, u"HALL");
	EXPECT_EQ(Lobbies->GetRow(1)->text, u"YARD");
	EXPECT_EQ(Login().LobbyList.PreferredLobby, static_cast<int32_t>(GHall)) << "both empty: the first wins";

	Lobbies->Select(0, true, false);
	Click(Login().LobbyList, "B_Join");
	ASSERT_TRUE(FramesUntil([&] { return Manager()->IsPageOnTop("P_MenuOnline"); }));
	EXPECT_TRUE(OnlineClient_IsInLobby());
	Press(40);
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_OnlineCreate")) << "the create row opens the creation page";
	COnlineCreatePage& Create = Lobby().CreatePage;
	ASSERT_NE(Create.Options.PasswordRow, nullptr) << "an online match may have a password";
	ASSERT_NE(Create.Options.List, nullptr);
	EXPECT_EQ(Create.Options.List->GetRowCount(), 5);
	EXPECT_EQ(Create.Options.List->GetRow(0)->cells[1].text, u"ALICE") << "the server name is the online name";
	std::u16string Typed = u"PW42";
	std::copy(Typed.begin(), Typed.end(), Create.Options.PasswordRow->Password);

	Click(Create, "B_LoadGame");
	EXPECT_EQ(Station.Role, 1);
	Frame();
	EXPECT_FALSE(Station.bInSession) << "the progress screen gets its two frames first";
	ASSERT_TRUE(FramesUntil([&] { return Manager()->IsPageOnTop("P_RoomOnline"); }));
	EXPECT_TRUE(Station.bInSession);
	EXPECT_EQ(Station.Hosted.Online, 1);
	EXPECT_EQ(FString(Station.Hosted.Password), FString(TEXT("PW42"))) << "the host keeps the password to check joins";
	uint32_t Room = 0;
	char Name[KVROOM_NAME_SIZE] = {};
	ASSERT_TRUE(OnlineClient_GetCurrentRoom(&Room, nullptr, nullptr, Name, nullptr, 0));
	EXPECT_STREQ(Name, "Alice");
	EXPECT_EQ(Station.Hosted.RoomID, static_cast<int32_t>(Room)) << "the session names its room for a client back from the mission";
	EXPECT_EQ(Station.Hosted.LobbyID, static_cast<int32_t>(GHall));
	EXPECT_EQ(Station.Hosted.LobbyServerID, static_cast<int32_t>(GServer));

	// The second client, beside the game's: a player on another machine.
	OnlineTest::FOnlineHostFake BobHost;
	BobHost.Settings["VELNET.Discovery"] = "discovery.test.invalid";
	BobHost.Settings["VELNET.ProxyAddress"] = "127.0.0.1";
	BobHost.Settings["VELNET.ProxyPort"] = std::to_string(Discovery.Port());
	{
		OnlineTest::FManager Bob(BobHost, true);
		auto Run = [&](auto Done) {
			return OnlineTest::Eventually([&] {
				if (Bob.IsRouterThreadRunning()) Bob.PumpRouterThread();
				Bob.Tick();
				Frame();
				return static_cast<bool>(Done());
			});
		};
		Bob.SetUserName("Bob");
		Bob.SetPassword("hidden");
		ASSERT_TRUE(Bob.StartLogin());
		ASSERT_TRUE(Run([&] { return Bob.GetLoginState() == KVLOGIN_CONNECTED; }));
		ASSERT_TRUE(Bob.RequestLoginState(KVLOGIN_LOGIN));
		ASSERT_TRUE(Run([&] { return Bob.GetLoginState() == KVLOGIN_LOGGED_IN && Bob.GetLobbyCount() == 2; }));
		ASSERT_TRUE(Bob.JoinLobby(GHall));
		ASSERT_TRUE(Run([&] { return Bob.GetRoomList().size() == 1; })) << "the match is a room of the Hall";
		const RoomListEntry Seen = Bob.GetRoomList()[0];
		EXPECT_EQ(Seen.RoomId, Room);
		EXPECT_TRUE(Seen.Data.HasPassword());
		FNetSessionInfo Published;
		ASSERT_TRUE(appReadRoomSession(Seen.Data.Bytes, KVGAMEDATA_SIZE, Published));
		EXPECT_EQ(FString(Published.Name), FString(TEXT("Alice")));
		EXPECT_EQ(Published.Password[0], 0) << "the record every station sees carries no password";

		ASSERT_TRUE(Bob.JoinRoom(Room, "PW41"));
		ASSERT_TRUE(Run([&] {
			uint32_t Category = 0, Code = 0;
			return Bob.GetLastError(&Category, &Code) && Code == TestService::ErrorRoomPassword;
		}));
		Bob.ClearLastError();
		ASSERT_TRUE(Bob.JoinRoom(Room, "PW42"));
		ASSERT_TRUE(Run([&] { return Bob.GetRoom().RoomId == Room; })) << "the lobby server checks the host's password";
		EXPECT_EQ(Service.RoomMembers(Room), (std::vector<std::string>{"Alice", "Bob"}));

		// The host leaves the room page: asked first, then the lobby server hears it and the session ends.
		Press(27);
		ASSERT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_LobbyQuit);
		Manager()->MessageBox.Accept();
		EXPECT_FALSE(Station.bInSession);
		EXPECT_FALSE(Manager()->IsPageOnTop("P_RoomOnline"));
		ASSERT_TRUE(Run([&] { return Service.RoomMembers(Room) == std::vector<std::string>{"Bob"}; }));
		EXPECT_EQ(Service.RoomMaster(Room), "Bob") << "the room goes to the one who stays";
	}
}

// The lobby's rooms reach the match list a second after the page opens; a
// protected one asks for its password, which the lobby server checks before
// the bridge joins the host's session and the room page opens.
TEST_F(OnlineMenusTest, APartnersProtectedMatchIsListedAndJoinedWithItsPassword)
{
	EnterHall();
	const uint32_t Room = Service.PartnerCreatesRoom(GHall, "Den", "PW42", KVMANAGER_PRODUCT_ID, PartnerRoomData(true));
	ASSERT_NE(Room, 0u);
	Press(40);
	Press(40);
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyOnline")) << "the lobby row";
	tarsk::ListInstance* Matches = FindList(PageNamed("online_PC", "P_LobbyOnline"), "Lst_Server");
	ASSERT_NE(Matches, nullptr);
	Frame();
	EXPECT_EQ(Matches->GetRowCount(), 0) << "the rooms come after the page's delay";
	ASSERT_TRUE(FramesUntil([&] { return Matches->GetRowCount() == 1; }));
	EXPECT_EQ(Matches->GetRow(0)->value, static_cast<int32_t>(Room));
	EXPECT_EQ(Matches->GetRow(0)->text.substr(0, 7), u"PARTNER");
	{
		const tarsk::ListRow* Shown = Matches->GetRow(0);
		ASSERT_EQ(Shown->cells.size(), 5u);
		tarsk::PackageVortan* Package = Lobby().Package;
		ASSERT_NE(Package->FindResourceById(tarsk::NameCrc("icon_key")), nullptr);
		EXPECT_EQ(Shown->cells[0].material, Package->FindResourceById(tarsk::NameCrc("icon_key"))) << "a protected match shows its lock";
		EXPECT_EQ(Shown->cells[1].text, u"PARTNER");
		EXPECT_EQ(Shown->cells[4].material, Package->FindResourceById(tarsk::NameCrc(appRoomPingImage(Lobby().Items[0].Ping))));
		EXPECT_NE(Shown->cells[4].material, nullptr);
	}
	EXPECT_EQ(std::u16string(static_cast<tarsk::TextInstance*>(FindControl(PageNamed("online_PC", "P_LobbyOnline"), "L_PageIndex"))->text), u"1 / 1");

	// A wrong password: the lobby server's refusal in the lobby's box, and no bridge join.
	Matches->Select(0, true, false);
	Click(Lobby(), "B_Join");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_EnterServerPassword"));
	Type(u"pw41");
	Press(13);
	ASSERT_TRUE(FramesUntil([&] { return Manager()->MessageBox.CurrentId() == MSGBOX_LobbyError; }));
	EXPECT_FALSE(Station.bJoinPending);
	Manager()->MessageBox.Accept();
	Frame();
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyOnline"));
	ASSERT_TRUE(FramesUntil([&] { return Matches->GetRowCount() == 1; })) << "shown again, the page lists the rooms again";

	Matches->Select(0, true, false);
	Click(Lobby(), "B_Join");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_EnterServerPassword"));
	Type(u"pw42");
	Press(13);
	EXPECT_EQ(std::string(Lobby().PasswordPage.Password), "") << "the typed password is not kept once it went to the client";
	ASSERT_TRUE(FramesUntil([&] { return Station.bJoinPending; })) << "admitted with the letters in capitals";
	EXPECT_EQ(Service.RoomMembers(Room), (std::vector<std::string>{"Partner", "Alice"}));
	EXPECT_EQ(Station.Role, 2);
	EXPECT_EQ(FString(Station.Joined.Name), FString(TEXT("Partner")));
	EXPECT_EQ(Station.Joined.Online, 1);
	Station.AnswerJoin(true);
	EXPECT_TRUE(Manager()->IsPageOnTop("P_RoomOnline"));
	const GameNet::FNetSessionListener* LobbyListener = &Lobby();
	EXPECT_EQ(std::count(Station.Listeners.begin(), Station.Listeners.end(), LobbyListener), 0) << "the lobby stops listening once joined";
}

// The partner who made the room leaves it: the room stays with the player,
// whose station now publishes itself as its host, and the caption tells him
// so; a later leave changes nothing. Alone he has nobody to kick; with a new
// partner the kick is asked first and then reaches the lobby server.
TEST_F(OnlineMenusTest, ThePlayerLeftInTheRoomHostsItAndKicksTheNextPartner)
{
	uint32_t Room = 0;
	ASSERT_NO_FATAL_FAILURE(JoinPartnersRoom(Room));
	EXPECT_FALSE(static_cast<tarsk::Element*>(FindChild(Lobby().RoomPage.Page, "B_Kick"))->IsVisible()) << "a client kicks nobody";
	CRoomOnlinePage& RoomPage = Lobby().RoomPage;
	auto Caption = [&] { return static_cast<tarsk::AreaInstance*>(FindChild(RoomPage.Page, "B_ReadyLaunch")->GetInstance())->label; };
	const std::u16string Before = Caption();

	// The bridge makes the station that stays the session's master.
	Station.Role = 1;
	Service.PartnerLeavesRoom(Room);
	ASSERT_TRUE(FramesUntil([&] { return RoomPage.bHostOrPartnerLeft; }));
	EXPECT_NE(Caption(), Before);
	EXPECT_EQ(Caption(), u"YOUR PARTNER LEFT: YOU HOST THE SESSION.");
	EXPECT_EQ(Service.RoomMaster(Room), "Alice");
	EXPECT_TRUE(Manager()->IsPageOnTop("P_RoomOnline")) << "the room is kept";

	Click(RoomPage, "B_Kick");
	ASSERT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_LobbyWait);
	EXPECT_EQ(BoxText(), u"There is no partner to kick.");
	Manager()->MessageBox.Accept();

	FNetPlayerInfo Partner;
	const std::u16string Name = u"Partner";
	std::copy(Name.begin(), Name.end(), Partner.Name);
	Station.Others.push_back(Partner);
	Service.PartnerJoinsRoom(Room);
	ASSERT_TRUE(FramesUntil([&] { return RoomPage.RoomPlayers == 2; }));
	Click(RoomPage, "B_Kick");
	ASSERT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_RoomConfirmKick);
	EXPECT_EQ(Service.RoomMembers(Room), (std::vector<std::string>{"Alice", "Partner"})) << "nobody is kicked before the player says so";
	Manager()->MessageBox.Accept();
	ASSERT_TRUE(FramesUntil([&] { return Service.RoomMembers(Room) == std::vector<std::string>{"Alice"}; }));
	ASSERT_TRUE(FramesUntil([&] { return RoomPage.RoomPlayers == 1; }));
	EXPECT_TRUE(Manager()->IsPageOnTop("P_RoomOnline")) << "the host's own kick leaves him in the room";

	Click(RoomPage, "B_Manage");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_ManageGame"));
	EXPECT_NE(RoomPage.ManagePage.Options.PasswordRow, nullptr) << "the settings of an online match keep its password row";
}

// The service's connection lost after the log-in: the page that notices it
// tells the player once, and the online pages close down to the log-in.
TEST_F(OnlineMenusTest, ALostServiceConnectionIsToldOnceAndClosesTheOnlinePages)
{
	EnterHall();
	Service.DropAll();
	ASSERT_TRUE(FramesUntil([&] { return Manager()->MessageBox.CurrentId() == MSGBOX_OnlineLost; }));
	EXPECT_EQ(BoxText(), u"The connection to the online service was lost.");
	EXPECT_TRUE(appIsOnlineServiceDisconnected());
	Manager()->MessageBox.Accept();
	ASSERT_TRUE(FramesUntil([&] { return Manager()->IsPageOnTop("P_Login"); })) << "every online page closes";
	EXPECT_FALSE(appIsOnlineServiceDisconnected()) << "the log-in page clears the mark";
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), -1) << "told once";
}

// The creation tab: nothing reaches the service before the terms are
// accepted; then the new account is logged in and the lobby list follows.
TEST_F(OnlineMenusTest, ANewAccountIsCreatedOnlyOnceTheTermsAreAccepted)
{
	LogIn(u"", u"");
	Manager()->MessageBox.Accept();
	CCreateAccountPage& Create = Login().CreateAccountPage;
	Click(Login(), "B_CreateAccountTab");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_CreateAccount"));
	Type(u"Carol");
	Press(13);
	Type(u"carol1");
	Press(13);
	Type(u"Carol1");
	Press(13);
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_PasswordMismatch) << "the confirmation differs in a letter's case";
	EXPECT_EQ(BoxText(), u"The two passwords differ.");
	Manager()->MessageBox.Accept();

	Create.Password.Set(u"carol1");
	Create.Confirmation.Set(u"carol1");
	Click(Create, "B_Create");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_OnlineTermsOfUse"));
	Click(Create.TermsPage, "B_Cancel");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_CreateAccount"));
	for (int i = 0; i < 30; ++i) Frame();
	EXPECT_EQ(Service.Count(1), 0) << "cancelled terms send nothing";
	EXPECT_EQ(Service.LastPassword("Carol"), "");

	Create.UserName.Set(u"Carol");
	Create.Password.Set(u"carol1");
	Create.Confirmation.Set(u"carol1");
	Click(Create, "B_Create");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_OnlineTermsOfUse"));
	Click(Create.TermsPage, "B_Accept");
	ASSERT_TRUE(FramesUntil([&] { return Manager()->IsPageOnTop("P_MenuLobbyList"); }));
	EXPECT_EQ(Service.LastPassword("Carol"), "carol1");
	EXPECT_TRUE(OnlineClient_IsLoggedIn());
}

TEST_F(OnlineMenusTest, TheTermsOfUseHoldSixteenHeadingsAndSeventyThreeLinesInTheirOrder)
{
	const FString Text = CTermsOfUsePage::BuildText();
	std::u16string Terms(*Text);
	EXPECT_EQ(Terms.find(u"<?"), std::u16string::npos) << "every piece is in the localisation file";
	size_t Pieces = 0;
	for (size_t At = Terms.find(u"\n\n"); At != std::u16string::npos; At = Terms.find(u"\n\n", At + 2)) ++Pieces;
	EXPECT_EQ(Pieces, 16u + 73u);
	EXPECT_EQ(Terms.substr(0, 26), u"1. ACCEPTANCE\n\n2. THE SERV");
	const size_t Heading3 = Terms.find(u"3. YOUR ACCOUNT"), Line9 = Terms.find(u"2.9."), Line10 = Terms.find(u"3.1.");
	EXPECT_LT(Line9, Heading3) << "heading 3 stands before line 10";
	EXPECT_LT(Heading3, Line10);
}

// The management tab changes the password of the account it logs in with.
TEST_F(OnlineMenusTest, TheManagementTabChangesAnAccountsPassword)
{
	LogIn(u"", u"");
	Manager()->MessageBox.Accept();
	CManageAccountPage& Manage = Login().ManageAccountPage;
	Click(Login(), "B_ManageAccountTab");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_ManageAccount"));
	Manage.UserName.Set(u"Alice");
	Manage.Password.Set(u"secret");
	Manage.NewPassword.Set(u"fresh42");
	Manage.Confirmation.Set(u"fresh4");
	Click(Manage, "B_Modify");
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_PasswordMismatch);
	Manager()->MessageBox.Accept();
	EXPECT_EQ(Service.Count(102), 0) << "refused before any connection";
	Manage.NewPassword.Set(u"fresh42");
	Manage.Confirmation.Set(u"fresh42");
	Click(Manage, "B_Modify");
	ASSERT_TRUE(FramesUntil([&] { return Manager()->IsPageOnTop("P_MenuLobbyList"); }));
	EXPECT_EQ(Service.LastPassword("Alice"), "fresh42");
	EXPECT_TRUE(Manage.NewPassword.Text().empty()) << "the page keeps no copy of the passwords it handed over";
}

// A message to a friend goes out; the answer arrives as a private message,
// shown in the popup over the page the player was on, and the sender is added
// as a friend from it. What another player sends loses its control
// characters.
TEST_F(OnlineMenusTest, PrivateMessagesComeAndGoAndTheirSenderBecomesAFriend)
{
	EnterHall();
	CPrivateMessages& Messages = Front()->PrivateMessages;
	ASSERT_TRUE(Messages.bInitialised);
	auto Activate = [&](const char* Name) {
		Messages.OnActivate(static_cast<tarsk::InteractiveElement*>(FindChild(Messages.Page, Name)));
	};
	Messages.WriteTo(u"Partner");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_PrivateMessage"));
	Activate("B_Reply");
	EXPECT_TRUE(Manager()->IsPageOnTop("P_PrivateMessage")) << "an empty answer sends nothing and keeps the popup";
	Type(u"hi");
	Activate("B_Reply");
	ASSERT_TRUE(FramesUntil([&] { return Messages.State == CPrivateMessages::STATE_Message && Manager()->IsPageOnTop("P_PrivateMessage"); }))
	    << "the partner's answer";
	EXPECT_EQ(Messages.Correspondent, u"Partner");
	EXPECT_EQ(std::u16string(static_cast<tarsk::TextInstance*>(FindControl(Messages.Page, "L_Msg"))->text), u"re: hi");
	EXPECT_FALSE(Messages.IsFriend(u"Partner"));
	Activate("B_AddFriend");
	ASSERT_TRUE(FramesUntil([&] { return Messages.IsFriend(u"Partner"); })) << "the service's friend update";
	EXPECT_EQ(Messages.Friends[0].Status, 1);
	Activate("B_Return");
	EXPECT_TRUE(Manager()->IsPageOnTop("P_MenuOnline")) << "the popup closes over the page it came over";

	Service.PushToAll(101, {TestService::Item::T("Part\x02ner"), TestService::Item::T("a\x07" "b\nc"), TestService::Item::T("")});
	ASSERT_TRUE(FramesUntil([&] { return Manager()->IsPageOnTop("P_PrivateMessage"); }));
	EXPECT_EQ(Messages.Correspondent, u"Partner");
	EXPECT_EQ(std::u16string(static_cast<tarsk::TextInstance*>(FindControl(Messages.Page, "L_Msg"))->text), u"abc");
	Service.DropAll();
	ASSERT_TRUE(FramesUntil([&] { return !Manager()->IsPageOnTop("P_PrivateMessage"); })) << "a lost service closes the popup";
	EXPECT_TRUE(Messages.Queue.empty());
}

// Rooms beyond a page of twenty-five wait in the page's items until the
// player pages to them; a room of another lobby server is never listed.
TEST_F(OnlineMenusTest, TheMatchListShowsTwentyFiveRoomsAPageAndKeepsToItsLobbyServer)
{
	EnterLobby();
	CLobbyOnlinePage& Page = Lobby();
	const TestService::Bytes Data = PartnerRoomData(false);
	auto PageIndex = [&] { return std::u16string(static_cast<tarsk::TextInstance*>(FindControl(Page.Page, "L_PageIndex"))->text); };
	EXPECT_EQ(PageIndex(), u"1 / 1") << "an empty lobby";
	Page.OnRoomEntry(500, GServer + 1, "Elsewhere", 1, Data.data(), nullptr);
	EXPECT_TRUE(Page.Items.empty()) << "another lobby server's room";
	for (uint32_t Room = 1; Room <= 30; ++Room)
	{
		TestService::Bytes Named = Data;
		FNetSessionInfo Record;
		ASSERT_TRUE(appReadRoomSession(Named.data(), Named.size(), Record));
		const std::u16string Name = u"Room" + Wide(std::to_string(Room));
		std::fill(std::begin(Record.Name), std::end(Record.Name), 0);
		std::copy(Name.begin(), Name.end(), Record.Name);
		std::memcpy(Named.data() + KVGAMEDATA_SESSION_OFFSET, static_cast<const void*>(&Record), sizeof(Record));
		Page.OnRoomEntry(Room, GServer, "", Room == 7 ? 2 : 1, Named.data(), nullptr);
	}
	ASSERT_EQ(Page.Items.size(), 30u);
	ASSERT_EQ(Page.List->GetRowCount(), 25);
	EXPECT_EQ(PageIndex(), u"1 / 2");
	EXPECT_TRUE(Page.List->GetRow(6)->disabled) << "a full room";
	Click(Page, "B_Foward");
	ASSERT_EQ(Page.List->GetRowCount(), 5);
	EXPECT_EQ(Page.List->GetRow(0)->value, 26);
	EXPECT_EQ(PageIndex(), u"2 / 2");
	Click(Page, "B_Foward");
	EXPECT_EQ(Page.List->GetRow(0)->value, 26) << "no page past the last";
	Page.List->Select(4, true, false);
	Click(Page, "B_Join");
	EXPECT_TRUE(Page.bJoining) << "the fifth row of the second page is room 30";
	Click(Page, "B_Backward");
	EXPECT_EQ(PageIndex(), u"1 / 2");
	EXPECT_EQ(Page.List->GetRow(0)->value, 1);
}

// Play now: the filter page saves its criteria, the lobby then joins the
// first open room that passes them, and a protected one is passed over.
TEST_F(OnlineMenusTest, PlayNowSavesTheFiltersAndJoinsTheFirstFittingOpenRoom)
{
	EnterHall();
	Service.PartnerCreatesRoom(GHall, "Locked", "PW42", KVMANAGER_PRODUCT_ID, PartnerRoomData(true));
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_OnlineQuickMatchFilter"));
	CQuickMatchFilterPage& Filter = Login().LobbyList.OnlineMenu.FilterPage;
	ASSERT_NE(Filter.Options.List, nullptr);
	EXPECT_EQ(Filter.Options.List->GetRowCount(), 4) << "name, mode, map, difficulty";
	EXPECT_EQ(Filter.Options.List->GetRow(3)->cells[1].text, u"ALL") << "a filter takes any value";
	Click(Filter, "B_Search");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyOnline")) << "the online menu hands over to the lobby";
	EXPECT_FALSE(appIsQuickMatchRequested()) << "the lobby took the request";
	for (int i = 0; i < 90; ++i) Frame();
	EXPECT_FALSE(Lobby().bJoining) << "a protected room is never joined automatically";
	const uint32_t Open = Service.PartnerCreatesRoom(GHall, "Open", "", KVMANAGER_PRODUCT_ID, PartnerRoomData(false));
	ASSERT_TRUE(FramesUntil([&] { return Station.bJoinPending; })) << "admitted and joining the host's session";
	EXPECT_EQ(Service.RoomMembers(Open), (std::vector<std::string>{"Partner", "Alice"}));
	int32_t Voice = 9, Difficulty = 9, Mission = 9, Mode = 9;
	char16_t Name[33] = {};
	OnlineClient_LoadSearchFilters(&Voice, &Difficulty, &Mission, &Mode, Name);
	EXPECT_EQ(Difficulty, 0);
	EXPECT_EQ(Mode, 0);
}

// The friends page lists the lobby's players (the player's own row drawn
// apart), his friends and his ignore list, and its buttons are requests to
// the service that the lists then follow.
TEST_F(OnlineMenusTest, TheFriendsPageFollowsTheServicesListsAndItsButtonsChangeThem)
{
	EnterHall();
	Press(40);
	Press(40);
	Press(40);
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_FriendsManagement"));
	CFriendsManagementPage& Page = Login().LobbyList.OnlineMenu.FriendsPage;
	// The lobby server's news of the lobby's members, as the client hands it on.
	const uint32_t Lobby = GHall;
	OnlineClient_GetManager()->MemberGroupJoin("Alice", 0, &Lobby, 1, GServer, "", "", 0, nullptr, 0, 1, 0);
	OnlineClient_GetManager()->MemberGroupJoin("Bob\x01", 0, &Lobby, 1, GServer, "", "", 0, nullptr, 0, 1, 0);
	OnlineClient_GetManager()->MemberGroupJoin("ALICE", 0, &Lobby, 1, GServer, "", "", 0, nullptr, 0, 1, 0);
	ASSERT_EQ(Page.Players->GetRowCount(), 2) << "a name once, whatever its case";
	EXPECT_EQ(Page.Players->GetRow(0)->text, u"Alice");
	EXPECT_EQ(Page.Players->GetRow(1)->text, u"Bob") << "without its control character";
	OnlineClient_GetManager()->MemberGroupLeave("Bob", GHall, GServer);
	ASSERT_EQ(Page.Players->GetRowCount(), 1);
	for (const char* Button : {"B_MoveToFriends", "B_MoveToBlack", "B_RemoveFromFriends", "B_RemoveFromBlack"})
		EXPECT_FALSE(static_cast<tarsk::InteractiveElement*>(FindChild(Page.Page, Button))->IsEnabled()) << Button;

	ASSERT_TRUE(OnlineClient_AddFriend("Partner"));
	ASSERT_TRUE(FramesUntil([&] { return Page.Friends->GetRowCount() == 1; }));
	EXPECT_EQ(Page.Friends->GetRow(0)->text, u"Partner");
	EXPECT_EQ(Page.Friends->GetRow(0)->value, 1) << "the friend's status";
	Page.Friends->Select(0, true, false);
	Page.EnableButtonsFor(Page.Friends);
	EXPECT_TRUE(static_cast<tarsk::InteractiveElement*>(FindChild(Page.Page, "B_RemoveFromFriends"))->IsEnabled());
	EXPECT_FALSE(static_cast<tarsk::InteractiveElement*>(FindChild(Page.Page, "B_MoveToFriends"))->IsEnabled());
	Click(Page, "B_RemoveFromFriends");
	EXPECT_EQ(Page.Friends->GetRowCount(), 0);
	EXPECT_FALSE(Front()->PrivateMessages.IsFriend(u"Partner"));

	ASSERT_TRUE(OnlineClient_AddIgnore("Partner"));
	ASSERT_TRUE(FramesUntil([&] { return Page.Ignored->GetRowCount() == 1; }));
	EXPECT_EQ(Service.Ignored("Alice"), std::vector<std::string>{"Partner"});
	Page.Ignored->Select(0, true, false);
	Click(Page, "B_RemoveFromBlack");
	EXPECT_EQ(Page.Ignored->GetRowCount(), 0);
	ASSERT_TRUE(FramesUntil([&] { return Service.Ignored("Alice").empty(); }));

	Press(27);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_MenuOnline"));
	ASSERT_TRUE(OnlineClient_AddFriend("Partner"));
	ASSERT_TRUE(FramesUntil([&] { return Front()->PrivateMessages.IsFriend(u"Partner"); }));
	EXPECT_EQ(Page.Friends->GetRowCount(), 0) << "a closed page hears nothing";
}

// What another station announces is read within its size.
TEST(OnlineRoomItemTest, ARoomsGameDataIsReadWithinItsFieldsAndAShortOneIsRefused)
{
	GameDataBlock Block;
	FNetSessionInfo Record;
	for (auto& C : Record.Name) C = u'N';
	for (auto& C : Record.Password) C = u'P';
	Record.Mode = 2;
	Record.Mission = 10;
	std::memcpy(Block.Session(), static_cast<const void*>(&Record), sizeof(Record));
	Block.SetHasPassword(true);
	FOnlineRoomItem Item;
	ASSERT_TRUE(appReadRoomItem(7, 2, Block.Bytes, KVGAMEDATA_SIZE, Item));
	EXPECT_EQ(Item.Name.Len(), 19) << "the name ends within its field";
	EXPECT_EQ(Item.Mode, 2);
	EXPECT_EQ(Item.Mission, 10);
	EXPECT_EQ(Item.RoomId, 7);
	EXPECT_EQ(Item.State, FOnlineRoomItem::STATE_Full);
	EXPECT_TRUE(Item.bPrivate);
	FOnlineRoomItem Kept;
	Kept.RoomId = 3;
	EXPECT_FALSE(appReadRoomItem(8, 1, Block.Bytes, KVGAMEDATA_SIZE - 1, Kept));
	EXPECT_FALSE(appReadRoomItem(8, 1, nullptr, 0, Kept));
	EXPECT_EQ(Kept.RoomId, 3) << "nothing taken from refused data";
	const std::pair<INT, const char*> Pings[] = {{123, "ping_good"}, {124, "ping_medium"}, {199, "ping_medium"}, {200, "ping_bad"}};
	for (const auto& [Ms, Image] : Pings) EXPECT_STREQ(appRoomPingImage(Ms), Image) << Ms;
}

// The two boxes of the log-in page go with the account into the account
// file: the password only when it is remembered, and the automatic log-in
// with it. The page keeps no plain copy of the password it handed over.
struct FRememberCase
{
	const char* Clicked; // the boxes clicked, in order, before the log-in
	bool bRemembered;
	bool bAutomatic;
};

class OnlineRememberTest : public OnlineMenusTest, public ::testing::WithParamInterface<FRememberCase> {};

TEST_P(OnlineRememberTest, ALogInStoresTheAccountWithTheBoxesStates)
{
	OpenLogIn();
	Type(u"Alice");
	Press(13);
	Type(u"secret");
	for (const char* Box = GetParam().Clicked; *Box; ++Box) ReleaseOn(Login(), *Box == '1' ? "Check01" : "Check02");
	EXPECT_EQ(Checked(Login(), "Check01"), GetParam().bRemembered);
	EXPECT_EQ(Checked(Login(), "Check02"), GetParam().bAutomatic);
	Press(13);
	EXPECT_TRUE(Login().Password.Text().empty());
	ASSERT_TRUE(FramesUntil([&] { return Manager()->IsPageOnTop("P_MenuLobbyList"); }));
	EXPECT_EQ(Login().PendingPassword.Num(), 0) << "stored, the page's enciphered copy is gone";

	FStoredAccounts Stored;
	ASSERT_EQ(Stored.Names(), std::vector<std::string>{"Alice"});
	EXPECT_EQ(Stored.Password(0), GetParam().bRemembered ? "secret" : "");
	EXPECT_EQ(Stored->IsPasswordRemembered(0), GetParam().bRemembered);
	EXPECT_EQ(Stored->GetAutoLoginAccount(), GetParam().bAutomatic ? 0 : -1);
}

INSTANTIATE_TEST_SUITE_P(Boxes, OnlineRememberTest,
    ::testing::Values(FRememberCase{"", false, false}, FRememberCase{"1", true, false}, FRememberCase{"2", true, true},
        FRememberCase{"21", true, true}, FRememberCase{"122", true, false}));

// The boxes' rules run before the clicked box toggles: the password stays
// remembered while the automatic log-in is on and is not remembered while a
// field is empty; an empty field clears both boxes on the next update.
TEST_F(OnlineMenusTest, TheLogInPagesBoxesKeepToTheirRules)
{
	OpenLogIn();
	struct FCase
	{
		const char16_t* Name;
		const char16_t* Password;
		bool Remember, Automatic; // before the click
		const char* Box;
		bool RememberAfter, AutomaticAfter;
	};
	const FCase Cases[] = {
	    {u"Alice", u"secret", false, false, "Check01", true, false},
	    {u"", u"secret", false, false, "Check01", false, false},
	    {u"Alice", u"", false, false, "Check01", false, false},
	    {u"Alice", u"secret", true, true, "Check01", true, true},
	    {u"Alice", u"secret", true, false, "Check01", false, false},
	    {u"Alice", u"secret", false, false, "Check02", true, true},
	    {u"Alice", u"secret", true, true, "Check02", true, false},
	};
	for (const FCase& Case : Cases)
	{
		Login().UserName.Set(Case.Name);
		Login().Password.Set(Case.Password);
		Login().RememberBox->SetChecked(Case.Remember);
		Login().AutomaticBox->SetChecked(Case.Automatic);
		ReleaseOn(Login(), Case.Box);
		EXPECT_EQ(Checked(Login(), "Check01"), Case.RememberAfter) << Case.Box << " " << Case.Remember << Case.Automatic;
		EXPECT_EQ(Checked(Login(), "Check02"), Case.AutomaticAfter) << Case.Box << " " << Case.Remember << Case.Automatic;
	}
	Login().UserName.Set(u"Alice");
	Login().Password.Set(u"secret");
	Login().RememberBox->SetChecked(true);
	Login().AutomaticBox->SetChecked(true);
	Frame();
	EXPECT_TRUE(Checked(Login(), "Check02")) << "both fields filled: the boxes stay";
	Login().UserName.Wipe();
	Frame();
	EXPECT_FALSE(Checked(Login(), "Check01"));
	EXPECT_FALSE(Checked(Login(), "Check02"));
}

// A stored automatic account logs in as the page opens, with the fields
// filled from the file; back on the page after logging off, the same page
// object does not log in again.
TEST_F(OnlineMenusTest, TheAutomaticAccountLogsInOnceWhenTheLogInPageOpens)
{
	{
		FStoredAccounts Stored;
		Stored->AddAccount(TEXT("Bob"), TEXT("hidden"), 1, 0);
		Stored->AddAccount(TEXT("Alice"), TEXT("secret"), 1, 1);
	}
	Press(40);
	Press(13);
	Press(40);
	Press(13);
	EXPECT_EQ(LastLoginRows(), (std::vector<std::string>{"Bob", "Alice"}));
	EXPECT_EQ(Login().UserName.Text(), u"Alice");
	EXPECT_TRUE(Login().Password.Text().empty()) << "handed to the client, the password leaves the field";
	ASSERT_TRUE(FramesUntil([&] { return Manager()->IsPageOnTop("P_MenuLobbyList"); }));
	EXPECT_TRUE(OnlineClient_IsLoggedIn());
	EXPECT_EQ(Service.Count(102), 1);

	Press(27);
	ASSERT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_Logoff);
	Manager()->MessageBox.Accept();
	ASSERT_TRUE(FramesUntil([&] { return Manager()->IsPageOnTop("P_Login"); }));
	for (int i = 0; i < 30; ++i) Frame();
	EXPECT_FALSE(OnlineClient_IsLoggedIn());
	EXPECT_EQ(Service.Count(102), 1) << "the automatic log-in runs once per page";
	EXPECT_TRUE(Login().UserName.Text().empty());
	FStoredAccounts Stored;
	EXPECT_EQ(Stored->GetAutoLoginAccount(), 1) << "the account logs in by itself again on the next run";
}

// A row of the remembered accounts fills the fields and the boxes; "B_Remove"
// takes the selected row's account out of the file, and a row whose index
// another page's change has moved still removes its own account.
TEST_F(OnlineMenusTest, TheRememberedAccountsFillTheFieldsAndAreRemovedByTheirRow)
{
	{
		FStoredAccounts Stored;
		Stored->AddAccount(TEXT("Alice"), TEXT("secret"), 1, 0);
		Stored->AddAccount(TEXT("Bob"), TEXT("hidden"), 0, 0);
		Stored->AddAccount(TEXT("Carol"), TEXT("quiet7"), 1, 1);
		// Not now: the automatic account is Carol, but this test opens the page already logged in.
	}
	Login().bAutomaticLoginDone = true;
	OpenLogIn();
	Frame();
	ASSERT_EQ(LastLoginRows(), (std::vector<std::string>{"Alice", "Bob", "Carol"}));

	EXPECT_LT(Login().LastLogins->GetSelected(), 0) << "no account is chosen for the player";
	Click(Login(), "B_Remove");
	EXPECT_EQ(LastLoginRows().size(), 3u) << "no row selected: nothing removed";
	{
		FStoredAccounts Stored;
		EXPECT_EQ(Stored->GetNumAccounts(), 3);
	}

	struct FCase
	{
		int16_t Row;
		const char16_t* Name;
		const char16_t* Password;
		bool Remember, Automatic;
	};
	const FCase Cases[] = {{2, u"Carol", u"quiet7", true, true}, {1, u"Bob", u"", false, false}, {0, u"Alice", u"secret", true, false}};
	for (const FCase& Case : Cases)
	{
		ClickLastLogin(Case.Row);
		EXPECT_EQ(Login().LastLogins->GetSelected(), Case.Row);
		EXPECT_EQ(Login().UserName.Text(), Case.Name);
		EXPECT_EQ(Login().Password.Text(), Case.Password);
		auto* Shown = static_cast<tarsk::AreaInstance*>(FindChild(Login().Page, "L_PasswordEnter")->GetInstance());
		EXPECT_EQ(Shown->label, std::u16string(std::u16string(Case.Password).size(), u'*'));
		EXPECT_EQ(Checked(Login(), "Check01"), Case.Remember);
		EXPECT_EQ(Checked(Login(), "Check02"), Case.Automatic);
	}

	// Another page takes Alice out: the rows still say Bob is the second account.
	{
		FStoredAccounts Stored;
		Stored->RemoveAccount(0);
	}
	ClickLastLogin(1);
	EXPECT_EQ(Login().UserName.Text(), u"Bob");
	Click(Login(), "B_Remove");
	FStoredAccounts Stored;
	EXPECT_EQ(Stored.Names(), std::vector<std::string>{"Carol"}) << "the row's own account goes, not the one now at its index";
	EXPECT_EQ(LastLoginRows(), std::vector<std::string>{"Carol"});

	ClickLastLogin(0);
	Click(Login(), "B_Remove");
	FStoredAccounts After;
	EXPECT_EQ(After->GetNumAccounts(), 0);
	EXPECT_EQ(After->GetAutoLoginAccount(), -1) << "the automatic account removed, none logs in by itself";
	EXPECT_TRUE(LastLoginRows().empty());
}

// What another account page stored while this one was open is kept when
// this one stores its log-in; a changed password replaces only the stored
// password of an account the list knows, and adds none.
TEST_F(OnlineMenusTest, StoringAnAccountKeepsWhatOtherPagesStoredAndAChangedPasswordAddsNone)
{
	OpenLogIn();
	{
		FStoredAccounts Stored;
		Stored->AddAccount(TEXT("Bob"), TEXT("hidden"), 1, 0);
	}
	Type(u"Alice");
	Press(13);
	Type(u"secret");
	ReleaseOn(Login(), "Check01");
	Press(13);
	ASSERT_TRUE(FramesUntil([&] { return Manager()->IsPageOnTop("P_MenuLobbyList"); }));
	{
		FStoredAccounts Stored;
		EXPECT_EQ(Stored.Names(), (std::vector<std::string>{"Bob", "Alice"}));
	}
	Press(27);
	Manager()->MessageBox.Accept();
	ASSERT_TRUE(FramesUntil([&] { return Manager()->IsPageOnTop("P_Login"); }));
	for (int i = 0; i < 10; ++i) Frame();

	CManageAccountPage& Manage = Login().ManageAccountPage;
	Click(Login(), "B_ManageAccountTab");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_ManageAccount"));
	Manage.UserName.Set(u"Alice");
	Manage.Password.Set(u"secret");
	Manage.NewPassword.Set(u"fresh42");
	Manage.Confirmation.Set(u"fresh42");
	Click(Manage, "B_Modify");
	ASSERT_TRUE(FramesUntil([&] { return Manager()->IsPageOnTop("P_MenuLobbyList"); }));
	EXPECT_EQ(Manage.PendingPassword.Num(), 0);
	FStoredAccounts Stored;
	ASSERT_EQ(Stored.Names(), (std::vector<std::string>{"Bob", "Alice"})) << "no account added";
	EXPECT_EQ(Stored.Password(1), "fresh42");
	EXPECT_EQ(Stored.Password(0), "hidden");
}

// A new account is remembered with the creation tab's boxes once the service opened it.
TEST_F(OnlineMenusTest, ANewAccountIsRememberedWithTheCreationTabsBoxes)
{
	OpenLogIn();
	CCreateAccountPage& Create = Login().CreateAccountPage;
	Click(Login(), "B_CreateAccountTab");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_CreateAccount"));
	Create.UserName.Set(u"Dana");
	Create.Password.Set(u"brand9");
	Create.Confirmation.Set(u"brand9");
	ReleaseOn(Create, "Check02");
	EXPECT_TRUE(Checked(Create, "Check01")) << "the automatic log-in remembers the password";
	Click(Create, "B_Create");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_OnlineTermsOfUse"));
	Click(Create.TermsPage, "B_Accept");
	ASSERT_TRUE(FramesUntil([&] { return Manager()->IsPageOnTop("P_MenuLobbyList"); }));
	FStoredAccounts Stored;
	ASSERT_EQ(Stored.Names(), std::vector<std::string>{"Dana"});
	EXPECT_EQ(Stored.Password(0), "brand9");
	EXPECT_EQ(Stored->GetAutoLoginAccount(), 0);
}

// "B_Refresh" asks the lobby server for every room again, then rests for
// three seconds of frames; a click while it rests changes nothing.
TEST_F(OnlineMenusTest, TheMatchListsRefreshButtonRestsThreeSecondsAfterAClick)
{
	EnterLobby();
	CLobbyOnlinePage& Page = Lobby();
	auto* Refresh = static_cast<tarsk::InteractiveElement*>(FindChild(Page.Page, "B_Refresh"));
	ASSERT_NE(Refresh, nullptr);
	for (int i = 0; i < 70; ++i) Frame();
	EXPECT_TRUE(Refresh->IsEnabled());
	Page.OnRoomEntry(1, GServer, "", 1, PartnerRoomData(false).data(), nullptr);
	ASSERT_EQ(Page.Items.size(), 1u);

	Click(Page, "B_Refresh");
	EXPECT_FALSE(Refresh->IsEnabled());
	EXPECT_TRUE(Page.Items.empty()) << "the list starts again from what the client replays";
	for (int i = 0; i < 60; ++i) Frame();
	Page.OnRoomEntry(1, GServer, "", 1, PartnerRoomData(false).data(), nullptr);
	ASSERT_EQ(Page.Items.size(), 1u);
	Click(Page, "B_Refresh");
	EXPECT_EQ(Page.Items.size(), 1u) << "resting, the button does nothing";
	for (int i = 0; i < 110; ++i) Frame();
	EXPECT_FALSE(Refresh->IsEnabled()) << "the rest is counted from the first click";
	for (int i = 0; i < 20; ++i) Frame();
	EXPECT_TRUE(Refresh->IsEnabled());
}

// A right click on a name opens its list's menu with the entries that fit
// the name; the menu's choice goes to the service as the buttons' do. The
// player's own name gets no menu while another row is selected.
TEST_F(OnlineMenusTest, TheFriendsPagesListsOpenTheirMenusOnARightClick)
{
	EnterHall();
	Press(40);
	Press(40);
	Press(40);
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_FriendsManagement"));
	CFriendsManagementPage& Page = Login().LobbyList.OnlineMenu.FriendsPage;
	const uint32_t Lobby = GHall;
	OnlineClient_GetManager()->MemberGroupJoin("Alice", 0, &Lobby, 1, GServer, "", "", 0, nullptr, 0, 1, 0);
	OnlineClient_GetManager()->MemberGroupJoin("Bob", 0, &Lobby, 1, GServer, "", "", 0, nullptr, 0, 1, 0);
	ASSERT_EQ(Page.Players->GetRowCount(), 2);
	CContextMenu& Menu = Manager()->ContextMenu;
	auto Offered = [&] {
		std::string Mask;
		for (int16_t i = 0; Menu.GetList() && i < Menu.GetList()->GetRowCount(); ++i) Mask += Menu.GetList()->GetRow(i)->disabled ? '-' : '+';
		return Mask;
	};
	auto Choose = [&](int16_t Entry) {
		ASSERT_TRUE(Menu.IsOpen());
		Menu.GetList()->Select(Entry, true, false);
		Menu.Choose();
	};
	constexpr uint32_t Right = 2;

	Page.Players->Select(1, true, false);
	ClickRow(Page, "Lst_ListPlayers", 0, Right);
	EXPECT_FALSE(Menu.IsOpen()) << "no menu over one's own name";

	ClickRow(Page, "Lst_ListPlayers", 1, Right);
	ASSERT_TRUE(Menu.IsOpen());
	EXPECT_EQ(Offered(), "++");
	EXPECT_TRUE(static_cast<tarsk::InteractiveElement*>(FindChild(Page.Page, "B_MoveToFriends"))->IsEnabled()) << "the buttons follow the clicked list";
	Choose(CPlayerMenuCallback::ENTRY_AddFriend);
	ASSERT_TRUE(FramesUntil([&] { return Page.Friends->GetRowCount() == 1; }));
	EXPECT_TRUE(Front()->PrivateMessages.IsFriend(u"Bob"));

	ClickRow(Page, "Lst_ListPlayers", 1, Right);
	EXPECT_EQ(Offered(), "-+") << "a friend already is not offered again";
	Menu.Dismiss();

	struct FStatusCase
	{
		int32_t Status;
		const char* Offered;
	};
	for (const FStatusCase& Case : {FStatusCase{0, "+++"}, FStatusCase{1, "++-"}, FStatusCase{2, "++-"}, FStatusCase{3, "---"}})
	{
		const_cast<tarsk::ListRow*>(Page.Friends->GetRow(0))->value = Case.Status;
		ClickRow(Page, "Lst_ListFriends", 0, Right);
		EXPECT_EQ(Offered(), Case.Offered) << "status " << Case.Status;
		Menu.Dismiss();
	}
	const_cast<tarsk::ListRow*>(Page.Friends->GetRow(0))->value = 1;
	ClickRow(Page, "Lst_ListFriends", 0, Right);
	Choose(CFriendMenuCallback::ENTRY_RemoveFriend);
	EXPECT_EQ(Page.Friends->GetRowCount(), 0);
	EXPECT_FALSE(Front()->PrivateMessages.IsFriend(u"Bob"));

	ClickRow(Page, "Lst_ListPlayers", 1, Right);
	Choose(CPlayerMenuCallback::ENTRY_AddIgnore);
	ASSERT_TRUE(FramesUntil([&] { return Page.Ignored->GetRowCount() == 1; }));
	EXPECT_EQ(Service.Ignored("Alice"), std::vector<std::string>{"Bob"});
	ClickRow(Page, "Lst_ListBlack", 0, Right);
	EXPECT_EQ(Offered(), "+");
	Choose(CIgnoreMenuCallback::ENTRY_RemoveIgnore);
	EXPECT_EQ(Page.Ignored->GetRowCount(), 0);
	ASSERT_TRUE(FramesUntil([&] { return Service.Ignored("Alice").empty(); }));
}

// The lobby's person list: the selector shows the lobby's players (the
// player's own row disabled, the service's news of who comes and goes) or his
// friends with their status, and a right click opens the view's menu with
// the entries that fit the name.
TEST_F(OnlineMenusTest, TheLobbysPersonListShowsItsPlayersOrFriendsAndTheirMenus)
{
	EnterLobby();
	CLobbyOnlinePage& Page = Lobby();
	tarsk::ListInstance* Persons = Page.Persons;
	ASSERT_NE(Persons, nullptr);
	auto Names = [&] {
		std::vector<std::string> Rows;
		for (int16_t i = 0; i < Persons->GetRowCount(); ++i)
			Rows.push_back(std::string(Persons->GetRow(i)->text.begin(), Persons->GetRow(i)->text.end()));
		return Rows;
	};
	ASSERT_TRUE(FramesUntil([&] { return Persons->GetRowCount() == 1; })) << "the lobby server lists who is in the lobby";
	EXPECT_EQ(Names(), std::vector<std::string>{"Alice"});
	EXPECT_TRUE(Persons->GetRow(0)->disabled) << "the player's own row";
	Service.PartnerJoinsRoom(GHall);
	ASSERT_TRUE(FramesUntil([&] { return Persons->GetRowCount() == 2; }));
	EXPECT_EQ(Names(), (std::vector<std::string>{"Alice", "Partner"}));
	EXPECT_FALSE(Persons->GetRow(1)->disabled);

	CContextMenu& Menu = Manager()->ContextMenu;
	auto Offered = [&] {
		std::string Mask;
		for (int16_t i = 0; Menu.GetList() && i < Menu.GetList()->GetRowCount(); ++i) Mask += Menu.GetList()->GetRow(i)->disabled ? '-' : '+';
		return Mask;
	};
	constexpr uint32_t Right = 2;
	Persons->Select(1, true, false);
	ClickRow(Page, "Lst_ListItem", 0, Right);
	EXPECT_FALSE(Menu.IsOpen()) << "no menu over one's own disabled row";
	ClickRow(Page, "Lst_ListItem", 1, Right);
	ASSERT_TRUE(Menu.IsOpen());
	EXPECT_EQ(Offered(), "++");
	Menu.GetList()->Select(CPlayerMenuCallback::ENTRY_AddFriend, true, false);
	Menu.Choose();
	ASSERT_TRUE(FramesUntil([&] { return Front()->PrivateMessages.IsFriend(u"Partner"); }));
	ClickRow(Page, "Lst_ListItem", 1, Right);
	EXPECT_EQ(Offered(), "-+") << "a friend already";
	Menu.Dismiss();

	// The selector's drop-down opens over the list, and its rows or the catcher close it.
	tarsk::Element* DropDown = FindChild(Page.Page, "Lst_players");
	tarsk::Element* Catcher = FindChild(Page.Page, "B_EmptyCatchAllButton");
	ASSERT_NE(DropDown, nullptr);
	EXPECT_FALSE(DropDown->IsVisible());
	EXPECT_FALSE(Catcher->IsVisible());
	Click(Page, "B_Player");
	EXPECT_TRUE(DropDown->IsVisible());
	EXPECT_TRUE(Catcher->IsVisible());
	Click(Page, "B_EmptyCatchAllButton");
	EXPECT_FALSE(DropDown->IsVisible());
	Click(Page, "B_Player");
	Page.Selector->Select(1, true, false);
	Click(Page, "Lst_players");
	EXPECT_FALSE(DropDown->IsVisible());
	EXPECT_EQ(static_cast<tarsk::AreaInstance*>(FindChild(Page.Page, "B_Player")->GetInstance())->label, u"FRIENDS");
	ASSERT_EQ(Names(), std::vector<std::string>{"Partner"}) << "every friend known so far";
	EXPECT_EQ(Persons->GetRow(0)->value, 1) << "the friend's status";
	Service.PartnerLeavesRoom(GHall);
	for (int i = 0; i < 10; ++i) Frame();
	EXPECT_EQ(Persons->GetRowCount(), 1) << "the friends view hears nothing of the lobby";

	struct FStatusCase
	{
		int32_t Status;
		const char* Offered;
	};
	for (const FStatusCase& Case : {FStatusCase{0, "+++"}, FStatusCase{1, "++-"}, FStatusCase{2, "++-"}, FStatusCase{3, "---"}})
	{
		Page.OnFriendEntry("Partner", Case.Status);
		ASSERT_EQ(Persons->GetRowCount(), 1) << "a friend's row is found again";
		ClickRow(Page, "Lst_ListItem", 0, Right);
		EXPECT_EQ(Offered(), Case.Offered) << "status " << Case.Status;
		Menu.Dismiss();
	}
	Page.OnFriendEntry("Partner", 1);
	ClickRow(Page, "Lst_ListItem", 0, Right);
	Menu.GetList()->Select(CFriendMenuCallback::ENTRY_RemoveFriend, true, false);
	Menu.Choose();
	EXPECT_EQ(Persons->GetRowCount(), 0);
	EXPECT_FALSE(Front()->PrivateMessages.IsFriend(u"Partner"));

	Click(Page, "B_Player");
	Page.Selector->Select(0, true, false);
	Click(Page, "Lst_players");
	ASSERT_TRUE(FramesUntil([&] { return Persons->GetRowCount() == 1; })) << "the players asked for again";
	EXPECT_EQ(Names(), std::vector<std::string>{"Alice"});
	Press(27);
	ASSERT_FALSE(Manager()->IsPageOnTop("P_LobbyOnline"));
	Service.PartnerJoinsRoom(GHall);
	for (int i = 0; i < 10; ++i) Frame();
	EXPECT_EQ(Persons->GetRowCount(), 1) << "a closed page hears nothing";
}

// A quick match's search shows its text, which alternates between its two
// messages every two seconds of frames, and its cancel button ends it: an
// open room arriving afterwards is listed but not joined.
TEST_F(OnlineMenusTest, TheQuickMatchSearchBlinksUntilItIsCancelled)
{
	EnterHall();
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_OnlineQuickMatchFilter"));
	Click(Login().LobbyList.OnlineMenu.FilterPage, "B_Search");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyOnline"));
	CLobbyOnlinePage& Page = Lobby();
	tarsk::Element* Searching = FindChild(Page.Page, "A_Searching");
	tarsk::Element* Cancel = FindChild(Page.Page, "B_CancelSearch");
	ASSERT_NE(Searching, nullptr);
	auto Text = [&] { return std::u16string(static_cast<tarsk::TextInstance*>(FindControl(Page.Page, "A_Searching"))->text); };
	EXPECT_TRUE(Searching->IsVisible());
	EXPECT_TRUE(Cancel->IsVisible());
	EXPECT_EQ(Text(), u"Searching for a match...");
	for (int i = 0; i < 110; ++i) Frame();
	EXPECT_EQ(Text(), u"Searching for a match...") << "not yet two seconds";
	for (int i = 0; i < 20; ++i) Frame();
	EXPECT_EQ(Text(), u"Cancel to stop searching");
	for (int i = 0; i < 120; ++i) Frame();
	EXPECT_EQ(Text(), u"Searching for a match...");

	Click(Page, "B_CancelSearch");
	EXPECT_FALSE(Searching->IsVisible());
	EXPECT_FALSE(Cancel->IsVisible());
	Service.PartnerCreatesRoom(GHall, "Open", "", KVMANAGER_PRODUCT_ID, PartnerRoomData(false));
	ASSERT_TRUE(FramesUntil([&] { return Page.Items.size() == 1; }));
	for (int i = 0; i < 30; ++i) Frame();
	EXPECT_FALSE(Page.bJoining) << "the search was cancelled";
}

// The search joins the first open room by itself. A room that refuses the
// player (banned) is marked and passed over, the search goes on without a
// box, and the next open room is joined; a refusal of a join the player chose
// himself is told in the lobby's box.
TEST_F(OnlineMenusTest, ARoomThatRefusesTheQuickMatchIsPassedOverAndTheSearchGoesOn)
{
	EnterHall();
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_OnlineQuickMatchFilter"));
	Click(Login().LobbyList.OnlineMenu.FilterPage, "B_Search");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyOnline"));
	CLobbyOnlinePage& Page = Lobby();
	for (int i = 0; i < 70; ++i) Frame();
	const uint32_t Closed = Service.PartnerCreatesRoom(GHall, "Closed", "", KVMANAGER_PRODUCT_ID, PartnerRoomData(false));
	Service.PartnerBans(Closed, "Alice");
	ASSERT_TRUE(FramesUntil([&] { return !Page.Items.empty() && Page.Items[0].State == FOnlineRoomItem::STATE_Refused; }));
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), -1) << "the search's own refusal is not told";
	EXPECT_TRUE(Page.bQuickMatch);
	EXPECT_FALSE(Page.bJoining);
	EXPECT_TRUE(FindChild(Page.Page, "B_CancelSearch")->IsVisible());
	for (int i = 0; i < 30; ++i) Frame();
	EXPECT_EQ(Page.Items[0].State, FOnlineRoomItem::STATE_Refused) << "listed again, the room stays passed over";
	EXPECT_TRUE(Page.bQuickMatch) << "and is not joined again";

	const uint32_t Open = Service.PartnerCreatesRoom(GHall, "Open", "", KVMANAGER_PRODUCT_ID, PartnerRoomData(false));
	ASSERT_TRUE(FramesUntil([&] { return Station.bJoinPending; }));
	EXPECT_EQ(Service.RoomMembers(Open), (std::vector<std::string>{"Partner", "Alice"}));
	EXPECT_FALSE(Page.bQuickMatch);
}

// The lobby's chat: unavailable (and its controls disabled) until the client
// is in the lobby's channel; a line typed while the edit has the focus is
// shown under the player's name and reaches the channel; the lines of others
// are shown cleaned of control characters; a closed page hears no more.
TEST_F(OnlineMenusTest, TheLobbyChatShowsItsLinesOnlyWhileTheChannelIsJoined)
{
	TestService::LocalChat ChatServer;
	Discovery.SetAnswer(TestService::LocalDiscovery::ServersText({{"127.0.0.1", Service.RouterPort()}}, {{"127.0.0.1", 7000}},
	                                                             {{"127.0.0.1", ChatServer.Port()}}));
	EnterLobby();
	CLobbyOnlinePage& Page = Lobby();
	auto Display = [&] { return static_cast<tarsk::TextInstance*>(Page.ChatDisplay->GetInstance())->text; };
	auto Enabled = [&](const char* Name) { return static_cast<tarsk::InteractiveElement*>(FindChild(Page.Page, Name))->IsEnabled(); };
	auto Italic = [&] { return static_cast<tarsk::TextInstance*>(Page.ChatDisplay->GetInstance())->italic; };
	EXPECT_EQ(Display(), u"The lobby chat is not available.\n");
	EXPECT_TRUE(Italic()) << "the display's disabled look";
	EXPECT_FALSE(Enabled("L_Chat"));
	EXPECT_FALSE(Enabled("B_Send"));

	COnlineServiceManager* Client = OnlineClient_GetManager();
	ASSERT_TRUE(FramesUntil([&] { return Client->GetChatState() == KVCHAT_STATE_THREAD_RUNNING; }));
	Client->ConnectChatServer();
	ASSERT_TRUE(FramesUntil([&] {
		ChatServer.Pump();
		return ChatServer.Lines().size() >= 2;
	}));
	ChatServer.SendLine(":chat.test 001 nickAlice :Welcome");
	ASSERT_TRUE(FramesUntil([&] {
		ChatServer.Pump();
		return OnlineClient_IsInChatChannel() && Enabled("B_Send");
	}));
	ChatServer.Take();
	EXPECT_EQ(Display(), u"") << "the unavailable text goes once the channel is joined";
	EXPECT_FALSE(Italic());
	EXPECT_TRUE(Enabled("L_Chat"));

	Type(u"x");
	EXPECT_EQ(Page.Typed.Len(), 0) << "the line takes typing only while it has the focus";
	static_cast<tarsk::InteractiveElement*>(Page.ChatEdit)->SetFocus();
	for (char C : std::string("hi\x01 all")) Manager()->SendTypedKey(static_cast<unsigned char>(C), 0, nullptr);
	EXPECT_EQ(std::u16string(*Page.Typed), u"hi all");
	Click(Page, "B_Send");
	EXPECT_EQ(Display(), std::u16string(u"\x02" u"Alice:\x02hi all\n"));
	EXPECT_EQ(Page.Typed.Len(), 0);
	Click(Page, "B_Send");
	ASSERT_TRUE(FramesUntil([&] {
		ChatServer.Pump();
		return !ChatServer.Lines().empty();
	}));
	for (int i = 0; i < 5; ++i) Frame(), ChatServer.Pump();
	const std::vector<std::string> Sent = ChatServer.Take();
	ASSERT_EQ(Sent.size(), 1u) << "an empty line sends nothing";
	EXPECT_EQ(Sent[0].rfind("PRIVMSG #LobbyGrp1.10 :", 0), 0u);
	EXPECT_NE(Sent[0].find("hi all"), std::string::npos);

	ChatServer.SendLine(":bob!b@h PRIVMSG #LobbyGrp1.10 :Admin%255%9%1%0%Arial%yo\x02" "u");
	ASSERT_TRUE(FramesUntil([&] {
		ChatServer.Pump();
		return Display().size() > 13;
	}));
	EXPECT_EQ(Display(), std::u16string(u"\x02" u"Alice:\x02hi all\n\x02" u"bob:\x02you\n")) << "only the page places the speaker's marks";

	Press(27);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_MenuOnline"));
	const std::u16string Before = Display();
	ChatServer.SendLine(":bob!b@h PRIVMSG #LobbyGrp1.10 :Admin%255%9%1%0%Arial%late");
	for (int i = 0; i < 10; ++i) Frame(), ChatServer.Pump();
	EXPECT_EQ(Display(), Before) << "the closed page hears no more lines";
}

// The lobby chat's lines scroll with "Slider_chat" while the page is open:
// each opening links them again with the bar at its start, wherever the
// player left it, and a closed page lets them go.
TEST_F(OnlineMenusTest, TheLobbyChatScrollsWithItsBarWhichEachOpeningPutsBackAtItsStart)
{
	EnterLobby();
	CLobbyOnlinePage& Page = Lobby();
	tarsk::Element* Bar = FindChild(Page.Page, "Slider_chat");
	ASSERT_NE(Bar, nullptr) << "the package's lobby page has the chat's scroll bar";
	auto* Knob = dynamic_cast<tarsk::SliderInstance*>(Bar->GetInstance());
	ASSERT_NE(Knob, nullptr);
	auto* Lines = static_cast<tarsk::TextInstance*>(Page.ChatDisplay->GetInstance());
	EXPECT_EQ(Lines->slider, Bar);
	EXPECT_EQ(Lines->followedKnob, Knob);
	EXPECT_EQ(Knob->GetIntValue(), Knob->GetMinimum());
	Knob->SetIntValue(Knob->GetMaximum());
	ASSERT_NE(Knob->GetIntValue(), Knob->GetMinimum()) << "a bar with a range to move in";

	Press(27);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_MenuOnline"));
	EXPECT_EQ(Lines->slider, nullptr) << "the closed page's lines follow no bar";
	EXPECT_EQ(Lines->followedKnob, nullptr);
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyOnline"));
	EXPECT_EQ(Lines->followedKnob, Knob);
	EXPECT_EQ(Knob->GetIntValue(), Knob->GetMinimum()) << "back at its start";
}

// A join the host's station never answered is tried once more at the other
// address the host announced (the one the record does not hold); a second
// failure tells the player and leaves the lobby server's room.
struct FRetryCase
{
	const char* SecondAddress;
	const char16_t* RetryURL;
};

class OnlineRetryTest : public OnlineMenusTest, public ::testing::WithParamInterface<FRetryCase> {};

TEST_P(OnlineRetryTest, AFailedJoinIsTriedOnceAtTheHostsOtherAddress)
{
	EnterLobby();
	TestService::Bytes Data = PartnerRoomData(false);
	FNetSessionInfo Record;
	std::memcpy(static_cast<void*>(&Record), Data.data() + KVGAMEDATA_SESSION_OFFSET, sizeof(Record));
	const std::u16string URL = u"rudp:/address=127.0.0.1;port=9103", Address = u"127.0.0.1";
	std::copy(URL.begin(), URL.end(), Record.URL);
	std::copy(Address.begin(), Address.end(), Record.Address);
	Record.Port = 9103;
	std::memcpy(Data.data() + KVGAMEDATA_SESSION_OFFSET, static_cast<const void*>(&Record), sizeof(Record));
	const uint32_t Room = Service.PartnerCreatesRoom(GHall, "Den", "", KVMANAGER_PRODUCT_ID, Data, GetParam().SecondAddress);
	tarsk::ListInstance* Matches = Lobby().List;
	ASSERT_TRUE(FramesUntil([&] { return Matches->GetRowCount() == 1; }));
	Matches->Select(0, true, false);
	Click(Lobby(), "B_Join");
	ASSERT_TRUE(FramesUntil([&] { return Station.bJoinPending; }));
	EXPECT_EQ(std::u16string(Station.Joined.URL), URL) << "first the record's own address";

	Station.AnswerJoin(false);
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), -1) << "the first failure is not told";
	ASSERT_TRUE(FramesUntil([&] { return Station.bJoinPending; }));
	EXPECT_EQ(std::u16string(Station.Joined.URL), std::u16string(GetParam().RetryURL));
	EXPECT_EQ(Service.RoomMembers(Room), (std::vector<std::string>{"Partner", "Alice"})) << "still in the room";

	Station.AnswerJoin(false);
	ASSERT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_OnlineCreateFailed);
	EXPECT_EQ(BoxText(), u"The session could not be joined.");
	ASSERT_TRUE(FramesUntil([&] { return Service.RoomMembers(Room) == std::vector<std::string>{"Partner"}; }));
	for (int i = 0; i < 30; ++i) Frame();
	EXPECT_FALSE(Station.bJoinPending) << "no third attempt";
}

INSTANTIATE_TEST_SUITE_P(Addresses, OnlineRetryTest,
    ::testing::Values(FRetryCase{"10.0.0.5", u"rudp:/address=10.0.0.5;port=9103"},
        // Without a second address the record is tried again as it is.
        FRetryCase{"", u"rudp:/address=127.0.0.1;port=9103"},
        // An announced address that would carry a URL's separators is never used.
        FRetryCase{"10.0.0.5;port=1", u"rudp:/address=127.0.0.1;port=9103"}));

// The host's kick reaches this station through the bridge: the room is
// forgotten here only (the lobby server already removed the player), the
// player is told, and the lobby he returns to lists its rooms and players
// again, though the room page had taken the client's callbacks meanwhile.
TEST_F(OnlineMenusTest, AKickedPlayerIsToldAndTheLobbyHeKeepsListsItsRoomsAndPlayers)
{
	uint32_t Room = 0;
	ASSERT_NO_FATAL_FAILURE(JoinPartnersRoom(Room));
	tarsk::ListInstance* Matches = Lobby().List;
	CRoomOnlinePage& RoomPage = Lobby().RoomPage;
	ASSERT_EQ(Station.Listeners.size(), 1u) << "the room page hears the bridge";

	const auto Heard = Station.Listeners;
	for (GameNet::FNetSessionListener* Listener : Heard) Listener->OnKicked();
	ASSERT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_RoomKicked);
	EXPECT_EQ(BoxText(), u"You were removed from the session.");
	uint32_t Held = 0;
	char Name[KVROOM_NAME_SIZE] = {};
	EXPECT_FALSE(OnlineClient_GetCurrentRoom(&Held, nullptr, nullptr, Name, nullptr, 0) && Held) << "the room is forgotten";
	for (int i = 0; i < 10; ++i) Frame();
	EXPECT_EQ(Service.RoomMembers(Room), (std::vector<std::string>{"Partner", "Alice"})) << "the lobby server is not told again";
	Manager()->MessageBox.Accept();
	Frame();
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyOnline"));
	EXPECT_TRUE(Station.Listeners.empty()) << "the closed room page hears the bridge no more";

	ASSERT_TRUE(FramesUntil([&] { return Matches->GetRowCount() == 1; })) << "the lobby has the client's room slot back";
	Service.PartnerJoinsRoom(GHall);
	ASSERT_TRUE(FramesUntil([&] { return appFindNameRow(Lobby().Persons, u"Partner", true) >= 0; }))
	    << "and its member slots";
}

// The host bans the player from the room he is in: the lobby server takes him
// out, the room is forgotten here, and the lobby he falls back to tells him so
// in its box, once. The room he is banned from refuses him when he chooses it
// again, and the lobby tells that refusal in the same box, with no bridge join.
TEST_F(OnlineMenusTest, ABannedPlayerIsToldInTheLobbysBoxAndTheRoomRefusesHimFromThenOn)
{
	uint32_t Room = 0;
	ASSERT_NO_FATAL_FAILURE(JoinPartnersRoom(Room));
	tarsk::ListInstance* Matches = Lobby().List;
	CRoomOnlinePage& RoomPage = Lobby().RoomPage;
	EXPECT_FALSE(appIsPlayerBanned());

	Service.PartnerBans(Room, "Alice");
	ASSERT_TRUE(FramesUntil([&] { return Manager()->MessageBox.CurrentId() == MSGBOX_LobbyError; }));
	EXPECT_EQ(BoxText(), u"The host removed you from the match and banned you from it.");
	EXPECT_FALSE(appIsPlayerBanned()) << "told once";
	EXPECT_EQ(RoomPage.RoomId, 0u) << "the room is forgotten";
	EXPECT_EQ(Service.RoomMembers(Room), (std::vector<std::string>{"Partner"}));
	Manager()->MessageBox.Accept();
	Frame();
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyOnline"));
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), -1);

	Station.bJoinPending = false;
	ASSERT_TRUE(FramesUntil([&] { return Matches->GetRowCount() == 1; }));
	Matches->Select(0, true, false);
	Click(Lobby(), "B_Join");
	ASSERT_TRUE(FramesUntil([&] { return Manager()->MessageBox.CurrentId() == MSGBOX_LobbyError; }));
	EXPECT_EQ(BoxText(), u"The host of this match has banned you from it.");
	EXPECT_FALSE(Station.bJoinPending);
	EXPECT_EQ(Service.RoomMembers(Room), (std::vector<std::string>{"Partner"}));
}

// The command line's CONNECT reaches the lobby as a chosen session: the
// lobby joins its host through the bridge at once, without a lobby server's
// room, and marks the switch consumed; a host that never answers is told,
// and the lobby opened again does not try once more.
TEST_F(OnlineMenusTest, TheCommandLinesConnectJoinsItsHostFromTheLobbyOnce)
{
	EnterHall();
	env.SetCommandLine("-CONNECT 10.0.0.7");
	appResetMenuSessionSwitches();
	FNetSessionInfo Record;
	const std::u16string URL = u"rudp:/address=10.0.0.7;port=9103";
	std::copy(URL.begin(), URL.end(), Record.URL);
	Record.Online = 1;
	Station.ChooseSession(Record, CHOSEN_ConnectRequested);
	Press(40);
	Press(40);
	Press(13);
	ASSERT_TRUE(Station.bJoinPending) << "the lobby joins as it opens";
	EXPECT_EQ(std::u16string(Station.Joined.URL), URL);
	EXPECT_EQ(Station.Role, 2) << "a client";
	EXPECT_FALSE(Front()->GetConnectAddress(nullptr)) << "the switch is consumed";
	EXPECT_FALSE(Station.HasChosenSession());

	Station.AnswerJoin(false);
	ASSERT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_OnlineCreateFailed) << "no other address to try";
	EXPECT_EQ(BoxText(), u"The session could not be joined.");
	Manager()->MessageBox.Accept();
	for (int i = 0; i < 10; ++i) Frame();
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyOnline"));
	EXPECT_FALSE(Station.bJoinPending);
	Press(27);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_MenuOnline"));
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyOnline"));
	for (int i = 0; i < 10; ++i) Frame();
	EXPECT_FALSE(Station.bJoinPending) << "joined once";
	env.SetCommandLine("");
}

// Back from a mission (or hosting asked for) without a CONNECT: the lobby goes
// on to the room page, the player who hosted hosting it again.
TEST_F(OnlineMenusTest, AChosenSessionWithoutConnectTakesTheLobbyOnToTheRoomPage)
{
	EnterHall();
	appClearMenuSessionSwitches();
	FNetSessionInfo Record;
	Record.Online = 1;
	Station.ChooseSession(Record, CHOSEN_HostReturns);
	Press(40);
	Press(40);
	Press(13);
	EXPECT_TRUE(Manager()->IsPageOnTop("P_RoomOnline"));
	EXPECT_EQ(Station.Role, 1);
	EXPECT_FALSE(Station.bJoinPending);
	appResetMenuSessionSwitches();
}

// Leaving the lobby ends its search: shown again, the lobby searches no more
// and joins no open room by itself.
TEST_F(OnlineMenusTest, LeavingTheLobbyEndsItsQuickMatchSearch)
{
	EnterHall();
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_OnlineQuickMatchFilter"));
	Click(Login().LobbyList.OnlineMenu.FilterPage, "B_Search");
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyOnline"));
	ASSERT_TRUE(Lobby().bQuickMatch);
	Press(27);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_MenuOnline"));
	EXPECT_FALSE(Lobby().bQuickMatch);
	Press(40);
	Press(40);
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_LobbyOnline"));
	EXPECT_FALSE(FindChild(Lobby().Page, "A_Searching")->IsVisible());
	Service.PartnerCreatesRoom(GHall, "Open", "", KVMANAGER_PRODUCT_ID, PartnerRoomData(false));
	ASSERT_TRUE(FramesUntil([&] { return Lobby().Items.size() == 1; }));
	for (int i = 0; i < 30; ++i) Frame();
	EXPECT_FALSE(Station.bJoinPending) << "nothing is joined by itself";
}

// A client back from a mission still holds the session, whose description
// names the lobby server's room: the room page joins that room again by
// itself, the lobby first when the client left it.
TEST_F(OnlineMenusTest, AClientBackFromAMissionJoinsTheSessionsRoomAgain)
{
	EnterHall();
	const uint32_t Room = Service.PartnerCreatesRoom(GHall, "Den", "", KVMANAGER_PRODUCT_ID, PartnerRoomData(false));
	ASSERT_TRUE(OnlineClient_LeaveLobby());
	Station.Online = 1;
	Station.bInSession = true;
	Station.Role = 2;
	Station.Hosted.Online = 1;
	Station.Hosted.RoomID = static_cast<int32_t>(Room);
	Station.Hosted.LobbyID = static_cast<int32_t>(GHall);
	Station.Hosted.LobbyServerID = static_cast<int32_t>(GServer);
	Station.ChooseSession(Station.Hosted, CHOSEN_ClientReturns);
	appClearMenuSessionSwitches();
	Press(40);
	Press(40);
	Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_RoomOnline"));
	CRoomOnlinePage& RoomPage = Lobby().RoomPage;
	ASSERT_TRUE(FramesUntil([&] { return RoomPage.RoomId == Room; }));
	EXPECT_TRUE(OnlineClient_IsInLobby());
	EXPECT_EQ(Service.RoomMembers(Room), (std::vector<std::string>{"Partner", "Alice"}));
	for (int i = 0; i < 30; ++i) Frame();
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), -1) << "asked once, nothing refused";
	appResetMenuSessionSwitches();
}

// Asking for the rooms again while the bridge joins the host keeps the
// page's ear on the bridge: the join's answer still opens the room page.
TEST_F(OnlineMenusTest, RefreshingTheRoomsDuringAJoinKeepsTheJoinsAnswer)
{
	EnterLobby();
	Service.PartnerCreatesRoom(GHall, "Den", "", KVMANAGER_PRODUCT_ID, PartnerRoomData(false));
	ASSERT_TRUE(FramesUntil([&] { return Lobby().List->GetRowCount() == 1; }));
	Lobby().List->Select(0, true, false);
	Click(Lobby(), "B_Join");
	ASSERT_TRUE(FramesUntil([&] { return Station.bJoinPending; }));
	Click(Lobby(), "B_Refresh");
	Station.AnswerJoin(true);
	EXPECT_TRUE(Manager()->IsPageOnTop("P_RoomOnline"));
}

// The game started with a session switch: the main menu keeps it as the
// chosen session, its first frame goes on to the co-operative menu, which
// takes it to the online log-in with the bridge serving the online service.
struct FSwitchCase
{
	const char* CommandLine;
	INT Code;
	const char16_t* URL;
	const char16_t* Address;
};

class OnlineSwitchTest : public OnlineMenusTest, public ::testing::WithParamInterface<FSwitchCase>
{
protected:
	void SetUp() override
	{
		env.SetCommandLine(GetParam().CommandLine);
		appResetMenuSessionSwitches();
		OnlineMenusTest::SetUp();
	}
	void TearDown() override
	{
		OnlineMenusTest::TearDown();
		appResetMenuSessionSwitches();
	}
};

TEST_P(OnlineSwitchTest, TheMainMenuTakesTheCommandLinesSessionOnToTheLogIn)
{
	const FSwitchCase& Case = GetParam();
	ASSERT_TRUE(Manager()->IsPageOnTop("P_MenuGameType"));
	EXPECT_EQ(Station.ChosenCode, Case.Code) << "kept as the main menu opens";
	for (int i = 0; i < 3; ++i) Frame();
	if (!Case.Code)
	{
		EXPECT_TRUE(Manager()->IsPageOnTop("P_MenuGameType")) << "nothing to go on to";
		EXPECT_EQ(Station.Online, -1) << "no network was started";
		return;
	}
	EXPECT_TRUE(Manager()->IsPageOnTop("P_Login"));
	EXPECT_EQ(Station.Online, 1) << "the network serves the online service";
	EXPECT_EQ(Station.ChosenCode, Case.Code) << "the lobby takes it, not the pages on the way";
	EXPECT_EQ(std::u16string(Station.Chosen.URL), Case.URL);
	EXPECT_EQ(std::u16string(Station.Chosen.Address), Case.Address);
	EXPECT_EQ(Station.Chosen.Online, Case.Code == CHOSEN_ConnectRequested ? 1 : 0);

	// Leaving the log-in leaves the request: the menu is not sent on again.
	Press(27);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_OfflineOnline"));
	EXPECT_FALSE(Station.HasChosenSession());
	EXPECT_FALSE(Front()->IsHostRequested() || Front()->GetConnectAddress(nullptr));
	Press(27);
	for (int i = 0; i < 3; ++i) Frame();
	EXPECT_TRUE(Manager()->IsPageOnTop("P_MenuGameType"));
}

INSTANTIATE_TEST_SUITE_P(Switches, OnlineSwitchTest,
    ::testing::Values(FSwitchCase{"-HOST", CHOSEN_HostRequested, u"", u""},
        FSwitchCase{"-CONNECT 10.0.0.7", CHOSEN_ConnectRequested, u"rudp:/address=10.0.0.7;port=9103", u"10.0.0.7"},
        // The host started from the command line listens on its own port: a port asked for is not used.
        FSwitchCase{"-CONNECT partner.lan:7000", CHOSEN_ConnectRequested, u"rudp:/address=partner.lan;port=9103", u"partner.lan"},
        // An address that would carry a station URL's separators is no session at all.
        FSwitchCase{"-CONNECT 10.0.0.7;port=1", 0, u"", u""}, FSwitchCase{"", 0, u"", u""}));

// The whole way of a "-CONNECT": logged in and a lobby joined, the online
// lobby joins the command line's host through the bridge by itself.
class OnlineConnectTest : public OnlineMenusTest
{
protected:
	void SetUp() override
	{
		env.SetCommandLine("-CONNECT 10.0.0.7");
		appResetMenuSessionSwitches();
		OnlineMenusTest::SetUp();
	}
	void TearDown() override
	{
		OnlineMenusTest::TearDown();
		appResetMenuSessionSwitches();
	}
};

TEST_F(OnlineConnectTest, TheCommandLinesConnectReachesTheOnlineLobbyWhichJoinsTheHost)
{
	ASSERT_TRUE(FramesUntil([&] { return Manager()->IsPageOnTop("P_Login"); }));
	Type(u"Alice");
	Press(13);
	Type(u"secret");
	Press(13);
	ASSERT_TRUE(FramesUntil([&] { return Manager()->IsPageOnTop("P_MenuLobbyList"); }));
	tarsk::ListInstance* Lobbies = FindList(PageNamed("online_PC", "P_MenuLobbyList"), "Lst_Lobby");
	ASSERT_TRUE(FramesUntil([&] { return Lobbies->GetRowCount() == 2; }));
	Lobbies->Select(0, true, false);
	Click(Login().LobbyList, "B_Join");
	ASSERT_TRUE(FramesUntil([&] { return Station.bJoinPending; }));
	EXPECT_EQ(std::u16string(Station.Joined.URL), u"rudp:/address=10.0.0.7;port=9103");
	EXPECT_EQ(Station.Role, 2) << "a client";
	EXPECT_FALSE(Front()->GetConnectAddress(nullptr)) << "the switch is consumed";
	Station.AnswerJoin(true);
	EXPECT_TRUE(Manager()->IsPageOnTop("P_RoomOnline"));
}

} // namespace
