// The core runtime: types, text, formatting, memory, output devices and start-up.
#pragma once

#include "CoreTypes.h"
#include "SafeArith.h"
#include "CharFunctions.h"
#include "Format.h"
#include "CoreGlobals.h"
#include "UnNames.h"
#include "Malloc.h"
#include "OutputDevice.h"
#include "OutputDeviceFile.h"
#include "OutputDeviceErrorWindows.h"
#include "UserFeedbackWindows.h"
#include "Localization.h"
#include "Parse.h"
#include "Hashes.h"
#include "CoreInit.h"
#include "IniSeeding.h"
