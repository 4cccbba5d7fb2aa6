// The client of the window driver: it starts the window system, makes the
// window-driver viewports, pumps the window messages to them, tracks the
// current viewport and each frame drops viewports whose window has gone and
// repaints the others. Without a window system it runs headless like the base.
#pragma once

#include "engine/Client/ClientJoysticks.h"
#include "engine/Client/UnClient.h"

class UWindowsViewport;
class UWinJoystickMgr;

class UWindowsClient : public UClient, public FClientJoysticks
{
	DECLARE_CLASS(UWindowsClient, UClient, CLASS_Transient | CLASS_Config, WinDrv)

	UWinJoystickMgr* JoystickManager = nullptr;
	// Open the first viewport fullscreen (a configuration property).
	UBOOL StartupFullscreen = 0;
	// A window menu is open: mouse input is ignored meanwhile.
	INT MenuLoopActive = 0;
	INT ToggleBackToFullscreen = 0;
	UObject* AuxiliaryWindow = nullptr;
	// The window system started (a display, or a headless SDL driver asked for).
	UBOOL WindowSystem = 0;

	void StaticConstructor();

	void Init(FClientEngine* InEngine) override;
	// The joystick manager and the auxiliary window are the client's own: the collector must see them.
	void Serialize(FArchive& Ar) override;
	void Tick() override;
	UViewport* NewViewport(const TCHAR* Name, INT Players = 1) override;
	void MakeCurrent(UViewport* Viewport) override;
	void ShowViewportWindows(DWORD ShowFlags, INT DoShow) override;
	void EnableViewportWindows(DWORD ShowFlags, INT DoEnable) override;
	UBOOL IsApplicationActive() override { return 1; }
	void GainedFocus() override {}
	void LostFocus() override {}

	// Takes the pending window-system events and hands each message to its viewport's window procedure.
	void PumpWindowMessages();
	// The viewport whose window the id names, or none.
	UWindowsViewport* FindViewport(DWORD WindowId) const;
	// The controllers offered to the game's menus; an index outside the list is ignored.
	UBOOL GetJoystickNames(TArray<FString>& Names) const override;
	INT GetCurrentJoystick() const override;
	UBOOL GetCurrentJoystickName(FString& Name) const;
	UBOOL IsJoystickEnabled() const override;
	void SetJoystickEnabled(UBOOL Enabled) override;
	void SelectJoystick(INT Index) override;
	void SaveJoystickConfig() override;
	// A device's 20 binding texts (16 buttons, then the hat's up, down, left, right); an index
	// outside the device list is ignored.
	UBOOL GetJoystickBindings(INT Index, TArray<FString>& Bindings) const override;
	void SetJoystickBindings(INT Index, const TArray<FString>& Bindings) override;
	// The device's bindings again from the shipped profile of its number, when there is one.
	void ResetJoystickBindings(INT Index);
	UBOOL GetDefaultJoystickBindings(INT Index, TArray<FString>& Bindings) const override;

	// The session flags of the engine (none without a game engine).
	UBOOL IsCoopSession() const;
	UBOOL IsNetworkSession() const;

	void Destroy() override;
};
