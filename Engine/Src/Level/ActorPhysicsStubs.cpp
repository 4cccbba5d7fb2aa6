// Bodies that belong to the level's tick and movement code and to the
// physics modes; each line leaves this file when its real body lands.
#include "engine/Level/Actor.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Controller.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/Brush.h"
#include "engine/Level/NavigationPoint.h"

void AActor::PreAttachedMove(const FVector&) {}

