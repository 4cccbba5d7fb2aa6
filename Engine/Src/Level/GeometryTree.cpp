#include "engine/Level/GeometryTree.h"

#include "engine/Level/ActorTree.h"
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
	for (INT i = 0; i < Objects.Num(); ++i) delete Objects(i);
	Objects.Empty();
	BoundsMin = FVector(0.f, 0.f, 0.f);
	BoundsMax = FVector(0.f, 0.f, 0.f);
}

void FGeometryTree::AddElement(FCollisionElement* Element)
{
	if (!Element) return;
	FVector Min, Max;
	Element->GetBounds(Min, Max);
	const UBOOL bFirst = Objects.Num() == 0;
	Objects.AddItem(Element);
	BoundsMin = bFirst ? Min : FVector(std::min(BoundsMin.X, Min.X), std::min(BoundsMin.Y, Min.Y), std::min(BoundsMin.Z, Min.Z));
	BoundsMax = bFirst ? Max : FVector(std::max(BoundsMax.X, Max.X), std::max(BoundsMax.Y, Max.Y), std::max(BoundsMax.Z, Max.Z));
	PostBuild();
}

void FGeometryTree::PostBuild()
{
	for (INT i = 0; i < Objects.Num(); ++i)
		if (Objects(i)) Objects(i)->Number = i + 1;
}

UBOOL FGeometryTree::QueryElements(const FVector& Min, const FVector& Max, TArray<FCollisionElement*>& Out) const
{
	// A box whose maximum only touches the tree's minimum face misses it; one
	// whose minimum touches the maximum face meets it.
	if (Objects.Num() == 0 || Min.X > BoundsMax.X || Max.X <= BoundsMin.X || Min.Y > BoundsMax.Y || Max.Y <= BoundsMin.Y
		|| Min.Z > BoundsMax.Z || Max.Z <= BoundsMin.Z)
		return 0;
	const INT Before = Out.Num();
	for (INT i = 0; i < Objects.Num(); ++i)
	{
		FVector HitMin, HitMax;
		if (Objects(i) && Objects(i)->IntersectBox(HitMin, HitMax, Min, Max)) Out.AddItem(Objects(i));
	}
	std::stable_sort(Out.GetData(), Out.GetData() + Out.Num(),
		[](const FCollisionElement* A, const FCollisionElement* B) { return static_cast<DWORD>(A->Number) < static_cast<DWORD>(B->Number); });
	return Out.Num() > Before;
}

void FGeometryTree::SetElementState(FName Tag, UBOOL bOn)
{
	if (Tag == NAME_None) return;
	for (INT i = 0; i < Objects.Num(); ++i)
		if (Objects(i) && Objects(i)->Tag == Tag) Objects(i)->SetFlagged40(bOn);
}

FArchive& operator<<(FArchive& Ar, FGeometryTree& Tree)
{
	if (Ar.IsLoading()) Tree.Empty();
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
			Tree.Objects.AddItem(Element);
		}
		if (!Ar.IsError()) appReadBoundingTreeNodes(Ar, Count);
		if (Ar.IsError())
		{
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
	BYTE Root = Count ? FActorTree::NODE_Leaf : FActorTree::NODE_Null;
	Ar << Root;
	if (Count)
	{
		appSerializeCompactIndex(Ar, Count);
		for (INT i = 0; i < Count; ++i)
		{
			INT Index = Tree.Objects(i) ? i : -1;
			Ar << Index;
		}
	}
	return Ar;
}
