// The skeletal instance's side of a ragdoll: turning the mesh's ragdoll
// tables into kit bodies and joints of the level's world from the last built
// pose, the once-per-step easing, queued pushes and collision pairs, and
// the teardown that takes them out again.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Math/Vector.h"

class AActor;
class KitWorld;
class UHkLevelData;
class USkeletalMeshInstance;

// The most bodies a ragdoll carries, and the mass of the body of each ordinal (kilograms);
// bodies past the table weigh as its last.
constexpr INT HK_RAGDOLL_MASS_COUNT = 17;
FLOAT appHkRagdollBodyMass(INT Ordinal);
// The body's offset from its bone, in the bone's axes, from the three words of a ragdoll record
// that hold it: a word that is no number reads as 0, and no part reaches past a body's largest size.
FVector appHkRagdollOffset(const DWORD* Words);
// The filter values of a ragdoll's bodies: its own layer, and the layer that passes through
// the level while the line to its partner is blocked.
constexpr DWORD HK_RAGDOLL_LAYER = 8;
constexpr DWORD HK_RAGDOLL_APART_LAYER = 9;

// Makes the bodies (into the instance's body list), the listener and the joints from the
// instance's last built frame and the owner's motion. False when the instance has no pose of
// its mesh or the level no world; nothing is left in the world then.
UBOOL appHkBuildInstanceRagdoll(USkeletalMeshInstance* Instance, AActor* Owner, UHkLevelData* Data);
// One physics step of the ragdoll: buoyancy, joint easing, queued impulses and pushes, and the
// switched-off pairs whose line came clear.
void appHkStepInstanceRagdoll(USkeletalMeshInstance* Instance, AActor* Owner, UHkLevelData* Data, FLOAT DeltaSeconds);
// Takes the joints and bodies out of World (when given) and lets go of them; the lists empty.
void appHkReleaseInstanceRagdoll(USkeletalMeshInstance* Instance, KitWorld* World);
