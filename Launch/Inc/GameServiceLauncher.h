// Starts the online game-service client on the log window's request: the
// launcher named by the service's installation, else its play-now program.
#pragma once

#include "core/Base/CoreTypes.h"

// How a program is started (tests replace it): an argument vector, no shell.
typedef UBOOL (*FProgramStarter)(const char* const* Argv);
// False when neither program could be found or started; a failed start is not reported.
UBOOL appStartGameServiceClient(FProgramStarter Start = nullptr);
