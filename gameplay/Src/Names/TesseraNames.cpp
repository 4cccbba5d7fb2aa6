#include "gameplay/Names/TesseraNames.h"

#define TESSERA_NAME(Name) FName TESSERA_##Name;
#include "gameplay/Names/TesseraNames.inc"
#undef TESSERA_NAME
#define TESSERAINGREDIENT_NAME(Name) FName TESSERAINGREDIENT_##Name;
#include "gameplay/Names/TesseraGameplayNames.inc"
#undef TESSERAINGREDIENT_NAME

namespace
{
	struct FNameSlot
	{
		FName* Name;
		const TCHAR* Text;
	};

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
	static_assert(sizeof(TesseraSlots) / sizeof(TesseraSlots[0]) == TESSERA_NAME_COUNT, "Tessera interns 210 names");
	static_assert(sizeof(GameplaySlots) / sizeof(GameplaySlots[0]) == TESSERAINGREDIENT_NAME_COUNT,
		"TesseraGameplay interns 19 names");

	template <INT N> void Intern(const FNameSlot (&Slots)[N])
	{
		for (const FNameSlot& Slot : Slots) *Slot.Name = FName(Slot.Text, NameAddPermanent);
	}
}

void RegisterTesseraNames() { Intern(TesseraSlots); }
void RegisterTesseraGameplayNames() { Intern(GameplaySlots); }

const FName* appTesseraName(INT Index)
{
	return Index >= 0 && Index < TESSERA_NAME_COUNT ? TesseraSlots[Index].Name : nullptr;
}

const FName* appTesseraGameplayName(INT Index)
{
	return Index >= 0 && Index < TESSERAINGREDIENT_NAME_COUNT ? GameplaySlots[Index].Name : nullptr;
}
