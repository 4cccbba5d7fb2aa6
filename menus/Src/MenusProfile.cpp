// The menus manager's current profile and the program's profiles and saves.
#include "menus/MenusManager.h"

#include "engine/Game/GameFlow.h"
#include "engine/Game/SaveGameManager.h"
#include "engine/Game/StartMap.h"
#include "engine/Game/StartMapList.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/UnInput.h"
#include "engine/Input/TarskInteraction.h"
#include "engine/Level/PlayerInput.h"
#include "engine/Session/GameEngine.h"
#include "engine/Session/UnEngine.h"

#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/EPlayerInfo.h"

#include "ui/Engine/PackageManagerVortan.h"

#include "core/Base/CoreGlobals.h"
#include "core/Object/UnProperty.h"
#include "core/System/ConfigCache.h"

FGameFlowEngine* CMenusManager::FlowEngine() const
{
	// The cast gives null for an engine that doesn't run the game flow, as well as for no engine.
	tarsk::PackageManagerVortan* Packages = tarsk::GetPackageManagerVortan();
	return Packages ? dynamic_cast<FGameFlowEngine*>(Packages->engine) : nullptr;
}

FSaveGameManager& CMenusManager::SaveGames()
{
	// Made at first use with the flow engine known at that moment, then kept; a later change of
	// engine doesn't reach it.
	if (!SaveGameManager) SaveGameManager = std::make_unique<FSaveGameManager>(FlowEngine());
	return *SaveGameManager;
}

UInput* CMenusManager::GetPlayerInput() const
{
	UViewport* Viewport = Interaction ? Interaction->EffectiveViewport() : nullptr;
	return Viewport && Viewport->LocalPlayers ? Cast<UInput>(Viewport->LocalPlayers->FindInput(PlayerIndex)) : nullptr;
}

UPlayerInput* CMenusManager::GetPlayerOptions() const
{
	UViewport* Viewport = Interaction ? Interaction->EffectiveViewport() : nullptr;
	return appGetInputOptions(Viewport && Viewport->LocalPlayers ? Cast<APlayerController>(Viewport->LocalPlayers->FindController(PlayerIndex)) : nullptr);
}

bool CMenusManager::SelectProfile(const FString& Name)
{
	if (!Interaction) return false;
	// The partner's station keeps his profile: here he only gets his name.
	if (IsRemotePartner())
	{
		UpdatePlayerName();
		// False means that no profile was loaded, even though the name was given to the player.
		return false;
	}
	if (!HasProfileRecord()) return false;
	// Loaded into a local copy, so a failed load leaves the current profile and its name
	// untouched.
	FProfile Loaded;
	if (!SaveGames().LoadProfile(*Name, Loaded)) return false;
	ProfileData = Loaded;
	// Must be set before UpdatePlayerName, which reads it, and before the key files below are
	// chosen by it.
	ProfileName = Name;
	UpdatePlayerName();
	// The campaign's game variables go on with the profile's values.
	if (GEngineGameFlow)
		for (INT i = 0; i < GAMEFLOW_SavedValueCount && i < PROFILE_ValueCount; ++i) GEngineGameFlow->SavedValues[i] = ProfileData.Values[i];
	// The player's keys are the profile's own.
	if (UInput* Input = GetPlayerInput()) Input->LoadConfig(0, nullptr, *SaveGames().ProfileIni(*ProfileName));
	if (UPlayerInput* Options = GetPlayerOptions()) Options->LoadConfig(0, nullptr, *SaveGames().ProfileIni(*ProfileName));
	// The client's option bit goes with whichever profile is current.
	const UEngine* Engine = GetEngine();
	// Only the lowest bit is taken from the client and the player's other bits stay: player flags
	// 7 with client flags 4 give 6.
	if (AEPlayerController* Player = GetGamePlayer(); Player && Engine && Engine->Client)
		Player->OptionFlags = (Player->OptionFlags & ~1u) | (Engine->Client->OptionFlags & 1u);
	return true;
}

FString CMenusManager::UpdatePlayerName() { return GivePlayerName(ProfileName); }

FString CMenusManager::GivePlayerName(const FString& Name)
{
	AEPlayerController* Player = GetGamePlayer();
	// The name is returned even when there is no player to receive it.
	if (Player && Player->PlayerInfo) Player->PlayerInfo->PlayerName = Name;
	return Name;
}

bool CMenusManager::SaveProfile()
{
	if (!Interaction || !HasProfile()) return false;
	// Comes before the save, so the file holds the campaign's values as they are now. If the save
	// then fails, the keys aren't written either.
	ReadBackGameVariables();
	if (!SaveGames().SaveProfile(*ProfileName, ProfileData)) return false;
	if (UInput* Input = GetPlayerInput())
	{
		// The same file that SelectProfile loads the keys and options from.
		const FString Ini = SaveGames().ProfileIni(*ProfileName);
		Input->SaveConfig(CPF_Config, *Ini);
		if (UPlayerInput* Options = GetPlayerOptions()) Options->SaveConfig(CPF_Config, *Ini);
		// Written now: the keys must not wait for the program's end to be kept.
		if (GConfig) GConfig->Flush(0, *Ini);
	}
	return true;
}

void CMenusManager::ReadBackGameVariables()
{
	// The front end and a network game have no campaign variables of this player to keep.
	FGameFlowEngine* Flow = FlowEngine();
	const UEngine* Engine = GetEngine();
	// In these cases ProfileData keeps its values, and SaveProfile writes them back unchanged.
	if (!GEngineGameFlow || !Flow || Flow->IsFlowMenuLevel() || (Engine && Engine->NetworkSession)) return;
	FGameVariableList& Variables = GEngineGameFlow->GetGameVariables();
	const FStartMap* Map = appStartMapList().GetCurrentMap();
	// The variables are refreshed from the current map's object before they are copied out below;
	// a negative identity means there is no object to read.
	if (Map && Map->Identity >= 0) Variables.ReadFromObject(Map->Identity);
	// The size is passed in bytes, not in values, and covers the whole array.
	Variables.GiveValues(ProfileData.Values, PROFILE_ValueCount * static_cast<INT>(sizeof(INT)));
}

bool CMenusManager::DefaultProfileExists() { return SaveGames().ProfileExists(GetDefaultProfileName()) != 0; }

bool CMenusManager::RecreateDefaultProfile()
{
	// The old profile is removed first, so the new one doesn't meet an existing one of the same
	// name.
	SaveGames().DeleteProfile(GetDefaultProfileName());
	return SaveGames().CreateProfile(GetDefaultProfileName()) != 0;
}

bool CMenusManager::SelectDefaultProfile()
{
	FProfile Probe;
	// The probe only finds out whether the profile can be loaded, which an existing but unreadable
	// one can't. SelectProfile loads it again, and its result also covers a failed creation.
	if (!SaveGames().LoadProfile(GetDefaultProfileName(), Probe)) RecreateDefaultProfile();
	return SelectProfile(GetDefaultProfileName());
}
