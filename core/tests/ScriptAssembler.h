// The bytecode writer lives in the core's script layer; this name stays for
// the test and benchmark sources of other libraries that still include it.
#pragma once

#include "core/Script/ScriptAssembler.h"
