/*
 * Shows brightness, contrast and screen resolution, and leads to the advanced page. Init turns the
 * device's mode list into Entries, with one list row per size, and LoadValues shows the stored
 * picture options and the present viewport size. Slider moves and ChooseEntry change what the page
 * shows and may set bModified; nothing reaches the options or the screen until Apply, which issues
 * a command for each value that differs.
 */
#include "menus/DisplaySettingsPage.h"

#include "menus/DisplayAdvancedPage.h"
#include "menus/MenusManager.h"
#include "menus/OptionsManager.h"
#include "menus/PageUtilities.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Client/RenderDevice.h"
#include "engine/Client/UnViewport.h"
#include "engine/Game/EPCGameOptions.h"
#include "engine/Input/TarskInteraction.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/Parse.h"
#include "core/System/ConfigCache.h"
#include "core/System/IniSeeding.h"

#include <algorithm>

namespace
{
	// Compared as text with the width and height joined by x, so an entry must match the device's
	// spelling exactly.
	const TCHAR* const GAcceptedSizes[] = {TEXT("640x480"), TEXT("800x600"), TEXT("852x480"), TEXT("1024x600"), TEXT("1024x768"),
	    TEXT("1088x612"), TEXT("1280x720"), TEXT("1280x768"), TEXT("1280x800"), TEXT("1280x960"), TEXT("1280x1024"), TEXT("1400x1050"),
	    TEXT("1440x900"), TEXT("1600x900"), TEXT("1600x1200"), TEXT("1680x1050"), TEXT("1920x1080"), TEXT("1920x1440"), TEXT("1920x1200"),
	    TEXT("2048x1536")};
	const char* const GDropDownParts[] = {"Lst_Resolutions", "Slider_resolution", "B_EmptyCatchAllButton"};
	const uint32_t GResolutionButtonId = tarsk::NameCrc("B_Resolution");
	const uint32_t GResolutionListId = tarsk::NameCrc("Lst_Resolutions");
	const uint32_t GCatchAllId = tarsk::NameCrc("B_EmptyCatchAllButton");
	const uint32_t GAdvancedId = tarsk::NameCrc("B_Advanced");

	bool IsAcceptedSize(const FString& Width, const FString& Height)
	{
		const FString Size = Width + TEXT("x") + Height;
		return std::any_of(std::begin(GAcceptedSizes), std::end(GAcceptedSizes), [&](const TCHAR* Accepted) { return Size == Accepted; });
	}

	FString RowText(INT Width, INT Height) { return FString::Printf(TEXT("%i X %i"), Width, Height); }
}

// Expects modes such as 1024x768@60 and skips text lacking the x or the @. Sizes keep the order of
// their first appearance and gather their refresh rates: 1024x768@60, 1024x768@75 and a second
// 1024x768@60 become one entry with the rates 60 and 75.
std::vector<FResolutionEntry> appBuildResolutionEntries(const TArray<FString>& Modes)
{
	std::vector<FResolutionEntry> Entries;
	for (INT i = 0; i < Modes.Num(); ++i)
	{
		FString Width, Rest, Height, Rate;
		if (!Modes(i).Split(TEXT("x"), &Width, &Rest) || !Rest.Split(TEXT("@"), &Height, &Rate)) continue;
		if (!IsAcceptedSize(Width, Height)) continue;
		const INT W = appAtoi(*Width), H = appAtoi(*Height), R = appAtoi(*Rate);
		auto Found = std::find_if(Entries.begin(), Entries.end(), [&](const FResolutionEntry& E) { return E.Width == W && E.Height == H; });
		if (Found == Entries.end())
			Entries.push_back(FResolutionEntry{W, H, {R}});
		else if (std::find(Found->RefreshRates.begin(), Found->RefreshRates.end(), R) == Found->RefreshRates.end())
			Found->RefreshRates.push_back(R);
	}
	return Entries;
}

bool CDisplaySettingsPage::FindControls()
{
	Page = FindPage("P_DisplaySettings");
	if (!Page) return false;
	BrightnessSlider = FindChild(Page, "S_brightness");
	BrightnessLabel = FindChild(Page, "L_BrightValue");
	ContrastSlider = FindChild(Page, "S_contrast");
	ContrastLabel = FindChild(Page, "L_ContrastValue");
	ResolutionButton = FindChild(Page, "B_Resolution");
	ResolutionList = FindList(Page, "Lst_Resolutions");
	// The two value labels are left out of the test, so their absence does not fail the lookup.
	return BrightnessSlider && ContrastSlider && ResolutionButton && ResolutionList;
}

void CDisplaySettingsPage::OnInitDone()
{
	CSettingsPage::OnInitDone();
	const std::pair<const char*, const TCHAR*> Captions[] = {
	    {"B_Advanced", TEXT("Advanced")}, {"L_Brightness", TEXT("Brightness")}, {"L_Contrast", TEXT("Contrast")}, {"L_Resolution", TEXT("Resolution")}};
	for (const auto& [Control, Key] : Captions) SetCaption(Page, Control, MENU_SettingsSection, Key, MENU_PreGameFile);
}

// On false the arguments are left as they were, so callers set them to 0 first.
bool CDisplaySettingsPage::GetViewportSize(INT& Width, INT& Height) const
{
	UViewport* Viewport = Manager && Manager->Interaction ? Manager->Interaction->EffectiveViewport() : nullptr;
	if (!Viewport) return false;
	Width = Viewport->SizeX;
	Height = Viewport->SizeY;
	return true;
}

bool CDisplaySettingsPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	ShowDropDown(false);
	TArray<FString> Modes;
	UViewport* Viewport = Manager && Manager->Interaction ? Manager->Interaction->EffectiveViewport() : nullptr;
	if (Viewport && Viewport->RenderDevice) Viewport->RenderDevice->GetDisplayModes(Modes);
	Entries = appBuildResolutionEntries(Modes);
	// A device that lists no size the page accepts still runs in one: the
	// page offers that one rather than refusing to open.
	INT Width = 0, Height = 0;
	if (Entries.empty() && GetViewportSize(Width, Height) && Width > 0 && Height > 0) Entries.push_back(FResolutionEntry{Width, Height, {}});
	ResolutionList->Clear();
	// The row's value is its index in Entries, which OnActivate hands to ChooseEntry, so the list
	// and Entries must be filled in the same order.
	for (size_t i = 0; i < Entries.size(); ++i) ResolutionList->AddItemText(std::u16string(*RowText(Entries[i].Width, Entries[i].Height)), static_cast<int32_t>(i));
	// With nothing to list the page reports failure and stays uninitialised, so a later call tries
	// again.
	bInitialised = !Entries.empty();
	return bInitialised;
}

void CDisplaySettingsPage::ShowDropDown(bool Show)
{
	for (const char* Part : GDropDownParts)
		if (tarsk::Element* Element = FindChild(Page, Part)) Element->SetVisible(Show);
}

// Apply compares ChosenWidth and ChosenHeight with the viewport, so the caption and the size to be
// set have to change together.
void CDisplaySettingsPage::ShowSize(INT Width, INT Height)
{
	ChosenWidth = Width;
	ChosenHeight = Height;
	SetElementText(ResolutionButton, std::u16string(*RowText(Width, Height)));
}

void CDisplaySettingsPage::ChooseEntry(INT Index)
{
	if (Index < 0 || Index >= static_cast<INT>(Entries.size())) return;
	ShowSize(Entries[Index].Width, Entries[Index].Height);
	INT Width = 0, Height = 0;
	// Picking the present size does not set the flag, but does not take back an earlier change
	// either, since the sliders share it. An unknown viewport size counts as a change.
	if (!GetViewportSize(Width, Height) || Width != ChosenWidth || Height != ChosenHeight) bModified = true;
}

void CDisplaySettingsPage::LoadValues()
{
	if (const UEPCGameOptions* Options = appGameOptions())
	{
		appShowSettingsSlider(BrightnessSlider, BrightnessLabel, Options->Brightness);
		appShowSettingsSlider(ContrastSlider, ContrastLabel, Options->Contrast);
	}
	INT Width = 0, Height = 0;
	// The result can be ignored: without a viewport the size stays 0 by 0, matches no entry, and
	// Apply does not set it.
	GetViewportSize(Width, Height);
	const auto Found = std::find_if(Entries.begin(), Entries.end(), [&](const FResolutionEntry& E) { return E.Width == Width && E.Height == Height; });
	if (Found != Entries.end())
	{
		ResolutionList->Select(static_cast<int16_t>(Found - Entries.begin()), true, true);
		ChooseEntry(static_cast<INT>(Found - Entries.begin()));
	}
	else
	{
		// A size off the list stays chosen until the player picks a row: saving another
		// change of this page must not switch the screen to the list's first size.
		ResolutionList->Select(0, true, true);
		ShowSize(Width, Height);
	}
	// The controls now show the state in use, so earlier unsaved changes no longer count.
	bModified = false;
}

// Takes brightness and contrast from the default user ini; a missing key leaves its slider where
// it stands. The values go to the controls and wait for Apply.
void CDisplaySettingsPage::ResetToDefaults()
{
	const TCHAR* Defaults = appGetDefaultUserIniName();
	INT Value = 0;
	if (GConfig && GConfig->GetInt(TEXT("Engine.EPCGameOptions"), TEXT("Brightness"), Value, Defaults))
		appShowSettingsSlider(BrightnessSlider, BrightnessLabel, std::clamp(Value, 0, 100));
	if (GConfig && GConfig->GetInt(TEXT("Engine.EPCGameOptions"), TEXT("Contrast"), Value, Defaults))
		appShowSettingsSlider(ContrastSlider, ContrastLabel, std::clamp(Value, 0, 100));
	// The default size is 1024 by 768; if the list does not offer it, the first entry is taken.
	const auto Standard = std::find_if(Entries.begin(), Entries.end(), [](const FResolutionEntry& E) { return E.Width == 1024 && E.Height == 768; });
	const INT Index = Standard != Entries.end() ? static_cast<INT>(Standard - Entries.begin()) : 0;
	ResolutionList->Select(static_cast<int16_t>(Index), true, true);
	ChooseEntry(Index);
	bModified = true;
}

void CDisplaySettingsPage::Apply()
{
	UEPCGameOptions* Options = appGameOptions();
	if (Options && Manager)
	{
		const std::pair<tarsk::Element*, BYTE*> Picture[] = {{BrightnessSlider, &Options->Brightness}, {ContrastSlider, &Options->Contrast}};
		const TCHAR* const Commands[] = {TEXT("BRIGHTNESS %f"), TEXT("CONTRAST %f")};
		for (INT i = 0; i < 2; ++i)
		{
			// Clamped before the cast so that the percentage fits a BYTE. The option stores 0 to
			// 100 while the command takes a fraction: 75 is sent as 0.75.
			const BYTE Value = static_cast<BYTE>(std::clamp(appSnapSettingsSlider(Picture[i].first), 0, 100));
			if (Value == *Picture[i].second) continue;
			*Picture[i].second = Value;
			Manager->ExecCommand(FString::Printf(Commands[i], Value * 0.01));
		}
	}
	INT Width = 0, Height = 0;
	// Passes over a size of 0 and the size already in use, so saving a brightness change does not
	// touch the screen mode. Picking 1280 X 720 sends SETRES 1280x720.
	if (Manager && GetViewportSize(Width, Height) && (Width != ChosenWidth || Height != ChosenHeight) && ChosenWidth > 0 && ChosenHeight > 0)
		Manager->ExecCommand(FString::Printf(TEXT("SETRES %ix%i"), ChosenWidth, ChosenHeight));
	bModified = false;
}

bool CDisplaySettingsPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (CSettingsPage::OnActivate(Control)) return true;
	if (!Control) return false;
	const UEPCGameOptions* Options = appGameOptions();
	if (Control == BrightnessSlider || Control == ContrastSlider)
	{
		const bool Bright = Control == BrightnessSlider;
		const INT Value = appSnapSettingsSlider(Control);
		appShowSettingsSlider(Control, Bright ? BrightnessLabel : ContrastLabel, Value);
		// The flag is set on a difference and is not cleared when the slider returns to the stored
		// value.
		if (Options && Value != (Bright ? Options->Brightness : Options->Contrast)) bModified = true;
		return true;
	}
	if (Control->nameId == GResolutionButtonId)
	{
		tarsk::Element* List = FindChild(Page, "Lst_Resolutions");
		// The button toggles the list; a missing list counts as closed.
		const bool Open = !(List && List->IsVisible());
		ShowDropDown(Open);
		if (Open && List) SetFocusedControl(Page, List->AsInteractive(), true);
		return true;
	}
	if (Control->nameId == GResolutionListId)
	{
		ShowDropDown(false);
		// The focus returns to the button because the list that held it has just been hidden.
		SetFocusedControl(Page, ResolutionButton->AsInteractive(), true);
		ChooseEntry(SelectedRowValue(ResolutionList));
		return true;
	}
	if (Control->nameId == GCatchAllId)
	{
		ShowDropDown(false);
		return true;
	}
	if (Control->nameId == GAdvancedId)
	{
		COptionsManager* Options = Manager ? Manager->GetSettings() : nullptr;
		if (Options) Options->ShowTab(Options->AdvancedPage.get(), this);
		return true;
	}
	return false;
}
