/*
 * Runs the advanced display settings: four drop-down lists and five switches whose changes wait in
 * a shared pending record until Apply. FillLists offers what the render device supports,
 * LoadValues shows the stored options, and ChooseRow and ClickSwitch write the player's choices to
 * the pending record. Apply passes these to the Set methods, which replace unsupported list values
 * and hand the result to the engine, then resets the device once if a setter asked for it.
 * UpdateDependencies locks antialiasing and shadow mapping according to the shader level and the
 * options of the child shader page.
 */
#include "menus/DisplayAdvancedPage.h"

#include "menus/ElementGeometry.h"
#include "menus/MenusManager.h"
#include "menus/PageUtilities.h"
#include "menus/ShaderOptionsPage.h"

#include "ui/Element.h"
#include "ui/ListInstance.h"
#include "ui/Names.h"
#include "ui/Page.h"

#include "engine/Client/PlayerInterfaces.h"
#include "engine/Client/RenderDevice.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"

#include "core/System/Localization.h"

#include <algorithm>

namespace
{
	struct FDropDownNames
	{
		const char* Button;
		const char* List;
		const char* Slider;
	};
	// Indexed by EDropDown, so the rows must stay in the order of that enum; DropDowns uses the
	// same index.
	const FDropDownNames GDropDownNames[CDisplayAdvancedPage::DROP_Count] = {
	    {"B_Shader", "Lst_Shader", "Slider_shader"},
	    {"B_Antialiasing", "Lst_Antialiasing", "Slider_antialiasing"},
	    {"B_TextureFiltering", "Lst_Filtering", "Slider_filtering"},
	    {"B_ShadowResolution", "Lst_Shadow", "Slider_shadow"},
	};
	// Each pair names a switch's box and the label showing its value. The order is that of ESwitch
	// and is repeated in LoadValues and ClickSwitch, so a new switch must take the same place in
	// all of them.
	const std::pair<const char*, const char*> GSwitchNames[CDisplayAdvancedPage::SWITCH_Count] = {
	    {"B_Specular", "L_SpecularValue"},
	    {"B_Trilinear", "L_TrilinearValue"},
	    {"B_TextureHighRes", "L_TextureHighResValue"},
	    {"B_ShadowMapping", "L_ShadowMappingValue"},
	    {"B_Vertical_sync", "L_Vertical_sync_Value1"},
	};
	const uint32_t GAdvancedCatchAllId = tarsk::NameCrc("B_EmptyCatchAllButton");
	const uint32_t GShaderOptionsId = tarsk::NameCrc("B_option_shader");
	// The defaults a reset returns to: level 1, no antialiasing, no anisotropy, medium shadows.
	const INT GDefaultRows[CDisplayAdvancedPage::DROP_Count] = {0, 0, 0, 1};
	// These are compared with CurrentValue, while GDefaultRows holds the row ChooseRow needs, so
	// the two must describe the same choice. Filtering shows the difference: row 0 carries value
	// 1.
	const INT GDefaultValues[CDisplayAdvancedPage::DROP_Count] = {1, 0, 1, 1};
	constexpr uint32_t GAdvancedDimmedAlpha = 25, GLabelAlpha = 100, GAdvancedValueAlpha = 200;
	const INT GAnisotropyDegrees[] = {1, 2, 4, 8, 16};

	FString SettingsText(const TCHAR* Key) { return FString(Localize(MENU_SettingsSection, Key, MENU_PreGameFile)); }

	// The list keeps its rows' texts to itself: the rows are laid down again, the selection kept.
	void RenameFirstRow(tarsk::ListInstance* List, const std::u16string& Text)
	{
		// Leaving when the text already matches lets UpdateDependencies call this on each refresh
		// without rebuilding the list.
		if (!List || List->GetRowCount() == 0 || List->GetRow(0)->text == Text) return;
		std::vector<std::pair<std::u16string, int32_t>> Rows;
		// Texts, values and the selection are copied before Clear empties the list. The values
		// must survive because OnActivate uses them as row indices.
		for (int16_t Row = 0; Row < List->GetRowCount(); ++Row) Rows.emplace_back(List->GetRow(Row)->text, List->GetRow(Row)->value);
		Rows[0].first = Text;
		const int16_t Selected = List->GetSelected();
		List->Clear();
		for (const auto& [RowText, Value] : Rows) List->AddItemText(RowText, Value);
		if (Selected >= 0) List->Select(Selected, true, true);
	}

	bool IsHighLevel(INT Level) { return Level == 2 || Level == 3; }
}

// One record serves the whole program, so pending choices do not belong to a page object. A field
// of -1 means no change is waiting, which leaves 0 free to mean off, low or no antialiasing.
FAdvancedDisplayPending& appAdvancedDisplayPending()
{
	static FAdvancedDisplayPending Pending;
	return Pending;
}

CDisplayAdvancedPage::CDisplayAdvancedPage(CMenusManager* InManager) : CSettingsPage(InManager), ShaderPage(std::make_unique<CShaderOptionsPage>(InManager)) {}

// The unique_ptr has to see the complete CShaderOptionsPage to delete it, and here its header is
// included.
CDisplayAdvancedPage::~CDisplayAdvancedPage() = default;

// The page needs each list, its button and each switch box, so a missing one fails the lookup. The
// absence of a switch label or of the shader options button does not.
bool CDisplayAdvancedPage::FindControls()
{
	Page = FindPage("P_DisplayAdvanced");
	if (!Page) return false;
	for (INT i = 0; i < DROP_Count; ++i)
	{
		DropDowns[i].Button = FindChild(Page, GDropDownNames[i].Button);
		DropDowns[i].List = FindList(Page, GDropDownNames[i].List);
		if (!DropDowns[i].Button || !DropDowns[i].List) return false;
	}
	for (INT i = 0; i < SWITCH_Count; ++i)
	{
		Switches[i].Box = FindChild(Page, GSwitchNames[i].first);
		Switches[i].Value = FindChild(Page, GSwitchNames[i].second);
		if (!Switches[i].Box) return false;
	}
	ShaderOptionsButton = FindChild(Page, "B_option_shader");
	return true;
}

void CDisplayAdvancedPage::OnInitDone()
{
	CSettingsPage::OnInitDone();
	const std::pair<const char*, const TCHAR*> Captions[] = {{"L_Shader", TEXT("Shader")}, {"L_Antialiasing", TEXT("Antialiasing")},
	    {"L_TextureFiltering", TEXT("TextureFiltering")}, {"L_ShadowQuality", TEXT("ShadowQuality")}, {"L_Trilinear", TEXT("TrilinearFiltering")},
	    {"L_Specular", TEXT("SpecularLighting")}, {"L_TexturesHighRes", TEXT("HiResTextures")}, {"B_option_shader", TEXT("ShaderOptions")},
	    {"L_ShadowMapping", TEXT("HWShadowMapping")}, {"L_Vertical_sync", TEXT("VerticalSync")}};
	for (const auto& [Control, Key] : Captions) SetCaption(Page, Control, MENU_SettingsSection, Key, MENU_PreGameFile);
}

// The shader page's changes count too, since Apply here applies them as well.
bool CDisplayAdvancedPage::IsModified() { return bModified || ShaderPage->bModified; }

// Hides all four lists with their sliders and the shared catch-all button, which is shown while a
// list is open and closes it when activated.
void CDisplayAdvancedPage::CloseLists()
{
	for (INT i = 0; i < DROP_Count; ++i)
	{
		DropDowns[i].bOpen = false;
		if (tarsk::Element* List = FindChild(Page, GDropDownNames[i].List)) List->SetVisible(false);
		if (tarsk::Element* Slider = FindChild(Page, GDropDownNames[i].Slider)) Slider->SetVisible(false);
	}
	if (tarsk::Element* CatchAll = FindChild(Page, "B_EmptyCatchAllButton")) CatchAll->SetVisible(false);
}

// Table holds the choices that can be given a caption, Rows the ones the device can run, in list
// order. A device limited to 4X anisotropy gets the filtering rows 1, 2 and 4, though the table
// still knows 8 and 16. Without a device, shader and filtering have one row, shadows two and
// antialiasing none.
void CDisplayAdvancedPage::FillLists()
{
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	URenderDevice* Device = Display.Device;
	const bool Level2 = Device && Device->SupportsShaderModel2();
	const bool Level3 = Device && Device->SupportsShaderModel3();
	const INT MaxAnisotropy = Device ? Device->GetMaxAnisotropy() : 1;
	// SetShadowQuality makes the same test, so the list and the setter agree on when HIGH is
	// available; a change to one needs the other.
	const bool HighShadows = Device && Device->GetVideoMemory() >= 0;

	FDropDown& Shader = DropDowns[DROP_Shader];
	Shader.Table = {{1, TEXT("SM 1.1")}, {2, TEXT("SM 2.0")}, {3, TEXT("SM 3.0")}};
	// Without level 2 the second entry stands for level 3 from now on.
	if (!Level2) Shader.Table[1] = Shader.Table[2];
	Shader.Rows = {Shader.Table[0]};
	if (Level2) Shader.Rows.push_back(Shader.Table[1]);
	if (Level3) Shader.Rows.push_back(Shader.Table[2]);

	FDropDown& Antialiasing = DropDowns[DROP_Antialiasing];
	TArray<FString> Modes;
	if (Device) Device->GetAntialiasingModeNames(Modes);
	Antialiasing.Table.clear();
	for (INT i = 0; i < Modes.Num(); ++i) Antialiasing.Table.push_back({i, Modes(i)});
	Antialiasing.Rows = Antialiasing.Table;

	FDropDown& Filtering = DropDowns[DROP_Filtering];
	Filtering.Table = {{1, TEXT("NONE")}, {2, TEXT("ANISO 2X")}, {4, TEXT("ANISO 4X")}, {8, TEXT("ANISO 8X")}, {16, TEXT("ANISO 16X")}};
	Filtering.Rows.clear();
	for (const FChoice& Choice : Filtering.Table)
		if (Choice.Value <= MaxAnisotropy) Filtering.Rows.push_back(Choice);

	FDropDown& Shadow = DropDowns[DROP_Shadow];
	Shadow.Table = {{0, TEXT("LOW")}, {1, TEXT("MEDIUM")}, {2, TEXT("HIGH")}};
	Shadow.Rows = {Shadow.Table[0], Shadow.Table[1]};
	if (HighShadows) Shadow.Rows.push_back(Shadow.Table[2]);

	for (FDropDown& Drop : DropDowns)
	{
		Drop.List->Clear();
		// Captions are looked up as localization keys. The item's value is its index in Rows,
		// which OnActivate passes on to ChooseRow.
		for (size_t Row = 0; Row < Drop.Rows.size(); ++Row)
			Drop.List->AddItemText(std::u16string(*SettingsText(*Drop.Rows[Row].Caption)), static_cast<int32_t>(Row));
		// With a single row there is nothing to choose, so the button is disabled; OnActivate
		// checks the row count as well.
		SetElementEnabled(Drop.Button->AsInteractive(), Drop.Rows.size() > 1);
	}
}

bool CDisplayAdvancedPage::Init(tarsk::PackageVortan* InPackage)
{
	if (bInitialised) return true;
	if (!CSettingsPage::Init(InPackage)) return false;
	if (!ShaderPage->Init(InPackage)) return false;
	CloseLists();
	// Remembered for ResetToDefaults, which returns specular and trilinear to these states.
	for (FSwitch& Switch : Switches) Switch.bInitiallyChecked = appIsSettingsBoxChecked(Switch.Box);
	FillLists();
	FAdvancedDisplayPending& Pending = appAdvancedDisplayPending();
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	// Without a client or device the flag stays set, so the options are not counted as handed
	// over.
	if (Pending.bFirstOpen && Display.Client && Display.Device)
	{
		// The first open of the program hands the stored options to the device.
		const UClient& Client = *Display.Client;
		SetShaderLevel(Client.ShaderModel);
		SetTrilinear(Client.Trilinear);
		SetSpecular(Client.Specular);
		SetAntialiasing(Client.AntiAliasing);
		SetShadowQuality(Client.ShadowQuality);
		SetTextureFiltering(Client.Anisotropy);
		SetHiResTextures(Client.HiResTextures);
		// These two are kept by the device and not by the client, so its own values are read and
		// passed back through the setters.
		SetShadowMapping(Display.Device->GetHWShadowMapping());
		SetVSync(Display.Device->GetVSync());
		// Most setters above ask for a reset through bDeviceReset. One SetRes at the present size
		// serves them all, and the flag is then cleared so that the next Apply does not repeat it.
		if (Display.Viewport && Display.Viewport->SizeX > 0 && Display.Viewport->SizeY > 0)
			Display.Device->SetRes(Display.Viewport, Display.Viewport->SizeX, Display.Viewport->SizeY, Display.Viewport->IsFullscreen());
		bDeviceReset = false;
		Display.Client->SaveConfig();
		Display.Device->SaveShadowAndVSyncConfig();
		Pending.bFirstOpen = false;
	}
	return true;
}

bool CDisplayAdvancedPage::ReleasePage()
{
	// The child page goes first, while this page still holds its own controls; its result does not
	// affect the one returned.
	ShaderPage->ReleasePage();
	return CSettingsPage::ReleasePage();
}

// An unsupported level drops straight to 1, not to the next lower one: level 3 on a device that
// stops at 2 becomes 1. Client and device get the same corrected value.
void CDisplayAdvancedPage::SetShaderLevel(INT Level)
{
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	URenderDevice* Device = Display.Device;
	const bool Supported = Level == 1 || (Level == 2 && Device && Device->SupportsShaderModel2()) || (Level == 3 && Device && Device->SupportsShaderModel3());
	const INT Applied = Supported ? Level : 1;
	if (Device) Device->SetShaderLevel(Applied);
	if (Display.Client) Display.Client->ShaderModel = Applied;
	bDeviceReset = true;
}

void CDisplayAdvancedPage::SetAntialiasing(INT Mode)
{
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	TArray<FString> Modes;
	if (Display.Device) Display.Device->GetAntialiasingModeNames(Modes);
	// The inner max keeps the upper bound at 0 when no modes are listed, as std::clamp needs a
	// range that is not reversed. With four modes a request for 6 becomes 3.
	const INT Applied = std::clamp(Mode, 0, std::max(Modes.Num() - 1, 0));
	if (Display.Client) Display.Client->AntiAliasing = Applied;
	if (Display.Device) Display.Device->SetAntialiasingMode(Applied);
	bDeviceReset = true;
}

void CDisplayAdvancedPage::SetTextureFiltering(INT Degree)
{
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	const INT Max = Display.Device ? Display.Device->GetMaxAnisotropy() : 1;
	const bool Offered = std::find(std::begin(GAnisotropyDegrees), std::end(GAnisotropyDegrees), Degree) != std::end(GAnisotropyDegrees);
	// The degree must be one of the listed steps and within the device's limit, otherwise 1 is
	// used: 3 becomes 1, and so does 16 on a device limited to 8. No device reset is asked for
	// here.
	const INT Applied = Offered && Degree <= Max ? Degree : 1;
	if (Display.Device) Display.Device->SetAnisotropy(Applied);
	if (Display.Client) Display.Client->Anisotropy = Applied;
}

void CDisplayAdvancedPage::SetShadowQuality(INT Quality)
{
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	INT Applied = Quality;
	if (Quality < 0 || Quality > 2 || (Quality == 2 && (!Display.Device || Display.Device->GetVideoMemory() < 0))) Applied = 1;
	// Quality 0, 1 and 2 give maps of 512, 1024 and 2048 on a side. The check above keeps the
	// shift within that range.
	const INT Size = 512 << Applied;
	if (Display.Device) Display.Device->SetShadowMapSize(Size, Size);
	if (Display.Client) Display.Client->ShadowQuality = Applied;
	bDeviceReset = true;
}

void CDisplayAdvancedPage::SetTrilinear(INT On)
{
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	if (Display.Client) Display.Client->Trilinear = appSettingsSwitchValue(On);
	if (Display.Device) Display.Device->SetTrilinear(static_cast<BYTE>(appSettingsSwitchValue(On)));
}

// The lighting switch goes to the player controller, not to the render device. With no controller
// the client still stores it.
void CDisplayAdvancedPage::SetSpecular(INT On)
{
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	if (Display.Client) Display.Client->Specular = appSettingsSwitchValue(On);
	if (FEngineController* Controller = Manager ? Manager->GetPlayerController() : nullptr) Controller->SetSpecularLighting(appSettingsSwitchValue(On));
}

void CDisplayAdvancedPage::SetHiResTextures(INT On)
{
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	if (Display.Client) Display.Client->HiResTextures = appSettingsSwitchValue(On);
	if (Display.Device) Display.Device->SetHiResTextures(appSettingsSwitchValue(On));
	bDeviceReset = true;
}

// The client has no copy of this option: the device holds it and SaveShadowAndVSyncConfig saves
// it, as with vertical sync.
void CDisplayAdvancedPage::SetShadowMapping(INT On)
{
	if (URenderDevice* Device = appSettingsDisplay(Manager).Device) Device->SetHWShadowMapping(appSettingsSwitchValue(On));
	bDeviceReset = true;
}

void CDisplayAdvancedPage::SetVSync(INT On)
{
	if (URenderDevice* Device = appSettingsDisplay(Manager).Device) Device->SetVSync(appSettingsSwitchValue(On));
	bDeviceReset = true;
}

// A pending choice wins over the stored option, so the dependencies follow what the player has
// picked before Apply. With neither at hand, the results match GDefaultValues: 1, 0, 1 and 1.
INT CDisplayAdvancedPage::CurrentValue(EDropDown Which) const
{
	const FAdvancedDisplayPending& Pending = appAdvancedDisplayPending();
	const UClient* Client = appSettingsDisplay(Manager).Client;
	switch (Which)
	{
	case DROP_Shader: return Pending.ShaderLevel != -1 ? Pending.ShaderLevel : Client ? Client->ShaderModel : 1;
	case DROP_Antialiasing: return Pending.AntiAliasing != -1 ? Pending.AntiAliasing : Client ? Client->AntiAliasing : 0;
	case DROP_Filtering: return Pending.Anisotropy != -1 ? Pending.Anisotropy : Client ? Client->Anisotropy : 1;
	case DROP_Shadow: return Pending.ShadowQuality != -1 ? Pending.ShadowQuality : Client ? Client->ShadowQuality : 1;
	case DROP_Count: break;
	}
	return 0;
}

void CDisplayAdvancedPage::ShowButtonCaption(EDropDown Which, INT Value)
{
	const FDropDown& Drop = DropDowns[Which];
	// The search runs over Table, not Rows, so a stored value the device does not offer can still
	// be named. A value missing from the table shows the first entry: without level 2 the shader
	// table holds 1, 3 and 3, so a stored 2 reads SM 1.1. An empty table gives an empty caption.
	const auto Found = std::find_if(Drop.Table.begin(), Drop.Table.end(), [Value](const FChoice& C) { return C.Value == Value; });
	const FChoice* Choice = Found != Drop.Table.end() ? &*Found : Drop.Table.empty() ? nullptr : &Drop.Table.front();
	SetElementText(Drop.Button, Choice ? std::u16string(*SettingsText(*Choice->Caption)) : std::u16string());
}

// Passes the level on even while it is still pending, so the shader page refreshes for the level
// picked here. The button leading to that page is shown for levels 2 and 3.
void CDisplayAdvancedPage::ShowShaderLevel(INT Level)
{
	if (ShaderOptionsButton) ShaderOptionsButton->SetVisible(IsHighLevel(Level));
	ShaderPage->ShaderLevel = Level;
	ShaderPage->Refresh();
}

// Reads the stored options rather than the pending ones, which is why Apply clears the record
// before calling it.
void CDisplayAdvancedPage::LoadValues()
{
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	if (!Page || !Display.Client) return;
	UClient& Client = *Display.Client;
	ShowButtonCaption(DROP_Shader, Client.ShaderModel);
	const INT Modes = static_cast<INT>(DropDowns[DROP_Antialiasing].Rows.size());
	// A stored mode beyond the device's list is corrected in the client itself, so caption and
	// option agree. FillLists must have run before, since an empty Rows would turn any mode into
	// 0.
	Client.AntiAliasing = std::clamp(Client.AntiAliasing, 0, std::max(Modes - 1, 0));
	ShowButtonCaption(DROP_Antialiasing, Client.AntiAliasing);
	ShowButtonCaption(DROP_Filtering, Client.Anisotropy);
	ShowButtonCaption(DROP_Shadow, Client.ShadowQuality);
	const bool States[SWITCH_Count] = {Client.Specular != 0, Client.Trilinear != 0, Client.HiResTextures != 0,
	    Display.Device && Display.Device->GetHWShadowMapping(), Display.Device && Display.Device->GetVSync()};
	for (INT i = 0; i < SWITCH_Count; ++i)
	{
		appSetSettingsBoxChecked(Switches[i].Box, States[i]);
		appShowSettingsSwitch(Switches[i].Value, States[i], true);
	}
	ShowShaderLevel(Client.ShaderModel);
	// Comes last because it may override captions and boxes set above.
	UpdateDependencies();
}

// Picking a row changes nothing on the device: the choice goes to the pending record and waits for
// Apply. A row outside the list, such as -1, is ignored.
void CDisplayAdvancedPage::ChooseRow(EDropDown Which, INT Row)
{
	FDropDown& Drop = DropDowns[Which];
	if (Row < 0 || Row >= static_cast<INT>(Drop.Rows.size())) return;
	Drop.List->Select(static_cast<int16_t>(Row), true, true);
	Drop.bOpen = false;
	if (tarsk::Element* List = FindChild(Page, GDropDownNames[Which].List)) List->SetVisible(false);
	if (tarsk::Element* Slider = FindChild(Page, GDropDownNames[Which].Slider)) Slider->SetVisible(false);
	if (tarsk::Element* CatchAll = FindChild(Page, "B_EmptyCatchAllButton")) CatchAll->SetVisible(false);
	// The caption comes from the list because UpdateDependencies may have renamed its first row,
	// which the table does not know.
	const tarsk::ListRow* Shown = Drop.List->GetRow(static_cast<int16_t>(Row));
	SetElementText(Drop.Button, Shown ? Shown->text : std::u16string());
	FAdvancedDisplayPending& Pending = appAdvancedDisplayPending();
	const INT Value = Drop.Rows[Row].Value;
	switch (Which)
	{
	case DROP_Shader: Pending.ShaderLevel = Value; break;
	// Antialiasing's value is its row: the mode number.
	case DROP_Antialiasing: Pending.AntiAliasing = Row; break;
	case DROP_Filtering: Pending.Anisotropy = Value; break;
	case DROP_Shadow: Pending.ShadowQuality = Value; break;
	case DROP_Count: break;
	}
	bModified = true;
	// Ending here for the other lists also stops UpdateDependencies from calling itself, as it
	// picks an antialiasing row through this method.
	if (Which != DROP_Shader) return;
	ShowShaderLevel(Value);
	UpdateDependencies();
}

// Reads the box, so the box must already hold its new state. Code that changes a box itself sets
// it first and calls this afterwards to record the change.
void CDisplayAdvancedPage::ClickSwitch(ESwitch Which)
{
	const bool Checked = appIsSettingsBoxChecked(Switches[Which].Box);
	appShowSettingsSwitch(Switches[Which].Value, Checked, true);
	FAdvancedDisplayPending& Pending = appAdvancedDisplayPending();
	INT* const Slots[SWITCH_Count] = {&Pending.Specular, &Pending.Trilinear, &Pending.HiResTextures, &Pending.ShadowMapping, &Pending.VSync};
	*Slots[Which] = Checked ? 1 : 0;
	bModified = true;
}

// Brings antialiasing and shadow mapping into line with the shader level and the HDR and soft
// shadow options, preferring pending values to stored ones. It has to run after any of these
// change, whether here or on the shader page.
void CDisplayAdvancedPage::UpdateDependencies()
{
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	const FShaderOptionsPending& ShaderPending = appShaderOptionsPending();
	const INT Level = CurrentValue(DROP_Shader);
	const bool HDR = ShaderPending.HDR != -1 ? ShaderPending.HDR != 0 : Display.Client && Display.Client->HDR != 0;
	FDropDown& Antialiasing = DropDowns[DROP_Antialiasing];
	if (IsHighLevel(Level) && HDR)
	{
		// The HDR picture cannot be multisampled.
		RenameFirstRow(Antialiasing.List, std::u16string(*SettingsText(TEXT("DISABLED"))));
		// Skipped when antialiasing is already 0, since ChooseRow would mark the page as modified.
		// The rename comes first so that the button takes over the new text.
		if (CurrentValue(DROP_Antialiasing) != 0) ChooseRow(DROP_Antialiasing, 0);
		SetElementEnabled(Antialiasing.Button->AsInteractive(), false);
	}
	else
	{
		const std::u16string None(*SettingsText(TEXT("NONE")));
		RenameFirstRow(Antialiasing.List, None);
		// The button may still read DISABLED from the other branch. When another mode is chosen it
		// keeps that mode's name.
		if (CurrentValue(DROP_Antialiasing) == 0) SetElementText(Antialiasing.Button, None);
		SetElementEnabled(Antialiasing.Button->AsInteractive(), Antialiasing.Rows.size() > 1);
	}

	const bool SoftShadows = ShaderPending.SoftShadows != -1 ? ShaderPending.SoftShadows != 0 : Display.Client && Display.Client->HQSoftShadows != 0;
	URenderDevice* Device = Display.Device;
	// Soft shadows count at levels 2 and 3; at level 1 the plain shadow mapping test decides even
	// if they are switched on.
	const bool Possible = Device && (IsHighLevel(Level) && SoftShadows ? Device->SupportsHWShadowMappingWithSoftShadows() : Device->SupportsHWShadowMapping());
	FSwitch& Mapping = Switches[SWITCH_ShadowMapping];
	if (!Possible && appIsSettingsBoxChecked(Mapping.Box))
	{
		appSetSettingsBoxChecked(Mapping.Box, false);
		// Goes through ClickSwitch so that the off state becomes pending as if clicked. The switch
		// is not turned on again when shadow mapping becomes possible later.
		ClickSwitch(SWITCH_ShadowMapping);
	}
	SetElementEnabled(Mapping.Box->AsInteractive(), Possible);
	SetElementAlpha(FindChild(Page, "L_ShadowMapping"), Possible ? GLabelAlpha : GAdvancedDimmedAlpha);
	SetElementAlpha(Mapping.Value, Possible ? GAdvancedValueAlpha : GAdvancedDimmedAlpha);
}

void CDisplayAdvancedPage::Apply()
{
	FAdvancedDisplayPending& Pending = appAdvancedDisplayPending();
	const FSettingsDisplay Display = appSettingsDisplay(Manager);
	if (Pending.ShaderLevel != -1) SetShaderLevel(Pending.ShaderLevel);
	if (Pending.Trilinear != -1) SetTrilinear(Pending.Trilinear);
	if (Pending.Specular != -1) SetSpecular(Pending.Specular);
	// An unchanged mode is skipped because SetAntialiasing would ask for a device reset with
	// nothing to change.
	if (Pending.AntiAliasing != -1 && (!Display.Client || Pending.AntiAliasing != Display.Client->AntiAliasing)) SetAntialiasing(Pending.AntiAliasing);
	if (Pending.ShadowQuality != -1) SetShadowQuality(Pending.ShadowQuality);
	if (Pending.Anisotropy != -1) SetTextureFiltering(Pending.Anisotropy);
	if (Pending.HiResTextures != -1) SetHiResTextures(Pending.HiResTextures);
	if (Pending.ShadowMapping != -1) SetShadowMapping(Pending.ShadowMapping);
	if (Pending.VSync != -1) SetVSync(Pending.VSync);
	// Cleared before LoadValues so that the page shows what the setters accepted, not what was
	// asked for: a refused shader level now reads SM 1.1.
	Pending.Clear();
	LoadValues();
	if (Display.Client) Display.Client->SaveConfig();
	if (Display.Device) Display.Device->SaveShadowAndVSyncConfig();
	// Runs before the reset check so that its own request joins this page's and one SetRes at the
	// present size covers both.
	ShaderPage->Apply();
	if ((bDeviceReset || ShaderPage->bDeviceReset) && Display.Device && Display.Viewport)
	{
		Display.Device->SetRes(Display.Viewport, Display.Viewport->SizeX, Display.Viewport->SizeY, Display.Viewport->IsFullscreen());
		ShaderPage->bDeviceReset = false;
	}
	bDeviceReset = false;
	bModified = false;
}

// Works through ChooseRow and ClickSwitch, so the defaults stay pending until Apply. Controls
// already at their default are passed over and do not mark the page as modified. Filtering at 8,
// for example, picks row 0, whose value is 1.
void CDisplayAdvancedPage::ResetToDefaults()
{
	for (INT i = 0; i < DROP_Count; ++i)
	{
		const EDropDown Which = static_cast<EDropDown>(i);
		if (CurrentValue(Which) != GDefaultValues[i]) ChooseRow(Which, GDefaultRows[i]);
	}
	for (INT i = 0; i < SWITCH_Count; ++i)
	{
		// Specular lighting and trilinear filtering return to the page's own state, the rest go off.
		const bool Wanted = (i == SWITCH_Specular || i == SWITCH_Trilinear) && Switches[i].bInitiallyChecked;
		if (appIsSettingsBoxChecked(Switches[i].Box) == Wanted) continue;
		appSetSettingsBoxChecked(Switches[i].Box, Wanted);
		ClickSwitch(static_cast<ESwitch>(i));
	}
	ShaderPage->Reset();
}

bool CDisplayAdvancedPage::OnActivate(tarsk::InteractiveElement* Control)
{
	if (CSettingsPage::OnActivate(Control)) return true;
	if (!Control) return false;
	const auto Consumed = [this] {
		if (Manager) Manager->bInputConsumed = true;
		return true;
	};
	for (INT i = 0; i < DROP_Count; ++i)
	{
		FDropDown& Drop = DropDowns[i];
		if (Control == Drop.Button->AsInteractive())
		{
			if (Drop.Rows.size() <= 1) return Consumed();
			// Closing first keeps one list open at a time.
			CloseLists();
			tarsk::Element* List = FindChild(Page, GDropDownNames[i].List);
			for (const char* Part : {GDropDownNames[i].List, GDropDownNames[i].Slider, "B_EmptyCatchAllButton"})
				if (tarsk::Element* Element = FindChild(Page, Part)) Element->SetVisible(true);
			if (List) SetFocusedControl(Page, List->AsInteractive(), true);
			Drop.bOpen = true;
			// Kept so that the catch-all button can return the focus to the button whose list it
			// closes.
			RememberedButton = Drop.Button;
			return Consumed();
		}
		if (Control->nameId == tarsk::NameCrc(GDropDownNames[i].List))
		{
			ChooseRow(static_cast<EDropDown>(i), SelectedRowValue(Drop.List));
			SetFocusedControl(Page, Drop.Button->AsInteractive(), true);
			return Consumed();
		}
	}
	if (Control->nameId == GAdvancedCatchAllId)
	{
		CloseLists();
		if (RememberedButton) SetFocusedControl(Page, RememberedButton->AsInteractive(), true);
		return Consumed();
	}
	if (Control->nameId == GShaderOptionsId)
	{
		ShaderPage->Show(true);
		return Consumed();
	}
	for (INT i = 0; i < SWITCH_Count; ++i)
		if (Control == Switches[i].Box->AsInteractive())
		{
			ClickSwitch(static_cast<ESwitch>(i));
			return Consumed();
		}
	return false;
}

bool CDisplayAdvancedPage::OnPageUncovered(tarsk::Page* Uncovered, tarsk::Page* Closed)
{
	// The shader options decide what antialiasing and shadow mapping can do.
	if (Closed && ShaderPage->Page && Closed == ShaderPage->Page) UpdateDependencies();
	return CSettingsPage::OnPageUncovered(Uncovered, Closed);
}
