// FActorTree: the level's bounding tree of actors that stay put (static
// colliding actors). It keeps its actors in one list, builds the bounding
// tree over their collision boxes and answers box and line gathers from it;
// its stored form is the tree's (bounds, the object array with kind bytes,
// then the nodes).
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Math/Box.h"
#include "engine/Level/BoundingTree.h"

class AActor;
class FArchive;
class FCollisionActorAccess;
class FCollisionActorObject;

class FActorTree
{
public:
	// Kind byte of an actor in the stored object array.
	enum { KIND_CollisionActor = 3 };

	FVector BoundsMin{0.f, 0.f, 0.f};
	FVector BoundsMax{0.f, 0.f, 0.f};
	// An entry whose stored kind had no class is null.
	TArray<AActor*> Objects;
	// The build's memory budget per byte of objects.
	FLOAT BuildParameter = 0.f;
	// How the tree reads an actor's collision box (none: nothing is gathered).
	FCollisionActorAccess* Access = nullptr;

	FActorTree() = default;
	FActorTree(const FActorTree&) = delete;
	FActorTree& operator=(const FActorTree&) = delete;
	~FActorTree();

	void Empty();
	// The nodes are built again before the next gather or save.
	void AddActor(AActor* Actor);
	void Build();
	INT Num() const { return Objects.Num(); }

	// Both empty and refill the gathered list with the actors whose collision
	// box meets the box or the segment's box, sorted by location (X, Y, Z),
	// then by their place in the tree's list.
	const TArray<AActor*>& GatherActorsInBox(const FVector& Min, const FVector& Max);
	const TArray<AActor*>& GatherActorsOnLine(const FVector& Start, const FVector& End);

	const AABT& Nodes();

	// On bad data the archive carries the error and the tree is left empty.
	friend FArchive& operator<<(FArchive& Ar, FActorTree& Tree);

private:
	void MakeObjects();
	const TArray<AActor*>& Gather(UBOOL bFound, const FVector& Min, const FVector& Max);

	AABT Index;
	TArray<FCollisionActorObject*> CollisionActors;
	TArray<AActor*> Gathered;
	UBOOL bStale = 0;
};
