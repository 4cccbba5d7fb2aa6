// The menus manager's current profile and the program's profiles and saves.
#include "menus/MenusManager.h"

#include "engine/Game/SaveGameManager.h"
#include "engine/Input/TarskInteraction.h"
#include "engine/Session/GameEngine.h"

#include "ui/Engine/PackageManagerVortan.h"

FSaveGameManager& CMenusManager::SaveGames()
{
	if (!SaveGameManager)
	{
		UEngine* Engine = tarsk::GetPackageManagerVortan()->engine;
		SaveGameManager = std::make_unique<FSaveGameManager>(dynamic_cast<FGameFlowEngine*>(Engine));
	}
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
