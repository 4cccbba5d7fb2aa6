// The parameters of a call that cannot run (a function this object does not
// know, a native that is not linked here): each expression is evaluated for
// nothing, so that the caller's code stays in step.
#pragma once

#include "core/Script/ScriptFrame.h"

// Parameters of one skipped call; bytecode with more is malformed (an
// argument that jumps back to itself would otherwise be skipped for ever).
enum { SCRIPT_MAX_SKIPPED_PARMS = 64 };

// Steps the parameters up to the end of the list and past it; more than
// SCRIPT_MAX_SKIPPED_PARMS halts the frame.
void appSkipScriptParms(FScriptFrame& Stack);
