// The program-wide tables of the modules' native exec functions (index, class,
// name) and of every native class with an accessor (name, package, super class,
// within class). Generated at build time from core/data/*.tsv.
#pragma once

#include "CoreTypes.h"

// One registration of a module's exec function. Index is 0..4095 for a fixed
// native index or INDEX_NONE for a function bound by name only. ClassName is
// null for an index whose owner is one of several classes of its group, and
// NativeName is null for the functions known by index alone.
struct FNativeRegistrationRow
{
	INT Index;
	const ANSICHAR* ClassName;
	const ANSICHAR* NativeName;
	INT Subsystem;          // subsystem whose class code defines it, 0 when not recorded
	const ANSICHAR* Group;  // classes of the code unit that defines it
};

// One native class of a linked-in module. SuperName is null where the super
// class is still unrecorded; supers and withins name either another row or a
// class of the core package ("UObject", "USubsystem", "UFactory", "UCommandlet").
struct FStaticClassRow
{
	const ANSICHAR* Name;       // with its prefix letter, such as "AActor"
	const ANSICHAR* Package;
	const ANSICHAR* SuperName;
	const ANSICHAR* WithinName;
	INT Subsystem;
};

INT appNativeRegistrationCount();
const FNativeRegistrationRow* appNativeRegistrationAt(INT Row);
// The registration at a fixed native index, or null.
const FNativeRegistrationRow* appFindNativeRegistration(INT NativeIndex);
// A named registration of a class (class name with prefix, exact native name), or null.
const FNativeRegistrationRow* appFindNativeRegistration(const TCHAR* ClassName, const TCHAR* NativeName);

INT appStaticClassCount();
const FStaticClassRow* appStaticClassAt(INT Row);
// A class by name with its prefix letter, case-insensitive, or null.
const FStaticClassRow* appFindStaticClass(const TCHAR* Name);
// True for the core classes that the table's supers and withins may end in.
UBOOL appIsCoreRootClass(const ANSICHAR* Name);
