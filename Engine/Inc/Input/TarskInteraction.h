// The interaction that hosts the menus built on the UI library: engine key
// codes become UI key codes (with the bound movement keys remapped while the
// menu keys are on), mouse clicks become clicks or double clicks, mouse
// movement moves a cursor kept inside the UI screen, and texture files are
// found by the menus' path rule. The menus' subclasses give the hooks their
// meaning; the base answers as a host without a menus manager.
#pragma once

#include "engine/Input/Interactions.h"

class FArchive;
class FInputController;
class USound;

enum { TARSK_NO_KEY = -1, TARSK_WHEEL_KEY = 207 };
// Two clicks closer than this (seconds) are a double click.
#define TARSK_DOUBLE_CLICK_TIME 0.3

// The UI key code of an engine key, TARSK_NO_KEY for the holes of the table.
INT appTarskKeyCode(INT EngineKey);
// The UI code a key event carries: with the menu keys on (and the controller
// not swallowing bindings) movement bindings turn into arrows and the like;
// the mouse buttons 1 and 2 are never remapped.
INT appTarskEventKey(INT EngineKey, const TCHAR* Binding, INT MenuKeys, DWORD ControllerFlags);
// A click at Time after the last one at LastClick is a double click.
UBOOL appTarskIsDoubleClick(DOUBLE Time, DOUBLE LastClick);
// The cursor coordinate moved by Delta (truncated), kept in 0..ScreenSize.
INT appTarskMoveCursor(INT Old, FLOAT Delta, INT ScreenSize);
// Folder and file of a texture: "..\<data>Tarsk\DataPC\Textures" on the PC, the
// file name in upper case with ".DDS" appended unless it holds it already.
void appTarskTexturePath(const TCHAR* DataFolder, const TCHAR* File, UBOOL PC, FString& OutFolder, FString& OutFile);

// A UI element of the menus (opaque here: the UI library owns its type).
struct FTarskElement;

// What the interaction needs of a menus manager and its UI package.
class FTarskMenusLink
{
public:
	virtual ~FTarskMenusLink() = default;
	// The manager has its UI package.
	virtual UBOOL HasPackage() { return 1; }
	// The viewport the UI package manager serves next (each script native names it first).
	virtual void SetCurrentViewport(UViewport* Viewport) { (void)Viewport; }
	virtual UBOOL HasOpenPage() = 0;
	virtual void SendKeyDown(INT UIKey, INT EngineKey) = 0;
	virtual void SendKeyUp(INT UIKey, INT EngineKey) = 0;
	virtual void SendButtonDown(INT Button, INT X, INT Y) = 0;
	virtual void SendButtonUp(INT Button, INT X, INT Y) = 0;
	virtual void SendDoubleClick(INT Button, INT X, INT Y) = 0;
	virtual void SendMouseMove(INT X, INT Y) = 0;
	virtual void GetScreenSize(INT& Width, INT& Height) = 0;
	virtual UBOOL InputConsumed() = 0;
	// A typed character (Latin-1, after the keyboard layout) for the focused
	// control of the top page, which an edit box takes; sent before SendTypedKey.
	virtual void SendCharacter(INT Character) { (void)Character; }
	// A typed character (engine key 0) with the player's menu-keys setting and first binding.
	virtual void SendTypedKey(INT Character, INT MenuKeys, const TCHAR* Binding) { (void)Character; (void)MenuKeys; (void)Binding; }
	// The package advances by whole milliseconds, then the manager ticks with the seconds.
	virtual void Advance(INT Milliseconds, FLOAT Seconds) { (void)Milliseconds; (void)Seconds; }
	// One UI frame on the canvas: begun, the open pages drawn, ended.
	virtual void Draw(UObject* Canvas) { (void)Canvas; }
	// The manager's fifth operation.
	virtual void Notify() {}
	virtual void CollectReferences(FArchive& Ar) { (void)Ar; }
	virtual void ShowMessageBox(const TCHAR* Title, const TCHAR* Message, INT Kind) { (void)Title; (void)Message; (void)Kind; }
	// The loading-screen part of the manager, when it has one.
	virtual UBOOL HasLoadingScreen() { return 0; }
	virtual void SetLoadingScreenPicture(INT Value) { (void)Value; }
	virtual void ShowLoadingScreenFor(UBOOL On, const TCHAR* MapText, INT Variant) { (void)On; (void)MapText; (void)Variant; }
	// The loading value reaches the loading screen only while it is the top page.
	virtual UBOOL IsLoadingScreenOnTop() { return 0; }
	// The page of this name is the top page.
	virtual UBOOL IsPageOnTop(const TCHAR* Name) { (void)Name; return 0; }
	// The top page reports that state of the session (a demo state number).
	virtual UBOOL IsMenuStateReached(INT State) { (void)State; return 0; }
	virtual void SetLoadingScreenValue(INT Value) { (void)Value; }
	virtual void SetLoadingScreenState(INT Index) { (void)Index; }
	// The "progress" element of the manager's page: its minimum and range, and its value.
	virtual UBOOL GetProgressRange(FLOAT& Minimum, FLOAT& Range) { (void)Minimum; (void)Range; return 0; }
	virtual void SetProgressValue(FLOAT Value) { (void)Value; }
	// The save-message screen and the load-message screen (page "P_SavingScreen"); their answers.
	virtual UBOOL ShowSaveMessage(UBOOL On, const TCHAR* Text, UBOOL NetworkCoop) { (void)On; (void)Text; (void)NetworkCoop; return 0; }
	virtual UBOOL ShowLoadMessage(UBOOL On, const TCHAR* Text) { (void)On; (void)Text; return 0; }
	// Textures as element materials: whether the element has a material of that
	// name, and a new one made and loaded from Folder and File (the given path as
	// the folder and an empty file name when a path was given), appended to the
	// element when valid, deleted when not; answers whether it was kept.
	virtual UBOOL HasMaterial(FTarskElement* Element, const TCHAR* Name) { (void)Element; (void)Name; return 0; }
	virtual UBOOL AddTextureMaterial(FTarskElement* Element, const TCHAR* Name, const TCHAR* Folder, const TCHAR* File)
	{
		(void)Element; (void)Name; (void)Folder; (void)File;
		return 0;
	}
};

class UGHTarskInteraction : public UInteraction, public FEngineMenuInteraction
{
	DECLARE_CLASS(UGHTarskInteraction, UInteraction, CLASS_Config, Engine)

	TArray<FString> Texts;
	// The menus manager this host serves, none before the menus create one.
	FTarskMenusLink* MenusManager = nullptr;
	INT MenuPage = 0;
	TArray<INT> Values;
	// The UI cursor (X, Y) and the last click time of the manager.
	INT CursorX = 0, CursorY = 0;
	DOUBLE LastClickTime = -1.0;
	// The interface sounds, one configuration for every menus class: a control focused
	// by key, a control used, going back, and the option popup's highlight
	// moving. None plays nothing.
	USound* FocusSound = nullptr;
	USound* ActivateSound = nullptr;
	USound* BackSound = nullptr;
	USound* ScrollSound = nullptr;
	// The soundtrack the extras offer, in the order they list it: each song belongs to the mission
	// of its map identity, and its title is its key's text of the front end's localisation.
	struct FSoundtrackEntry
	{
		INT MapIdentity = 0;
		FString SongKey;
		USound* Sound = nullptr;
	};
	TArray<FSoundtrackEntry> Soundtrack;
	// The front end's music tracks; the main menu plays one of them.
	TArray<USound*> MenuMusic;

	void StaticConstructor();
	UBOOL KeyType(BYTE& Key) override;
	UBOOL KeyEvent(BYTE& Key, BYTE& Action, FLOAT Delta) override;
	void Tick(FLOAT DeltaTime) override;
	void PostRender(UObject* Canvas) override;
	void Serialize(FArchive& Ar) override;
	virtual UBOOL KeyPress(INT Key, FLOAT Delta);
	virtual UBOOL KeyRelease(INT Key, FLOAT Delta);
	virtual UBOOL KeyAxis(INT Key, FLOAT Delta);
	FLOAT GetScreenWidth();
	FLOAT GetScreenHeight();

	// Engine-driven screens; without a manager (or its UI package) nothing is shown.
	UBOOL NotifyMenusManager();
	void ShowEngineError(const TCHAR* Text) override;
	void ShowLoadingScreen(UBOOL On, const TCHAR* MapText, INT Variant) override;
	void SetLoadingValue(INT Value) override;
	void SetLoadingState(INT Index) override;
	void SetLoadingProgress(FLOAT Percentage);
	UBOOL ShowSaveMessage(UBOOL On, const TCHAR* Text, UBOOL NetworkCoop) override;
	UBOOL ShowLoadMessage(UBOOL On, const TCHAR* Text) override;
	// A texture file as a material of a UI element, found by the menus' path
	// rule unless Path names it; false for missing arguments or a texture that
	// does not load, true at once when the element has that material already.
	UBOOL LoadTexture(FTarskElement* Element, const TCHAR* Name, const TCHAR* File, const TCHAR* Path);

	// The client's interface.
	void ForwardToAllMenus(INT Event, INT A, INT B) override { (void)Event; (void)A; (void)B; }
	DWORD GetInteractionFlags() override { return InteractionFlags; }
	void SetInteractionFlags(DWORD Flags) override { InteractionFlags = Flags; }
	void SetMenuPage(INT Page) override { MenuPage = Page; }
	UBOOL IsPageOnTop(const TCHAR* Name) override { return MenusManager && MenusManager->IsPageOnTop(Name); }
	UBOOL IsMenuStateReached(INT State) override { return MenusManager && MenusManager->IsMenuStateReached(State); }
	UBOOL HasMenus() override { return HasPackage(); }
	UBOOL CreateMenusManagers(UEngine* Engine) override { (void)Engine; return 1; }
	void DestroyMenusManagers() override { MenusManager = nullptr; }
	// The front end plays its music again from the start, or only forgets that it played.
	virtual void RestartMenuMusic(UBOOL bPlay) { (void)bPlay; }
	void Destroy() override;

private:
	UBOOL Ready() const;
	UBOOL HasPackage() const { return MenusManager && MenusManager->HasPackage(); }
	INT EventKey(INT Key);
	FInputController* InputController() const;
	void FollowMenuCursor(INT UIWidth, INT UIHeight);
};
