// The level's point and line checks: the level model and the actors of the
// collision hash merged into one hit list, nearest first.
#include "engine/Level/Level.h"
#include "LevelChecks.h"

#include "engine/Level/Actor.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/CollisionHash.h"
#include "engine/Level/LevelStacks.h"
#include "engine/World/Model.h"
#include "engine/World/TraceFlags.h"
#include "core/Base/ChunkStack.h"

#include <algorithm>
#include <type_traits>

namespace
{
	// Any word above this counts as a channel trace: it consults actors and the model.
	constexpr DWORD ChannelTraceLimit = 0x4000;
	// The most hits one multi-line check returns.
	constexpr INT MaxLineHits = 128;
	// A model surface a water or channel-7 trace passes through.
	constexpr DWORD PassablePolyFlag = 0x80;
	constexpr DWORD PassableSurfaceFlag = 0x8;

	UBOOL ConsultsActors(DWORD Flags) { return (Flags & (TF_Pawns | TF_Movers)) || Flags > ChannelTraceLimit; }
	UBOOL ConsultsModel(DWORD Flags) { return (Flags & TF_Level) || Flags > ChannelTraceLimit; }

	UBOOL IsInOwnerChain(const AActor* Source, const AActor* Hit)
	{
		// The chain is walked a bounded number of steps: an owner cycle must not hang a trace.
		INT Steps = 0;
		for (const AActor* A = Source; A && Steps < 256; A = A->Owner, ++Steps)
			if (A == Hit) return 1;
		return 0;
	}
}

UBOOL appModelSurfaceIsPassable(const UModel* Model, INT NodeIndex)
{
	if (!Model || !Model->Nodes.IsValidIndex(NodeIndex)) return 0;
	const INT SurfIndex = Model->Nodes(NodeIndex).Surface;
	if (!Model->Surfaces.IsValidIndex(SurfIndex)) return 0;
	const FBspSurface& Surf = Model->Surfaces(SurfIndex);
	return (Surf.PolyFlags & PassablePolyFlag) || (Surf.SurfaceMask & PassableSurfaceFlag);
}

namespace
{
	UBOOL VolumeHoldsCylinder(AActor* Volume, AActor* Other)
	{
		UPrimitive* Primitive = Volume->GetPrimitive(0);
		if (!Primitive) return 0;
		FCheckResult Hit = FreshCheckResult();
		const FVector Extent(Other->CollisionRadius, Other->CollisionRadius, Other->CollisionHeight);
		return Primitive->PointCheck(Hit, Volume, Other->Location, Extent, 0) == 0;
	}
}

UBOOL appActorsOverlap(AActor* A, AActor* B)
{
	if (!A || !B) return 0;
	if ((A->IsBrush() && B->IsBrush()) || B == A->LevelInfo) return 0;
	if (A->IsVolume()) return VolumeHoldsCylinder(A, B);
	if (B->IsVolume()) return VolumeHoldsCylinder(B, A);
	const FVector D = A->Location - B->Location;
	const FLOAT R = A->CollisionRadius + B->CollisionRadius;
	const FLOAT H = A->CollisionHeight + B->CollisionHeight;
	return D.X * D.X + D.Y * D.Y < R * R && (D.Z < 0 ? -D.Z : D.Z) < H;
}

UBOOL ULevel::SinglePointCheck(const FVector& Location, const FVector& Extent, DWORD TraceFlags, AActor* SourceActor, FCheckResult* Hit)
{
	FChunkMark Mark(GScratchStack);
	TraceFlags |= TF_Level | TF_UseResponses;
	UBOOL bFree = 1;
	for (FCheckResult* R = MultiPointCheck(GScratchStack, Location, Extent, TraceFlags, SourceActor); R; R = R->Next)
	{
		if (R->Actor == SourceActor) continue;
		// The model's hits carry the level information, which no actor's responses
		// describe: they always count, or a placement would be let into solid walls.
		if (SourceActor && R->Actor != GetLevelInfo() && SourceActor->GetTraceCollisionMode(R->Actor, TraceFlags) == 0) continue;
		if (Hit)
		{
			*Hit = *R;
			Hit->Next = nullptr;
		}
		bFree = 0;
		break;
	}
	Mark.Pop();
	return bFree;
}

FCheckResult* ULevel::MultiPointCheck(FChunkStack& Mem, const FVector& Location, const FVector& Extent, DWORD TraceFlags, AActor* SourceActor)
{
	FCheckResult* List = nullptr;
	if (ConsultsActors(TraceFlags) && CollisionHash)
		List = CollisionHash->ActorPointCheck(Mem, Location, Extent, TraceFlags, SourceActor);
	if (!ConsultsModel(TraceFlags) || !Model) return List;

	FCheckResult Test = FreshCheckResult();
	if (Model->PointCheck(Test, nullptr, Location, Extent, 0) == 0)
	{
		FCheckResult* R = GScratchStack.Push<FCheckResult>();
		if (!R) return List;
		*R = Test;
		R->Actor = GetLevelInfo();
		R->Next = List;
		List = R;
	}
	return List;
}

UBOOL ULevel::SingleLineCheck(FCheckResult& Hit, AActor* SourceActor, const FVector& End, const FVector& Start,
	DWORD TraceFlags, FVector Extent, UBOOL bSingleResult, UBOOL bPlainTest)
{
	FChunkMark Mark(GScratchStack);
	TraceFlags |= TF_Blocking;
	if (!bPlainTest) TraceFlags |= TF_UseResponses;
	AActor* LevelActor = ConsultsModel(TraceFlags) ? GetLevelInfo() : nullptr;
	const UBOOL bSkipPassable = (TraceFlags & (TF_Water | TF_Channel7)) != 0;

	UBOOL bFree = 1;
	for (FCheckResult* R = MultiLineCheck(GScratchStack, End, Start, Extent, LevelActor, TraceFlags, SourceActor, bSingleResult); R; R = R->Next)
	{
		if (R->Actor && IsInOwnerChain(SourceActor, R->Actor)) continue;
		if (bSkipPassable && R->Actor && R->Actor == LevelActor && R->Item != INDEX_NONE && appModelSurfaceIsPassable(Model, R->Item)) continue;
		Hit = *R;
		Hit.Next = nullptr;
		bFree = 0;
		break;
	}
	if (bFree)
	{
		Hit.Time = 1.0f;
		Hit.Actor = nullptr;
	}
	Mark.Pop();
	return bFree;
}

FCheckResult* ULevel::MultiLineCheck(FChunkStack& Mem, const FVector& End, const FVector& Start, const FVector& Extent,
	AActor* LevelActor, DWORD TraceFlags, AActor* SourceActor, UBOOL bSingleResult)
{
	// Every slot is written whole before it is read, and a check mostly fills
	// none or one: the slots are not cleared first, which would cost more
	// than the check of a short move.
	static_assert(std::is_trivially_copyable_v<FCheckResult> && std::is_trivially_destructible_v<FCheckResult>, "hits kept as plain bytes");
	alignas(FCheckResult) unsigned char HitBytes[sizeof(FCheckResult) * MaxLineHits];
	FCheckResult* const Hits = reinterpret_cast<FCheckResult*>(HitBytes);
	INT Count = 0;
	const UBOOL bFirstOnly = (TraceFlags & TF_StopAtFirstHit) || bSingleResult;
	if (TraceFlags & TF_Water) Count = appCollectWaterHits(*this, Start, End, Hits, MaxLineHits);
	const UBOOL bWaterEnds = Count > 0 && bFirstOnly;

	FVector TraceEnd = End;
	FLOAT Scale = 1.f;
	if (!bWaterEnds && Count < MaxLineHits && ConsultsModel(TraceFlags) && LevelActor && Model)
	{
		FCheckResult& R = Hits[Count];
		R = FreshCheckResult();
		if (Model->LineCheck(R, nullptr, End, Start, Extent, TraceFlags) == 0)
		{
			R.Actor = LevelActor;
			R.Next = nullptr;
			++Count;
			// The actor search ends just beyond the wall: actors behind it are never tested.
			const FLOAT D = (R.Location - Start).Size();
			Scale = std::min(1.f, R.Time * (D + 5.f) / (D + 0.0001f));
			TraceEnd = Start + (End - Start) * Scale;
		}
	}

	if (!(Count > 0 && bFirstOnly) && ConsultsActors(TraceFlags) && CollisionHash)
	{
		for (FCheckResult* A = CollisionHash->ActorLineCheck(Mem, TraceEnd, Start, Extent, TraceFlags, SourceActor, bSingleResult != 0);
			A && Count < MaxLineHits; A = A->Next)
		{
			Hits[Count] = *A;
			Hits[Count].Time *= Scale;
			Hits[Count].Next = nullptr;
			++Count;
		}
	}
	if (Count == 0) return nullptr;

	// Equal times keep the order they were found in: model before actors, actors
	// in hash order. The lists are short, and a sort that asks the heap for room
	// would cost more than the sorting.
	for (INT i = 1; i < Count; ++i)
	{
		const FCheckResult Moving = Hits[i];
		INT j = i;
		for (; j > 0 && Moving.Time < Hits[j - 1].Time; --j) Hits[j] = Hits[j - 1];
		Hits[j] = Moving;
	}
	FCheckResult* Out = Mem.Push<FCheckResult>(Count);
	if (!Out) return nullptr;
	for (INT i = 0; i < Count; ++i)
	{
		Out[i] = Hits[i];
		Out[i].Next = i + 1 < Count ? &Out[i + 1] : nullptr;
	}
	return Out;
}

UBOOL ULevel::ModelFastLineCheck(const FVector& End, const FVector& Start)
{
	return Model ? Model->FastLineCheck(End, Start) : 1;
}

void ULevel::CollectRainVolumes()
{
	RainVolumes.Empty();
	for (INT i = 0; i < Actors.Num(); ++i)
		if (AActor* A = Actors(i); A && A->IsRainVolume()) RainVolumes.AddItem(A);
}

// A rain volume on its way out no longer rains on anything.
UBOOL ULevel::IsPointInRain(const FVector& Point)
{
	for (AActor* V : RainVolumes)
		if (V && !V->IsPendingDestroy() && V->CoversPointWithRain(Point)) return 1;
	return 0;
}

UBOOL ULevel::IsActorInRain(AActor* Actor)
{
	if (!Actor) return 0;
	for (AActor* V : RainVolumes)
		if (V && !V->IsPendingDestroy() && V->CoversActorWithRain(Actor)) return 1;
	return 0;
}
