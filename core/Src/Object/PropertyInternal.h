// Small helpers shared by the property kinds' sources (not part of the interface).
#pragma once

#include "core/Base/CoreTypes.h"

class FString;
class UProperty;
class UClass;
class UObject;

// Appends the text in double quotes, escaping quotes, backslashes and line ends
// with the escapes the token reader turns back.
void appAppendQuoted(FString& Out, const TCHAR* Text);
const TCHAR* appSkipBlanks(const TCHAR* Text);
UBOOL appCommandLineHolds(const TCHAR* Word);
// Size raised to a multiple of Alignment (a power of two), kept to 16 bits.
INT appAlignProperty(INT Size, INT Alignment);
// The owning structure's properties size so far (0 without a structure owner).
INT appOwnerSize(UProperty* Property);
// The C++ alignment of one element of the property's kind.
INT appPropertyAlignment(UProperty* Property);

// The package loader's entry for loading an object by path (load flag 2) when
// value text names an object that is not in memory; none until a loader is up.
extern UObject* (*GImportLoadObject)(UClass* ObjectClass, const TCHAR* Path, DWORD LoadFlags);

#include "core/Object/UnObject.h"
#include "core/Base/Archive.h"

// A reference read from outside must be of the expected class: anything else
// is dropped and the archive marked bad, never cast to the wrong type.
template <class T> void appSerializeCheckedRef(FArchive& Ar, T*& Ref)
{
	UObject* Base = Ref;
	Ar << Base;
	if (Ar.IsLoading() || Base != static_cast<UObject*>(Ref))
	{
		Ref = Cast<T>(Base);
		if (Base && !Ref) Ar.SetError();
	}
}
