/*
 * Chooses the actor a player enters the level at and spawns a controller and a pawn there, linked
 * to each other. The start search may return null, and the spawn turns a null start into an error
 * text, so the two can be chained without a check between. Each failure returns null with Error
 * filled in.
 */
#include "game/Pawns/PlayerSpawn.h"

#include "engine/Level/Level.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Level/PlayerController.h"
#include "game/Pawns/EPlayerController.h"

namespace
{
	// The engine's controller marks a finished login; a controller class
	// without the mark has nothing to set.
	template <class TController> void MarkLoggedIn(TController& Controller)
	{
		if constexpr (requires { Controller.LoginLink = 1; }) Controller.LoginLink = 1;
	}
}

// PlayerId counts from 1 in actor order: with two starts, 1 and 2 each get their own, while 0 or 3
// falls back to the first.
AActor* appFindPlayerStart(ULevel* Level, INT PlayerId)
{
	if (!Level) return nullptr;
	AActor* First = nullptr;
	INT Seen = 0;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AActor* A = Level->Actors(i);
		if (!A || A->IsPendingDelete() || !A->IsA(APlayerStart::StaticClass())) continue;
		if (!First) First = A;
		if (++Seen == PlayerId) return A;
	}
	return First;
}

APlayerController* appSpawnPlayerAt(ULevel* Level, AActor* Start, UClass* ControllerClass, UClass* PawnClass, FString& Error)
{
	if (!Level || !Start)
	{
		Error = TEXT("The map has no player start");
		return nullptr;
	}
	APlayerController* Controller = Cast<APlayerController>(
		Level->SpawnActor(ControllerClass, NAME_None, Start->Location, Start->Rotation));
	if (!Controller)
	{
		Error = TEXT("The player's controller could not be spawned");
		return nullptr;
	}
	APawn* Pawn = Cast<APawn>(Level->SpawnActor(PawnClass, NAME_None, Start->Location, Start->Rotation));
	if (!Pawn)
	{
		// The controller is already in the level, so it goes too; otherwise it would stay behind
		// without a pawn.
		Level->DestroyActor(Controller);
		Error = TEXT("There is no room for the player at the player start");
		return nullptr;
	}
	Controller->Pawn = Pawn;
	Pawn->Controller = Controller;
	Pawn->Owner = Controller;
	Controller->SetRotation(Start->Rotation);
	Pawn->SetPhysics(PM_Walking);
	if (AEPlayerController* Player = Cast<AEPlayerController>(Controller)) Player->SetupPlayer();
	MarkLoggedIn(*Controller);
	return Controller;
}
