// The engine's UI-library service, answered by the menus: starting it creates
// the one package manager of the game for the engine; shutting it down (after
// every viewport unloaded its menus) releases it.
#include "menus/MenusUILibrary.h"

#include "ui/Engine/PackageManagerVortan.h"

#include "engine/Session/EngineServices.h"

namespace
{
	class FMenusUILibrary : public FEngineUILibrary
	{
	public:
		void Start(UEngine* Engine) override
		{
			tarsk::GetPackageManagerVortan()->engine = Engine;
			bStarted = 1;
		}
		UBOOL IsStarted() override { return bStarted; }
		void Shutdown() override
		{
			tarsk::ReleasePackageManager();
			bStarted = 0;
		}

	private:
		UBOOL bStarted = 0;
	};

	FMenusUILibrary GMenusUILibrary;
	// The engine's service table is constant-initialised: this runs after it.
	const bool GMenusUILibraryInstalled = (appSetUILibrary(&GMenusUILibrary), true);
}

FEngineUILibrary* appMenusUILibrary() { return &GMenusUILibrary; }
