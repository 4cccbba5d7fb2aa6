// AABT: a bounding tree over objects with an extent. Every inner node splits
// its cell by one axis-aligned plane, every leaf lists the objects that reach
// into its cell. Box and line queries return the objects of every leaf they
// reach, once each, as candidates for the caller's exact test. The tree
// indexes an object list its owner keeps; leaves hold indices into it, so
// results come in list order whatever the heap did.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"
#include "core/Math/Vector.h"

class FArchive;

// An object the tree can hold.
class AABTObject
{
public:
	virtual ~AABTObject() = default;
	// Whether the object reaches into the box; when it does, the box of the
	// part of it inside.
	virtual UBOOL IntersectBox(FVector& Min, FVector& Max, const FVector& BoxMin, const FVector& BoxMax) const = 0;
	virtual void GetBounds(FVector& Min, FVector& Max) const = 0;
	// Bytes the object stands for in a build's memory budget.
	virtual INT GetSize() const = 0;
	virtual INT GetReserved() const { return 0; }
	virtual BYTE GetKind() const = 0;
	virtual void Serialize(FArchive& Ar) = 0;
};

// Box intersection: B misses A when on some axis B's minimum lies above A's
// maximum or B's maximum at or below A's minimum (so touching A's maximum
// face meets, touching its minimum face misses).
UBOOL appIntersectBoxes(const FVector& AMin, const FVector& AMax, const FVector& BMin, const FVector& BMax, FVector& OutMin, FVector& OutMax);
// The segment P0-P1 clipped to the box: 0 nothing remains, 1 all of it, 2 a piece.
INT appClipSegmentToBox(FVector& P0, FVector& P1, const FVector& Min, const FVector& Max);

struct FAABTNode;

class AABT
{
public:
	// Kind bytes of the stored node references.
	enum { NODE_Null = 1, NODE_ParentX = 2, NODE_ParentY = 4, NODE_ParentZ = 8, NODE_Leaf = 16 };
	// Deeper nesting than this cannot come from a tree of sane size; a build
	// stops splitting there too.
	enum { MAX_DEPTH = 64 };

	FVector BoundsMin{0.f, 0.f, 0.f};
	FVector BoundsMax{0.f, 0.f, 0.f};
	FLOAT BudgetFactor = 1.f;
	FLOAT SplitScale = 100.f;

	AABT() = default;
	AABT(const AABT&) = delete;
	AABT& operator=(const AABT&) = delete;
	~AABT();

	// Takes the owner's object list (the owner keeps the objects); the nodes are dropped.
	template <class T> void SetObjects(const TArray<T*>& From)
	{
		ClearObjects();
		for (INT i = 0; i < From.Num(); ++i) Objects.AddItem(From(i));
	}
	void ClearObjects();
	INT NumObjects() const { return Objects.Num(); }
	AABTObject* Object(INT Index) const { return Objects(Index); }
	UBOOL HasRoot() const { return Root != nullptr; }
	void DeleteRoot();

	// Rebuilds the nodes over the objects (null objects are left out).
	void Build();
	// The builder's entry with its tuning; Build passes (budget, 100, 2,
	// none disabled, SplitScale, 1, 1, 1).
	void BuildWith(INT MaxBytes, INT MaxPasses, INT MinLeafObjects, UBOOL bDisableX, UBOOL bDisableY, UBOOL bDisableZ, FLOAT Scale,
		FLOAT AxisWeight, FLOAT CentreWeight, FLOAT BalanceWeight);
	// One leaf listing every non-null object.
	void BuildSingleLeaf();

	// Both empty the results first; true when there is a root and something came back.
	UBOOL BoxQuery(const FVector& Min, const FVector& Max);
	UBOOL LineQuery(const FVector& P0, const FVector& P1);
	// Object indices of the last query, ascending, each once.
	const TArray<INT>& Results() const { return QueryResults; }

	// Memory the tree stands for, with the 4-byte sizes of the stored form.
	INT GetMemorySize() const;
	INT CountNodes() const;

	// The root node reference of the stored form. Loading checks every leaf
	// index against the object count and the nesting against MAX_DEPTH, drops
	// null references and puts the archive in error on bad data (the tree is
	// then left without nodes).
	void SerializeNodes(FArchive& Ar);

	// Used by the nodes and the builder.
	void MergeLeaf(const TArray<INT>& Leaf);
	void SetRoot(FAABTNode* NewRoot);

private:
	TArray<AABTObject*> Objects;
	FAABTNode* Root = nullptr;
	TArray<INT> QueryResults;
	TArray<INT> MergeBuffer;
};
