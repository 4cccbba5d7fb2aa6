// The road from the start to the first map and back, driven with keys as the
// viewport hands them over: the main menu, single player (the default profile
// made on a fresh machine), new game, the difficulty, the campaign's travel
// command handed to the game flow; then the mission's interaction, as the
// engine makes it after the load: the HUD, the loading screen over it, Escape
// for the pause page, and its row that travels back to the front end, whose
// main menu opens again.
#include "MenusTestSupport.h"

#include "menus/Briefing.h"
#include "menus/InGameMenusManager.h"
#include "menus/LoadLevelPage.h"
#include "menus/MapImage.h"
#include "menus/LoadingScreenPage.h"
#include "menus/PageUtilities.h"
#include "menus/PreGameMenusManager.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Material.h"
#include "ui/ShapeInstances.h"

#include "engine/Game/GameFlow.h"
#include "engine/Game/SaveGameManager.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"
#include "engine/Input/InputKeys.h"
#include "engine/Level/Brush.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Render/Texture.h"
#include "game/Camera/EPlayerCam.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/EPlayerInfo.h"
#include "game/Rules/GameScriptClasses.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "core/Object/UnNativeRegistration.h"
#include "core/Object/UnPropertyKinds.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Interactions/EInteractionManager.h"
#include "gameplay/Inventory/EHandGun.h"
#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Rules/EMissionManager.h"
#include "menus/Hud.h"
#include "menus/HudInteractionList.h"
#include "menus/Reticle.h"
#include "menus/ElementGeometry.h"
#include "engine/Session/LoadedLevel.h"

#include "ui/AreaInstance.h"

#include "core/Package/StaticClassRegistry.h"
#include "core/Package/UnLinker.h"
#include "core/System/FileManager.h"

#include "core/System/Folders.h"
#include "core/System/TextFiles.h"
#include "platform/win32/Win32Layer.h"

#include <algorithm>
#include <fstream>
#include <vector>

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
		LoadCatalogue();
		SavedFlow = GEngineGameFlow;
		GEngineGameFlow = &Flow;
	}
	void TearDown() override
	{
		// A test that gave the viewport the mission's menus may have stopped before taking them back.
		if (viewport) viewport->MenuInteraction = nullptr;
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
	// From the solo menu with a changed profile: stored, the menu opened again for it, then its load-game page.
	void OpenLoadGamePage()
	{
		ASSERT_TRUE(Manager()->SaveProfile());
		Press(27);
		Press(13);
		ASSERT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
		SelectRow(u"LOAD GAME");
		Press(13);
		ASSERT_EQ(TopPageId(), NameCrc("P_MenuLoadGame"));
	}
	void MissionKey(INT EngineKey, BYTE Action) { ViewportKey(Mission, EngineKey, Action); }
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
	// The engine (a played demo waiting for a page) asks the viewport's menus for their top page by name.
	FEngineMenuInteraction* Asked = appInterfaceOf<FEngineMenuInteraction>(Host);
	ASSERT_NE(Asked, nullptr);
	EXPECT_TRUE(Asked->IsPageOnTop(TEXT("P_MenuGameType")));
	EXPECT_FALSE(Asked->IsPageOnTop(TEXT("P_MenuSolo")));
	SelectRow(u"SINGLE PLAYER");
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
	EXPECT_TRUE(Asked->IsPageOnTop(TEXT("P_MenuSolo")));
	EXPECT_FALSE(Asked->IsPageOnTop(TEXT("P_MenuGameType"))) << "a page under the top one is not on top";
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

	// In play Escape is the game's: its binding's command reaches the player's
	// controller, which sends the pause key's event to its menus.
	EXPECT_EQ(DefaultBinding("Escape"), "ShowMenu");
	BYTE Key = KEY_Escape, Action = KA_Press;
	EXPECT_FALSE(Mission->KeyEvent(Key, Action, 0.0f)) << "the menus leave Escape to the bindings during play";
	EXPECT_EQ(MissionTopId(), NameCrc("P_hud"));
	Mission->SendMenuEvent(Controller, MENUEVENT_PauseKey, 0, TEXT(""));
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

TEST_F(MenusFlowTest, EachProfileKeepsItsOwnKeysAndGameVariablesInItsOwnIni)
{
	UInput* Input = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
	viewport->LocalPlayers->SetInput(0, Input);
	const INT KeyW = 'W';
	FSaveGameManager& Saves = Manager()->SaveGames();
	ASSERT_TRUE(Saves.CreateProfile(TEXT("ALPHA")));
	ASSERT_TRUE(Saves.CreateProfile(TEXT("BETA")));

	ASSERT_TRUE(Manager()->SelectProfile(FString(TEXT("ALPHA"))));
	EXPECT_EQ(std::u16string(*Input->Bindings[KeyW]), u"MoveForward") << "a new profile has the default keys";
	Input->Bindings[KeyW] = TEXT("Duck");
	Manager()->ProfileData.Values[3] = 7;
	ASSERT_TRUE(Manager()->SaveProfile());
	std::string Path = plat::ToUtf8(*Saves.ProfileIni(TEXT("ALPHA")));
	for (char& C : Path) C = C == '\\' ? '/' : C;
	std::ifstream Ini(Path);
	const std::string Text((std::istreambuf_iterator<char>(Ini)), std::istreambuf_iterator<char>());
	EXPECT_NE(Text.find("W=Duck"), std::string::npos) << "the keys are on disk at once";

	ASSERT_TRUE(Manager()->SelectProfile(FString(TEXT("BETA"))));
	EXPECT_EQ(std::u16string(*Input->Bindings[KeyW]), u"MoveForward");
	EXPECT_EQ(Flow.SavedValues[3], 0);
	ASSERT_TRUE(Manager()->SelectProfile(FString(TEXT("ALPHA"))));
	EXPECT_EQ(std::u16string(*Input->Bindings[KeyW]), u"Duck");
	EXPECT_EQ(Flow.SavedValues[3], 7) << "the campaign goes on with the profile's game variables";

	EXPECT_FALSE(Manager()->SelectProfile(FString(TEXT("NOBODY"))));
	EXPECT_EQ(Manager()->ProfileName, FString(TEXT("ALPHA"))) << "a profile that does not load leaves the current one";
	EXPECT_EQ(std::u16string(*Input->Bindings[KeyW]), u"Duck");
	viewport->LocalPlayers->SetInput(0, nullptr);
	delete Input;
}

// A level's game object with a variable of the first map and one of the second.
class UMenusGameVariables : public UObject
{
	DECLARE_CLASS(UMenusGameVariables, UObject, 0, MenusTest)
public:
	void StaticConstructor()
	{
		// The owner prepends every property, so they go in back to front.
		appRegisterNativeProperty<UIntProperty>(GetClass(), TEXT("g02Keys"), CPP_PROPERTY_OFFSET(Keys), TEXT("Test"), 0);
		appRegisterNativeProperty<UIntProperty>(GetClass(), TEXT("g01Door"), CPP_PROPERTY_OFFSET(Door), TEXT("Test"), 0);
	}
	INT Door = 0;
	INT Keys = 0;
};
IMPLEMENT_CLASS(UMenusGameVariables)

TEST_F(MenusFlowTest, SavingAProfileInItsOwnMissionKeepsTheMapsGameVariablesAsTheyStand)
{
	ASSERT_TRUE(Manager()->SaveGames().CreateProfile(TEXT("ALPHA")));
	ASSERT_TRUE(Manager()->SelectProfile(FString(TEXT("ALPHA"))));
	ASSERT_TRUE(appStartMapList().SelectMap(TEXT("Courtyard")));
	auto* Game = static_cast<UMenusGameVariables*>(UObject::ConstructObject(UMenusGameVariables::StaticClass(), GTransientPackage));
	FGameVariableList& Variables = Flow.GetGameVariables();
	Variables.Build(Game);
	ASSERT_EQ(Variables.GetEntries().size(), 2u);
	// The level began with the profile's values: 4 for the door, 6 for the keys.
	const INT Began[2] = {4, 6};
	Variables.TakeValues(Began, sizeof(Began));
	const INT DoorAt = Variables.GetEntries()[0].MapIdentity == 1 ? 0 : 1;
	Game->Door = 5;
	Game->Keys = 9;
	const struct
	{
		const char* Label;
		UBOOL Network;
		INT Door, Keys;
	} Cases[] = {
		{"a network game keeps the record's values", 1, 0, 0},
		{"the current map's variables as they stand, the others as the level began", 0, 5, 6},
	};
	for (const auto& C : Cases)
	{
		engine->NetworkSession = C.Network;
		Manager()->ProfileData.Values[0] = Manager()->ProfileData.Values[1] = 0;
		ASSERT_TRUE(Manager()->SaveProfile()) << C.Label;
		EXPECT_EQ(Manager()->ProfileData.Values[DoorAt], C.Door) << C.Label;
		EXPECT_EQ(Manager()->ProfileData.Values[1 - DoorAt], C.Keys) << C.Label;
	}
	engine->NetworkSession = 0;
	FProfile Stored;
	ASSERT_TRUE(Manager()->SaveGames().LoadProfile(TEXT("ALPHA"), Stored));
	EXPECT_EQ(Stored.Values[DoorAt], 5) << "the record on disk holds them";
	Variables.Empty();
	delete Game;
}

TEST_F(MenusFlowTest, TheSelectedProfilesNameIsThePlayersName)
{
	const BYTE Id = Manager()->PlayerIndex;
	UObject* Old = viewport->LocalPlayers->FindController(Id);
	auto* Player = static_cast<AEPlayerController*>(UObject::ConstructObject(AEPlayerController::StaticClass(), GTransientPackage));
	Player->PlayerInfo = static_cast<AEPlayerInfo*>(UObject::ConstructObject(AEPlayerInfo::StaticClass(), GTransientPackage));
	viewport->LocalPlayers->SetControllerWithId(0, Player, Id);
	ASSERT_TRUE(Manager()->SaveGames().CreateProfile(TEXT("ALPHA")));
	ASSERT_TRUE(Manager()->SelectProfile(FString(TEXT("ALPHA"))));
	EXPECT_EQ(Player->PlayerInfo->PlayerName, FString(TEXT("ALPHA")));
	EXPECT_FALSE(Manager()->SelectProfile(FString(TEXT("NOBODY"))));
	EXPECT_EQ(Player->PlayerInfo->PlayerName, FString(TEXT("ALPHA"))) << "a profile that does not load leaves the name";
	viewport->LocalPlayers->SetControllerWithId(0, Old, Id);
	delete Player->PlayerInfo;
	delete Player;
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

namespace menustest {
namespace {

// The first map as the engine runs it: a level with its level information, a
// brush and the player's pawn, saved as "Courtyard.gh3" of the game tree and
// loaded by the engine, so that its saves and loads are the engine's own.
class MenusSaveLoadTest : public MenusFlowTest {
protected:
	void SetUp() override
	{
		MenusFlowTest::SetUp();
		// The engine collects garbage as it loads; the test's interactions and engine are nobody's references.
		SavedNoGC = GNoGC;
		GNoGC = 1;
		FURL::InitDefaults();
		const std::filesystem::path MapFile = std::filesystem::path(env.Dir.Path) / "Data" / "Maps" / "Courtyard.gh3";
		const std::u16string MapPath = plat::FromUtf8(MapFile.string().c_str());
		{
			UPackage* Package = UObject::CreatePackage(nullptr, TEXT("Courtyard"));
			ULevel* Level = static_cast<ULevel*>(UObject::ConstructObject(ULevel::StaticClass(), Package, FName(TEXT("MyLevel"))));
			ALevelInfo* Info = static_cast<ALevelInfo*>(UObject::ConstructObject(ALevelInfo::StaticClass(), Package));
			Info->Level = Level;
			Info->LevelInfo = Info;
			Level->Actors.AddItem(Info);
			for (UClass* Class : {ABrush::StaticClass(), APawn::StaticClass()})
			{
				AActor* A = static_cast<AActor*>(UObject::ConstructObject(Class, Package));
				A->Level = Level;
				A->LevelInfo = Info;
				Level->Actors.AddItem(A);
			}
			Level->URL.Map = TEXT("Courtyard.gh3");
			ASSERT_TRUE(appSavePackage(Package, Level, 0, reinterpret_cast<const TCHAR*>(MapPath.c_str())));
			appResetPackageLoaders(Package);
			for (INT i = Level->Actors.Num() - 1; i >= 0; --i) delete Level->Actors(i);
			Level->Actors.Empty();
			delete Level;
		}
		FURL URL;
		URL.Map = reinterpret_cast<const TCHAR*>(MapPath.c_str());
		FString Error;
		Loaded = static_cast<FLoadedLevel*>(engine->LoadMap(URL, Error));
		ASSERT_NE(Loaded, nullptr) << plat::ToUtf8(*Error);
		// The map has no game to spawn a player: the test's controller is the viewport's player again.
		if (!viewport->Actor) MakeLocalPlayer(0);
		// The catalogue knows the map by the name its travel gave.
		Loaded->GetLevel()->URL.Map = TEXT("Courtyard.gh3");
		ASSERT_TRUE(appStartMapList().SelectMap(TEXT("Courtyard")));
	}
	void TearDown() override
	{
		MenusFlowTest::TearDown();
		GNoGC = SavedNoGC;
	}

	// The pawn of the engine's running level (a travel replaces the level the test loaded).
	APawn* ThePawn() const
	{
		FLoadedLevel* Running = dynamic_cast<FLoadedLevel*>(engine->GLevel);
		ULevel* Level = Running ? Running->GetLevel() : nullptr;
		for (INT i = 0; Level && i < Level->Actors.Num(); ++i)
			if (APawn* P = Cast<APawn>(Level->Actors(i))) return P;
		return nullptr;
	}
	// What the engine does at the end of its next frame with a save or load the menus asked for.
	void EngineTakesThePendingSaveOrLoad()
	{
		if (engine->PendingSave)
		{
			engine->PendingSave = 0;
			EXPECT_TRUE(engine->SaveGame(*engine->PendingSaveFile));
		}
		if (engine->PendingLoad)
		{
			engine->PendingLoad = 0;
			EXPECT_TRUE(engine->LoadGame(*engine->PendingSaveFile));
		}
	}
	std::u16string TextOf(const char* Name) const
	{
		tarsk::Instance* Found = FindControl(InGame() ? InGame()->GetTopPage() : nullptr, Name);
		if (Found && Found->GetType() == 8) return static_cast<tarsk::TextInstance*>(Found)->text;
		if (Found && Found->GetType() <= 4) return static_cast<tarsk::AreaInstance*>(Found)->label;
		return u"<none>";
	}

	// The level's player takes the viewport, and the front end's menus make way for the mission's.
	void EnterTheMissionAs(APlayerController* PC)
	{
		viewport->LocalPlayers->SetControllerWithId(0, PC, 0);
		viewport->Actor = PC;
		Host->DestroyMenusManagers();
		Mission = OpenMission();
	}
	// The mission's menus go, and the level's player leaves the viewport.
	void LeaveTheMissionAndItsPlayer()
	{
		Mission->DestroyMenusManagers();
		delete Mission;
		Mission = nullptr;
		viewport->LocalPlayers->SetControllerWithId(0, nullptr, 0);
		viewport->Actor = nullptr;
	}

	// The game's player with his pawn, its inventory and a hand gun not yet in it, in the loaded level.
	struct FGamePlayer
	{
		AEPawn* Pawn = nullptr;
		AEPlayerController* PC = nullptr;
		AEHandGun* Gun = nullptr;
		UEInventory* Inventory = nullptr;
	};
	FGamePlayer MakeGamePlayer() const
	{
		FGamePlayer Made;
		ULevel* Level = Loaded->GetLevel();
		UObject* Package = Level->GetOuter();
		UClass* ControllerClass = GameControllerClass();
		if (!ControllerClass) return Made;
		Made.Pawn = static_cast<AEPawn*>(UObject::ConstructObject(AEPawn::StaticClass(), Package));
		Made.PC = static_cast<AEPlayerController*>(UObject::ConstructObject(ControllerClass, Package));
		Made.Gun = static_cast<AEHandGun*>(UObject::ConstructObject(AEHandGun::StaticClass(), Package));
		Made.Pawn->Level = Made.PC->Level = Made.Gun->Level = Level;
		Made.PC->Pawn = Made.Pawn;
		Made.Pawn->Controller = Made.PC;
		Made.Inventory = appInventoryOf(Made.Pawn, 1);
		return Made;
	}
	// The game's player controller class, its events bound to their bodies as the program binds them.
	static UClass* GameControllerClass()
	{
		appInstallNativeSymbolLookups();
		UObject* Game = UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE);
		UClass* Class = FindObject<UClass>(Game, TEXT("GHPlayerController"));
		FString Error;
		if (!Class && appBuildGameScriptClasses(Game, Error)) Class = FindObject<UClass>(Game, TEXT("GHPlayerController"));
		EXPECT_NE(Class, nullptr) << plat::ToUtf8(*Error);
		return Class;
	}

	FLoadedLevel* Loaded = nullptr;
	UBOOL SavedNoGC = 0;
};

TEST_F(MenusSaveLoadTest, SavedFromThePauseMenuThePlayerIsBackWhereHeWasAfterALoad)
{
	auto* Controller = static_cast<UEngineTestController*>(viewport->Actor);
	Host->DestroyMenusManagers();
	Mission = OpenMission();
	ASSERT_NE(InGame(), nullptr);
	ASSERT_EQ(InGame()->ProfileName, FString(TEXT("DEFAULT")));
	APawn* Pawn = ThePawn();
	ASSERT_NE(Pawn, nullptr);
	Pawn->Location = FVector(120.f, -340.f, 48.f);

	// Escape, "SAVE GAME": the save page opens with the map's name to save under.
	MissionPress(27);
	ASSERT_EQ(MissionTopId(), NameCrc("P_Pause"));
	tarsk::ListInstance* Pause = FindList(InGame()->GetTopPage(), "Lst_menu");
	ASSERT_NE(Pause, nullptr);
	ASSERT_EQ(Pause->GetRow(Pause->GetSelected())->text, u"SAVE GAME");
	MissionPress(13);
	ASSERT_EQ(MissionTopId(), NameCrc("P_MenuSaveGame"));
	EXPECT_EQ(FocusedId(), 0u) << "the front end's stack is gone";
	EXPECT_EQ(TextOf("E_SaveName"), u"The Courtyard");
	// A typed name: the filter keeps the dot and the slash out, backspace takes the last character.
	for (char C : std::string(" 2./x"))
	{
		BYTE Key = static_cast<BYTE>(C);
		Mission->KeyType(Key);
	}
	BYTE Back = 8;
	Mission->KeyType(Back);
	EXPECT_EQ(TextOf("E_SaveName"), u"The Courtyard 2");
	MissionPress(13);
	EXPECT_EQ(MissionTopId(), NameCrc("P_hud")) << "saving closes the pause menu";
	EXPECT_FALSE(Controller->Paused) << "and play resumes";
	ASSERT_EQ(InGame()->ProfileData.Saves.Num(), 1);
	EXPECT_EQ(InGame()->ProfileData.Saves(0).Name, FString(TEXT("The Courtyard 2")));
	ASSERT_TRUE(engine->PendingSave) << "the engine writes the save at the end of its frame";
	EngineTakesThePendingSaveOrLoad();
	const FString SaveFile = InGame()->SaveGames().SaveFile(TEXT("DEFAULT"), TEXT("The Courtyard 2"));
	EXPECT_GT(GFileManager->FileSize(*SaveFile), 0);
	EXPECT_FALSE(GFileManager->FileExists(*(SaveFile + TEXT(".tmp")))) << "the save is put in place whole";

	// The player walks on; then Escape, "LOAD GAME", the save, and the question asked during play.
	Pawn->Location = FVector(900.f, 900.f, 48.f);
	MissionPress(27);
	ASSERT_EQ(MissionTopId(), NameCrc("P_Pause"));
	MissionPress(40);
	ASSERT_EQ(Pause->GetRow(Pause->GetSelected())->text, u"LOAD GAME");
	MissionPress(13);
	ASSERT_EQ(MissionTopId(), NameCrc("P_MenuLoadGame"));
	tarsk::ListInstance* Saves = FindList(InGame()->GetTopPage(), "Lst_Saves");
	ASSERT_NE(Saves, nullptr);
	ASSERT_EQ(Saves->GetRowCount(), 1);
	EXPECT_EQ(Saves->GetRow(0)->cells.at(0).text, u"The Courtyard 2");
	EXPECT_EQ(Saves->GetRow(0)->cells.at(1).text.size(), 16u) << "the date reads year-month-day hour:minute";
	MissionPress(13);
	ASSERT_EQ(InGame()->MessageBox.CurrentId(), MSGBOX_LoadDuringPlay);
	EXPECT_FALSE(engine->PendingLoad) << "nothing loads before the answer";
	MissionPress(37);
	MissionPress(13);
	ASSERT_TRUE(engine->PendingLoad);
	EngineTakesThePendingSaveOrLoad();
	APawn* Back2 = ThePawn();
	ASSERT_NE(Back2, nullptr);
	EXPECT_EQ(Back2->Location, FVector(120.f, -340.f, 48.f)) << "the player is where he was when the game was saved";
}

// The names a player types on the save page: blanks alone ask for a name, the
// 30th character is refused, a "%" is a character like any other, and a name
// that differs from a save's only in letter case asks before it overwrites.
TEST_F(MenusSaveLoadTest, ATypedSaveNameIsCutBlanksAloneAskForANameAndAnOtherCaseAsksBeforeOverwriting)
{
	Host->DestroyMenusManagers();
	Mission = OpenMission();
	ASSERT_NE(InGame(), nullptr);
	const auto BackToTheHud = [&] {
		for (int i = 0; i < 4 && MissionTopId() != NameCrc("P_hud"); ++i) MissionPress(27);
		ASSERT_EQ(MissionTopId(), NameCrc("P_hud"));
	};
	const auto TypeOnTheSavePage = [&](const std::string& Typed) {
		MissionPress(27);
		ASSERT_EQ(MissionTopId(), NameCrc("P_Pause"));
		tarsk::ListInstance* Pause = FindList(InGame()->GetTopPage(), "Lst_menu");
		ASSERT_NE(Pause, nullptr);
		for (int i = 0; i < 8 && Pause->GetRow(Pause->GetSelected())->text != u"SAVE GAME"; ++i) MissionPress(38);
		MissionPress(13);
		ASSERT_EQ(MissionTopId(), NameCrc("P_MenuSaveGame"));
		BYTE Back = 8;
		for (int i = 0; i < 40; ++i) Mission->KeyType(Back);
		for (char C : Typed)
		{
			BYTE Key = static_cast<BYTE>(C);
			Mission->KeyType(Key);
		}
	};
	const auto SaveNames = [&] {
		std::vector<std::string> Out;
		for (INT i = 0; i < InGame()->ProfileData.Saves.Num(); ++i) Out.push_back(plat::ToUtf8(*InGame()->ProfileData.Saves(i).Name));
		std::sort(Out.begin(), Out.end());
		return Out;
	};

	struct FCase
	{
		const char* Typed;
		const char16_t* Shown;
		INT Box;
		std::vector<std::string> Saves;
	};
	const FCase Cases[] = {
		{"   ", u"   ", MSGBOX_NoSaveName, {}},
		{"abcdefghijklmnopqrstuvwxyz0123", u"abcdefghijklmnopqrstuvwxyz012", -1, {"abcdefghijklmnopqrstuvwxyz012"}},
		{"50%s%n ", u"50%s%n ", -1, {"50%s%n", "abcdefghijklmnopqrstuvwxyz012"}},
		// Enter answers "No", the focused button: the old save stays as it was.
		{"50%S%N", u"50%S%N", MSGBOX_OverwriteSave, {"50%s%n", "abcdefghijklmnopqrstuvwxyz012"}},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Typed);
		TypeOnTheSavePage(C.Typed);
		EXPECT_EQ(TextOf("E_SaveName"), C.Shown);
		MissionPress(13);
		EXPECT_EQ(InGame()->MessageBox.CurrentId(), C.Box);
		if (C.Box >= 0) MissionPress(13);
		EXPECT_EQ(InGame()->MessageBox.CurrentId(), -1);
		if (C.Box < 0) EngineTakesThePendingSaveOrLoad();
		EXPECT_FALSE(engine->PendingSave) << "a refused or unanswered name saves nothing";
		EXPECT_EQ(SaveNames(), C.Saves);
		BackToTheHud();
	}

	// "Yes" overwrites: one save, under the name as typed now.
	TypeOnTheSavePage("50%S%N");
	MissionPress(13);
	ASSERT_EQ(InGame()->MessageBox.CurrentId(), MSGBOX_OverwriteSave);
	MissionPress(37);
	MissionPress(13);
	EXPECT_EQ(MissionTopId(), NameCrc("P_hud"));
	ASSERT_TRUE(engine->PendingSave);
	EngineTakesThePendingSaveOrLoad();
	EXPECT_EQ(SaveNames(), (std::vector<std::string>{"50%S%N", "abcdefghijklmnopqrstuvwxyz012"}));
	EXPECT_GT(GFileManager->FileSize(*InGame()->SaveGames().SaveFile(TEXT("DEFAULT"), TEXT("50%S%N"))), 0);
}

TEST_F(MenusSaveLoadTest, TheFrontEndsLoadGamePageLoadsTheChosenSaveAtOnce)
{
	// A save made in play.
	Host->DestroyMenusManagers();
	Mission = OpenMission();
	ThePawn()->Location = FVector(-64.f, 32.f, 48.f);
	MissionPress(27);
	MissionPress(13);
	ASSERT_EQ(MissionTopId(), NameCrc("P_MenuSaveGame"));
	MissionPress(13);
	EngineTakesThePendingSaveOrLoad();
	ThePawn()->Location = FVector(0.f, 0.f, 0.f);
	Mission->DestroyMenusManagers();
	delete Mission;
	Mission = nullptr;

	// The front end's map runs: single player, "LOAD GAME", Enter on the save.
	Loaded->GetLevel()->URL.Map = TEXT("menu.gh3");
	ASSERT_TRUE(Host->CreateMenusManagers(engine));
	SelectRow(u"SINGLE PLAYER");
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
	SelectRow(u"LOAD GAME");
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_MenuLoadGame"));
	EXPECT_EQ(FocusedId(), NameCrc("Lst_Saves"));
	Press(13);
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), -1) << "the front end asks nothing before a load";
	ASSERT_EQ(plat::ToUtf8(*viewport->TravelURL), "Courtyard") << "the save's map is travelled to";
	EXPECT_FALSE(viewport->TravelSaveGame.IsEmpty());
	// The engine's frames: the travel loads the map, the next frame's end the save over it.
	Host->DestroyMenusManagers();
	for (int Frame = 0; Frame < 3; ++Frame) engine->Tick(0.02f);
	EXPECT_TRUE(viewport->TravelURL.IsEmpty());
	ASSERT_NE(ThePawn(), nullptr);
	EXPECT_EQ(ThePawn()->Location, FVector(-64.f, 32.f, 48.f)) << "the player is where he was";
}

} // namespace
} // namespace menustest

namespace menustest {
namespace {

// The outcome of the engine's save reaches the mission's menus through the
// player's controller and its viewport's menus interaction, as the engine's frame sends it.
TEST_F(MenusSaveLoadTest, TheEnginesSaveOutcomeReachesTheMissionsMenusThroughThePlayersController)
{
	UObject* Package = Loaded->GetLevel()->GetOuter();
	auto* PC = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), Package));
	PC->Level = Loaded->GetLevel();
	PC->Player = viewport;
	viewport->LocalPlayers->SetControllerWithId(0, PC, 0);
	viewport->Actor = PC;
	Host->DestroyMenusManagers();
	Mission = OpenMission();
	ASSERT_NE(InGame(), nullptr);
	viewport->MenuInteraction = Mission;
	const FString Earlier = InGame()->SaveGames().SaveFile(TEXT("DEFAULT"), TEXT("Earlier"));

	struct FCase
	{
		const char* What;
		const TCHAR* Name;
		bool bBlockWrite;
		bool bBoxShown, bListed, bFileKept;
	};
	const FCase Cases[] = {
	    {"a save the engine wrote", TEXT("Written"), false, false, true, true},
	    {"a new save the engine could not write", TEXT("Blocked"), true, true, false, false},
	    {"a save over an earlier game that could not be written", TEXT("Earlier"), true, true, true, true},
	};
	// The earlier game is on disk already.
	ASSERT_TRUE(InGame()->SaveGames().SaveGame(TEXT("DEFAULT"), InGame()->ProfileData, TEXT("Earlier")));
	engine->Tick(0.02f);
	ASSERT_GT(GFileManager->FileSize(*Earlier), 0);
	ASSERT_EQ(InGame()->MessageBox.CurrentId(), -1);

	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		const FString File = InGame()->SaveGames().SaveFile(TEXT("DEFAULT"), C.Name);
		ASSERT_TRUE(InGame()->SaveGames().SaveGame(TEXT("DEFAULT"), InGame()->ProfileData, C.Name));
		ASSERT_TRUE(engine->PendingSave);
		// A folder where the save's temporary file goes keeps the engine from writing it.
		if (C.bBlockWrite) GFileManager->MakeDirectory(*(File + TEXT(".tmp")), 0);
		engine->Tick(0.02f);
		if (C.bBlockWrite) GFileManager->DeleteDirectory(*(File + TEXT(".tmp")), 0, 0);
		EXPECT_FALSE(engine->PendingSave);
		EXPECT_EQ(InGame()->MessageBox.CurrentId() == MSGBOX_SaveFailed, C.bBoxShown);
		EXPECT_EQ(InGame()->ProfileData.FindSave(C.Name) >= 0, C.bListed);
		EXPECT_EQ(GFileManager->FileSize(*File) > 0, C.bFileKept);
		InGame()->MessageBox.Clear();
	}

	viewport->MenuInteraction = nullptr;
	LeaveTheMissionAndItsPlayer();
}

TEST_F(MenusSaveLoadTest, TheEngineOnTheFrontEndsMapRefusesEverySave)
{
	Host->DestroyMenusManagers();
	Mission = OpenMission();
	ASSERT_NE(InGame(), nullptr);
	EXPECT_FALSE(engine->IsFlowMenuLevel()) << "the first map is no menu level";
	// The game's ini names the maps' extension; this bench's ini names none.
	const FString SavedExtension = FURL::DefaultMapExtension;
	FURL::DefaultMapExtension = TEXT(".gh3");
	Loaded->GetLevel()->URL.Map = TEXT("menu.gh3");
	EXPECT_TRUE(engine->IsFlowMenuLevel());
	EXPECT_FALSE(InGame()->SaveGames().SaveGame(TEXT("DEFAULT"), InGame()->ProfileData, TEXT("On the menu")));
	EXPECT_FALSE(engine->PendingSave);
	EXPECT_LT(InGame()->ProfileData.FindSave(TEXT("On the menu")), 0);
	EXPECT_LT(GFileManager->FileSize(*InGame()->SaveGames().SaveFile(TEXT("DEFAULT"), TEXT("On the menu"))), 0) << "no space is reserved";
	FURL::DefaultMapExtension = SavedExtension;
}

// Around a game's load the engine tells the viewport's menus: before the save is
// written (the pages open under it), when a saved game starts loading (every
// box and the pause page go) and once it is loaded (the game plays on under the HUD).
TEST_F(MenusSaveLoadTest, TheEnginesLoadOfAGameLeavesTheMenusPlayingOnUnderTheHud)
{
	auto* Controller = static_cast<UEngineTestController*>(viewport->Actor);
	Host->DestroyMenusManagers();
	Mission = OpenMission();
	ASSERT_NE(InGame(), nullptr);
	viewport->MenuInteraction = Mission;
	ASSERT_TRUE(InGame()->SaveGames().SaveGame(TEXT("DEFAULT"), InGame()->ProfileData, TEXT("Before")));
	EngineTakesThePendingSaveOrLoad();
	ASSERT_EQ(MissionTopId(), NameCrc("P_hud"));
	EXPECT_EQ(InGame()->OpenPageIds, std::vector<uint32_t>{NameCrc("P_hud")}) << "the pages open under the save";
	// Under the pause page the pause page itself is not remembered.
	MissionPress(27);
	ASSERT_EQ(MissionTopId(), NameCrc("P_Pause"));
	Mission->InitMenusManagers();
	EXPECT_EQ(InGame()->OpenPageIds, std::vector<uint32_t>{NameCrc("P_hud")});

	// The load starts: the pause page goes with its box.
	MissionPress(40);
	MissionPress(13);
	ASSERT_EQ(MissionTopId(), NameCrc("P_MenuLoadGame"));
	MissionPress(13);
	ASSERT_EQ(InGame()->MessageBox.CurrentId(), MSGBOX_LoadDuringPlay);
	engine->ForwardToAllMenus(MENUEVENT_SaveStarts, 0, 0);
	EXPECT_EQ(InGame()->MessageBox.CurrentId(), -1);
	EXPECT_FALSE(InGame()->PausePage.IsShown());
	EXPECT_TRUE(InGame()->bBlockPause) << "no pause before the loaded game runs";

	// Loaded, under a page left over and a paused player: the game plays on under the HUD.
	InGame()->Tick(0.f);
	MissionPress(27);
	ASSERT_TRUE(Controller->Paused);
	ASSERT_TRUE(Mission->StartMenusManagers() == 0);
	EXPECT_EQ(MissionTopId(), NameCrc("P_hud"));
	EXPECT_FALSE(InGame()->PausePage.IsShown());
	EXPECT_FALSE(Controller->Paused) << "the loaded game runs";
}

TEST_F(MenusSaveLoadTest, TheHudShowsThePawnOfThePlayersControllerInTheLoadedMap)
{
	// The game's pawn of the player, controlled by an engine player controller of the level.
	UObject* Package = Loaded->GetLevel()->GetOuter();
	auto* Pawn = static_cast<AEPawn*>(UObject::ConstructObject(AEPawn::StaticClass(), Package));
	auto* PC = static_cast<APlayerController*>(UObject::ConstructObject(APlayerController::StaticClass(), Package));
	Pawn->Level = PC->Level = Loaded->GetLevel();
	PC->Pawn = Pawn;
	EnterTheMissionAs(PC);
	ASSERT_NE(InGame(), nullptr);
	CHud& Hud = InGame()->Hud;
	ASSERT_EQ(Hud.Player, &InGame()->PlayerView) << "the HUD reads the game's player";
	ASSERT_TRUE(InGame()->PlayerView.HasPawn());
	EXPECT_EQ(InGame()->PlayerView.GetMaxHealth(), 100) << "the pawn's class starts with full health";

	auto WidthOf = [](tarsk::Element* E) {
		tarsk::Rect R;
		EXPECT_TRUE(GetElementRect(E, R));
		return R.right - R.left;
	};
	const INT Full = WidthOf(Hud.LifeBack);
	ASSERT_GT(Full, 0);
	Pawn->Health = 40;
	Mission->Tick(1.f / 30.f);
	EXPECT_EQ(WidthOf(Hud.LifeFill), Full * 40 / 100) << "the life bar follows the pawn's health";

	// A lit pawn moving at a run shows brighter than the same pawn crouched and still.
	auto IndicatorLeft = [&] {
		tarsk::Rect R;
		EXPECT_TRUE(GetElementRect(Hud.StealthIndicator, R));
		return R.left;
	};
	Pawn->CachedVisibility = 40.f;
	Pawn->Velocity = FVector(440.f, 0.f, 0.f);
	for (FLOAT& S : Pawn->SpeedSamples) S = 440.f;
	Mission->Tick(1.f / 30.f);
	const INT Running = IndicatorLeft();
	EXPECT_EQ(InGame()->PlayerView.GetSpeed(), 440.f);
	Pawn->Velocity = FVector(0.f, 0.f, 0.f);
	for (FLOAT& S : Pawn->SpeedSamples) S = 0.f;
	Pawn->PawnFlags |= PF_IsCrouched;
	Mission->Tick(1.f / 30.f);
	EXPECT_TRUE(InGame()->PlayerView.IsCrouched());
	EXPECT_LT(IndicatorLeft(), Running) << "crouched and still, the pawn shows less";

	// The player's pause is the controller's.
	MissionPress(27);
	EXPECT_TRUE(InGame()->PlayerView.IsGamePaused());
	LeaveTheMissionAndItsPlayer();
}

// The HUD read from the game itself: the hand gun in the pawn's inventory, the
// count-down and the dialogue queue of the player's mission manager.
TEST_F(MenusSaveLoadTest, TheHudShowsTheHandGunTheMissionsCountDownAndItsDialogueLineFromTheGame)
{
	ULevel* Level = Loaded->GetLevel();
	UObject* Package = Level->GetOuter();
	auto [Pawn, PC, Gun, Inventory] = MakeGamePlayer();
	ASSERT_NE(Inventory, nullptr);
	Gun->ItemName = TEXT("HandGun");
	Gun->ClipAmmo = 5;
	Gun->Ammo = 20;
	Gun->Charge = 0.25f;
	Inventory->HandItem = Gun;
	UEMissionManager* MissionManager = appCreateMissionManager(PC);
	ASSERT_NE(MissionManager, nullptr);
	MissionManager->MissionTimer = 75.f;
	FDialogLine Line;
	Line.Text = TEXT("Keep to the shadows.");
	Line.Duration = 5.f;
	MissionManager->DialogLines.AddItem(Line);
	EnterTheMissionAs(PC);
	ASSERT_NE(InGame(), nullptr);
	CHud& Hud = InGame()->Hud;
	InGame()->HandleEvent(MENUEVENT_WeaponChanged, 0, 0);
	EXPECT_NE(Hud.Reticle, nullptr) << "the hand gun in the hands has its reticle";
	InGame()->HandleEvent(MENUEVENT_ShowTimer, 1, 0);
	auto Text = [](tarsk::Element* E) { return E ? static_cast<tarsk::TextInstance*>(E->GetInstance())->text : std::u16string(u"<none>"); };
	EXPECT_EQ(Text(Hud.TimerText), u"01:15");

	Mission->Tick(0.5f);
	EXPECT_EQ(Text(Hud.PrimaryAmmoText), u"5 / 20") << "the clip and the rounds beside it";
	EXPECT_EQ(Text(Hud.PrimaryName), u"The hand gun");
	tarsk::Rect Bar, Back;
	ASSERT_TRUE(GetElementRect(Hud.SecondaryBar, Bar) && GetElementRect(Hud.SecondaryBarBack, Back));
	EXPECT_EQ(Bar.right - Bar.left, (Back.right - Back.left) / 4) << "a quarter charged";
	EXPECT_FLOAT_EQ(MissionManager->MissionTimer, 74.5f) << "the HUD runs the mission's count-down";
	// 20 letters over 5 seconds: the first frame shows a second's four.
	EXPECT_EQ(Text(Hud.CommunicationsText), u"Keep");
	for (int i = 0; i < 10; ++i) Mission->Tick(0.5f);
	EXPECT_EQ(Text(Hud.CommunicationsText), u"Keep to the shadows.");
	EXPECT_EQ(MissionManager->DialogLines.Num(), 0) << "the spoken line leaves the mission's queue";
	EXPECT_EQ(Text(Hud.TimerText), u"01:09");

	Inventory->HandItem = nullptr;
	Mission->Tick(0.5f);
	EXPECT_EQ(Text(Hud.PrimaryAmmoText), u"") << "empty hands clear the box";

	// An interaction offered to the player: its row, disabled while it is in use.
	auto* Offers = static_cast<UEInteractionManager*>(UObject::ConstructObject(UEInteractionManager::StaticClass(), PC));
	UObjectProperty* Slot = Cast<UObjectProperty>(PC->GetClass()->FindProperty(TEXT("InteractionManager")));
	ASSERT_NE(Slot, nullptr);
	*reinterpret_cast<UObject**>(reinterpret_cast<BYTE*>(PC) + Slot->Offset) = Offers;
	auto* Door = static_cast<AEInteractObject*>(UObject::ConstructObject(AEInteractObject::StaticClass(), Package));
	Door->Level = Level;
	Door->InteractFlags |= IF_Locked;
	Offers->Interactions.AddItem(Door);
	Mission->Tick(0.5f);
	CInteractionList& Rows = Hud.Interactions;
	ASSERT_TRUE(Rows.IsShown());
	ASSERT_EQ(Rows.List->GetRowCount(), 1);
	EXPECT_EQ(Rows.List->GetRow(0)->cells.at(0).text, u"-----------") << "an interaction without a description";
	EXPECT_TRUE(Rows.List->GetRow(0)->disabled);
	EXPECT_EQ(Door->UserController, PC) << "the choices are asked for the player";
	Door->UserController = nullptr;
	InGame()->PlayerView.PerformInteraction(0, 0);
	EXPECT_EQ(Door->UserController, nullptr) << "one in use is not taken";
	Door->InteractFlags &= ~IF_Locked;
	Mission->Tick(0.5f);
	EXPECT_FALSE(Rows.List->GetRow(0)->disabled);
	Pawn->Health = 0;
	Door->UserController = nullptr;
	InGame()->PlayerView.PerformInteraction(0, 0);
	EXPECT_EQ(Door->UserController, nullptr) << "a dead pawn takes nothing";
	Pawn->Health = 100;
	InGame()->PlayerView.PerformInteraction(0, 0);
	EXPECT_EQ(Door->UserController, PC);
	// One its map keeps for solo play is free alone and blocked in a co-operative game.
	Door->InteractFlags |= IF_UnavailableInCoop;
	ALevelInfo* Info = Level->GetLevelInfo();
	ASSERT_NE(Info, nullptr);
	PC->LevelInfo = Info;
	Mission->Tick(0.5f);
	EXPECT_FALSE(Rows.List->GetRow(0)->disabled) << "solo";
	const DWORD SavedMapFlags = Info->MapFlags;
	Info->MapFlags |= LIMAP_CoopMap;
	Mission->Tick(0.5f);
	EXPECT_TRUE(Rows.List->GetRow(0)->disabled) << "co-operative";
	Door->UserController = nullptr;
	InGame()->PlayerView.PerformInteraction(0, 0);
	EXPECT_EQ(Door->UserController, nullptr) << "a blocked one is not taken";
	Info->MapFlags = SavedMapFlags;
	Door->InteractFlags &= ~IF_UnavailableInCoop;
	Offers->Interactions.Empty();
	Mission->Tick(0.5f);
	EXPECT_FALSE(Rows.IsShown()) << "nothing offered, the list goes";
	LeaveTheMissionAndItsPlayer();
}

// A level's music actor that keeps the states it is sent to.
class AMusicStateRecorder : public AActor
{
	DECLARE_CLASS(AMusicStateRecorder, AActor, 0, MenusTest)
public:
	std::vector<std::string> States;
	INT GotoState(FName State, UBOOL ForceEvents) override
	{
		(void)ForceEvents;
		States.push_back(plat::ToUtf8(*State));
		return 1;
	}
};
IMPLEMENT_CLASS(AMusicStateRecorder)

// The end of the mission in the game: the level's music takes the success or
// the failure, and a won mission keeps the level's play time for its review.
TEST_F(MenusSaveLoadTest, TheMissionsEndSendsTheLevelsMusicToItsSuccessOrFailureAndKeepsTheTimeOfAWin)
{
	ULevel* Level = Loaded->GetLevel();
	UObject* Package = Level->GetOuter();
	auto [Pawn, PC, Gun, Inventory] = MakeGamePlayer();
	ASSERT_NE(Inventory, nullptr);
	(void)Pawn;
	(void)Gun;
	auto* Info = static_cast<ATesseraLevelInfo*>(UObject::ConstructObject(ATesseraLevelInfo::StaticClass(), Package));
	auto* Music = static_cast<AMusicStateRecorder*>(UObject::ConstructObject(AMusicStateRecorder::StaticClass(), Package));
	PC->LevelInfo = Info;
	UEMissionManager* MissionManager = appCreateMissionManager(PC);
	ASSERT_NE(MissionManager, nullptr);
	EnterTheMissionAs(PC);
	ASSERT_NE(InGame(), nullptr);
	CHud& Hud = InGame()->Hud;
	const DOUBLE SavedTime = Level->TimeSeconds;
	Level->TimeSeconds = 431.5;

	const struct { BYTE Result; AActor* MusicActor; std::vector<std::string> States; DOUBLE Time; } Cases[] = {
		{MR_Success, Music, {"s_Success"}, 431.5},
		{MR_Failure, Music, {"s_Failure"}, 0.0},
		{MR_Running, Music, {"s_Failure"}, 0.0},
		{MR_Success, nullptr, {}, 431.5},
	};
	for (const auto& C : Cases)
	{
		Music->States.clear();
		Info->MusicActor = C.MusicActor;
		MissionManager->MissionResult = C.Result;
		Hud.MissionTime = 0.0;
		InGame()->HandleEvent(MENUEVENT_MissionEnded, 0, 0);
		EXPECT_TRUE(InGame()->IsPageOnTop("P_endmission"));
		EXPECT_EQ(Music->States, C.States) << int(C.Result);
		EXPECT_EQ(Hud.MissionTime, C.Time) << int(C.Result);
		Hud.ShowEndMission(false);
	}
	Info->MusicActor = nullptr;
	Level->TimeSeconds = SavedTime;
	LeaveTheMissionAndItsPlayer();
}

// The game's side of the reticle: selecting the hand gun tells the HUD, which
// takes its reticle, and the player camera's mode decides whether it shows.
TEST_F(MenusSaveLoadTest, TheWeaponTheHandsTakeBringsItsReticleWhichShowsInTheAimingViews)
{
	ULevel* Level = Loaded->GetLevel();
	UObject* Package = Level->GetOuter();
	auto [Pawn, PC, Gun, Inventory] = MakeGamePlayer();
	ASSERT_NE(Inventory, nullptr);
	(void)Pawn;
	EnterTheMissionAs(PC);
	// The game reaches the player's menus through his viewport.
	PC->Player = viewport;
	viewport->MenuInteraction = Mission;
	ASSERT_NE(InGame(), nullptr);
	CHud& Hud = InGame()->Hud;
	ASSERT_TRUE(Hud.IsShown());
	EXPECT_EQ(Hud.Reticle, nullptr) << "empty hands";

	// A level in play: its actors' events are raised.
	ALevelInfo* Info = Level->GetLevelInfo();
	ASSERT_NE(Info, nullptr);
	PC->LevelInfo = Info;
	const DWORD SavedFlags = Info->LevelFlags;
	Info->LevelFlags |= LIF_BegunPlay;
	const UBOOL SavedScriptable = GIsScriptable;
	GIsScriptable = 1;
	Gun->ItemFlags |= IIF_HandItem;
	Inventory->AddItem(Gun);
	Inventory->SelectItem(Gun);
	ASSERT_EQ(Inventory->HandItem, Gun);
	ASSERT_NE(dynamic_cast<CReticleHandGun*>(Hud.Reticle), nullptr) << "the game told the HUD";
	Mission->Tick(0.05f);
	EXPECT_FALSE(Hud.Reticle->IsAreaActive()) << "without a camera there is no view to aim in";

	PC->PlayerCam = static_cast<AEPlayerCam*>(UObject::ConstructObject(AEPlayerCam::StaticClass(), Package));
	const struct { BYTE Mode; bool Shown; } Cases[] = {
		{CAM_Walking, true}, {CAM_FirstPerson, true}, {CAM_Sniping, true}, {CAM_HOHFP, true}, {CAM_STWPeek, true},
		{CAM_RVD, false}, {CAM_TomoeNage, false}, {CAM_Dead, false}, {CAM_Carry, false}, {CAM_Throw, false},
	};
	for (const auto& C : Cases)
	{
		PC->PlayerCam->CameraMode = C.Mode;
		Mission->Tick(0.05f);
		ASSERT_NE(Hud.Reticle, nullptr);
		EXPECT_EQ(Hud.Reticle->IsAreaActive(), C.Shown) << plat::ToUtf8(*appCameraModeName(C.Mode));
	}

	// Throwing picks the grenade's marks when the HUD chooses again.
	PC->PlayerCam->CameraMode = CAM_ThrowCr;
	InGame()->HandleEvent(MENUEVENT_WeaponChanged, 0, 0);
	EXPECT_NE(dynamic_cast<CReticleGrenade*>(Hud.Reticle), nullptr);
	PC->PlayerCam->CameraMode = CAM_Walking;
	Inventory->UnselectItem(Gun, 0, nullptr);
	EXPECT_EQ(Hud.Reticle, nullptr) << "the gun put away takes its reticle with it";
	viewport->MenuInteraction = nullptr;
	Info->LevelFlags = SavedFlags;
	GIsScriptable = SavedScriptable;
	LeaveTheMissionAndItsPlayer();
}

} // namespace
} // namespace menustest

namespace menustest {
namespace {

TEST_F(MenusFlowTest, TheMissionListOffersTheUnlockedMissionsWithBriefingsAndStartsTheChosenOne)
{
	// A second mission beside the first map, which has no briefing.
	const std::filesystem::path Maps = std::filesystem::path(env.Dir.Path) / "Data" / "Maps";
	std::ofstream(Maps / "Annex.gh3") << "map";
	std::ofstream(Maps / "Annex.ini") << "[General]\nMapName=Annex\nStartMap=Annex\nIdentity=2\nMultiplayer=False\nFlag=LastMap\n";
	LoadCatalogue();
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
	FProfile& Profile = Manager()->ProfileData;
	ASSERT_EQ(Profile.SoloMissions.Num(), 1);
	Profile.SoloMissions(0).Unlocked = 1;
	FProfileMission Annex;
	Annex.MapIdentity = 2;
	Annex.Unlocked = 1;
	Profile.SoloMissions.AddItem(Annex);
	FMissionRecord Rated;
	Rated.Values[MISSIONRECORD_Rating] = 75;
	Profile.SoloProgress.AddItem(Rated);
	OpenLoadGamePage();
	tarsk::Page* LoadPage = Manager()->GetTopPage();
	tarsk::Element* Missions = FindChild(LoadPage, "B_LoadMission");
	ASSERT_NE(Missions, nullptr);
	LoadPage->SetFocus(Missions->AsInteractive());
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_MenuLoadLevel"));
	tarsk::ListInstance* List = FindList(Manager()->GetTopPage(), "Lst_Maps");
	ASSERT_NE(List, nullptr);
	ASSERT_EQ(List->GetRowCount(), 1) << "the first map has no briefing and is not listed";
	EXPECT_EQ(List->GetRow(0)->text, u"ANNEX");
	EXPECT_EQ(List->GetRow(0)->value, 1) << "a row carries its mission's place in the profile";
	tarsk::Instance* Rating = FindControl(AreaShownBy(FindChild(Manager()->GetTopPage(), "AInst_SaveInfo")), "L_RatingValue");
	ASSERT_NE(Rating, nullptr);
	EXPECT_EQ(static_cast<tarsk::TextInstance*>(Rating)->text, u"75%");
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_Difficulty"));
	Press(13);
	EXPECT_EQ(plat::ToUtf8(*viewport->TravelURL), "Annex?MISSIONMODE=2?MISSIONDIFF=2") << "a chosen mission starts in mission mode 2";
}


// A texture the engine holds by name, as a loaded picture would be.
UTexture* NamedTexture(const TCHAR* Name)
{
	auto* Texture = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage, FName(Name)));
	Texture->Init(4, 4);
	return Texture;
}

void* ImageTexture(tarsk::Element* Image)
{
	tarsk::Instance* Instance = Image ? Image->GetInstance() : nullptr;
	tarsk::Material* Material = Instance && Instance->GetType() == 5 ? static_cast<tarsk::ImageInstance*>(Instance)->material : nullptr;
	return Material ? Material->GetTexture() : nullptr;
}

TEST_F(MenusFlowTest, AMissionsPictureIsItsMapIconsTextureAndEachPageHoldsOneAtMost)
{
	const std::filesystem::path Maps = std::filesystem::path(env.Dir.Path) / "Data" / "Maps";
	const struct
	{
		const char* Name;
		int Identity;
		const char* Icon;
	} Missions[] = {{"Annex", 2, "annex"}, {"Roof", 3, "roof"}, {"Cellar", 4, "nothere"}, {"Yard", 5, "..\\..\\annex"}, {"Plain", 6, ""}};
	for (const auto& M : Missions)
	{
		std::ofstream(Maps / (std::string(M.Name) + ".gh3")) << "map";
		std::ofstream(Maps / (std::string(M.Name) + ".ini")) << "[General]\nMapName=" << M.Name << "\nStartMap=" << M.Name << "\nIdentity=" << M.Identity
		                                                      << "\nMultiplayer=False\nMapIcon=" << M.Icon << "\n";
	}
	LoadCatalogue();
	UTexture* Annex = NamedTexture(TEXT("LOAD_ANNEX"));
	UTexture* Roof = NamedTexture(TEXT("LOAD_ROOF"));
	tarsk::PackageVortan* Package = Manager()->FindPackage("Save_Load_PC");
	ASSERT_NE(Package, nullptr);
	tarsk::Element* Image = FindChild(AreaShownBy(FindChild(PageNamed("Save_Load_PC", "P_MenuLoadGame"), "A_map")), "I_Maps");
	ASSERT_NE(Image, nullptr);
	const size_t Materials = Package->GetMaterials().size();
	CMapImage Picture, Other;
	Picture.Bind(Manager(), Package, Image);
	Other.Bind(Manager(), Package, Image);
	const struct
	{
		int Identity;
		void* Shown;
		size_t Added;
	} Cases[] = {
		{2, Annex, 1},
		{3, Roof, 1},        // the picture before goes
		{99, Roof, 1},       // a mission the catalogue does not know changes nothing
		{4, nullptr, 0},     // an icon without its texture shows none and keeps nothing
		{5, nullptr, 0},     // an icon that climbs out of the textures' folder is refused
		{6, nullptr, 0},     // no icon, no picture
		{2, Annex, 1},
	};
	for (const auto& C : Cases)
	{
		Picture.Show(C.Identity);
		EXPECT_EQ(ImageTexture(Image), C.Shown) << C.Identity;
		EXPECT_EQ(Package->GetMaterials().size(), Materials + C.Added) << C.Identity;
	}
	// Two pages may show the same picture: it goes with the last of them.
	Other.Show(2);
	Picture.Clear();
	EXPECT_EQ(Package->GetMaterials().size(), Materials + 1);
	Other.Clear();
	EXPECT_EQ(Package->GetMaterials().size(), Materials);
	EXPECT_EQ(ImageTexture(Image), nullptr);

	// The mission list shows the chosen mission's picture.
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
	FProfile& Profile = Manager()->ProfileData;
	FProfileMission Mission;
	Mission.MapIdentity = 3;
	Mission.Unlocked = 1;
	Profile.SoloMissions.AddItem(Mission);
	while (Profile.SoloProgress.Num() < Profile.SoloMissions.Num()) Profile.SoloProgress.AddItem(FMissionRecord());
	OpenLoadGamePage();
	Manager()->GetTopPage()->SetFocus(FindChild(Manager()->GetTopPage(), "B_LoadMission")->AsInteractive());
	Press(13);
	ASSERT_EQ(TopPageId(), NameCrc("P_MenuLoadLevel"));
	tarsk::Element* LevelImage = FindChild(AreaShownBy(FindChild(Manager()->GetTopPage(), "A_map")), "I_Maps");
	EXPECT_EQ(ImageTexture(LevelImage), Roof);
	delete Annex;
	delete Roof;
}

// The mission's start: the HUD opens the briefing of a map that has one, a
// map marked without one shows only the HUD, and a loaded game goes on
// without it.
TEST_F(MenusSaveLoadTest, TheHudStartsTheBriefingOfAMapThatHasOneButNotAfterALoadedGame)
{
	FStartMap* Map = appStartMapList().GetCurrentMap();
	ASSERT_NE(Map, nullptr);
	const BYTE SavedFlags = Map->MapFlags;
	Map->MapFlags &= ~MAPFLAG_NoBriefing;
	auto [Pawn, PC, Gun, Inventory] = MakeGamePlayer();
	(void)Pawn;
	(void)Gun;
	(void)Inventory;
	EnterTheMissionAs(PC);
	ASSERT_NE(InGame(), nullptr);
	EXPECT_TRUE(InGame()->IsPageOnTop("P_Briefing")) << "the briefing opens over the HUD";
	ASSERT_NE(InGame()->Hud.Briefing, nullptr);

	InGame()->OnPostLevelChange();
	EXPECT_EQ(InGame()->Hud.Briefing, nullptr) << "a loaded game goes on without it";
	EXPECT_FALSE(InGame()->IsPageOnTop("P_Briefing"));

	Map->MapFlags |= MAPFLAG_NoBriefing;
	InGame()->HandleEvent(MENUEVENT_ShowBriefing, 0, 0);
	EXPECT_EQ(InGame()->Hud.Briefing, nullptr) << "a map marked without a briefing has none";
	Map->MapFlags = SavedFlags;
	LeaveTheMissionAndItsPlayer();
}

} // namespace
} // namespace menustest
