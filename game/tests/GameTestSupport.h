// Shared set-up of the game's tests: the object system, binding by name, and
// the game's script-side classes built once into their package.
#pragma once

#include "CoreTestSupport.h"
#include "ObjectSystemFixture.h"
#include "core/Base/CharFunctions.h"
#include "core/Base/CoreGlobals.h"
#include "core/Object/UnObjectTable.h"
#include "core/Object/CoreClasses.h"
#include "core/Object/UnClass.h"
#include "core/Package/StaticClassRegistry.h"
#include "game/Rules/GameScriptClasses.h"

#include <gtest/gtest.h>

namespace gametest
{
	inline UObject* GameScriptPackage()
	{
		static UObject* Package = nullptr;
		if (!Package)
		{
			coretest::StartObjectSystem();
			appInstallNativeSymbolLookups();
			Package = UObject::CreatePackage(nullptr, GAME_SCRIPT_PACKAGE);
			FString Error;
			if (!appBuildGameScriptClasses(Package, Error)) ADD_FAILURE() << "the game's classes were not built";
		}
		return Package;
	}

	inline UClass* ScriptClass(const TCHAR* Name)
	{
		return FindObject<UClass>(GameScriptPackage(), Name);
	}
}
