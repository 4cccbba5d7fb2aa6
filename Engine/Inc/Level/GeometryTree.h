// FGeometryTree: the level's special-geometry elements, loaded and saved
// with the level and never rebuilt by the game. It owns its elements,
// numbers them after every load, answers which of them reach into a box
// and switches them off and on by tag. The stored form is the bounding
// tree's (bounds, the object array with kind bytes, then the nodes); a tree
// made by the tools builds its nodes at its first query or save.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Base/Names.h"
#include "core/Math/Vector.h"
#include "engine/Level/BoundingTree.h"

class FArchive;
class FCollisionElement;

class FGeometryTree
{
public:
	FVector BoundsMin{0.f, 0.f, 0.f};
	FVector BoundsMax{0.f, 0.f, 0.f};
	// Owned; an entry whose stored kind had no class is null.
	TArray<FCollisionElement*> Objects;

	FGeometryTree() = default;
	FGeometryTree(const FGeometryTree&) = delete;
	FGeometryTree& operator=(const FGeometryTree&) = delete;
	~FGeometryTree();

	void Empty();
	// Takes Element; the nodes are built again before the next query (the
	// tools' and tests' way in).
	void AddElement(FCollisionElement* Element);
	// Builds the nodes over the elements and takes their bounds.
	void Build();
	// Numbers the elements from 1 in list order.
	void PostBuild();
	INT Num() const { return Objects.Num(); }

	// Appends the elements that reach into the box to Out, then sorts Out by
	// element number; false when the box misses the tree or nothing reaches in.
	UBOOL QueryElements(const FVector& Min, const FVector& Max, TArray<FCollisionElement*>& Out) const;
	// Sets (bOn) or clears bit 0x40 of every element tagged Tag; None changes nothing.
	void SetElementState(FName Tag, UBOOL bOn);

	// A damaged tree leaves the archive in error and the tree empty.
	friend FArchive& operator<<(FArchive& Ar, FGeometryTree& Tree);

	// The nodes over Objects (built when stale).
	const AABT& Nodes() const;

private:
	mutable AABT Index;
	mutable UBOOL bStale = 0;
};
