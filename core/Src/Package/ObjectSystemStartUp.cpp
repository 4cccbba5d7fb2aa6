// The object system's steps of the core's start-up and shutdown, installed for
// the start-up below them (it cannot include the object and package layers).
#include "core/System/StartUp.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnObject.h"
#include "core/Package/UnLinker.h"

// The core's start-up runs these steps of the object system in its order.
namespace
{
	void StartObjectSystem()
	{
		appInitLanguageFromSettings();
		appInitLogFlagsFromIni();
		UObject::StaticInit();
		appInitPackageLoaders();
	}

	void StartPlatformObjects(const TCHAR* PlatformIni, const TCHAR* PlatformName)
	{
		// The system object (its config keys load as it is made), the platform's
		// package paths, the root set and the suppressed log events.
		appInitSystemObject();
		appApplyPlatformPaths(PlatformIni, PlatformName);
		if (GSys) GSys->AddToRootSet();
		appApplySuppressedNames();
	}

	const bool GStepsInstalled = []
	{
		GObjectSystemSteps.Start = &StartObjectSystem;
		GObjectSystemSteps.StartPlatform = &StartPlatformObjects;
		GObjectSystemSteps.StartFolders = &appInitProfileAndCacheFolders;
		GObjectSystemSteps.Exit = &UObject::ExitObjectSystem;
		return true;
	}();
}
