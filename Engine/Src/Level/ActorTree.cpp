/*
 * Keeps a list of actors in a bounding tree and gathers those whose boxes meet a query box or the
 * box around a line, sorted by location. AddActor only marks the tree stale; the next query or
 * save rebuilds it, wrapping each actor in an object for the index. The index answers with object
 * numbers that are also places in the actor list, so list and wrappers must keep the same order,
 * null entries included. Loading takes the nodes from the archive instead of building them.
 * Without Access, wrappers report no valid box and queries gather nothing.
 */
#include "engine/Level/ActorTree.h"

#include "core/Base/Archive.h"
#include "core/Base/CompactIndex.h"
#include "engine/World/WorldHooks.h"
#include "engine/World/Primitive.h"
#include "engine/Level/CollisionHash.h"

#include <algorithm>
#include <limits>

// An actor as an object of the bounding tree: its collision box, read
// through the tree's actor access when the tree asks.
class FCollisionActorObject : public AABTObject
{
public:
	FCollisionActorObject(FActorTree& InTree, AActor* InActor) : Tree(InTree), Actor(InActor) {}

	FActorTree& Tree;
	AActor* Actor;

	// Read afresh on each call, while the nodes keep the boxes they were built from.
	FBox Box() const { return Tree.Access ? appCollisionActorBox(Tree.Access, Actor) : FBox(); }
	UBOOL IntersectBox(FVector& Min, FVector& Max, const FVector& BoxMin, const FVector& BoxMax) const override
	{
		const FBox Own = Box();
		return Own.IsValid && appIntersectBoxes(Own.Min, Own.Max, BoxMin, BoxMax, Min, Max);
	}
	void GetBounds(FVector& Min, FVector& Max) const override
	{
		const FBox Own = Box();
		// An actor without a box stays out of the build.
		const FLOAT Nan = std::numeric_limits<FLOAT>::quiet_NaN();
		// NaN fails every ordered comparison, whereas a zero box would count as a real one at the
		// origin.
		Min = Own.IsValid ? Own.Min : FVector(Nan, Nan, Nan);
		Max = Own.IsValid ? Own.Max : FVector(Nan, Nan, Nan);
	}
	// Feeds the tree's memory figure; it is not the size of this wrapper.
	INT GetSize() const override { return 8; }
	BYTE GetKind() const override { return FActorTree::KIND_CollisionActor; }
	void Serialize(FArchive& Ar) override { appSerializeActorRef(Ar, Actor); }
};

FActorTree::~FActorTree()
{
	Empty();
}

// The index is cleared first because it holds pointers to the wrappers deleted next; it doesn't
// delete them itself. An empty tree needs no build, so the stale mark goes too.
void FActorTree::Empty()
{
	Index.ClearObjects();
	for (INT i = 0; i < CollisionActors.Num(); ++i) delete CollisionActors(i);
	CollisionActors.Empty();
	Objects.Empty();
	Gathered.Empty();
	BoundsMin = FVector(0, 0, 0);
	BoundsMax = FVector(0, 0, 0);
	bStale = 0;
}

// Duplicates are not looked for: an actor added twice takes two places and can be gathered twice.
void FActorTree::AddActor(AActor* Actor)
{
	if (!Actor) return;
	Objects.AddItem(Actor);
	bStale = 1;
}

void FActorTree::MakeObjects()
{
	Index.ClearObjects();
	for (INT i = 0; i < CollisionActors.Num(); ++i) delete CollisionActors(i);
	CollisionActors.Empty(Objects.Num());
	// A null actor gets a null wrapper, so that wrapper 5 still stands for actor 5.
	for (INT i = 0; i < Objects.Num(); ++i) CollisionActors.AddItem(Objects(i) ? new FCollisionActorObject(*this, Objects(i)) : nullptr);
	Index.SetObjects(CollisionActors);
}

void FActorTree::Build()
{
	MakeObjects();
	// A parameter of zero or less falls back to a factor of 1.
	Index.BudgetFactor = BuildParameter > 0.f ? BuildParameter : 1.f;
	Index.Build();
	BoundsMin = Index.BoundsMin;
	BoundsMax = Index.BoundsMax;
	bStale = 0;
}

const AABT& FActorTree::Nodes()
{
	if (bStale) Build();
	return Index;
}

// For a line, Min and Max are the box around it, so the test is coarse: a line from (0,0,0) to
// (10,10,0) keeps a candidate at X 8 to 9, Y 1 to 2, Z 0 to 1 that it never touches. The returned
// list is the shared Gathered member, which the next query overwrites.
const TArray<AActor*>& FActorTree::Gather(UBOOL bFound, const FVector& Min, const FVector& Max)
{
	Gathered.Empty();
	if (!bFound || !Access) return Gathered;
	// The leaves give candidates; only actors whose box meets the query's are gathered.
	const TArray<INT>& Found = Index.Results();
	TArray<INT> Places;
	for (INT i = 0; i < Found.Num(); ++i)
	{
		AActor* Actor = Objects(Found(i));
		UPrimitive* Primitive = Access->GetPrimitive(Actor, 1);
		if (!Primitive) continue;
		const FBox Box = Primitive->GetCollisionBoundingBox(Actor);
		if (Box.Min.X <= Max.X && Min.X <= Box.Max.X && Box.Min.Y <= Max.Y && Min.Y <= Box.Max.Y && Box.Min.Z <= Max.Z
			&& Min.Z <= Box.Max.Z)
			Places.AddItem(Found(i));
	}
	// Sorted by X, then Y, then Z. The sort is stable and the results arrive ascending, so actors
	// at the same location stay in list order.
	std::stable_sort(Places.GetData(), Places.GetData() + Places.Num(),
		[this](INT A, INT B)
		{
			const FVector LA = Access->GetLocation(Objects(A)), LB = Access->GetLocation(Objects(B));
			if (LA.X != LB.X) return LA.X < LB.X;
			if (LA.Y != LB.Y) return LA.Y < LB.Y;
			return LA.Z < LB.Z;
		});
	for (INT i = 0; i < Places.Num(); ++i) Gathered.AddItem(Objects(Places(i)));
	return Gathered;
}

const TArray<AActor*>& FActorTree::GatherActorsInBox(const FVector& Min, const FVector& Max)
{
	// Has to come before the query, as a stale tree is rebuilt here.
	Nodes();
	return Gather(Index.BoxQuery(Min, Max), Min, Max);
}

const TArray<AActor*>& FActorTree::GatherActorsOnLine(const FVector& Start, const FVector& End)
{
	Nodes();
	const FVector Min(std::min(Start.X, End.X), std::min(Start.Y, End.Y), std::min(Start.Z, End.Z));
	const FVector Max(std::max(Start.X, End.X), std::max(Start.Y, End.Y), std::max(Start.Z, End.Z));
	return Gather(Index.LineQuery(Start, End), Min, Max);
}

FArchive& operator<<(FArchive& Ar, FActorTree& Tree)
{
	// Saving needs nodes that match the list, so a stale or unbuilt tree is built first.
	if (Ar.IsLoading()) Tree.Empty();
	else if (Tree.bStale || (!Tree.Index.HasRoot() && Tree.Objects.Num())) Tree.Build();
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
			// Added directly and not through AddActor, which would mark the tree stale and have
			// the loaded nodes rebuilt at the first query.
			Tree.Objects.AddItem(Actor);
		}
		if (!Ar.IsError())
		{
			// The wrappers must exist before the nodes are read, because reading checks each
			// leaf's numbers against them. The bounds are set by hand since Build doesn't run, and
			// queries clip to them.
			Tree.MakeObjects();
			Tree.Index.BoundsMin = Tree.BoundsMin;
			Tree.Index.BoundsMax = Tree.BoundsMax;
			Tree.Index.SerializeNodes(Ar);
		}
		// A failed load leaves an empty tree, not a list without its nodes.
		if (Ar.IsError()) Tree.Empty();
		return Ar;
	}
	for (INT i = 0; i < Count; ++i)
	{
		// A null entry goes back as a kind without a class, which reads nothing more.
		BYTE Kind = Tree.Objects(i) ? static_cast<BYTE>(FActorTree::KIND_CollisionActor) : 0;
		Ar << Kind;
		if (Tree.Objects(i)) appSerializeActorRef(Ar, Tree.Objects(i));
	}
	Tree.Index.SerializeNodes(Ar);
	return Ar;
}
