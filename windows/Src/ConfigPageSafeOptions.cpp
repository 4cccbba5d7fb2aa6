/*
 * Offers check boxes for safe start options and starts the program again with the switches they
 * stand for. One table drives the page: its rows give each box's control, its starting state and
 * its switches. When Next is pressed, GetNext gathers the switches, resets the settings if asked,
 * spawns the new instance and ends the wizard. The order matters, since the new instance must not
 * find the old settings.
 */
#include "windows/ConfigPageSafeOptions.h"
#include "windows/ConfigWizard.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/OutputDevice.h"
#include "core/System/ConfigCache.h"
#include "core/System/FileManager.h"
#include "core/System/Folders.h"
#include "core/System/IniSeeding.h"
#include "core/System/Localization.h"

#include "platform/win32/Win32Layer.h"

#include <string>
#include <vector>

using namespace plat;

// Row i belongs to Boxes[i], and GetNext tests row 5, the reset, by its number, so the rows cannot
// be reordered alone. Each switch text begins with a space so that the texts can simply be joined.
const FSafeOption GSafeOptions[8] = {
	{ 1108, 1, TEXT(" -nosound") },
	{ 1109, 1, TEXT(" -no3dsound") },
	{ 1110, 1, TEXT(" -nohard") },
	{ 1112, 1, TEXT(" -nohard -noddraw") },
	{ 1111, 1, TEXT(" -defaultres") },
	{ WConfigPageSafeOptions::ResetSettingsId, 0, nullptr },
	{ 1114, 1, TEXT(" -nommx -nokni -nok6") },
	{ 1115, 1, TEXT(" -nojoy") },
};

namespace
{
	const DialogItem GSafeOptionsItems[] = {
		{ u"BUTTON", u"IDC_NoSound", 1108, WS_VISIBLE, 6, 6, 200, 10 },
		{ u"BUTTON", u"IDC_No3dSound", 1109, WS_VISIBLE, 6, 20, 200, 10 },
		{ u"BUTTON", u"IDC_NoHard", 1110, WS_VISIBLE, 6, 34, 200, 10 },
		{ u"BUTTON", u"IDC_NoDirectDraw", 1112, WS_VISIBLE, 6, 48, 200, 10 },
		{ u"BUTTON", u"IDC_DefaultRes", 1111, WS_VISIBLE, 6, 62, 200, 10 },
		{ u"BUTTON", u"IDC_ResetSettings", WConfigPageSafeOptions::ResetSettingsId, WS_VISIBLE, 6, 76, 200, 10 },
		{ u"BUTTON", u"IDC_NoProcessorFeatures", 1114, WS_VISIBLE, 6, 90, 200, 10 },
		{ u"BUTTON", u"IDC_NoJoystick", 1115, WS_VISIBLE, 6, 104, 200, 10 },
	};
	const DialogTemplate GSafeOptionsTemplate = {
		WS_CHILD, 0, 0, 0, 228, 150, u"", u"MS Shell Dlg", 8,
		GSafeOptionsItems, static_cast<int>(sizeof(GSafeOptionsItems) / sizeof(GSafeOptionsItems[0])),
	};
}

WConfigPageSafeOptions::WConfigPageSafeOptions(WConfigWizard* InOwner)
	: WWizardPage(TEXT("ConfigPageSafeOptions"), TemplateId, InOwner)
{
	// The page owns these boxes and deletes them in its destructor.
	for (INT i = 0; i < 8; ++i) Boxes[i] = new WCheckBox(this, GSafeOptions[i].ControlId);
	UseTemplate(TemplateId, GSafeOptionsTemplate);
}

WConfigPageSafeOptions::~WConfigPageSafeOptions()
{
	for (WCheckBox* Box : Boxes) delete Box;
}

void WConfigPageSafeOptions::OnInitDialog()
{
	WWizardPage::OnInitDialog();
	// The base call comes first so that the controls exist; every box but the reset then starts
	// checked.
	for (INT i = 0; i < 8; ++i) Boxes[i]->SetCheck(GSafeOptions[i].CheckedAtStart ? 1 : 0);
}

const TCHAR* WConfigPageSafeOptions::GetNextText()
{
	return LocalizeGeneral(TEXT("Run"), TEXT("Startup"));
}

FString WConfigPageSafeOptions::GetParameterText()
{
	// Boxes 0 and 3 alone give " -nosound -nohard -noddraw", which StartProgram splits into three
	// arguments.
	FString Parameters;
	for (INT i = 0; i < 8; ++i)
		if (GSafeOptions[i].Switches && Boxes[i]->IsChecked()) Parameters += GSafeOptions[i].Switches;
	return Parameters;
}

WWizardPage* WConfigPageSafeOptions::GetNext()
{
	const FString Parameters = GetParameterText();
	if (Boxes[5]->IsChecked()) ResetSettings();
	const WConfigWizard* Wizard = static_cast<const WConfigWizard*>(Owner);
	const FString Program = Wizard ? Wizard->ExecutableFile : FString(ExecutablePath().c_str());
	if (!StartProgram(Program, Parameters, appBaseDir()))
		GLog->Logf(NAME_Warning, TEXT("The program could not be started again: %s"), *Program);
	// This run stops either way: a second instance is what the page is for.
	EndWizard(0);
	// No page follows; the wizard has already been told to end.
	return nullptr;
}

UBOOL WConfigPageSafeOptions::StartProgram(const FString& Program, const FString& Parameters, const TCHAR* WorkingFolder)
{
	// One argument per switch, never a shell: nothing of the text is interpreted.
	std::vector<std::string> Arguments = { HostPath(*Program) };
	std::u16string Switch;
	// The terminator is handled like a space, so the last switch is stored before the loop ends.
	// Repeated or leading spaces add no empty arguments.
	for (const TCHAR* C = *Parameters;; ++C)
	{
		if (*C && *C != ' ') { Switch += *C; continue; }
		if (!Switch.empty()) Arguments.push_back(ToUtf8(Switch.c_str()));
		Switch.clear();
		if (!*C) break;
	}
	std::vector<const char*> Argv;
	// These pointers reach into the strings of Arguments, which must not change until the spawn
	// has returned.
	for (const std::string& A : Arguments) Argv.push_back(A.c_str());
	Argv.push_back(nullptr);
	const std::string Folder = WorkingFolder ? HostPath(WorkingFolder) : std::string();
	return SpawnDetached(Argv.data(), Folder.empty() ? nullptr : Folder.c_str());
}

void WConfigPageSafeOptions::ResetSettings()
{
	// The settings this program reads, wherever they live: a bare name would
	// reach whatever file the current folder happens to hold.
	const TCHAR* SystemIni = appGetSystemIniName();
	// Without a settings file name there is nothing to detach or delete.
	if (!SystemIni || !*SystemIni) return;
	// Left attached, this run's exit would write the old settings back.
	if (GConfig) GConfig->Detach(SystemIni);
	if (GFileManager) GFileManager->Delete(SystemIni, 0);
}
