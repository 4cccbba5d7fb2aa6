// The lift is the game's mover class, so stepping on and off it reaches the
// class's script; the engine's key physics carries whoever stands on it. Its
// collision comes from the mesh's triangles, like the crates'.
#include "MapLift.h"
#include "MapStaticMeshes.h"
#include "MapScriptClasses.h"

#include "core/Object/UnObject.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/CollisionChannels.h"
#include "engine/Level/Level.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Level/PhysicsMover.h"
#include "engine/Mesh/StaticMesh.h"

bool appPlaceFirstMapLift(UObject* Package, ULevel* Level, FString& Error)
{
	UClass* Class = appMapGameScriptClass(FirstMap::LiftClass, Error);
	if (!Class) return false;
	UStaticMesh* Mesh = appBuildBoxMesh(Package, TEXT("Lift"), FirstMap::LiftHalfSize, FColor(150, 120, 60), Error);
	if (!Mesh) return false;
	AMover* Lift = Cast<AMover>(Level->SpawnActor(Class, NAME_None, FirstMap::LiftAt, FRotator(0, 0, 0), nullptr, 1));
	if (!Lift)
	{
		Error = TEXT("the lift found no room in room A");
		return false;
	}
	Lift->StaticMesh = Mesh;
	// Its sweeps use the cylinder: as wide as the platform, as thick.
	Lift->SetCollisionSize(FirstMap::LiftHalfSize.X, FirstMap::LiftHalfSize.Z, 1);
	Lift->SetDrawType(DrawAsStaticMesh);
	Lift->ColType = BlocksEveryChannel;
	appApplyCollisionPreset(Lift->ColType, Lift->ChannelResponse);
	Lift->SetCollision(1);
	// The key physics carries it; it is no part of the world's static geometry.
	// It moves as a mesh that encroaches (the word-2 bit the traces also
	// read as their second group): what it would move into is asked, not swept.
	Lift->ActorFlags2 |= AF2_TraceGroup2;
	Lift->ActorFlags1 &= ~AF1_Static;
	Lift->ActorFlags3 &= ~AF3_CollideWorld;
	Lift->Physics = PM_Interpolating;
	Lift->KeyPos[1] = FVector(0.f, 0.f, FirstMap::LiftRise);
	Lift->GlideType = 1;
	appSetMapMember<FLOAT>(Lift, TEXT("MoveTime"), FirstMap::LiftMoveTime);
	return true;
}
