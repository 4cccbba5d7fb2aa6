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

	// The input gate (the controller's start frame) and the flag word come from
	// the controller. Its aim and menu members have no room in the controller
	// class yet, so the link holds them for it; the game sets them through it.
	DWORD AimFlags = 0;
	FLOAT FineAimFactor = 1.0f;
	INT MenuKeys = 0;
	FLOAT MenuCursorX = 0.0f, MenuCursorY = 0.0f;
	FVector CursorWorldPoint = FVector(0.0f, 0.0f, 0.0f);
	FVector CursorCameraLocation = FVector(0.0f, 0.0f, 0.0f);

	QWORD GetInputGateFrame() override;
	DWORD GetInputFlags() override;
	DWORD GetAimFlags() override { return AimFlags; }
	FLOAT GetFineAimFactor() override { return FineAimFactor; }
	void SetFineAimFactor(FLOAT Factor) override { FineAimFactor = Factor; }
	DWORD GetActorFlags() override;
	UObject* GetInputPawn() override;
	// The controller's script event "KeyEvent" (binding text, action, value, key).
	UBOOL ScriptKeyEvent(const TCHAR* Binding, INT Action, FLOAT Delta, INT Key) override;
	INT GetMenuKeys() override { return MenuKeys; }
	void SetMenuCursor(FLOAT X, FLOAT Y) override { MenuCursorX = X; MenuCursorY = Y; }
	void SetCursorWorldPoint(const FVector& WorldPoint, const FVector& CameraLocation) override
	{
		CursorWorldPoint = WorldPoint;
		CursorCameraLocation = CameraLocation;
	}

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
