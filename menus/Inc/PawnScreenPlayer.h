#pragma once
// The screens' player of the game: the player's controller, its mission manager
// and the inventory its pawn carries.
#include "menus/ScreenPlayer.h"

class CInGameMenusManager;
class UComputerAccessComponent;

// What an opened computer entry shows: an e-mail's texts, or the page of a picture or a music file.
FScreenDataView appComputerDataView(UComputerAccessComponent* Access);

class FPawnScreenPlayer : public FScreenPlayer
{
public:
	explicit FPawnScreenPlayer(CInGameMenusManager* InManager) : Manager(InManager) {}

	bool GetGoals(TArray<FScreenGoal>& Out) const override;
	bool GetNotes(TArray<FScreenNote>& Out) const override;
	bool GetDataEntries(TArray<FScreenDataEntry>& Out) const override;
	bool OpenDataEntry(INT Index, FScreenDataView& Out) override;
	void StopPlayerSounds() override;
	FString MapDisplayName(const FString& MapName) const override;
	INT GetAlarmCount() const override;
	bool GetItems(TArray<FScreenItem>& Out, INT& Held, INT& SelectedAmmo) const override;
	void SelectSlot(INT Slot) override;
	void SelectPreviousItem() override;
	bool SwitchMainGunAttachment() override;
	bool MapSharesItems() const override;
	bool IsCoopGame() const override;
	AE3DMapSystem* GetMapSystem() const override;
	AEPlayerController* GetMapViewer() const override;

	CInGameMenusManager* Manager;
};
