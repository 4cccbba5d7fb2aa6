#include "physics/Bodies/EHkRigidBody.h"
#include "core/Base/OutputDevice.h"

IMPLEMENT_CLASS(UEHkObject)
IMPLEMENT_CLASS(UEHkRigidBody)
