// The first map's physics scene file: a weight hung from a hook under room A's
// ceiling by a stiff rope, written into the game tree's physics data folder and
// loaded into the map's physics world as a named scene, so the map carries the
// bodies and the joint the file names; and the package of meshes an import of the
// file draws the bodies with.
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
	// The two bodies' sphere radii, in metres.
	inline constexpr float SceneHookRadius = 0.05f, SceneWeightRadius = 0.12f;
	// The package an import of the file takes its bodies' meshes from, by their names.
	inline constexpr const TCHAR* SceneMeshPackage = TEXT("Physkit_Obj");
}

// The scene file's text.
std::string appFirstMapSceneText();
// Writes the scene file into GameDir's physics data folder, and the package of its bodies' meshes.
bool appWriteFirstMapScene(const FString& GameDir, FString& Error);
// Writes the package of the meshes an import of the scene file draws its bodies with, one
// named after each body and as large, into GameDir's System folder.
bool appWriteFirstMapSceneMeshes(const FString& GameDir, FString& Error);
// Loads the scene file by its bare name, found through the folder the game looks in from
// GameDir's System folder, into the level's physics world.
bool appLoadFirstMapScene(ULevel* Level, const FString& GameDir, FString& Error);
