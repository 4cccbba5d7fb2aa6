// The main menu, the loading screen and the HUD as the player sees them: the menus
// drawn through the canvas onto the OpenGL device under Mesa, compared with
// their reference pictures.
#include "MenusTestSupport.h"

#include "menus/InGameMenusManager.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Page.h"

#include "HudPlayerDouble.h"
#include "OneRoomMap.h"
#include "ScreenPlayerDouble.h"

#include "d3d/D3DRenderDevice.h"

#include "engine/Canvas/UnCanvas.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/UnClient.h"
#include "engine/Game/EPCGameOptions.h"
#include "engine/Game/StartMapList.h"
#include "engine/Render/Texture.h"
#include "engine/Input/InputKeys.h"
#include "engine/Input/UnInput.h"

#include "platform/d3d9/Direct3D.h"
#include "platform/win32/Win32Layer.h"

#include "PngImage.h"

#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <tuple>

namespace menustest {
namespace {

d3d9::Direct3DOptions& GLOptions()
{
	static d3d9::Direct3DOptions Value;
	return Value;
}
d3d9::IDirect3D9* MakeGLDirect3D() { return d3d9::CreateDirect3D(GLOptions()); }

class MenusPictureTest : public MenusFixture {
protected:
	static constexpr INT Width = 640, Height = 480;

	void SetUp() override
	{
		std::string Why;
		if (!d3d9::OpenGLAvailable(&Why)) GTEST_SKIP() << "OpenGL 3.3 through EGL is not available: " << Why;
		MenusFixture::SetUp();
		GLOptions() = d3d9::Direct3DOptions();
		GLOptions().Use = d3d9::Backend::OpenGL;
		GLOptions().Adapter.Caps.Caps2 = 0;
		appSetDirect3DFactory(&MakeGLDirect3D);
		Device = static_cast<UD3DRenderDevice*>(UObject::ConstructObject(UD3DRenderDevice::StaticClass(), GTransientPackage));
		viewport->RenderDevice = Device;
		ASSERT_TRUE(Device->Init() && Device->SetRes(viewport, Width, Height, 0));
		Device->EndStartupPhase();
		// The UI's quads go through the canvas, as in the game.
		tarsk::SetQuadSink(nullptr);
	}
	void TearDown() override
	{
		if (Device)
		{
			viewport->RenderDevice = nullptr;
			delete Device;
		}
		appSetDirect3DFactory(nullptr);
		MenusFixture::TearDown();
	}

	// One frame of the interaction's menus; its pixels as 0xFFRRGGBB.
	std::vector<uint32_t> Frame(UGHTarskInteraction* Menus) { return Frame({Menus}); }
	// One frame of several interactions' menus laid over the window in turn, as the present lays a split window's.
	std::vector<uint32_t> Frame(std::initializer_list<UGHTarskInteraction*> AllMenus)
	{
		EXPECT_TRUE(viewport->BeginFrame(nullptr, nullptr));
		UCanvas* Canvas = Cast<UCanvas>(viewport->Canvas);
		EXPECT_NE(Canvas, nullptr);
		if (!Canvas) return {};
		Canvas->Reset();
		viewport->RenderInterface->Clear(1, FColor(0, 0, 0), 1, 1.0f, 1, 0);
		for (UGHTarskInteraction* Menus : AllMenus)
		{
			Menus->Tick(0.1f);
			Menus->PostRender(Canvas);
		}
		Canvas->Flush();
		viewport->EndFrame();
		std::vector<DWORD> Pixels(Width * Height, 0);
		Device->ReadPixels(viewport, Pixels.data());
		Device->Present(viewport, 0);
		std::vector<uint32_t> Picture(Pixels.begin(), Pixels.end());
		for (uint32_t& P : Picture) P |= 0xFF000000u;
		return Picture;
	}

	UD3DRenderDevice* Device = nullptr;
};

// One device draws them all (a second device in one process finds the first one's textures gone):
// the main menu, the display and keyboard settings, the mission's loading screen over its HUD, then the HUD over the game view with
// the life bar at sixty in a hundred, the stealth indicator half way, the sound meter and a main
// gun's spread reticle with its rounds and the shotgun's shells; the key pad over it, a hacking
// interaction's key hints; the interactions offered with a co-operative one; the remote-view device's overlay, the sniper scope and the sticky camera; then the pause menu and its save page,
// with a mission's map picture; the HUD of a game over the network, and the two players' HUDs of a split window.
TEST_F(MenusPictureTest, TheMainMenuTheLoadingScreenTheHudAndThePausePagesMatchTheirReferencePictures)
{
	ASSERT_TRUE(Manager()->IsPageOnTop("P_MenuGameType"));
	std::vector<uint32_t> Picture = Frame(Host);
	ASSERT_EQ(Picture.size(), static_cast<size_t>(Width * Height));
	// The backdrop's colour in a corner, away from every control.
	EXPECT_TRUE(d3d9::test::Near(Picture[4 * Width + 4], 0xFF181C28u, 2)) << std::hex << Picture[4 * Width + 4];
	std::string Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "main-menu", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;

	// The settings from the solo menu, on menus made once the device reports its modes: the display
	// page, then the keyboard page with the new profile's shipped keys.
	UInput* Keys = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
	UObject* SavedOptions = GGameOptions;
	auto* Options = static_cast<UEPCGameOptions*>(UObject::ConstructObject(UEPCGameOptions::StaticClass(), GTransientPackage));
	Options->Brightness = 50;
	Options->Contrast = 70;
	GGameOptions = Options;
	viewport->LocalPlayers->SetInput(0, Keys);
	Host->DestroyMenusManagers();
	ASSERT_TRUE(Host->CreateMenusManagers(engine));
	MenusFixture::Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_MenuSolo"));
	tarsk::ListInstance* SoloRows = FindList(Manager()->GetTopPage(), "Lst_menu");
	ASSERT_NE(SoloRows, nullptr);
	for (int i = 0; i < 8 && SoloRows->GetRow(SoloRows->GetSelected())->text != u"SETTINGS"; ++i) MenusFixture::Press(40);
	MenusFixture::Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_DisplaySettings"));
	Picture = Frame(Host);
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "display-settings", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	// The advanced page from its button: the lists closed, each button naming the stored choice.
	Manager()->GetTopPage()->SetFocus(FindChild(Manager()->GetTopPage(), "B_Advanced")->AsInteractive());
	MenusFixture::Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_DisplayAdvanced"));
	Picture = Frame(Host);
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "advanced-display-settings", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	Manager()->GetTopPage()->SetFocus(FindChild(Manager()->GetTopPage(), "B_Controls")->AsInteractive());
	MenusFixture::Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_Controls_keyboard"));
	Picture = Frame(Host);
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "keyboard-settings", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	// The joystick page from its tab: on a client without joysticks, use is off and the rows lie under the cover.
	Manager()->GetTopPage()->SetFocus(FindChild(Manager()->GetTopPage(), "B_Joystick")->AsInteractive());
	MenusFixture::Press(13);
	ASSERT_TRUE(Manager()->IsPageOnTop("P_Controls_joystick"));
	Picture = Frame(Host);
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "joystick-settings", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	viewport->LocalPlayers->SetInput(0, nullptr);
	delete Keys;
	GGameOptions = SavedOptions;
	delete Options;

	Host->DestroyMenusManagers();
	auto* Mission = static_cast<UGHTarskInteractionSPGame*>(UObject::ConstructObject(UGHTarskInteractionSPGame::StaticClass(), GTransientPackage));
	Mission->Viewport = viewport;
	ASSERT_TRUE(Mission->CreateMenusManagers(engine));
	Mission->ShowLoadingScreen(1, TEXT("Courtyard.gh3"), 0);
	ASSERT_TRUE(Mission->Manager->IsPageOnTop("P_LoadingScreen"));
	Picture = Frame(Mission);
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "loading-screen", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;

	FHudPlayerDouble Player;
	Player.Health = 60;
	Player.Light = 64.0f;
	Player.PlayerNoise = 60.0f;
	Player.EnvironmentNoise = 30.0f;
	Player.Alarms = 2;
	Player.Weapon = FHudPlayer::WEAPON_MainGun;
	Player.Spread = 0.5f;
	Player.Held.Kind = FHudHeldItem::ITEM_MainGun;
	Player.Held.Key = TEXT("MainGun");
	Player.Held.Clip = 30;
	Player.Held.Reserve = 90;
	Player.Held.Attachment = FHudHeldItem::ATTACH_Shotgun;
	Player.Held.SecondaryClip = 4;
	Player.Held.SecondaryReserve = 12;
	Mission->Manager->Hud.Player = &Player;
	Mission->Manager->HandleEvent(MENUEVENT_WeaponChanged, 0, 0);
	Mission->ShowLoadingScreen(0, TEXT("Courtyard.gh3"), 0);
	ASSERT_TRUE(Mission->Manager->IsPageOnTop("P_hud"));
	Frame(Mission);
	Picture = Frame(Mission);
	// The life bar's filled part, and the cleared game view in the middle of the frame.
	EXPECT_TRUE(d3d9::test::Near(Picture[438 * Width + 30], 0xFFC82828u, 2)) << std::hex << Picture[438 * Width + 30];
	EXPECT_TRUE(d3d9::test::Near(Picture[150 * Width + 150], 0xFF000000u, 2)) << std::hex << Picture[150 * Width + 150];
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "hud", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;

	// The key pad over the HUD, and the HUD again once it is closed.
	Mission->Manager->HandleEvent(MENUEVENT_KeyPad, 1, 0);
	ASSERT_TRUE(Mission->Manager->IsPageOnTop("P_KeyPad"));
	Picture = Frame(Mission);
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "key-pad", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	Mission->Manager->HandleEvent(MENUEVENT_KeyPad, 0, 0);
	ASSERT_TRUE(Mission->Manager->IsPageOnTop("P_hud"));
	// The key hints of a hacking interaction over the HUD.
	Player.InteractionType = 1;
	ASSERT_NE(Mission->Manager->Hud.PanelPage, nullptr);
	Mission->Manager->ShowPage(Mission->Manager->Hud.PanelPage, true, false, MENU_LAYER_Pages);
	Picture = Frame(Mission);
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "key-hints", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	Mission->Manager->ShowPage(Mission->Manager->Hud.PanelPage, false, false, MENU_LAYER_Pages);
	// The interactions offered where the player stands: a plain row, a co-operative action and one in use.
	Player.Offered = true;
	for (const auto& [Text, bBlocked, bCoop] : {std::tuple{TEXT("Open the door"), false, false}, std::tuple{TEXT("Boost the partner"), false, true},
	         std::tuple{TEXT("Rope down"), true, true}})
	{
		FHudInteractionChoice Choice;
		Choice.Text = Text;
		Choice.Interaction = Player.Choices.Num();
		Choice.bBlocked = bBlocked;
		Choice.bCoop = bCoop;
		Player.Choices.AddItem(Choice);
	}
	Frame(Mission);
	ASSERT_TRUE(Mission->Manager->Hud.Interactions.IsShown());
	Picture = Frame(Mission);
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "interaction-list", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	Player.Offered = false;
	Player.Choices.Empty();
	Frame(Mission);
	ASSERT_FALSE(Mission->Manager->Hud.Interactions.IsShown());

	// A radio line of five lines in its box of two, wrapped and two and a half seconds into its
	// scrolling: its third and fourth lines in the box, those above it gone, the last not drawn yet.
	Player.HasLine = true;
	Player.Line.Text = TEXT("Keep to the shadows of the east wall, the guards change their watch at the gate every two minutes and the lamps ")
	                   TEXT("there stay lit all night long. Wait for the second patrol to pass before you climb, and mind the gravel under ")
	                   TEXT("the windows of the west wing, it carries far.");
	Player.Line.Duration = 0.0f;
	Mission->Manager->HandleEvent(MENUEVENT_DialogLineQueued, 0, 0);
	for (INT i = 0; i < 24; ++i) Frame(Mission);
	Picture = Frame(Mission);
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "radio-scrolled", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	Mission->Manager->HandleEvent(MENUEVENT_DialogLineQueued, 0, 0);
	if (Mission->Manager->Hud.CommunicationsBox) Mission->Manager->Hud.CommunicationsBox->SetVisible(false);

	// The organiser over the HUD: its main menu, the mission's goals of the first kind with a
	// completed one and a failed one last, each with its check box, and the equipment page with a main gun's counts; then the quick
	// inventory's bar held up with three items, the second of them highlighted.
	CInGameMenusManager& Screens = *Mission->Manager;
	FScreenPlayerDouble Screen;
	for (const auto& [Text, State, Order] : {std::tuple{TEXT("Reach the roof"), BYTE(1), 9}, std::tuple{TEXT("Find the key"), BYTE(0), 2},
	         std::tuple{TEXT("Take the plans"), BYTE(0), 7}, std::tuple{TEXT("Stay unseen"), BYTE(2), 3}})
	{
		FScreenGoal Goal;
		Goal.Text = Text;
		Goal.State = State;
		Goal.Order = Order;
		Screen.Goals.AddItem(Goal);
	}
	FScreenItem Gun = MakeItem(0, FScreenItem::ITEM_MainGun, TEXT("MainGun"));
	Gun.Clip = 12;
	Gun.Total = 48;
	Screen.Items.AddItem(Gun);
	Screen.Items.AddItem(MakeItem(1, FScreenItem::ITEM_Weapon, TEXT("HandGun")));
	Screen.Items.AddItem(MakeItem(2, FScreenItem::ITEM_Plain, TEXT("MissionBox")));
	Screen.Held = 0;
	Screens.Organiser.Player = &Screen;
	Screens.QuickInventory.Player = &Screen;
	Screens.HandleEvent(MENUEVENT_OrganiserKey, 0, 0);
	ASSERT_TRUE(Screens.IsPageOnTop("P_Organiser"));
	Picture = Frame(Mission);
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "organiser", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	for (const auto& [Row, Page, Reference] : {std::tuple{0, "P_Goals", "organiser-goals"}, std::tuple{4, "P_Equipment", "organiser-equipment"}})
	{
		Screens.Organiser.MainList->Select(static_cast<int16_t>(Row), true, false);
		Screens.Organiser.OnActivate(FindChild(Screens.Organiser.MainPage, "Lst_Main_Menu")->AsInteractive());
		ASSERT_TRUE(Screens.IsPageOnTop(Page));
		Picture = Frame(Mission);
		Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, Reference, Width, Height, Picture);
		EXPECT_TRUE(Mismatch.empty()) << Mismatch;
		Screens.Organiser.Back();
	}
	// The map page over the level's map, whose one room holds something, so that the alarms are told: two of them.
	{
		FOneRoomMap Level;
		AE3DMapSystem* Map = Level.Map;
		Map->Rooms(0).Contents.AddItem(Level.Viewer);
		Screen.Map = Map;
		Screen.Viewer = Level.Viewer;
		Screen.Alarms = 2;
		Screens.Organiser.MainList->Select(3, true, false);
		Screens.Organiser.OnActivate(FindChild(Screens.Organiser.MainPage, "Lst_Main_Menu")->AsInteractive());
		ASSERT_TRUE(Screens.IsPageOnTop("P_Map"));
		Picture = Frame(Mission);
		ASSERT_TRUE(Screens.IsPageOnTop("P_Map")) << "the page waits for the map's streaming";
		Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "organiser-map", Width, Height, Picture);
		EXPECT_TRUE(Mismatch.empty()) << Mismatch;
		Screens.Organiser.Back();
		Map->Tick(0.f, 0);
		Map->Tick(0.f, 0);
		Screen.Map = nullptr;
		Screen.Viewer = nullptr;
		Screen.Alarms = 0;
	}
	Screens.Organiser.Show(false);
	ASSERT_TRUE(Screens.IsPageOnTop("P_hud"));
	Screens.HandleEvent(MENUEVENT_QuickInventoryKey, 1, 0);
	ASSERT_TRUE(Screens.QuickInventory.IsShown());
	Screens.QuickInventory.Navigate(0);
	Frame(Mission);
	Picture = Frame(Mission);
	ASSERT_TRUE(Screens.QuickInventory.Page->IsVisible());
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "quick-inventory", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	Screens.QuickInventory.Show(false);
	Screens.Organiser.Player = &Screens.ScreenView;
	Screens.QuickInventory.Player = &Screens.ScreenView;

	// The remote-view device's overlay on a designated target, its meter at four in ten,
	// with the icons of a target that can be designated and hacked.
	Player.ActiveViews |= 1u << FHudPlayer::VIEW_RemoteDevice;
	Player.HasRemoteView = true;
	Player.RemoteView.bDesignated = true;
	Player.RemoteView.Mode = CRVDScreen::MODE_Designating;
	Player.RemoteView.bHasTarget = true;
	Player.RemoteView.TargetValue = 4;
	Player.RemoteView.DesignationLevel = 4.0f;
	Player.RemoteView.IconFlags = 0x11;
	Screens.HandleEvent(MENUEVENT_ViewChanged, FHudPlayer::VIEW_RemoteDevice, 1);
	ASSERT_TRUE(Screens.IsPageOnTop("P_RVD"));
	Picture = Frame(Mission);
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "remote-view", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	Player.ActiveViews &= ~(1u << FHudPlayer::VIEW_RemoteDevice);
	Player.HasRemoteView = false;
	Frame(Mission);
	ASSERT_TRUE(Screens.IsPageOnTop("P_hud")) << "the device's view is off: its overlay closes";

	// The scope of the main gun with its sniper attachment, zoomed four times on a wall
	// 25.5 m away, with three tenths of the breath spent.
	Player.Scope.bMainGun = true;
	Player.Scope.bSniperAttachment = true;
	Player.Scope.Zoom = 4.0f;
	Player.Scope.Fatigue = 0.3f;
	Player.Scope.bHasAimTarget = true;
	Player.Scope.AimDistance = 2550.0f;
	Screens.HandleEvent(MENUEVENT_ViewChanged, 4, 0);
	ASSERT_TRUE(Screens.IsPageOnTop("P_Sniper"));
	Frame(Mission);
	Picture = Frame(Mission);
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "sniper-scope", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	Screens.HandleEvent(MENUEVENT_ViewChanged, 4, 0);
	ASSERT_TRUE(Screens.IsPageOnTop("P_hud"));

	// The sticky camera's picture once its link is live, zoomed three times, with its help.
	Player.HasCamera = true;
	Player.Camera.MaxFov = 90.0f;
	Player.Camera.CurrentFov = 30.0f;
	Player.ActiveViews |= 1u << FHudPlayer::VIEW_StickyCamera;
	Screens.HandleEvent(MENUEVENT_ViewChanged, FHudPlayer::VIEW_StickyCamera, 0);
	ASSERT_TRUE(Screens.IsPageOnTop("P_Camera"));
	Frame(Mission);
	Picture = Frame(Mission);
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "sticky-camera", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	Player.ActiveViews &= ~(1u << FHudPlayer::VIEW_StickyCamera);
	Screens.HandleEvent(MENUEVENT_ViewChanged, FHudPlayer::VIEW_StickyCamera, 0);
	Frame(Mission);
	ASSERT_TRUE(Screens.IsPageOnTop("P_hud")) << "nothing streams: the camera's link is cut at once";

	// The pause menu over the HUD, then its save page.
	auto Press = [&](BYTE EngineKey) {
		for (BYTE Action : {BYTE(KA_Press), BYTE(KA_Release)}) ViewportKey(Mission, EngineKey, Action);
	};
	Press(KEY_Escape);
	ASSERT_TRUE(Mission->Manager->IsPageOnTop("P_Pause"));
	Picture = Frame(Mission);
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "pause-menu", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	Press(EngineKeyFor(13));
	ASSERT_TRUE(Mission->Manager->IsPageOnTop("P_MenuSaveGame"));
	Picture = Frame(Mission);
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "save-game", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	// A mission with a map icon shows its picture: four coloured quarters.
	const std::filesystem::path Maps = std::filesystem::path(env.Dir.Path) / "Data" / "Maps";
	std::filesystem::create_directories(Maps);
	std::ofstream(Maps / "Annex.gh3") << "map";
	std::ofstream(Maps / "Annex.ini") << "[General]\nMapName=Annex\nStartMap=Annex\nIdentity=2\nMultiplayer=False\nMapIcon=annex\n";
	LoadCatalogue();
	auto* MapTexture = static_cast<UTexture*>(UObject::ConstructObject(UTexture::StaticClass(), GTransientPackage, FName(TEXT("LOAD_ANNEX"))));
	MapTexture->Format = TEXFMT_RGBA8;
	MapTexture->Init(8, 8);
	MapTexture->PostLoad();
	ASSERT_EQ(MapTexture->Mips.Num() > 0 ? MapTexture->Mips(0).Data.Bytes.Num() : 0, 8 * 8 * 4);
	for (INT Y = 0; Y < 8; ++Y)
		for (INT X = 0; X < 8; ++X)
		{
			BYTE* Texel = &MapTexture->Mips(0).Data.Bytes((Y * 8 + X) * 4);
			const BYTE Quarter[4][3] = {{200, 60, 40}, {60, 180, 70}, {50, 90, 210}, {230, 210, 80}};
			const BYTE* C = Quarter[(Y / 4) * 2 + X / 4];
			Texel[0] = C[0];
			Texel[1] = C[1];
			Texel[2] = C[2];
			Texel[3] = 255;
		}
	CMapImage& MapPicture = Mission->Manager->PausePage.SaveGamePage.MapPicture;
	MapPicture.Show(2);
	Picture = Frame(Mission);
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "save-game-map", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	MapPicture.Clear();
	appStartMapList().Empty();
	delete MapTexture;

	// The HUD of a game over the network: the partner's box with his name and half his life above
	// the player's own bar, and the icon of a co-operative action the partner could start.
	CInGameMenusManager& InGame = *Mission->Manager;
	InGame.CloseAll();
	InGame.Hud.Shutdown();
	Player.CoopKind = FHudPlayer::COOP_Network;
	Player.HasPartner = true;
	Player.Partner.Name = TEXT("Ana");
	Player.Partner.Health = 50;
	Player.Partner.MaxHealth = 100;
	Player.CoopActions.bPartnerPossible = true;
	ASSERT_TRUE(InGame.Hud.Init(InGame.FindPackage("hud_PC")));
	InGame.Hud.Show(true);
	ASSERT_TRUE(InGame.IsPageOnTop("P_hudCoop"));
	Frame(Mission);
	Picture = Frame(Mission);
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "hud-coop", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	Mission->Manager->Hud.Player = nullptr;
	Mission->DestroyMenusManagers();
	delete Mission;

	// Two players on one machine: the first player's HUD on the left half of the window with
	// most of his life, the second's on the right half with a quarter of it, each with his
	// own alarms and the hand gun's reticle in the middle of his half; the second sees the
	// icon of a co-operative action his partner could start.
	engine->CoopSession = 1;
	engine->NetworkSession = 0;
	UObject* FirstPlayer = UObject::ConstructObject(UEngineTestController::StaticClass(), GTransientPackage);
	UObject* SecondPlayer = UObject::ConstructObject(UEngineTestController::StaticClass(), GTransientPackage);
	UObject* const SavedActor = viewport->Actor;
	viewport->LocalPlayers->SetControllerWithId(0, FirstPlayer, 1);
	viewport->Actor = FirstPlayer;
	UViewport* RightHalf = client->NewViewport(TEXT("RightHalf"), 1);
	ASSERT_TRUE(RightHalf && RightHalf->LocalPlayers);
	if (RightHalf->LocalPlayers->Num() < 2) RightHalf->LocalPlayers->AddEntry();
	RightHalf->LocalPlayers->SetControllerWithId(0, nullptr, 1);
	RightHalf->LocalPlayers->SetControllerWithId(1, SecondPlayer, 2);
	RightHalf->Actor = SecondPlayer;
	FHudPlayerDouble Players[2];
	UGHTarskInteractionMPGame* Halves[2] = {};
	for (INT Half = 0; Half < 2; ++Half)
	{
		Halves[Half] = static_cast<UGHTarskInteractionMPGame*>(UObject::ConstructObject(UGHTarskInteractionMPGame::StaticClass(), GTransientPackage));
		Halves[Half]->Viewport = Half ? RightHalf : viewport;
		ASSERT_TRUE(Halves[Half]->CreateMenusManagers(engine));
		ASSERT_EQ(Halves[Half]->Managers.Num(), 1);
		auto* Manager = static_cast<CInGameMenusManager*>(Halves[Half]->Managers(0));
		ASSERT_TRUE(Manager->IsPageOnTop("P_hud"));
		FHudPlayerDouble& Seen = Players[Half];
		Seen.CoopKind = FHudPlayer::COOP_SplitScreen;
		Seen.Health = Half ? 25 : 80;
		Seen.Light = Half ? 100.0f : 20.0f;
		Seen.Alarms = Half ? 3 : 1;
		Seen.Weapon = FHudPlayer::WEAPON_HandGun;
		Seen.CoopActions.bPartnerPossible = Half == 1;
		Manager->Hud.Player = &Seen;
		Manager->HandleEvent(MENUEVENT_WeaponChanged, 0, 0);
	}
	Frame({Halves[0], Halves[1]});
	Picture = Frame({Halves[0], Halves[1]});
	// Each life bar's filled part, in its own half.
	EXPECT_TRUE(d3d9::test::Near(Picture[438 * Width + 15], 0xFFC82828u, 2)) << std::hex << Picture[438 * Width + 15];
	EXPECT_TRUE(d3d9::test::Near(Picture[438 * Width + 335], 0xFFC82828u, 2)) << std::hex << Picture[438 * Width + 335];
	EXPECT_FALSE(d3d9::test::Near(Picture[438 * Width + 370], 0xFFC82828u, 2)) << "a quarter of the second's bar is lit";
	Mismatch = d3d9::test::CompareWithReference(GH_TEST_DATA_DIR, "hud-split", Width, Height, Picture);
	EXPECT_TRUE(Mismatch.empty()) << Mismatch;
	for (UGHTarskInteractionMPGame* Menus : Halves)
	{
		static_cast<CInGameMenusManager*>(Menus->Managers(0))->Hud.Player = nullptr;
		Menus->DestroyMenusManagers();
		delete Menus;
	}
	viewport->Actor = SavedActor;
	engine->CoopSession = 0;
}

} // namespace
} // namespace menustest
