// The page-stack operations of a menus manager and its package look-up: the
// split-screen second player's packages, the in-game chat page that gives way
// to any other page, hiding only what is on top of its layer.
#include "MenusTestSupport.h"

#include "menus/InGameMenusManager.h"

#include "ui/Engine/PackageVortan.h"

#include "engine/Audio/AudioSubsystem.h"

namespace menustest {
namespace {

using tarsk::NameCrc;

// The empty subclass gives these tests their own suite name. The unnamed namespaces reopened
// further down are the same namespace within this translation unit, so their tests use this class
// too.
class MenusManagerTest : public MenusFixture {};

TEST_F(MenusManagerTest, InitTwiceAnswersTrueAndLoadsNothingMore)
{
	// Counted before the repeated Init, so that a package loaded again into group 0 shows up as a
	// difference.
	const std::size_t Packages = tarsk::GetPackageManagerVortan()->FindGroup(0)->GetPackages().size();
	EXPECT_TRUE(Manager()->Init());
	EXPECT_EQ(tarsk::GetPackageManagerVortan()->FindGroup(0)->GetPackages().size(), Packages);
	// One entry means the repeated Init did not push the opening page a second time.
	EXPECT_EQ(Manager()->GetPageStack()->GetEntries().size(), 1u);
}

TEST_F(MenusManagerTest, TheSecondSplitScreenPlayerFindsItsOwnPackages)
{
	// Packages of the split-screen names, read as copies of the system package under other names.
	auto* Group = tarsk::GetPackageManagerVortan()->FindGroup(0);
	// "organiser_split" is left out on purpose: asking for it can then succeed only by way of its
	// mapping to "organiser_split2".
	for (const char* Name : {"hud_split", "hud_split2", "organiser_split2", "plain"}) {
		tarsk::PackageVortan* Package = tarsk::PackageVortan::Create(Name);
		ASSERT_NE(Package, nullptr);
		Group->GetPackages().push_back(Package);
	}
	UViewport* Second = client->NewViewport(TEXT("SecondViewport"), 1);
	struct FCase {
		const char* Label;
		UBOOL Coop, Network;
		UViewport* Viewport;
		const char* Asked;
		const char* Found;
	} const Cases[] = {
		{"second split-screen player", 1, 0, Second, "hud_split", "hud_split2"},
		{"already the second's name", 1, 0, Second, "hud_split2", "hud_split2"},
		{"a mapped name without its package", 1, 0, Second, "organiser_split", "organiser_split2"},
		{"an unmapped name", 1, 0, Second, "plain", "plain"},
		{"first split-screen player", 1, 0, viewport, "hud_split", "hud_split"},
		{"networked co-operative play", 1, 1, Second, "hud_split", "hud_split"},
		{"solo play", 0, 0, Second, "hud_split", "hud_split"},
	};
	// Each case sets both session flags and the viewport, so none depends on the one before.
	// "hud_split" becomes "hud_split2" only with Coop 1, Network 0 and the second viewport;
	// changing any one of the three gives back the name asked for.
	for (const FCase& C : Cases) {
		engine->CoopSession = C.Coop;
		engine->NetworkSession = C.Network;
		Host->Viewport = C.Viewport;
		tarsk::PackageVortan* Found = Manager()->FindPackage(C.Asked);
		ASSERT_NE(Found, nullptr) << C.Label;
		EXPECT_EQ(Found->GetName(), C.Found) << C.Label;
	}
	Host->Viewport = viewport;
	engine->CoopSession = engine->NetworkSession = 0;
	// Differs from the "system_PC" used elsewhere in these tests only in its capital letter.
	EXPECT_EQ(Manager()->FindPackage("System_PC"), nullptr) << "names compare exactly";
}

TEST_F(MenusManagerTest, AnyOtherPageShownOverTheChatPagePopsItFirst)
{
	tarsk::Page* Main = PageNamed("main_PC", "P_MenuGameType");
	tarsk::Page* Briefing = PageNamed("main_PC", "P_MenuSolo");
	tarsk::Page* Box = PageNamed("system_PC", "P_MsgBox");
	// The briefing page plays the chat page here.
	const uint32_t BriefingId = Briefing->nameId;
	// The manager knows the chat page by its name id, so borrowing that id is enough to make this
	// page count as the chat page.
	Briefing->nameId = NameCrc("P_ChatIngame");
	ASSERT_TRUE(Manager()->ShowPage(Briefing, true, false, MENU_LAYER_Pages));
	EXPECT_TRUE(Manager()->IsPageOnTop("P_ChatIngame"));
	// The same page goes on the stack twice: the main page, then two chat entries, makes three.
	ASSERT_TRUE(Manager()->ShowPage(Briefing, true, false, MENU_LAYER_Pages));
	EXPECT_EQ(Manager()->GetPageStack()->GetEntries().size(), 3u) << "the chat page itself does not pop the chat page";
	ASSERT_TRUE(Manager()->ShowPage(Box, true, true, MENU_LAYER_Dialogs));
	EXPECT_TRUE(Manager()->IsTopPage(Box));
	// Three entries, less one popped chat page, plus the box, is three again. Had both chat
	// entries been popped there would be two, and had none been popped, four.
	EXPECT_EQ(Manager()->GetPageStack()->GetEntries().size(), 3u) << "one chat page gave way";
	Briefing->nameId = BriefingId;
	(void)Main;
}

TEST_F(MenusManagerTest, HidingAPageThatIsNotTopOfItsLayerLeavesTheStack)
{
	tarsk::Page* Main = PageNamed("main_PC", "P_MenuGameType");
	tarsk::Page* Briefing = PageNamed("main_PC", "P_MenuSolo");
	tarsk::Page* Box = PageNamed("system_PC", "P_MsgBox");
	ASSERT_TRUE(Manager()->ShowPage(Briefing, true, true, MENU_LAYER_Pages));
	ASSERT_TRUE(Manager()->ShowPage(Box, true, true, MENU_LAYER_Dialogs));
	// Hiding answers true even when nothing is removed, so the result alone does not tell whether
	// the page left the stack; the entry count does.
	EXPECT_TRUE(Manager()->ShowPage(Main, false, false, MENU_LAYER_Pages));
	EXPECT_EQ(Manager()->GetPageStack()->GetEntries().size(), 3u) << "the main page is under the briefing";
	// What counts is the top of the page's own layer, not of the whole stack, so the briefing is
	// taken out from between the main page and the box.
	EXPECT_TRUE(Manager()->ShowPage(Briefing, false, false, MENU_LAYER_Pages));
	EXPECT_EQ(Manager()->GetPageStack()->GetEntries().size(), 2u) << "the briefing was the top of layer 0, under the box";
	EXPECT_TRUE(Manager()->IsTopPage(Box));
	EXPECT_TRUE(Manager()->CloseTopPage());
	EXPECT_TRUE(Manager()->IsPageOnTop("P_MenuGameType"));
	EXPECT_FALSE(Manager()->ShowPage(nullptr, true, true, 0));
}

TEST_F(MenusManagerTest, WithoutItsPlayersPackagesEveryStackOperationAnswersFalse)
{
	// Built for 7 instead of the fixture's player and never given Init, this manager has no page
	// stack, and each call below has to cope with that.
	CInGameMenusManager Lone(Host, 7);
	EXPECT_EQ(Lone.GetPageStack(), nullptr);
	EXPECT_EQ(Lone.GetTopPage(), nullptr);
	// The page is a valid one, so the false answer comes from the manager's lack of a stack and
	// not from a null page.
	EXPECT_FALSE(Lone.ShowPage(PageNamed("main_PC", "P_MenuGameType"), true, true, 0));
	EXPECT_FALSE(Lone.CloseTopPage());
	EXPECT_FALSE(Lone.IsPageOnTop("P_MenuGameType"));
	EXPECT_EQ(Lone.FindPackage("main_PC"), nullptr);
	EXPECT_TRUE(Lone.ShowMessageBox(1, FString(u"T"), FString(u"M"))) << "answers true, shows nothing";
	EXPECT_EQ(Lone.MessageBox.CurrentId(), -1);
}

} // namespace
} // namespace menustest

#include "menus/MenusUILibrary.h"

#include "engine/Session/EngineServices.h"

namespace menustest {
namespace {

TEST_F(MenusManagerTest, TheEnginesUILibraryServiceIsTheMenusAndOwnsThePackageManager)
{
	ASSERT_EQ(appEngineServices().UILibrary, appMenusUILibrary()) << "installed when the program starts";
	// The managers show pages that come from the packages, so they go before the library that owns
	// the package manager is started and shut down.
	Host->DestroyMenusManagers();
	FEngineUILibrary* Library = appEngineServices().UILibrary;
	Library->Start(engine);
	EXPECT_TRUE(Library->IsStarted());
	EXPECT_EQ(tarsk::GetPackageManagerVortan()->engine, engine);
	Library->Shutdown();
	EXPECT_FALSE(Library->IsStarted());
}

} // namespace
} // namespace menustest

namespace menustest {
namespace {

TEST_F(MenusManagerTest, TheCursorStaysOnTheUIScreen)
{
	// Both limits are inclusive: -5 becomes 0 and 9000 becomes 640 across or 480 down, while 640,
	// 480 itself is kept.
	const struct {
		INT X, Y, WantX, WantY;
	} Cases[] = {{100, 200, 100, 200}, {-5, -7, 0, 0}, {9000, 9000, 640, 480}, {640, 480, 640, 480}};
	for (const auto& C : Cases) {
		Manager()->SetCursorPosition(C.X, C.Y);
		// The position is held twice, by the page stack and by the interaction, and both must
		// receive the clamped value.
		const tarsk::Point Pointer = Manager()->GetPageStack()->GetPointerPosition();
		EXPECT_EQ(Pointer.x, C.WantX) << C.X;
		EXPECT_EQ(Pointer.y, C.WantY) << C.Y;
		EXPECT_EQ(Host->CursorX, C.WantX);
		EXPECT_EQ(Host->CursorY, C.WantY);
	}
	Manager()->CenterCursor();
	EXPECT_EQ(Host->CursorX, 320);
	EXPECT_EQ(Host->CursorY, 240);
}

} // namespace
} // namespace menustest

namespace menustest {
namespace {

TEST_F(MenusManagerTest, KeysAreNamedAsThePagesShowThem)
{
	UInput* Input = static_cast<UInput*>(UObject::ConstructObject(UInput::StaticClass(), GTransientPackage));
	viewport->LocalPlayers->SetInput(0, Input);
	struct FCase
	{
		INT Key;
		bool Named;
		const char16_t* Text;
	};
	// These are Windows virtual-key codes. Letters and digits equal their characters, and the
	// function keys run on from F1 at 112, so 114 is F3 and 135 is F24. Codes 3 and 300 have no
	// name.
	const FCase Cases[] = {{'W', true, u"W"}, {'7', true, u"7"}, {114, true, u"F3"}, {135, true, u"F24"}, {27, true, u"Esc"},
		{33, true, u"Page up"}, {3, false, u""}, {300, false, u""}};
	for (const FCase& C : Cases)
	{
		// Starting from old text proves that a key without a name empties the string instead of
		// leaving it as it was.
		FString Name = TEXT("stale");
		EXPECT_EQ(Manager()->GetKeyDisplayName(C.Key, Name), C.Named) << C.Key;
		EXPECT_EQ(std::u16string(*Name), C.Text) << C.Key;
	}
	// Detaching the input sets up the last check and also keeps the player from pointing at an
	// object that is deleted below.
	viewport->LocalPlayers->SetInput(0, nullptr);
	FString Name;
	EXPECT_FALSE(Manager()->GetKeyDisplayName('W', Name)) << "a player without an input object names no key";
	delete Input;
}

} // namespace
} // namespace menustest

namespace menustest {
namespace {

TEST_F(MenusManagerTest, TheReturnPageAndTheAudioAreTheInteractionsAndTheEngines)
{
	Manager()->SetReturnPage(3);
	EXPECT_EQ(Host->MenuPage, 3) << "the front end opens that page after the next travel";
	UAudioSubsystem* Saved = engine->Audio;
	UObject* Audio = UObject::ConstructObject(UAudioSubsystem::StaticClass(), GTransientPackage);
	engine->Audio = static_cast<UAudioSubsystem*>(Audio);
	EXPECT_EQ(Manager()->GetAudio(), engine->Audio);
	// Clearing the engine's pointer shows that GetAudio reads it at each call and keeps no copy.
	engine->Audio = nullptr;
	EXPECT_EQ(Manager()->GetAudio(), nullptr);
	// The engine gets its own subsystem back before the test's object is deleted, so no pointer to
	// the deleted one stays behind.
	engine->Audio = Saved;
	delete Audio;
}

} // namespace
} // namespace menustest
