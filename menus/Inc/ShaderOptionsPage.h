#pragma once
// The shader options ("P_ShaderAdvanced" of "options_PC"): HDR rendering, soft
// shadows, parallax and tone mapping, the effects the higher shader levels offer.
// The advanced display page owns it, tells it the chosen level and applies it.
#include "menus/MenuPage.h"

#include <array>

class UClient;
class URenderDevice;
class UViewport;

// The shader options' choices not yet applied, -1 where none waits; they belong to
// the program and outlive the pages.
struct FShaderOptionsPending
{
	INT HDR = -1, SoftShadows = -1, ParallaxMapping = -1, ToneMapping = -1;
	void Clear() { HDR = SoftShadows = ParallaxMapping = ToneMapping = -1; }
};
FShaderOptionsPending& appShaderOptionsPending();

// The viewport the settings of a menus manager speak for, with its client and device; any may be null.
struct FSettingsDisplay
{
	UViewport* Viewport = nullptr;
	UClient* Client = nullptr;
	URenderDevice* Device = nullptr;
};
FSettingsDisplay appSettingsDisplay(CMenusManager* Manager);

class CShaderOptionsPage : public CMenuPage
{
public:
	explicit CShaderOptionsPage(CMenusManager* InManager) : CMenuPage(InManager) {}

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool FindControls() override;
	void OnInitDone() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	// Shown over the advanced page rather than in its place, which hears it close.
	bool Show(bool bShow) override;

	// Each takes 0 or 1 (anything else is 0), stores it as the client's option and hands it to the device.
	void SetHDR(INT On);
	void SetSoftShadows(INT On);
	void SetParallaxMapping(INT On);
	void SetToneMapping(INT On);

	// HDR needs level 2 with the device's HDR at that level, or level 3 with its HDR.
	bool IsHDRAllowed() const;
	void Refresh();
	void Apply();
	// The four effect boxes go back to their state in the page definition, each change clicked.
	void Reset();

	INT ShaderLevel = 1;
	bool bModified = false;
	// HDR or soft shadows reached the device: they take effect only when it is reset.
	bool bDeviceReset = false;

	enum ERow { ROW_HDR, ROW_SoftShadows, ROW_Parallax, ROW_ToneMapping, ROW_Skin, ROW_Count };
	struct FRow
	{
		tarsk::Element* Box = nullptr;
		tarsk::Element* Name = nullptr;
		tarsk::Element* Value = nullptr;
		bool bInitiallyChecked = false;
	};
	std::array<FRow, ROW_Count> Rows;

private:
	void ShowRow(ERow Row, bool Checked, bool Enabled);
	void DimRow(ERow Row, bool Enabled);
	void Click(ERow Row);
};
