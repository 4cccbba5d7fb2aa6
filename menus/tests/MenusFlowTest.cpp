// The road from the start to the first map and back, driven with keys as the
// viewport hands them over: the main menu, single player (the default profile
// made on a fresh machine), new game, the difficulty, the campaign's travel
// command handed to the game flow; then the mission's interaction, as the
// engine makes it after the load: the HUD, the loading screen over it, Escape
// for the pause page, and its row that travels back to the front end, whose
// main menu opens again.
#include "MenusTestSupport.h"

#include "menus/InGameMenusManager.h"
#include "menus/LoadingScreenPage.h"
#include "menus/PageUtilities.h"
#include "menus/PreGameMenusManager.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/ShapeInstances.h"

#include "engine/Game/GameFlow.h"
#include "engine/Game/StartMapList.h"
#include "engine/Input/InputKeys.h"

#include "core/System/Folders.h"
#include "core/System/TextFiles.h"
#include "platform/win32/Win32Layer.h"

#include <fstream>

namespace menustest {
namespace {

using tarsk::NameCrc;

// A game flow that keeps the requests it is handed.
struct FRecordingGameFlow : FGameFlowBase
{
	std::vector<std::pair<INT, std::string>> Requests;
	void OnEvent(INT S, const TCHAR* Text) override { Requests.emplace_back(S, plat::ToUtf8(Text ? Text : TEXT(""))); }
	void FlowHookE() override {}
	void FlowHookF() override {}
	INT FlowHookG() override { return 0; }
	void FlowHookI() override {}
	void FlowHookJ() override {}
	void FlowHookK() override {}
};

class MenusFlowTest : public MenusFixture {
protected:
	void SetUp() override
	{
		MenusFixture::SetUp();
		// The catalogue of a fresh machine: the first map with its ini, and the game ini it is read beside.
		const std::filesystem::path Root = std::filesystem::path(env.Dir.Path);
		std::filesystem::create_directories(Root / "Data" / "Maps");
		std::ofstream(Root / "Data" / "Maps" / "Courtyard.gh3") << "map";
		std::filesystem::copy_file(std::string(GH_CONTENT_DIR) + "/Data/Maps/Courtyard.ini", Root / "Data" / "Maps" / "Courtyard.ini");
		TCHAR Common[1024] = {};
		ASSERT_TRUE(appGetCommonDataFolder(Common, 1024));
		ASSERT_TRUE(appSaveStringToFile(FString(TEXT("[General]\r\n")), *(FString(Common) + TEXT("/glasshollow3.ini")), GFileManager));
		ASSERT_TRUE(appStartMapList().Load(TEXT("gh3"), *(FString(plat::FromUtf8((Root / "System").string().c_str()).c_str()) + TEXT("/"))));
		SavedFlow = GEngineGameFlow;
		GEngineGameFlow = &Flow;
	}
	void TearDown() override
	{
		if (Mission)
		{
			Mission->DestroyMenusManagers();
			delete Mission;
		}
		GEngineGameFlow = SavedFlow;
		appStartMapList().Empty();
		MenusFixture::TearDown();
	}

	std::u16string SelectedRow() const
	{
		tarsk::Page* Top = Manager() ? Manager()->GetTopPage() : nullptr;
		for (const char* Name : {"Lst_menu", "Lst_Difficulty"})
			if (tarsk::ListInstance* List = FindList(Top, Name))
				if (const tarsk::ListRow* Row = List->GetRow(List->GetSelected())) return Row->text;
		return std::u16string();
	}
	// Down until that row is selected: the rows are found by their texts, not counted.
	void SelectRow(const std::u16string& Text)
	{
		for (int i = 0; i < 8 && SelectedRow() != Text; ++i) Press(40);
		ASSERT_EQ(SelectedRow(), Text);
	}
	void MissionKey(INT EngineKey, BYTE Action)
	{
		BYTE Key = static_cast<BYTE>(EngineKey);
		Mission->KeyEvent(Key, Action, 0.0f);
	}
	void MissionPress(INT UICode)
	{
		MissionKey(EngineKeyFor(UICode), KA_Press);
		MissionKey(EngineKeyFor(UICode), KA_Release);
	}
	CInGameMenusManager* InGame() const { return Mission ? Mission->Manager : nullptr; }
	uint32_t MissionTopId() const
	{
		tarsk::Page* Top = InGame() ? InGame()->GetTopPage() : nullptr;
		return Top ? Top->nameId : 0;
	}

	FRecordingGameFlow Flow;
	FGameFlowBase* SavedFlow = nullptr;
	UGHTarskInteractionSPGame* Mission = nullptr;
};

TEST_F(MenusFlowTest, KeysLeadFromTheMainMenuToTheFirstMapAndBack)
{
	auto* Controller = static_cast<UEngineTestController*>(viewport->Actor);
	ASSERT_EQ(TopPageId(), NameCrc("P_MenuGameType"));
	SelectRow(u"SINGLE PLAYER");
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
	ASSERT_EQ(Manager()->ProfileData.SoloMissions.Num(), 1) << "the new profile's campaign is the rotation's";
	SelectRow(u"NEW GAME");
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_Difficulty"));
	EXPECT_EQ(SelectedRow(), u"NORMAL") << "the middle difficulty is the default";
	Press(13);
	ASSERT_EQ(Flow.Requests.size(), 1u);
	EXPECT_EQ(Flow.Requests[0].first, GAMEFLOW_CampaignIntro);
	EXPECT_EQ(Flow.Requests[0].second, "TRAVEL MAPNAME=Courtyard?MISSIONMODE=1?MISSIONDIFF=2");
	Press(13);
	EXPECT_EQ(Flow.Requests.size(), 1u) << "one start per opening of the difficulty page";
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), -1);

	// The map loaded: the engine unloads the front end and makes the mission's menus.
	Host->DestroyMenusManagers();
	EXPECT_FALSE(Controller->Paused);
	Mission = static_cast<UGHTarskInteractionSPGame*>(UObject::ConstructObject(UGHTarskInteractionSPGame::StaticClass(), GTransientPackage));
	Mission->Viewport = viewport;
	ASSERT_TRUE(Mission->CreateMenusManagers(engine));
	ASSERT_NE(InGame(), nullptr);
	EXPECT_TRUE(InGame()->bInitialised);
	EXPECT_EQ(MissionTopId(), NameCrc("P_hud"));
	EXPECT_EQ(InGame()->ProfileName, FString(TEXT("DEFAULT"))) << "the mission plays under the profile the campaign started with";
	EXPECT_EQ(InGame()->ProfileData.SoloMissions(0).Unlocked, 1);

	Mission->SetLoadingState(3);
	Mission->ShowLoadingScreen(1, TEXT("Courtyard.gh3"), 0);
	ASSERT_EQ(MissionTopId(), NameCrc("P_LoadingScreen"));
	tarsk::Page* Loading = InGame()->GetTopPage();
	auto TextOf = [&](const char* Name) {
		tarsk::Instance* Found = FindControl(Loading, Name);
		return Found && Found->GetType() == 8 ? static_cast<tarsk::TextInstance*>(Found)->text : std::u16string(u"<none>");
	};
	EXPECT_EQ(TextOf("T_location"), u"THE COURTYARD");
	EXPECT_EQ(TextOf("T_loading"), u"Loading...");
	EXPECT_FALSE(FindChild(Loading, "T_PressKey")->IsVisible());
	MissionKey(KEY_Escape, KA_Press);
	MissionKey(KEY_Escape, KA_Release);
	EXPECT_EQ(MissionTopId(), NameCrc("P_LoadingScreen")) << "Escape opens no pause page over the loading screen";
	Mission->SetLoadingValue(1);
	EXPECT_EQ(TextOf("T_loading"), u"Loading done");
	EXPECT_TRUE(FindChild(Loading, "T_PressKey")->IsVisible());
	Mission->ShowLoadingScreen(0, TEXT("Courtyard.gh3"), 0);
	ASSERT_EQ(MissionTopId(), NameCrc("P_hud"));

	MissionKey(KEY_Escape, KA_Press);
	ASSERT_EQ(MissionTopId(), NameCrc("P_Pause"));
	EXPECT_TRUE(Controller->Paused) << "the pause page holds the game";
	MissionKey(KEY_Escape, KA_Release);
	EXPECT_EQ(MissionTopId(), NameCrc("P_Pause")) << "the release of the key that opened it leaves it open";
	MissionPress(27);
	EXPECT_EQ(MissionTopId(), NameCrc("P_hud")) << "Escape on the pause page resumes";
	EXPECT_FALSE(Controller->Paused);
	MissionPress(27);
	ASSERT_EQ(MissionTopId(), NameCrc("P_Pause"));
	tarsk::ListInstance* Pause = FindList(InGame()->GetTopPage(), "Lst_menu");
	ASSERT_NE(Pause, nullptr);
	for (int i = 0; i < 8 && Pause->GetRow(Pause->GetSelected())->text != u"QUIT TO THE MAIN MENU"; ++i) MissionPress(40);
	ASSERT_EQ(Pause->GetRow(Pause->GetSelected())->text, u"QUIT TO THE MAIN MENU");
	MissionPress(13);
	ASSERT_EQ(InGame()->MessageBox.CurrentId(), MSGBOX_QuitToMain) << "leaving the mission is asked first";
	EXPECT_TRUE(Controller->Commands.empty());
	MissionPress(37);
	MissionPress(13);
	// The viewport hands the command to the player's controller before the engine.
	ASSERT_FALSE(Controller->Commands.empty());
	EXPECT_EQ(Controller->Commands.back(), "TRAVEL MAPNAME=menu?MENUPAGE=3") << "back to the front end, with the page a solo return opens";

	// The front end's map loaded: its menus open on the main menu again.
	Mission->DestroyMenusManagers();
	ASSERT_TRUE(Host->CreateMenusManagers(engine));
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType"));
}

TEST_F(MenusFlowTest, AMissingFirstMapShowsTheStartErrorAndItsAcceptClosesTheDifficultyPage)
{
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
	// The campaign's first map left the catalogue after the profile was made.
	appStartMapList().Empty();
	SelectRow(u"NEW GAME");
	Press(13);
	Press(13);
	EXPECT_TRUE(Flow.Requests.empty());
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_StartFailed);
	Press(13);
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), -1);
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuSolo")) << "the difficulty page went with the box";
}

} // namespace
} // namespace menustest
