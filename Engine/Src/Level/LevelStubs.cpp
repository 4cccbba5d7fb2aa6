// Level operations whose bodies follow once the actor family lands.
#include "engine/Level/Level.h"
#include "engine/Level/ActorTree.h"
#include "engine/Level/NoiseTable.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/LevelStacks.h"
#include "engine/Level/ActiveZones.h"
#include "core/Base/Archive.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(ULevelBase)
IMPLEMENT_CLASS(ULevel)



void ULevel::Modify() {}
