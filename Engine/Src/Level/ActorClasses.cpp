// Registration of the actor family and the small world classes (package "Engine").
#include "engine/Level/Actor.h"
#include "core/Base/OutputDevice.h"
#include "engine/Level/Info.h"
#include "engine/Level/ZoneInfo.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/NavigationPoint.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/Controller.h"
#include "engine/Level/PlayerController.h"
#include "engine/Level/Brush.h"
#include "engine/Level/SmallActors.h"
#include "engine/Level/Light.h"
#include "engine/Level/ReachPath.h"
#include "engine/Level/LevelSummary.h"
#include "engine/Level/WorldObjects.h"

// Expands the class registration macro once for each listed actor and world class, at file scope,
// so there is no function to call and no control flow to follow. The macro needs the full
// declaration of its class, which is why a header is included for each group. Keep a class to a
// single such line in the whole program, since a second would define the same symbols again.
// Adding an accessor entry for a class doesn't replace its line here.
IMPLEMENT_CLASS(AActor)
IMPLEMENT_CLASS(AInfo)
IMPLEMENT_CLASS(AReflectionReferInfo)
IMPLEMENT_CLASS(AGameInfo)
IMPLEMENT_CLASS(AZoneInfo)
IMPLEMENT_CLASS(ASkyZoneInfo)
IMPLEMENT_CLASS(ALevelInfo)
IMPLEMENT_CLASS(ANavigationPoint)
IMPLEMENT_CLASS(APathNode)
IMPLEMENT_CLASS(APlayerStart)
IMPLEMENT_CLASS(APawn)
IMPLEMENT_CLASS(AScout)
IMPLEMENT_CLASS(AKeypoint)
IMPLEMENT_CLASS(ATriggers)
IMPLEMENT_CLASS(ATrigger)
IMPLEMENT_CLASS(AHUD)
IMPLEMENT_CLASS(AController)
IMPLEMENT_CLASS(AAIController)
IMPLEMENT_CLASS(APlayerController)
IMPLEMENT_CLASS(ACamera)
IMPLEMENT_CLASS(ABrush)
IMPLEMENT_CLASS(AVolume)
IMPLEMENT_CLASS(ASpecialVolume)
IMPLEMENT_CLASS(APhysicsVolume)
IMPLEMENT_CLASS(ADefaultPhysicsVolume)
IMPLEMENT_CLASS(AAntiPortalActor)
IMPLEMENT_CLASS(AEVariable)
IMPLEMENT_CLASS(AClipMarker)
IMPLEMENT_CLASS(APolyMarker)
IMPLEMENT_CLASS(ANote)
IMPLEMENT_CLASS(ALight)
IMPLEMENT_CLASS(UDecalTextureCollection)
IMPLEMENT_CLASS(UReachSpec)
IMPLEMENT_CLASS(UBspSurfProp)
IMPLEMENT_CLASS(UTesseraEnums)
IMPLEMENT_CLASS(ULevelSummary)
IMPLEMENT_CLASS(UEAdInfoObject)
