/*
 * Owns the special-geometry elements and finds those that reach into a box, using a bounding tree
 * over them. Adding an element only marks the index stale; the next query or save rebuilds it,
 * while a load takes the stored nodes as they are. The index refers to elements by their position
 * in Objects, so that order has to stay in step with the nodes.
 */
#include "engine/Level/GeometryTree.h"

#include "engine/Level/GeometryElements.h"
#include "engine/World/WorldHooks.h"

#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"

#include <algorithm>

FGeometryTree::~FGeometryTree()
{
	Empty();
}

void FGeometryTree::Empty()
{
	// The index lets go of the elements before they are deleted.
	Index.ClearObjects();
	for (INT i = 0; i < Objects.Num(); ++i) delete Objects(i);
	Objects.Empty();
	BoundsMin = FVector(0.f, 0.f, 0.f);
	BoundsMax = FVector(0.f, 0.f, 0.f);
	bStale = 0;
}

// The tree takes ownership: Empty deletes the element later. Putting off the rebuild means a run
// of additions costs one build.
void FGeometryTree::AddElement(FCollisionElement* Element)
{
	if (!Element) return;
	Objects.AddItem(Element);
	PostBuild();
	bStale = 1;
}

void FGeometryTree::Build()
{
	Index.SetObjects(Objects);
	Index.Build();
	BoundsMin = Index.BoundsMin;
	BoundsMax = Index.BoundsMax;
	bStale = 0;
}

const AABT& FGeometryTree::Nodes() const
{
	// A const query may therefore rewrite the index and the bounds.
	if (bStale) const_cast<FGeometryTree*>(this)->Build();
	return Index;
}

void FGeometryTree::PostBuild()
{
	// Numbers are positions plus one, and null entries leave gaps: A, null, C become 1 and 3.
	for (INT i = 0; i < Objects.Num(); ++i)
		if (Objects(i)) Objects(i)->Number = i + 1;
}

UBOOL FGeometryTree::QueryElements(const FVector& Min, const FVector& Max, TArray<FCollisionElement*>& Out) const
{
	// Called only to bring a stale index up to date.
	Nodes();
	if (!Index.BoxQuery(Min, Max)) return 0;
	const INT Before = Out.Num();
	// The leaves give candidates; only elements that reach into the box go out.
	const TArray<INT>& Found = Index.Results();
	for (INT i = 0; i < Found.Num(); ++i)
	{
		FCollisionElement* Element = Objects(Found(i));
		FVector HitMin, HitMax;
		if (Element->IntersectBox(HitMin, HitMax, Min, Max)) Out.AddItem(Element);
	}
	// The sort covers all of Out, including what the caller had in it before, while the return
	// value tells only whether this query added anything.
	std::stable_sort(Out.GetData(), Out.GetData() + Out.Num(),
		[](const FCollisionElement* A, const FCollisionElement* B) { return static_cast<DWORD>(A->Number) < static_cast<DWORD>(B->Number); });
	return Out.Num() > Before;
}

void FGeometryTree::SetElementState(FName Tag, UBOOL bOn)
{
	// Untagged elements carry None, so without this test a None tag would switch them all.
	if (Tag == NAME_None) return;
	for (INT i = 0; i < Objects.Num(); ++i)
		if (Objects(i) && Objects(i)->Tag == Tag) Objects(i)->SetFlagged40(bOn);
}

FArchive& operator<<(FArchive& Ar, FGeometryTree& Tree)
{
	// Loading replaces the old contents; saving rebuilds a stale index first so that the nodes
	// written match the elements.
	if (Ar.IsLoading()) Tree.Empty();
	else if (Tree.bStale) Tree.Build();
	Ar << Tree.BoundsMin.X << Tree.BoundsMin.Y << Tree.BoundsMin.Z << Tree.BoundsMax.X << Tree.BoundsMax.Y << Tree.BoundsMax.Z;
	INT Count = Tree.Objects.Num();
	appSerializeCompactIndex(Ar, Count);
	if (Ar.IsLoading())
	{
		// An entry of a kind without a class is its kind byte alone.
		if (!Ar.CheckLoadCount(Count, 1, sizeof(FCollisionElement*))) return Ar;
		for (INT i = 0; i < Count && !Ar.IsError(); ++i)
		{
			BYTE Kind = 0;
			Ar << Kind;
			FCollisionElement* Element = FCollisionElement::Create(Kind);
			if (Element) Element->Serialize(Ar);
			else if (Kind == GEK_CollisionActor)
			{
				// An actor has no place among the special geometry: read past it.
				AActor* Actor = nullptr;
				appSerializeActorRef(Ar, Actor);
			}
			// Null goes in as well: the stored nodes count positions, and a skipped entry would
			// shift all those after it.
			Tree.Objects.AddItem(Element);
		}
		if (!Ar.IsError())
		{
			Tree.Index.SetObjects(Tree.Objects);
			Tree.Index.BoundsMin = Tree.BoundsMin;
			Tree.Index.BoundsMax = Tree.BoundsMax;
			Tree.Index.SerializeNodes(Ar);
		}
		if (Ar.IsError())
		{
			// A damaged record leaves an empty tree, not one with some of its elements.
			Tree.Empty();
			return Ar;
		}
		Tree.PostBuild();
		return Ar;
	}

	for (INT i = 0; i < Count; ++i)
	{
		FCollisionElement* Element = Tree.Objects(i);
		// A null entry goes back as a kind without a class, which reads nothing more.
		BYTE Kind = Element ? Element->GetKind() : 0;
		Ar << Kind;
		if (Element) Element->Serialize(Ar);
	}
	Tree.Index.SerializeNodes(Ar);
	return Ar;
}
