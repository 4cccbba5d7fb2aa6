// Localised property values: texts from the localisation files read into an
// object's (or a class default object's) properties through their text import.
#include "core/Object/ObjectConfig.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/System/Localization.h"
#include "core/Base/CoreGlobals.h"
#include "core/Base/Format.h"
#include "core/Base/Strings.h"

void appReadLocalisedProperties(UObject* Object, UBOOL Recurse, UClass* Class)
{
	if (!Object) return;
	if (!Class) Class = Object->GetClass();
	if (!Class) return;
	if (!(Class->ClassFlags & CLASS_Localized) && !GIsEditor) return;
	if (Recurse && Class->GetSuperClass() && Class->GetSuperClass() != Class)
		appReadLocalisedProperties(Object, 1, Class->GetSuperClass());

	// A class default object sits outside the object array.
	const UBOOL IsDefault = Object->GetIndex() == INDEX_NONE;
	const UObject* FileOwner = IsDefault ? Class->GetOuter() : Object->GetOuter();
	if (!FileOwner) return;
	const FString Package(FileOwner->GetName());
	const FString Section(IsDefault ? Class->GetName() : Object->GetName());

	BYTE* Data = reinterpret_cast<BYTE*>(Object);
	for (TFieldIterator<UProperty> It(Class); It; ++It)
	{
		UProperty* P = *It;
		if (!(P->PropFlags & CPF_Localized)) continue;
		// The property belongs to Class or a super class, so it lies inside
		// Class's block; one from a damaged package that does not is skipped.
		if (static_cast<INT>(P->Offset) + P->GetSize() > Class->PropertiesSize) continue;
		for (INT i = 0; i < P->ElementCount; ++i)
		{
			TCHAR Key[256];
			if (P->ElementCount == 1)
				appSnprintf(Key, ARRAY_COUNT(Key), TEXT("%s"), P->GetName());
			else
				appSnprintf(Key, ARRAY_COUNT(Key), TEXT("%s[%i]"), P->GetName(), i);
			// Copied out of the shared text ring: an import may localise texts of its own.
			const FString Text(Localize(*Section, Key, *Package, nullptr, 1));
			if (Text.Len() == 0) continue;
			// A text that does not import leaves the element as it was.
			P->ImportText(*Text, Data + P->Offset + i * P->ValueSize, 0);
		}
	}
}
