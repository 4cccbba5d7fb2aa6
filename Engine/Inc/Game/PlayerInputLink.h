// A player controller as its input object sees it, and the hand-over that
// gives a local player's input object its engine and its controller when the
// controller's input system starts (the controller's "InitInputSystem").
#pragma once

#include "engine/Input/InputSeams.h"

class APlayerController;
class UInput;

class FPlayerInputLink : public FInputController
{
public:
	explicit FPlayerInputLink(APlayerController* InController) : PlayerController(InController) {}
	APlayerController* GetPlayerController() const { return PlayerController; }

	// Everything comes from the controller; without one the link answers as a
	// controller with every flag clear and keeps nothing.
	QWORD GetInputGateFrame() override;
	DWORD GetInputFlags() override;
	DWORD GetAimFlags() override;
	FLOAT GetFineAimFactor() override;
	void SetFineAimFactor(FLOAT Factor) override;
	DWORD GetActorFlags() override;
	UObject* GetInputPawn() override;
	// The controller's script event "KeyEvent" (binding text, action, value, key).
	UBOOL ScriptKeyEvent(const TCHAR* Binding, INT Action, FLOAT Delta, INT Key) override;
	INT GetMenuKeys() override;
	void SetMenuCursor(FLOAT X, FLOAT Y) override;
	void SetCursorWorldPoint(const FVector& WorldPoint, const FVector& CameraLocation) override;

private:
	APlayerController* PlayerController;
};

// The engine every input object handed over from now on answers to (lock-step
// tests, frame counter, event route); the engine sets it once at start-up and
// clears it when it goes. Without one an input object asks its viewport's
// client engine for the time and the event route and plays as a single player.
void appSetPlayerInputEngine(FInputEngine* Engine);
FInputEngine* appGetPlayerInputEngine();

// The body of a player controller's input-system start: finds the input object
// of the controller's viewport (its local-player entry, else the viewport's
// current input), gives it the engine and a link to the controller, makes the
// controller the viewport's player when it has none, and initialises the input
// with the viewport. Answers that input object, or none when the controller has
// no viewport or the viewport's input is not an input object.
UInput* appInitPlayerInput(APlayerController* Controller);
