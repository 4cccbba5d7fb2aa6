/*
 * Lets the player switch shader features, holding the choices back until they are applied. A click
 * changes the row on screen and notes the choice in the shared pending record; Apply passes the
 * permitted choices to the setters, clears the record, redraws the rows and saves the client's
 * configuration. The setters write to both the client and the render device, and some of them mark
 * that a device reset is owed. Rows the device cannot support are shown off, disabled and dimmed,
 * without changing the stored setting.
 */
#include "menus/ShaderOptionsPage.h"

#include "menus/ElementGeometry.h"
#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"
#include "menus/SettingsPage.h"

#include "ui/Element.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Client/RenderDevice.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/TarskInteraction.h"

namespace
{
	const uint32_t GAcceptId = tarsk::NameCrc("B_Accept");
	// A row that cannot be used fades; its name and value keep these alphas otherwise.
	constexpr uint32_t GShaderDimmedAlpha = 25, GShaderNameAlpha = 128, GShaderValueAlpha = 200;

	struct FRowNames
	{
		const char* Box;
		const char* Name;
		const char* Value;
		const TCHAR* Caption;
	};
	// Indexed by ERow, as Rows is, so the entries must keep the order of that enumeration; a
	// swapped pair would tie a box to another row's setting.
	const FRowNames GRowNames[CShaderOptionsPage::ROW_Count] = {
	    {"B_HDR_Rendering", "L_HDR_Rendering", "L_HDR_Rendering_Value", TEXT("HDRRendering")},
	    {"B_High_Q_Shadows", "L_High_Q_Shadows", "L_High_Q_Shadows_Value", TEXT("HighQualityShadows")},
	    {"B_Parallax_Mapping", "L_Parallax_Mapping", "L_Parallax_Mapping_Value", TEXT("ParallaxMapping")},
	    {"B_Tone_Mapping", "L_Tone_Mapping", "L_Tone_Mapping_Value", TEXT("ToneMapping")},
	    {"B_High_Q_Skin", "L_High_Q_Skin", "L_High_Q_Skin_Value", TEXT("HighQualitySkin")},
	};

}

// One record serves the whole program, made on the first call. A field at -1 means that no choice
// is waiting, which keeps it apart from a choice of off, stored as 0.
FShaderOptionsPending& appShaderOptionsPending()
{
	static FShaderOptionsPending Pending;
	return Pending;
}

FSettingsDisplay appSettingsDisplay(CMenusManager* Manager)
{
	FSettingsDisplay Display;
	Display.Viewport = Manager && Manager->Interaction ? Manager->Interaction->EffectiveViewport() : nullptr;
	// Without a viewport neither client nor device is looked up, so callers test the pointer they
	// need before using it.
	if (!Display.Viewport) return Display;
	Display.Client = Display.Viewport->GetClient();
	Display.Device = Display.Viewport->RenderDevice;
	return Display;
}

bool CShaderOptionsPage::FindControls()
{
	Page = FindPage("P_ShaderAdvanced");
	if (!Page) return false;
	for (INT i = 0; i < ROW_Count; ++i)
	{
		Rows[i].Box = FindChild(Page, GRowNames[i].Box);
		Rows[i].Name = FindChild(Page, GRowNames[i].Name);
		Rows[i].Value = FindChild(Page, GRowNames[i].Value);
		// Only the box is required; a row whose name or value label is missing still lets the page
		// load.
		if (!Rows[i].Box) return false;
	}
	return true;
}

void CShaderOptionsPage::OnInitDone()
{
	for (const FRowNames& Names : GRowNames) SetCaption(Page, Names.Name, MENU_SettingsSection, Names.Caption, MENU_PreGameFile);
	SetCaption(Page, "L_Title", MENU_SettingsSection, TEXT("ShaderOptions"), MENU_PreGameFile);
	SetCaption(Page, "B_Accept", MENU_SettingsSection, TEXT("AcceptShaderOptions"), MENU_PreGameFile);
}

bool CShaderOptionsPage::Init(tarsk::PackageVortan* InPackage)
{
	// A second call must not reach the lines below, or boxes the player has since changed would be
	// taken as the initial states.
	if (bInitialised) return true;
	if (!CMenuPage::Init(InPackage)) return false;
	// The definition's states are what a reset returns to.
	for (FRow& Row : Rows) Row.bInitiallyChecked = appIsSettingsBoxChecked(Row.Box);
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	if (UClient* Client = Display.Client)
	{
		// Going through the setters gives the stored values to the device as well as the client.
		// SetHDR and SetSoftShadows raise bDeviceReset on the way, which is why it is cleared
		// after this block.
		SetHDR(Client->HDR);
		SetSoftShadows(Client->HQSoftShadows);
		SetParallaxMapping(Client->ParallaxMapping);
		SetToneMapping(Client->ToneMapping);
		Client->SaveConfig();
	}
	// The device takes the stored switches at its first mode change: no reset is owed for them.
	bDeviceReset = false;
	return true;
}

// Client and device are handled separately, so the setting is still stored when there is no
// device. This switch and the soft shadows ask for a device reset; parallax and tone mapping do
// not.
void CShaderOptionsPage::SetHDR(INT On)
{
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	if (Display.Client) Display.Client->HDR = appSettingsSwitchValue(On);
	if (Display.Device) Display.Device->SetHDR(appSettingsSwitchValue(On));
	bDeviceReset = true;
}

void CShaderOptionsPage::SetSoftShadows(INT On)
{
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	if (Display.Client) Display.Client->HQSoftShadows = appSettingsSwitchValue(On);
	if (Display.Device) Display.Device->SetSoftShadows(appSettingsSwitchValue(On));
	bDeviceReset = true;
}

void CShaderOptionsPage::SetParallaxMapping(INT On)
{
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	if (Display.Client) Display.Client->ParallaxMapping = appSettingsSwitchValue(On);
	if (Display.Device) Display.Device->SetParallaxMapping(appSettingsSwitchValue(On));
}

void CShaderOptionsPage::SetToneMapping(INT On)
{
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	if (Display.Client) Display.Client->ToneMapping = appSettingsSwitchValue(On);
	if (Display.Device) Display.Device->SetToneMapping(appSettingsSwitchValue(On));
}

bool CShaderOptionsPage::IsHDRAllowed() const
{
	const URenderDevice* Device = appSettingsDisplay(Manager).Device;
	if (!Device) return false;
	// Each shader level has its own support test, and any level other than 2 or 3 rules HDR out.
	return (ShaderLevel == 2 && Device->SupportsHDRAtShaderModel2()) || (ShaderLevel == 3 && Device->SupportsHDR());
}

void CShaderOptionsPage::DimRow(ERow Row, bool Enabled)
{
	SetElementAlpha(Rows[Row].Name, Enabled ? GShaderNameAlpha : GShaderDimmedAlpha);
	SetElementAlpha(Rows[Row].Value, Enabled ? GShaderValueAlpha : GShaderDimmedAlpha);
}

void CShaderOptionsPage::ShowRow(ERow Row, bool Checked, bool Enabled)
{
	appSetSettingsBoxChecked(Rows[Row].Box, Checked);
	appShowSettingsSwitch(Rows[Row].Value, Checked, true);
	SetElementEnabled(Rows[Row].Box ? Rows[Row].Box->AsInteractive() : nullptr, Enabled);
	DimRow(Row, Enabled);
}

// Shows the stored settings limited by what the device can do. With HDR stored as 1 but not
// allowed, the HDR and tone mapping rows both appear off and dimmed, while the client's value
// stays 1. The skin row is left as it is.
void CShaderOptionsPage::Refresh()
{
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	if (!Page || !Display.Client) return;
	const UClient& Client = *Display.Client;
	const bool Allowed = IsHDRAllowed();
	ShowRow(ROW_HDR, Client.HDR && Allowed, Allowed);
	const bool ToneEnabled = Client.HDR && Allowed;
	ShowRow(ROW_ToneMapping, Client.ToneMapping && ToneEnabled, ToneEnabled);
	ShowRow(ROW_Parallax, Client.ParallaxMapping != 0, true);
	const bool SoftEnabled = Display.Device && Display.Device->SupportsSoftShadows();
	ShowRow(ROW_SoftShadows, Client.HQSoftShadows && SoftEnabled, SoftEnabled);
}

void CShaderOptionsPage::Apply()
{
	FShaderOptionsPending& Pending = appShaderOptionsPending();
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	// Support is tested again here, since a choice may be waiting that this device or shader level
	// cannot take.
	if (Pending.HDR != -1 && IsHDRAllowed()) SetHDR(Pending.HDR);
	if (Pending.SoftShadows != -1 && Display.Device && Display.Device->SupportsSoftShadows()) SetSoftShadows(Pending.SoftShadows);
	if (Pending.ParallaxMapping != -1) SetParallaxMapping(Pending.ParallaxMapping);
	// Tone mapping works on the HDR picture: with HDR off its choice waits for nothing.
	const tarsk::InteractiveElement* HDRBox = Rows[ROW_HDR].Box ? Rows[ROW_HDR].Box->AsInteractive() : nullptr;
	// The test reads the HDR box as the player left it, so it must run before Refresh rewrites the
	// boxes. If tone mapping was switched on and HDR then switched off, the tone mapping choice is
	// dropped.
	if (Pending.ToneMapping != -1 && HDRBox && HDRBox->IsEnabled() && appIsSettingsBoxChecked(Rows[ROW_HDR].Box)) SetToneMapping(Pending.ToneMapping);
	// Refused choices are cleared along with the applied ones, so none of them can surface at a
	// later Apply.
	Pending.Clear();
	Refresh();
	if (Display.Client) Display.Client->SaveConfig();
	bModified = false;
}

// Takes the box's present state as the choice, so the box must already have its new state on
// entry; Reset sets it first for this reason. Nothing reaches the client or the device until
// Apply.
void CShaderOptionsPage::Click(ERow Row)
{
	tarsk::Element* Box = Rows[Row].Box;
	const bool Checked = appIsSettingsBoxChecked(Box);
	appShowSettingsSwitch(Rows[Row].Value, Checked, true);
	FShaderOptionsPending& Pending = appShaderOptionsPending();
	switch (Row)
	{
	case ROW_HDR:
	{
		Pending.HDR = Checked;
		tarsk::InteractiveElement* Tone = Rows[ROW_ToneMapping].Box ? Rows[ROW_ToneMapping].Box->AsInteractive() : nullptr;
		// Tone mapping follows the HDR box at once, ahead of Apply. Only its availability changes;
		// its own check mark stays.
		SetElementEnabled(Tone, Checked);
		DimRow(ROW_ToneMapping, Checked);
		break;
	}
	case ROW_SoftShadows: Pending.SoftShadows = Checked; break;
	case ROW_Parallax: Pending.ParallaxMapping = Checked; break;
	case ROW_ToneMapping: Pending.ToneMapping = Checked; break;
	// The skin switch has no setting behind it.
	case ROW_Skin:
	case ROW_Count: break;
	}
	bModified = true;
}

// Sends the initial states through Click, so a reset waits for Apply like any choice made by hand.
// A row already in its initial state is skipped and adds nothing to the pending record.
void CShaderOptionsPage::Reset()
{
	for (ERow Row : {ROW_HDR, ROW_ToneMapping, ROW_Parallax, ROW_SoftShadows})
	{
		if (appIsSettingsBoxChecked(Rows[Row].Box) == Rows[Row].bInitiallyChecked) continue;
		appSetSettingsBoxChecked(Rows[Row].Box, Rows[Row].bInitiallyChecked);
		Click(Row);
	}
}

bool CShaderOptionsPage::Show(bool bShow)
{
	// Only a first opening is handled here; closing, and opening a page already shown, go to the
	// base class.
	if (!bShow || !Page || !Manager || IsShown()) return CMenuPage::Show(bShow);
	Page->FocusFirstInteractive();
	return Manager->ShowPage(Page, true, false, MENU_LAYER_Pages);
}

bool CShaderOptionsPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (CMenuPage::OnActivate(Control)) return true;
	if (!Control) return false;
	// Accepting closes the page but applies nothing: the choices stay in the pending record.
	if (Control->nameId == GAcceptId)
	{
		Show(false);
		if (Manager) Manager->bInputConsumed = true;
		return true;
	}
	for (INT i = 0; i < ROW_Count; ++i)
		if (Rows[i].Box && Control == Rows[i].Box->AsInteractive())
		{
			Click(static_cast<ERow>(i));
			if (Manager) Manager->bInputConsumed = true;
			return true;
		}
	return false;
}
