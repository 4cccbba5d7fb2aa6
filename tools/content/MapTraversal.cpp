// The first map's ledge and beam as special geometry the player's moves find.
#include "MapTraversal.h"
#include "MapStaticMeshes.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/GeometryElements.h"
#include "engine/Level/Level.h"
#include "engine/Level/StaticMeshActor.h"
#include "engine/Mesh/StaticMesh.h"

bool appPlaceFirstMapTraversal(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	GELedgeGrab* Ledge = new GELedgeGrab;
	Ledge->PointA = LedgeEdgeA;
	Ledge->PointB = LedgeEdgeB;
	Ledge->Tag = FName(TEXT("CorridorLedge"));
	Level->GeometryTree.AddElement(Ledge);

	const FVector Half(BeamHalfLength, BeamHalfSize, BeamHalfSize);
	UStaticMesh* Mesh = appBuildBoxMesh(Package, TEXT("Beam"), Half, FColor(110, 80, 55), Error);
	if (!Mesh) return false;
	AStaticMeshActor* Plank = Cast<AStaticMeshActor>(Level->SpawnActor(AStaticMeshActor::StaticClass(), NAME_None, BeamAt, FRotator(0, 0, 0)));
	if (!Plank)
	{
		Error = FString::Printf(TEXT("the beam at %g, %g, %g found no room"), BeamAt.X, BeamAt.Y, BeamAt.Z);
		return false;
	}
	Plank->ActorFlags1 |= AF1_Static;
	Plank->SetStaticMesh(Mesh);
	Plank->SetDrawType(DrawAsStaticMesh);
	// Seen, not walked into: the guard's routes across room B stay as they were.
	Plank->SetCollision(0);
	GEBeam* Beam = new GEBeam;
	Beam->PointA = BeamAt + FVector(BeamHalfLength, 0.f, BeamHalfSize);
	Beam->PointB = BeamAt - FVector(BeamHalfLength, 0.f, -BeamHalfSize);
	Beam->Tag = FName(TEXT("RoomBBeam"));
	Level->GeometryTree.AddElement(Beam);
	Level->GeometryTree.Build();
	return true;
}
