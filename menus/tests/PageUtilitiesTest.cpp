// What pages do to their controls by name, on the shipped message-box page,
// and the key hook that a key-binding page sets to see keys before the pages.
#include "MenusTestSupport.h"

#include "ui/ListInstance.h"

#include "menus/ElementGeometry.h"
#include "menus/PageUtilities.h"
#include "menus/PreGameMenusManager.h"

#include "ui/AreaInstance.h"
#include "ui/Element.h"
#include "ui/ShapeInstances.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Page.h"

namespace menustest {
namespace {

using tarsk::NameCrc;

// The fixture adds nothing to MenusFixture. The tests act on live controls of shipped pages,
// looked up by package and name, or on the page objects that the manager holds.
class PageUtilitiesTest : public MenusFixture {};

// The two readers look in different places, since a button keeps its caption in its area's label
// and a text keeps it in its own instance. Both cast without a check, so the name given must exist
// on the page and be of that kind.
TEST_F(PageUtilitiesTest, CaptionsGoToTextsAndButtonsUpperCasedWhenAsked)
{
	tarsk::Page* Box = PageNamed("system_PC", "P_MsgBox");
	auto Label = [&](const char* Name) { return static_cast<tarsk::AreaInstance*>(FindControl(Box, Name))->label; };
	auto Text = [&](const char* Name) { return static_cast<tarsk::TextInstance*>(FindControl(Box, Name))->text; };
	// Without a last argument the caption comes out in capitals; SetCaptionById further down
	// passes false and its mixed case survives.
	EXPECT_TRUE(SetCaption(Box, "B_OK", TEXT("SAVELOAD"), TEXT("SaveMsg"), TEXT("System")));
	EXPECT_EQ(Label("B_OK"), u"SAVING");
	EXPECT_TRUE(SetCaption(Box, "L_Title", TEXT("MESSAGEBOX"), TEXT("DefaultCancel"), TEXT("System")));
	EXPECT_EQ(Text("L_Title"), u"CANCEL");
	EXPECT_TRUE(SetCaptionById(Box, NameCrc("L_MSG"), TEXT("SAVELOAD"), TEXT("SaveInfo"), TEXT("System"), false));
	EXPECT_EQ(Text("L_MSG"), u"The game is being saved") << "upper case off keeps the case";
	// A name the page lacks still gives true, so the result does not tell whether a caption was
	// set. A caller who needs to know must look the control up.
	EXPECT_TRUE(SetCaption(Box, "NoSuchControl", TEXT("SAVELOAD"), TEXT("SaveMsg"), TEXT("System")));
	EXPECT_EQ(FindControl(Box, "NoSuchControl"), nullptr);
	// The shift is 32 code points: 0xE0 becomes 0xC0 and 0xFD becomes 0xDD. The sign at 0xF7 lies
	// inside the range and moves with the letters to 0xD7.
	EXPECT_EQ(MenuUpperCase(u"a\u00e0\u00f7\u00fd\u00fe\u00ff"), u"A\u00c0\u00d7\u00dd\u00fe\u00ff") << "224..253 move, 254 and 255 stay";
}

TEST_F(PageUtilitiesTest, DisablingAControlTakesItsFocusAndPressedState)
{
	tarsk::Page* Box = PageNamed("system_PC", "P_MsgBox");
	tarsk::InteractiveElement* Ok = FindChild(Box, "B_OK")->AsInteractive();
	// Focus and pressed state are set first, so that disabling has something to take away.
	Box->SetFocus(Ok);
	Ok->SetPressed(true);
	EXPECT_TRUE(SetControlEnabled(Box, "B_OK", false));
	EXPECT_FALSE(Ok->IsEnabled());
	EXPECT_FALSE(Ok->IsFocused());
	EXPECT_FALSE(Ok->IsPressed());
	EXPECT_TRUE(SetControlEnabled(Box, "B_OK", true));
	EXPECT_TRUE(Ok->IsEnabled());
	// An unknown name is accepted and a null page is refused: false here means that there was no
	// page to act on.
	EXPECT_TRUE(SetControlEnabled(Box, "NoSuchControl", false));
	EXPECT_FALSE(SetControlEnabled(nullptr, "B_OK", false));
}

TEST_F(PageUtilitiesTest, TheFocusMovesToTheControlOrLeavesThePage)
{
	tarsk::Page* Box = PageNamed("system_PC", "P_MsgBox");
	tarsk::InteractiveElement* Ok = FindChild(Box, "B_OK")->AsInteractive();
	tarsk::InteractiveElement* Cancel = FindChild(Box, "B_CANCEL")->AsInteractive();
	Box->SetFocus(Ok);
	// With select on, the page's focus and both controls' own flags must agree afterwards: Cancel
	// has it, Ok does not.
	EXPECT_TRUE(SetFocusedControl(Box, Cancel, true));
	EXPECT_EQ(Box->GetFocused(), Cancel);
	EXPECT_TRUE(Cancel->IsFocused());
	EXPECT_FALSE(Ok->IsFocused()) << "the control that had the focus loses its selected look";
	// Cancel holds the focus and is not named in this call, yet it loses it too: the page's focus
	// is emptied whoever had it.
	EXPECT_TRUE(SetFocusedControl(Box, Ok, false));
	EXPECT_EQ(Box->GetFocused(), nullptr) << "without select nothing keeps the focus";
	EXPECT_FALSE(Cancel->IsFocused());
	EXPECT_FALSE(Ok->IsFocused());
	EXPECT_FALSE(SetFocusedControl(Box, nullptr, true));
	EXPECT_FALSE(SetFocusedControl(nullptr, Ok, true));
}

TEST_F(PageUtilitiesTest, AKeyHookSeesKeysBeforeThePages)
{
	// The hook is a local object whose address goes to the manager, so the manager must let go of
	// it before the test returns.
	struct FHook : IMenuKeyHook {
		std::vector<INT> Keys;
		bool Take = true;
		bool OnHookedKey(INT Key, INT Action, FLOAT) override
		{
			// Only presses are kept, so one stroke counts once even when its release is passed in
			// as well.
			if (Action == KA_Press) Keys.push_back(Key);
			return Take;
		}
	} Hook;
	Manager()->KeyHook = &Hook;
	tarsk::ListInstance* Menu = FindList(PageNamed("main_PC", "P_MenuGameType"), "Lst_menu");
	ASSERT_NE(Menu, nullptr);
	Press(40);
	// The hook is given the engine's key code, not the number handed to Press, hence the
	// conversion.
	EXPECT_EQ(Hook.Keys, std::vector<INT>({EngineKeyFor(40)}));
	EXPECT_EQ(Menu->GetSelected(), 0) << "the hook took the key";
	// The hook's return value decides: true ends the key there, false sends the same key on, and
	// the list moves from 0 to 1.
	Hook.Take = false;
	Press(40);
	EXPECT_EQ(Menu->GetSelected(), 1) << "a key the hook leaves reaches the page";
	// Without this the manager would keep the address of a hook that is gone.
	Manager()->KeyHook = nullptr;
}

} // namespace
} // namespace menustest

namespace menustest {
namespace {

// The front end's solo page is a page like every other: its back button has the help line.
TEST_F(PageUtilitiesTest, TheHelpLineTellsWhatTheBackButtonDoesWhileThePointerIsOverIt)
{
	CMenuPage& Solo = static_cast<CPreGameMenusManagerPC*>(Manager())->GameTypePage.SoloPage;
	// Init is called directly instead of opening the page through the menus; it ties the page
	// object to its page in the package, which the help line and the control lookups below need.
	ASSERT_TRUE(Solo.Init(Manager()->FindPackage("main_PC")));
	ASSERT_TRUE(Solo.HelpText.IsFound());
	EXPECT_FALSE(Solo.HelpText.IsShown()) << "hidden until it is wanted";
	tarsk::Element* Back = FindChild(Solo.Page, "B_Back");
	ASSERT_NE(Back, nullptr);
	tarsk::InteractiveElement* Control = Back->AsInteractive();
	EXPECT_TRUE(Solo.OnMouseEnter(Control));
	EXPECT_TRUE(Solo.HelpText.IsShown());
	EXPECT_EQ(Solo.HelpText.GetText()->text, u"Previous menu");
	// The line's place is derived from the button's bounds: a button whose top is at 400 puts the
	// line at 395.
	tarsk::Rect Button{};
	Control->GetInstance()->GetBounds(Button);
	tarsk::Point At{};
	ASSERT_TRUE(GetElementPosition(Solo.HelpText.GetArea(), At));
	EXPECT_EQ(At.y, Button.top - 5) << "just above the button";
	EXPECT_TRUE(Solo.OnMouseLeave(Control));
	EXPECT_FALSE(Solo.HelpText.IsShown());

	// The line is shown again first, so that covering the page has something to hide; no
	// mouse-leave comes in between.
	EXPECT_TRUE(Solo.OnMouseEnter(Control));
	EXPECT_TRUE(Solo.OnPageCovered(Solo.Page, nullptr));
	EXPECT_FALSE(Solo.HelpText.IsShown()) << "a page covering it takes the help line away";
	tarsk::Element* List = FindChild(Solo.Page, "Lst_menu");
	ASSERT_NE(List, nullptr);
	EXPECT_FALSE(Solo.OnMouseEnter(List->AsInteractive())) << "other controls have no help line";
}

} // namespace
} // namespace menustest

namespace menustest {
namespace {

TEST_F(PageUtilitiesTest, ControlsAndDefinitionsAreFoundAndNamedByTheirNames)
{
	tarsk::PackageVortan* System = Manager()->FindPackage("system_PC");
	ASSERT_NE(System, nullptr);
	tarsk::Area* Box = LookUpArea(System, "P_MsgBox");
	ASSERT_NE(Box, nullptr);
	// Both lookups give the same object, so pages can be compared by pointer.
	EXPECT_EQ(Box, PageNamed("system_PC", "P_MsgBox"));
	EXPECT_TRUE(IsDefinitionNamed(Box, "P_MsgBox"));
	EXPECT_FALSE(IsDefinitionNamed(Box, "P_Progress"));
	EXPECT_EQ(LookUpArea(System, "P_NoSuchPage"), nullptr);
	// The cast chooses the overload that takes a package; a bare nullptr would fit the one that
	// takes an area, used at the end of this test, just as well.
	EXPECT_EQ(LookUpArea(static_cast<const tarsk::Package*>(nullptr), "P_MsgBox"), nullptr);

	// A page is known by the name of its definition, a control by the name of its place on the
	// page. FindChild returns the element, FindControlById the instance that the element shows.
	tarsk::Element* Ok = FindChild(Box, "B_OK");
	ASSERT_NE(Ok, nullptr);
	EXPECT_TRUE(IsInstanceNamed(Ok, "B_OK"));
	EXPECT_FALSE(IsInstanceNamed(Ok, "B_CANCEL"));
	EXPECT_FALSE(IsInstanceNamed(nullptr, "B_OK"));
	EXPECT_EQ(FindControlById(Box, NameCrc("B_OK")), Ok->GetInstance());
	EXPECT_EQ(FindControlById(Box, NameCrc("NoSuchControl")), nullptr);
	EXPECT_EQ(LookUpArea(Box, "L_Title"), nullptr) << "a text shows no area";
}

// A page object that goes takes its listeners off its page first: the UI library calls nothing of it afterwards.
TEST_F(PageUtilitiesTest, DetachingTheListenersOfAPageLeavesNoneOnItOrItsControls)
{
	CMenuPage& Solo = static_cast<CPreGameMenusManagerPC*>(Manager())->GameTypePage.SoloPage;
	ASSERT_TRUE(Solo.Init(Manager()->FindPackage("main_PC")));
	tarsk::Page* Page = Solo.Page;
	ASSERT_NE(Page, nullptr);
	// The controls are collected before detaching, so that the same ones are checked before and
	// after.
	std::vector<tarsk::InteractiveElement*> Controls;
	for (tarsk::Element* Child : Page->GetChildren())
		if (Child && tarsk::IsInteractiveElement(*Child)) Controls.push_back(Child->AsInteractive());
	// These checks keep the test from passing on a page that had no controls or no listeners to
	// begin with.
	ASSERT_FALSE(Controls.empty());
	ASSERT_GT(Page->ListenerCount(), 0u);
	for (tarsk::InteractiveElement* Control : Controls) ASSERT_FALSE(Control->GetEventHandlers().empty());
	DetachListeners(Page);
	EXPECT_EQ(Page->ListenerCount(), 0u);
	for (tarsk::InteractiveElement* Control : Controls) EXPECT_TRUE(Control->GetEventHandlers().empty());
	// A null page is accepted; the call only has to return.
	DetachListeners(nullptr);
}

} // namespace
} // namespace menustest
