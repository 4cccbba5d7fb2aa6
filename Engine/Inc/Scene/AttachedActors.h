// The actors an actor carries: those attached to a bone of its skeletal mesh
// sit at that bone, the lights among them light it as it goes, and the walk
// of a drawn mesh actor's attachments builds their poses and records the
// ones its view draws.
#pragma once

#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Scene/DynamicActor.h"

class AActor;
class ALight;
class FLevelSceneNode;

enum { MAX_CARRIED_LIGHTS = 4 };

// Moves Child to the bone it is attached to on Carrier's skeletal mesh; false
// when the carrier has no skeletal instance or the bone is unknown.
UBOOL appPlaceAtBone(AActor* Carrier, AActor* Child);
// The first lights among the actor's attached actors (at most MAX_CARRIED_LIGHTS); their count.
INT appCarriedLights(AActor* Actor, ALight* (&Out)[MAX_CARRIED_LIGHTS]);
// The frames of Owner's mesh and of everything attached to it, then its
// attached actors walked: under a drawn mesh only those on a bone that the
// node draws and that take their place at the bone are candidates; each
// candidate is recorded on Out when given, else on the node's visit lists by
// its passes, and the walk goes down the children's own attachments (at most
// MAX_ATTACH_DEPTH deep).
void appRenderAttached(FLevelSceneNode* Node, AActor* Owner, FDynamicActorList* Out);
enum { MAX_ATTACH_DEPTH = 32 };
