// The object that the package tests and the package fuzz seeds save and load:
// one member of each kind a tagged stream carries (ints, a static array, a
// float, a byte, a bool bit, a name, a string, object references, a structure
// holding a string, dynamic arrays of ints and of references).
#pragma once

#include "core/Core.h"

struct FPkgTestPoint
{
	INT X;
	FString Label;
};

class UPkgTestThing : public UObject
{
	DECLARE_CLASS(UPkgTestThing, UObject, 0, PkgTest)
	INT Count;
	INT Trio[3];
	FLOAT Scale;
	BYTE Mode;
	// Bit 0: the bool property bOn.
	DWORD Bits;
	FName Tag;
	FString Title;
	UObject* Ref;
	UObject* Far;
	FPkgTestPoint Where;
	TArray<INT> Numbers;
	TArray<UObject*> Links;

	void StaticConstructor();
};

namespace coretest
{
	// A public, standalone thing (or with the given flags) named Name in Outer.
	UPkgTestThing* MakeThing(UObject* Outer, const TCHAR* Name, DWORD Flags = OF_Public | OF_Standalone);
}
