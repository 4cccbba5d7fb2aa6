// Members of script-side classes found by name live with the object system.
#pragma once

#include "core/Object/ScriptMembers.h"
