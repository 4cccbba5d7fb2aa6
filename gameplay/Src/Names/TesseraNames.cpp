/*
 * Builds two families of global FNames and their lookup tables from two .inc lists. The register
 * functions intern the text of each slot through the table, so they have to run before the globals
 * are used as names.
 */
#include "gameplay/Names/TesseraNames.h"
#include "core/Base/NameSlots.h"

#define TESSERA_NAME(Name) FName TESSERA_##Name;
#include "gameplay/Names/TesseraNames.inc"
#undef TESSERA_NAME
#define TESSERAINGREDIENT_NAME(Name) FName TESSERAINGREDIENT_##Name;
#include "gameplay/Names/TesseraGameplayNames.inc"
#undef TESSERAINGREDIENT_NAME

namespace
{
	// The same list is expanded a second time with another macro body, so a slot's index is the
	// name's place in the list.
	const FNameSlot TesseraSlots[] = {
#define TESSERA_NAME(Name) {&TESSERA_##Name, TEXT(#Name)},
#include "gameplay/Names/TesseraNames.inc"
#undef TESSERA_NAME
	};
	const FNameSlot GameplaySlots[] = {
#define TESSERAINGREDIENT_NAME(Name) {&TESSERAINGREDIENT_##Name, TEXT(#Name)},
#include "gameplay/Names/TesseraGameplayNames.inc"
#undef TESSERAINGREDIENT_NAME
	};
	// Stops the build when a list and its count drift apart, since the count bounds the table
	// calls below.
	static_assert(sizeof(TesseraSlots) / sizeof(TesseraSlots[0]) == TESSERA_NAME_COUNT, "Tessera interns 210 names");
	static_assert(sizeof(GameplaySlots) / sizeof(GameplaySlots[0]) == TESSERAINGREDIENT_NAME_COUNT,
		"TesseraGameplay interns 19 names");
}

void RegisterTesseraNames() { appInternNameSlots(TesseraSlots, TESSERA_NAME_COUNT); }
void RegisterTesseraGameplayNames() { appInternNameSlots(GameplaySlots, TESSERAINGREDIENT_NAME_COUNT); }

const FName* appTesseraName(INT Index)
{
	return appNameSlotAt(TesseraSlots, TESSERA_NAME_COUNT, Index);
}

const FName* appTesseraGameplayName(INT Index)
{
	return appNameSlotAt(GameplaySlots, TESSERAINGREDIENT_NAME_COUNT, Index);
}
