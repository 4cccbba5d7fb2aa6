// The quick inventory of a solo mission, read from a player double: the bar
// opens on its key unseen and shows once held 0.15 s; letting the key go
// selects the highlighted item, a tap takes the item before again or switches
// the main gun's attachment; the movement keys move the highlight round the
// slots and, for a main gun with its launcher on, into the row of its rounds.
#include "InGameScreensFixture.h"

#include "menus/QuickInventory.h"

#include "ui/Element.h"
#include "ui/Names.h"

namespace menustest {
namespace {

class QuickInventoryTest : public InGameScreensTest {
protected:
	void SetUp() override
	{
		InGameScreensTest::SetUp();
		if (HasFatalFailure()) return;
		ASSERT_TRUE(Bar().bInitialised) << "the HUD package has the bar with its seven and five slots";
	}
	CQuickInventory& Bar() const { return InGame()->QuickInventory; }
	void Open() { InGame()->HandleEvent(MENUEVENT_QuickInventoryKey, 1, 0); }
	// Held past the delay: the bar shows.
	void Hold()
	{
		Mission->Tick(0.1f);
		Mission->Tick(0.1f);
	}
	uint32_t FocusedSlot() const
	{
		tarsk::InteractiveElement* Focused = Bar().Page ? Bar().Page->GetFocused() : nullptr;
		return Focused ? Focused->nameId : 0;
	}
	static uint32_t Slot(const char* Row, INT n) { return tarsk::NameCrc((std::string(Row) + std::to_string(n)).c_str()); }
	std::string TextOf(tarsk::Element* Element) const
	{
		return Element && Element->GetInstance() ? Narrow(static_cast<tarsk::TextInstance*>(Element->GetInstance())->text) : "<none>";
	}
	void GiveItems(INT Count)
	{
		for (INT i = 0; i < Count; ++i)
		{
			FScreenItem Item = MakeItem(10 + i, FScreenItem::ITEM_Plain, TEXT("Grenade"), i + 1);
			// Counted items show their count.
			Item.Category = 4;
			Screen.Items.AddItem(Item);
		}
	}
	// A main gun with its launcher on in slot 0, two rounds for it and a hand gun.
	void GiveLauncherGun()
	{
		FScreenItem Gun = MakeItem(0, FScreenItem::ITEM_MainGun, TEXT("MainGun"));
		Gun.ActiveAttachment = TEXT("Launcher");
		Gun.bLauncherActive = true;
		Screen.Items.AddItem(Gun);
		Screen.Items.AddItem(MakeItem(1, FScreenItem::ITEM_SecondaryAmmo, TEXT("Sticky"), 4));
		Screen.Items.AddItem(MakeItem(2, FScreenItem::ITEM_Weapon, TEXT("HandGun")));
		Screen.Items.AddItem(MakeItem(3, FScreenItem::ITEM_SecondaryAmmo, TEXT("Gas"), 2));
		Screen.Held = 0;
		Screen.SelectedAmmo = 3;
	}
};

TEST_F(QuickInventoryTest, TheBarShowsOnceHeldAndItsKeysReleaseSelectsTheHighlightedItem)
{
	GiveItems(3);
	Screen.Held = 0;
	Open();
	ASSERT_TRUE(Bar().IsShown());
	EXPECT_FALSE(Bar().Page->IsVisible()) << "up but unseen until held long enough";
	EXPECT_EQ(Hud.IgnoreCount, 1);
	Mission->Tick(0.1f);
	EXPECT_FALSE(Bar().Page->IsVisible());
	Mission->Tick(0.1f);
	EXPECT_TRUE(Bar().Page->IsVisible());
	EXPECT_TRUE(Bar().bSoundPlayed);
	EXPECT_EQ(FocusedSlot(), Slot("B_SlotItem0", 1));
	EXPECT_TRUE(Key(KeyA)) << "the strafe key moves the highlight";
	EXPECT_EQ(FocusedSlot(), Slot("B_SlotItem0", 2));
	EXPECT_EQ(TextOf(Bar().AmmoText), "2") << "a counted item shows its count";
	EXPECT_TRUE(Key(KeyQ, KA_Release));
	EXPECT_EQ(Screen.Selected, (std::vector<INT>{11}));
	EXPECT_FALSE(Bar().IsShown());
	EXPECT_TRUE(InGame()->IsPageOnTop("P_hud"));
	EXPECT_EQ(Hud.IgnoreCount, 0);
	EXPECT_EQ(InGame()->KeyHook, nullptr);
	// A second press while it is up closes it without a selection.
	Open();
	EXPECT_TRUE(Key(KeyQ));
	EXPECT_FALSE(Bar().IsShown());
	EXPECT_EQ(Screen.Selected.size(), 1u);
}

TEST_F(QuickInventoryTest, ATapTakesThePreviousItemOrSwitchesTheMainGunsAttachment)
{
	GiveItems(2);
	Screen.Held = 1;
	const struct { bool CanSwitch; INT Previous, Switches; } Cases[] = {{false, 1, 0}, {true, 1, 1}};
	for (const auto& C : Cases)
	{
		Screen.CanSwitch = C.CanSwitch;
		Open();
		Mission->Tick(0.1f);
		ASSERT_TRUE(Bar().IsShown());
		EXPECT_FALSE(Bar().Page->IsVisible());
		EXPECT_TRUE(Key(KeyQ, KA_Release));
		EXPECT_FALSE(Bar().IsShown());
		EXPECT_EQ(Screen.PreviousSelected, C.Previous);
		EXPECT_EQ(Screen.Switches, C.Switches);
		EXPECT_TRUE(Screen.Selected.empty()) << "a tap selects nothing of the bar";
		EXPECT_FALSE(Bar().bSoundPlayed);
	}
}

TEST_F(QuickInventoryTest, TheHighlightWrapsRoundTheRowAndOneItemHasNoLinks)
{
	GiveItems(3);
	Screen.Held = 0;
	Open();
	Hold();
	const struct { INT Direction, Slot; } Steps[] = {{0, 2}, {0, 3}, {0, 1}, {1, 3}, {1, 2}};
	for (const auto& S : Steps)
	{
		Bar().Navigate(S.Direction);
		EXPECT_EQ(FocusedSlot(), Slot("B_SlotItem0", S.Slot)) << S.Direction;
		EXPECT_EQ(Bar().ItemIndex, S.Slot - 1);
	}
	Bar().Navigate(2);
	EXPECT_EQ(Bar().ItemIndex, 1) << "up and down need a launcher";
	Key(KeyQ);
	Screen.Items.Empty();
	GiveItems(1);
	Open();
	for (tarsk::InteractiveElement* Neighbour : Bar().ItemButtons[0]->neighbours) EXPECT_EQ(Neighbour, nullptr);
	Bar().Navigate(0);
	EXPECT_EQ(Bar().ItemIndex, 0);
}

TEST_F(QuickInventoryTest, ALauncherGunsRoundsHaveTheirRowWhileThereTheOtherItemsWait)
{
	GiveLauncherGun();
	Open();
	Hold();
	ASSERT_EQ(Bar().Items.Num(), 2);
	ASSERT_EQ(Bar().Ammo.Num(), 2);
	EXPECT_TRUE(Bar().bAmmoHighlighted) << "the selected round is highlighted";
	EXPECT_EQ(FocusedSlot(), Slot("B_SlotAmmo0", 2));
	EXPECT_FALSE(Bar().ItemButtons[1]->IsEnabled()) << "the hand gun waits";
	EXPECT_TRUE(Bar().LauncherMarker->IsVisible());
	EXPECT_EQ(TextOf(Bar().AmmoText), "2");
	Bar().Navigate(0);
	EXPECT_EQ(FocusedSlot(), Slot("B_SlotAmmo0", 1));
	EXPECT_EQ(Bar().AmmoIndex, 0);
	// Up goes back to the gun: the items are free again.
	Bar().Navigate(2);
	EXPECT_FALSE(Bar().bAmmoHighlighted);
	EXPECT_EQ(FocusedSlot(), Slot("B_SlotItem0", 1));
	EXPECT_TRUE(Bar().ItemButtons[1]->IsEnabled());
	Bar().Navigate(3);
	EXPECT_EQ(FocusedSlot(), Slot("B_SlotAmmo0", 1)) << "down reaches the current round";
	EXPECT_TRUE(Key(KeyQ, KA_Release));
	EXPECT_EQ(Screen.Selected, (std::vector<INT>{1}));
}

TEST_F(QuickInventoryTest, ALauncherWithoutRoundsHasNoRoundToGoTo)
{
	FScreenItem Gun = MakeItem(0, FScreenItem::ITEM_MainGun, TEXT("MainGun"));
	Gun.bLauncherActive = true;
	Gun.Clip = 8;
	Gun.Total = 40;
	Screen.Items.AddItem(Gun);
	Screen.Held = 0;
	Open();
	ASSERT_TRUE(Bar().IsShown());
	EXPECT_EQ(Bar().AmmoIndex, -1);
	Bar().Navigate(3);
	EXPECT_FALSE(Bar().bAmmoHighlighted);
	EXPECT_EQ(TextOf(Bar().AmmoText), "8 / 40");
	for (tarsk::InteractiveElement* Button : Bar().AmmoButtons) EXPECT_FALSE(Button->IsVisible());
}

TEST_F(QuickInventoryTest, TheBarStaysShutWithoutItemsWithTooManyAndUnderThePausePage)
{
	Open();
	EXPECT_FALSE(Bar().IsShown()) << "no inventory";
	GiveItems(8);
	Open();
	EXPECT_FALSE(Bar().IsShown()) << "eight items have no slots";
	Screen.Items.Empty();
	GiveItems(2);
	InGame()->OnPauseRequest();
	Open();
	EXPECT_FALSE(Bar().IsShown()) << "the pause page is up";
	InGame()->OnPauseRequest();
	Open();
	EXPECT_TRUE(Bar().IsShown());
	// The organiser's key hides it.
	InGame()->HandleEvent(MENUEVENT_OrganiserKey, 0, 0);
	EXPECT_FALSE(Bar().IsShown());
	EXPECT_TRUE(InGame()->IsPageOnTop("P_Organiser"));
	EXPECT_EQ(Hud.IgnoreCount, 1);
}

} // namespace
} // namespace menustest
