// The program-wide tables of the modules' native exec functions (index, class,
// name) and of every native class with an accessor (name, package, super class,
// within class). Generated at build time from core/data/*.tsv.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Object/NativeRegistry.h"

class FString;

// One registration of a module's exec function. Index is 0..4095 for a fixed
// native index or INDEX_NONE for a function bound by name only. ClassName is
// null for an index whose owner is one of several classes of its group, and
// NativeName is null for the functions known by index alone.
struct FNativeRegistrationRow
{
	INT Index;
	const ANSICHAR* ClassName;
	const ANSICHAR* NativeName;
	const ANSICHAR* Module; // folder of the module whose code defines it, null when not recorded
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
	const ANSICHAR* Module;     // folder of the module whose code defines it, such as "game"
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

// Placeholders: until a module's own exec function exists, each row of the
// registration table is bound to a handler that reports the missing native as
// a script error and steps past the call's parameters so the calling code
// stays in step. The handler of row N is appNativePlaceholderHandler(N).
FNativeHandler appNativePlaceholderHandler(INT Row);
// The row whose placeholder Handler is, or -1 when Handler is no placeholder.
INT appNativePlaceholderRow(FNativeHandler Handler);
// Binds every fixed-index row whose slot of GNativeFunctions still holds
// execBadToken to its placeholder; a slot that a real native holds is left
// alone. Safe to call again; returns how many slots it bound.
INT appRegisterNativePlaceholders();
// How many fixed-index slots still hold their row's placeholder once every
// module has registered its natives; with ByClass, their count by owning class
// (the row's group where the class is not recorded), "AActor 12, ..." in the
// table's order of first appearance.
INT appCountNativePlaceholders(FString* ByClass = nullptr);
// The placeholder lookup for natives bound by name: "int" + class + exec name
// of a row that has both (such as "intAActorexecConsoleCommand"), exact case.
// Only rows without a fixed index answer; the others are reached by index.
FNativeHandler* appFindPlaceholderNativeSymbol(const TCHAR* Symbol);
// What every placeholder runs (the generated handlers call it with their row).
void appRunNativePlaceholder(INT Row, UObject* Self, FScriptFrame& Stack, void* Result);
