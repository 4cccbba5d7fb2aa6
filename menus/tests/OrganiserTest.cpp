// The organiser of a solo mission, read from a player double: it opens on the
// organiser key, its pages open from the main menu and go back on "Duck" and
// the pause key, the goals sort and cycle through their types, the notes and
// data list what the mission gathered, and the equipment page shows what the
// pawn carries.
#include "InGameScreensFixture.h"
#include "OneRoomMap.h"

#include "menus/E3DMapSystem.h"
#include "menus/InGameMenusManager.h"
#include "menus/Organiser.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"
#include "ui/ShapeInstances.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/InputKeys.h"
#include "engine/Input/UnInput.h"

#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/EPlayerInfo.h"

#include "core/Object/UnClass.h"

#include "HudPlayerDouble.h"
#include "ScreenPlayerDouble.h"

#include <string>
#include <tuple>
#include <vector>

namespace menustest {
namespace {

TEST(OrganiserGoals, OpenGoalsComeFirstThenCompletedThenFailedAndTheHigherOrderFirst)
{
	// Text and type keep their defaults, so only state and order differ between the records
	// compared.
	auto Goal = [](BYTE State, INT Order) {
		FScreenGoal G;
		G.State = State;
		G.Order = Order;
		return G;
	};
	// State 0 is open, 1 completed and 2 failed; a negative result puts A first. State outranks
	// order: in the first case A wins with order 1 against 9.
	const struct { FScreenGoal A, B; INT Expected; const char* Why; } Cases[] = {
	    {Goal(0, 1), Goal(1, 9), -1, "an open goal before a completed one"},
	    {Goal(2, 9), Goal(1, 1), 1, "a failed goal after a completed one"},
	    {Goal(0, 5), Goal(0, 2), -1, "of two open goals the higher order first"},
	    {Goal(1, 2), Goal(1, 5), 1, "of two completed goals too"},
	    {Goal(0, 3), Goal(0, 3), 0, "equal records compare equal"},
	};
	// The exact values -1, 0 and 1 are expected, not just the sign. Returning the difference of
	// the orders would fail here, as 5 against 2 would give -3.
	for (const auto& C : Cases) EXPECT_EQ(CompareGoals(C.A, C.B), C.Expected) << C.Why;
}

TEST(OrganiserData, AnEmailPrintsOnlyTheHeadersItHas)
{
	FScreenDataView Mail;
	Mail.Body = TEXT("Meet me at dawn.");
	// An empty header loses its whole line, label included. The blank line before the body appears
	// in the cases that have a date and a subject; with only sender and recipient the body follows
	// directly. Labels, headers and body all come out in capitals.
	const struct { const TCHAR *From, *To, *Date, *Subject; const char* Expected; } Cases[] = {
	    {TEXT("Ada"), TEXT("Ben"), TEXT("May 3"), TEXT("Plans"), "FROM: ADA\nTO: BEN\nDATE: MAY 3\nSUBJECT: PLANS\n\nMEET ME AT DAWN."},
	    {TEXT("Ada"), TEXT(""), TEXT("May 3"), TEXT("Plans"), "FROM: ADA\nDATE: MAY 3\nSUBJECT: PLANS\n\nMEET ME AT DAWN."},
	    {TEXT("Ada"), TEXT("Ben"), TEXT(""), TEXT(""), "FROM: ADA\nTO: BEN\nMEET ME AT DAWN."},
	    {TEXT(""), TEXT(""), TEXT(""), TEXT(""), "MEET ME AT DAWN."},
	};
	for (const auto& C : Cases)
	{
		// One record serves all cases, so each header is assigned every time, even when empty;
		// otherwise a value from the case before would remain.
		Mail.From = C.From;
		Mail.To = C.To;
		Mail.Date = C.Date;
		Mail.Subject = C.Subject;
		const FString Text = appEmailText(Mail, TEXT("From:"), TEXT("To:"), TEXT("Date:"), TEXT("Subject:"));
		EXPECT_EQ(Narrow(std::u16string(*Text)), C.Expected);
	}
}

TEST(OrganiserEquipment, TheLowerCaseMovesTheLatinCapitalsOnly)
{
	// C9, DD and D7 each move up by 0x20, to E9, FD and F7, while DE stays as it is.
	EXPECT_EQ(std::u16string(*ToLowerCase(FString(u"MainGun_\u00C9\u00DD\u00DE\u00D7"))), u"maingun_\u00E9\u00FD\u00DE\u00F7");
}

// The organiser takes its data from the Screen double when a page opens, and the goals page again
// when its type changes. A test therefore fills Screen before it opens the page it looks at.
class OrganiserTest : public InGameScreensTest {
protected:
	void SetUp() override
	{
		InGameScreensTest::SetUp();
		// A failed assertion in the base SetUp returns only from that function. Without this check
		// the next line would go on to use screens that may not have been set up.
		if (HasFatalFailure()) return;
		ASSERT_TRUE(Org().bInitialised) << "the organiser's package has its main page and menu";
	}
	COrganiserMenu& Org() const { return InGame()->Organiser; }
	// Hands the control straight to the organiser, with no pointer or focus involved. A missing
	// control ends only this helper, not the calling test, so the expectations after the call
	// still run.
	void Activate(tarsk::Page* On, const char* Control)
	{
		tarsk::Element* Element = FindChild(On, Control);
		ASSERT_NE(Element, nullptr) << Control;
		Org().OnActivate(Element->AsInteractive());
	}
	// The main menu's row, activated as the list sends it.
	void OpenEntry(INT Row)
	{
		// The row has to be selected before the list is activated, because the activation opens
		// the page of the selected row: 0 goals, 1 notes, 2 data, 3 map, 4 equipment.
		Org().MainList->Select(static_cast<int16_t>(Row), true, false);
		Activate(Org().MainPage, "Lst_Main_Menu");
	}
	// File, section and key stay empty, so the goal shows its stored text and is not looked up in
	// the localisation.
	static FScreenGoal Goal(const TCHAR* Text, BYTE Type, BYTE State, INT Order)
	{
		FScreenGoal G;
		G.Text = Text;
		G.Type = Type;
		G.State = State;
		G.Order = Order;
		return G;
	}
};

TEST_F(OrganiserTest, TheOrganiserKeyOpensItDuckGoesBackAPageAndTheKeyAgainClosesIt)
{
	ASSERT_TRUE(InGame()->IsPageOnTop("P_hud"));
	InGame()->HandleEvent(MENUEVENT_OrganiserKey, 0, 0);
	ASSERT_EQ(Top(), tarsk::NameCrc("P_Organiser"));
	EXPECT_EQ(Hud.IgnoreCount, 1) << "the game's input waits while the organiser is up";
	EXPECT_EQ(Rows(Org().MainList), (std::vector<std::string>{"GOALS", "NOTES", "DATA", "MAP", "EQUIPMENT"}));
	// The map's row 3 is left out: with no map its page goes back by itself on the next frame,
	// which has a test of its own below.
	const struct { INT Row; const char* Page; } Entries[] = {{0, "P_Goals"}, {1, "P_Notes"}, {2, "P_Datas"}, {4, "P_Equipment"}};
	for (const auto& E : Entries)
	{
		OpenEntry(E.Row);
		EXPECT_EQ(Top(), tarsk::NameCrc(E.Page)) << E.Row;
		EXPECT_TRUE(Key(KeyC)) << "Duck is the organiser's back key";
		EXPECT_EQ(Top(), tarsk::NameCrc("P_Organiser")) << E.Page;
	}
	// The pause key goes back a page too, and closes the organiser from its main page.
	OpenEntry(1);
	EXPECT_TRUE(Key(KeyEscape));
	EXPECT_EQ(Top(), tarsk::NameCrc("P_Organiser"));
	EXPECT_TRUE(Key(KeyEscape));
	EXPECT_TRUE(InGame()->IsPageOnTop("P_hud"));
	EXPECT_FALSE(Org().IsOpen());
	EXPECT_EQ(Hud.IgnoreCount, 0);
	// Opened again, a second press of the key closes it from any page, as does the key itself.
	InGame()->HandleEvent(MENUEVENT_OrganiserKey, 0, 0);
	OpenEntry(0);
	InGame()->HandleEvent(MENUEVENT_OrganiserKey, 0, 0);
	EXPECT_TRUE(InGame()->IsPageOnTop("P_hud"));
	InGame()->HandleEvent(MENUEVENT_OrganiserKey, 0, 0);
	OpenEntry(2);
	// Here the key comes in through the menus' key handling instead of as an event. From the data
	// page it must close the whole organiser, where Duck would only go back one page.
	EXPECT_TRUE(Key(KeyTab));
	EXPECT_TRUE(InGame()->IsPageOnTop("P_hud"));
	// The organiser was opened three times and closed by a different route each time. The count
	// returns to 0 only if every opening's hold on the input was released exactly once.
	EXPECT_EQ(Hud.IgnoreCount, 0);
	EXPECT_EQ(InGame()->KeyHook, nullptr) << "the keys are the game's again";
}

TEST_F(OrganiserTest, TheOrganiserStaysShutUnderThePausePageAndGoesWithALevelChange)
{
	InGame()->OnPauseRequest();
	ASSERT_TRUE(InGame()->PausePage.IsShown());
	InGame()->HandleEvent(MENUEVENT_OrganiserKey, 0, 0);
	EXPECT_FALSE(Org().IsOpen());
	// The same request that opened the pause page closes it, after which the organiser key works
	// again.
	InGame()->OnPauseRequest();
	ASSERT_FALSE(InGame()->PausePage.IsShown());
	InGame()->HandleEvent(MENUEVENT_OrganiserKey, 0, 0);
	OpenEntry(0);
	ASSERT_EQ(Top(), tarsk::NameCrc("P_Goals"));
	// The level changes with the goals page lying over the main page, so both have to go and the
	// game's input has to be released without any back key.
	InGame()->OnPostLevelChange();
	EXPECT_FALSE(Org().IsOpen());
	EXPECT_TRUE(InGame()->IsPageOnTop("P_hud"));
	EXPECT_EQ(Hud.IgnoreCount, 0);
}

TEST_F(OrganiserTest, TheGoalsListOneTypeSortedAndTheArrowsCycleThroughTheTypesThereAre)
{
	// Four goals are of type 0. "Reach the roof" has the highest order, 9, but is completed and so
	// comes third, after the open goals with orders 7 and 2; the failed one is last. The goal of
	// type 4 never gets a place in the cycle.
	Screen.Goals.AddItem(Goal(TEXT("Leave no trace"), 1, 0, 1));
	Screen.Goals.AddItem(Goal(TEXT("Reach the roof"), 0, 1, 9));
	Screen.Goals.AddItem(Goal(TEXT("Find the key"), 0, 0, 2));
	Screen.Goals.AddItem(Goal(TEXT("Open the safe"), 0, 2, 5));
	Screen.Goals.AddItem(Goal(TEXT("Take the plans"), 0, 0, 7));
	Screen.Goals.AddItem(Goal(TEXT("Read the letter"), 2, 0, 0));
	Screen.Goals.AddItem(Goal(TEXT("A bonus"), 4, 0, 0));
	InGame()->HandleEvent(MENUEVENT_GoalAdded, 0, 0);
	ASSERT_TRUE(InGame()->Hud.GoalsIcon && InGame()->Hud.GoalsIcon->IsVisible());
	InGame()->HandleEvent(MENUEVENT_OrganiserKey, 0, 0);
	OpenEntry(0);
	ASSERT_EQ(Top(), tarsk::NameCrc("P_Goals"));
	EXPECT_FALSE(InGame()->Hud.GoalsIcon->IsVisible()) << "the goals are seen";
	EXPECT_EQ(Rows(Org().GoalsList), (std::vector<std::string>{"TAKE THE PLANS", "FIND THE KEY", "REACH THE ROOF", "OPEN THE SAFE"}));
	EXPECT_EQ(TextOf(Org().GoalsPage, "L_GoalType"), "PRIMARY GOALS");
	// Without goals of the fourth kind the types go 0, 1, 2 and round.
	const INT Forward[] = {1, 2, 0, 1};
	// From type 0 the steps go to 1, 2, past the empty type 3 back to 0, and to 1 again, which
	// leaves the single goal of type 1 in the list.
	for (const INT Type : Forward)
	{
		Activate(Org().GoalsPage, "B_ArrowNext");
		EXPECT_EQ(Org().GoalType, Type);
	}
	EXPECT_EQ(Rows(Org().GoalsList), (std::vector<std::string>{"LEAVE NO TRACE"}));
	// Starting from 1: back to 0, then over the empty type 3 to 2, then to 1.
	const INT Backward[] = {0, 2, 1};
	for (const INT Type : Backward)
	{
		Activate(Org().GoalsPage, "B_ArrowPrev");
		EXPECT_EQ(Org().GoalType, Type);
	}
	// A goal of the fourth kind joins the cycle, both ways.
	Screen.Goals.AddItem(Goal(TEXT("Spare the guards"), 3, 0, 0));
	// The goal was added while the page was open and no event announced it, so each step must look
	// at the player's goals anew. From 1 the cycle now runs 2, 3, 0 and back to 3.
	const struct { const char* Button; INT Type; } Steps[] = {{"B_ArrowNext", 2}, {"B_ArrowNext", 3}, {"B_ArrowNext", 0}, {"B_ArrowPrev", 3}};
	for (const auto& S : Steps)
	{
		Activate(Org().GoalsPage, S.Button);
		EXPECT_EQ(Org().GoalType, S.Type) << S.Button;
	}
	EXPECT_EQ(Rows(Org().GoalsList), (std::vector<std::string>{"SPARE THE GUARDS"}));
	// The strafe keys step the types while the list has the focus.
	Org().GoalsPage->SetFocus(FindChild(Org().GoalsPage, "Lst_Goals")->AsInteractive());
	// Steps back from type 3 to 2, just as the previous arrow would.
	EXPECT_TRUE(Key(KeyA));
	EXPECT_EQ(Org().GoalType, 2);
	EXPECT_TRUE(Key(KeyC));
	EXPECT_TRUE(Org().GoalRows.empty()) << "the rows go with their page";
}

TEST_F(OrganiserTest, AGoalsDetailsOpenOverTheListAndClose)
{
	// The stored text is empty, so the row can only get its "MAP" from the localised entry that
	// file, section and key name. The detail key does the same for the details page.
	FScreenGoal G = Goal(TEXT(""), 0, 0, 0);
	G.File = TEXT("InGameMenus");
	G.Section = TEXT("ORGANISERMENU");
	G.Key = TEXT("MapTitle");
	G.DetailKey = TEXT("MapObjectiveDetail");
	Screen.Goals.AddItem(G);
	InGame()->HandleEvent(MENUEVENT_OrganiserKey, 0, 0);
	OpenEntry(0);
	EXPECT_EQ(Rows(Org().GoalsList), (std::vector<std::string>{"MAP"})) << "a goal with its keys is localised";
	Activate(Org().GoalsPage, "Lst_Goals");
	ASSERT_EQ(Top(), tarsk::NameCrc("P_Goals_details"));
	EXPECT_EQ(TextOf(Org().GoalDetailsPage, "L_GoalDetails"), "GOAL DETAILS");
	Activate(Org().GoalDetailsPage, "B_ClosePage");
	EXPECT_EQ(Top(), tarsk::NameCrc("P_Goals"));
}

TEST_F(OrganiserTest, TheNotesListTheirTextsAndAnEmptyPageFocusesTheWayBack)
{
	InGame()->HandleEvent(MENUEVENT_OrganiserKey, 0, 0);
	OpenEntry(1);
	EXPECT_TRUE(Rows(Org().NotesList).empty());
	// A page without focus yields 0 here, which fails the comparison instead of dereferencing
	// null.
	EXPECT_EQ(Org().NotesPage->GetFocused() ? Org().NotesPage->GetFocused()->nameId : 0u, tarsk::NameCrc("B_BackToMain"));
	// Leaves the notes page, since the notes added next are read when it opens again.
	Key(KeyC);
	FScreenNote Plain;
	// Three ways to a text: Plain has only a stored one; Localised has file, section and key,
	// which win over its "stale" text; Partial lacks just the file and so falls back to what is
	// stored.
	Plain.Text = TEXT("the guard sleeps at two");
	FScreenNote Localised;
	Localised.Text = TEXT("stale");
	Localised.File = TEXT("InGameMenus");
	Localised.Section = TEXT("ORGANISERMENU");
	Localised.Key = TEXT("Notes");
	FScreenNote Partial = Localised;
	Partial.Text = TEXT("kept as stored");
	Partial.File = TEXT("");
	Screen.Notes.AddItem(Plain);
	Screen.Notes.AddItem(Localised);
	Screen.Notes.AddItem(Partial);
	OpenEntry(1);
	EXPECT_EQ(Rows(Org().NotesList), (std::vector<std::string>{"THE GUARD SLEEPS AT TWO", "NOTES", "KEPT AS STORED"}));
	EXPECT_EQ(Org().NotesList->GetSelected(), 0);
}

TEST_F(OrganiserTest, ADataEntryOpensOnThePageOfItsKindAndASoundEntryStopsItsMusicWhenClosed)
{
	// The entry's type decides the name in the list, the view's kind decides the page that opens.
	// Type 7 has no name of its own, and its view of no kind leaves the list on top.
	const struct { INT Type; const TCHAR* From; FScreenDataView::EKind Kind; } Found[] = {
	    {1, TEXT("Ada"), FScreenDataView::VIEW_Email}, {3, TEXT("Camera"), FScreenDataView::VIEW_Image}, {2, TEXT("Radio"), FScreenDataView::VIEW_Sound}, {7, TEXT("Log"), FScreenDataView::VIEW_None}};
	for (const auto& F : Found)
	{
		FScreenDataEntry E;
		E.Type = F.Type;
		E.MapName = TEXT("Courtyard");
		E.From = F.From;
		E.Name = TEXT("item");
		Screen.Entries.AddItem(E);
		FScreenDataView View;
		View.Kind = F.Kind;
		View.From = F.From;
		View.Body = TEXT("body");
		Screen.Views.push_back(View);
	}
	// The fifth entry's object refuses to be shown.
	Screen.Entries.AddItem(Screen.Entries(0));
	InGame()->HandleEvent(MENUEVENT_OrganiserKey, 0, 0);
	OpenEntry(2);
	ASSERT_EQ(Top(), tarsk::NameCrc("P_Datas"));
	ASSERT_EQ(Org().DatasList->GetRowCount(), 5);
	const tarsk::ListRow* Row = Org().DatasList->GetRow(0);
	// The cells are indexed below, so a missing row or one with too few cells has to end the test
	// here.
	ASSERT_TRUE(Row && Row->cells.size() >= 4);
	EXPECT_EQ(Narrow(Row->cells[0].text), "E-MAIL");
	EXPECT_EQ(Narrow(Row->cells[1].text), "COURTYARD");
	EXPECT_EQ(Narrow(Org().DatasList->GetRow(3)->cells[0].text), "FILE") << "an entry of another type is a generic one";
	// Rows 3 and 4 stay on the list: one has a view with no page, the other's object cannot be
	// shown.
	const struct { INT Row; const char* Page; } Opens[] = {{0, "P_Email"}, {1, "P_Image"}, {2, "P_Sound"}, {3, "P_Datas"}, {4, "P_Datas"}};
	for (const auto& O : Opens)
	{
		Org().DatasList->Select(static_cast<int16_t>(O.Row), true, false);
		Activate(Org().DatasPage, "Lst_Datas");
		EXPECT_EQ(Top(), tarsk::NameCrc(O.Page)) << O.Row;
		if (O.Row == 0) EXPECT_EQ(TextOf(Org().EmailPage, "T_datatext"), "FROM: ADA\nBODY");
		// Counted once the page is open, so that only stops caused by closing it make the
		// difference.
		const INT Stops = Screen.SoundStops;
		if (Top() != tarsk::NameCrc("P_Datas")) Activate(InGame()->GetTopPage(), "B_ClosePage");
		EXPECT_EQ(Top(), tarsk::NameCrc("P_Datas"));
		if (O.Row == 2) EXPECT_EQ(Screen.SoundStops, Stops + 1) << "closing the music stops it";
	}
	// Each activation asked the player for its own entry once, including the two that opened no
	// page.
	EXPECT_EQ(Screen.Opened, (std::vector<INT>{0, 1, 2, 3, 4}));
}

TEST_F(OrganiserTest, TheEquipmentPageShowsEachListedSlotAndTheSelectedItemsCounts)
{
	// Twelve items go in: the gun in slot 0, a hidden one in slot 1, the box in slot 2 and nine
	// grenades in slots 3 to 11. Without the hidden one 11 rows remain, two more than show at
	// once.
	FScreenItem Gun = MakeItem(0, FScreenItem::ITEM_MainGun, TEXT("MainGun"));
	Gun.Clip = 12;
	Gun.Total = 48;
	Gun.Attachments[0] = TEXT("HandGun");
	Screen.Items.AddItem(Gun);
	FScreenItem Hidden = MakeItem(1, FScreenItem::ITEM_Plain, TEXT("Secret"));
	Hidden.Category = 1;
	Screen.Items.AddItem(Hidden);
	Screen.Items.AddItem(MakeItem(2, FScreenItem::ITEM_Plain, TEXT("MissionBox"), 3));
	for (INT i = 0; i < 9; ++i) Screen.Items.AddItem(MakeItem(3 + i, FScreenItem::ITEM_Plain, TEXT("Grenade"), i));
	InGame()->HandleEvent(MENUEVENT_OrganiserKey, 0, 0);
	OpenEntry(4);
	ASSERT_EQ(Top(), tarsk::NameCrc("P_Equipment"));
	EXPECT_EQ(Org().SlotsList->GetRowCount(), 11) << "the slot kept off the lists is left out";
	EXPECT_EQ(Org().SlotsList->buttonCount, 9) << "nine rows show at once";
	EXPECT_EQ(TextOf(Org().EquipmentPage, "L_ammo"), "12 / 48");
	// The attachment's line is 16 characters long with its two newlines, so finding it at the size
	// less 16 means that the description ends with it.
	EXPECT_EQ(TextOf(Org().EquipmentPage, "L_infos").rfind("\n\n- THE HAND GUN"), TextOf(Org().EquipmentPage, "L_infos").size() - 16)
	    << TextOf(Org().EquipmentPage, "L_infos");
	// Row 1 is the box from slot 2, because the hidden slot 1 has no row: a row's number is not
	// its slot's. A plain item shows its count alone, without the clip and total of a gun.
	Org().SlotsList->Select(1, true, false);
	Org().ShowSlotDetails();
	EXPECT_EQ(TextOf(Org().EquipmentPage, "L_item"), "THE SEALED BOX");
	EXPECT_EQ(TextOf(Org().EquipmentPage, "L_ammo"), "3");
	// Without an inventory the list stays empty and the way back has the focus.
	Key(KeyC);
	Screen.HasInventory = false;
	OpenEntry(4);
	EXPECT_EQ(Org().EquipmentPage->GetFocused() ? Org().EquipmentPage->GetFocused()->nameId : 0u, tarsk::NameCrc("B_BackToMain"));
}

TEST_F(OrganiserTest, TheMapPageCountsTheAlarmsAndWithoutAMapGoesBackOnTheNextFrame)
{
	// The count is shown with two digits, so 3 reads "03". No map is given to the player double,
	// and that is what sends the page back on the first tick.
	Screen.Alarms = 3;
	InGame()->HandleEvent(MENUEVENT_OrganiserKey, 0, 0);
	OpenEntry(3);
	ASSERT_EQ(Top(), tarsk::NameCrc("P_Map"));
	EXPECT_EQ(TextOf(Org().MapPage, "L_Alarm_triggered_nbr"), "03");
	// False means that the menus did not take the key.
	EXPECT_FALSE(Key(KeyW)) << "on the map the movement keys are the game's";
	Mission->Tick(0.05f);
	EXPECT_EQ(Top(), tarsk::NameCrc("P_Organiser"));
	EXPECT_TRUE(Org().IsOpen());
	OpenEntry(0);
	EXPECT_TRUE(Key(KeyW)) << "elsewhere the menus keep them";
}

TEST_F(OrganiserTest, TheMapPageOpensTheLevelsMapItsViewButtonsFollowTheMapAndLeavingWaitsForTheMapToClose)
{
	FOneRoomMap Level;
	AE3DMapSystem* Map = Level.Map;
	AEPlayerController* Viewer = Level.Viewer;
	Screen.Map = Map;
	Screen.Viewer = Viewer;
	// A missing control, or one that is not a check box, counts as unchecked and does not crash
	// the test.
	auto Checked = [this](const char* Name) {
		auto* Box = dynamic_cast<tarsk::CheckBoxControl*>(FindChild(Org().MapPage, Name));
		return Box && Box->IsChecked();
	};
	struct FCase
	{
		const char* Name;
		bool bContent;
		bool bBackToMain;
		uint32_t WantTopAfterClose;
	} const Cases[] = {
		{"leaving by the way back returns to the main page", false, true, tarsk::NameCrc("P_Organiser")},
		{"a map that closes by itself closes the organiser", true, false, tarsk::NameCrc("P_hud")},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Both rounds share one map and viewer, so the room is emptied and the rotation set back
		// to zero first; otherwise the second round would start with the yaw of 1234 left by the
		// first.
		Map->Rooms(0).Contents.Empty();
		if (C.bContent) Map->Rooms(0).Contents.AddItem(Viewer);
		Viewer->SetRotation(FRotator(0, 0, 0));
		InGame()->HandleEvent(MENUEVENT_OrganiserKey, 0, 0);
		OpenEntry(3);
		ASSERT_EQ(Top(), tarsk::NameCrc("P_Map"));
		EXPECT_TRUE(Map->bActive);
		EXPECT_EQ(Map->Viewer, Viewer);
		EXPECT_EQ(Viewer->bMapView, 1);
		EXPECT_EQ(FindChild(Org().MapPage, "L_Alarm_triggered")->IsVisible(), C.bContent) << "the alarms are told with room contents";
		Mission->Tick(0.05f);
		EXPECT_EQ(Top(), tarsk::NameCrc("P_Map")) << "the player waits for the map's streaming";
		// The map's own tick ends the wait for its streaming, after which the players are no
		// longer paused.
		Map->Tick(0.f, 0);
		EXPECT_FALSE(Viewer->bPlayersPaused);
		// The buttons run against the modes: B_View1 sets 2, B_View2 sets 1 and B_View3 sets 0.
		const struct { const char* Button; BYTE Mode; } Views[] = {{"B_View1", 2}, {"B_View2", 1}, {"B_View3", 0}};
		for (const auto& V : Views)
		{
			Activate(Org().MapPage, V.Button);
			EXPECT_EQ(Map->VisibilityMode, V.Mode);
			// The check boxes and the focus follow the map's mode on the menus' next frame, so a
			// tick has to come before they are read.
			Mission->Tick(0.05f);
			EXPECT_TRUE(Checked(V.Button)) << V.Button;
			EXPECT_EQ(Org().MapPage->GetFocused() ? Org().MapPage->GetFocused()->nameId : 0u, tarsk::NameCrc(V.Button));
		}
		EXPECT_FALSE(Checked("B_View1"));
		// The first case leaves through the page's button, the second closes the map directly,
		// behind the organiser's back. Both switch the map off at once, but the page on top is
		// checked only after the map and then the menus have ticked.
		if (C.bBackToMain) Activate(Org().MapPage, "B_BackToMain");
		else Map->SetActive(Viewer, 0);
		EXPECT_FALSE(Map->bActive);
		EXPECT_EQ(Viewer->bMapView, 0);
		Map->Tick(0.f, 0);
		// The player turns once the map gave his view back: closing the organiser leaves the map closed.
		Viewer->SetRotation(FRotator(0, 1234, 0));
		Mission->Tick(0.05f);
		EXPECT_EQ(Top(), C.WantTopAfterClose);
		// The view saved on opening had yaw 0, so giving it back a second time would overwrite the
		// 1234.
		EXPECT_EQ(Viewer->Rotation.Yaw, 1234) << "a closed map does not give back its saved view again";
		// In the first case the organiser is still open on its main page. Closing it matters
		// because the key event at the start of the next round would otherwise shut it instead of
		// opening it.
		Org().Close();
		Map->Tick(0.f, 0);
	}
	// Level and its objects are destroyed at the end of this test, before the fixture is torn
	// down, so the double must not keep pointers to them.
	Screen.Map = nullptr;
	Screen.Viewer = nullptr;
}

} // namespace
} // namespace menustest

namespace menustest {
namespace {

// Sees, after the organiser's own hook, which picture each drawn goal row's check box shows.
struct FCheckObserver : tarsk::DrawHook
{
	// Materials are compared by address and are not owned here.
	std::vector<const tarsk::Material*> Seen;
	bool BeforeDraw(tarsk::Element* Element) override
	{
		// A draw with no image still adds a null entry, so it shows up as a mismatch and does not
		// vanish from the count.
		const auto* Image = Element ? dynamic_cast<tarsk::ImageInstance*>(Element->GetInstance()) : nullptr;
		Seen.push_back(Image ? Image->material : nullptr);
		return false;
	}
};

TEST_F(OrganiserTest, EachGoalRowsCheckBoxShowsItsGoalsState)
{
	for (const auto& [Text, State, Order] : {std::tuple{TEXT("Open"), BYTE(0), 3}, std::tuple{TEXT("Done"), BYTE(1), 2}, std::tuple{TEXT("Failed"), BYTE(2), 1}})
		Screen.Goals.AddItem(Goal(Text, 0, State, Order));
	InGame()->HandleEvent(MENUEVENT_OrganiserKey, 0, 0);
	OpenEntry(0);
	ASSERT_EQ(Top(), tarsk::NameCrc("P_Goals"));
	tarsk::Element* Check = Org().GoalCheck;
	ASSERT_NE(Check, nullptr) << "the goal rows have their check box";
	// The newest hook is asked first: the organiser's goes back on top of the observer.
	ASSERT_EQ(Check->DrawHookCount(), 1u);
	// A popped hook's reference passes to the caller; pushing takes one of its own.
	tarsk::DrawHook* Own = Check->PopDrawHook();
	// The reference taken here is the test's own. It keeps the observer alive after it has left
	// the hook stack, until its list has been compared.
	auto* Observer = new FCheckObserver;
	Observer->AddRef();
	Check->PushDrawHook(Observer);
	Check->PushDrawHook(Own);
	Own->Release();
	Org().GoalsPage->Draw();
	// The index into the materials is not the state: open (0) uses 2, completed (1) uses 0 and
	// failed (2) uses 1.
	const std::vector<const tarsk::Material*> Expected = {Org().CheckMaterials[2], Org().CheckMaterials[0], Org().CheckMaterials[1]};
	EXPECT_EQ(Observer->Seen, Expected) << "open, completed and failed rows, in the list's order";
	// If the pictures had not loaded, null would equal null in the comparison above; this check
	// rules that out.
	for (const tarsk::Material* Material : Org().CheckMaterials) EXPECT_NE(Material, nullptr);
	// Puts the stack back as it was: the organiser's hook comes off the top, the observer below it
	// is popped and the stack's reference dropped, and the organiser's hook goes back alone. The
	// last release then gives up the test's own reference to the observer.
	tarsk::DrawHook* Back = Check->PopDrawHook();
	Check->PopDrawHook()->Release();
	Check->PushDrawHook(Back);
	Back->Release();
	Observer->Release();
}

} // namespace
} // namespace menustest
