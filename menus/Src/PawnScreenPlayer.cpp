/*
 * Hands the in-game screens their view of the player's mission, inventory and map, copying engine
 * objects into plain screen structs. Mission and inventory calls start again from Manager each
 * time and walk to the controller, its pawn and the object needed, so no engine pointer is kept
 * between calls and a missing link gives an empty or false answer. The screens first fill a list,
 * then act on one of its rows through OpenDataEntry or SelectSlot, which check the index against
 * the current state.
 */
#include "menus/PawnScreenPlayer.h"

#include "menus/E3DMapSystem.h"
#include "menus/InGameMenusManager.h"

#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Inventory/EInventoryItem.h"
#include "gameplay/Inventory/ELauncherAttach.h"
#include "gameplay/Inventory/EMainGun.h"
#include "gameplay/Inventory/ESecondaryAmmo.h"
#include "gameplay/Inventory/EWeapon.h"
#include "gameplay/Inventory/EWeaponAttachment.h"
#include "gameplay/Objects/ComputerAccess.h"
#include "gameplay/Rules/EMissionManager.h"
#include "gameplay/Rules/TesseraLevelInfo.h"
#include "game/Pawns/EPlayerController.h"

#include "engine/Audio/AudioSubsystem.h"
#include "engine/Client/PlayerInterfaces.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"
#include "engine/Level/Controller.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"

#include "core/Object/UnClass.h"
#include "core/System/Localization.h"

namespace
{
	// Null both without a manager and when the manager's controller is not an AController, so
	// callers need only one check.
	AController* ScreenControllerOf(const CMenusManager* Manager) { return dynamic_cast<AController*>(Manager ? Manager->GetPlayerController() : nullptr); }

	UEMissionManager* ScreenMissionOf(const CMenusManager* Manager)
	{
		AController* Controller = ScreenControllerOf(Manager);
		return Controller ? appMissionManagerOf(Controller) : nullptr;
	}

	// The inventory is reached through the pawn, so a controller that currently has no pawn yields
	// null just as a missing controller does.
	UEInventory* ScreenInventoryOf(const CMenusManager* Manager)
	{
		AController* Controller = ScreenControllerOf(Manager);
		return Controller && Controller->Pawn ? appInventoryOf(Controller->Pawn, 0) : nullptr;
	}

	FString AttachmentKey(const AEWeaponAttachment* Attachment) { return Attachment ? Attachment->AttachName : FString(); }

	// The slot's top item as the screens list it.
	FScreenItem Describe(INT Slot, AEInventoryItem* Item)
	{
		// Item must not be null, because it is read at once; GetItems skips empty slots before
		// calling this.
		FScreenItem Out;
		Out.Slot = Slot;
		Out.Key = Item->ItemName;
		Out.Quantity = Item->Quantity;
		Out.bShareable = (Item->ItemFlags & IIF_Shareable) != 0;
		// The tests run from ammunition to weapon, and the main gun is tested inside the weapon
		// branch. A main gun therefore gets its Clip and Total from GetAmmo like any other weapon,
		// and then has its Kind overwritten.
		if (Cast<AESecondaryAmmo>(Item))
			Out.Kind = FScreenItem::ITEM_SecondaryAmmo;
		else if (AEWeapon* Weapon = Cast<AEWeapon>(Item))
		{
			Out.Kind = FScreenItem::ITEM_Weapon;
			Weapon->GetAmmo(Out.Clip, Out.Total);
			if (AEMainGun* Gun = Cast<AEMainGun>(Weapon))
			{
				Out.Kind = FScreenItem::ITEM_MainGun;
				Out.ActiveAttachment = AttachmentKey(Gun->ActiveAttachment);
				// The first test matters when the gun has neither an active attachment nor a
				// launcher: two null pointers would compare equal and report an active launcher.
				Out.bLauncherActive = Gun->ActiveAttachment && Gun->ActiveAttachment == Gun->Launcher;
				// Index 0 is the attachment in use and index 1 the other one; an empty place gives
				// an empty key.
				Out.Attachments[0] = AttachmentKey(Gun->ActiveAttachment);
				Out.Attachments[1] = AttachmentKey(Gun->OtherAttachment);
			}
		}
		else
			// What is neither weapon nor ammunition is counted.
			Out.Category = 4;
		return Out;
	}
}

// False means there is no mission at all, while true with an empty Out means a mission without
// goals. Out is emptied first, so a reused array never keeps old rows.
bool FPawnScreenPlayer::GetGoals(TArray<FScreenGoal>& Out) const
{
	Out.Empty();
	const UEMissionManager* Mission = ScreenMissionOf(Manager);
	if (!Mission) return false;
	for (const FMissionGoal& Goal : Mission->Goals)
	{
		FScreenGoal G;
		// A goal from the script names its file, section and key; one of the built-in mission carries its line.
		G.File = Goal.Text1;
		G.Section = Goal.Text2;
		G.Key = Goal.Text3;
		G.DetailKey = Goal.Text4;
		G.Text = Goal.Text1;
		G.Type = Goal.Category;
		G.State = Goal.State;
		G.Order = Goal.Value2;
		Out.AddItem(G);
	}
	return true;
}

bool FPawnScreenPlayer::GetNotes(TArray<FScreenNote>& Out) const
{
	Out.Empty();
	const UEMissionManager* Mission = ScreenMissionOf(Manager);
	if (!Mission) return false;
	for (const FMissionNote& Note : Mission->Notes)
	{
		FScreenNote N;
		N.Text = Note.Text;
		N.File = Note.File;
		N.Section = Note.Section;
		N.Key = Note.Key;
		Out.AddItem(N);
	}
	return true;
}

// Entries are copied one for one and in order, with none skipped, so a row's position in Out is
// the index OpenDataEntry expects. Filtering or sorting here would make rows open the wrong entry.
bool FPawnScreenPlayer::GetDataEntries(TArray<FScreenDataEntry>& Out) const
{
	Out.Empty();
	const UEMissionManager* Mission = ScreenMissionOf(Manager);
	if (!Mission) return false;
	for (const FMissionData& Data : Mission->DataEntries)
	{
		FScreenDataEntry E;
		E.Type = Data.Kind;
		E.MapName = Data.MapName;
		E.From = Data.Name;
		E.Name = Data.Text;
		Out.AddItem(E);
	}
	return true;
}

bool FPawnScreenPlayer::OpenDataEntry(INT Index, FScreenDataView& Out)
{
	// Out is reset before any check, so a failed call leaves a default view and not the one shown
	// before.
	Out = FScreenDataView();
	UEMissionManager* Mission = ScreenMissionOf(Manager);
	AController* Controller = ScreenControllerOf(Manager);
	// The row's entry is looked up again: the list may have changed since it was filled.
	if (!Mission || !Controller || Index < 0 || Index >= Mission->DataEntries.Num()) return false;
	// An entry whose object is not a computer access component can be listed but not opened. Open
	// runs before the view is built, and its refusal makes the whole call fail.
	UComputerAccessComponent* Access = Cast<UComputerAccessComponent>(Mission->DataEntries(Index).Object);
	if (!Access || !Access->Open(Controller)) return false;
	Out = appComputerDataView(Access);
	return true;
}

// Only an email carries text into the view; images and music set just the Kind. A component of
// another class leaves the view at its defaults.
FScreenDataView appComputerDataView(UComputerAccessComponent* Access)
{
	FScreenDataView Out;
	if (UComputerEmail* Mail = Cast<UComputerEmail>(Access))
	{
		Out.Kind = FScreenDataView::VIEW_Email;
		Out.From = Mail->From;
		Out.To = Mail->To;
		Out.Date = Mail->Date;
		Out.Subject = Mail->Subject;
		Out.Body = Mail->Body;
	}
	else if (Cast<UComputerImage>(Access))
		Out.Kind = FScreenDataView::VIEW_Image;
	else if (Cast<UComputerMusic>(Access))
		Out.Kind = FScreenDataView::VIEW_Sound;
	return Out;
}

void FPawnScreenPlayer::StopPlayerSounds()
{
	UAudioSubsystem* Audio = Manager ? Manager->GetAudio() : nullptr;
	AController* Controller = ScreenControllerOf(Manager);
	if (Audio && Controller) Audio->StopAllSoundsActor(Controller, 0, 0, 0.0f, 0);
}

// Falls back to the raw map name when the start map list does not know it, so the caller still has
// something to print. The display name comes from the map's own localization file.
FString FPawnScreenPlayer::MapDisplayName(const FString& MapName) const
{
	const FStartMap* Map = MapName.Len() ? appStartMapList().FindByName(*MapName) : nullptr;
	if (!Map) return MapName;
	return FString(Localize(TEXT("General"), TEXT("MapName"), *Map->GetMapLocalizationFile(1)));
}

// Zero also stands for having no mission, so callers cannot tell that apart from a mission without
// alarms.
INT FPawnScreenPlayer::GetAlarmCount() const
{
	const UEMissionManager* Mission = ScreenMissionOf(Manager);
	return Mission ? Mission->GetStatCount(MISSION_STAT_ALARM) : 0;
}

// Held and SelectedAmmo are positions in Out, not slot numbers, and stay -1 when nothing matches.
// With slot 0 empty and the hand item on top of slot 1, Held is 0 while Out(0).Slot is 1. An
// inventory whose slots are all empty still returns true.
bool FPawnScreenPlayer::GetItems(TArray<FScreenItem>& Out, INT& Held, INT& SelectedAmmo) const
{
	Out.Empty();
	Held = SelectedAmmo = -1;
	UEInventory* Inventory = ScreenInventoryOf(Manager);
	if (!Inventory || Inventory->Slots.Num() == 0) return false;
	for (INT i = 0; i < Inventory->Slots.Num(); ++i)
	{
		const FInventorySlot& Slot = Inventory->Slots(i);
		// The last item of a slot is its top one, the same choice SelectSlot makes, so the item
		// listed is the item selected.
		AEInventoryItem* Top = Slot.Items.Num() ? Slot.Items(Slot.Items.Num() - 1) : nullptr;
		if (!Top) continue;
		// Out.Num() is read before AddItem, when it equals the index this item is about to get.
		if (Top == Inventory->HandItem) Held = Out.Num();
		if (Top == Inventory->SecondaryItem) SelectedAmmo = Out.Num();
		Out.AddItem(Describe(i, Top));
	}
	return true;
}

// Slot is the inventory's slot number, as stored in FScreenItem::Slot, and not the row in the list
// from GetItems.
void FPawnScreenPlayer::SelectSlot(INT Slot)
{
	UEInventory* Inventory = ScreenInventoryOf(Manager);
	// The slot is looked up again: the inventory may have changed while the bar was up.
	if (!Inventory || Slot < 0 || Slot >= Inventory->Slots.Num()) return;
	const FInventorySlot& Found = Inventory->Slots(Slot);
	if (Found.Items.Num()) Inventory->SelectItem(Found.Items(Found.Items.Num() - 1));
}

void FPawnScreenPlayer::SelectPreviousItem()
{
	if (UEInventory* Inventory = ScreenInventoryOf(Manager)) Inventory->SelectPrevious();
}

// Returns true only when a swap was carried out: the hand must hold a main gun, and both
// attachment places must be filled.
bool FPawnScreenPlayer::SwitchMainGunAttachment()
{
	UEInventory* Inventory = ScreenInventoryOf(Manager);
	AEMainGun* Gun = Inventory ? Cast<AEMainGun>(Inventory->HandItem) : nullptr;
	if (!Gun || !Gun->ActiveAttachment || !Gun->OtherAttachment) return false;
	Gun->SwapAttachments();
	return true;
}

// Answers for the map and not for the session: IsCoopGame looks at the player's coop kind instead,
// so the two can differ.
bool FPawnScreenPlayer::MapSharesItems() const
{
	AController* Controller = ScreenControllerOf(Manager);
	return Controller && Controller->LevelInfo && Controller->LevelInfo->IsCoopMap();
}

bool FPawnScreenPlayer::IsCoopGame() const { return Manager && Manager->Hud.Player && Manager->Hud.Player->GetCoopKind() != FHudPlayer::COOP_Solo; }

AEPlayerController* FPawnScreenPlayer::GetMapViewer() const { return Manager ? Manager->GetGamePlayer() : nullptr; }

// Null when there is no viewer, when the level info is of another class, or when its MapSystem is
// not an AE3DMapSystem, so callers must check the result.
AE3DMapSystem* FPawnScreenPlayer::GetMapSystem() const
{
	AEPlayerController* Viewer = GetMapViewer();
	ATesseraLevelInfo* Info = Viewer ? Cast<ATesseraLevelInfo>(Viewer->LevelInfo) : nullptr;
	return Info ? Cast<AE3DMapSystem>(Info->MapSystem) : nullptr;
}
