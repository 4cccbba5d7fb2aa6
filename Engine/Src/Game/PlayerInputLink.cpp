/*
 * Ties the input system to one player controller. The link's getters and setters work directly on
 * the controller's fields; without a controller they answer with neutral values and drop writes.
 * Key events travel the other way, into the controller's "KeyEvent", and bring its result back.
 * appInitPlayerInput does the wiring, and it hands on the shared engine pointer only if that was
 * set beforehand.
 */
#include "engine/Game/PlayerInputLink.h"

#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/UnInput.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/PlayerInput.h"

#include "core/Base/Names.h"
#include "core/Base/Strings.h"

namespace
{
	FInputEngine* GPlayerInputEngine = nullptr;

	// The parameters of the controller's "KeyEvent", in the script's order.
	struct FKeyEventParms
	{
		FString Binding;
		BYTE Action;
		FLOAT Delta;
		BYTE Key;
		// Starts at 0 and is read back after the event, so the result stays 0 unless the event
		// writes here.
		UBOOL ReturnValue;
	};
}

QWORD FPlayerInputLink::GetInputGateFrame()
{
	return PlayerController ? PlayerController->StartFrame : 0;
}

DWORD FPlayerInputLink::GetInputFlags()
{
	return PlayerController ? PlayerController->ViewFlags : 0;
}

DWORD FPlayerInputLink::GetActorFlags()
{
	return PlayerController ? PlayerController->ActorFlags1 : 0;
}

DWORD FPlayerInputLink::GetAimFlags()
{
	return PlayerController ? PlayerController->AimFlags : 0;
}

FLOAT FPlayerInputLink::GetFineAimFactor()
{
	// Without a controller the factor is 1, not 0 as in the other numeric getters.
	return PlayerController ? PlayerController->FineAimFactor : 1.0f;
}

void FPlayerInputLink::SetFineAimFactor(FLOAT Factor)
{
	if (PlayerController) PlayerController->FineAimFactor = Factor;
}

INT FPlayerInputLink::GetMenuKeys()
{
	return PlayerController ? PlayerController->MenuKeys : 0;
}

void FPlayerInputLink::SetMenuCursor(FLOAT X, FLOAT Y)
{
	if (!PlayerController) return;
	PlayerController->MenuCursorX = X;
	PlayerController->MenuCursorY = Y;
}

void FPlayerInputLink::SetCursorWorldPoint(const FVector& WorldPoint, const FVector& CameraLocation)
{
	if (!PlayerController) return;
	PlayerController->CursorWorldPoint = WorldPoint;
	PlayerController->CursorCameraLocation = CameraLocation;
}

UObject* FPlayerInputLink::GetInputPawn()
{
	return PlayerController ? PlayerController->Pawn : nullptr;
}

UBOOL FPlayerInputLink::ScriptKeyEvent(const TCHAR* Binding, INT Action, FLOAT Delta, INT Key)
{
	if (!PlayerController) return 0;
	// Action and Key shrink to one byte each, so a key of 0x141 would arrive as 0x41.
	FKeyEventParms Parms{FString(Binding ? Binding : TEXT("")), static_cast<BYTE>(Action), Delta, static_cast<BYTE>(Key), 0};
	PlayerController->RaiseEvent(FName(TEXT("KeyEvent")), &Parms);
	return Parms.ReturnValue;
}

void appSetPlayerInputEngine(FInputEngine* Engine)
{
	GPlayerInputEngine = Engine;
}

FInputEngine* appGetPlayerInputEngine()
{
	return GPlayerInputEngine;
}

UInput* appInitPlayerInput(APlayerController* Controller)
{
	UViewport* Viewport = Controller ? Cast<UViewport>(Controller->Player) : nullptr;
	if (!Viewport) return nullptr;
	// An input registered for this very controller among the local players wins; the viewport's
	// own input is only the fallback.
	UObject* Found = Viewport->LocalPlayers ? Viewport->LocalPlayers->FindInputByController(Controller) : nullptr;
	UInput* Input = Cast<UInput>(Found ? Found : Viewport->Input);
	if (!Input) return nullptr;
	// A viewport that already has an actor keeps it, so wiring up a further controller does not
	// displace the first.
	if (!Viewport->Actor) Viewport->Actor = Controller;
	if (GPlayerInputEngine) Input->SetInputEngine(GPlayerInputEngine);
	Input->SetControllerLink(new FPlayerInputLink(Controller), Controller);
	Input->InitWith(Viewport, Input->GetPlayerInput());
	// The controller's tick reads the viewport's input and runs its PlayerTick only once it has its input object.
	Controller->PlayerInput = Input;
	appGetInputOptions(Controller);
	return Input;
}
