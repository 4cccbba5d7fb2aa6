// What the input objects need of the player controller, of the engine and of
// the lock-step PlayerInput network object beyond the client's interfaces.
// The owners of those classes implement them; an object without one answers
// as a controller with every flag clear, a game without a session, and no
// shared input.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Math/Vector.h"

class UObject;
class UViewport;

// Bits of the controller's input flags word.
enum
{
	ICF_NoMeasure = 0x10,
	ICF_AxesOffA = 0x40,
	ICF_AxesOffB = 0x80,
	ICF_SwallowBindings = 0x100,
	ICF_MenuCursor = 0x400,
};
// Bits of the controller's aim flags word.
enum
{
	AIM_FineAim = 0x1,
	AIM_Adjustable = 0x2,
};

class FInputController
{
public:
	virtual ~FInputController() = default;
	// Input is ignored while the engine's frame counter is below this frame.
	virtual QWORD GetInputGateFrame() { return 0; }
	virtual DWORD GetInputFlags() { return 0; }
	virtual DWORD GetAimFlags() { return 0; }
	virtual FLOAT GetFineAimFactor() { return 1.0f; }
	virtual void SetFineAimFactor(FLOAT Factor) { (void)Factor; }
	// The first actor flags word (bit 0x20000 keeps the shared-key set as it is).
	virtual DWORD GetActorFlags() { return 0; }
	// The pawn whose input properties the button verbs reach after the controller's.
	virtual UObject* GetInputPawn() { return nullptr; }
	// The script event "KeyEvent"; true when the script took the key.
	virtual UBOOL ScriptKeyEvent(const TCHAR* Binding, INT Action, FLOAT Delta, INT Key)
	{
		(void)Binding; (void)Action; (void)Delta; (void)Key;
		return 0;
	}
	// The menu-keys setting the menus read.
	virtual INT GetMenuKeys() { return 0; }
	virtual void SetMenuCursor(FLOAT X, FLOAT Y) { (void)X; (void)Y; }
	// The world point under the menu cursor and the camera location it was seen from.
	virtual void SetCursorWorldPoint(const FVector& WorldPoint, const FVector& CameraLocation) { (void)WorldPoint; (void)CameraLocation; }
};

// The engine as the input objects see it.
class FInputEngine
{
public:
	virtual ~FInputEngine() = default;
	virtual QWORD GetFrameCounter() = 0;
	virtual DOUBLE GetEngineTime() = 0;
	// CoopSession or ExtraLocalPlayer.
	virtual UBOOL IsCoopGame() = 0;
	// CoopSession and NetworkSession, or ExtraLocalPlayer.
	virtual UBOOL IsLockStepGame() = 0;
	virtual INT GetSessionRole() = 0;
	// The engine's input event (the full route: input object, interactions, bindings).
	virtual UBOOL InputEvent(UViewport* Viewport, INT Key, INT Action, FLOAT Delta) = 0;
	virtual void SetShowFPS() {}
};

// The lock-step PlayerInput network object of a player.
class FSharedInput
{
public:
	virtual ~FSharedInput() = default;
	// This station holds the object's master copy.
	virtual UBOOL IsMasterCopy() = 0;
	virtual UBOOL SendButtonState(INT Key, UBOOL Down) = 0;
	virtual void SendImmediateEvent(INT Key, INT Action, FLOAT Value) = 0;
	virtual void SendQueuedKey(INT Key, INT Action) = 0;
	virtual void SendAxis(INT Key, FLOAT Value) = 0;
	virtual void SetStreamingFlag(UBOOL Busy) { (void)Busy; }
	virtual void SetValues(FLOAT A, FLOAT B) { (void)A; (void)B; }
	virtual void GetValues(FLOAT& A, FLOAT& B) { A = B = 0.0f; }
	virtual INT GetWord() { return 0; }

	// --- The replay side: what a partner's copy carries ---------------------------
	// The session still runs the game the object belongs to.
	virtual UBOOL IsSessionActive() { return 0; }
	// The local-player entry of the viewport that plays this input.
	virtual INT GetPlayerIndex() { return 0; }
	virtual void SetPlayerIndex(INT Index) { (void)Index; }
	// The value of a carried axis (keys 224-227, 232, 233).
	virtual FLOAT GetAxisValue(INT Key) { (void)Key; return 0.0f; }
	// A button's press and release values of this pass; 0 when it has none.
	virtual FLOAT GetPressedValue(INT Key) { (void)Key; return 0.0f; }
	virtual FLOAT GetReleasedValue(INT Key) { (void)Key; return 0.0f; }
	// The two session events that report the pressed and released words.
	virtual void ReportButtonWords() {}
	// The master copy's words are cleared and published once replayed.
	virtual void ClearButtonWords() {}
	// The next queued key event and the next immediate event; false when none is left.
	virtual UBOOL NextQueuedKey(INT& Key, INT& Action) { (void)Key; (void)Action; return 0; }
	virtual UBOOL NextImmediateEvent(INT& Key, INT& Action, FLOAT& Value) { (void)Key; (void)Action; (void)Value; return 0; }
	// A replayed queued key event goes on record with the session.
	virtual void ReportQueuedKey(INT Key, INT Action) { (void)Key; (void)Action; }
};
