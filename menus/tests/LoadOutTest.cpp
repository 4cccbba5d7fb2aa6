// The loadout over a player double: in solo play the type list gives the
// player the chosen loadout and the equipment list follows it at once; in
// co-operative play the host's page and the client's page over it show both
// loadouts, and the player keeps his own. Accepting tells the opener, closing
// does not.
#include "InGameScreensFixture.h"

#include "menus/Loadout.h"

#include "core/System/ConfigCache.h"

#include "ui/Names.h"

#include <initializer_list>
#include <map>
#include <utility>

namespace menustest {
namespace {

// Answers CLoadOut from plain fields that a test fills in before Make. SelectLoadout copies one
// loadout into Inventory and GetItems hands that copy out, so what the screen shows depends on
// which type was selected last.
struct FLoadOutPlayerDouble : FLoadOutPlayer
{
	INT Mode = MODE_Solo;
	bool bHost = true;
	// When false, GetItems still fills its list but returns false, so a test can see that the
	// return value decides and not the contents.
	bool bHasInventory = true;
	// What each loadout type gives; the inventory is what the last selection gave.
	std::map<INT, TArray<FLoadOutItem>> Loadouts;
	TArray<FLoadOutItem> Inventory;
	// Every selection in call order, as map name and type; the tests read its size and its last
	// entry.
	std::vector<std::pair<std::string, INT>> Selections;

	INT GetGameMode() const override { return Mode; }
	bool SelectLoadout(const FString& MapName, BYTE Type) override
	{
		Selections.push_back({Narrow(std::u16string(*MapName)), Type});
		// A type without an entry gets an empty list here, because operator[] of the map creates
		// one.
		Inventory = Loadouts[Type];
		return true;
	}
	bool GetItems(TArray<FLoadOutItem>& Out) const override
	{
		Out = Inventory;
		return bHasInventory;
	}
	bool IsHostsPlayer() const override { return bHost; }
};

struct FListener : ILoadOutListener
{
	INT Accepted = 0;
	void OnLoadOutAccepted() override { ++Accepted; }
};

// Quantity and Total are separate because the screen picks one by kind: a weapon with quantity 1
// and total 12 reads "12", a plain item with quantity 2 reads "02".
FLoadOutItem Item(INT Slot, FScreenItem::EKind Kind, const TCHAR* Key, INT Quantity = 1, INT Total = 0)
{
	FLoadOutItem Out;
	Out.Item = MakeItem(Slot, Kind, Key, Quantity);
	Out.Item.Total = Total;
	return Out;
}

// An empty attachment name means that place is free, and its ammunition then reads "00" whatever
// number is passed.
FLoadOutItem Gun(INT Total, const TCHAR* First, INT FirstAmmo, const TCHAR* Second, INT SecondAmmo)
{
	FLoadOutItem Out = Item(0, FScreenItem::ITEM_MainGun, TEXT("MainGun"), 1, Total);
	Out.Item.Attachments[0] = First;
	Out.Item.Attachments[1] = Second;
	Out.AttachmentAmmo[0] = FirstAmmo;
	Out.AttachmentAmmo[1] = SecondAmmo;
	return Out;
}

// Keeps the order given, which matters: the first entry belongs to the gun's box and the later
// ones fill the list.
TArray<FLoadOutItem> Inventory(std::initializer_list<FLoadOutItem> Items)
{
	TArray<FLoadOutItem> Out;
	for (const FLoadOutItem& Each : Items) Out.AddItem(Each);
	return Out;
}

class LoadOutTest : public InGameScreensTest {
protected:
	// The loadout goes first, while the menus it was made over and the double it points to still
	// exist.
	void TearDown() override
	{
		CLoadOut::Destroy(LoadOut);
		InGameScreensTest::TearDown();
	}
	// Made over the double; co-operative play reads the co-operative menus' package, which a solo mission loads when asked.
	bool Make(INT Mode)
	{
		// Set ahead of Init, since the selection page already has to be there when Make returns in
		// co-operative play.
		Double.Mode = Mode;
		if (Mode != FLoadOutPlayer::MODE_Solo)
		{
			const TCHAR* Section = TEXT("TesseraMenus.GHTarskInteractionSPGame");
			FString Saved;
			const bool Had = GConfig->GetFString(Section, TEXT("UIPackages"), Saved);
			GConfig->SetString(Section, TEXT("UIPackages"), TEXT("system_PC,hud_PC,pause_PC,Save_Load_PC,organiser_PC,online_PC"));
			// The managers are made anew between changing the setting and putting it back, so only
			// this creation sees the longer package list.
			Mission->DestroyMenusManagers();
			Mission->CreateMenusManagers(engine);
			// Restored before the check below, so that an early return does not leave the changed
			// list to later tests.
			GConfig->SetString(Section, TEXT("UIPackages"), Had ? *Saved : TEXT(""));
			if (!InGame()) return false;
		}
		LoadOut = new CLoadOut(InGame());
		// The member is assigned before Init runs, so TearDown can destroy the loadout even when
		// Init fails.
		LoadOut->Player = &Double;
		return LoadOut->Init();
	}
	std::vector<std::string> Column(const tarsk::ListInstance* List, int Column) const
	{
		std::vector<std::string> Out;
		for (int16_t i = 0; List && i < List->GetRowCount(); ++i)
		{
			const tarsk::ListRow* Row = List->GetRow(i);
			Out.push_back(Row && static_cast<std::size_t>(Column) < Row->cells.size() ? Narrow(Row->cells[Column].text) : "<none>");
		}
		return Out;
	}
	// Looks the text up in the area the box shows. The cast is unchecked, so Name must belong to a
	// text element.
	std::string BoxText(tarsk::Element* Box, const char* Name) const
	{
		tarsk::Element* Text = FindChild(AreaShownBy(Box), Name);
		return Text && Text->GetInstance() ? Narrow(static_cast<tarsk::TextInstance*>(Text->GetInstance())->text) : "<none>";
	}
	// The type list's selection moves, as the list tells its listeners.
	void ChooseType(int16_t Row)
	{
		ASSERT_NE(LoadOut->TypeList, nullptr);
		// The row moves before OnSetFocus is called, so the handler finds the new row current. The
		// assertion above leaves only this helper, not the calling test.
		LoadOut->TypeList->Select(Row, true, false);
		LoadOut->OnSetFocus(dynamic_cast<tarsk::InteractiveElement*>(FindChild(LoadOut->LoadOutPage, "Lst_Menu")));
	}
	// Null when the named child is not interactive; the tests that go on to use the result as an
	// object rely on the name being right.
	tarsk::InteractiveElement* Control(tarsk::Page* On, const char* Name) const { return dynamic_cast<tarsk::InteractiveElement*>(FindChild(On, Name)); }

	FLoadOutPlayerDouble Double;
	FListener Listener;
	CLoadOut* LoadOut = nullptr;
};

TEST_F(LoadOutTest, SoloOpensOnTheMissionsOwnLoadoutAndATypeChangeRefillsTheListAtOnce)
{
	Double.Loadouts[0] = Inventory({Gun(30, TEXT("Launcher"), 3, TEXT(""), 0), Item(1, FScreenItem::ITEM_Weapon, TEXT("HandGun"), 1, 12)});
	Double.Loadouts[1] = Inventory({Item(1, FScreenItem::ITEM_Weapon, TEXT("HandGun"), 1, 7), Item(2, FScreenItem::ITEM_Plain, TEXT("MissionBox"), 2)});
	ASSERT_TRUE(Make(FLoadOutPlayer::MODE_Solo));
	EXPECT_EQ(Rows(LoadOut->TypeList), (std::vector<std::string>{"STANDARD", "STEALTH", "ASSAULT"}));

	LoadOut->Open(true, FString(TEXT("Courtyard")), &Listener, true);
	EXPECT_EQ(Top(), tarsk::NameCrc("P_LoadOut"));
	// Opening makes exactly one selection, type 0, without any input.
	EXPECT_EQ(Double.Selections, (std::vector<std::pair<std::string, INT>>{{"Courtyard", 0}}));
	EXPECT_EQ(TextOf(LoadOut->LoadOutPage, "L_LoadOutType"), "STANDARD");
	EXPECT_EQ(BoxText(LoadOut->GunBox, "l_ITEM"), "THE MAIN GUN LAUNCHER");
	EXPECT_EQ(BoxText(LoadOut->GunBox, "l_total2"), "30");
	EXPECT_EQ(BoxText(LoadOut->GunBox, "l_total1"), "03");
	EXPECT_EQ(BoxText(LoadOut->GunBox, "l_total"), "00");
	// The gun has its own box and takes no row, so the hand gun, second in the inventory, lands in
	// row 0 and the other eight rows stay empty.
	std::vector<std::string> Names(LOADOUT_Rows, "EMPTY"), Totals(LOADOUT_Rows, "00");
	Names[0] = "THE HAND GUN";
	Totals[0] = "12";
	EXPECT_EQ(Column(LoadOut->EquipmentList, 0), Names);
	EXPECT_EQ(Column(LoadOut->EquipmentList, 1), Totals);

	ChooseType(1);
	EXPECT_EQ(Double.Selections.back(), (std::pair<std::string, INT>{"Courtyard", 1}));
	EXPECT_EQ(TextOf(LoadOut->LoadOutPage, "L_LoadOutType"), "STEALTH");
	// No main gun: the gun's box is empty, and the item in its place has no row.
	EXPECT_EQ(BoxText(LoadOut->GunBox, "l_ITEM"), "EMPTY");
	// The first entry is skipped by its position: the hand gun has slot 1 and is no main gun, yet
	// only the box after it is listed, with quantity 2 as "02".
	Names[0] = "THE SEALED BOX";
	Totals[0] = "02";
	EXPECT_EQ(Column(LoadOut->EquipmentList, 0), Names);
	EXPECT_EQ(Column(LoadOut->EquipmentList, 1), Totals);

	// The row already current selects nothing again.
	const std::size_t Before = Double.Selections.size();
	ChooseType(1);
	EXPECT_EQ(Double.Selections.size(), Before);
}

TEST_F(LoadOutTest, OnlyNineShownPlacesAreListedAndHiddenItemsTakeNone)
{
	TArray<FLoadOutItem> Many = Inventory({Gun(5, TEXT(""), 0, TEXT(""), 0)});
	FLoadOutItem Hidden = Item(1, FScreenItem::ITEM_Plain, TEXT("HandGun"), 9);
	// This category hides the item. Were it listed, its quantity would put "09" in the first row.
	Hidden.Item.Category = 1;
	Many.AddItem(Hidden);
	for (INT i = 0; i < 10; ++i) Many.AddItem(Item(2 + i, FScreenItem::ITEM_Plain, TEXT("MissionBox"), i + 1));
	Double.Loadouts[0] = Many;
	ASSERT_TRUE(Make(FLoadOutPlayer::MODE_Solo));
	LoadOut->Open(true, FString(TEXT("Courtyard")), &Listener, true);
	// The gun counts as the first of the nine places, so eight of the ten boxes fit, quantities 1
	// to 8. The ninth row stays empty, and the hidden item has used up no place.
	EXPECT_EQ(Column(LoadOut->EquipmentList, 1), (std::vector<std::string>{"01", "02", "03", "04", "05", "06", "07", "08", "00"}));
	EXPECT_EQ(Column(LoadOut->EquipmentList, 0).back(), "EMPTY");
}

TEST_F(LoadOutTest, TheMapWithoutAnAssaultLoadoutOffersTwoTypes)
{
	// The second spelling differs only in case, so the map name has to be compared without regard
	// to it.
	const struct { const TCHAR* Map; std::vector<std::string> Types; } Cases[] = {
	    {TEXT("05_Kettlerun01"), {"STANDARD", "STEALTH"}},
	    {TEXT("05_KETTLERUN01"), {"STANDARD", "STEALTH"}},
	    {TEXT("Courtyard"), {"STANDARD", "STEALTH", "ASSAULT"}},
	};
	for (const auto& Case : Cases)
	{
		// Each case starts from a new loadout; on the first pass the pointer is still null.
		CLoadOut::Destroy(LoadOut);
		ASSERT_TRUE(Make(FLoadOutPlayer::MODE_Solo));
		LoadOut->Open(true, FString(Case.Map), &Listener, true);
		EXPECT_EQ(Rows(LoadOut->TypeList), Case.Types) << Narrow(std::u16string(Case.Map));
		LoadOut->Open(false, FString(Case.Map), nullptr, true);
	}
}

TEST_F(LoadOutTest, ContinueTellsTheOpenerWhileEscapeAndBackCloseWithoutTelling)
{
	const struct { const char* Name; const char* Control; bool bEscape; INT Told; } Cases[] = {
	    {"continue", "B_Continue", false, 1},
	    {"a type row", "Lst_Menu", false, 1},
	    {"back", "B_Back", false, 0},
	    {"escape", "Lst_Menu", true, 0},
	};
	// One loadout serves all four cases, so each pass also shows that it can be opened again after
	// the last way of closing.
	ASSERT_TRUE(Make(FLoadOutPlayer::MODE_Solo));
	for (const auto& Case : Cases)
	{
		FListener Opener;
		LoadOut->Open(true, FString(TEXT("Courtyard")), &Opener, true);
		ASSERT_EQ(Top(), tarsk::NameCrc("P_LoadOut")) << Case.Name;
		tarsk::InteractiveElement* On = Control(LoadOut->LoadOutPage, Case.Control);
		ASSERT_NE(On, nullptr) << Case.Name;
		// Cleared so that a true value afterwards can only come from the handler called next.
		InGame()->bInputConsumed = false;
		if (Case.bEscape) LoadOut->OnEscape(On);
		else LoadOut->OnActivate(On);
		EXPECT_TRUE(InGame()->bInputConsumed) << Case.Name;
		EXPECT_NE(Top(), tarsk::NameCrc("P_LoadOut")) << Case.Name;
		EXPECT_EQ(Opener.Accepted, Case.Told) << Case.Name;
		// A listener once told is forgotten: a second accept tells nobody.
		if (Case.Told == 0) continue;
		LoadOut->Accept();
		EXPECT_EQ(Opener.Accepted, Case.Told) << Case.Name;
	}
}

TEST_F(LoadOutTest, CoopShowsBothLoadoutsAndEachPlayerKeepsHisOwn)
{
	const struct { const char* Name; bool bHost; INT Kept; } Cases[] = {{"host", true, LOADOUT_Host}, {"client", false, LOADOUT_Client}};
	for (const auto& Case : Cases)
	{
		// Destroyed before the double is reset, and before Make replaces the menus managers
		// beneath it.
		CLoadOut::Destroy(LoadOut);
		Double = FLoadOutPlayerDouble();
		Double.bHost = Case.bHost;
		Double.Loadouts[LOADOUT_Host] = Inventory({Gun(40, TEXT("Shotgun"), 8, TEXT(""), 0)});
		Double.Loadouts[LOADOUT_Client] = Inventory({Gun(20, TEXT("Launcher"), 2, TEXT("Shotgun"), 6)});
		ASSERT_TRUE(Make(FLoadOutPlayer::MODE_Lan)) << Case.Name;
		ASSERT_NE(LoadOut->SelectionPage, nullptr);
		LoadOut->Open(true, FString(TEXT("Courtyard")), &Listener, true);
		EXPECT_EQ(Top(), tarsk::NameCrc("P_LoadOut_Selection")) << Case.Name;
		// The boxes do not depend on who is playing: GunBox has the host's gun and SelectionGunBox
		// the client's, in both cases.
		EXPECT_EQ(BoxText(LoadOut->GunBox, "l_ITEM"), "THE MAIN GUN SHOTGUN") << Case.Name;
		EXPECT_EQ(BoxText(LoadOut->SelectionGunBox, "l_ITEM"), "THE MAIN GUN LAUNCHER / SHOTGUN") << Case.Name;
		EXPECT_EQ(BoxText(LoadOut->SelectionGunBox, "l_total"), "06") << Case.Name;
		EXPECT_EQ(TextOf(LoadOut->LoadOutPage, "L_OnlineOffline"), "LOCAL NETWORK") << Case.Name;
		ASSERT_FALSE(Double.Selections.empty());
		// Showing a loadout means selecting it, so the player's own must be selected last; for the
		// client that is LOADOUT_Client. Only the final entry is checked.
		EXPECT_EQ(Double.Selections.back().second, Case.Kept) << Case.Name;
		ASSERT_NE(LoadOut->ContinueButton, nullptr);
		EXPECT_FALSE(LoadOut->ContinueButton->IsVisible()) << Case.Name;

		LoadOut->OnActivate(Control(LoadOut->SelectionPage, "B_Accept"));
		EXPECT_FALSE(InGame()->IsTopPage(LoadOut->SelectionPage)) << Case.Name;
		EXPECT_FALSE(InGame()->IsTopPage(LoadOut->LoadOutPage)) << Case.Name;
	}
	// Both passes share this listener and accept once each.
	EXPECT_EQ(Listener.Accepted, 2);
}

// A player at the keyboard accepts the co-operative loadout with Enter: the selection page comes up on its button.
TEST_F(LoadOutTest, CoopEnterOnTheSelectionPageAccepts)
{
	Double.Loadouts[LOADOUT_Host] = Inventory({Gun(40, TEXT("Shotgun"), 8, TEXT(""), 0)});
	Double.Loadouts[LOADOUT_Client] = Inventory({Gun(20, TEXT("Launcher"), 2, TEXT("Shotgun"), 6)});
	ASSERT_TRUE(Make(FLoadOutPlayer::MODE_Lan));
	LoadOut->Open(true, FString(TEXT("Courtyard")), &Listener, true);
	ASSERT_EQ(Top(), tarsk::NameCrc("P_LoadOut_Selection"));
	ASSERT_NE(LoadOut->SelectionPage->GetFocused(), nullptr);
	EXPECT_EQ(LoadOut->SelectionPage->GetFocused(), Control(LoadOut->SelectionPage, "B_Accept"));
	// No control is named here: Enter reaches B_Accept because the page gave it the focus, as
	// checked above.
	Key(13, KA_Press);
	Key(13, KA_Release);
	EXPECT_FALSE(InGame()->IsTopPage(LoadOut->SelectionPage));
	EXPECT_FALSE(InGame()->IsTopPage(LoadOut->LoadOutPage));
	EXPECT_EQ(Listener.Accepted, 1);
}

TEST_F(LoadOutTest, WithoutAnInventoryTheListsKeepTheirNineEmptyRows)
{
	Double.bHasInventory = false;
	// Two items are needed: the first would fall to the gun's place, so only the second could show
	// in a row if the failed GetItems were ignored.
	Double.Loadouts[0] = Inventory({Item(1, FScreenItem::ITEM_Weapon, TEXT("HandGun"), 1, 7), Item(2, FScreenItem::ITEM_Weapon, TEXT("HandGun"), 1, 7)});
	ASSERT_TRUE(Make(FLoadOutPlayer::MODE_Solo));
	LoadOut->Open(true, FString(TEXT("Courtyard")), &Listener, true);
	EXPECT_EQ(Column(LoadOut->EquipmentList, 0), std::vector<std::string>(LOADOUT_Rows, "EMPTY"));
}

// Calls appLoadOutTexts directly, with no page made. Two digits are a minimum and not a limit: 7
// becomes "07" while 123 stays "123". The gun's first attachment has 4 rounds but no name, so it
// reads "00" and is left out of the name.
TEST_F(LoadOutTest, ItemNumbersHaveTwoDigitsAtLeastAndTheNameIsUpperCase)
{
	const struct { const char* Name; FLoadOutItem Item; std::string Text, Total, First, Second; } Cases[] = {
	    {"a weapon's total", Item(1, FScreenItem::ITEM_Weapon, TEXT("HandGun"), 1, 7), "THE HAND GUN", "07", "00", "00"},
	    {"a plain item's quantity", Item(1, FScreenItem::ITEM_Plain, TEXT("MissionBox"), 123), "THE SEALED BOX", "123", "00", "00"},
	    {"the second attachment alone", Gun(9, TEXT(""), 4, TEXT("Shotgun"), 11), "THE MAIN GUN SHOTGUN", "09", "00", "11"},
	};
	for (const auto& Case : Cases)
	{
		const FLoadOutTexts Texts = appLoadOutTexts(&Case.Item);
		EXPECT_EQ(Narrow(std::u16string(*Texts.Name)), Case.Text) << Case.Name;
		EXPECT_EQ(Narrow(std::u16string(*Texts.Total)), Case.Total) << Case.Name;
		EXPECT_EQ(Narrow(std::u16string(*Texts.Ammo[0])), Case.First) << Case.Name;
		EXPECT_EQ(Narrow(std::u16string(*Texts.Ammo[1])), Case.Second) << Case.Name;
	}
}

} // namespace
} // namespace menustest
