#include "menus/MenuInteractions.h"

#include "menus/PreGameMenusManager.h"

#include "ui/Engine/PackageManagerVortan.h"

#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/UnViewport.h"

#include "core/Package/StaticClassRegistry.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"

IMPLEMENT_CLASS(UGHTarskInteractionPREGame)

namespace
{
	const UBOOL GPreGameInstalled = appInstallStaticClassAccessor(TEXT("UGHTarskInteractionPREGame"), &UGHTarskInteractionPREGame::StaticClass);

	const char* const GPreGamePackages[] = {"system_PC", "Main"};
	bool GMenusStaticInitDone = false;
}

void appMenusStaticInit()
{
	if (GMenusStaticInitDone) return;
	GMenusStaticInitDone = true;
}

void appMenuPackageNames(const TCHAR* ClassSection, const char* const* Defaults, INT Count, CMenusManager& Manager)
{
	Manager.PackageNames.clear();
	FString List;
	if (GConfig && GConfig->GetFString(ClassSection, TEXT("UIPackages"), List) && List.Len())
	{
		std::string Name;
		for (const TCHAR* C = *List;; ++C)
		{
			if (!*C || *C == ',')
			{
				if (!Name.empty()) Manager.PackageNames.push_back(Name);
				Name.clear();
				if (!*C) break;
			}
			else if (*C != ' ') Name += static_cast<char>(*C < 256 ? *C : 127);
		}
		return;
	}
	for (INT i = 0; i < Count; ++i) Manager.PackageNames.push_back(Defaults[i]);
}

BYTE appFirstLocalPlayerId(UViewport* Viewport)
{
	return Viewport && Viewport->LocalPlayers && Viewport->LocalPlayers->Num() ? Viewport->LocalPlayers->GetEntryId(0) : 0;
}

UBOOL UGHTarskInteractionPREGame::CreateMenusManagers(UEngine* Engine)
{
	appMenusStaticInit();
	tarsk::PackageManagerVortan* Packages = tarsk::GetPackageManagerVortan();
	if (!Packages->engine) Packages->engine = Engine;
	DestroyMenusManagers();
	Manager = new CPreGameMenusManagerPC(this, appFirstLocalPlayerId(EffectiveViewport()));
	appMenuPackageNames(TEXT("TesseraMenus.GHTarskInteractionPREGame"), GPreGamePackages, 2, *Manager);
	Manager->Init();
	MenusManager = Manager;
	return 1;
}

void UGHTarskInteractionPREGame::DestroyMenusManagers()
{
	if (Manager)
	{
		Manager->Shutdown();
		delete Manager;
		Manager = nullptr;
	}
	UGHTarskInteraction::DestroyMenusManagers();
}

UBOOL UGHTarskInteractionPREGame::KeyEvent(BYTE& Key, BYTE& Action, FLOAT Delta)
{
	// The front end takes every key while it is up.
	if (Manager) Manager->bInputConsumed = true;
	return UGHTarskInteraction::KeyEvent(Key, Action, Delta);
}

void UGHTarskInteractionPREGame::Destroy()
{
	DestroyMenusManagers();
	UGHTarskInteraction::Destroy();
}
