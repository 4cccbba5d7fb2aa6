// A civilian that wants to hide or slip away unseen asks how dark a point,
// its own spot and the way ahead are; one that follows a leader asks whether
// it is nearer the leader's point and whether the two would meet on a ladder.
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/NavMesh/NavMesh.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Info.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	constexpr DWORD ConcealTraceFlags = 0x80000;
	// A fixed bar for the path test, separate from the level's own light levels that
	// GetLightLevels returns.
	constexpr FLOAT DarkPathLight = 20.f;
	constexpr FLOAT DarkPathReach = 600.f;
	constexpr FLOAT PointLift = 10.f;
	constexpr INT LadderTriangle = 0x1;
	constexpr INT DoorTriangle = 0x4;
	constexpr FLOAT StopAhead = 70.f;
	constexpr FLOAT LeaderPointSlack = 100.f;
	constexpr INT PointCheckType = 3;
	constexpr INT StopActivity = 8;

	// Tests one flag bit on the corridor's triangle at position At. A triangle index outside the
	// mesh also reads as unflagged, so callers may pass a corridor without checking it first.
	UBOOL TriangleHas(const UENavMesh& Mesh, const TArray<INT>& Corridor, INT At, INT Flag)
	{
		// A corridor shorter than its points reads as unflagged past its end.
		if (At < 0 || At >= Corridor.Num()) return 0;
		const INT T = Corridor(At);
		return T >= 0 && T < Mesh.Triangles.Num() && (Mesh.Triangles(T).Flags & Flag);
	}
}

// Gives a copy of the route the mover holds now. With no controller or host the list is empty,
// which callers see as having no route.
void ABaseCivilian::GetCorridor(TArray<INT>& Out) const
{
	Out.Empty();
	if (Controller && Controller->Host) Out = Controller->Host->Mover.PathTriangles;
}

// The running game's values come first; the class defaults stand in when there is no level info or
// game, so callers need no null check.
FCivilianLightLevels ABaseCivilian::GetLightLevels() const
{
	if (const AGameInfo* Game = LevelInfo ? LevelInfo->Game : nullptr)
		return {Game->ShadowLightLevel, Game->LitLightLevel, Game->DarknessThreshold};
	return {AGameInfo::DefaultShadowLightLevel, AGameInfo::DefaultLitLightLevel, AGameInfo::DefaultDarknessThreshold};
}

// Without a level the answer is 0, which compares as dark in the callers' less-than tests.
FLOAT ABaseCivilian::LightAt(const FVector& P) const
{
	return Level ? Level->GetLightingAtPoint(P, nullptr, nullptr) : 0.f;
}

// A pawn that isn't an AEPawn, or none at all, also gives 0 and so counts as dark.
FLOAT ABaseCivilian::PawnLight() const
{
	AEPawn* Body = Cast<AEPawn>(GetPawn());
	return Body ? Body->GetVisibility() : 0.f;
}

// A point on the mesh is concealed if its light is below the shadow level or if something blocks
// the line to it from this civilian's own eyes. Result and CivilianFlags change only on success.
UBOOL ABaseCivilian::IsConcealedPoint(const FVector& P, FVector& Result)
{
	APawn* Pawn = GetPawn();
	UENavMesh* Mesh = GetNavMesh();
	if (!Pawn || !Mesh) return 0;
	INT Triangle = -1;
	FVector Dropped;
	if (!Mesh->FindTriangle(Controller->GetNavMeshBaseName(), P, Triangle, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL)) return 0;
	UBOOL bConcealed = LightAt(P) < GetLightLevels().ShadowLightLevel;
	if (!bConcealed && Level)
	{
		FVector Eye = Pawn->Location, Direction;
		if (AEPawn* Body = Cast<AEPawn>(Pawn)) Body->GetViewPoint(Eye, Direction, nullptr);
		FCheckResult Hit;
		// SingleLineCheck returns nonzero for a clear line, so the negation means that something
		// is in the way. The trace is skipped when darkness has already settled the matter.
		bConcealed = !Level->SingleLineCheck(Hit, Pawn, P, Eye, ConcealTraceFlags);
	}
	if (!bConcealed) return 0;
	Result = P;
	CivilianFlags &= ~CVF_ChoosePoint;
	return 1;
}

// Follows the corridor the pawn already has, smoothed towards the event's second location, and
// judges the light at one place: the first bend at least 600 along, or the last point of a shorter
// path. A door, a bend off the mesh or one in another area gives 0 before that.
UBOOL ABaseCivilian::IsPathToEventDark()
{
	APawn* Pawn = GetPawn();
	UENavMesh* Mesh = GetNavMesh();
	const INT Here = GetPawnTriangle();
	if (!Pawn || !Mesh || Here < 0) return 0;
	TArray<INT> Corridor;
	GetCorridor(Corridor);
	TArray<FVector> Points;
	Mesh->SmoothPath(Pawn->Location, CurrentEvent.SecondLocation, Corridor, Points);
	// Both the point and the civilian's body must be below 20; a lit civilian gets 0 however dark
	// the way is.
	auto Dark = [&](const FVector& P) { return LightAt(P) < DarkPathLight && PawnLight() < DarkPathLight; };
	const FName Base = Controller->GetNavMeshBaseName();
	FLOAT Walked = 0.f;
	FVector Previous = Pawn->Location;
	// The first and last points are left out: the start is where the pawn stands, and the end is
	// judged after the loop.
	for (INT i = 1; i + 1 < Points.Num(); ++i)
	{
		Walked += (Points(i) - Previous).Size();
		Previous = Points(i);
		if (TriangleHas(*Mesh, Corridor, i - 1, DoorTriangle)) return 0;
		INT T = -1;
		FVector Dropped;
		const FVector Raised = Points(i) + FVector(0.f, 0.f, PointLift);
		if (!Mesh->FindTriangle(Base, Raised, T, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL))
			if (!Mesh->FindNearestTriangle(Base, Raised, T, nullptr, NAV_EXCLUDE_USUAL, -1, 0, 0)) return 0;
		if (T < 0 || !Mesh->InSameArea(T, Here)) return 0;
		// With legs of 250, 300 and 200 the sum runs 250, 550, 750, so the third bend is judged
		// and nothing beyond it matters.
		if (Walked >= DarkPathReach) return Dark(Points(i));
	}
	return Points.Num() >= 2 && Dark(Points.Last());
}

// The cheap refusals come first: a busy activity, a set state or stance bit, no room just ahead, a
// transition, or a path search still needed. Only then is the light compared.
UBOOL ABaseCivilian::CanStopInShadow(const FVector& P)
{
	APawn* Pawn = GetPawn();
	if (!Pawn || !Controller) return 0;
	if ((ActivityCode != 0 && ActivityCode != StopActivity) || (CivilianStateBits & 0x1) || (Controller->StanceFlags & 0x1)) return 0;
	const FVector Ahead = Pawn->Location + appFlatVector(Pawn->Rotation.Vector()).SafeNormal() * StopAhead;
	if (Level && !Pawn->PointCheck(Ahead, FVector(35.f, 35.f, 10.f), PointCheckType, 1)) return 0;
	if (Controller->IsTransitioning()) return 0;
	if (Controller->Host && (Controller->Host->Mover.PathFlags & PF_SearchNeeded)) return 0;
	const FCivilianLightLevels Levels = GetLightLevels();
	// The bar lies halfway between shadow and lit: levels of 20 and 60 would give 40.
	const FLOAT Between = (Levels.ShadowLightLevel + Levels.LitLightLevel) * 0.5f;
	// Either the body or the given point may be dark enough. A zero P means that no point was
	// given, which is the native's default.
	return PawnLight() < Between || (!P.IsZero() && LightAt(P) < Between);
}

// Answers 1 at most once for each place the leader heads for. Asked again while that place has
// moved no more than 100, it gives 0, so a caller must act on the first 1.
UBOOL ABaseCivilian::AmNearerToLeaderPoint()
{
	APawn* Pawn = GetPawn();
	UENavMesh* Mesh = GetNavMesh();
	AEAIController* Theirs = Leader ? Cast<AEAIController>(Leader->Controller) : nullptr;
	const AEPattern* LeaderPattern = PatternOf(Leader);
	if (!Pawn || !Mesh || !Theirs || !LeaderPattern || (PatternFlags & PTF_LeadsJoint)) return 0;
	const FVector Q = LeaderPattern->CurrentEvent.SecondLocation;
	if ((LeaderPointCache - Q).Size() <= LeaderPointSlack) return 0;
	TArray<INT> TheirCorridor;
	if (Theirs->Host) TheirCorridor = Theirs->Host->Mover.PathTriangles;
	if (TheirCorridor.Num() == 0) return 0;
	// The point is remembered before our own route is looked for, so a failed lookup isn't
	// repeated until the point moves. The leader's empty corridor is tested earlier, so that case
	// is tried again on the next call.
	LeaderPointCache = Q;
	const FName Base = Controller->GetNavMeshBaseName();
	INT T = -1;
	FVector Dropped;
	// Triangle 0 reads as off the mesh, as the lookup's callers always took it.
	if (!Mesh->FindTriangle(Base, Q, T, Dropped, GetPawnTriangle(), 0, 0, NAV_EXCLUDE_USUAL) || T < 1) return 0;
	TArray<INT> Corridor;
	Mesh->FindCoverPath(Base, GetPawnTriangle(), T, Corridor, NSM_AvoidListed, 0, nullptr, nullptr);
	if (Corridor.Num() == 0) return 0;
	TArray<FVector> Points;
	const FLOAT Ours = Mesh->SmoothPath(Pawn->Location, Q, Corridor, Points);
	// Points is reused because only the lengths count here. Equal lengths give 0.
	const FLOAT Their = Mesh->SmoothPath(Leader->Location, Q, TheirCorridor, Points);
	return Their > Ours;
}

// Looks for the first two neighbouring ladder triangles on our corridor and asks whether the
// leader's corridor crosses the same two the other way round. That first ladder decides; later
// ones aren't looked at.
UBOOL ABaseCivilian::WillMeetLeaderAtLadder() const
{
	const UENavMesh* Mesh = GetNavMesh();
	const AEAIController* Theirs = Leader ? Cast<AEAIController>(Leader->Controller) : nullptr;
	if (!GetPawn() || !Mesh || !Theirs || (PatternFlags & PTF_LeadsJoint)) return 0;
	TArray<INT> Corridor;
	GetCorridor(Corridor);
	for (INT i = 0; i + 1 < Corridor.Num(); ++i)
	{
		if (!TriangleHas(*Mesh, Corridor, i, LadderTriangle) || !TriangleHas(*Mesh, Corridor, i + 1, LadderTriangle)) continue;
		if (!Theirs->Host) return 0;
		const TArray<INT>& Other = Theirs->Host->Mover.PathTriangles;
		// If we go from triangle 5 to 6, a leader going from 6 to 5 meets us, while one also going
		// from 5 to 6 is merely on the same way.
		for (INT k = 0; k + 1 < Other.Num(); ++k)
			if (Other(k) == Corridor(i + 1) && Other(k + 1) == Corridor(i)) return 1;
		return 0;
	}
	return 0;
}

// --- Script natives -----------------------------------------------------------------------

static void intABaseCivilianexecIsConcealedPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, P)
	P_GET_REF(FVector, Out)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsConcealedPoint(P, Out) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsConcealedPoint, 2287)

static void intABaseCivilianexecIsPathToEventDark(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// P_FINISH is needed even with no parameters, since it steps over the end mark of the call in
	// the script stream.
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->IsPathToEventDark() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecIsPathToEventDark, 1594)

static void intABaseCivilianexecCanStopInShadow(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET_OPT(FVector, P, FVector(0.f, 0.f, 0.f))
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->CanStopInShadow(P) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecCanStopInShadow, 3490)

static void intABaseCivilianexecAmNearerToLeaderPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->AmNearerToLeaderPoint() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecAmNearerToLeaderPoint, 3493)

static void intABaseCivilianexecWillMeetLeaderAtLadder(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(UBOOL, C ? C->WillMeetLeaderAtLadder() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecWillMeetLeaderAtLadder, 3491)
