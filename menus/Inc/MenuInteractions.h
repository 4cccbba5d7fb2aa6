#pragma once
// The interactions the engine creates by class name for each menu type: the
// front end's, which owns the pre-game menus manager, and the solo mission's.
#include "engine/Input/TarskInteraction.h"

class CInGameMenusManager;
class CMenusManager;

class UGHTarskInteractionPREGame : public UGHTarskInteraction
{
	DECLARE_CLASS(UGHTarskInteractionPREGame, UGHTarskInteraction, 0, TesseraMenus)

	// Set by script; bit 0: co-operative play is not available.
	DWORD MenuFlags = 0;
	CMenusManager* Manager = nullptr;

	UBOOL CreateMenusManagers(UEngine* Engine) override;
	void DestroyMenusManagers() override;
	UBOOL KeyEvent(BYTE& Key, BYTE& Action, FLOAT Delta) override;
	void Destroy() override;
	// The one manager hears the engine's events and its player controller's.
	void ForwardToAllMenus(INT Event, INT A, INT B) override;
	UBOOL SendMenuEvent(UObject* Controller, INT Code, INT Param1, const TCHAR* Text) override;
	void RestartMenuMusic(UBOOL bPlay) override;
};

// A solo mission's interaction: one in-game manager for the viewport's first player.
class UGHTarskInteractionSPGame : public UGHTarskInteraction
{
	DECLARE_CLASS(UGHTarskInteractionSPGame, UGHTarskInteraction, 0, TesseraMenus)

	CInGameMenusManager* Manager = nullptr;
	// The press of the pause key opened or closed the pause page: its release is
	// taken too, or the page it opened would hear it. During play the key reaches
	// the game's bindings, so the last key pressed is taken as the pause key.
	BYTE PauseKey = 0;
	bool bPauseKeyHeld = false;
	BYTE LastPressedKey = 0;

	UBOOL CreateMenusManagers(UEngine* Engine) override;
	void DestroyMenusManagers() override;
	UBOOL KeyEvent(BYTE& Key, BYTE& Action, FLOAT Delta) override;
	void Destroy() override;
	// The one manager hears the engine's events and its player controller's.
	void ForwardToAllMenus(INT Event, INT A, INT B) override;
	UBOOL SendMenuEvent(UObject* Controller, INT Code, INT Param1, const TCHAR* Text) override;
	UBOOL SendSyncEvent(UObject* Controller, INT Message, INT Kind, const BYTE* Payload) override;
	// Before a saved game is written and after one was loaded.
	UBOOL InitMenusManagers() override;
	UBOOL StartMenusManagers() override;
};

// A co-operative mission's interaction: one in-game manager per local player;
// only the viewport's own player's manager hears keys and draws, every one ticks.
class UGHTarskInteractionMPGame : public UGHTarskInteraction
{
	DECLARE_CLASS(UGHTarskInteractionMPGame, UGHTarskInteraction, 0, TesseraMenus)

	// Owned, in player order.
	TArray<CMenusManager*> Managers;

	UBOOL CreateMenusManagers(UEngine* Engine) override;
	void DestroyMenusManagers() override;
	UBOOL KeyEvent(BYTE& Key, BYTE& Action, FLOAT Delta) override;
	void Tick(FLOAT DeltaTime) override;
	void PostRender(UObject* Canvas) override;
	void Destroy() override;
	// The engine's events reach every manager in player order; a controller's only its own player's.
	void ForwardToAllMenus(INT Event, INT A, INT B) override;
	UBOOL SendMenuEvent(UObject* Controller, INT Code, INT Param1, const TCHAR* Text) override;
	// A lock-step event reaches the manager of the controller's player only.
	UBOOL SendSyncEvent(UObject* Controller, INT Message, INT Kind, const BYTE* Payload) override;
	// Every manager in player order; after a load each takes its player's number again.
	UBOOL InitMenusManagers() override;
	UBOOL StartMenusManagers() override;
	// The manager whose player's controller that is becomes the current one; false when none.
	UBOOL SelectManagerOf(UObject* Controller);
	// A demo's waits ask the menus of the player at this station's devices.
	UBOOL IsPageOnTop(const TCHAR* Name) override;
	UBOOL IsMenuStateReached(INT State) override;
	// Over the network the manager of the player whose shared input this
	// station masters (the partner's comes from his station); otherwise the current one.
	CMenusManager* OwnManager() const;
};

// The UI package names a menus interaction class loads: the "UIPackages" list
// (comma-separated) of its section in the game ini, else its built-in list.
void appMenuPackageNames(const TCHAR* ClassSection, const char* const* Defaults, INT Count, CMenusManager& Manager);
// The id of the viewport's first local player, 0 without one.
BYTE appFirstLocalPlayerId(UViewport* Viewport);
// The menus' one-time start-up; later calls return at once.
void appMenusStaticInit();
