/*
 * Connects the engine's keys, ticks and events to the menus managers of the front end, a solo
 * mission and a co-operative mission. The first two own a single manager; the third keeps one for
 * each local player with a controller and points MenusManager at the one a call concerns. Creating
 * managers destroys the previous ones first, then fills in the package names and initialises the
 * new ones. Keys pass a manager's own tests and its hook before they reach the shared interaction
 * code.
 */
#include "menus/MenuInteractions.h"

#include "menus/InGameMenusManager.h"
#include "menus/PreGameMenusManager.h"

#include "ui/Engine/PackageManagerVortan.h"

#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/InputKeys.h"
#include "engine/Input/InputSeams.h"
#include "engine/Input/UnInput.h"
#include "engine/Session/GameEngine.h"

#include "core/Package/StaticClassRegistry.h"
#include "core/Base/CoreGlobals.h"
#include "core/System/ConfigCache.h"

IMPLEMENT_CLASS(UGHTarskInteractionPREGame)
IMPLEMENT_CLASS(UGHTarskInteractionSPGame)
IMPLEMENT_CLASS(UGHTarskInteractionMPGame)

namespace
{
	// These constants exist for their initialisers, which register each class accessor by name
	// while the program's statics are set up.
	const UBOOL GPreGameInstalled = appInstallStaticClassAccessor(TEXT("UGHTarskInteractionPREGame"), &UGHTarskInteractionPREGame::StaticClass);

	const UBOOL GSoloInstalled = appInstallStaticClassAccessor(TEXT("UGHTarskInteractionSPGame"), &UGHTarskInteractionSPGame::StaticClass);
	const UBOOL GCoopInstalled = appInstallStaticClassAccessor(TEXT("UGHTarskInteractionMPGame"), &UGHTarskInteractionMPGame::StaticClass);

	// These lists serve only when the configuration names no packages for the class.
	const char* const GPreGamePackages[] = {"system_PC", "main_PC", "Save_Load_PC", "online_PC", "options_PC"};
	const char* const GInGamePackages[] = {"system_PC", "hud_PC", "pause_PC", "Save_Load_PC", "organiser_PC", "loadout_single_PC", "briefing_PC", "computer_PC", "training_PC", "mission_review_PC", "options_PC"};
	// A co-operative game's players have the HUD of the whole screen over the network, or of their half on one machine.
	const char* const GCoopPackages[] = {"system_PC", "hud_PC", "pause_PC", "Save_Load_PC", "hud_split", "hud_split2", "organiser_PC", "online_PC", "briefing_PC", "computer_PC", "computer_split", "computer_split2", "training_PC", "mission_review_PC", "mission_review_split", "options_PC"};

	// The package manager serves the engine the menus were created for.
	void UseEngine(UEngine* Engine)
	{
		tarsk::PackageManagerVortan* Packages = tarsk::GetPackageManagerVortan();
		// An engine already set is kept.
		if (!Packages->engine) Packages->engine = Engine;
	}

	template <INT Count>
	CInGameMenusManager* NewInGameManager(UGHTarskInteraction* Interaction, const TCHAR* Section, const char* const (&Defaults)[Count], BYTE Player)
	{
		CInGameMenusManager* Manager = new CInGameMenusManager(Interaction, Player);
		// The names are in place before Init runs.
		appMenuPackageNames(Section, Defaults, Count, *Manager);
		Manager->Init();
		return Manager;
	}

	// Takes the owner's pointer by reference and nulls it, so a second call finds nothing to
	// delete.
	template <class TManager> void DeleteManager(TManager*& Manager)
	{
		if (!Manager) return;
		Manager->Shutdown();
		delete Manager;
		Manager = nullptr;
	}
	bool GMenusStaticInitDone = false;

	// The command the viewport's input binds to an engine key; null without one.
	const TCHAR* BindingOf(UViewport* Viewport, INT Key)
	{
		UInput* Input = Viewport ? Cast<UInput>(Viewport->Input) : nullptr;
		// The range is tested before the key indexes the bindings; a code outside it counts as
		// unbound.
		return Input && Key >= 0 && Key < NUM_BINDABLE_CODES ? *Input->Bindings[Key] : nullptr;
	}

	// The answer 1 means that a manager was there to receive the event, not that it acted on it.
	UBOOL SendToManager(CMenusManager* Manager, INT Code, INT Param1, const TCHAR* Text)
	{
		if (!Manager) return 0;
		Manager->HandleTextEvent(Code, Param1, Text);
		return 1;
	}

	// Only the lock-step game's event message carries a payload the in-game manager reads.
	UBOOL SendSyncToManager(CMenusManager* Manager, INT Message, INT Kind, const BYTE* Payload)
	{
		// The cast gives null for a missing manager and for one that is not an in-game manager;
		// both answer 0.
		CInGameMenusManager* InGame = dynamic_cast<CInGameMenusManager*>(Manager);
		if (!InGame || Message != UGameEngine::LOCKSTEP_SYNC_EVENT_MESSAGE) return 0;
		InGame->OnSyncEvent(Kind, Payload);
		return 1;
	}

	// Send to each manager whose player's controller that is; false when none took it.
	template <typename Send>
	UBOOL SendToManagersOf(UViewport* Viewport, const TArray<CMenusManager*>& Managers, UObject* Controller, Send&& Each)
	{
		if (!Controller || !Viewport || !Viewport->LocalPlayers) return 0;
		UBOOL Sent = 0;
		for (INT i = 0; i < Managers.Num(); ++i)
			if (Viewport->LocalPlayers->FindController(Managers(i)->PlayerIndex) == Controller) Sent |= Each(Managers(i));
		return Sent;
	}
}

void appMenusStaticInit()
{
	if (GMenusStaticInitDone) return;
	GMenusStaticInitDone = true;
}

// A configured list replaces the defaults as a whole. Spaces are dropped wherever they stand and
// empty names are skipped, so "hud_PC, ,pause_PC" gives two names. A list holding nothing but
// commas gives none and does not fall back to the defaults.
void appMenuPackageNames(const TCHAR* ClassSection, const char* const* Defaults, INT Count, CMenusManager& Manager)
{
	Manager.PackageNames.clear();
	FString List;
	if (GConfig && GConfig->GetFString(ClassSection, TEXT("UIPackages"), List) && List.Len())
	{
		std::string Name;
		// The loop has no condition of its own because the terminator is treated like a comma
		// first: the last name is stored, and only then does the loop end.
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

// Answers 0 when there is no viewport, no player list or no player in it.
BYTE appFirstLocalPlayerId(UViewport* Viewport)
{
	return Viewport && Viewport->LocalPlayers && Viewport->LocalPlayers->Num() ? Viewport->LocalPlayers->GetEntryId(0) : 0;
}

UBOOL UGHTarskInteractionPREGame::CreateMenusManagers(UEngine* Engine)
{
	appMenusStaticInit();
	UseEngine(Engine);
	// A repeated call must not leave the former manager behind.
	DestroyMenusManagers();
	Manager = new CPreGameMenusManagerPC(this, appFirstLocalPlayerId(EffectiveViewport()));
	appMenuPackageNames(TEXT("TesseraMenus.GHTarskInteractionPREGame"), GPreGamePackages, ARRAY_COUNT(GPreGamePackages), *Manager);
	Manager->Init();
	// Manager is the owning pointer; MenusManager names the same object for the shared base code.
	MenusManager = Manager;
	return 1;
}

void UGHTarskInteractionPREGame::DestroyMenusManagers()
{
	DeleteManager(Manager);
	UGHTarskInteraction::DestroyMenusManagers();
}

UBOOL UGHTarskInteractionPREGame::KeyEvent(BYTE& Key, BYTE& Action, FLOAT Delta)
{
	// The front end takes every key while it is up.
	if (Manager) Manager->bInputConsumed = true;
	// The hook hears the key before the base does, and a key it takes goes no further.
	if (Manager && Manager->OfferKeyToHook(Key, Action, Delta)) return 1;
	return UGHTarskInteraction::KeyEvent(Key, Action, Delta);
}

void UGHTarskInteractionPREGame::Destroy()
{
	DestroyMenusManagers();
	UGHTarskInteraction::Destroy();
}

void UGHTarskInteractionPREGame::ForwardToAllMenus(INT Event, INT A, INT B)
{
	if (Manager) Manager->HandleEvent(Event, A, B);
}

void UGHTarskInteractionPREGame::RestartMenuMusic(UBOOL bPlay)
{
	if (!Manager) return;
	// Cleared even when nothing is to be played, so a later start does not count the music as
	// running.
	Manager->bMenuMusicStarted = false;
	if (!bPlay) return;
	if (auto* Front = dynamic_cast<CPreGameMenusManagerPC*>(Manager)) Front->PlayMenuMusic();
}

UBOOL UGHTarskInteractionPREGame::SendMenuEvent(UObject* Controller, INT Code, INT Param1, const TCHAR* Text)
{
	(void)Controller;
	return SendToManager(Manager, Code, Param1, Text);
}

// --- A solo mission --------------------------------------------------------------------

UBOOL UGHTarskInteractionSPGame::CreateMenusManagers(UEngine* Engine)
{
	// Same order as in the front end: the old manager goes before the new one is made.
	appMenusStaticInit();
	UseEngine(Engine);
	DestroyMenusManagers();
	Manager = NewInGameManager(this, TEXT("TesseraMenus.GHTarskInteractionSPGame"), GInGamePackages, appFirstLocalPlayerId(EffectiveViewport()));
	MenusManager = Manager;
	return 1;
}

void UGHTarskInteractionSPGame::DestroyMenusManagers()
{
	DeleteManager(Manager);
	UGHTarskInteraction::DestroyMenusManagers();
}

UBOOL UGHTarskInteractionSPGame::KeyEvent(BYTE& Key, BYTE& Action, FLOAT Delta)
{
	if (!Manager) return 0;
	// LastPressedKey lasts only while that key is down, so a later pause event cannot be tied to a
	// key already let go.
	if (Action == KA_Release && Key == LastPressedKey) LastPressedKey = 0;
	// The press was the pause key's, so its release is used up here, once, before any page or
	// binding sees it.
	if (Action == KA_Release && bPauseKeyHeld && Key == PauseKey)
	{
		bPauseKeyHeld = false;
		return 1;
	}
	// The pause page and its pages take the keys, so no binding runs there:
	// Escape on them is the pause key, unless a box asks something.
	if (Key == KEY_Escape && Action == KA_Press && Manager->PausePage.IsShown() && Manager->MessageBox.CurrentId() < 0)
	{
		PauseKey = Key;
		bPauseKeyHeld = true;
		Manager->HandleEvent(MENUEVENT_PauseKey, 0, 0);
		return 1;
	}
	// Noted before the press goes on, because the binding it triggers may call SendMenuEvent,
	// which reads it.
	if (Action == KA_Press) LastPressedKey = Key;
	// Asked before the key is handled, since handling it can open or close pages.
	const UBOOL Swallow = Manager->KeepsKeyFromBindings(Action);
	// During play the keys are the game's unless a page is open and takes them.
	if (!Manager->GetTopPage()) return Swallow;
	// Reset for each key, so that what an earlier one left behind does not count for this one.
	Manager->bInputConsumed = false;
	if (Manager->OfferKeyToHook(Key, Action, Delta)) return 1;
	// Over play, the HUD's interaction list hears the keys by their bindings first.
	if ((Action == KA_Press || Action == KA_Release) && Manager->Hud.IsShown())
	{
		// The list gets the key together with the command bound to it, so it can go by the command
		// rather than by a fixed key.
		Manager->bInputConsumed = Manager->Hud.Interactions.OnKey(Key, Action == KA_Press, BindingOf(EffectiveViewport(), Key));
		if (Manager->bInputConsumed) return 1;
	}
	// A key no page took is still reported as handled when the manager keeps it from the bindings.
	return UGHTarskInteraction::KeyEvent(Key, Action, Delta) || Swallow;
}

void UGHTarskInteractionSPGame::Destroy()
{
	DestroyMenusManagers();
	UGHTarskInteraction::Destroy();
}

void UGHTarskInteractionSPGame::ForwardToAllMenus(INT Event, INT A, INT B)
{
	if (Manager) Manager->HandleEvent(Event, A, B);
}

UBOOL UGHTarskInteractionSPGame::SendMenuEvent(UObject* Controller, INT Code, INT Param1, const TCHAR* Text)
{
	(void)Controller;
	// The pause key's binding runs on its press: the release that follows is the pause key's.
	if (Code == MENUEVENT_PauseKey && LastPressedKey)
	{
		PauseKey = LastPressedKey;
		bPauseKeyHeld = true;
	}
	return SendToManager(Manager, Code, Param1, Text);
}

UBOOL UGHTarskInteractionSPGame::SendSyncEvent(UObject* Controller, INT Message, INT Kind, const BYTE* Payload)
{
	(void)Controller;
	return SendSyncToManager(Manager, Message, Kind, Payload);
}

UBOOL UGHTarskInteractionSPGame::InitMenusManagers()
{
	return Manager && Manager->OnPreLevelChange();
}

UBOOL UGHTarskInteractionSPGame::StartMenusManagers()
{
	if (!Manager) return 0;
	// The player's id is read again before the manager hears of the new level.
	Manager->PlayerIndex = appFirstLocalPlayerId(EffectiveViewport());
	return Manager->OnPostLevelChange();
}

// --- A co-operative mission ------------------------------------------------------------

UBOOL UGHTarskInteractionMPGame::CreateMenusManagers(UEngine* Engine)
{
	appMenusStaticInit();
	UseEngine(Engine);
	DestroyMenusManagers();
	UViewport* Viewport = EffectiveViewport();
	FActorInputSelector* Players = Viewport ? Viewport->LocalPlayers : nullptr;
	// Without a player list no manager is made, yet the call still succeeds.
	if (!Players) return 1;
	const INT Count = Players->Num();
	// Ids run from 1 to the number of players. One without a controller is skipped, so there may
	// be fewer managers than players.
	for (INT Id = 1; Id <= Count; ++Id)
	{
		UObject* Controller = Players->FindController(static_cast<BYTE>(Id));
		if (!Controller) continue;
		CMenusManager* Manager = NewInGameManager(this, TEXT("TesseraMenus.GHTarskInteractionMPGame"), GCoopPackages, static_cast<BYTE>(Id));
		Managers.AddItem(Manager);
		// The manager of the player the viewport currently shows starts as the current one.
		if (Controller == Viewport->Actor) MenusManager = Manager;
	}
	return 1;
}

void UGHTarskInteractionMPGame::DestroyMenusManagers()
{
	// DeleteManager nulls the array's own slot; the array is emptied only after the last one is
	// gone.
	for (INT i = Managers.Num() - 1; i >= 0; --i) DeleteManager(Managers(i));
	Managers.Empty();
	UGHTarskInteraction::DestroyMenusManagers();
}

// Makes the manager of the given controller current. When none matches it returns 0 and leaves
// MenusManager as it was, which is why Tick and PostRender null it beforehand.
UBOOL UGHTarskInteractionMPGame::SelectManagerOf(UObject* Controller)
{
	UViewport* Viewport = EffectiveViewport();
	if (!Controller || !Viewport || !Viewport->LocalPlayers) return 0;
	for (INT i = 0; i < Managers.Num(); ++i)
		if (Viewport->LocalPlayers->FindController(Managers(i)->PlayerIndex) == Controller)
		{
			MenusManager = Managers(i);
			return 1;
		}
	return 0;
}

CMenusManager* UGHTarskInteractionMPGame::OwnManager() const
{
	// The current manager follows the viewport's player, which every player's
	// input of a step selects in turn: after a step it is as often the
	// partner's as not, and a wait on it would follow the partner's pages.
	CMenusManager* Own = nullptr;
	bool bShared = false;
	for (INT i = 0; i < Managers.Num(); ++i)
	{
		UInput* Input = Managers(i)->GetPlayerInput();
		FSharedInput* Shared = Input ? Input->GetPlayerInput() : nullptr;
		if (!Shared) continue;
		// Remembers that shared input exists at all; without any, the current manager is the
		// answer.
		bShared = true;
		if (!Own && Shared->IsMasterCopy()) Own = Managers(i);
	}
	// If the second manager's input is the master copy, the second is returned whichever is
	// current. With no master copy among them the current manager stands in, and that may be null.
	return bShared && Own ? Own : static_cast<CMenusManager*>(MenusManager);
}

UBOOL UGHTarskInteractionMPGame::IsPageOnTop(const TCHAR* Name)
{
	// Asks the manager of this machine's own player, not whichever one is current.
	CMenusManager* Own = OwnManager();
	return Own && Own->IsPageOnTop(Name);
}

UBOOL UGHTarskInteractionMPGame::IsMenuStateReached(INT State)
{
	CMenusManager* Own = OwnManager();
	return Own && Own->IsMenuStateReached(State);
}

UBOOL UGHTarskInteractionMPGame::KeyEvent(BYTE& Key, BYTE& Action, FLOAT Delta)
{
	UViewport* Viewport = EffectiveViewport();
	// The key belongs to the viewport's current player; without a manager for him it stays free
	// for the rest of the engine.
	if (!Viewport || !SelectManagerOf(Viewport->Actor)) return 0;
	CMenusManager* Own = static_cast<CMenusManager*>(MenusManager);
	// As in the solo game, asked before the key can change the pages.
	const UBOOL Swallow = Own->KeepsKeyFromBindings(Action);
	if (!Own->GetTopPage()) return Swallow;
	Own->bInputConsumed = false;
	if (Own->OfferKeyToHook(Key, Action, Delta)) return 1;
	return UGHTarskInteraction::KeyEvent(Key, Action, Delta) || Swallow;
}

void UGHTarskInteractionMPGame::Tick(FLOAT DeltaTime)
{
	UViewport* Viewport = EffectiveViewport();
	for (INT i = 0; i < Managers.Num(); ++i)
	{
		// The base ticks only the current manager, so each one is made current in turn.
		MenusManager = Managers(i);
		UGHTarskInteraction::Tick(DeltaTime);
	}
	// If the lookup below fails, no manager is current, rather than the last one ticked.
	MenusManager = nullptr;
	if (Viewport) SelectManagerOf(Viewport->Actor);
}

void UGHTarskInteractionMPGame::PostRender(UObject* Canvas)
{
	UViewport* Viewport = EffectiveViewport();
	// Only the manager of the player the viewport shows may draw; without one nothing is drawn,
	// not even a manager left over from an earlier call.
	MenusManager = nullptr;
	if (Viewport && SelectManagerOf(Viewport->Actor)) UGHTarskInteraction::PostRender(Canvas);
}

void UGHTarskInteractionMPGame::Destroy()
{
	DestroyMenusManagers();
	UGHTarskInteraction::Destroy();
}

UBOOL UGHTarskInteractionMPGame::InitMenusManagers()
{
	// Every manager is told, and their answers are not gathered: the result only says whether
	// there are any.
	for (INT i = 0; i < Managers.Num(); ++i) Managers(i)->OnPreLevelChange();
	return Managers.Num() > 0;
}

UBOOL UGHTarskInteractionMPGame::StartMenusManagers()
{
	for (INT i = 0; i < Managers.Num(); ++i)
	{
		// Ids are dealt by position: index 0 gets player 1, index 1 gets player 2. SelectManagerOf
		// and SendToManagersOf find a manager's controller by this number, so it is set before the
		// manager hears of the new level.
		Managers(i)->PlayerIndex = static_cast<BYTE>(i + 1);
		Managers(i)->OnPostLevelChange();
	}
	return Managers.Num() > 0;
}

void UGHTarskInteractionMPGame::ForwardToAllMenus(INT Event, INT A, INT B)
{
	// Goes to each player's menus, unlike SendMenuEvent, which picks them by controller.
	for (INT i = 0; i < Managers.Num(); ++i) Managers(i)->HandleEvent(Event, A, B);
}

UBOOL UGHTarskInteractionMPGame::SendMenuEvent(UObject* Controller, INT Code, INT Param1, const TCHAR* Text)
{
	// Only the menus of the controller's own player hear the event; a null or unknown controller
	// reaches none and answers 0.
	return SendToManagersOf(EffectiveViewport(), Managers, Controller, [&](CMenusManager* M) { return SendToManager(M, Code, Param1, Text); });
}

UBOOL UGHTarskInteractionMPGame::SendSyncEvent(UObject* Controller, INT Message, INT Kind, const BYTE* Payload)
{
	return SendToManagersOf(EffectiveViewport(), Managers, Controller, [&](CMenusManager* M) { return SendSyncToManager(M, Message, Kind, Payload); });
}
