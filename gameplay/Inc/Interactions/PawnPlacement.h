// Placing the user of an interaction: the pawn starts from where it stands
// and is walked to Target, turned to TargetRotation, and script may adjust the
// spot ("AdjustPawnPosition" on the interaction).
#pragma once

#include "core/Math/Rotator.h"
#include "core/Math/Vector.h"

class AEInteractObject;
class APawn;

void appPlaceInteractionUser(AEInteractObject* Interaction, APawn* Pawn, const FVector& Target, const FRotator& TargetRotation);
