/*
 * Drives a bar of item buttons, with a second row of ammunition for a main gun whose launcher is
 * active, that appears while its key is held. Show(true) copies the player's items into Items and
 * Ammo, puts the page up unseen and takes the key hook; OnPageUpdate then counts the time and
 * reveals it. Keys and pointer both change the same state, ItemIndex, AmmoIndex, bAmmoHighlighted
 * and bLauncherActive, from which Refresh redraws. Letting go calls UseSelection, which acts on
 * the highlighted entry or, after a short tap, does a quick switch. It has to come before
 * Show(false), which empties the lists.
 */
#include "menus/QuickInventory.h"

#include "menus/ElementGeometry.h"
#include "menus/InGameMenusManager.h"
#include "menus/KeyActions.h"
#include "menus/MenuSoundListener.h"
#include "menus/Organiser.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/Engine/PackageVortan.h"
#include "ui/Geometry.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Input/InputKeys.h"
#include "engine/Input/TarskInteraction.h"

#include "core/System/Localization.h"

#include <string>

namespace
{
	// The focus moves of the UI library's neighbour links.
	enum { LINK_Up = 0, LINK_Down = 1, LINK_Left = 2, LINK_Right = 3 };

	FString QuickUpper(const FString& Text) { return FString(MenuUpperCase(std::u16string(*Text)).c_str()); }
	// The key in upper case serves as the section name, under which the entry "Name" is looked up.
	FString QuickItemName(const FString& Key) { return FString(Localize(*QuickUpper(Key), TEXT("Name"), TEXT("Equipments"))); }

	// N comes from the array itself, so the search can't run past it. A null Control gives -1 and
	// so never matches a slot that is null.
	template <INT N> INT QuickIndexOf(tarsk::InteractiveElement* const (&Buttons)[N], const tarsk::InteractiveElement* Control)
	{
		for (INT i = 0; Control && i < N; ++i)
			if (Buttons[i] == Control) return i;
		return -1;
	}

	// Pointer and id are written together to keep them in agreement; no neighbour means null and
	// id 0.
	void QuickLink(tarsk::InteractiveElement* Button, INT Direction, tarsk::InteractiveElement* To)
	{
		if (!Button) return;
		Button->neighbours[Direction] = To;
		Button->neighbourIds[Direction] = To ? To->nameId : 0;
	}

	// Slot i+1 lies left of slot i; the row wraps round when it has more than one slot.
	template <INT N> void QuickLinkRow(tarsk::InteractiveElement* const (&Buttons)[N], INT Count)
	{
		// With three slots, button 1 gets 0 on its right and 2 on its left; the wrap below then
		// joins button 2's left to 0 and button 0's right to 2. Count must not exceed N, which
		// both callers check first.
		for (INT i = 0; i < Count; ++i)
		{
			QuickLink(Buttons[i], LINK_Right, i > 0 ? Buttons[i - 1] : nullptr);
			QuickLink(Buttons[i], LINK_Left, i + 1 < Count ? Buttons[i + 1] : nullptr);
		}
		if (Count > 1)
		{
			QuickLink(Buttons[Count - 1], LINK_Left, Buttons[0]);
			QuickLink(Buttons[0], LINK_Right, Buttons[Count - 1]);
		}
	}
}

// A main gun with an attachment has an icon for the pair: key "Gun" with "Scope" gives
// "icon_gun_scope", and without one "icon_gun". SetupSlotButton hashes the result to find the
// resource, so its spelling matters.
FString appQuickInventoryIconName(const FScreenItem& Item)
{
	const FString Name = Item.Kind == FScreenItem::ITEM_MainGun && Item.ActiveAttachment.Len()
	    ? FString::Printf(TEXT("icon_%s_%s"), *Item.Key, *Item.ActiveAttachment)
	    : FString::Printf(TEXT("icon_%s"), *Item.Key);
	return ToLowerCase(Name);
}

CQuickInventory::~CQuickInventory()
{
	if (Page) DetachListeners(Page);
	if (Manager && Manager->KeyHook == this) Manager->KeyHook = nullptr;
}

bool CQuickInventory::FindControls()
{
	// The cast gives null when the definition found is not a page, and the bar then stays
	// unavailable.
	Page = dynamic_cast<tarsk::Page*>(Package->FindDefinitionById(tarsk::NameCrc("P_QuickInventory_pc")));
	if (!Page) return false;
	NameText = FindChild(Page, "L_SelectedItemName");
	AmmoText = FindChild(Page, "L_SelectedItemAmmo");
	LauncherMarker = FindChild(Page, "A_Rifle_Selected");
	INT Found = 0;
	// One loop fills both rows, each numbered from 1: i = QUICKINV_ItemSlots is the first
	// ammunition slot, B_SlotAmmo01. A missing button leaves Found short, which makes Init fail.
	for (INT i = 0; i < QUICKINV_ItemSlots + QUICKINV_AmmoSlots; ++i)
	{
		const bool bItem = i < QUICKINV_ItemSlots;
		const std::string Name = bItem ? "B_SlotItem0" + std::to_string(i + 1) : "B_SlotAmmo0" + std::to_string(i - QUICKINV_ItemSlots + 1);
		tarsk::Element* Child = FindChild(Page, Name.c_str());
		tarsk::InteractiveElement* Button = Child ? Child->AsInteractive() : nullptr;
		if (!Button) continue;
		// The bar moves the focus itself.
		Button->SetDefault(false);
		(bItem ? ItemButtons[i] : AmmoButtons[i - QUICKINV_ItemSlots]) = Button;
		++Found;
	}
	return NameText && AmmoText && LauncherMarker && Found == QUICKINV_ItemSlots + QUICKINV_AmmoSlots;
}

bool CQuickInventory::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	Package = InPackage;
	if (!Package || !Manager) return false;
	ShareIcon = Package->FindResourceById(tarsk::NameCrc("QI_share_icon"));
	if (!FindControls())
	{
		// A null Page is what the other methods test, so a half-found bar stays out of use.
		Page = nullptr;
		return false;
	}
	tarsk::Point At;
	// The first slot serves as the cursor's place for the first opening; OnPageClosed later
	// replaces it with where the pointer was left.
	if (GetElementPosition(ItemButtons[0], At))
	{
		SavedCursorX = At.x;
		SavedCursorY = At.y;
	}
	AttachPageHandlers(Page, EventHandle, Manager->SoundListener);
	PageListenerHandle->AddRef();
	Page->AddListener(PageListenerHandle);
	for (tarsk::InteractiveElement* Button : ItemButtons) Button->SetVisible(false);
	for (tarsk::InteractiveElement* Button : AmmoButtons) Button->SetVisible(false);
	LauncherMarker->SetVisible(false);
	bInitialised = true;
	return true;
}

void CQuickInventory::Reset()
{
	// Closing comes first, while Page and Manager are still there to hand the input back to the
	// player. The listeners are likewise detached before Page is cleared.
	if (IsShown()) Show(false);
	ClearLists();
	if (Page) DetachListeners(Page);
	if (Manager && Manager->KeyHook == this) Manager->KeyHook = nullptr;
	Page = nullptr;
	Package = nullptr;
	ShareIcon = nullptr;
	NameText = AmmoText = LauncherMarker = nullptr;
	for (tarsk::InteractiveElement*& Button : ItemButtons) Button = nullptr;
	for (tarsk::InteractiveElement*& Button : AmmoButtons) Button = nullptr;
	bActivated = bSoundPlayed = bInitialised = false;
	ShownTime = 0.0f;
}

// Being on top is what counts, visible or not: the bar is "shown" during the delay too, but not
// while another page lies over it.
bool CQuickInventory::IsShown() const { return Page && Manager && Manager->IsTopPage(Page); }

void CQuickInventory::ClearLists()
{
	Items.Empty();
	Ammo.Empty();
	ItemIndex = AmmoIndex = -1;
	bLauncherActive = bAmmoHighlighted = false;
}

// The pointer leads into Items or Ammo and is good only until ClearLists or BuildLists changes
// them.
const FScreenItem* CQuickInventory::Highlighted() const
{
	if (bAmmoHighlighted) return AmmoIndex >= 0 && AmmoIndex < Ammo.Num() ? &Ammo(AmmoIndex) : nullptr;
	return ItemIndex >= 0 && ItemIndex < Items.Num() ? &Items(ItemIndex) : nullptr;
}

tarsk::InteractiveElement* CQuickInventory::Focused() const { return Page ? Page->GetFocused() : nullptr; }

void CQuickInventory::Focus(tarsk::InteractiveElement* Control)
{
	if (!Page || !Control) return;
	// Refresh may have disabled this button while the ammunition row was in use.
	Control->SetEnabled(true);
	SetFocusedControl(Page, Control, true);
}

// Returns false when nothing changes, because the bar is already in the wanted state or there is
// nothing to lay out.
bool CQuickInventory::Show(bool bShow)
{
	if (!Page || !Manager) return false;
	if (bShow)
	{
		if (IsShown()) return false;
		Page->FocusFirstInteractive();
		ClearLists();
		// Leaves before the player's input is blocked or the hook taken, so a failed opening has
		// nothing to undo there.
		if (!BuildLists()) return false;
		Refresh();
		if (Manager->Hud.Player) Manager->Hud.Player->SetIgnoringInput(true);
		bSoundPlayed = false;
		Manager->ShowPage(Page, true, false, MENU_LAYER_Pages);
		// Up but unseen until it has been held long enough.
		Page->SetVisible(false, false);
		Manager->KeyHook = this;
		return true;
	}
	if (!IsShown()) return false;
	ClearLists();
	if (Manager->Hud.Player) Manager->Hud.Player->SetIgnoringInput(false);
	// The closing sound answers the opening one, which OnPageUpdate plays on revealing the bar. A
	// tap that never revealed it stays silent.
	if (bSoundPlayed && Manager->Interaction) Manager->PlayInterfaceSound(Manager->Interaction->BackSound);
	bSoundPlayed = false;
	Manager->ShowPage(Page, false, false, MENU_LAYER_Pages);
	bActivated = false;
	if (Manager->KeyHook == this) Manager->KeyHook = nullptr;
	return true;
}

// Splits the player's single list into the two rows and turns Held and SelectedAmmo, which count
// in the single list, into row positions. For item, category 1, ammunition, item with Held = 3 and
// SelectedAmmo = 2, the results are ItemIndex = 1 and AmmoIndex = 0. If the held entry is of
// category 1, ItemIndex stays -1.
bool CQuickInventory::BuildLists()
{
	TArray<FScreenItem> All;
	INT Held = -1, SelectedAmmo = -1;
	if (!Player || !Player->GetItems(All, Held, SelectedAmmo) || All.Num() == 0) return false;
	ClearLists();
	for (INT i = 0; i < All.Num(); ++i)
	{
		const FScreenItem& Item = All(i);
		if (Item.Category == 1) continue;
		TArray<FScreenItem>& Into = Item.Kind == FScreenItem::ITEM_SecondaryAmmo ? Ammo : Items;
		if (i == Held && &Into == &Items) ItemIndex = Items.Num();
		if (i == SelectedAmmo && &Into == &Ammo) AmmoIndex = Ammo.Num();
		Into.AddItem(Item);
	}
	if (const FScreenItem* Item = ItemIndex >= 0 ? &Items(ItemIndex) : nullptr) bLauncherActive = Item->Kind == FScreenItem::ITEM_MainGun && Item->bLauncherActive;
	// Decided before AmmoIndex falls back to 0 further down, so the bar opens in the ammunition
	// row only for a round that was really selected.
	bAmmoHighlighted = bLauncherActive && AmmoIndex >= 0;
	if (bAmmoHighlighted) Focus(AmmoButtons[AmmoIndex < QUICKINV_AmmoSlots ? AmmoIndex : 0]);
	else if (ItemIndex >= 0 && ItemIndex < QUICKINV_ItemSlots) Focus(ItemButtons[ItemIndex]);
	// A first ammunition is there to go to, even when none is selected; an empty row has none.
	if (AmmoIndex < 0 && Ammo.Num() > 0) AmmoIndex = 0;
	return LayoutItemButtons();
}

// Vertical becomes the neighbour both above and below: null for an item, the gun for a round. The
// links to the left are left to QuickLinkRow, which the callers run afterwards.
void CQuickInventory::SetupSlotButton(tarsk::InteractiveElement* Button, tarsk::InteractiveElement* Right, tarsk::InteractiveElement* Vertical, const FScreenItem& Item)
{
	if (!Button) return;
	tarsk::Area* Look = AreaShownBy(Button);
	if (Look && Package)
		SetImageMaterial(FindChild(Look, "I_ItemImage"), Package->FindResourceById(tarsk::NameCrc(appToAnsi(*appQuickInventoryIconName(Item)))));
	QuickLink(Button, LINK_Right, Right);
	QuickLink(Button, LINK_Up, Vertical);
	QuickLink(Button, LINK_Down, Vertical);
	Button->SetVisible(true);
	// The share mark shows only on what the partner may be handed.
	const bool bShared = Player && Player->MapSharesItems() && Item.bShareable && ShareIcon;
	if (tarsk::Element* Share = Look ? FindChild(Look, "I_share") : nullptr)
	{
		SetImageMaterial(Share, bShared ? ShareIcon : nullptr);
		Share->SetVisible(bShared);
	}
}

bool CQuickInventory::LayoutItemButtons()
{
	// Hiding all of them first keeps slots beyond the current count out of sight.
	for (tarsk::InteractiveElement* Button : ItemButtons)
		if (Button) Button->SetVisible(false);
	// More items than slots counts as failure, and through BuildLists it keeps the bar from
	// opening.
	if (Items.Num() == 0 || Items.Num() > QUICKINV_ItemSlots) return false;
	for (INT i = 0; i < Items.Num(); ++i) SetupSlotButton(ItemButtons[i], i > 0 ? ItemButtons[i - 1] : nullptr, nullptr, Items(i));
	QuickLinkRow(ItemButtons, Items.Num());
	return true;
}

// Draws the second row only while the launcher of the gun at ItemIndex is active, and otherwise
// leaves it hidden. ItemIndex and bLauncherActive must therefore be up to date before Refresh
// calls this.
bool CQuickInventory::LayoutAmmoButtons()
{
	for (tarsk::InteractiveElement* Button : AmmoButtons)
		if (Button) Button->SetVisible(false);
	if (LauncherMarker) LauncherMarker->SetVisible(false);
	if (ItemIndex < 0 || ItemIndex >= QUICKINV_ItemSlots || Ammo.Num() == 0 || Ammo.Num() > QUICKINV_AmmoSlots || !bLauncherActive) return false;
	tarsk::InteractiveElement* Gun = ItemButtons[ItemIndex];
	for (INT j = 0; j < Ammo.Num(); ++j) SetupSlotButton(AmmoButtons[j], j > 0 ? AmmoButtons[j - 1] : nullptr, Gun, Ammo(j));
	QuickLinkRow(AmmoButtons, Ammo.Num());
	tarsk::InteractiveElement* Current = AmmoIndex >= 0 && AmmoIndex < Ammo.Num() ? AmmoButtons[AmmoIndex] : nullptr;
	// Up and down both lead from the gun to the current round, and each round leads back to the
	// gun, so either key switches rows.
	QuickLink(Gun, LINK_Up, Current);
	QuickLink(Gun, LINK_Down, Current);
	return true;
}

bool CQuickInventory::Refresh()
{
	const FScreenItem* Item = Highlighted();
	if (!Page || !Item || ItemIndex < 0 || !Player) return false;
	const bool bGunWithLauncher = Item->Kind == FScreenItem::ITEM_MainGun && Item->bLauncherActive;
	// LayoutAmmoButtons has to stand first, since it must run for its drawing even when the second
	// test is false. With the gun itself highlighted the rounds are drawn but bAmmoRow is false;
	// with a round highlighted it is true, and the marker appears.
	const bool bAmmoRow = LayoutAmmoButtons() && !bGunWithLauncher;
	if (bAmmoRow && LauncherMarker) LauncherMarker->SetVisible(true);
	// In the ammunition row the other items wait; the gun the rounds go into keeps its state.
	for (INT i = 1; i < Items.Num() && i < QUICKINV_ItemSlots; ++i)
	{
		const bool bLauncherGun = Items(i).Kind == FScreenItem::ITEM_MainGun && Items(i).bLauncherActive;
		if (!bAmmoRow) ItemButtons[i]->SetEnabled(true);
		else if (!bLauncherGun) ItemButtons[i]->SetEnabled(false);
	}
	FString Name = QuickItemName(Item->Key);
	if (Item->Kind == FScreenItem::ITEM_MainGun && Item->ActiveAttachment.Len()) Name += FString(TEXT(" ")) + QuickItemName(Item->ActiveAttachment);
	SetElementText(NameText, MenuUpperCase(std::u16string(*Name)));
	FString Count;
	// A clip of 20 and a total of 90 read "20 / 90". If either is negative, the quantity is shown
	// for category 4, and otherwise the text stays empty.
	if ((Item->Kind == FScreenItem::ITEM_Weapon || Item->Kind == FScreenItem::ITEM_MainGun) && Item->Clip >= 0 && Item->Total >= 0)
		Count = FString::Printf(TEXT("%i / %i"), Item->Clip, Item->Total);
	else if (Item->Category == 4 || Item->Kind == FScreenItem::ITEM_SecondaryAmmo)
		Count = FString::Printf(TEXT("%i"), Item->Quantity);
	SetElementText(AmmoText, MenuUpperCase(std::u16string(*Count)));
	return true;
}

// Directions 0 and 1 move along the row, 2 and 3 change rows. The index and the focus are moved
// separately, so the links made by QuickLinkRow must wrap just as the index does.
void CQuickInventory::Navigate(INT Direction)
{
	if (!Manager || !Manager->GetPlayerController() || Items.Num() == 0) return;
	tarsk::InteractiveElement* From = Focused();
	const bool bInAmmoRow = QuickIndexOf(AmmoButtons, From) >= 0;
	if (Direction == 0 || Direction == 1)
	{
		INT& Index = bInAmmoRow ? AmmoIndex : ItemIndex;
		const INT Count = bInAmmoRow ? Ammo.Num() : Items.Num();
		if (Count == 0) return;
		// Direction 0 raises the index, which is a step to the left on screen. In a row of three,
		// 2 goes on to 0, and direction 1 takes 0 back to 2. An ItemIndex of -1 lands on the first
		// or the last slot.
		Index = Direction == 0 ? (Index + 1 >= Count ? 0 : Index + 1) : (Index - 1 < 0 ? Count - 1 : Index - 1);
		bAmmoHighlighted = bInAmmoRow;
		// Follows the new item before Refresh, which uses it to decide whether an ammunition row
		// is drawn.
		if (!bInAmmoRow) bLauncherActive = Items(ItemIndex).Kind == FScreenItem::ITEM_MainGun && Items(ItemIndex).bLauncherActive;
		if (From && Page)
		{
			tarsk::InteractiveElement* To = From->Navigate(Direction == 0 ? LINK_Left : LINK_Right);
			if (To && To != From) Page->SetFocus(To);
		}
	}
	else if (Direction == 2 || Direction == 3)
	{
		if (!bLauncherActive) return;
		tarsk::InteractiveElement* Start = nullptr;
		// Leaving starts at the focused round and entering at the gun. ItemIndex doesn't change in
		// either case, so coming back highlights the same gun.
		if (bInAmmoRow)
		{
			bAmmoHighlighted = false;
			Start = From;
		}
		else if (Ammo.Num() > 0)
		{
			bAmmoHighlighted = true;
			Start = ItemIndex >= 0 && ItemIndex < QUICKINV_ItemSlots ? ItemButtons[ItemIndex] : nullptr;
		}
		if (Start && Page)
		{
			tarsk::InteractiveElement* To = Start->Navigate(Direction == 2 ? LINK_Up : LINK_Down);
			if (To && To != Start) Page->SetFocus(To);
		}
	}
	Refresh();
	if (Manager->Interaction) Manager->PlayInterfaceSound(Manager->Interaction->FocusSound);
}

// The pointer's counterpart to Navigate. A button whose index lies beyond its list is refused and
// changes nothing.
bool CQuickInventory::SelectButton(tarsk::InteractiveElement* Control)
{
	const INT Item = QuickIndexOf(ItemButtons, Control), Round = QuickIndexOf(AmmoButtons, Control);
	if (Item >= 0 && Item < Items.Num())
	{
		ItemIndex = Item;
		bAmmoHighlighted = false;
		bLauncherActive = Items(Item).Kind == FScreenItem::ITEM_MainGun && Items(Item).bLauncherActive;
	}
	else if (Round >= 0 && Round < Ammo.Num())
	{
		AmmoIndex = Round;
		bAmmoHighlighted = true;
	}
	else
		return false;
	Focus(Control);
	Refresh();
	if (Manager && Manager->Interaction) Manager->PlayInterfaceSound(Manager->Interaction->FocusSound);
	return true;
}

void CQuickInventory::UseSelection()
{
	const FScreenItem* Item = Highlighted();
	if (!Player || !Item) return;
	// ShownTime runs from the opening of the page, so this tells a hold from a tap. For a hold,
	// the highlighted entry's slot is selected, be it an item or a round.
	if (ShownTime > QUICKINV_ShowDelay)
	{
		Player->SelectSlot(Item->Slot);
		return;
	}
	// A tap: the main gun switches its attachment when it can, else the item before comes back.
	if (Player->SwitchMainGunAttachment()) return;
	Player->SelectPreviousItem();
}

bool CQuickInventory::OnHookedKey(INT Key, INT Action, FLOAT Delta)
{
	(void)Delta;
	if (!Manager || !IsShown()) return false;
	const TCHAR* Binding = appKeyBinding(*Manager, Key);
	bool bHandled = false;
	// Release uses the selection and closes, in that order, because closing empties the lists. A
	// press while the bar is up closes it without using anything; other actions of this key are
	// just swallowed.
	if (IsKeyAction(Binding, TEXT("QuickInventory")))
	{
		if (Action == KA_Release) UseSelection();
		if (Action == KA_Press || Action == KA_Release) Show(false);
		bHandled = true;
	}
	else if (Action == KA_Press)
	{
		const EMenuDirection Direction = appKeyDirection(Binding, Key);
		if (Direction != DIR_None)
		{
			// The enum value is passed on as a plain number, so its order must match the 0 to 3
			// that Navigate expects.
			Navigate(Direction);
			bHandled = true;
		}
	}
	// Written for both outcomes: a key the bar doesn't handle clears the flag.
	Manager->bInputConsumed = bHandled;
	return bHandled;
}

bool CQuickInventory::OnKeyDown(tarsk::InteractiveElement* Control, int Key)
{
	(void)Control;
	(void)Key;
	// The keys come through the hook with their bindings; the buttons' own handling stays off.
	return true;
}

bool CQuickInventory::OnMouseDown(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event)
{
	(void)Event;
	// The pointer has nothing to point at before the bar shows.
	const bool bHandled = bActivated && SelectButton(Control);
	if (Manager) Manager->bInputConsumed = bHandled;
	return bHandled;
}

// Moving onto a button highlights it just as pressing does, so a selection needs no click first.
bool CQuickInventory::OnMouseEnter(tarsk::InteractiveElement* Control)
{
	const bool bHandled = bActivated && SelectButton(Control);
	if (Manager) Manager->bInputConsumed = bHandled;
	return bHandled;
}

bool CQuickInventory::OnMouseUp(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event)
{
	(void)Control;
	(void)Event;
	if (!bActivated) return true;
	// Uses whatever is highlighted, not the control the button was released over.
	UseSelection();
	Show(false);
	if (Manager) Manager->bInputConsumed = true;
	return true;
}

bool CQuickInventory::OnPageOpened(tarsk::Page* Opened)
{
	if (!Page || Opened != Page || !Manager) return false;
	ShownTime = 0.0f;
	Manager->SetCursorPosition(SavedCursorX, SavedCursorY);
	return false;
}

bool CQuickInventory::OnPageClosed(tarsk::Page* Closed)
{
	if (!Page || Closed != Page || !Manager) return false;
	// OnHookedKey and OnMouseUp call UseSelection before closing, while the time is still there to
	// be read.
	ShownTime = 0.0f;
	if (Manager->Interaction)
	{
		SavedCursorX = Manager->Interaction->CursorX;
		SavedCursorY = Manager->Interaction->CursorY;
	}
	// After a tap the page is still hidden by Show. This restores it, and the next Show hides it
	// anew.
	Page->SetVisible(true, false);
	return false;
}

bool CQuickInventory::OnPageUpdate(tarsk::Page* Updated, float Seconds)
{
	if (!Page || Updated != Page || !Manager) return false;
	ShownTime += Seconds;
	// The visibility test lets this run once per opening. With a delay of 0.25 and updates of 0.1
	// seconds, the third one reveals the bar, and bActivated lets the pointer work from then on.
	if (ShownTime >= QUICKINV_ShowDelay && !Page->IsVisible())
	{
		Page->SetVisible(true, false);
		Manager->AttachCursor(Page);
		bActivated = true;
		if (!bSoundPlayed)
		{
			bSoundPlayed = true;
			if (Manager->Interaction) Manager->PlayInterfaceSound(Manager->Interaction->ActivateSound);
		}
	}
	return false;
}
