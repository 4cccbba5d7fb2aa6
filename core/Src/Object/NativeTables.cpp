/*
 * Answers lookups in the extern tables of native registrations and static classes, which are only
 * read here. Callers walk a table by row number or search it: by native index through a sorted
 * list, or by name in a linear scan that compares through CompareWideAnsi. Results point into the
 * tables themselves, and a failed lookup gives null.
 */
#include "core/Object/NativeTables.h"

#include "core/Base/CharFunctions.h"

extern const FNativeRegistrationRow GNativeRegistrationRows[];
extern const INT GNativeRegistrationRowCount;
extern const INT GNativeRegistrationsByIndex[];
extern const INT GNativeRegistrationIndexedCount;
extern const FStaticClassRow GStaticClassRows[];
extern const INT GStaticClassRowCount;

namespace
{
	// Compares wide text with a table's 8-bit text; characters above 255 never match.
	INT CompareWideAnsi(const TCHAR* A, const ANSICHAR* B, UBOOL IgnoreCase)
	{
		for (;; ++A, ++B)
		{
			TCHAR CA = *A;
			// Goes through BYTE so that a character such as 0xE9 widens to 233 even where ANSICHAR
			// is signed.
			TCHAR CB = (TCHAR)(BYTE)*B;
			if (IgnoreCase)
			{
				CA = appToUpper(CA);
				CB = appToUpper(CB);
			}
			if (CA != CB)
				return CA < CB ? -1 : 1;
			if (CA == 0)
				return 0;
		}
	}
}

INT appNativeRegistrationCount()
{
	return GNativeRegistrationRowCount;
}

const FNativeRegistrationRow* appNativeRegistrationAt(INT Row)
{
	return Row >= 0 && Row < GNativeRegistrationRowCount ? &GNativeRegistrationRows[Row] : nullptr;
}

const FNativeRegistrationRow* appFindNativeRegistration(INT NativeIndex)
{
	// The generator emits the fixed-index rows sorted by index.
	INT Lo = 0, Hi = GNativeRegistrationIndexedCount;
	// The match, if there is one, lies in [Lo, Hi). With 5 indexed rows Mid starts at 2; a smaller
	// index there moves Lo to 3, a larger one moves Hi to 2.
	while (Lo < Hi)
	{
		const INT Mid = Lo + (Hi - Lo) / 2;
		// The sorted list holds row numbers, so the rows themselves may stand in another order.
		const FNativeRegistrationRow& Row = GNativeRegistrationRows[GNativeRegistrationsByIndex[Mid]];
		if (Row.Index == NativeIndex)
			return &Row;
		if (Row.Index < NativeIndex)
			Lo = Mid + 1;
		else
			Hi = Mid;
	}
	return nullptr;
}

const FNativeRegistrationRow* appFindNativeRegistration(const TCHAR* ClassName, const TCHAR* NativeName)
{
	if (!ClassName || !NativeName)
		return nullptr;
	for (INT i = 0; i < GNativeRegistrationRowCount; ++i)
	{
		const FNativeRegistrationRow& Row = GNativeRegistrationRows[i];
		// Symbols bind by exact text; class names, like every object name, ignore case.
		if (Row.NativeName && Row.ClassName && CompareWideAnsi(NativeName, Row.NativeName, 0) == 0
			&& CompareWideAnsi(ClassName, Row.ClassName, 1) == 0)
			return &Row;
	}
	return nullptr;
}

INT appStaticClassCount()
{
	return GStaticClassRowCount;
}

const FStaticClassRow* appStaticClassAt(INT Row)
{
	return Row >= 0 && Row < GStaticClassRowCount ? &GStaticClassRows[Row] : nullptr;
}

const FStaticClassRow* appFindStaticClass(const TCHAR* Name)
{
	if (!Name)
		return nullptr;
	for (INT i = 0; i < GStaticClassRowCount; ++i)
		if (CompareWideAnsi(Name, GStaticClassRows[i].Name, 1) == 0)
			return &GStaticClassRows[i];
	return nullptr;
}

UBOOL appIsCoreRootClass(const ANSICHAR* Name)
{
	static const ANSICHAR* const Roots[] = { "UObject", "USubsystem", "UFactory", "UCommandlet" };
	if (!Name)
		return 0;
	// The U prefix is part of the compared name: "Object" is no match.
	for (const ANSICHAR* Root : Roots)
		if (appStricmpAnsi(Name, Root) == 0)
			return 1;
	return 0;
}
