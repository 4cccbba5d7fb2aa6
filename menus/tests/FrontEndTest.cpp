// The front end as the engine starts it: the viewport creates the interaction
// the ini names, the interaction creates its manager, and the main menu is on
// top; Escape and the exit row ask before the game is left, single player
// makes a profile current before the solo menu opens, and the difficulty page
// starts one game per opening; a failed load's box deletes only a save of the
// current profile.
#include "MenusTestSupport.h"

#include "menus/PageUtilities.h"
#include "menus/PreGameMenusManager.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/ShapeInstances.h"

#include "engine/Canvas/CanvasUtil.h"
#include "engine/Canvas/NullRenderDevice.h"
#include "engine/Canvas/UnCanvas.h"
#include "engine/Game/SaveGameManager.h"
#include "engine/Input/Interactions.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/UnClass.h"
#include "core/System/TextFiles.h"
#include "core/Package/StaticClassRegistry.h"
#include "platform/win32/Win32Layer.h"

namespace menustest {
namespace {

using tarsk::NameCrc;

class FrontEndTest : public MenusFixture {
protected:
	CPreGameMenusManagerPC* Front() const { return static_cast<CPreGameMenusManagerPC*>(Manager()); }
	// A missing list or row gives an empty string, so the comparison in the test fails with a
	// readable message instead of a crash.
	std::u16string SelectedRowText(const char* Package, const char* PageName, const char* List) const
	{
		tarsk::ListInstance* Found = FindList(PageNamed(Package, PageName), List);
		const tarsk::ListRow* Row = Found ? Found->GetRow(Found->GetSelected()) : nullptr;
		return Row ? Row->text : std::u16string();
	}
	std::u16string TextOf(const char* Package, const char* PageName, const char* Child) const
	{
		tarsk::Instance* Found = FindControl(PageNamed(Package, PageName), Child);
		return Found && Found->GetType() == 8 ? static_cast<tarsk::TextInstance*>(Found)->text : std::u16string(u"<none>");
	}
};

TEST_F(FrontEndTest, TheMainMenuOffersSinglePlayerCoOperativePlayAndTheExitWithTheVersion)
{
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType"));
	EXPECT_TRUE(Front()->InitResult);
	tarsk::ListInstance* Menu = FindList(PageNamed("main_PC", "P_MenuGameType"), "Lst_menu");
	ASSERT_NE(Menu, nullptr);
	// An assertion and not an expectation, because the rows are dereferenced right after it.
	ASSERT_EQ(Menu->GetRowCount(), 3);
	EXPECT_EQ(Menu->GetRow(0)->text, u"SINGLE PLAYER");
	EXPECT_EQ(Menu->GetRow(1)->text, u"CO-OPERATIVE");
	EXPECT_EQ(Menu->GetRow(2)->text, u"EXIT THE GAME");
	EXPECT_EQ(TextOf("main_PC", "P_MenuGameType", "L_Title"), u"GLASSHOLLOW");
	EXPECT_EQ(TextOf("main_PC", "P_MenuGameType", "L_Version"), u"1.05") << "without DisplayedVersion, the program's version to its second dot";
	EXPECT_FALSE(FindChild(PageNamed("main_PC", "P_MenuGameType"), "B_Back")->IsVisible());
}

TEST(MenuVersionText, IsTheDisplayedVersionOrTheProgramsUpToItsSecondDot)
{
	// The first three cases have no displayed version, so the program's is used. "1.05.157" is cut
	// at its second dot to "1.05", while "2.1" and "7" have no second dot and stay whole. In the
	// last case the displayed text wins and is taken as it is, blank and all.
	const struct { const TCHAR* Displayed; const TCHAR* Program; const TCHAR* Expected; } Cases[] = {
		{TEXT(""), TEXT("1.05.157"), TEXT("1.05")},
		{TEXT(""), TEXT("2.1"), TEXT("2.1")},
		{TEXT(""), TEXT("7"), TEXT("7")},
		{TEXT("Preview 3"), TEXT("1.05.157"), TEXT("Preview 3")},
	};
	for (const auto& C : Cases) EXPECT_EQ(appMenuVersionText(FString(C.Displayed), C.Program), FString(C.Expected)) << plat::ToUtf8(C.Expected);
}

TEST_F(FrontEndTest, EscapeAndTheExitRowAskBeforeTheGameIsLeft)
{
	// Key 27 is Escape. On the main menu it opens the question, and pressed again inside the box
	// it answers it, so the same key never leaves the game by being pressed twice.
	Press(27);
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_ConfirmExit);
	EXPECT_EQ(FocusedId(), NameCrc("B_CANCEL")) << "No is the safe default";
	EXPECT_EQ(static_cast<tarsk::TextInstance*>(PageNamed("system_PC", "P_MsgBox")->FindChildById(NameCrc("L_MSG"))->GetInstance())->text,
	    u"Leave Glasshollow?");
	Press(27);
	// An id of -1 means that no box is open.
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), -1) << "Escape answers No";
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType")) << "the main menu never closes itself";
	// Two steps down lead from row 0 to row 2, the exit row; this also shows that the answered box
	// left the selection where it was.
	Press(40);
	Press(40);
	EXPECT_EQ(SelectedRowText("main_PC", "P_MenuGameType", "Lst_menu"), u"EXIT THE GAME");
	Press(13);
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_ConfirmExit);
	EXPECT_TRUE(Host->MenusManager->InputConsumed()) << "the front end takes every key";
	// Yes asks the application to leave its main loop (no console command does).
	const UBOOL WasRequested = GExitRequested;
	// Cleared first, so that the check below can only see a request made by Accept. The flag is
	// global to the process and gets its old value back afterwards, or later tests would run with
	// an exit pending.
	GExitRequested = 0;
	Manager()->MessageBox.Accept();
	EXPECT_TRUE(GExitRequested) << "Yes ends the game";
	GExitRequested = WasRequested;
}

TEST_F(FrontEndTest, TheFrontEndHoldsItsPlayerStillWhileItIsUp)
{
	// The cast relies on the fixture giving the viewport a UEngineTestController as its actor.
	auto* Controller = static_cast<UEngineTestController*>(viewport->Actor);
	EXPECT_TRUE(Controller->Paused);
	// Taking down the managers must itself release the player, as no key or page is involved here.
	Host->DestroyMenusManagers();
	EXPECT_FALSE(Controller->Paused) << "the next map's player moves";
}

TEST_F(FrontEndTest, SinglePlayerMakesTheDefaultProfileOnAFreshMachine)
{
	EXPECT_FALSE(Manager()->DefaultProfileExists());
	// Enter on the first row, SINGLE PLAYER. With no profile on disk the default one is made
	// without asking, unlike the damaged profile in the next test, which brings up a box.
	Press(13);
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuSolo"));
	EXPECT_EQ(Manager()->ProfileName, FString(TEXT("DEFAULT")));
	EXPECT_TRUE(Manager()->DefaultProfileExists());
	EXPECT_EQ(TextOf("main_PC", "P_MenuSolo", "L_ProfileValue"), u"DEFAULT");
	EXPECT_EQ(TextOf("main_PC", "P_MenuSolo", "L_ProfileName"), u"Profile:");
	tarsk::ListInstance* Solo = FindList(PageNamed("main_PC", "P_MenuSolo"), "Lst_menu");
	// The row count is asserted before the first two rows are read through their pointers.
	ASSERT_EQ(Solo->GetRowCount(), 7);
	EXPECT_TRUE(Solo->GetRow(0)->disabled) << "a new profile has nothing to continue";
	EXPECT_TRUE(Solo->GetRow(1)->disabled) << "nor a mission to load";
	// With continue and load greyed, the selection must already stand on a row that can be used.
	EXPECT_EQ(SelectedRowText("main_PC", "P_MenuSolo", "Lst_menu"), u"NEW GAME");
	Press(27);
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuGameType")) << "Escape goes back to the main menu";
}

TEST_F(FrontEndTest, ADamagedDefaultProfileIsOfferedForMakingAgain)
{
	// The default profile is there, but its record is not one: no profile can be found.
	FSaveGameManager& Saves = Manager()->SaveGames();
	ASSERT_TRUE(Saves.CreateProfile(TEXT("DEFAULT")));
	// Overwrites the file of the profile just created, so the profile still has its place on disk
	// but its record can't be read.
	ASSERT_TRUE(appSaveStringToFile(FString(TEXT("not a profile")), *Saves.ProfileFile(TEXT("DEFAULT")), GFileManager));
	Press(13);
	EXPECT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_DefaultProfileMissing);
	// No profile may become current yet; it does so only once the box is accepted.
	EXPECT_FALSE(Manager()->HasProfile());
	EXPECT_EQ(TopPageId(), NameCrc("P_MsgBox")) << "the solo menu waits for a profile";
	EXPECT_EQ(FocusedId(), NameCrc("B_CANCEL"));
	// Key 37 is the left arrow. The focus starts on the refusing button, so making the profile
	// again takes a deliberate move before Enter.
	Press(37);
	EXPECT_EQ(FocusedId(), NameCrc("B_OK"));
	Press(13);
	EXPECT_EQ(TopPageId(), NameCrc("P_MenuSolo")) << "accept makes the default profile again and opens the solo menu";
	EXPECT_EQ(Manager()->ProfileName, FString(TEXT("DEFAULT")));
}

TEST(MenuConnectAddress, TakesAPlainHostOnly)
{
	// The host ends at a blank or at the colon before the port, and the switch is found in either
	// letter case, with a dash or a slash. Hosts holding other signs, such as "a;port=1" or
	// "a/b=c", are refused whole and not cut short, and ":7777" has no host at all. Longer words
	// such as -RECONNECT and -CONNECTED don't count, nor does a switch inside a quoted value.
	const struct { const TCHAR* Line; bool Found; const TCHAR* Host; } Cases[] = {
		{TEXT("-CONNECT 10.0.0.7:7777"), true, TEXT("10.0.0.7")},
		{TEXT("-CONNECT host-a.lan"), true, TEXT("host-a.lan")},
		{TEXT("/CONNECT peer NOINTRO"), true, TEXT("peer")},
		{TEXT("menu -CONNECT"), false, TEXT("")},
		{TEXT("-CONNECT "), false, TEXT("")},
		{TEXT("-CONNECT a;port=1"), false, TEXT("")},
		{TEXT("-CONNECT a/b=c"), false, TEXT("")},
		{TEXT("-CONNECT :7777"), false, TEXT("")},
		{TEXT("NOINTRO"), false, TEXT("")},
		{TEXT("-connect peer"), true, TEXT("peer")},
		{TEXT("PLAYTIMEDEMO=/tmp/connect/x.dem -NOSOUND"), false, TEXT("")},
		{TEXT("-RECONNECT peer"), false, TEXT("")},
		{TEXT("-CONNECTED peer"), false, TEXT("")},
		{TEXT("\"PLAYTIMEDEMO=/tmp/a b/-CONNECT peer\" -NOSOUND"), false, TEXT("")},
	};
	for (const auto& C : Cases)
	{
		FString Host;
		EXPECT_EQ(appMenuConnectAddress(C.Line, Host), C.Found) << plat::ToUtf8(C.Line);
		// Checked for refused lines too: the buffer must stay empty there, so no part of a bad
		// address gets out.
		EXPECT_EQ(Host, FString(C.Host)) << plat::ToUtf8(C.Line);
	}
	// A port that can't be used does not spoil the address: the host is still found and the port
	// reads 0. That goes for a missing port, for 99999, which is above the highest port 65535, and
	// for "77x", which is not read as 77.
	const struct { const TCHAR* Line; INT Port; } Ports[] = {
		{TEXT("-CONNECT 10.0.0.7:7777"), 7777},
		{TEXT("-CONNECT 10.0.0.7"), 0},
		{TEXT("-CONNECT 10.0.0.7:99999"), 0},
		{TEXT("-CONNECT 10.0.0.7:77x"), 0},
	};
	for (const auto& C : Ports)
	{
		FString Host;
		// Starts at -1, so a result of 0 shows that the function wrote it.
		INT Port = -1;
		EXPECT_TRUE(appMenuConnectAddress(C.Line, Host, &Port)) << plat::ToUtf8(C.Line);
		EXPECT_EQ(C.Port, Port) << plat::ToUtf8(C.Line);
	}
}

// Only a switch word of its own asks to host: a path or value holding the letters does not.
TEST(MenuHostSwitch, CountsOnlyAWholeSwitch)
{
	// The switch may stand anywhere in the line and in either case, but it has to begin a word and
	// end with it. In "USERINI=C:/-HOST/User.ini" the dash is inside a word, and in the quoted
	// line the blank before -HOST belongs to the value, so neither counts.
	const struct { const TCHAR* Line; bool Host; } Cases[] = {
		{TEXT("-HOST"), true},
		{TEXT("CourtyardCoop.gh3 -host -i=3"), true},
		{TEXT("/HOST"), true},
		{TEXT("GHOST"), false},
		{TEXT("-GHOST"), false},
		{TEXT("-HOSTED"), false},
		{TEXT("PLAYTIMEDEMO=/tmp/x/host.dem"), false},
		{TEXT("PLAYTIMEDEMO=../Data/Demos/LanHost.dem -i=281"), false},
		{TEXT("USERINI=C:/-HOST/User.ini"), false},
		{TEXT("\"PLAYTIMEDEMO=/tmp/a b/ -HOST\" -NOSOUND"), false},
		{TEXT(""), false},
	};
	for (const auto& C : Cases) EXPECT_EQ(appMenuHostRequested(C.Line), C.Host) << plat::ToUtf8(C.Line);
	// A null command line reads as one without the switch.
	EXPECT_FALSE(appMenuHostRequested(nullptr));
}

// The command line asks the front end to host or to join at once; a lobby page
// acts on it once, and for the rest of the run the switches read as absent.
TEST_F(FrontEndTest, TheSessionSwitchesHoldUntilALobbyPageActedOnThem)
{
	env.SetCommandLine("-HOST -CONNECT 10.0.0.7:7777");
	// Whether a page has acted on the switches is kept outside the manager, so it is reset here in
	// case an earlier test has cleared it.
	appResetMenuSessionSwitches();
	EXPECT_TRUE(Front()->IsHostRequested());
	FString Host;
	EXPECT_TRUE(Front()->GetConnectAddress(&Host));
	EXPECT_EQ(Host, FString(TEXT("10.0.0.7")));
	EXPECT_TRUE(Front()->GetConnectAddress(nullptr)) << "without a buffer only the switch is asked";

	// The command line still holds both switches; from here on only the cleared state makes them
	// read as absent.
	appClearMenuSessionSwitches();
	// A mark in the buffer: a call that finds no address must leave the caller's text alone.
	Host = TEXT("kept");
	EXPECT_FALSE(Front()->IsHostRequested());
	EXPECT_FALSE(Front()->GetConnectAddress(&Host));
	EXPECT_FALSE(Front()->GetConnectAddress(nullptr));
	EXPECT_EQ(Host, FString(TEXT("kept")));

	// Without this reset the checks below would pass because of the clearing above and would prove
	// nothing about the new line.
	appResetMenuSessionSwitches();
	env.SetCommandLine("NOINTRO -CONNECT");
	EXPECT_FALSE(Front()->IsHostRequested());
	EXPECT_FALSE(Front()->GetConnectAddress(nullptr)) << "the switch with no blank behind it names no address";
	// Empties the command line again, so that no switch reaches a later test.
	env.SetCommandLine("");
}

TEST_F(FrontEndTest, TheMainMenuIsDrawnOnTheCanvas)
{
	// A null device lets a frame begin without a real renderer.
	auto* Device = static_cast<UNullRenderDevice*>(UObject::ConstructObject(UNullRenderDevice::StaticClass(), GTransientPackage));
	viewport->RenderDevice = Device;
	ASSERT_TRUE(viewport->BeginFrame(nullptr, nullptr));
	auto* Canvas = Cast<UCanvas>(viewport->Canvas);
	ASSERT_NE(Canvas, nullptr);
	Canvas->Reset();
	Canvas->Batcher->RecordTiles = 1;
	tarsk::SetQuadSink(nullptr);
	// Emptied just before the frame, so the count below covers only what the tick and the drawing
	// add.
	Canvas->Batcher->TileLog.clear();
	Host->Tick(0.1f);
	// The log must then hold at least 26 tiles: 3 for the larger pieces, 11 for the letters of the
	// title and 12 for those of SINGLE PLAYER, whose blank is not counted. It is a lower bound, so
	// further tiles do no harm.
	Host->PostRender(Canvas);
	// The backdrop, the title's letters, the list's panel, its two rows' plates and captions.
	EXPECT_GE(Canvas->Batcher->TileLog.size(), 3u + std::string("GLASSHOLLOW").size() + std::string("SINGLEPLAYER").size());
}

class EngineStartTest : public MenusFixture {
protected:
	// Set in the constructor because gtest runs it before SetUp. The fixture then opens no menu of
	// its own, and the one found later can only come from the viewport.
	EngineStartTest() { OpenHost = false; }
};

TEST_F(EngineStartTest, TheViewportCreatesTheFrontEndInteractionTheIniNames)
{
	// The program's start-up makes every class of the static table, through the accessor the menus installed.
	appRegisterStaticClasses();
	UClass* Class = appLoadClass(UInteraction::StaticClass(), nullptr, TEXT("TesseraMenus.GHTarskInteractionPREGame"), nullptr, LOAD_QuietMissing);
	// Comparing with StaticClass shows that the lookup by name gives the very class compiled in
	// and not just some class of that name.
	ASSERT_EQ(Class, UGHTarskInteractionPREGame::StaticClass()) << "the class registers under its package";
	// Puts the name where the viewport looks it up, so LoadMenus below has to go through the
	// configuration to find the class.
	GConfig->SetString(TEXT("Engine.Engine"), TEXT("PREGameMenuInteraction"), TEXT("TesseraMenus.GHTarskInteractionPREGame"));
	auto* Master = static_cast<UInteractionMaster*>(UObject::ConstructObject(UInteractionMaster::StaticClass(), GTransientPackage));
	client->InteractionMaster = Master;
	viewport->InteractionMaster = Master;
	ASSERT_TRUE(viewport->LoadMenus(1, 0, 1, 1));
	auto* Front = Cast<UGHTarskInteractionPREGame>(viewport->MenuInteraction);
	ASSERT_NE(Front, nullptr);
	ASSERT_NE(Front->Manager, nullptr);
	// Both pointers must name the same manager, or code that uses one would miss the state of the
	// other.
	EXPECT_EQ(Front->MenusManager, Front->Manager);
	tarsk::Page* Top = Front->Manager->GetTopPage();
	ASSERT_NE(Top, nullptr);
	EXPECT_EQ(Top->nameId, NameCrc("P_MenuGameType"));
	// Unloading must undo the whole start: the viewport lets go of its interaction and the package
	// group 0 is gone.
	EXPECT_TRUE(viewport->UnloadMenus());
	EXPECT_EQ(viewport->MenuInteraction, nullptr);
	EXPECT_EQ(tarsk::GetPackageManagerVortan()->FindGroup(0), nullptr) << "the player's packages went with the manager";
	// Viewport and client both point to this master, so both are cleared before it is deleted.
	viewport->InteractionMaster = nullptr;
	client->InteractionMaster = nullptr;
	delete Master;
}

// Accepting the failed-load box deletes the failed save only when it is one of
// the current profile's: a path elsewhere, as a load command may name, is left alone.
TEST_F(FrontEndTest, TheFailedLoadBoxDeletesOnlyASaveOfTheCurrentProfile)
{
	// Opens the solo menu, which makes the default profile current; without one there would be no
	// folder to compare the failed file with.
	Press(13);
	ASSERT_TRUE(Manager()->HasProfile());
	FSaveGameManager& Saves = Manager()->SaveGames();
	// Lies where the save manager puts the saves of the current profile, while the second path
	// lies directly in the test's own folder. The name Elsewhere.sav alone does not make it a save
	// of the profile.
	const FString Own = Saves.SaveFile(*Manager()->ProfileName, TEXT("Broken"));
	const FString Elsewhere = FString(plat::FromUtf8((std::filesystem::path(env.Dir.Path) / "Elsewhere.sav").string().c_str()).c_str());
	// Both files really exist before the box is accepted, so a missing file afterwards can only
	// have been deleted by it.
	for (const FString* File : {&Own, &Elsewhere}) ASSERT_TRUE(appSaveStringToFile(FString(TEXT("save")), **File, GFileManager));
	const struct { const FString* File; bool Kept; } Cases[] = {{&Elsewhere, true}, {&Own, false}};
	for (const auto& C : Cases)
	{
		// The file is named before the event, since the box that the event opens refers to it when
		// accepted.
		Front()->SetLoadErrorFile(*C.File);
		EXPECT_TRUE(Manager()->HandleEvent(MENUEVENT_LoadResult, 1, 0));
		ASSERT_EQ(Manager()->MessageBox.CurrentId(), MSGBOX_LoadFailed);
		Manager()->MessageBox.Accept();
		// A size of 0 or more means the file is there, a negative one that it is gone.
		EXPECT_EQ(GFileManager->FileSize(**C.File) >= 0, C.Kept) << plat::ToUtf8(**C.File);
	}
}

} // namespace
} // namespace menustest
