// AEPlayerController: the local player's controller. Turns the input axes of
// its script-side class into the pawn's acceleration and view rotation, and
// views the world from the pawn's eyes.
#pragma once

#include "engine/Level/PlayerController.h"

class UInput;

// The input axes a player tick reads (script float properties of the
// controller's class, filled by the input bindings' "Axis" commands).
struct FPlayerAxes
{
	FLOAT BaseY = 0.f;  // forward (+) and back
	FLOAT Strafe = 0.f; // right (+) and left
	FLOAT Turn = 0.f;   // yaw, units per second
	FLOAT LookUp = 0.f; // pitch, units per second
};

class AEPlayerController : public APlayerController
{
	DECLARE_CLASS(AEPlayerController, APlayerController, 0, Tessera)

	// The axes as the controller's class stores them (zero for axes it lacks).
	FPlayerAxes ReadAxes();
	// Input to the pawn: acceleration along the view's yaw (up to the pawn's
	// acceleration rate), the view turned by the turn and look axes.
	void PlayerTick(FLOAT DeltaTime);
	// The view from the pawn's eye height, or from the controller itself.
	void CalcView(AActor*& ViewActor, FVector& CameraLocation, FRotator& CameraRotation);
	// Starts the player input object of the controller's viewport.
	UInput* InitInputSystem();
};
