// The class accessors of every native class in the static class table, and
// the program-wide lookup of native symbols by text.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Object/NativeRegistry.h"

class UClass;

// A class accessor: returns the class object, making it on first use.
typedef UClass* (*FStaticClassAccessor)();

// The lazy accessor of table row Row (null outside the table).
FStaticClassAccessor appStaticClassAccessor(INT Row);
// What every row's accessor runs: the class object of row Row, registered on
// first request with the row's name, package, super class and within class
// (the super and within first). A row whose super class is unrecorded links
// to UObject. Null outside the table.
UClass* appGetStaticClassAt(INT Row);
// The class object of a table row by name with its prefix letter
// (case-insensitive), made on first request; null for a name not in the table.
UClass* appGetStaticClass(const TCHAR* Name);
// A module whose C++ class now exists hands its own accessor to the table, so
// the table's accessor answers with the real class. Refused (false) for a name
// not in the table or a row whose class object already exists.
UBOOL appInstallStaticClassAccessor(const TCHAR* Name, FStaticClassAccessor Accessor);
// The names whose accessors the table refused because it has no row for them,
// in the order they came: such a class is never made by name, so a package
// naming it cannot load its objects. The start-up says so.
INT appRefusedStaticClassCount();
const TCHAR* appRefusedStaticClassAt(INT Index);
// The start-up block: every row's accessor once, in table order. Returns the
// number of class objects that exist afterwards.
INT appRegisterStaticClasses();

// Native symbols bound by name ("int%sexec%s" for exec functions, "autoclass%s"
// for class accessors). Each linked-in package installs one lookup; a lookup
// answers the address of the entry that holds what the text names, or none.
typedef void* (*FNativeSymbolLookup)(const TCHAR* Symbol);
enum { MAX_NATIVE_SYMBOL_LOOKUPS = 32 };
// Adds a lookup in the next free slot; false when all slots are taken or the
// lookup is already installed.
UBOOL appInstallNativeSymbolLookup(FNativeSymbolLookup Lookup);
// The program entry's installation: the core package's two lookups first
// (object natives, then the commandlet's), then the static class table
// ("autoclass" + class name, answering the row's class object) and the
// placeholders of natives bound by name, and hands the look-up to binding by
// name. Installs once.
void appInstallNativeSymbolLookups();
// The first non-null answer of the installed lookups in slot order, the
// placeholders' last of all, or none. Strict changes nothing: an unknown
// symbol is none either way.
void* appFindNativeSymbol(const TCHAR* Symbol, UBOOL Strict = 0);
// Installed lookups, and removing all of them (tests only).
INT appNativeSymbolLookupCount();
void appResetNativeSymbolLookups();
// The static class table's lookup on its own.
void* appFindStaticClassSymbol(const TCHAR* Symbol);
