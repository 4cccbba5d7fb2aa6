// Services of parts of the core that start later in the chain (the name table,
// localised text, the object system). Each definition here gives the answer the
// caller expects while that part is not up, and moves to its owner when it lands.
#include "core/Base/UnNames.h"
#include "core/System/Localization.h"
#include "core/System/ObjectHooks.h"

