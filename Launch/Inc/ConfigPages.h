// The setup wizard's pages after the safe-mode page: the renderer page with
// the automatic render-device detection (the game's own test mode, run as a
// child process), the Direct3D driver page, the detail page that derives
// detail settings from the machine, and the first-time page that ends the
// wizard. Each page names its next one; the wizard shows them.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Strings.h"
#include "launch/DriverList.h"
#include "windows/Controls.h"
#include "windows/WizardPage.h"

#include <string>
#include <vector>

// What the detection needs of the world around it; tests replace it.
class FDetectionServices
{
public:
	virtual ~FDetectionServices() = default;
	// Starts the program with its arguments (no shell); false when it could not start.
	virtual UBOOL StartProgram(const std::vector<std::string>& Argv);
	virtual UBOOL FileExists(const TCHAR* Path);
	virtual void DeleteFile(const TCHAR* Path);
	// Waits Milliseconds, handling the window's messages meanwhile.
	virtual void Wait(DWORD Milliseconds);
	// The program's own executable.
	virtual std::string ExecutablePath();
};

enum { DETECTION_POLL_MS = 100, DETECTION_TIMEOUT_MS = 30000 };

// The test process's arguments: the device test, its log and the wizard's own "INI=" value.
std::vector<std::string> appDetectionArguments(const std::string& Executable, const TCHAR* CmdLine);
// Runs the detection unless "nodetect" is given: true when "Detected.ini" appeared in time.
UBOOL appRunRenderDeviceDetection(FDetectionServices& Services, const TCHAR* CmdLine);

// The machine the detail page decides for.
struct FMachineInfo
{
	QWORD MemoryBytes = 0;
	DOUBLE ProcessorMHz = 0;
	UBOOL HasMMX = 0;
	UBOOL HasCMov = 0;
};
// Writes the detail settings for the chosen device into the system ini; the localisation keys of the decisions, in order.
void appDeriveDetailSettings(const FMachineInfo& Machine, TArray<FString>& Decisions);

// What the setup pages share: their texts come from package "Startup", and a
// page opens (OnOpen) once its dialog has.
class WConfigPage : public WWizardPage
{
public:
	using WWizardPage::WWizardPage;
	const TCHAR* GetPackageName() override { return TEXT("Startup"); }
	void GetWindowClassName(FString& Result) override;
	void OnInitDialog() override;
	virtual void OnOpen() {}
};

class WConfigPageRenderer : public WConfigPage
{
public:
	WConfigPageRenderer(FDetectionServices& InServices, const TArray<FRenderDeviceEntry>& InEntries, WWizardDialog* InOwner = nullptr);
	void OnOpen() override;
	// Runs the detection the first time only, then lists the devices again.
	void OnCurrent() override;
	WWizardPage* GetNext() override;
	void RefreshList();
	// The description label's text for a list entry (empty when there is none).
	FString GetDescription(INT Index) const;
	// The device list's selection: it becomes the device chosen, and the label
	// describes the device whose caption the caret's item shows.
	void ShowDeviceDescription();
	// A double click in the list goes on to the next page.
	void OnDeviceDoubleClick();

	WListBox DeviceList;
	WLabel DescriptionLabel;

	TArray<FDriverListItem> Items;
	INT Selected = -1;
	UBOOL ShowAll = 0;
	FString ListText;
	INT Detections = 0;

private:
	FDetectionServices& Services;
	TArray<FRenderDeviceEntry> Entries;
	UBOOL Current = 0;
};

class WConfigPageDriver : public WConfigPage
{
public:
	explicit WConfigPageDriver(WWizardDialog* InOwner = nullptr);
	void OnOpen() override;
	WWizardPage* GetNext() override;

	FString LinkAddress;
	FString Description;
};

class WConfigPageDetail : public WConfigPage
{
public:
	explicit WConfigPageDetail(const FMachineInfo& InMachine, WWizardDialog* InOwner = nullptr);
	void OnOpen() override;
	WWizardPage* GetNext() override;

	FString Text;

private:
	FMachineInfo Machine;
};

class WConfigPageFirstTime : public WConfigPage
{
public:
	explicit WConfigPageFirstTime(WWizardDialog* InOwner = nullptr);
	// Ends the wizard finished: the game starts.
	WWizardPage* GetNext() override;
	const TCHAR* GetNextText() override;
};

// The render-device declaration ("Package.Class") whose class's caption is Caption
// (any case), the first of Entries that has it; empty when none has.
FString appRenderDeviceOfCaption(const TArray<FRenderDeviceEntry>& Entries, const TCHAR* Caption);

// The machine this program runs on.
FMachineInfo appThisMachine();
