// A pose request: a bone of the mesh's pose table and the local turn and
// place a spoken line's face gives it this frame. The skeletal instance keeps
// one per table bone and lays them over the animated pose with a fading weight.
#pragma once

#include "core/Math/Quaternion.h"
#include "core/Math/Vector.h"
#include "core/Base/Names.h"

struct FPoseRequest
{
	FName BoneName;
	FQuaternion Rotation;
	FVector Position;
};
