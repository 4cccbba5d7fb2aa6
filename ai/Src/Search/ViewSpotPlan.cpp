// The search manager's view-spot planners: where an NPC should stand to see
// a point. The quick plan tries the mesh point nearest to the point and the
// one under it; the full plan walks the mesh's border edges that face the
// point, keeps those with a clear and not too steep view, and takes the one
// the NPC reaches soonest.
#include "ai/Search/SearchManager.h"

#include "ai/NavMesh/NavMesh.h"

#include <algorithm>
#include <cmath>

namespace
{
	// A point this far from the mesh counts as off it for the steep-view rule.
	constexpr FLOAT OffMeshDistance = 300.f;
	constexpr FLOAT SteepDegrees = 60.f;
	// The projected spot wins unless its path is this much longer.
	constexpr FLOAT ProjectedSlack = 500.f;
	// The per-call limits split the full plan over several calls, with StepIndex holding the place
	// between them.
	constexpr INT DistancesPerCall = 10;
	constexpr INT TracesPerCall = 2;
	constexpr INT MaxTraced = 10;
	constexpr INT EnoughVisible = 5;
	constexpr INT Ranked = 5;
	constexpr FLOAT DuplicateSpot = 10.f;
	constexpr FLOAT ExposedRadius = 100.f;
	constexpr FLOAT ExposedReach = 500.f;
	constexpr FLOAT EyeHeightScale = 1.8f;
	constexpr FLOAT SpotRaise = 20.f;

	// Clamping keeps the answer on the segment: from (0, 0, 0) to (10, 0, 0), the point (15, 5, 0)
	// gives t = 1.5, cut to 1, so the end (10, 0, 0).
	FVector NearestOnSegment(const FVector& A, const FVector& B, const FVector& P)
	{
		const FVector AB = B - A;
		const FLOAT Length2 = AB | AB;
		// Both ends coincide, and dividing by the squared length would fail.
		if (Length2 <= 0.f) return A;
		const FLOAT t = std::clamp(((P - A) | AB) / Length2, 0.f, 1.f);
		return A + AB * t;
	}

	UBOOL TriangleHas(const FNavTriangle& T, INT V) { return T.V[0] == V || T.V[1] == V || T.V[2] == V; }

	UBOOL HasBorder(const FNavTriangle& T) { return T.N[0] < 0 || T.N[1] < 0 || T.N[2] < 0; }
}

// The angle is signed, positive when the point is above the eye, and is written even when the view
// is blocked. Host must be set, since it is not checked here.
UBOOL UESearchManager::SeenFrom(const FVector& Eye, const FVector& Point, AActor* Target, FLOAT& OutAngle) const
{
	// atan2, so a point straight above or below the eye is at 90 degrees rather than a division by zero.
	OutAngle = std::atan2(Point.Z - Eye.Z, (Point - Eye).Size2D()) * RadiansToDegrees;
	return Host->CanSee(Eye, Point, Target);
}

INT UESearchManager::FindViewSpot(const FVector& Point, const FVector& InTargetLocation, AActor* Target, FVector& OutSpot)
{
	return FindViewSpotWith(Point, InTargetLocation, Target, OutSpot, 0);
}

// Differs from FindViewSpot only after the quick plan fails: for a point close to the last one
// planned it gives up instead of starting the full plan.
INT UESearchManager::FindViewSpotNear(const FVector& Point, const FVector& InTargetLocation, AActor* Target, FVector& OutSpot)
{
	return FindViewSpotWith(Point, InTargetLocation, Target, OutSpot, 1);
}

// Runs the quick plan until it fails, then clears SPL_QuickFirst so that later calls go to the
// full plan. The flag stays cleared until Init, Reset or CollectSearchPoints sets it again. Step
// and StepIndex are shared with PickNextSearchPoint, so one plan has to finish or be rewound
// before the other starts.
INT UESearchManager::FindViewSpotWith(const FVector& Point, const FVector& InTargetLocation, AActor* Target, FVector& OutSpot, UBOOL bNear)
{
	TargetLocation = InTargetLocation;
	if (PlanFlags & SPL_QuickFirst)
	{
		const INT Result = QuickViewPlan(Point, Target, OutSpot);
		if (Result != SR_Failed) return Result;
		// LastViewTarget is written when a plan finishes, so this compares with the previous
		// planned point.
		if (bNear && (Point - LastViewTarget).SizeSquared() < OffMeshDistance * OffMeshDistance) return SR_Failed;
		if (!Host || !Host->GetNavMesh()) return SR_Failed;
		PlanFlags &= ~SPL_QuickFirst;
		// The quick plan stops at a later step when it fails, and the full plan would otherwise
		// begin in the middle of its own steps.
		Step = 0;
		StepIndex = 0;
		return SR_InProgress;
	}
	const INT Result = FullViewPlan(Point, Target, OutSpot);
	if (Result != SR_Failed) return Result;
	if (!Host || !Host->GetNavMesh()) return SR_Failed;
	// With no usable border edge, the mesh point the quick plan found nearest is still offered as
	// the spot.
	OutSpot = NearestPoint;
	return SR_Done;
}

// Looks up both spots in the first step, measures them one per call, and compares them in the
// last. A length of -1 stands for a spot without an acceptable view, so a spot never measured
// counts as rejected.
INT UESearchManager::QuickViewPlan(const FVector& Point, AActor* Target, FVector& OutSpot)
{
	UENavMesh* Mesh = Host ? Host->GetNavMesh() : nullptr;
	if (!Mesh)
	{
		OutSpot = FVector(0.f, 0.f, 0.f);
		return SR_Failed;
	}
	auto Finish = [&](const FVector& Spot) {
		OutSpot = Spot;
		LastViewTarget = Point;
		Step = 0;
		StepIndex = 0;
		return SR_Done;
	};
	// Leaves OutLength untouched when the view is blocked or too steep, which is how the caller's
	// -1 survives. The length is that of the whole path, even when the spot is then trimmed back
	// along it.
	auto Measure = [&](const FVector& Spot, INT Triangle, FLOAT& OutLength, UBOOL bSteepRule, UBOOL bTrim, FVector& TrimmedSpot) {
		const FVector Eye = Spot + FVector(0.f, 0.f, Host->GetPawnCollisionHeight());
		FLOAT Angle = 0.f;
		if (!SeenFrom(Eye, Point, Target, Angle)) return;
		// Only looking up can break this rule, since the angle is negative for a point below the
		// eye.
		if (bSteepRule && Angle > SteepDegrees && (PointFlags & SPP_OffMeshFar)) return;
		TArray<FVector> Path;
		OutLength = MeasurePath(Host->GetPawnLocation(), Host->GetPawnTriangle(), Spot, Triangle, &Path);
		if (bTrim) TrimPathToFraction(TrimmedSpot, OutLength, Path);
	};

	switch (Step)
	{
	case 0:
	{
		ProjectedTriangle = LocateOnMesh(Point, ProjectedPoint, 0);
		if (ProjectedTriangle < 0) PointFlags |= SPP_OffMeshFar;
		else PointFlags &= ~SPP_OffMeshFar;
		NearestTriangle = LocateOnMesh(Point, NearestPoint, 1);
		// The flag therefore remains only for a point with no triangle under it and no mesh within
		// 300 units.
		if ((PointFlags & SPP_OffMeshFar) && (Point - NearestPoint).SizeSquared() < OffMeshDistance * OffMeshDistance) PointFlags &= ~SPP_OffMeshFar;
		NearestPathLength = -1.f;
		ProjectedPathLength = -1.f;
		Step = 1;
		return SR_InProgress;
	}
	case 1:
		if (!Host->TakePathTurn()) return SR_InProgress;
		// The same member is passed as spot and as trimmed result. That works because the trimming
		// writes it last, after the view and the path have been worked out.
		if (NearestTriangle >= 0) Measure(NearestPoint, NearestTriangle, NearestPathLength, 1, 1, NearestPoint);
		Step = 2;
		return SR_InProgress;
	case 2:
		// With nothing under the point, the nearest spot decides alone and no second path turn is
		// needed.
		if (ProjectedTriangle < 0)
		{
			if (NearestPathLength < 0.f) return SR_Failed;
			return Finish(NearestPoint);
		}
		if (!Host->TakePathTurn()) return SR_InProgress;
		Measure(ProjectedPoint, ProjectedTriangle, ProjectedPathLength, 0, 0, ProjectedPoint);
		Step = 3;
		return SR_InProgress;
	default:
		if (NearestPathLength < 0.f && ProjectedPathLength < 0.f) return SR_Failed;
		if (ProjectedPathLength < 0.f) return Finish(NearestPoint);
		if (NearestPathLength < 0.f) return Finish(ProjectedPoint);
		// With a nearest path of 800, a projected path of 1200 still wins because it is under
		// 1300; at 1300 the nearest spot is taken.
		return Finish(ProjectedPathLength < NearestPathLength + ProjectedSlack ? ProjectedPoint : NearestPoint);
	}
}

// Five steps narrow the candidates: gather border edges, sort them by distance, trace views, put
// the point's own zone first, then measure paths. Each step leaves its result in Candidates for
// the next, so the caller must pass the same point until the plan ends.
INT UESearchManager::FullViewPlan(const FVector& Point, AActor* Target, FVector& OutSpot)
{
	UENavMesh* Mesh = Host ? Host->GetNavMesh() : nullptr;
	if (!Mesh)
	{
		OutSpot = FVector(0.f, 0.f, 0.f);
		return SR_Failed;
	}
	const FVector Pawn = Host->GetPawnLocation();
	auto Finish = [&](const FVector& Spot, INT Result) {
		OutSpot = Spot;
		LastViewTarget = Point;
		Step = 0;
		StepIndex = 0;
		return Result;
	};

	switch (Step)
	{
	case 0:
	{
		Candidates.Empty();
		SortedCandidates.Empty();
		for (INT t = 0; t < Mesh->Triangles.Num(); ++t)
		{
			const FNavTriangle& T = Mesh->Triangles(t);
			if (!HasBorder(T)) continue;
			// Border edges are stored as pairs of vertex indices, hence the stride of two; a
			// leftover single index is ignored.
			for (INT e = 0; e + 1 < Mesh->BorderEdges.Num(); e += 2)
			{
				const INT A = Mesh->BorderEdges(e), B = Mesh->BorderEdges(e + 1);
				if (!Mesh->Vertices.IsValidIndex(A) || !Mesh->Vertices.IsValidIndex(B) || !TriangleHas(T, A) || !TriangleHas(T, B)) continue;
				const FVector VA = Mesh->Vertices(A), VB = Mesh->Vertices(B);
				const FVector Left = FVector(-(VB.Y - VA.Y), VB.X - VA.X, 0.f).SafeNormal();
				const FVector Mid = (VA + VB) * 0.5f;
				const FVector Towards = FVector(Mid.X - Point.X, Mid.Y - Point.Y, 0.f).SafeNormal();
				// Keeps an edge only if the point lies to the right of the direction from its
				// first vertex to its second. For (0, 0) to (10, 0), a point at (5, -20) passes
				// and one at (5, 20) does not.
				if ((Left | Towards) <= 0.f) continue;
				FViewCandidate C;
				C.Triangle = t;
				C.VertexA = A;
				C.VertexB = B;
				Candidates.AddItem(C);
				// One edge per triangle is enough, so a triangle with several suitable edges gives
				// a single candidate.
				break;
			}
		}
		if (Candidates.Num() == 0) return Finish(Pawn, SR_Failed);
		Step = 1;
		StepIndex = 0;
		return SR_InProgress;
	}
	case 1:
	{
		for (INT n = 0; n < DistancesPerCall && StepIndex < Candidates.Num(); ++n, ++StepIndex)
		{
			FViewCandidate C = Candidates(StepIndex);
			C.Spot = NearestOnSegment(Mesh->Vertices(C.VertexA), Mesh->Vertices(C.VertexB), Point);
			C.Distance = (C.Spot - Point).Size2D();
			INT At = 0;
			while (At < SortedCandidates.Num() && SortedCandidates(At).Distance <= C.Distance) ++At;
			// Insertion keeps the list sorted by horizontal distance at all times, so the step can
			// stop after any candidate and resume on the next call.
			SortedCandidates.InsertItem(C, At);
		}
		if (StepIndex < Candidates.Num()) return SR_InProgress;
		Candidates.Empty();
		for (const FViewCandidate& C : SortedCandidates)
		{
			UBOOL bDuplicate = 0;
			// Because the list runs from near to far, the first spot of a cluster is the one
			// nearest the point, and later ones within 10 units of it are dropped.
			for (const FViewCandidate& Kept : Candidates)
				if ((Kept.Spot - C.Spot).SizeSquared() < DuplicateSpot * DuplicateSpot) { bDuplicate = 1; break; }
			if (!bDuplicate) Candidates.AddItem(C);
		}
		SortedCandidates.Empty();
		VisibleCandidates.Empty();
		HiddenCandidates.Empty();
		Step = 2;
		StepIndex = 0;
		return SR_InProgress;
	}
	case 2:
	{
		for (INT n = 0; n < TracesPerCall && StepIndex < Candidates.Num(); ++n, ++StepIndex)
		{
			FViewCandidate& C = Candidates(StepIndex);
			// The eye sits higher here than in the quick plan: a collision height of 50 puts it 90
			// above the spot instead of 50.
			const FVector Eye = C.Spot + FVector(0.f, 0.f, EyeHeightScale * Host->GetPawnCollisionHeight());
			FLOAT Angle = 0.f;
			const UBOOL bSeen = SeenFrom(Eye, Point, Target, Angle) && Angle < SteepDegrees;
			C.Flags = bSeen ? (C.Flags | VCF_Visible) : (C.Flags & ~VCF_Visible);
			(bSeen ? VisibleCandidates : HiddenCandidates).AddItem(C);
		}
		// Tracing ends when the list runs out, ten candidates are traced or five are visible.
		// Candidates not reached by then are discarded.
		if (StepIndex < Candidates.Num() && StepIndex < MaxTraced && VisibleCandidates.Num() < EnoughVisible) return SR_InProgress;
		Candidates = VisibleCandidates;
		if (Candidates.Num() == 0)
		{
			// When no border spot has a view, the centres of exposed triangles stand in, provided
			// they are below the point and within 500 units horizontally. They are flagged visible
			// without a trace here.
			TArray<INT> Exposed;
			Host->GetExposedTriangles(Target, Point, ExposedRadius, Exposed);
			for (INT t : Exposed)
			{
				if (!Mesh->Triangles.IsValidIndex(t)) continue;
				const FVector Centre = Mesh->Triangles(t).Centroid;
				if ((Centre - Point).Size2D() >= ExposedReach || Centre.Z >= Point.Z) continue;
				FViewCandidate C;
				C.Triangle = t;
				C.Spot = Centre;
				C.Distance = (Centre - Point).Size2D();
				C.Flags = VCF_Visible;
				Candidates.AddItem(C);
			}
		}
		// As a last resort the blocked spots go on, so the later steps still have something to
		// choose from.
		if (Candidates.Num() == 0) Candidates = HiddenCandidates;
		Step = 3;
		StepIndex = 0;
		return SR_InProgress;
	}
	case 3:
	{
		const INT Zone = Host->ZoneOf(Point);
		TArray<FViewCandidate> Same, Others;
		// The order within each group is kept. Zone matters because only the first five candidates
		// get a path measured: a same-zone spot farther away can push a nearer one out of the
		// ranking.
		for (const FViewCandidate& C : Candidates) (Host->ZoneOf(C.Spot) == Zone ? Same : Others).AddItem(C);
		Candidates = Same;
		for (const FViewCandidate& C : Others) Candidates.AddItem(C);
		Step = 4;
		StepIndex = 0;
		return SR_InProgress;
	}
	default:
	{
		const INT Measured = std::min(Candidates.Num(), Ranked);
		if (StepIndex < Measured)
		{
			if (!Host->TakePathTurn()) return SR_InProgress;
			FViewCandidate& C = Candidates(StepIndex);
			// The spot is raised by 20 for the measurement only; the spot handed back stays on the
			// mesh.
			C.PathLength = MeasurePath(Pawn, Host->GetPawnTriangle(), C.Spot + FVector(0.f, 0.f, SpotRaise), C.Triangle);
			++StepIndex;
			return SR_InProgress;
		}
		const FViewCandidate* Best = nullptr;
		for (INT i = 0; i < Measured; ++i)
			if ((Candidates(i).Flags & VCF_Visible) && (!Best || Candidates(i).PathLength < Best->PathLength)) Best = &Candidates(i);
		// Without a visible candidate the path lengths are ignored and the spot closest to the
		// point in a straight line is taken.
		if (!Best)
			for (INT i = 0; i < Measured; ++i)
				if (!Best || (Candidates(i).Spot - Point).SizeSquared() < (Best->Spot - Point).SizeSquared()) Best = &Candidates(i);
		return Finish(Best ? Best->Spot : Pawn, SR_Done);
	}
	}
}
