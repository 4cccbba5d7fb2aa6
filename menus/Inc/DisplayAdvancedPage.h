#pragma once
// The advanced display settings ("P_DisplayAdvanced" of "options_PC"): shader
// level, antialiasing, texture filtering and shadow quality from drop-down lists,
// and the render switches. Choices wait as pending values until the page is
// applied; those the device takes only at a mode change reset it with the
// current size.
#include "menus/SettingsPage.h"

#include <memory>
#include <vector>

class CShaderOptionsPage;
namespace tarsk {
class ListInstance;
}

// The advanced page's choices not yet applied, -1 where none waits, and whether the
// program has yet opened it; they belong to the program, not to a page.
struct FAdvancedDisplayPending
{
	INT Specular = -1, Trilinear = -1, AntiAliasing = -1, Anisotropy = -1, ShaderLevel = -1, ShadowQuality = -1, HiResTextures = -1,
	    ShadowMapping = -1, VSync = -1;
	bool bFirstOpen = true;
	void Clear() { Specular = Trilinear = AntiAliasing = Anisotropy = ShaderLevel = ShadowQuality = HiResTextures = ShadowMapping = VSync = -1; }
};
FAdvancedDisplayPending& appAdvancedDisplayPending();

class CDisplayAdvancedPage : public CSettingsPage
{
public:
	explicit CDisplayAdvancedPage(CMenusManager* InManager);
	~CDisplayAdvancedPage() override;

	bool Init(tarsk::PackageVortan* InPackage) override;
	bool ReleasePage() override;
	bool FindControls() override;
	void OnInitDone() override;
	bool IsModified() override;
	void Apply() override;
	void LoadValues() override;
	void ResetToDefaults() override;
	bool OnActivate(tarsk::InteractiveElement* Control) override;
	bool OnPageUncovered(tarsk::Page* Uncovered, tarsk::Page* Closed) override;

	// The device setters: each stores the client's option (a value the device cannot take as
	// the fallback) and hands it on; those the device takes at a mode change mark the reset.
	void SetShaderLevel(INT Level);
	void SetAntialiasing(INT Mode);
	void SetTextureFiltering(INT Degree);
	void SetShadowQuality(INT Quality);
	void SetTrilinear(INT On);
	void SetSpecular(INT On);
	void SetHiResTextures(INT On);
	void SetShadowMapping(INT On);
	void SetVSync(INT On);

	enum EDropDown { DROP_Shader, DROP_Antialiasing, DROP_Filtering, DROP_Shadow, DROP_Count };
	enum ESwitch { SWITCH_Specular, SWITCH_Trilinear, SWITCH_HiRes, SWITCH_ShadowMapping, SWITCH_VSync, SWITCH_Count };
	struct FChoice
	{
		INT Value;
		FString Caption;
	};
	struct FDropDown
	{
		tarsk::Element* Button = nullptr;
		tarsk::ListInstance* List = nullptr;
		// The values the lists' rows stand for, in row order, and every value the button can name.
		std::vector<FChoice> Rows;
		std::vector<FChoice> Table;
		bool bOpen = false;
	};
	struct FSwitch
	{
		tarsk::Element* Box = nullptr;
		tarsk::Element* Value = nullptr;
		bool bInitiallyChecked = false;
	};
	FDropDown DropDowns[DROP_Count];
	FSwitch Switches[SWITCH_Count];
	tarsk::Element* ShaderOptionsButton = nullptr;
	std::unique_ptr<CShaderOptionsPage> ShaderPage;
	bool bDeviceReset = false;

	// A setting's value now: its pending value, else the client's.
	INT CurrentValue(EDropDown Which) const;
	// The list's row chosen as a click on it would: caption, pending value, modified flag and what follows.
	void ChooseRow(EDropDown Which, INT Row);
	// Antialiasing cannot go with HDR at levels 2 and 3; hardware shadow mapping as the device allows.
	void UpdateDependencies();

protected:
	const TCHAR* TabKey() const override { return TEXT("Advanced"); }

private:
	void FillLists();
	void CloseLists();
	void ShowButtonCaption(EDropDown Which, INT Value);
	void ClickSwitch(ESwitch Which);
	void ShowShaderLevel(INT Level);
	tarsk::Element* RememberedButton = nullptr;
};
