// The first map's physics world: the level's physics data with the world
// built from its model, and a crate held above room A's floor with a rigid
// body, which falls when play begins. The world travels in the block at the
// end of the map's file.
#pragma once

#include "MapLayout.h"

#include "core/Base/Strings.h"

class AActor;
class UObject;
class ULevel;

namespace FirstMap
{
	// Off the player's walk along +X and clear of the standing crates, dropped from well above the floor.
	inline constexpr FLOAT PhysicsCrateHalfSize = 24.f;
	inline const FVector PhysicsCrateDrop(-256.f, 320.f, RoomAFloor + 200.f);
	inline constexpr FLOAT PhysicsCrateMass = 10.f;
	inline constexpr FLOAT PhysicsCrateRestitution = 0.6f;
	// Part of the half size is the shape's rounded rim.
	inline constexpr FLOAT PhysicsCrateRadius = 1.f;
}

// Gives Level its physics data with the world built from its model.
bool appBuildMapPhysicsWorld(ULevel* Level, FString& Error);
// Gives Level its physics data, builds the world from the model and places the falling crate.
bool appBuildFirstMapPhysics(UObject* Package, ULevel* Level, FString& Error);

// A box's rigid body: its half size, the part of it that is the shape's rounded rim, its mass and bounce.
struct FMapBoxBody
{
	FLOAT HalfSize;
	FLOAT Radius;
	FLOAT Mass;
	FLOAT Restitution;
};
// Gives Actor a rigid body of that box, made at once in the level's world; false when it could not be made.
bool appGiveBoxBody(UObject* Package, AActor* Actor, const FMapBoxBody& Box);

// Appends the level's physics world to the map file saved at Filename.
bool appSaveMapPhysics(ULevel* Level, const FString& Filename, FString& Error);
