// The script event, state and label names the game packages' native code
// raises and enters: one global name each, interned once at start-up so that
// no call looks a name up or adds one. Each holds None until its table is registered.
#pragma once

#include "core/Base/Names.h"

#define TESSERA_NAME(Name) extern FName TESSERA_##Name;
#include "gameplay/Names/TesseraNames.inc"
#undef TESSERA_NAME
#define TESSERAINGREDIENT_NAME(Name) extern FName TESSERAINGREDIENT_##Name;
#include "gameplay/Names/TesseraGameplayNames.inc"
#undef TESSERAINGREDIENT_NAME

enum
{
	TESSERA_NAME_COUNT = 210,
	TESSERAINGREDIENT_NAME_COUNT = 19,
};

// Interns the names of "Tessera" (and of "TesseraGameplay") as permanent names,
// in table order. A name already in the table keeps its index; a second call
// changes nothing.
void RegisterTesseraNames();
void RegisterTesseraGameplayNames();

// The variables in table order (tests and diagnostics); none out of range.
const FName* appTesseraName(INT Index);
const FName* appTesseraGameplayName(INT Index);
