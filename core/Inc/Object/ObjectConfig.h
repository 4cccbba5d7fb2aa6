// Where the configuration values of objects live: the ini file, section and
// key of each value (the loading and saving themselves are UObject's).
#pragma once

#include "core/Object/UnObject.h"

// One value of the system or user configuration (or any ini file by name).
UBOOL appGetConfigValue(const TCHAR* Section, const TCHAR* Key, TCHAR* Value, INT ValueCount, const TCHAR* Filename);
// Reads the localised values of Class's properties (the object's class when
// none) into Object from the localisation files: a class default object from
// its class package's file, section the class name; any other object from its
// outer's file, section its own name. With Recurse the super classes' values
// are read first, so that a subclass's texts win.
void appReadLocalisedProperties(UObject* Object, UBOOL Recurse, UClass* Class = nullptr);

// An object of a per-object class that is entered in the object table.
UBOOL appUsesPerObjectConfig(const UObject* Object);
// The file: the caller's, else the outer's name for per-object configuration
// outside the transient package, else the class's configuration name.
const TCHAR* appConfigFileOf(const UObject* Object, const TCHAR* Filename);
// The section: the object's name per object, else the path of the class (of the
// declaring class for a global configuration value).
void appConfigSectionOf(const UObject* Object, UClass* LoadedClass, UProperty* Property, TCHAR* Section, INT SectionCount);
// The key: the property's name, or "%s[%i]" for each element of a static array.
void appConfigKeyOf(UProperty* Property, INT ElementIndex, TCHAR* Key, INT KeyCount);
// Whether a key is the property's own key or one of its "%s[%i]" keys.
UBOOL appConfigKeyMatches(const TCHAR* Key, const TCHAR* PropertyName);
