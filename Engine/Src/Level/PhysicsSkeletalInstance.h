// The skeletal instance the movement physics works through: root motion
// reads it, mode changes switch its root motion on and off, step damping
// offsets it.
#pragma once

class AActor;
class USkeletalMeshInstance;

// The skeletal instance of the actor's mesh, made when missing; none for other meshes.
USkeletalMeshInstance* appPhysicsSkeletalInstance(AActor* Actor);
