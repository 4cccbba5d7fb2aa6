// AEConveyor: a belt that carries what lies on it and spawns new loads at
// intervals. The belt's surface is a navigation mesh whose triangles each
// name the next one along the belt, open or closed into a loop; these are the
// walks along that chain and the spawn schedule.
#pragma once

#include "gameplay/Objects/EGameplayObject.h"

struct FNavTriangle;

struct FConveyorPredecessor
{
	INT Triangle = -1;
	INT Predecessor = -1;
};

enum EConveyorFlags : DWORD
{
	CVF_TraceUpward = 0x1,
	CVF_InitialPlaced = 0x2,
	CVF_CarryPawns = 0x4,
};

inline constexpr INT CONVEYOR_CacheSize = 4;
// Actor flag word C: the belt runs the way the conveyor faces, not along its chain.
inline constexpr DWORD AF3_ConveyorFacing = 0x00010000;

class AEConveyor : public AEGameplayObject
{
	DECLARE_CLASS(AEConveyor, AEGameplayObject, 0, TesseraGameplay)
	void StaticConstructor();

	FLOAT BeltSpeed = 0.f;
	AActor* BeltVolume = nullptr;
	INT MaxSpawned = 0;
	FLOAT SpawnInterval = 0.f;
	INT CacheNext = 0;
	UClass* SpawnClass = nullptr;
	FConveyorPredecessor PredecessorCache[CONVEYOR_CacheSize];
	FLOAT SpawnStartTime = 0.f;
	INT SpawnCount = 0;
	DWORD ConveyorFlags = 0;
	TArray<AActor*> InitialActors;

	// The next triangle along the belt: the first neighbour named, -1 for none.
	// A neighbour outside the mesh is no neighbour.
	static INT NextTriangle(const TArray<FNavTriangle>& Triangles, INT T);
	// Whether the chain from T goes on for good: back to T (a loop), or for as
	// many steps as the mesh has triangles; false where it ends.
	static UBOOL IsLoopOrLong(const TArray<FNavTriangle>& Triangles, INT T, UBOOL& bLoop);
	// The first triangle, by index, whose next is T; -1 for none.
	static INT FindPredecessorScan(const TArray<FNavTriangle>& Triangles, INT T);
	// The triangle before T on a loop, remembered for the last four asked; -1 where the chain ends.
	INT FindPredecessorCached(const TArray<FNavTriangle>& Triangles, INT T);
	// Whether a spawn is due at this level time.
	UBOOL IsSpawnDue(FLOAT LevelTime) const;

	void PostLoad() override;
	// While on: the first placing of the initial actors, a due spawn, and every actor inside the belt volume carried along.
	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void eventSetPower(UBOOL bOn, INT Param) override;
	// Which way the belt runs at Point (a unit vector) and the belt's normal there; false off the belt or where its chain ends.
	UBOOL BeltDirection(const FVector& Point, FVector& Direction, FVector& Normal);
	// Sets Actor on what lies below the conveyor (above it with CVF_TraceUpward) and bases it there.
	UBOOL PlaceOnBelt(AActor* Actor);
	void SpawnStep();
};
