/*
 * Finds actors near a point, box or ray by spreading them over a uniform grid whose cells are
 * chained in a fixed table of buckets. Adding an actor links it into the cells its collision box
 * covers, and removing it works those cells out again, so it must be removed before its box
 * changes. A query raises the shared CollisionQueryStamp, hands actors not yet stamped in its
 * cells to a test, and collects the hits in a linked list on a chunk stack. If a static actor tree
 * is present, it can be asked after the cells.
 */
#include "engine/Level/CollisionHash.h"

#include "engine/Level/ActorTree.h"
#include "engine/World/Primitive.h"
#include "engine/World/TraceFlags.h"
#include "core/Base/ChunkStack.h"
#include "core/Base/Hashes.h"
#include "core/Base/Malloc.h"
#include "core/Math/CheckResult.h"

#include <cmath>
#include <new>

// An actor whose stamp equals this number has already been seen by the running query. A query that
// did not raise it first would miss actors visited by the one before.
DWORD CollisionQueryStamp = 0;
_WORD FCollisionHash::CellPermX[NUM_BUCKETS];
_WORD FCollisionHash::CellPermY[NUM_BUCKETS];
_WORD FCollisionHash::CellPermZ[NUM_BUCKETS];
UBOOL FCollisionHash::PermutationsBuilt = 0;

namespace
{
	// Time 1 stands for the full length of a trace, so a result starts out as having met nothing.
	FCheckResult FreshResult()
	{
		FCheckResult R;
		R.Time = 1.0f;
		R.Item = INDEX_NONE;
		return R;
	}

	// Puts a copy in front of Next and returns the new head. When the stack yields no memory, Next
	// comes back, so the result is lost but the list stays intact.
	FCheckResult* PushResult(FChunkStack& Mem, const FCheckResult& Result, FCheckResult* Next)
	{
		void* Memory = Mem.Push<FCheckResult>();
		if (!Memory) return Next;
		FCheckResult* Record = new (Memory) FCheckResult(Result);
		Record->Next = Next;
		return Record;
	}

	void MergeBox(FBox& A, const FBox& B)
	{
		if (A.IsValid && B.IsValid)
		{
			A.Min = FVector(std::fmin(A.Min.X, B.Min.X), std::fmin(A.Min.Y, B.Min.Y), std::fmin(A.Min.Z, B.Min.Z));
			A.Max = FVector(std::fmax(A.Max.X, B.Max.X), std::fmax(A.Max.Y, B.Max.Y), std::fmax(A.Max.Z, B.Max.Z));
		}
		else
			A = B;
	}

	FBox BoxAround(const FVector& Center, const FVector& Extent) { return FBox(Center - Extent, Center + Extent); }

	// Boxes that share only a face, edge or corner count as touching.
	UBOOL BoxesTouch(const FBox& A, const FBox& B)
	{
		return A.Min.X <= B.Max.X && B.Min.X <= A.Max.X && A.Min.Y <= B.Max.Y && B.Min.Y <= A.Max.Y && A.Min.Z <= B.Max.Z && B.Min.Z <= A.Max.Z;
	}
}

// Starts from the identity and only swaps entries, so each table remains a permutation. The tables
// are shared by all hashes and must not change while actors are linked, or their buckets could no
// longer be found.
void FCollisionHash::BuildPermutations()
{
	for (INT i = 0; i < NUM_BUCKETS; ++i) CellPermX[i] = CellPermY[i] = CellPermZ[i] = static_cast<_WORD>(i);
	for (INT i = 0; i < NUM_BUCKETS; ++i)
	{
		_WORD* Tables[3] = {CellPermX, CellPermY, CellPermZ};
		for (_WORD* Table : Tables)
		{
			// Converted to unsigned before the remainder, so the index cannot be negative.
			const INT j = static_cast<INT>(static_cast<DWORD>(appRand()) % NUM_BUCKETS);
			const _WORD Swap = Table[i];
			Table[i] = Table[j];
			Table[j] = Swap;
		}
	}
	PermutationsBuilt = 1;
}

FCollisionHash::FCollisionHash(FCollisionActorAccess* InAccess) : Access(InAccess)
{
	if (!PermutationsBuilt) BuildPermutations();
	for (INT i = 0; i < NUM_BUCKETS; ++i) Buckets[i] = nullptr;
}

FCollisionHash::~FCollisionHash()
{
	// Links are carved out of blocks, so the blocks are freed and never a single link.
	for (INT i = 0; i < LinkBlocks.Num(); ++i) appFree(LinkBlocks(i));
	LinkBlocks.Empty();
}

FCollisionHash* FCollisionHash::Create(FCollisionActorAccess* Access) { return new FCollisionHash(Access); }

// Adding 0.5 before rounding down centres the cells: cell c reaches from (c - 0.5) to (c + 0.5)
// cell sizes, less GRID_SHIFT. The ray walk computes its borders by the same rule, so the two must
// change together.
INT FCollisionHash::CellIndex(FLOAT Coordinate)
{
	// Clamped before the conversion, so that no float reaches an int out of range.
	const FLOAT Cell = std::floor(static_cast<FLOAT>((Coordinate + static_cast<FLOAT>(GRID_SHIFT)) / static_cast<FLOAT>(CELL_SIZE)) + 0.5f);
	// Written as a negation so that a NaN coordinate also ends up in cell 0.
	if (!(Cell >= 0.f)) return 0;
	if (Cell >= static_cast<FLOAT>(GRID_MAX)) return GRID_MAX;
	return static_cast<INT>(Cell);
}

// Packs the indices ten bits apart: (1, 2, 3) gives 1 + 2048 + 3145728 = 3147777. Keys stay
// distinct as long as X and Y are below 1024.
INT FCollisionHash::CellKey(INT X, INT Y, INT Z)
{
	return static_cast<INT>(static_cast<DWORD>(X) + (static_cast<DWORD>(Y) << 10) + (static_cast<DWORD>(Z) << 20));
}

// Different cells can fall into the same bucket, which is why a link carries its cell's key too.
INT FCollisionHash::BucketOf(INT X, INT Y, INT Z) { return CellPermX[X] ^ CellPermY[Y] ^ CellPermZ[Z]; }

FBox FCollisionHash::HashBox(AActor* Actor)
{
	return appCollisionActorBox(Access, Actor);
}

FBox appCollisionActorBox(FCollisionActorAccess* Access, AActor* Actor)
{
	FBox Box;
	if (UPrimitive* Primitive = Access->GetPrimitive(Actor, 1)) Box = Primitive->GetCollisionBoundingBox(Actor);
	if (UPrimitive* Mesh = Access->GetCollisionStaticMesh(Actor)) MergeBox(Box, Mesh->GetCollisionBoundingBox(Actor));
	if (UPrimitive* Simple = Access->GetSimpleCollisionPrimitive(Actor)) MergeBox(Box, Simple->GetCollisionBoundingBox(Actor));
	return Box;
}

// Takes the head of the free list, first allocating a block when the list is empty. Links given
// back by RemoveActor are reused here; the memory itself is released only by the destructor.
FCollisionLink* FCollisionHash::TakeLink()
{
	if (!FreeLinks)
	{
		FCollisionLink* Block = static_cast<FCollisionLink*>(appMalloc(sizeof(FCollisionLink) * LINK_BLOCK, TEXT("FCollisionLink")));
		LinkBlocks.AddItem(Block);
		// Chains the whole block in order, with the last link ending the list.
		for (INT i = 0; i < LINK_BLOCK; ++i) Block[i] = FCollisionLink{nullptr, i + 1 < LINK_BLOCK ? &Block[i + 1] : nullptr, 0};
		FreeLinks = Block;
	}
	FCollisionLink* Link = FreeLinks;
	FreeLinks = Link->Next;
	return Link;
}

// Links the actor once per covered cell, at the head of the bucket's chain. No check is made for
// an earlier add, so a second one would link it twice.
void FCollisionHash::AddActor(AActor* Actor)
{
	if (!Actor || !Access->CanBeHashed(Actor)) return;
	const FBox Box = HashBox(Actor);
	const INT X0 = CellIndex(Box.Min.X), X1 = CellIndex(Box.Max.X);
	const INT Y0 = CellIndex(Box.Min.Y), Y1 = CellIndex(Box.Max.Y);
	const INT Z0 = CellIndex(Box.Min.Z), Z1 = CellIndex(Box.Max.Z);
	for (INT X = X0; X <= X1; ++X)
		for (INT Y = Y0; Y <= Y1; ++Y)
			for (INT Z = Z0; Z <= Z1; ++Z)
			{
				FCollisionLink* Link = TakeLink();
				FCollisionLink*& Head = Buckets[BucketOf(X, Y, Z)];
				Link->Actor = Actor;
				Link->CellKey = CellKey(X, Y, Z);
				Link->Next = Head;
				Head = Link;
			}
	Access->NoteHashed(Actor);
}

void FCollisionHash::RemoveActor(AActor* Actor)
{
	if (!Actor || Access->IsPendingDelete(Actor)) return;
	// The cells come from the actor's present placement. If it had moved since it was added, links
	// in cells it no longer covers would stay behind.
	const FBox Box = HashBox(Actor);
	const INT X0 = CellIndex(Box.Min.X), X1 = CellIndex(Box.Max.X);
	const INT Y0 = CellIndex(Box.Min.Y), Y1 = CellIndex(Box.Max.Y);
	const INT Z0 = CellIndex(Box.Min.Z), Z1 = CellIndex(Box.Max.Z);
	for (INT X = X0; X <= X1; ++X)
		for (INT Y = Y0; Y <= Y1; ++Y)
			for (INT Z = Z0; Z <= Z1; ++Z)
				for (FCollisionLink** Link = &Buckets[BucketOf(X, Y, Z)]; *Link;)
				{
					// The key is not compared, so all of the actor's links in this bucket go at
					// once, including those of other cells that share it. After an unlink the
					// pointer stays put, as it already refers to the next link.
					if ((*Link)->Actor == Actor)
					{
						FCollisionLink* Gone = *Link;
						*Link = Gone->Next;
						Gone->Next = FreeLinks;
						FreeLinks = Gone;
					}
					else
						Link = &(*Link)->Next;
				}
}

// Counts links and not cells' contents, so an actor covering eight cells gives 8. It walks the
// whole table.
INT FCollisionHash::CountLinks(AActor* Actor) const
{
	INT Count = 0;
	for (INT i = 0; i < NUM_BUCKETS; ++i)
		for (FCollisionLink* Link = Buckets[i]; Link; Link = Link->Next) Count += Link->Actor == Actor;
	return Count;
}

template <class F> bool FCollisionHash::VisitCell(INT X, INT Y, INT Z, F&& Visit)
{
	const INT Key = CellKey(X, Y, Z);
	for (FCollisionLink* Link = Buckets[BucketOf(X, Y, Z)]; Link; Link = Link->Next)
	{
		DWORD& Stamp = Access->Stamp(Link->Actor);
		// An actor met under another cell's key is not stamped, so it can still be visited when
		// its own cell comes up. The return value false means that the visitor asked to stop.
		if (Stamp != CollisionQueryStamp && Link->CellKey == Key)
		{
			Stamp = CollisionQueryStamp;
			if (!Visit(Link->Actor)) return false;
		}
	}
	return true;
}

template <class F> bool FCollisionHash::VisitBox(const FBox& Box, F&& Visit)
{
	const INT X0 = CellIndex(Box.Min.X), X1 = CellIndex(Box.Max.X);
	const INT Y0 = CellIndex(Box.Min.Y), Y1 = CellIndex(Box.Max.Y);
	const INT Z0 = CellIndex(Box.Min.Z), Z1 = CellIndex(Box.Max.Z);
	for (INT X = X0; X <= X1; ++X)
		for (INT Y = Y0; Y <= Y1; ++Y)
			for (INT Z = Z0; Z <= Z1; ++Z)
				if (!VisitCell(X, Y, Z, Visit)) return false;
	return true;
}

// The tree is asked only if the visitor let the cell walk finish. Its actors are passed on without
// looking at their stamps.
template <class F> void FCollisionHash::VisitBoxAndStaticTree(const FBox& Box, F&& Visit)
{
	if (!VisitBox(Box, Visit) || !StaticActorTree) return;
	const TArray<AActor*>& Static = StaticActorTree->GatherActorsInBox(Box.Min, Box.Max);
	for (INT i = 0; i < Static.Num(); ++i)
		if (!Visit(Static(i))) return;
}

FCheckResult* FCollisionHash::ActorPointCheck(FChunkStack& Mem, FVector Location, FVector Extent, DWORD TraceFlags, AActor* SourceActor)
{
	(void)Mem;
	const FBox Box = BoxAround(Location, Extent);
	++CollisionQueryStamp;
	TraceFlags |= TF_SimpleCollision;
	FCheckResult* List = nullptr;
	auto Test = [&](AActor* Actor)
	{
		INT Flag = 0;
		if (UPrimitive* Primitive = Access->GetCollisionPrimitiveFor(Actor, SourceActor, TraceFlags, Flag))
		{
			FCheckResult Result = FreshResult();
			// The primitive's check returns zero for a hit. New hits go in front, so the list runs
			// from the last found to the first.
			if (!Primitive->PointCheck(Result, Actor, Location, Extent, TraceFlags)) List = PushResult(GMem, Result, List);
		}
		return true;
	};
	VisitBoxAndStaticTree(Box, Test);
	return List;
}

FCheckResult* FCollisionHash::ActorLineCheck(FChunkStack& Mem, FVector End, FVector Start, FVector Extent, DWORD TraceFlags, AActor* SourceActor, bool bSingleResult)
{
	++CollisionQueryStamp;
	FCheckResult* List = nullptr;
	UBOOL bDone = 0;

	if (!Extent.IsZero())
	{
		// A trace with an extent is not walked cell by cell: the box around the whole sweep is
		// searched, and each primitive decides on the exact hit.
		FBox Box(FVector(std::fmin(Start.X, End.X), std::fmin(Start.Y, End.Y), std::fmin(Start.Z, End.Z)) - Extent,
			FVector(std::fmax(Start.X, End.X), std::fmax(Start.Y, End.Y), std::fmax(Start.Z, End.Z)) + Extent);
		auto Test = [&](AActor* Actor)
		{
			INT Flag = 0;
			if (UPrimitive* Primitive = Access->GetCollisionPrimitiveFor(Actor, SourceActor, TraceFlags | TF_SimpleCollision, Flag))
			{
				FCheckResult Result = FreshResult();
				if (!Primitive->LineCheck(Result, Actor, End, Start, Extent, TraceFlags))
				{
					List = PushResult(Mem, Result, List);
					// Makes the visitor return false, which ends the cell walk and also skips the
					// static tree.
					if (TraceFlags & TF_StopAtFirstHit) bDone = 1;
				}
			}
			return !bDone;
		};
		VisitBoxAndStaticTree(Box, Test);
		return List;
	}

	// A ray is walked cell by cell.
	auto TestRay = [&](AActor* Actor, UBOOL bUseAIChannel)
	{
		INT Flag = 0;
		if (UPrimitive* Primitive = Access->GetCollisionPrimitiveFor(Actor, SourceActor, TraceFlags, Flag))
		{
			FCheckResult Result = FreshResult();
			if (!Primitive->LineCheck(Result, Actor, End, Start, Extent, TraceFlags))
			{
				// During the cell walk a hit with Flag set is kept off the list and at most noted
				// on the source actor. The closing GatherLine(0) does list such hits.
				if (bUseAIChannel && Flag)
				{
					if (SourceActor && Access->IsAIPawn(SourceActor) && (TraceFlags & TF_Channel9)) Access->MarkTraceMetAIChannel(SourceActor);
					return !bDone;
				}
				List = PushResult(Mem, Result, List);
				if ((TraceFlags & TF_StopAtFirstHit) || bSingleResult) bDone = 1;
			}
		}
		return !bDone;
	};
	auto GatherLine = [&](UBOOL bUseAIChannel)
	{
		if (!StaticActorTree) return;
		const TArray<AActor*>& Static = StaticActorTree->GatherActorsOnLine(Start, End);
		for (INT i = 0; i < Static.Num() && !bDone; ++i) TestRay(Static(i), bUseAIChannel);
	};

	// For a ray of no length the start and end cells are the same, so the loop visits one cell and
	// leaves before any step is taken.
	const FVector D = (End - Start).SafeNormal();
	INT Cell[3] = {CellIndex(Start.X), CellIndex(Start.Y), CellIndex(Start.Z)};
	const INT EndCell[3] = {CellIndex(End.X), CellIndex(End.Y), CellIndex(End.Z)};
	const FLOAT Dir[3] = {D.X, D.Y, D.Z};
	const FLOAT From[3] = {Start.X, Start.Y, Start.Z};
	// A walk that has passed the end cell without meeting it (a corner graze)
	// stops once it has made more steps than the cells between the two ends.
	INT StepsLeft = 3;
	// From cell (2, 5, 1) to (4, 4, 1) this allows 3 + 2 + 1 + 0 = 6 steps.
	for (INT a = 0; a < 3; ++a) StepsLeft += Cell[a] > EndCell[a] ? Cell[a] - EndCell[a] : EndCell[a] - Cell[a];
	for (;;)
	{
		VisitCell(Cell[0], Cell[1], Cell[2], [&](AActor* Actor) { return TestRay(Actor, 1); });
		if (bDone) return List;
		if (List && (TraceFlags & TF_Blocking))
		{
			// An actor can reach over several cells, so its hit may lie further along than the
			// present cell, with a nearer one still to be found. The walk stops early only when
			// the newest hit lies in this cell.
			if (CellIndex(List->Location.X) == Cell[0] && CellIndex(List->Location.Y) == Cell[1] && CellIndex(List->Location.Z) == Cell[2])
			{
				GatherLine(1);
				return List;
			}
		}
		if (Cell[0] == EndCell[0] && Cell[1] == EndCell[1] && Cell[2] == EndCell[2]) break;
		if (--StepsLeft < 0) break;
		FLOAT T[3];
		// T is the distance along the ray to the next cell border on each axis. With cells of 100,
		// no shift and a start at 180 in cell 2, a direction of 0.5 gives (250 - 180) / 0.5 = 140.
		// An axis without movement gets a large value so that nearer borders win.
		for (INT a = 0; a < 3; ++a)
		{
			if (Dir[a] > 0.f)
				T[a] = ((static_cast<FLOAT>(Cell[a]) + 0.5f) * static_cast<FLOAT>(CELL_SIZE) - static_cast<FLOAT>(GRID_SHIFT) - From[a]) / Dir[a];
			else if (Dir[a] < 0.f)
				T[a] = ((static_cast<FLOAT>(Cell[a]) - 0.5f) * static_cast<FLOAT>(CELL_SIZE) - static_cast<FLOAT>(GRID_SHIFT) - From[a]) / Dir[a];
			else
				T[a] = 256000.f;
		}
		const INT Axis = (T[0] <= T[1] && T[0] <= T[2]) ? 0 : (T[1] <= T[0] && T[1] <= T[2]) ? 1 : 2;
		Cell[Axis] += Dir[Axis] < 0.f ? -1 : 1;
		// Checked before the next visit, since the index is used to read the permutation tables.
		if (Cell[Axis] < 0 || Cell[Axis] > GRID_MAX) break;
	}
	GatherLine(0);
	return List;
}

// Compares bounding boxes only, without asking the primitives for an exact test. An actor is left
// out if no memory is to be had for its link.
FActorLink* FCollisionHash::ActorOverlapCheck(FChunkStack& Mem, const FVector& Center, const FVector& Extent)
{
	(void)Mem;
	const FBox Box = BoxAround(Center, Extent);
	++CollisionQueryStamp;
	FActorLink* List = nullptr;
	auto Test = [&](AActor* Actor)
	{
		UPrimitive* Primitive = Access->GetPrimitive(Actor, 0);
		if (Primitive && BoxesTouch(Box, Primitive->GetCollisionBoundingBox(Actor)))
		{
			if (FActorLink* Link = GMem.Push<FActorLink>())
			{
				Link->Next = List;
				Link->Actor = Actor;
				List = Link;
			}
		}
		return true;
	};
	VisitBoxAndStaticTree(Box, Test);
	return List;
}

FCheckResult* FCollisionHash::ActorRadiusCheck(FChunkStack& Mem, FVector Location, FLOAT Radius, INT Ignored)
{
	(void)Mem;
	(void)Ignored;
	const FBox Box = BoxAround(Location, FVector(Radius, Radius, Radius));
	++CollisionQueryStamp;
	FCheckResult* List = nullptr;
	auto Test = [&](AActor* Actor)
	{
		// The actor's location decides, not its box: an actor that reaches into the sphere but is
		// centred outside, or exactly on its surface, is not returned.
		if ((Access->GetLocation(Actor) - Location).SizeSquared() < Radius * Radius)
		{
			FCheckResult Result;
			Result.Time = 0.f;
			Result.Item = INDEX_NONE;
			Result.Actor = Actor;
			List = PushResult(GMem, Result, List);
		}
		return true;
	};
	VisitBoxAndStaticTree(Box, Test);
	return List;
}

FCheckResult* FCollisionHash::ActorEncroachmentCheck(FChunkStack& Mem, AActor* Actor, FVector Location, FRotator Rotation, DWORD ExtraNodeFlags)
{
	(void)Mem;
	const FVector SavedLocation = Access->GetLocation(Actor);
	const FRotator SavedRotation = Access->GetRotation(Actor);
	// The actor is moved for the length of the query, so that its box and the primitive checks use
	// the new placement. Any new way out of this method must restore the saved one first.
	Access->SetPlacement(Actor, Location, Rotation);
	const FBox Box = HashBox(Actor);
	++CollisionQueryStamp;
	UPrimitive* Primitive = Access->GetCollisionStaticMesh(Actor);
	if (!Primitive) Primitive = Access->GetPrimitive(Actor, 1);
	const FVector ActorExtent = Access->GetCylinderExtent(Actor);

	FCheckResult* Head = nullptr;
	// Appending through the tail keeps the hits in the order they were visited, unlike the other
	// queries here.
	FCheckResult** Tail = &Head;
	auto Test = [&](AActor* Other)
	{
		FCheckResult Result = FreshResult();
		UBOOL bHit = 0;
		// The actor may itself be linked in the cells searched, so it has to be excluded or it
		// could encroach on itself.
		const UBOOL bSkipFirst = Access->IsStaticMeshEncroacher(Other) || Access->IsVolume(Other) || Other == Actor
			|| (Access->IsPawn(Other) && Access->IsPawn(Actor));
		if (!bSkipFirst && Primitive)
			bHit = !Primitive->PointCheck(Result, Actor, Access->GetLocation(Other), Access->GetCylinderExtent(Other), ExtraNodeFlags);
		// Volumes are tested the other way round: their own primitive is checked against the
		// moving actor's cylinder at the new location.
		if (!bHit && Access->IsVolume(Other) && Other != Actor)
		{
			if (UPrimitive* OtherPrimitive = Access->GetPrimitive(Other, 0))
				bHit = !OtherPrimitive->PointCheck(Result, Other, Location, ActorExtent, ExtraNodeFlags);
		}
		if (bHit)
		{
			// The first check runs against the moving actor's primitive, so the result is made to
			// name the other actor whichever check hit.
			Result.Actor = Other;
			Result.Primitive = nullptr;
			FCheckResult* Record = PushResult(GMem, Result, nullptr);
			if (Record != nullptr)
			{
				*Tail = Record;
				Tail = &Record->Next;
			}
		}
		return true;
	};
	VisitBoxAndStaticTree(Box, Test);
	Access->SetPlacement(Actor, SavedLocation, SavedRotation);
	return Head;
}
