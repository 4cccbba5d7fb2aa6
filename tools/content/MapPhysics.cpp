// The first map's physics world and its falling crate.
#include "MapPhysics.h"
#include "MapStaticMeshes.h"

#include "physics/Bodies/EHkRigidBody.h"
#include "physics/Bodies/HkActorBody.h"
#include "physics/World/HkLevelData.h"

#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/PhysicsConstants.h"
#include "core/Math/Matrix.h"
#include "core/Object/UnObject.h"

namespace
{
	constexpr BYTE PhysicsCrateDrawType = 8; // drawn as its static mesh
}

// The data is attached to the level before the build, and success is judged by whether World is
// set afterwards. On a failed build the level keeps the data object without a world.
bool appBuildMapPhysicsWorld(ULevel* Level, FString& Error)
{
	UHkLevelData* Data = ConstructObject<UHkLevelData>(UHkLevelData::StaticClass(), Level);
	if (!Data)
	{
		Error = TEXT("the level's physics data could not be made");
		return false;
	}
	Level->PhysicsData = Data;
	Data->BuildPhysicsWorld(Level);
	if (!Data->World)
	{
		Error = TEXT("the level's physics world could not be built");
		return false;
	}
	return true;
}

// The world has to come first, since appGiveBoxBody makes the crate's body in it at once. A
// failure part way leaves what was already made in the level, so the caller should drop the map on
// false.
bool appBuildFirstMapPhysics(UObject* Package, ULevel* Level, FString& Error)
{
	if (!appBuildMapPhysicsWorld(Level, Error)) return false;

	UStaticMesh* Mesh = appBuildCrateMesh(Package, TEXT("PhysicsCrate"), FirstMap::PhysicsCrateHalfSize, Error);
	if (!Mesh) return false;
	AActor* Crate = Level->SpawnActor(AActor::StaticClass(), NAME_None, FirstMap::PhysicsCrateDrop, FRotator(0, 0, 0));
	if (!Crate)
	{
		Error = TEXT("the falling crate found no room");
		return false;
	}
	Crate->StaticMesh = Mesh;
	Crate->SetDrawType(PhysicsCrateDrawType);
	if (!appGiveBoxBody(Package, Crate, {FirstMap::PhysicsCrateHalfSize, FirstMap::PhysicsCrateRadius, FirstMap::PhysicsCrateMass,
										 FirstMap::PhysicsCrateRestitution}))
	{
		Error = TEXT("the falling crate's body could not be made");
		return false;
	}
	return true;
}

bool appGiveBoxBody(UObject* Package, AActor* Actor, const FMapBoxBody& Box)
{
	UEHkRigidBody* Body = ConstructObject<UEHkRigidBody>(UEHkRigidBody::StaticClass(), Package);
	if (!Body) return false;
	Body->Mass = Box.Mass;
	Body->Restitution = Box.Restitution;
	Body->ShapeType = HKST_Box;
	// The rim is taken off the box and given back as the shape's radius, so the outside keeps the
	// full half size: for the crate 24 - 1 = 23, plus the rim of 1. Radius must stay below
	// HalfSize or the extent is no longer positive.
	const FLOAT Half = Box.HalfSize - Box.Radius;
	Body->ShapeExtent = FVector(Half, Half, Half);
	Body->ShapeRadius = Box.Radius;
	appHkSetPhysicsObject(Actor, Body);
	Actor->Physics = PM_RigidBody;
	// The map is made in editor mode, where bodies are made only on demand.
	return appHkInitBody(Actor, 1);
}

bool appSaveMapPhysics(ULevel* Level, const FString& Filename, FString& Error)
{
	// A level without physics data counts as success, with nothing to append.
	UHkLevelData* Data = Cast<UHkLevelData>(Level->PhysicsData);
	if (!Data) return true;
	if (!Data->SavePhysicsWorld(*Filename))
	{
		Error = FString::Printf(TEXT("the physics world could not be added to %s"), *Filename);
		return false;
	}
	return true;
}
