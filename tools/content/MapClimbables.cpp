// The first map's climbable pipe and the mesh helper the traversal geometry's
// visible parts share.
#include "MapClimbables.h"
#include "MapStaticMeshes.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/GeometryElements.h"
#include "engine/Level/Level.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Mesh/StaticMesh.h"

AStaticMeshActor* appPlaceTraversalMesh(UObject* Package, ULevel* Level, const TCHAR* Name, const FVector& At, const FVector& Half,
	const FColor& Colour, FString& Error)
{
	UStaticMesh* Mesh = appBuildBoxMesh(Package, Name, Half, Colour, Error);
	if (!Mesh) return nullptr;
	AStaticMeshActor* Actor = Cast<AStaticMeshActor>(Level->SpawnActor(AStaticMeshActor::StaticClass(), NAME_None, At, FRotator(0, 0, 0)));
	if (!Actor)
	{
		Error = FString::Printf(TEXT("the %s at %g, %g, %g found no room"), Name, At.X, At.Y, At.Z);
		return nullptr;
	}
	Actor->ActorFlags1 |= AF1_Static;
	Actor->SetStaticMesh(Mesh);
	Actor->SetDrawType(DrawAsStaticMesh);
	// Seen, not walked into: the guard's routes across room B stay as they were.
	Actor->SetCollision(0);
	return Actor;
}

// The pipe that is seen and the pipe that is climbed are separate things, a mesh actor and an
// element of the geometry tree. Both take their place from the same constants, which keeps them
// together when the pipe is moved.
bool appPlaceFirstMapClimbables(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	// The top is 300 above the floor, so the half height is 150 and the box, centred 150 up, runs
	// exactly from foot to top.
	const FVector Half(PipeHalfThickness, PipeHalfThickness, (PipeTop.Z - RoomBFloor) * 0.5f);
	if (!appPlaceTraversalMesh(Package, Level, TEXT("Pipe"), FVector(PipeTop.X, PipeTop.Y, RoomBFloor + Half.Z), Half, FColor(90, 95, 100), Error))
		return false;
	// Made only once the mesh stands, so a failure leaves no pipe that can be climbed but not
	// seen.
	GEPipe* Pipe = new GEPipe;
	Pipe->PointA = PipeFoot;
	Pipe->PointB = PipeTop;
	Pipe->PointC = PipeFacing;
	Pipe->Tag = FName(TEXT("RoomBPipe"));
	Level->GeometryTree.AddElement(Pipe);
	// Built after the element is added, so that the tree takes it in.
	Level->GeometryTree.Build();
	return true;
}
