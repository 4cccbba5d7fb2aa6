// The first map's ledge and beam as special geometry the player's moves find.
#include "MapTraversal.h"
#include "MapClimbables.h"

#include "engine/Level/GeometryElements.h"
#include "engine/Level/Level.h"

// Adds the ledge first, then the beam with its plank. When the plank fails, the function returns
// before the beam is added and before the tree is built.
bool appPlaceFirstMapTraversal(UObject* Package, ULevel* Level, FString& Error)
{
	using namespace FirstMap;
	GELedgeGrab* Ledge = new GELedgeGrab;
	Ledge->PointA = LedgeEdgeA;
	Ledge->PointB = LedgeEdgeB;
	Ledge->Tag = FName(TEXT("CorridorLedge"));
	Level->GeometryTree.AddElement(Ledge);

	const FVector Half(BeamHalfLength, BeamHalfSize, BeamHalfSize);
	if (!appPlaceTraversalMesh(Package, Level, TEXT("Beam"), BeamAt, Half, FColor(110, 80, 55), Error)) return false;
	GEBeam* Beam = new GEBeam;
	Beam->PointA = BeamAt + FVector(BeamHalfLength, 0.f, BeamHalfSize);
	// Subtracting a negative half size raises Z as well, so both ends lie on the plank's top at
	// RoomBFloor + 10 + 6.
	Beam->PointB = BeamAt - FVector(BeamHalfLength, 0.f, -BeamHalfSize);
	Beam->Tag = FName(TEXT("RoomBBeam"));
	Level->GeometryTree.AddElement(Beam);
	Level->GeometryTree.Build();
	return true;
}
