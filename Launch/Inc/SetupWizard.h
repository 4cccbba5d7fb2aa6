// The setup wizard as the start-up checks run it: the config wizard with the
// title and the first page the check chose, the splash screen out of its way
// while it runs.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "launch/DriverList.h"
#include "launch/StartupChecks.h"

class FDetectionServices;
class FWizardUser;

// The render devices the packages' metadata declares.
TArray<FRenderDeviceEntry> appRenderDeviceEntries();
// Runs the wizard on Page; false when it ended unfinished (cancelled, restarted,
// or nobody there to answer it). SplashFile: the splash to show again afterwards, if any.
UBOOL appRunSetupWizard(EWizardPage Page, FDetectionServices& Services, const TArray<FRenderDeviceEntry>& Entries,
	FWizardUser* User, const TCHAR* SplashFile);
