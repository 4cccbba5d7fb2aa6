// The first map as a level: the model built from its layout, the level
// information, the default brush and physics volume, the brush holding the
// zone portals' polygons, the player start and the crates,
// in the order the game expects its actor list; and its file in the game tree.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"

#include <functional>

class UObject;
class ULevel;

namespace FirstMap
{
	// The package and file name of the map (the level inside is "MyLevel").
	inline constexpr const TCHAR* PackageName = TEXT("Courtyard");
	inline constexpr const TCHAR* FileName = TEXT("Courtyard.gh3");
	// The same map marked co-operative, for two players' games; the solo map stays solo.
	inline constexpr const TCHAR* CoopPackageName = TEXT("CourtyardCoop");
	inline constexpr const TCHAR* CoopFileName = TEXT("CourtyardCoop.gh3");
	// Room A, off its centre and facing along +X towards the step, high enough
	// above the floor for a standing pawn (84 units half height) to drop onto it.
	inline const FVector PlayerStart(-256.f, 64.f, 0.f);

	// The default physics volume's settings.
	inline const FVector Gravity(0.f, 0.f, -950.f);
	inline constexpr FLOAT TerminalVelocity = 3000.f;
	inline constexpr FLOAT GroundFriction = 8.f;
}

// What makes one map's level besides what every map has (the level
// information, the model built from Layout with its zone portals' brush, the
// default physics volume and the player start): Surfaces textures and lights
// the model before the start is placed, Actors places the rest after it.
// Either may be empty; each says why it failed in Error.
struct FMapLevelPlan
{
	using FStep = std::function<bool(UObject* Package, ULevel* Level, FString& Error)>;
	const FMapLayout& Layout;
	const TCHAR* FileName;
	FVector PlayerStart;
	FStep Surfaces;
	FStep Actors;
};

// Builds a map's level, "MyLevel" in Package, the way an editor makes a
// world: spawning runs none of the game's begin-play hooks, and the actor
// list ends in the game's order with its static-actor tree built. None with
// Error when a class, the model or a step fails.
ULevel* appBuildMapLevel(UObject* Package, const FMapLevelPlan& Plan, FString& Error);

// Builds the first map's level, "MyLevel" in Package; none with Error when
// the game's level information class or the model cannot be made.
ULevel* appBuildFirstMapLevel(UObject* Package, FString& Error, const TCHAR* FileName = FirstMap::FileName);

// Saves the level's package to Filename (the atomic package save).
bool appSaveMapPackage(UObject* Package, ULevel* Level, const FString& Filename, FString& Error);
