// FActorTree: the level's bounding tree of actors that stay put (static
// colliding actors, and the tree the special geometry will live in). It keeps
// its actors in one list and answers box and line gathers over their
// collision boxes; its stored form is the tree's (bounds, the object array
// with kind bytes, then the nodes), written as a single leaf.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Math/Box.h"

class AActor;
class FArchive;
class FCollisionActorAccess;

// Reads a stored tree's root node and its children, checking every leaf's
// object index against ObjectCount; the trees keep no nodes of their own.
void appReadBoundingTreeNodes(FArchive& Ar, INT ObjectCount);

class FActorTree
{
public:
	// Kind bytes of the stored form.
	enum { KIND_CollisionActor = 3, NODE_Null = 1, NODE_ParentX = 2, NODE_ParentY = 4, NODE_ParentZ = 8, NODE_Leaf = 16 };

	FVector BoundsMin;
	FVector BoundsMax;
	TArray<AActor*> Objects;
	FLOAT BuildParameter = 0.f;
	// How the gathers read an actor's collision box (none: nothing is gathered).
	FCollisionActorAccess* Access = nullptr;

	void Empty();
	void AddActor(AActor* Actor) { Objects.AddItem(Actor); }
	void Build();
	INT Num() const { return Objects.Num(); }

	// Both gathers empty and refill the gathered list, sorted by address.
	const TArray<AActor*>& GatherActorsInBox(const FVector& Min, const FVector& Max);
	const TArray<AActor*>& GatherActorsOnLine(const FVector& Start, const FVector& End);

	// False when the stored tree could not be read; the archive carries the error.
	friend FArchive& operator<<(FArchive& Ar, FActorTree& Tree);

private:
	TArray<AActor*> Gathered;
};
