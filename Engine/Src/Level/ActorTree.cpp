#include "engine/Level/ActorTree.h"

#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "engine/World/WorldHooks.h"
#include "engine/World/Primitive.h"
#include "engine/Level/CollisionHash.h"

#include <algorithm>

namespace
{
	// Deeper nesting than this cannot come from a tree of sane size.
	constexpr INT MAX_NODE_DEPTH = 64;

	void ReadNode(FArchive& Ar, INT ObjectCount, INT Depth)
	{
		BYTE Kind = 0;
		Ar << Kind;
		if (Ar.IsError()) return;
		if (Kind == FActorTree::NODE_ParentX || Kind == FActorTree::NODE_ParentY || Kind == FActorTree::NODE_ParentZ)
		{
			if (Depth >= MAX_NODE_DEPTH)
			{
				Ar.SetError();
				return;
			}
			FLOAT Split = 0.f;
			Ar << Split;
			ReadNode(Ar, ObjectCount, Depth + 1);
			ReadNode(Ar, ObjectCount, Depth + 1);
		}
		else if (Kind == FActorTree::NODE_Leaf)
		{
			INT Count = 0;
			appSerializeCompactIndex(Ar, Count);
			if (!Ar.CheckLoadCount(Count, 4)) return;
			for (INT i = 0; i < Count && !Ar.IsError(); ++i)
			{
				INT Index = 0;
				Ar << Index;
				if (Index < -1 || Index >= ObjectCount) Ar.SetError();
			}
		}
	}
}

void appReadBoundingTreeNodes(FArchive& Ar, INT ObjectCount)
{
	ReadNode(Ar, ObjectCount, 0);
}

void FActorTree::Empty()
{
	Objects.Empty();
	Gathered.Empty();
	BoundsMin = FVector(0, 0, 0);
	BoundsMax = FVector(0, 0, 0);
}

void FActorTree::Build()
{
	// Keep null entries out so that gathers never see them.
	for (INT i = Objects.Num() - 1; i >= 0; --i)
		if (!Objects(i)) Objects.Remove(i);
}

const TArray<AActor*>& FActorTree::GatherActorsInBox(const FVector& Min, const FVector& Max)
{
	Gathered.Empty();
	for (INT i = 0; i < Objects.Num(); ++i)
	{
		AActor* Actor = Objects(i);
		UPrimitive* Primitive = Actor && Access ? Access->GetPrimitive(Actor, 1) : nullptr;
		if (!Primitive) continue;
		const FBox Box = Primitive->GetCollisionBoundingBox(Actor);
		if (Box.Min.X <= Max.X && Min.X <= Box.Max.X && Box.Min.Y <= Max.Y
			&& Min.Y <= Box.Max.Y && Box.Min.Z <= Max.Z && Min.Z <= Box.Max.Z)
			Gathered.AddItem(Actor);
	}
	std::sort(Gathered.GetData(), Gathered.GetData() + Gathered.Num());
	return Gathered;
}

const TArray<AActor*>& FActorTree::GatherActorsOnLine(const FVector& Start, const FVector& End)
{
	FVector Min(std::min(Start.X, End.X), std::min(Start.Y, End.Y), std::min(Start.Z, End.Z));
	FVector Max(std::max(Start.X, End.X), std::max(Start.Y, End.Y), std::max(Start.Z, End.Z));
	return GatherActorsInBox(Min, Max);
}

FArchive& operator<<(FArchive& Ar, FActorTree& Tree)
{
	if (Ar.IsLoading()) Tree.Empty();
	Ar << Tree.BoundsMin.X << Tree.BoundsMin.Y << Tree.BoundsMin.Z << Tree.BoundsMax.X << Tree.BoundsMax.Y << Tree.BoundsMax.Z;
	INT Count = Tree.Objects.Num();
	appSerializeCompactIndex(Ar, Count);
	if (Ar.IsLoading())
	{
		if (!Ar.CheckLoadCount(Count, 1, sizeof(AActor*))) return Ar;
		for (INT i = 0; i < Count && !Ar.IsError(); ++i)
		{
			BYTE Kind = 0;
			Ar << Kind;
			AActor* Actor = nullptr;
			// A kind without a class reads nothing more and leaves the entry null.
			if (Kind == FActorTree::KIND_CollisionActor) appSerializeActorRef(Ar, Actor);
			Tree.Objects.AddItem(Actor);
		}
		appReadBoundingTreeNodes(Ar, Count);
		if (!Ar.IsError()) Tree.Build();
		return Ar;
	}
	for (INT i = 0; i < Count; ++i)
	{
		BYTE Kind = FActorTree::KIND_CollisionActor;
		Ar << Kind;
		appSerializeActorRef(Ar, Tree.Objects(i));
	}
	// The whole list is written as one leaf.
	BYTE Root = Count ? FActorTree::NODE_Leaf : FActorTree::NODE_Null;
	Ar << Root;
	if (Count)
	{
		appSerializeCompactIndex(Ar, Count);
		for (INT i = 0; i < Count; ++i)
		{
			INT Index = i;
			Ar << Index;
		}
	}
	return Ar;
}
