// How the actor's animation code reaches the skeletal instance it draws with.
#pragma once

#include "core/Base/CoreTypes.h"

class AActor;
class USkeletalMeshInstance;

// Drawn as a skeletal or vertex mesh.
inline constexpr BYTE ACTOR_DrawTypeMesh = 2;
// Drawn as a static mesh.
inline constexpr BYTE ACTOR_DrawTypeStaticMesh = 8;

// The actor's mesh instance when it is skeletal; none without a mesh or for another kind.
USkeletalMeshInstance* appActorSkeletalInstance(AActor* Actor);
