#pragma once
// The computer screen's view of the game: the computer whose interaction the
// player's controller is in, its files and what opening them does.
#include "menus/ComputerScreen.h"

class AEComputerSystem;
class UComputerAccessComponent;

class FPawnComputerTerminal : public FComputerTerminal
{
public:
	explicit FPawnComputerTerminal(CInGameMenusManager* InManager) : Manager(InManager) {}

	bool GetFiles(TArray<FComputerFile>& Out) const override;
	bool OffersSecurityAccess() const override;
	bool OpenFile(INT Index, FScreenDataView& Out) override;
	void UseFile(INT Index) override;
	void StartHacking() override;
	void QuitComputer() override;
	bool CameraHasFeed() const override;
	bool IsStreaming() const override { return false; }
	void PlayFileSound() override;
	void StopPlayerSounds() override;

	CInGameMenusManager* Manager;

private:
	AEComputerSystem* Computer() const;
	// The listed file at Index, looked up again in the computer: its lists may have changed since.
	UComputerAccessComponent* FileAt(INT Index) const;
};
