// What the client layer asks of objects that later subsystems build: the
// player controller, the input object, the interaction master and the menu
// interaction. Those classes implement these interfaces beside their object
// base; the engine finds them with appInterfaceOf, and an object without the
// interface (a class that has no code yet) answers as "not available".
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Math/Vector.h"
#include "core/Math/Rotator.h"

class UObject;
class UPlayer;
class UViewport;
class UEngine;
class FOutputDevice;
class FString;

template <class T> T* appInterfaceOf(UObject* Object)
{
	return dynamic_cast<T*>(Object);
}

// A player controller: the flags and script events the engine, the viewports
// and the canvas read and raise.
class FEngineController
{
public:
	virtual ~FEngineController() = default;
	virtual UObject* GetPawn() { return nullptr; }
	virtual void SetPlayer(UPlayer* Player) { (void)Player; }
	// The client's glow setting, which asks the lit view for the glow over the frame.
	virtual void SetGlowRequested(UBOOL On) { (void)On; }
	// The advanced display settings' specular lighting switch, as the player's copy of it.
	virtual void SetSpecularLighting(UBOOL On) { (void)On; }
	// Bit 4 of the controller's flag word.
	virtual UBOOL IsPaused() = 0;
	virtual void SetPaused(UBOOL Paused) = 0;
	// Bit 0 of the marker word: set around a save or a load.
	virtual void SetSaveLoadMarker() {}
	virtual void SetSaveFailed(UBOOL Failed) { (void)Failed; }
	virtual void SetLoadFailed(UBOOL Failed) { (void)Failed; }
	virtual void SendMenuEvent(INT Code, INT Flag, const TCHAR* Text) = 0;
	// Appends "PLAYERNAME=%s " and the "TRAVELDATA=" item.
	virtual void WriteTravelData(FString& Out, UBOOL Items) { (void)Out; (void)Items; }
	// Script events.
	virtual UBOOL CanSaveGame() { return 1; }
	virtual UBOOL CanLoadGame() { return 1; }
	virtual UBOOL GameFlowSetPause(UBOOL Pause) { (void)Pause; return 0; }
	virtual void PlayerCalcView(UObject*& ViewActor, FVector& Location, FRotator& Rotation)
	{
		(void)ViewActor; (void)Location; (void)Rotation;
	}
	virtual UBOOL IsSwayActive() { return 0; }
	virtual UBOOL IsVerticalSwayOff() { return 0; }
	virtual FLOAT GetFOV() { return 90.0f; }
	virtual void SetFOV(FLOAT FOV) { (void)FOV; }
	// The mode value that viewports read as the view mode.
	virtual INT GetViewMode() { return 0; }
	virtual void SetViewMode(INT Mode) { (void)Mode; }
	virtual void SetRenderMode(INT Mode) { (void)Mode; }
	virtual void SetStartFrame(QWORD Frame) { (void)Frame; }
	// The two view-size floats.
	virtual void GetViewSize(FLOAT& X, FLOAT& Y) { X = 640.0f; Y = 480.0f; }
	virtual void SetViewSize(FLOAT X, FLOAT Y) { (void)X; (void)Y; }
	// Flag 0x40 of the flags word: a canvas video is shown.
	virtual void SetVideoShown(UBOOL Shown) { (void)Shown; }
	// Bits 0 and 2 of the display flags word.
	virtual void SetDisplayFlag(INT Bit, UBOOL On) { (void)Bit; (void)On; }
	// Bit 0x4 of the controller's flags and bit 0x80 of its pawn's.
	virtual void MarkActive() {}
	// The player goes: its pawn is destroyed through the level, and the
	// controller too unless its mode value is 20 or 21.
	virtual void DestroyWithPlayer() {}
	// The world's part of a player's command chain: the controller's level,
	// the game object of its level information and its two further objects.
	virtual UBOOL ExecInWorld(const TCHAR* Cmd, FOutputDevice& Ar) { (void)Cmd; (void)Ar; return 0; }
};

// The input object of a local player (key bindings, axes, time demos).
class FEngineInput
{
public:
	virtual ~FEngineInput() = default;
	virtual void Init(UViewport* Viewport) { (void)Viewport; }
	// The binding language.
	virtual UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) = 0;
	virtual void ReadInput(FLOAT DeltaSeconds, FOutputDevice& Ar) = 0;
	// Records a key event; false when the input refuses it.
	virtual UBOOL RecordInputEvent(INT KeyCode, INT Action, FLOAT Delta) { (void)KeyCode; (void)Action; (void)Delta; return 1; }
	// The key's bindings run; true when one took the event.
	virtual UBOOL ProcessBindings(INT KeyCode, INT Action, FLOAT Delta, FOutputDevice& Ar)
	{
		(void)KeyCode; (void)Action; (void)Delta; (void)Ar;
		return 0;
	}
	virtual void SetUseAnalogAsPad(INT Value) { (void)Value; }
	// True while a time demo is recorded or played back.
	virtual UBOOL IsTimeDemoActive() { return 0; }
	// True once a played demo has waited for the menus: from then on it follows
	// a game that keeps real time, and its frames are paced like real ones.
	virtual UBOOL IsTimeDemoInRealTime() { return 0; }
	virtual void StartTimeDemo(const TCHAR* CmdLine) { (void)CmdLine; }
	// The main loop's side of a time demo. Recording: writes this frame's delta;
	// playback: replaces it with the recorded one.
	virtual void SerializeFrameDelta(FLOAT& Delta) { (void)Delta; }
	// Recording: the frame-begin marker. Playback: the frame's recorded events.
	virtual void TimeDemoEvents() {}
	virtual void TimeDemoStep(DOUBLE Time) { (void)Time; }
	// At shutdown: ends a demo and writes its result sheets (to the user's data folder when Folder is none).
	virtual void WriteTimeDemoResults(const TCHAR* Folder = nullptr) { (void)Folder; }
	virtual void SetNetworkPlayer(UObject* Player) { (void)Player; }
	// Lets go of every held key and the player's input values; unless KeepDevices, the viewport re-reads its devices.
	virtual void ResetInput(UBOOL KeepDevices) { (void)KeepDevices; }
};

// The interaction master: typed keys, key events, drawing and messages of the
// interactions.
class FEngineInteractionMaster
{
public:
	virtual ~FEngineInteractionMaster() = default;
	virtual void SetClient(UObject* Client) { (void)Client; }
	virtual void CreateInteractions() {}
	virtual UBOOL Key(UViewport* Viewport, INT KeyCode) = 0;
	virtual UBOOL InputEvent(UViewport* Viewport, INT KeyCode, INT Action, FLOAT Delta) = 0;
	// Before and after the viewport's level is drawn.
	virtual void PreRender(UViewport* Viewport) { (void)Viewport; }
	virtual void PostRender(UViewport* Viewport) = 0;
	virtual void Message(UViewport* Viewport, const TCHAR* Text, FLOAT Time) { (void)Viewport; (void)Text; (void)Time; }
	// The script events AddInteraction and RemoveInteraction.
	virtual UObject* AddInteraction(const TCHAR* ClassName, UViewport* Viewport) = 0;
	virtual void RemoveInteraction(UObject* Interaction) = 0;
	// The interaction held in the master's second script member.
	virtual UObject* GetConsole() { return nullptr; }
};

// The menu event of the pause key: a player controller's "ShowMenu" command,
// which the default bindings give Escape, sends it to that player's menus; its
// "ShowOrganiser", "QuickInventory" and "ShowInGameChat" commands send the
// organiser's, the quick inventory's and the chat's keys the same way.
enum { MENUEVENT_OrganiserKey = 5, MENUEVENT_PauseKey = 6, MENUEVENT_QuickInventoryKey = 7, MENUEVENT_ChatKey = 38 };

// The menu (UI-library) interaction open on a viewport.
class FEngineMenuInteraction
{
public:
	virtual ~FEngineMenuInteraction() = default;
	virtual void ForwardToAllMenus(INT Event, INT A, INT B) = 0;
	// An event a player controller sends its own menus (a save's or a load's outcome
	// with its file name among them); false when no menus serve that controller.
	virtual UBOOL SendMenuEvent(UObject* Controller, INT Code, INT Param1, const TCHAR* Text)
	{
		(void)Controller; (void)Code; (void)Param1; (void)Text;
		return 0;
	}
	// An event of a lock-step game for the controller's menus (its message
	// number, kind and payload), on both stations in the same step; false
	// when no menus serve that controller.
	virtual UBOOL SendSyncEvent(UObject* Controller, INT Message, INT Kind, const BYTE* Payload)
	{
		(void)Controller; (void)Message; (void)Kind; (void)Payload;
		return 0;
	}
	// The menus show the page of this name on top (a played demo waits for one).
	virtual UBOOL IsPageOnTop(const TCHAR* Name) { (void)Name; return 0; }
	// The top page reports a state of the session a played demo waits for (a demo state number).
	virtual UBOOL IsMenuStateReached(INT State) { (void)State; return 0; }
	virtual UBOOL MenuHookF() { return 0; }
	virtual UBOOL MenuHookG() { return 0; }
	virtual void MenuHookH(UBOOL Flag) { (void)Flag; }
	virtual void SetLoadingValue(INT Value) { (void)Value; }
	// The load screen: which of the pictures, and shown or hidden for a map text.
	virtual void SetLoadingState(INT Index) { (void)Index; }
	virtual void ShowLoadingScreen(UBOOL On, const TCHAR* MapText, INT Variant) { (void)On; (void)MapText; (void)Variant; }
	// The save and load messages shown instead of the load screen; false keeps the screen from being drawn.
	virtual UBOOL ShowSaveMessage(UBOOL On, const TCHAR* Text, UBOOL NetworkCoop) { (void)On; (void)Text; (void)NetworkCoop; return 0; }
	virtual UBOOL ShowLoadMessage(UBOOL On, const TCHAR* Text) { (void)On; (void)Text; return 0; }
	// The game flow's call after the start-up videos.
	virtual void MenuHookE(INT Value) { (void)Value; }
	virtual void ShowEngineError(const TCHAR* Text) { (void)Text; }
	// Menus are there to be shown: a menus manager with its UI package.
	virtual UBOOL HasMenus() { return 0; }
	virtual DWORD GetInteractionFlags() = 0;
	virtual void SetInteractionFlags(DWORD Flags) = 0;
	// The member after the menus manager: the page the menus open on.
	virtual void SetMenuPage(INT Page) = 0;
	virtual UBOOL CreateMenusManagers(UEngine* Engine) = 0;
	virtual void DestroyMenusManagers() = 0;
	virtual UBOOL InitMenusManagers() { return 0; }
	// After a game load: every player's manager learns its player number and starts.
	virtual UBOOL StartMenusManagers() { return 0; }
};
