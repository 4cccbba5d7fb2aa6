/*
 * Stores a pawn's present spot and its wanted spot on the pawn, then tells the interaction through
 * AdjustPawnPosition. Nothing here moves the pawn, and a null interaction or pawn ends the call
 * before anything is written.
 */
#include "gameplay/Interactions/PawnPlacement.h"

#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Interactions/PickupInteractions.h"

void appPlaceInteractionUser(AEInteractObject* Interaction, APawn* Pawn, const FVector& Target, const FRotator& TargetRotation)
{
	if (!Interaction || !Pawn) return;
	FPawnPlacement Placement;
	Placement.StartLocation = Pawn->Location;
	Placement.StartRotation = Pawn->Rotation;
	Placement.TargetLocation = Target;
	Placement.TargetRotation = TargetRotation;
	appSetPawnPlacement(Pawn, Placement);
	struct { APawn* Pawn; FVector Location; } Parms{Pawn, Target};
	Interaction->RaiseEvent(FName(TEXT("AdjustPawnPosition")), &Parms);
}
