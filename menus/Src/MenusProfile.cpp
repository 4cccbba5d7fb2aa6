// The menus manager's current profile and the program's profiles and saves.
#include "menus/MenusManager.h"

#include "engine/Game/SaveGameManager.h"
#include "engine/Input/TarskInteraction.h"
#include "engine/Session/GameEngine.h"

#include "ui/Engine/PackageManagerVortan.h"

FGameFlowEngine* CMenusManager::FlowEngine() const
{
	tarsk::PackageManagerVortan* Packages = tarsk::GetPackageManagerVortan();
	return Packages ? dynamic_cast<FGameFlowEngine*>(Packages->engine) : nullptr;
}

FSaveGameManager& CMenusManager::SaveGames()
{
	if (!SaveGameManager) SaveGameManager = std::make_unique<FSaveGameManager>(FlowEngine());
	return *SaveGameManager;
}

bool CMenusManager::SelectProfile(const FString& Name)
{
	if (!Interaction) return false;
	FProfile Loaded;
	if (!SaveGames().LoadProfile(*Name, Loaded)) return false;
	ProfileData = Loaded;
	ProfileName = Name;
	return true;
}

bool CMenusManager::SaveProfile()
{
	return Interaction && HasProfile() && SaveGames().SaveProfile(*ProfileName, ProfileData);
}

bool CMenusManager::DefaultProfileExists() { return SaveGames().ProfileExists(GetDefaultProfileName()) != 0; }

bool CMenusManager::RecreateDefaultProfile()
{
	SaveGames().DeleteProfile(GetDefaultProfileName());
	return SaveGames().CreateProfile(GetDefaultProfileName()) != 0;
}

bool CMenusManager::SelectDefaultProfile()
{
	FProfile Probe;
	if (!SaveGames().LoadProfile(GetDefaultProfileName(), Probe)) RecreateDefaultProfile();
	return SelectProfile(GetDefaultProfileName());
}
