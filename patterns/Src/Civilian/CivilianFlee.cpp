// Where a civilian goes to get out of a threat's way: a straight move it can
// make at once, a side-step off the threat's line, a corner of the mesh far
// from everyone, or a point beside an obstacle. The points tried for cover are
// kept, a bounded list, so the others and the script can see what was tried.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Perception/KnownActor.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "core/Base/Hashes.h"
#include "game/Pawns/EPawn.h"

#include <cmath>

namespace
{
	constexpr FLOAT OtherPawnClearance = 150.f;
	constexpr FLOAT RunningSpeedSlack = 35.f;
	constexpr INT RunningMoveType = 8;
	// Height tolerance, either way, between the pawn's own floor and the mesh under a target
	// point.
	constexpr FLOAT FloorSlack = 25.f;
	constexpr FLOAT PointLift = 5.f;
	constexpr FLOAT SweepHalfWidth = 35.f;
	// Taken off the half-height of the sweep box, so the box clears both floor and ceiling by this
	// much: a half-height of 80 sweeps as 48, and anything lower than 32 above the floor does not
	// block.
	constexpr FLOAT SweepHeightCut = 32.f;
	constexpr DWORD SweepTraceFlags = 0x10020;
	constexpr FLOAT SideStep = 350.f;
	constexpr FLOAT SideStepSlack = 5.f;
	constexpr FLOAT CompromiseDistance = 500.f;
	constexpr FLOAT ThreatLineHalfLength = 1000.f;
	constexpr FLOAT ThreatLineWidth = 50.f;
	constexpr FLOAT CornerThreatDistance = 400.f;
	constexpr FLOAT CornerInward = 5.f;
	constexpr FLOAT CoverRadius = 210.f;
	constexpr FLOAT CoverLift = 35.f;
	constexpr FLOAT CoverClearance = 75.f;
	constexpr INT MaxReservedPoints = 256;
	constexpr FLOAT DegreesToRadians = 3.14159265f / 180.f;
	constexpr FLOAT FleeDistance = 500.f;
	constexpr FLOAT LeaderPointLift = 87.5f;
	constexpr DWORD FleeTraceFlags = 0x80001;
	// A cosine: a step is refused when its direction lies within about 78 degrees of the enemy's.
	constexpr FLOAT TowardsEnemy = 0.2f;
	// A cosine of about 45 degrees, measured from the line that runs straight away from the enemy.
	constexpr FLOAT AwayFromEnemy = 0.707f;

	// Rotates V about the vertical axis and keeps its Z. A positive angle takes X towards Y: (1,
	// 0, 0) turned by 90 becomes (0, 1, 0).
	FVector Turned(const FVector& V, FLOAT Degrees)
	{
		const FLOAT C = std::cos(Degrees * DegreesToRadians), S = std::sin(Degrees * DegreesToRadians);
		return FVector(V.X * C - V.Y * S, V.X * S + V.Y * C, V.Z);
	}

	// Projects P on the segment from A to B with heights ignored. T is clamped to 0..1, so beyond
	// an end the distance is to that end, and a segment of no length counts as the point A.
	FLOAT SegmentDistance2D(const FVector& P, const FVector& A, const FVector& B)
	{
		const FVector D = appFlatVector(B - A);
		const FLOAT L = D.SizeSquared();
		FLOAT T = L > 0.f ? (appFlatVector(P - A) | D) / L : 0.f;
		T = T < 0.f ? 0.f : (T > 1.f ? 1.f : T);
		return (appFlatVector(P) - (appFlatVector(A) + D * T)).Size();
	}
}

FLOAT ABaseCivilian::KnownActorDistance(const FVector& P) const
{
	INT Index = -1;
	const FLOAT D = FindNearestKnownActor(P, Index, 0);
	// Nobody known is nobody near: without this no point would ever count as far from everyone.
	return Index < 0 ? 3.4e38f : D;
}

// Drops the oldest entries first, enough to leave room for one more. With 256 held, one goes and
// the new point brings the count back to 256, so indexes into the list shift once it is full.
void ABaseCivilian::ReservePoint(const FVector& P)
{
	if (ReservedPoints.Num() >= MaxReservedPoints) ReservedPoints.Remove(0, ReservedPoints.Num() - MaxReservedPoints + 1);
	ReservedPoints.AddItem(P);
}

// Gathers where the other pawns are and, after that, the points they focus on, so the cover
// searches keep clear of both. Without a manager or controller the list comes back empty, which
// those searches read as nobody in the way.
void ABaseCivilian::GetOtherNpcPoints(TArray<FVector>& Out) const
{
	Out.Empty();
	AEAIManager* Manager = GetAIManager();
	if (!Manager || !Controller) return;
	Manager->CollectOtherPawnLocations(Controller, Out);
	TArray<FVector> Focus;
	Manager->CollectOtherFocusPoints(Controller, Focus);
	for (const FVector& F : Focus) Out.AddItem(F);
}

// Runs the tests from plain comparisons up to the path and the sweep, and fails at the first that
// does not hold. bForce drops just the two speed tests; the distance to other pawns, the mesh, the
// floor height and the sweep still apply.
UBOOL ABaseCivilian::CanMoveDirectlyTo(const FVector& P, UBOOL bForce)
{
	APawn* Pawn = GetPawn();
	UENavMesh* Mesh = GetNavMesh();
	if (!Pawn || !Mesh) return 0;
	if (!bForce && Pawn->DesiredSpeed != 1.f) return 0;
	if (AEAIManager* Manager = GetAIManager())
	{
		TArray<FVector> Others;
		Manager->CollectOtherPawnLocations(Controller, Others);
		for (const FVector& O : Others)
			if ((O - P).Size2D() < OtherPawnClearance) return 0;
	}
	if (!bForce)
		if (AEPawn* Body = Cast<AEPawn>(Pawn))
		{
			const FLOAT Running = Body->GetMoveSpeedForType(RunningMoveType);
			// Unless forced, the pawn must already be going at its running speed, give or take 35,
			// so one standing still or just setting off is refused.
			if (std::fabs(Pawn->Velocity.Size() - Running) > RunningSpeedSlack) return 0;
		}
	const FName Base = Controller->GetNavMeshBaseName();
	INT Triangle = -1;
	FVector Dropped;
	// The lookup starts slightly above P, so a point lying exactly on the floor still has the mesh
	// beneath it.
	const FVector Raised = P + FVector(0.f, 0.f, PointLift);
	if (!Mesh->FindTriangle(Base, Raised, Triangle, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL)) return 0;
	// Location is the middle of the collision cylinder, so the feet are one CollisionHeight lower.
	// At Z 100 with a height of 80 the floor is 20: mesh at 40 passes, mesh at 50 is a different
	// level and fails.
	const FLOAT Floor = Pawn->Location.Z - Pawn->CollisionHeight;
	if (std::fabs(Floor - Dropped.Z) > FloorSlack) return 0;
	// The triangles are passed in the order of the two points, P's first and the pawn's second;
	// swapping one pair without the other would mismatch them.
	if (!Mesh->FindPath(Base, Raised, Pawn->Location, FVector(0.f, 0.f, 0.f), 1, Triangle, GetPawnTriangle())) return 0;
	if (!Level) return 1;
	FCheckResult Hit;
	const FVector Extent(SweepHalfWidth, SweepHalfWidth, Pawn->CollisionHeight - SweepHeightCut);
	// A line check returns nonzero when nothing was hit, so nonzero here means the way is free.
	return Level->SingleLineCheck(Hit, Pawn, P, Pawn->Location, SweepTraceFlags, Extent) != 0;
}

// Accepts a point the script proposes if it is a side-step's length away, more than 345 and less
// than 355 in plan, and open to a running pawn. Distance is written before the tests, so the
// caller gets it on a refusal too.
UBOOL ABaseCivilian::CheckSideStepPoint(const FVector& P, FLOAT& Distance)
{
	Distance = (P - GetPawnLocation()).Size2D();
	return Distance > SideStep - SideStepSlack && Distance < SideStep + SideStepSlack && CanMoveDirectlyTo(P, 0);
}

// Tries side-steps first and then searches the mesh outwards from the pawn. bCompromise stays 0
// only for a side-step far from every known actor; a fallback step or a mesh corner sets it. On
// failure Point is left as it was.
UBOOL ABaseCivilian::FindEscapePoint(AActor* Threat, FVector& Point, UBOOL& bCompromise, UBOOL bSkipSideSteps)
{
	bCompromise = 0;
	if (!Threat || !GetPawn()) return 0;
	const FVector Me = GetPawnLocation();
	if (!bSkipSideSteps)
	{
		TArray<FVector> Fallback;
		const FVector E = appFlatVector(Me - Threat->Location);
		FVector H = appFlatVector(Threat->Velocity);
		// A threat that stands still has no heading, so it is taken to face the civilian.
		if (H.IsZero()) H = E;
		const FVector HD = H.SafeNormal();
		const FVector K(-HD.Y, HD.X, 0.f);
		// Takes a reachable point at once if known actors are more than 500 away. A reachable
		// point with someone nearer is remembered in Fallback, and the search goes on for a better
		// one.
		auto Try = [&](const FVector& C) {
			if (!CanMoveDirectlyTo(C, 1)) return 0;
			if (KnownActorDistance(C) > CompromiseDistance)
			{
				Point = C;
				return 1;
			}
			Fallback.AddItem(C);
			return 0;
		};
		// Picks the side of the threat's line the civilian is already on, so the step does not
		// cross its path. Threat at the origin heading along X, civilian at (100, 20): K is (0,
		// 1), Side is 1, and the step goes to (100, 370).
		const FLOAT Side = (E.SafeNormal() | K) > 0.f ? 1.f : -1.f;
		if (Try(Me + K * (SideStep * Side))) return 1;
		const FVector T = Threat->Location;
		// The opposite side is worth trying only when the civilian stands almost on the line,
		// where crossing it costs little. In the example above the distance is 20, under 50, so
		// (100, -330) is tried as well.
		if (SegmentDistance2D(Me, T - HD * ThreatLineHalfLength, T + HD * ThreatLineHalfLength) < ThreatLineWidth && Try(Me - K * (SideStep * Side)))
			return 1;
		const UBOOL bAhead = (E.SafeNormal() | HD) > 0.f && E.Size() > ThreatLineWidth;
		// Stepping back against the threat's heading would bring a civilian ahead of it closer, so
		// this is tried only when he is beside it, behind it or within 50 of it.
		if (!bAhead && Try(Me - HD * SideStep)) return 1;
		if (Fallback.Num() > 0)
		{
			// The first fallback wins, which keeps the preference order of the tries above.
			Point = Fallback(0);
			bCompromise = 1;
			return 1;
		}
	}
	UENavMesh* Mesh = GetNavMesh();
	const INT Start = GetPawnTriangle();
	if (!Mesh || Start < 0 || Start >= Mesh->Triangles.Num()) return 0;
	// Without a mesh base there is no mask entry, and the -1 switches off the mask test below.
	const INT BaseBit = Controller->NavMeshBase ? Mesh->FindMaskEntry(Controller->GetNavMeshBaseName()) : -1;
	TArray<BYTE> Visited;
	Visited.AddZeroed(Mesh->Triangles.Num());
	TArray<INT> Queue;
	Queue.AddItem(Start);
	Visited(Start) = 1;
	// Breadth first: triangles are visited by the number of steps from the pawn, so the first
	// fitting corner is near in triangles, not necessarily the nearest in distance.
	for (INT Head = 0; Head < Queue.Num(); ++Head)
	{
		const FNavTriangle& T = Mesh->Triangles(Queue(Head));
		// Only corners of unflagged triangles are offered. Restricted ones may be crossed on the
		// way but are not a place to stop.
		if (T.Flags == 0)
			for (INT k = 0; k < 3; ++k)
			{
				if (T.V[k] < 0 || T.V[k] >= Mesh->Vertices.Num()) continue;
				const FVector Corner = Mesh->Vertices(T.V[k]);
				if ((Corner - Threat->Location).Size2D() > CornerThreatDistance && KnownActorDistance(Corner) > CompromiseDistance)
				{
					// Moved a little towards the centroid, since the corner itself lies on the
					// triangle's edge.
					Point = Corner + (T.Centroid - Corner).SafeNormal() * CornerInward;
					bCompromise = 1;
					return 1;
				}
			}
		for (INT k = 0; k < 3; ++k)
		{
			const INT N = T.N[k];
			if (N < 0 || N >= Mesh->Triangles.Num() || Visited(N)) continue;
			const FNavTriangle& Next = Mesh->Triangles(N);
			if (!Next.bEnabled || (Next.Flags != 0 && Next.Flags != NTF_Restricted)) continue;
			// The range test keeps the shift within the 32 bits of the mask; an entry outside it
			// filters nothing.
			if (BaseBit >= 0 && BaseBit < 32 && !(Next.Mask & (1u << BaseBit))) continue;
			// Marked when queued, not when taken out, so a triangle reached from two neighbours
			// enters the queue once and the loop must end.
			Visited(N) = 1;
			Queue.AddItem(N);
		}
	}
	return 0;
}

// Tries points 210 from P, swinging from square to the obstacle's direction (90 degrees) in
// towards straight behind P (30). The first one on the mesh and at least 75 from the others'
// points wins; Point is untouched if none does.
UBOOL ABaseCivilian::FindCoverBesideObstacle(AActor* Obstacle, const FVector& P, const FVector& Toward, FVector& Point)
{
	UENavMesh* Mesh = GetNavMesh();
	if (!Obstacle || !Mesh) return 0;
	const FVector A = appFlatVector(P - Obstacle->Location).SafeNormal();
	const FVector B = appFlatVector(Toward - P).SafeNormal();
	// The sign of the cross product turns the fan to the side Toward lies on. With A (1, 0) and B
	// (0, 1) it is 1, so the first point is P plus (0, 210), lifted by 35.
	const FLOAT L = (A.X * B.Y - A.Y * B.X) > 0.f ? 1.f : -1.f;
	TArray<FVector> Others;
	GetOtherNpcPoints(Others);
	const FName Base = Controller->GetNavMeshBaseName();
	for (FLOAT Angle : {90.f, 75.f, 60.f, 45.f, 30.f})
	{
		const FVector M = P + Turned(A, L * Angle) * CoverRadius + FVector(0.f, 0.f, CoverLift);
		// Reserved before it is tested, so rejected points are listed too.
		ReservePoint(M);
		INT Triangle = -1;
		FVector Dropped;
		if (!Mesh->FindTriangle(Base, M, Triangle, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL)) continue;
		UBOOL bClear = 1;
		for (const FVector& O : Others)
			if ((O - M).Size2D() < CoverClearance) bClear = 0;
		if (!bClear) continue;
		Point = M;
		return 1;
	}
	return 0;
}

// The side of a door's plane a point is on, 1 or 2, as the door tells it for its pose as it stands.
static BYTE DoorSideOf(const AActor& Door, const FVector& Point)
{
	const FVector F = Door.Rotation.Vector();
	const FVector D = Point - Door.Location;
	// The sign of the cross product tells the side. For a door facing along X, a point at Y -10
	// gives side 1 and one at Y 10 gives side 2; a point exactly on the plane counts as 1.
	return F.X * D.Y - F.Y * D.X <= 0.f ? 1 : 2;
}

// Looks for a point 500 away that a line from the pawn's eyes reaches unhindered. No mesh lookup
// or path is made here, unlike in FindEscapePoint.
UBOOL ABaseCivilian::FindFleePoint(AActor* Threat, FVector& Point)
{
	APawn* Pawn = GetPawn();
	if (!Threat || !Pawn || !Level) return 0;
	// With this flag the pawn goes to the threat instead of away from it, and no line is traced.
	if (PatternFlags & PTF_LeadsJoint)
	{
		Point = Threat->Location + FVector(0.f, 0.f, LeaderPointLift);
		return 1;
	}
	const FVector D = appFlatVector(Pawn->Location - Threat->Location);
	FVector W = D.SafeNormal();
	if (!Threat->Velocity.IsZero())
	{
		const FVector V = appFlatVector(Threat->Velocity);
		// Against a moving threat the way is square to the line between the two, on the side the
		// threat is not drifting to. With D (100, 0) and V (-10, 5) the cross product is 500, S is
		// 1 and W is (0, -1), against V's sideways part.
		const FLOAT S = (D.X * V.Y - D.Y * V.X) < 0.f ? -1.f : 1.f;
		W = FVector(D.Y * S, -D.X * S, 0.f).SafeNormal();
	}
	FVector Eye = Pawn->Location, Facing;
	if (AEPawn* Body = Cast<AEPawn>(Pawn)) Body->GetViewPoint(Eye, Facing, nullptr);
	// Small turns come before large ones, so the result stays as near to the preferred direction
	// as the surroundings allow.
	for (FLOAT Degrees : {0.f, -45.f, 45.f, -90.f, 90.f})
	{
		const FVector Candidate = Pawn->Location + Turned(W, Degrees) * FleeDistance;
		FCheckResult Hit;
		if (!Level->SingleLineCheck(Hit, Pawn, Candidate, Eye, FleeTraceFlags)) continue;
		Point = Candidate;
		return 1;
	}
	return 0;
}

// Picks left or right of the pawn's facing at even odds, then tries the other side if the first
// fails. The step is forced, so the pawn need not be running.
UBOOL ABaseCivilian::FindSideStepPoint(FVector& Point)
{
	APawn* Pawn = GetPawn();
	const FKnownActor* Enemy = EnemyRecord();
	// Without an enemy there is no side away from it.
	if (!Pawn || !Enemy) return 0;
	// A seat action pending holds the pawn where it is. (The controller keeps no seat flag of its own yet.)
	if (Controller->ActivityFlags & 0x2) return 0;
	const FVector F = Pawn->Rotation.Vector();
	const FVector T = (Enemy->LastKnownLocation - Pawn->Location).SafeNormal();
	const FVector S = appFrand() > 0.5f ? FVector(-F.Y, F.X, 0.f) : FVector(F.Y, -F.X, 0.f);
	for (FLOAT Sign : {1.f, -1.f})
	{
		const FVector C = Pawn->Location + S * (SideStep * Sign);
		// An enemy straight ahead gives about 0 for both sides, so either will do; one directly to
		// the left gives 1 for the left step, which leaves the right.
		if (((C - Pawn->Location).SafeNormal() | T) > TowardsEnemy || !CanMoveDirectlyTo(C, 1)) continue;
		Point = C;
		return 1;
	}
	return 0;
}

// Fans points around P as FindCoverBesideObstacle does, but the door's side chooses the angles,
// and a point must also share the zone and be unoccupied. Point and bAwayFromEnemy are written
// only on success.
UBOOL ABaseCivilian::FindCoverBesideDoor(AActor* Door, const FVector& P, FVector& Point, UBOOL& bAwayFromEnemy)
{
	APawn* Pawn = GetPawn();
	UENavMesh* Mesh = GetNavMesh();
	const FKnownActor* Enemy = EnemyRecord();
	// The far side of a door is far from someone: without an enemy there is none.
	if (!Door || !Pawn || !Mesh || !Enemy) return 0;
	const FVector J = appFlatVector(P - Door->Location).SafeNormal();
	TArray<FVector> Others;
	GetOtherNpcPoints(Others);
	const UBOOL bFromEnemy = (PatternFlags & PTF_Combat) && (PatternFlags & PTF_GroupWork);
	// The side is judged from the enemy's last known place only when both flags are set, otherwise
	// from the pawn's own.
	const FVector Q = bFromEnemy ? Enemy->LastKnownLocation : Pawn->Location;
	const UBOOL bSideOne = DoorSideOf(*Door, Q) == 1;
	const FVector Axis = appFlatVector(bSideOne ? -Door->Rotation.Vector() : Door->Rotation.Vector()).SafeNormal();
	// The two lists differ in order as well as sign: side one starts near J and opens out, side
	// two starts wide and closes in. The first fit wins, so reordering changes the choice.
	static const FLOAT SideOneAngles[] = {-25.f, -40.f, -55.f, -70.f, -85.f};
	static const FLOAT SideTwoAngles[] = {85.f, 70.f, 55.f, 40.f, 25.f};
	const FLOAT* Angles = bSideOne ? SideOneAngles : SideTwoAngles;
	// The reference zone is taken two pawn radii off P along the door's axis, and candidates in
	// another zone are refused.
	const INT Zone = ZoneOf(P + Axis * (2.f * Pawn->CollisionRadius));
	const FName Base = Controller->GetNavMeshBaseName();
	for (INT a = 0; a < 5; ++a)
	{
		const FVector M = P + Turned(J, Angles[a]) * CoverRadius + FVector(0.f, 0.f, CoverLift);
		ReservePoint(M);
		INT Triangle = -1;
		FVector Dropped;
		if (!Mesh->FindTriangle(Base, M, Triangle, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL)) continue;
		UBOOL bClear = (M - Enemy->LastKnownLocation).Size2D() >= CoverClearance;
		for (const FVector& O : Others)
			if ((O - M).Size2D() < CoverClearance) bClear = 0;
		if (!bClear || ZoneOf(M) != Zone) continue;
		if (Controller->Host && Controller->Host->Mover.IsPointOccupied(M)) continue;
		Point = M;
		// Compares the way to the cover with the way off the enemy. Enemy at the origin, pawn at
		// (100, 0), cover at (300, 100): the cosine is about 0.89, above 0.707, so it counts as
		// away.
		bAwayFromEnemy = (appFlatVector(M - Pawn->Location).SafeNormal() | appFlatVector(Pawn->Location - Enemy->LastKnownLocation).SafeNormal()) > AwayFromEnemy;
		return 1;
	}
	return 0;
}

// --- Script natives -----------------------------------------------------------------------

static void intABaseCivilianexecCheckSideStepPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Arguments come off the script's code one by one, so these lines must keep the order of the
	// script's declaration, and P_FINISH must follow the last. P_GET_REF binds to the caller's own
	// variable.
	P_GET(FVector, P)
	P_GET_REF(FLOAT, Distance)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->CheckSideStepPoint(P, Distance) : 0)
}
// The number is the native index that the script's declaration carries; the two must agree.
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecCheckSideStepPoint, 1556)

static void intABaseCivilianexecFindEscapePoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(AActor*, Threat)
	P_GET_REF(FVector, Point)
	P_GET_REF(UBOOL, bCompromise)
	P_GET(UBOOL, bSkipSideSteps)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	// With no civilian behind Self the answer is 0 and the script's Point and bCompromise stay
	// unwritten.
	P_RESULT(UBOOL, C ? C->FindEscapePoint(Threat, Point, bCompromise, bSkipSideSteps) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecFindEscapePoint, 3455)

static void intABaseCivilianexecFindCoverBesideObstacle(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(AActor*, Obstacle)
	P_GET(FVector, P)
	P_GET(FVector, Toward)
	P_GET_REF(FVector, Point)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->FindCoverBesideObstacle(Obstacle, P, Toward, Point) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecFindCoverBesideObstacle, 2296)

static void intABaseCivilianexecFindFleePoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(AActor*, Threat)
	P_GET_REF(FVector, Point)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->FindFleePoint(Threat, Point) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecFindFleePoint, 2280)

static void intABaseCivilianexecFindSideStepPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_REF(FVector, Point)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->FindSideStepPoint(Point) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecFindSideStepPoint, 1581)

static void intABaseCivilianexecFindCoverBesideDoor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(AActor*, Door)
	P_GET(FVector, P)
	P_GET_REF(FVector, Point)
	P_GET_REF(UBOOL, bAwayFromEnemy)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->FindCoverBesideDoor(Door, P, Point, bAwayFromEnemy) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecFindCoverBesideDoor, 2292)
