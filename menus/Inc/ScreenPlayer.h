#pragma once
// What the organiser and the quick inventory read of their local player and
// ask of him: the mission's goals, notes and gathered data, the items he
// carries and the item in his hands. The game answers it for the player's
// controller; without one every list is empty and every request does nothing.
#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"

class AE3DMapSystem;
class AEPlayerController;

// A goal of the mission as the mission manager keeps it.
struct FScreenGoal
{
	// Where its text and its details are localised; a goal given as text has only its text.
	FString File, Section, Key, DetailKey;
	FString Text;
	// 0 primary, 1 secondary, 2 opportunity, 3 a fourth kind, 4 bonus (never listed).
	BYTE Type = 0;
	// 0 open, 1 completed, 2 failed.
	BYTE State = 0;
	INT Order = 0;
};

// A note: its stored text, and where it is localised (all empty for a note given as text).
struct FScreenNote
{
	FString Text, File, Section, Key;
};

// A data entry found on a computer: 1 an e-mail, 2 music, 3 a picture, any other a generic entry.
struct FScreenDataEntry
{
	INT Type = 0;
	FString MapName, From, Name;
};

// What an opened data entry shows.
struct FScreenDataView
{
	enum EKind { VIEW_None = 0, VIEW_Email, VIEW_Image, VIEW_Sound };
	EKind Kind = VIEW_None;
	FString From, To, Date, Subject, Body;
};

// An item of the player's inventory: the top item of one of its slots.
struct FScreenItem
{
	enum EKind { ITEM_Plain = 0, ITEM_Weapon, ITEM_MainGun, ITEM_SecondaryAmmo };
	// The slot it tops; what the player asks to select is named by it.
	INT Slot = 0;
	EKind Kind = ITEM_Plain;
	// The section of its texts in "Equipments".
	FString Key;
	// 1: the item is kept off the lists; 4: its quantity is shown.
	BYTE Category = 0;
	INT Quantity = 0;
	// A weapon's rounds in the clip and in all.
	INT Clip = 0, Total = 0;
	// A main gun's active attachment (its key, empty without) and whether it is the launcher.
	FString ActiveAttachment;
	bool bLauncherActive = false;
	// A main gun's two attachment slots, empty when a slot holds nothing.
	FString Attachments[2];
	bool bShareable = false;
};

class FScreenPlayer
{
public:
	virtual ~FScreenPlayer() = default;
	// In the mission manager's order; false without a controller or mission manager.
	virtual bool GetGoals(TArray<FScreenGoal>& Out) const = 0;
	virtual bool GetNotes(TArray<FScreenNote>& Out) const = 0;
	virtual bool GetDataEntries(TArray<FScreenDataEntry>& Out) const = 0;
	// Runs the entry's access operation for the player; false when the entry may not be
	// shown (or is not there), else what it shows.
	virtual bool OpenDataEntry(INT Index, FScreenDataView& Out) = 0;
	// Every sound the audio plays for the player stops (a music entry closing).
	virtual void StopPlayerSounds() = 0;
	// The level's map name as the player reads it: its localised name when the catalogue knows the map.
	virtual FString MapDisplayName(const FString& MapName) const = 0;
	virtual INT GetAlarmCount() const = 0;
	// The slots' top items in slot order, with the places among them of the item in the hands and of the
	// selected secondary ammunition (-1 for none); false without a pawn or an inventory with a slot.
	virtual bool GetItems(TArray<FScreenItem>& Out, INT& Held, INT& SelectedAmmo) const = 0;
	// The item that tops the slot goes into the hands (or becomes the selected ammunition).
	virtual void SelectSlot(INT Slot) = 0;
	virtual void SelectPreviousItem() = 0;
	// The main weapon is in the hands and its script switched its attachment.
	virtual bool SwitchMainGunAttachment() = 0;
	// The map lets the two players share items.
	virtual bool MapSharesItems() const = 0;
	virtual bool IsCoopGame() const = 0;
	// The 3D map of the player's level and the controller that looks at it; none without them.
	virtual AE3DMapSystem* GetMapSystem() const { return nullptr; }
	virtual AEPlayerController* GetMapViewer() const { return nullptr; }
};
