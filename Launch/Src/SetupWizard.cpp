/*
 * Runs the setup wizard modally from the page the start-up checks chose, and reports whether the
 * start may go on. The splash gives way to the wizard and comes back only after a finished run.
 * The renderer page works from the list of declared render device classes built here.
 */
#include "launch/SetupWizard.h"

#include "launch/BitmapFile.h"
#include "launch/ConfigPages.h"
#include "launch/SafeModePage.h"
#include "launch/Splash.h"

#include "core/Package/UnFactory.h"
#include "core/System/Localization.h"
#include "engine/Client/RenderDevice.h"
#include "windows/ConfigWizard.h"
#include "windows/WindowManager.h"

TArray<FRenderDeviceEntry> appRenderDeviceEntries()
{
	TArray<FObjectMetadata> Declared;
	// Reads the declared metadata, so no device object is made for the list.
	appGetObjectMetadata(Declared, UClass::StaticClass(), URenderDevice::StaticClass(), 0);
	TArray<FRenderDeviceEntry> Entries;
	for (INT i = 0; i < Declared.Num(); ++i)
	{
		FRenderDeviceEntry Entry;
		Entry.ObjectName = Declared(i).Name;
		Entry.DetectionFile = Declared(i).Autodetect;
		Entries.AddItem(Entry);
	}
	return Entries;
}

UBOOL appRunSetupWizard(EWizardPage Page, FDetectionServices& Services, const TArray<FRenderDeviceEntry>& Entries,
	FWizardUser* User, const TCHAR* SplashFile)
{
	// No page to show counts as success.
	if (Page == WIZARD_None) return 1;
	if (!GWindowManager) InitWindowing();
	WConfigWizard Wizard;
	Wizard.User = User;
	Wizard.BitmapLoader = &LoadBitmapFile;
	WWizardPage* First = nullptr;
	if (Page == WIZARD_SafeMode)
	{
		Wizard.Title = LocalizeGeneral(TEXT("SafeMode"), TEXT("Startup"));
		First = new WConfigPageSafeMode(&Wizard, Services, Entries);
	}
	else
	{
		Wizard.Title = LocalizeGeneral(TEXT("Video"), TEXT("Startup"));
		First = new WConfigPageRenderer(Services, Entries, &Wizard);
	}
	ExitSplash();
	Wizard.Advance(First);
	const plat::INT_PTR Result = Wizard.DoModal();
	// Only a result of 1, such as IDOK, lets the start continue; the splash then stays down.
	if (Result != 1) return 0;
	if (SplashFile) InitSplash(SplashFile);
	return 1;
}
