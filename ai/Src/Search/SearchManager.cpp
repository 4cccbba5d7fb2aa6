// The search manager: which search points an NPC still has to look at, the
// choice of the next one (nearest by path to where the enemy was last seen)
// and the bookkeeping of where the NPC already walked.
#include "ai/Search/SearchManager.h"
#include "ai/Search/ESearchPoint.h"

#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/ReferenceWalk.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"

#include <cmath>

IMPLEMENT_CLASS(UESearchManager)

namespace
{
	const UBOOL GESearchManagerInstalled = appInstallStaticClassAccessor(TEXT("UESearchManager"), &UESearchManager::StaticClass);

	constexpr FLOAT SearchedRadius = 200.f;
	constexpr FLOAT SearchedSeconds = 60.f;
	// Points examined in one call of the picker's walk before it yields.
	constexpr INT PointsPerCall = 10;
	// How near the walk must come back to its starting point to count as closed.
	constexpr FLOAT CircleStartRadius = 100.f;
	constexpr FLOAT CirclePawnRadius = 70.f;
}

// The first non-null host is kept for good; calling this again only rewinds the plan.
void UESearchManager::Init(FSearchHost* InHost)
{
	if (!Host) Host = InHost;
	Step = 0;
	StepIndex = 0;
	PlanFlags |= SPL_QuickFirst;
	PointFlags &= ~SPP_OffMeshFar;
}

void UESearchManager::Serialize(FArchive& Ar)
{
	UObject::Serialize(Ar);
	if (Ar.IsLoading() || Ar.IsSaving()) return;
	WalkReferences(Ar);
}

// Points the walk has set to null are taken out of the list. Going backwards keeps the remaining
// indices valid while entries are removed.
void UESearchManager::WalkReferences(FArchive& Ar)
{
	appWalkReference(Ar, Controller);
	for (AESearchPoint*& Point : SearchPoints) appWalkReference(Ar, Point);
	// The picker's place in the list stays on the point it had reached.
	for (INT i = SearchPoints.Num() - 1; i >= 0; --i)
		if (!SearchPoints(i))
		{
			SearchPoints.Remove(i);
			// With StepIndex 3, removing entry 1 moves it to 2, which is the same point as before.
			if (i < StepIndex) --StepIndex;
		}
}

// Rewinds the planners without touching the search points or the visited points, so a new pass
// still knows where the NPC has been.
INT UESearchManager::Reset()
{
	Step = 0;
	StepIndex = 0;
	PlanFlags |= SPL_QuickFirst;
	PointFlags &= ~SPP_OffMeshFar;
	return 0;
}

void UESearchManager::AddVisitedPoint(const FVector& Point)
{
	// The oldest entry goes first, which keeps the list in walking order; PathCirclesPawn depends
	// on that order.
	if (VisitedPoints.Num() >= MaxVisitedPoints) VisitedPoints.Remove(0);
	VisitedPoints.AddItem(Point);
}

// Answers the triangle holding the point, or -1. With bNearestToo set, a point off the mesh falls
// back to the closest triangle, and Out then lies at some distance from P.
INT UESearchManager::LocateOnMesh(const FVector& P, FVector& Out, UBOOL bNearestToo) const
{
	UENavMesh* Mesh = Host ? Host->GetNavMesh() : nullptr;
	if (!Mesh) return -1;
	INT Triangle = -1;
	if (Mesh->FindTriangle(NAME_None, P, Triangle, Out, -1, 0, 0, NAV_EXCLUDE_WIDE) && Triangle >= 0) return Triangle;
	if (bNearestToo && Mesh->FindNearestTriangle(NAME_None, P, Triangle, &Out, NAV_EXCLUDE_WIDE, -1, 0, 0) && Triangle >= 0) return Triangle;
	return -1;
}

// Points, when given, receives the path as well as the length being returned. Either triangle
// being -1 leads to the straight-line answer, so callers need not check for points off the mesh.
FLOAT UESearchManager::MeasurePath(const FVector& From, INT FromTriangle, const FVector& To, INT ToTriangle, TArray<FVector>* Points) const
{
	UENavMesh* Mesh = Host ? Host->GetNavMesh() : nullptr;
	TArray<INT> Corridor;
	if (Mesh && FromTriangle >= 0 && ToTriangle >= 0)
	{
		// Within one triangle there is nothing to search, and a corridor of one is enough for the
		// smoothing.
		if (FromTriangle == ToTriangle) Corridor.AddItem(FromTriangle);
		else Mesh->FindCoverPath(NAME_None, FromTriangle, ToTriangle, Corridor, 0, 0, nullptr, nullptr);
	}
	TArray<FVector> Local;
	TArray<FVector>& Path = Points ? *Points : Local;
	if (!Mesh || Corridor.Num() == 0)
	{
		// No corridor: the straight distance, as the mesh's smoothing answers it.
		Path.Empty();
		Path.AddItem(From);
		Path.AddItem(To);
		return (To - From).Size();
	}
	return Mesh->SmoothPath(From, To, Corridor, Path);
}

// Rebuilds the list from the level, keeping enabled points that stand on the mesh. It also rewinds
// the step counters, so any plan in progress is lost.
void UESearchManager::CollectSearchPoints()
{
	Step = 0;
	StepIndex = 0;
	SearchPoints.Empty();
	if (Host)
	{
		UENavMesh* Mesh = Host->GetNavMesh();
		const UBOOL bGroupSearching = Host->IsGroupSearching();
		TArray<AESearchPoint*> Level;
		Host->GetLevelSearchPoints(Level);
		for (AESearchPoint* Point : Level)
		{
			if (!Point || !Point->IsEnabled()) continue;
			FVector Dropped;
			const INT Triangle = LocateOnMesh(Point->Location, Dropped, 0);
			if (Triangle < 0) continue;
			Point->CachedMesh = Mesh;
			Point->CachedTriangle = Triangle;
			// During a group search the marks are kept, so points already searched stay closed to
			// this NPC too.
			if (!bGroupSearching) Point->SearchedUntil = 0.f;
			SearchPoints.AddItem(Point);
		}
	}
	PointFlags &= ~(SPP_OffMeshFar | SPP_HasDirection);
	// Makes the next pick read its Direction argument once; later picks keep that direction until
	// points are collected again.
	PointFlags |= SPP_TakeDirection;
	PlanFlags |= SPL_QuickFirst;
}

// Closes every listed point within 200 units for 60 seconds. Distances are compared squared, which
// avoids the square root.
void UESearchManager::MarkSearchedNear(const FVector& Point)
{
	if (!Host) return;
	const FLOAT Until = Host->GetTime() + SearchedSeconds;
	for (AESearchPoint* P : SearchPoints)
		if (P && (P->Location - Point).SizeSquared() <= SearchedRadius * SearchedRadius) P->SearchedUntil = Until;
}

// Works in steps spread over many calls: fix the enemy's place, filter the points, match their
// mesh area, measure one path per call, then choose. The caller repeats the call while it gets
// SR_InProgress; OutPoint is null until SR_Done.
INT UESearchManager::PickNextSearchPoint(FVector& OutLocation, const FVector& Direction, AESearchPoint*& OutPoint)
{
	OutPoint = nullptr;
	UENavMesh* Mesh = Host ? Host->GetNavMesh() : nullptr;
	if (!Mesh) return SR_Failed;
	const FLOAT Now = Host->GetTime();

	if (Step == 0)
	{
		if (PointFlags & SPP_TakeDirection)
		{
			PointFlags &= ~SPP_TakeDirection;
			if (Direction.IsZero()) PointFlags &= ~SPP_HasDirection;
			else
			{
				PointFlags |= SPP_HasDirection;
				PreferredDirection = Direction.SafeNormal();
			}
		}
		// When no path turn is granted the step is left as it is, so the next call simply tries
		// again.
		if (!Host->TakePathTurn()) return SR_InProgress;
		// Without an enemy the search goes out from where the NPC stands.
		FVector Enemy;
		if (!Host->GetEnemyLocation(Enemy)) Enemy = Host->GetPawnLocation();
		EnemyPoint = Enemy;
		TargetTriangle = LocateOnMesh(Enemy, EnemyPoint, 1);
		// The failed lookup was handed EnemyPoint to write into, so the raw location is put back.
		if (TargetTriangle < 0) EnemyPoint = Enemy;
		Step = 1;
		StepIndex = 0;
		return SR_InProgress;
	}

	if (Step == 1)
	{
		const FVector Pawn = Host->GetPawnLocation();
		INT Examined = 0;
		while (StepIndex < SearchPoints.Num())
		{
			AESearchPoint* P = SearchPoints(StepIndex);
			UBOOL bDrop = !P;
			// A point without a cached mesh is located afresh, since its triangle index means
			// nothing without the mesh it belongs to.
			if (!bDrop && !P->CachedMesh)
			{
				FVector Dropped;
				const INT Triangle = LocateOnMesh(P->Location, Dropped, 0);
				if (Triangle < 0) bDrop = 1;
				else
				{
					P->CachedMesh = Mesh;
					P->CachedTriangle = Triangle;
				}
			}
			// A triangle index is only valid in its own mesh, so points cached against another one
			// are dropped.
			if (!bDrop && P->CachedMesh != Mesh) bDrop = 1;
			if (!bDrop && P->SearchedUntil > Now) bDrop = 1;
			if (!bDrop)
				for (const FVector& Visited : VisitedPoints)
					if ((P->Location - Visited).SizeSquared() < SearchedRadius * SearchedRadius)
					{
						P->SearchedUntil = Now + SearchedSeconds;
						bDrop = 1;
						break;
					}
			// A negative dot product means the point lies behind the NPC as seen along the
			// preferred direction. With direction (1, 0, 0), a point 50 units back gives -50 and
			// goes, while one straight to the side gives 0 and stays.
			if (!bDrop && (PointFlags & SPP_HasDirection) && ((P->Location - Pawn) | PreferredDirection) < 0.f) bDrop = 1;
			if (bDrop)
			{
				// The next point slides into this slot, so StepIndex must not advance.
				SearchPoints.Remove(StepIndex);
				++Examined;
				continue;
			}
			// Yields before stepping past the current point, which is therefore tested again on
			// the next call.
			if (Examined > PointsPerCall) return SR_InProgress;
			++StepIndex;
			++Examined;
		}
		Step = 2;
		StepIndex = 0;
		return SR_InProgress;
	}

	if (Step == 2)
	{
		const INT PawnTriangle = Host->GetPawnTriangle();
		// Points are kept when their connection to the NPC matches the enemy's: reachable points
		// if the enemy's triangle shares the NPC's area, otherwise the ones cut off from it.
		const UBOOL bTargetConnected = SearchPoints.Num() == 0 || (TargetTriangle >= 0 && PawnTriangle >= 0 && Mesh->InSameArea(TargetTriangle, PawnTriangle));
		TArray<AESearchPoint*> Kept;
		for (AESearchPoint* P : SearchPoints)
		{
			const UBOOL bConnected = PawnTriangle >= 0 && Mesh->InSameArea(P->CachedTriangle, PawnTriangle);
			if (bConnected == bTargetConnected) Kept.AddItem(P);
		}
		// If no point matches, the unfiltered list stands rather than leaving the search with
		// nothing.
		if (Kept.Num() > 0) SearchPoints = Kept;
		Step = 3;
		StepIndex = 0;
		return SR_InProgress;
	}

	if (StepIndex < SearchPoints.Num())
	{
		if (!Host->TakePathTurn()) return SR_InProgress;
		AESearchPoint* P = SearchPoints(StepIndex);
		// Measured from the point to the enemy's place, not from the NPC, so the choice favours
		// where the enemy could have gone.
		P->PathLengthScratch = MeasurePath(P->Location, P->CachedTriangle, EnemyPoint, TargetTriangle);
		++StepIndex;
		return SR_InProgress;
	}
	AESearchPoint* Best = nullptr;
	// The strict comparison lets the earlier point win a tie.
	for (AESearchPoint* P : SearchPoints)
		if (!Best || P->PathLengthScratch < Best->PathLengthScratch) Best = P;
	Step = 0;
	StepIndex = 0;
	if (!Best) return SR_Failed;
	OutLocation = Best->Location;
	OutPoint = Best;
	// The chosen point stays in the list; this mark is what makes the next pass drop it.
	Best->SearchedUntil = Now + SearchedSeconds;
	return SR_Done;
}

// Tries each visited point as the start of a loop and adds up the signed turns after it. Two left
// turns of 90 degrees make 180, while a left and a right cancel out. A loop needs a full 360
// degrees either way, a return close to the start, and the NPC near the start or the current
// point.
UBOOL UESearchManager::PathCirclesPawn() const
{
	if (!Host) return 0;
	const FVector Pawn = Host->GetPawnLocation();
	for (INT s = 0; s < VisitedPoints.Num(); ++s)
	{
		const FVector& Start = VisitedPoints(s);
		FLOAT Turned = 0.f;
		FVector Previous(0.f, 0.f, 0.f);
		UBOOL bHasPrevious = 0;
		for (INT i = s + 1; i < VisitedPoints.Num(); ++i)
		{
			const FVector Segment = VisitedPoints(i) - VisitedPoints(i - 1);
			// A point visited twice in a row turns nothing.
			if (Segment.IsZero()) continue;
			const FVector Current = Segment.SafeNormal();
			if (bHasPrevious)
			{
				const FLOAT Cosine = Previous | Current;
				// Bends under about 8 degrees add nothing, and neither do near reversals, where
				// the side of the turn is not reliable.
				if (Cosine > -0.99f && Cosine < 0.99f)
				{
					// The previous heading turned a quarter left; the sign of its dot product with
					// the new heading tells left from right.
					const FVector Left(-Previous.Y, Previous.X, 0.f);
					const FLOAT Sign = (Current | Left) > 0.f ? 1.f : -1.f;
					Turned += Sign * std::acos(Cosine) * RadiansToDegrees;
				}
				const FVector& Here = VisitedPoints(i);
				const UBOOL bBackAtStart = (Here - Start).SizeSquared() < CircleStartRadius * CircleStartRadius;
				const UBOOL bPawnNear = (Pawn - Start).SizeSquared() < CirclePawnRadius * CirclePawnRadius ||
					(Pawn - Here).SizeSquared() < CirclePawnRadius * CirclePawnRadius;
				if (bBackAtStart && bPawnNear && std::fabs(Turned) >= 360.f) return 1;
			}
			Previous = Current;
			bHasPrevious = 1;
		}
	}
	return 0;
}

// Cuts the path at the host's fraction of its length. With fraction 0.5 and segments of 300 and
// 700, the cut at 500 lies 200 into the second one. Out is left unchanged when the fraction is 1
// or more, or when the points end before the wanted length.
void UESearchManager::TrimPathToFraction(FVector& Out, FLOAT PathLength, const TArray<FVector>& Points) const
{
	if (!Host) return;
	const FLOAT Fraction = Host->GetSearchPathFraction();
	if (!(Fraction < 1.f)) return;
	const FLOAT Wanted = Fraction * PathLength;
	FLOAT Walked = 0.f;
	for (INT i = 1; i < Points.Num(); ++i)
	{
		const FVector Segment = Points(i) - Points(i - 1);
		const FLOAT Length = Segment.Size();
		// A segment of no length would be divided by below.
		if (Length <= 0.f) continue;
		Walked += Length;
		if (Walked >= Wanted)
		{
			// The excess is measured back from the segment's end: the cut lies inside it.
			Out = Points(i) - Segment * ((Walked - Wanted) / Length);
			return;
		}
	}
}
