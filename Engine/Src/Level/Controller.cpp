// Controller events and the AI controller's wall adjustment.
#include "engine/Level/Controller.h"
#include "engine/Level/PlayerController.h"

namespace
{
	// RaiseEvent is handed only the block's address, so the members must keep the order and types
	// of the script event's parameters, with the return value last. The hit and the touch event
	// share this layout.
	struct FWallParms { FVector HitNormal; AActor* Wall; UBOOL ReturnValue; };
}

UBOOL AController::eventNotifyHitWall(const FVector& HitNormal, AActor* Wall)
{
	// ReturnValue starts at 0, which stays the answer if no handler writes it.
	FWallParms P{HitNormal, Wall, 0};
	RaiseEvent(FName(TEXT("NotifyHitWall")), &P);
	return P.ReturnValue;
}

UBOOL AController::eventNotifyLanded(const FVector& HitNormal)
{
	struct { FVector HitNormal; UBOOL ReturnValue; } P{HitNormal, 0};
	RaiseEvent(FName(TEXT("NotifyLanded")), &P);
	return P.ReturnValue;
}

void AController::eventNotifyTouchWall(const FVector& HitNormal, AActor* Wall)
{
	// The touch event passes the same block, but what the script returns is dropped, so a handler
	// can't answer the caller through it.
	FWallParms P{HitNormal, Wall, 0};
	RaiseEvent(FName(TEXT("NotifyTouchWall")), &P);
}

UBOOL AController::eventNotifyBump(AActor* Other)
{
	struct { AActor* Other; UBOOL ReturnValue; } P{Other, 0};
	RaiseEvent(FName(TEXT("NotifyBump")), &P);
	return P.ReturnValue;
}

void AController::eventMayFall() { RaiseEvent(FName(TEXT("MayFall"))); }
void AController::eventStepDampingChanged() { RaiseEvent(FName(TEXT("StepDampingChanged"))); }

FLOAT AController::eventStepDampingFadeOut()
{
	struct { FLOAT ReturnValue; } P{0.f};
	RaiseEvent(FName(TEXT("StepDampingFadeOut")), &P);
	return P.ReturnValue;
}

void AAIController::SetAdjustLocation(const FVector& NewLocation)
{
	// CF_Adjusting marks AdjustLoc as in use, so point and flag are set together; a second call
	// replaces the point.
	AdjustLoc = NewLocation;
	ControllerFlags |= CF_Adjusting;
}

void APlayerController::eventPlayerTick(FLOAT DeltaTime)
{
	struct { FLOAT DeltaTime; } P{DeltaTime};
	RaiseEvent(FName(NAME_PlayerTick), &P);
}

void APlayerController::eventPlayerInput(FLOAT DeltaTime)
{
	struct { FLOAT DeltaTime; } P{DeltaTime};
	RaiseEvent(FName(TEXT("PlayerInput")), &P);
}

void APlayerController::eventInitInputSystem() { RaiseEvent(FName(TEXT("InitInputSystem"))); }
