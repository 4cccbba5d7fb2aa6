/*
 * Plays the game's player behind the screens: queries copy the fields a test has filled into the
 * caller's out parameters, and requests leave a count or an index behind for the test to check.
 * Nothing done through one method alters what another answers, so a test changes the fields itself
 * between steps. MakeItem builds the inventory rows for Items.
 */
#pragma once
// A player for the organiser and the quick inventory: every answer is a field
// the test sets, every request is counted.
#include "menus/ScreenPlayer.h"

#include <vector>

namespace menustest {

struct FScreenPlayerDouble : FScreenPlayer
{
	bool HasMission = true;
	TArray<FScreenGoal> Goals;
	TArray<FScreenNote> Notes;
	TArray<FScreenDataEntry> Entries;
	// What each entry shows once opened; an entry past the end may not be shown.
	std::vector<FScreenDataView> Views;
	std::vector<INT> Opened;
	INT SoundStops = 0;
	INT Alarms = 0;
	bool HasInventory = true;
	TArray<FScreenItem> Items;
	INT Held = -1, SelectedAmmo = -1;
	std::vector<INT> Selected;
	INT PreviousSelected = 0;
	bool CanSwitch = false;
	INT Switches = 0;
	bool Shares = false, Coop = false;
	AE3DMapSystem* Map = nullptr;
	AEPlayerController* Viewer = nullptr;

	bool GetGoals(TArray<FScreenGoal>& Out) const override { Out = Goals; return HasMission; }
	bool GetNotes(TArray<FScreenNote>& Out) const override { Out = Notes; return HasMission; }
	bool GetDataEntries(TArray<FScreenDataEntry>& Out) const override { Out = Entries; return HasMission; }
	// The index is recorded before the range check, so a refused request shows in Opened as well;
	// Out is left untouched on a refusal.
	bool OpenDataEntry(INT Index, FScreenDataView& Out) override
	{
		Opened.push_back(Index);
		if (Index < 0 || Index >= static_cast<INT>(Views.size())) return false;
		Out = Views[Index];
		return true;
	}
	void StopPlayerSounds() override { ++SoundStops; }
	FString MapDisplayName(const FString& MapName) const override { return MapName; }
	INT GetAlarmCount() const override { return Alarms; }
	// The out values are filled in either case; false comes back for a player without an inventory
	// and for an empty item list.
	bool GetItems(TArray<FScreenItem>& Out, INT& OutHeld, INT& OutAmmo) const override
	{
		Out = Items;
		OutHeld = Held;
		OutAmmo = SelectedAmmo;
		return HasInventory && Items.Num() > 0;
	}
	void SelectSlot(INT Slot) override { Selected.push_back(Slot); }
	void SelectPreviousItem() override { ++PreviousSelected; }
	// Switches counts successful switches, not refused requests.
	bool SwitchMainGunAttachment() override
	{
		if (!CanSwitch) return false;
		++Switches;
		return true;
	}
	bool MapSharesItems() const override { return Shares; }
	bool IsCoopGame() const override { return Coop; }
	AE3DMapSystem* GetMapSystem() const override { return Map; }
	AEPlayerController* GetMapViewer() const override { return Viewer; }
};

inline FScreenItem MakeItem(INT Slot, FScreenItem::EKind Kind, const TCHAR* Key, INT Quantity = 1)
{
	FScreenItem Item;
	Item.Slot = Slot;
	Item.Kind = Kind;
	Item.Key = Key;
	Item.Quantity = Quantity;
	return Item;
}

} // namespace menustest
