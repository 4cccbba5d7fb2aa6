// The game's script-side classes: reflected classes with their properties,
// defaults and the events whose bodies are natives bound by name. The content
// tool builds them and saves them as the game's script package; the game
// loads them from there like any class of a package.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"

class UObject;
class UClass;

// The package the classes live in ("TesseraGame.u" under System/).
#define GAME_SCRIPT_PACKAGE TEXT("TesseraGame")

// One script-side class and the native class it extends.
struct FGameScriptClassName
{
	const TCHAR* Name;
	const TCHAR* NativeSuper; // with its prefix letter, as the static class table names it
};
// The classes in the order they are built.
INT appGameScriptClassCount();
const FGameScriptClassName& appGameScriptClassAt(INT Index);

// Builds every class into Package (properties laid out, defaults set, events
// bound). False with Error when a native super class is missing or a class
// of that name already exists there.
UBOOL appBuildGameScriptClasses(UObject* Package, FString& Error);

// The events' bodies by their bound names ("intA<class>exec<event>"); the
// game installs it as a native symbol lookup.
void* appFindGameNativeSymbol(const TCHAR* Symbol);
