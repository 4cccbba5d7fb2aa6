// What a drawn actor's light information takes from its view beyond the
// lights themselves: whether it lies wholly past the fog, and the fade of
// the zone it stands in.
#pragma once

#include "core/Math/Plane.h"

class AActor;
class AZoneInfo;
class APlayerController;
class FRenderInterface;
class FSceneNode;
struct FPrimitiveLightInfo;

// The zone actor of the actor's zone number in its level, else the zone its region names.
AZoneInfo* appActorZone(AActor* Actor);
// Whether a primitive of this sphere lies past the end of the interface's
// full fog, seen from the view target a player follows (outside the editor)
// or else from the node's eye. A viewer inside the sphere never counts.
UBOOL appIsBeyondFog(FRenderInterface* RI, const FSceneNode* Node, const APlayerController* Player, const FSphere& Sphere);
// A zone fading in or out hands its fade and opacity to the light information.
void appApplyZoneFade(AZoneInfo* Zone, FPrimitiveLightInfo& Lights);
