#pragma once
// The display settings ("P_DisplaySettings" of "options_PC"): brightness,
// contrast and the screen resolution, chosen among the sizes the render device
// reports that are on the accepted list, applied by console commands.
#include "menus/SettingsPage.h"

#include "core/Base/DynamicArray.h"

#include <vector>

namespace tarsk {
class ListInstance;
}

// One size of the device's modes with every refresh rate it reported for it.
struct FResolutionEntry
{
	INT Width = 0;
	INT Height = 0;
	std::vector<INT> RefreshRates;
};

// The device's "<width>x<height>@<rate>" modes as the page offers them: one entry per
// accepted size, in the order the sizes first appear; malformed and other sizes are skipped.
std::vector<FResolutionEntry> appBuildResolutionEntries(const TArray<FString>& Modes);

class CDisplaySettingsPage : public CSettingsPage
{
public:
	explicit CDisplaySettingsPage(CMenusManager* InManager) : CSettingsPage(InManager) {}

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool FindControls() override;
	void OnInitDone() override;
	void Apply() override;
	void LoadValues() override;
	void ResetToDefaults() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;

	// The entry becomes the chosen size and B_Resolution shows it.
	void ChooseEntry(INT Index);

	INT ChosenWidth = 0, ChosenHeight = 0;
	std::vector<FResolutionEntry> Entries;
	tarsk::Element* BrightnessSlider = nullptr;
	tarsk::Element* BrightnessLabel = nullptr;
	tarsk::Element* ContrastSlider = nullptr;
	tarsk::Element* ContrastLabel = nullptr;
	tarsk::Element* ResolutionButton = nullptr;
	tarsk::ListInstance* ResolutionList = nullptr;

protected:
	const TCHAR* TabKey() const override { return TEXT("Display"); }

private:
	// The viewport's size now; false without a viewport.
	bool GetViewportSize(INT& Width, INT& Height) const;
	void ShowDropDown(bool Show);
	void ShowSize(INT Width, INT Height);
};
