/*
 * Runs the setup wizard's pages and the detection and settings behind them. The renderer page
 * starts a separate test process, waits for its result file and lists the devices; its choice goes
 * into the configuration, which the detail page reads back to derive settings for the machine.
 * Control passes through GetNext: renderer, then the driver page for the Direct3D device only,
 * then detail, then the first-time page, which ends the wizard. GConfig is the state they share,
 * so the device has to be stored before the detail page opens.
 */
#include "launch/ConfigPages.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Parse.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManager.h"
#include "core/System/Localization.h"
#include "core/System/StartUp.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Layer.h"
#include "platform/win32/Win32Windows.h"
#include "windows/WizardDialog.h"

namespace
{
	const TCHAR* const D3DDevice = TEXT("D3DDrv.D3DRenderDevice");
	const TCHAR* const Client = TEXT("WinDrv.WindowsClient");
	const TCHAR* const DetectedFile = TEXT("Detected.ini");

	const TCHAR* StartupText(const TCHAR* Key) { return Localize(TEXT("General"), Key, TEXT("Startup")); }

	void SetClient(const TCHAR* Key, const TCHAR* Value)
	{
		if (GConfig) GConfig->SetString(Client, Key, Value);
	}

	// The pages' layouts: the controls by number, their texts from the page's section of "Startup".
	const plat::DialogItem GRendererItems[] = {
		{u"LISTBOX", u"", 1103, static_cast<uint32_t>(plat::WS_VISIBLE) | plat::LBS_NOTIFY, 6, 6, 216, 80},
		{u"BUTTON", u"IDC_Compatible", 1109, plat::WS_VISIBLE, 6, 90, 100, 10},
		{u"BUTTON", u"IDC_AllDevices", 1110, plat::WS_VISIBLE, 110, 90, 100, 10},
		{u"STATIC", u"", 1104, plat::WS_VISIBLE, 6, 104, 216, 40},
	};
	const plat::DialogItem GDriverItems[] = {
		{u"BUTTON", u"IDC_WebPage", 1113, plat::WS_VISIBLE, 6, 6, 216, 14},
		{u"STATIC", u"", 1111, plat::WS_VISIBLE, 6, 26, 216, 100},
	};
	const plat::DialogItem GDetailItems[] = {
		{u"EDIT", u"", 1100, plat::WS_VISIBLE, 6, 6, 216, 138},
	};
	const plat::DialogItem GFirstTimeItems[] = {
		{u"STATIC", u"IDC_Ready", 1101, plat::WS_VISIBLE, 6, 6, 216, 40},
	};
	// The template keeps a pointer to the items and a separate count, so the arrays need static
	// lifetime and the count passed below has to change together with its array.
	constexpr plat::DialogTemplate PageTemplate(const plat::DialogItem* Items, int Count)
	{
		return {plat::WS_CHILD, 0, 0, 0, 228, 150, u"", u"MS Shell Dlg", 8, Items, Count};
	}
	const plat::DialogTemplate GRendererTemplate = PageTemplate(GRendererItems, 4);
	const plat::DialogTemplate GDriverTemplate = PageTemplate(GDriverItems, 2);
	const plat::DialogTemplate GDetailTemplate = PageTemplate(GDetailItems, 1);
	const plat::DialogTemplate GFirstTimeTemplate = PageTemplate(GFirstTimeItems, 1);

	// Empty when there is no configuration or no device is set; callers then treat the device as
	// neither software nor Direct3D.
	FString GameRenderDevice()
	{
		FString Device;
		if (GConfig) GConfig->GetFString(TEXT("Engine.Engine"), TEXT("GameRenderDevice"), Device);
		return Device;
	}
}

UBOOL FDetectionServices::StartProgram(const std::vector<std::string>& Argv)
{
	// The pointers borrow the text of Argv, and the closing null marks the end of the list for the
	// spawn call.
	std::vector<const char*> Pointers;
	for (const std::string& A : Argv) Pointers.push_back(A.c_str());
	Pointers.push_back(nullptr);
	return plat::SpawnDetached(Pointers.data());
}

// A size of 0 counts as existing, so the detection's wait ends as soon as the result file is
// created, even if it is still empty.
UBOOL FDetectionServices::FileExists(const TCHAR* Path) { return GFileManager && GFileManager->FileSize(Path) >= 0; }
void FDetectionServices::DeleteFile(const TCHAR* Path) { if (GFileManager) GFileManager->Delete(Path); }
void FDetectionServices::Wait(DWORD Milliseconds)
{
	// The windows keep answering while the test process runs.
	plat::MSG Msg;
	// The queue is emptied before the sleep, so handlers can run inside this call and reach the
	// page that is waiting.
	while (plat::PeekMessage(&Msg, nullptr, 0, 0, plat::PM_REMOVE))
	{
		plat::TranslateMessage(&Msg);
		plat::DispatchMessage(&Msg);
	}
	plat::SleepMilliseconds(Milliseconds);
}
std::string FDetectionServices::ExecutablePath() { return plat::HostPath(plat::ExecutablePath().c_str()); }

std::vector<std::string> appDetectionArguments(const std::string& Executable, const TCHAR* CmdLine)
{
	// One argument each: a value of the wizard's own command line cannot add switches of its own.
	std::vector<std::string> Argv = {Executable, "testrendev=D3DDrv.D3DRenderDevice", "log=Detected.log"};
	// Room for 256 characters and the terminator. With INI=My.ini on the command line the test
	// process gets a fourth argument, INI=My.ini, and so works on the same settings file.
	TCHAR Ini[257] = {};
	if (CmdLine && appParseBuffer(CmdLine, TEXT("INI="), Ini, 257)) Argv.push_back("INI=" + plat::ToUtf8(Ini));
	return Argv;
}

UBOOL appRunRenderDeviceDetection(FDetectionServices& Services, const TCHAR* CmdLine)
{
	// The test process reads the settings from the files: every change goes there first,
	// and this process reads them again afterwards.
	if (GConfig) GConfig->Flush(1);
	// Tested after the flush, so the settings reach the disk even when the test process is
	// skipped.
	if (CmdLine && appParseParam(CmdLine, TEXT("nodetect"))) return 0;
	// A result left by an earlier run would end the wait at once and pass for a fresh one.
	Services.DeleteFile(DetectedFile);
	// A failed start is not reported: the wait below simply runs out.
	Services.StartProgram(appDetectionArguments(Services.ExecutablePath(), CmdLine));
	for (DWORD Waited = 0; Waited < DETECTION_TIMEOUT_MS; Waited += DETECTION_POLL_MS)
	{
		if (Services.FileExists(DetectedFile)) return 1;
		Services.Wait(DETECTION_POLL_MS);
	}
	// One last look, for a file that appeared during the final wait.
	return Services.FileExists(DetectedFile);
}

// Turns the machine's figures and the chosen device's flags into client settings, and adds exactly
// four decisions in a fixed order: sound, skins, world, resolution. Each decision is a text key
// that the detail page looks up. The high choices write no setting, so values already in the
// configuration stay.
void appDeriveDetailSettings(const FMachineInfo& Machine, TArray<FString>& Decisions)
{
	Decisions.Empty();
	const FString Device = GameRenderDevice();
	// Stays 0 when the device has no DescFlags entry, which leaves the choice to memory and
	// processor.
	INT Flags = 0;
	if (GConfig && !Device.IsEmpty()) GConfig->GetInt(*Device, TEXT("DescFlags"), Flags);
	const UBOOL Software = Device == SOFTWARE_RENDER_DEVICE;

	// An unknown speed arrives as 0 MHz and counts as slow. A fast machine with a device that is
	// neither software nor Direct3D keeps its configured frame rate.
	if (Software || Machine.ProcessorMHz < 280) SetClient(TEXT("MinDesiredFrameRate"), TEXT("20"));
	else if (Device == D3DDevice) SetClient(TEXT("MinDesiredFrameRate"), TEXT("28"));

	// The limit is 32 MB and must be exceeded: a machine reporting exactly 32 MB gets low sound.
	if (Machine.HasMMX && Machine.MemoryBytes > 0x2000000)
		Decisions.AddItem(FString(TEXT("SoundHigh")));
	else
	{
		Decisions.AddItem(FString(TEXT("SoundLow")));
		// The sections of the older audio and player classes: nothing of this system reads them.
		if (GConfig)
		{
			const TCHAR* Audio = TEXT("Galaxy.GalaxyAudioSubsystem");
			GConfig->SetString(Audio, TEXT("UseReverb"), TEXT("False"));
			GConfig->SetString(Audio, TEXT("OutputRate"), TEXT("11025Hz"));
			GConfig->SetString(Audio, TEXT("UseSpatial"), TEXT("False"));
			GConfig->SetString(Audio, TEXT("UseFilter"), TEXT("False"));
			GConfig->SetString(Audio, TEXT("EffectsChannels"), TEXT("8"));
			GConfig->SetBool(Audio, TEXT("LowSoundQuality"), 1);
			GConfig->SetString(TEXT("Botpack.TournamentPlayer"), TEXT("AnnouncerVolume"), TEXT("false"));
			GConfig->SetString(TEXT("Botpack.TournamentPlayer"), TEXT("bNoVoiceTaunts"), TEXT("true"));
		}
	}
	// The flags read as values, as the devices set them: 8 asks for low skins, 4 for a low world.
	if (Machine.MemoryBytes < 0x6000000 || (Flags & 8))
	{
		Decisions.AddItem(FString(TEXT("SkinsLow")));
		SetClient(TEXT("SkinDetail"), TEXT("Medium"));
	}
	else
		Decisions.AddItem(FString(TEXT("SkinsHigh")));
	if (Machine.MemoryBytes < 0x4000000 || (Flags & 4))
	{
		Decisions.AddItem(FString(TEXT("WorldLow")));
		SetClient(TEXT("TextureDetail"), TEXT("Medium"));
	}
	else
		Decisions.AddItem(FString(TEXT("WorldHigh")));

	// Keys and the two value rows are parallel arrays of six, matched by index in the loop below.
	const TCHAR* const Keys[] = {TEXT("WindowedViewportX"), TEXT("WindowedViewportY"), TEXT("WindowedColorBits"),
		TEXT("FullscreenViewportX"), TEXT("FullscreenViewportY"), TEXT("FullscreenColorBits")};
	const TCHAR* const Tiny[] = {TEXT("320"), TEXT("240"), TEXT("16"), TEXT("320"), TEXT("240"), TEXT("16")};
	const TCHAR* const Small[] = {TEXT("512"), TEXT("384"), TEXT("16"), TEXT("512"), TEXT("384"), TEXT("16")};
	const TCHAR* const* Resolution = nullptr;
	// Tiny is for the software device on a processor lacking MMX or conditional moves. Software on
	// a better processor, or another device with flag 4, gets Small; everything else keeps its
	// resolution.
	if ((!Machine.HasMMX || !Machine.HasCMov) && Software) Resolution = Tiny;
	else if (Software || (Flags & 4)) Resolution = Small;
	if (Resolution)
	{
		Decisions.AddItem(FString(TEXT("ResLow")));
		for (INT i = 0; i < 6; ++i) SetClient(Keys[i], Resolution[i]);
	}
	else
		Decisions.AddItem(FString(TEXT("ResHigh")));
}

FMachineInfo appThisMachine()
{
	FMachineInfo M;
	M.MemoryBytes = plat::PhysicalMemory();
	// Seconds per cycle become megahertz: 2e-9 gives 500. An unmeasured clock gives 0 instead of a
	// division by zero.
	M.ProcessorMHz = GSecondsPerCycle > 0 ? 1e-6 / GSecondsPerCycle : 0;
	M.HasMMX = GIsMMX;
	M.HasCMov = GIsCMov;
	return M;
}

// --- The pages' common part -----------------------------------------------------------------

void WConfigPage::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(*FString::Printf(TEXT("W%s"), GetPageName()));
}

// The base handler runs first; OnOpen is then the place where a page prepares its own text and
// state.
void WConfigPage::OnInitDialog()
{
	WWizardPage::OnInitDialog();
	OnOpen();
}

// --- Renderer page --------------------------------------------------------------------------

WConfigPageRenderer::WConfigPageRenderer(FDetectionServices& InServices, const TArray<FRenderDeviceEntry>& InEntries, WWizardDialog* InOwner)
	: WConfigPage(TEXT("ConfigPageRenderer"), 2017, InOwner)
	, DeviceList(this, 1103)
	, DescriptionLabel(this, 1104)
	, Services(InServices)
	, Entries(InEntries)
{
	DeviceList.SelectionChangeDelegate = FWindowDelegate(this, &WConfigPageRenderer::ShowDeviceDescription);
	DeviceList.DoubleClickDelegate = FWindowDelegate(this, &WConfigPageRenderer::OnDeviceDoubleClick);
	// The template is registered under the same number that the constructor hands to its base, and
	// the two have to stay equal.
	UseTemplate(2017, GRendererTemplate);
}

void WConfigPageRenderer::OnOpen()
{
	ShowAll = 0;
	// Stands in for the list until RefreshList clears it after the detection.
	ListText = StartupText(TEXT("Detecting"));
}

void WConfigPageRenderer::OnCurrent()
{
	if (Current) return;
	// Set before the detection because its wait dispatches messages: a second call arriving
	// meanwhile returns above instead of starting another test process.
	Current = 1;
	++Detections;
	// The result is not needed: after a timeout the list is filled all the same, from whatever
	// ranks the devices have.
	appRunRenderDeviceDetection(Services, appCmdLine());
	RefreshList();
}

void WConfigPageRenderer::RefreshList()
{
	// Items and Selected are filled before the window check, so GetNext has a device to store even
	// when the list control does not exist.
	Selected = appFillDriverList(Entries, ShowAll, Items);
	ListText = FString();
	if (!DeviceList.hWnd) return;
	DeviceList.Empty();
	for (INT i = 0; i < Items.Num(); ++i) DeviceList.AddString(*Items(i).Caption);
	if (Selected >= 0) DeviceList.SetCurrent(Selected);
	ShowDeviceDescription();
}

void WConfigPageRenderer::OnDeviceDoubleClick()
{
	// A double click acts as the Next button, so the choice is stored by GetNext in both cases.
	if (Owner) Owner->OnNextButton();
}

void WConfigPageRenderer::ShowDeviceDescription()
{
	// A negative index means that nothing is chosen in the list: Selected keeps its earlier value
	// and the description is blanked.
	const INT Caret = DeviceList.GetCurrent();
	// The list shows the devices in the order of Items: the one chosen there is the one stored.
	if (Caret >= 0 && Caret < Items.Num()) Selected = Caret;
	const FString Device = Caret >= 0 ? appRenderDeviceOfCaption(Entries, *DeviceList.GetString(Caret)) : FString();
	DescriptionLabel.SetText(Device.IsEmpty() ? TEXT("") : Localize(TEXT("Descriptions"), *Device, TEXT("Startup"), nullptr, 1));
}

// Goes back from the displayed caption to the class path by localising each entry's caption again.
// The comparison ignores case and the first match wins; entries without a dot are skipped, and a
// null or unknown caption gives an empty string.
FString appRenderDeviceOfCaption(const TArray<FRenderDeviceEntry>& Entries, const TCHAR* Caption)
{
	for (INT i = 0; Caption && i < Entries.Num(); ++i)
	{
		FString Package, Class;
		if (!Entries(i).ObjectName.Split(TEXT("."), &Package, &Class)) continue;
		if (appStricmp(Caption, Localize(*Class, TEXT("ClassCaption"), *Package)) == 0) return Entries(i).ObjectName;
	}
	return FString();
}

FString WConfigPageRenderer::GetDescription(INT Index) const
{
	if (Index < 0 || Index >= Items.Num()) return FString();
	return FString(Localize(TEXT("Descriptions"), *Items(Index).ClassPath, TEXT("Startup"), nullptr, 1));
}

// Stores the choice, then makes the next page. The order matters because the detail page reads
// GameRenderDevice from the configuration when it opens. With no valid selection nothing is
// written and the detail page follows directly.
WWizardPage* WConfigPageRenderer::GetNext()
{
	FString Device;
	if (Selected >= 0 && Selected < Items.Num())
	{
		Device = Items(Selected).ClassPath;
		if (GConfig) GConfig->SetString(TEXT("Engine.Engine"), TEXT("GameRenderDevice"), *Device);
	}
	if (Device == D3DDevice) return new WConfigPageDriver(Owner);
	return new WConfigPageDetail(appThisMachine(), Owner);
}

// --- Driver, detail and first-time pages ----------------------------------------------------

WConfigPageDriver::WConfigPageDriver(WWizardDialog* InOwner)
	: WConfigPage(TEXT("ConfigPageDriver"), 2022, InOwner)
{
	UseTemplate(2022, GDriverTemplate);
}

void WConfigPageDriver::OnOpen()
{
	const FString Address = StartupText(TEXT("Direct3DWebPage"));
	// Only a web address is ever opened: the text comes from a file the user can change.
	if (Address.Left(7) == TEXT("http://") || Address.Left(8) == TEXT("https://")) LinkAddress = Address;
	FString Text;
	// An empty or absent description leaves the member as it was.
	if (GConfig && GConfig->GetFString(D3DDevice, TEXT("Description"), Text) && !Text.IsEmpty()) Description = Text;
}

WWizardPage* WConfigPageDriver::GetNext()
{
	return new WConfigPageDetail(appThisMachine(), Owner);
}

WConfigPageDetail::WConfigPageDetail(const FMachineInfo& InMachine, WWizardDialog* InOwner)
	: WConfigPage(TEXT("ConfigPageDetail"), 2018, InOwner), Machine(InMachine)
{
	UseTemplate(2018, GDetailTemplate);
}

// Opening this page already writes the derived settings to the configuration; the text only
// reports them. Each decision, such as SkinsLow, is a key in the Startup texts and becomes one
// line.
void WConfigPageDetail::OnOpen()
{
	TArray<FString> Decisions;
	appDeriveDetailSettings(Machine, Decisions);
	Text = FString();
	for (INT i = 0; i < Decisions.Num(); ++i)
	{
		Text += StartupText(*Decisions(i));
		// A multi-line edit control breaks lines at a carriage return and line feed together.
		Text += TEXT("\r\n");
	}
}

WWizardPage* WConfigPageDetail::GetNext()
{
	return new WConfigPageFirstTime(Owner);
}

WConfigPageFirstTime::WConfigPageFirstTime(WWizardDialog* InOwner)
	: WConfigPage(TEXT("ConfigPageFirstTime"), 2019, InOwner)
{
	UseTemplate(2019, GFirstTimeTemplate);
}

// The last step: the wizard is ended with 1, and null says that no page follows.
WWizardPage* WConfigPageFirstTime::GetNext()
{
	EndWizard(1);
	return nullptr;
}

const TCHAR* WConfigPageFirstTime::GetNextText()
{
	return StartupText(TEXT("Run"));
}
