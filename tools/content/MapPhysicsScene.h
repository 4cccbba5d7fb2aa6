// The first map's physics scene file: a weight hung from a hook under room A's
// ceiling by a stiff rope, written into the game tree's physics data folder and
// loaded into the map's physics world as a named scene, so the map carries the
// bodies and the joint the file names.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"

#include <string>

class ULevel;

namespace FirstMap
{
	inline constexpr const TCHAR* SceneFileName = TEXT("FirstMapHook.hke");
	// In metres, as the file gives them: the hook under the ceiling, the weight out to one side.
	inline constexpr float SceneHookX = -1.5f, SceneHookY = 3.2f, SceneHookZ = (Ceiling - 24.f) / 100.f;
	inline constexpr float SceneWeightX = -0.9f, SceneWeightZ = SceneHookZ - 0.8f;
	inline constexpr float SceneRopeLength = 1.f;
}

// The scene file's text.
std::string appFirstMapSceneText();
// Writes the scene file into GameDir's physics data folder.
bool appWriteFirstMapScene(const FString& GameDir, FString& Error);
// Loads the scene file by its bare name, found through the folder the game looks in from
// GameDir's System folder, into the level's physics world.
bool appLoadFirstMapScene(ULevel* Level, const FString& GameDir, FString& Error);
