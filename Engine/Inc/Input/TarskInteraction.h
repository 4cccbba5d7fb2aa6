// The interaction that hosts the menus built on the UI library: engine key
// codes become UI key codes (with the bound movement keys remapped while the
// menu keys are on), mouse clicks become clicks or double clicks, mouse
// movement moves a cursor kept inside the UI screen, and texture files are
// found by the menus' path rule. The menus' subclasses give the hooks their
// meaning; the base answers as a host without a menus manager.
#pragma once

#include "engine/Input/Interactions.h"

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

// What the interaction needs of a menus manager and its UI package.
class FTarskMenusLink
{
public:
	virtual ~FTarskMenusLink() = default;
	virtual UBOOL HasOpenPage() = 0;
	virtual void SendKeyDown(INT UIKey, INT EngineKey) = 0;
	virtual void SendKeyUp(INT UIKey, INT EngineKey) = 0;
	virtual void SendButtonDown(INT Button, INT X, INT Y) = 0;
	virtual void SendButtonUp(INT Button, INT X, INT Y) = 0;
	virtual void SendDoubleClick(INT Button, INT X, INT Y) = 0;
	virtual void SendMouseMove(INT X, INT Y) = 0;
	virtual void GetScreenSize(INT& Width, INT& Height) = 0;
	virtual UBOOL InputConsumed() = 0;
};

class UGHTarskInteraction : public UInteraction, public FEngineMenuInteraction
{
	DECLARE_CLASS(UGHTarskInteraction, UInteraction, 0, Engine)

	TArray<FString> Texts;
	// The menus manager this host serves, none before the menus create one.
	FTarskMenusLink* MenusManager = nullptr;
	INT MenuPage = 0;
	TArray<INT> Values;
	// The UI cursor (X, Y) and the last click time of the manager.
	INT CursorX = 0, CursorY = 0;
	DOUBLE LastClickTime = -1.0;
	// The frame time that decides double clicks (the engine's frame time).
	DOUBLE FrameTime = 0.0;

	UBOOL KeyEvent(BYTE& Key, BYTE& Action, FLOAT Delta) override;
	virtual UBOOL KeyPress(INT Key, FLOAT Delta);
	virtual UBOOL KeyRelease(INT Key, FLOAT Delta);
	virtual UBOOL KeyAxis(INT Key, FLOAT Delta);
	FLOAT GetScreenWidth();
	FLOAT GetScreenHeight();

	// The client's interface.
	void ForwardToAllMenus(INT Event, INT A, INT B) override { (void)Event; (void)A; (void)B; }
	DWORD GetInteractionFlags() override { return InteractionFlags; }
	void SetInteractionFlags(DWORD Flags) override { InteractionFlags = Flags; }
	void SetMenuPage(INT Page) override { MenuPage = Page; }
	UBOOL CreateMenusManagers(UEngine* Engine) override { (void)Engine; return 1; }
	void DestroyMenusManagers() override { MenusManager = nullptr; }
	void Destroy() override;

private:
	UBOOL Ready() const;
	INT EventKey(INT Key);
};
