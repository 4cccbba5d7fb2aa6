// One cover candidate of a soldier's cover search, and the state of that
// search: copied whole, their lists element by element.
#pragma once

#include "core/Base/DynamicArray.h"
#include "core/Math/Vector.h"

class AActor;
class UENavMesh;

struct FCoverSpot
{
	INT VertexA = -1, VertexB = -1, VertexC = -1;
	INT Triangle = -1;
	INT EdgeKind = 0;
	INT Side = 0;
	INT NearestPathPoint = 0;
	INT AreaTriangle = -1;
	INT Unused = 0;
	INT CoverObjectIndex = -1;
	FVector TablePoint{0.f, 0.f, 0.f};
	FVector Location{0.f, 0.f, 0.f};
	FVector Normal{0.f, 0.f, 0.f};
	FVector Direction{0.f, 0.f, 0.f};
	FLOAT EdgeOffset = 0.f;
	FLOAT MinEdgeOffset = 0.f;
	FLOAT Score = 0.f;
	FLOAT PathLengthToPoint = 0.f;
	FLOAT DistanceToPath = 0.f;
	FLOAT DistanceFromSoldier = 0.f;
	FLOAT PathLengthFromSoldier = -1.f;
	FLOAT PathLengthToTarget = 0.f;
	DWORD SpotFlags = 0;
	AActor* CoverObject = nullptr;
	TArray<INT> BlockedTriangles;
	TArray<INT> PathTriangles;
};

// Bits of FCoverSearch::SearchFlags.
enum ECoverSearchFlags : DWORD
{
	CSF_Advancing = 0x1,
};

struct FCoverSearch
{
	INT StartTriangle = -1;
	TArray<FVector> PathToTarget;
	TArray<FCoverSpot> Candidates;
	TArray<FCoverSpot> Ranked;
	INT Cursor = 0;
	INT Step = 0;
	DWORD SearchFlags = 0;
	FLOAT TargetPathLength = 0.f;
	UENavMesh* NavMesh = nullptr;
	AActor* NavMeshBase = nullptr;
	DWORD BaseFlags = 0;
	AActor* Target = nullptr;
	AActor* Anchor = nullptr;
	FVector TargetLocation{0.f, 0.f, 0.f};
	INT TargetTriangle = -1;
	INT AreaTriangle = -1;
	FVector CoverLocation{0.f, 0.f, 0.f};
	FVector CoverLookPoint{0.f, 0.f, 0.f};
	FVector CoverFirePoint{0.f, 0.f, 0.f};
	INT CoverSide = 0;
};

// One triangle the regroup search weighs.
struct FRegroupPoint
{
	INT Triangle = -1;
	FVector Centre{0.f, 0.f, 0.f};
	FLOAT Distance = 0.f;
};

// The state of the regroup search between its polls.
struct FRegroupSearch
{
	INT Counter = 0;
	INT Step = 0;
	TArray<INT> AvoidTriangles;
	TArray<FRegroupPoint> Points;
};

// A point script code keeps for the soldier, with its tag and who set it.
struct FScriptPoint
{
	INT Tag = 0;
	INT Owner = 0;
	FVector Point{0.f, 0.f, 0.f};
};
