// Placing the pawn against walls: its back to a nearby wall, turned along it
// and, near the wall's end, slid up to that end to peek past it; and the spot
// between two facing walls a split jump braces in.
#include "TraversalSupport.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/ActorFlags.h"

#include <cmath>

using namespace traversal;

namespace
{
	constexpr INT QuarterTurnYaw = 0x4000;
	// Bit of an actor's third flag word: no wall to lean on.
	constexpr DWORD NotLeanable = 0x100000;
	constexpr FLOAT SplitRaise = 155.f;

	// Hit normals are turned to point back against the trace, from the wall towards the body; the
	// steps into and out of walls below rely on that direction.
	FVector FacingAgainst(const FVector& Normal, const FVector& Along)
	{
		return (Along | Normal) > 0.f ? -Normal : Normal;
	}
	FLOAT SideSign(BYTE Side) { return Side == 1 ? -1.f : 1.f; }
}

// Tries ahead, behind and then either side in the pawn's yaw frame. The first offset TryWallAt
// accepts wins, and by then that call has filled the move record.
UBOOL AEPlayerController::FindWallToLean()
{
	AEPawn* P = PawnOf(this);
	if (!P) return 0;
	const FLOAT R = P->CollisionRadius;
	const FVector Extent(R, R, P->CollisionHeight);
	const FVector Offsets[4] = {FVector(1.5f * R, 0.f, 0.f), FVector(-1.5f * R, 0.f, 0.f), FVector(0.f, 1.5f * R, 0.f), FVector(0.f, -1.5f * R, 0.f)};
	for (const FVector& Offset : Offsets)
		if (TryWallAt(Offset, Extent)) return 1;
	return 0;
}

UBOOL AEPlayerController::TryWallAt(const FVector& LocalOffset, const FVector& Extent)
{
	AEPawn* P = PawnOf(this);
	if (!P) return 0;
	const FVector Loc = P->Location;
	const FVector T = YawFramePoint(LocalOffset);
	FCheckResult Hit;
	if (TraceFree(T, Loc, FVector(0.f, 0.f, 0.f), 1, &Hit)) return 0;
	FVector N = FacingAgainst(Hit.Normal, T - Loc);
	// N points out of the wall, so this moves half a radius into it. A box of half-width R then
	// meets a squarely facing wall up to 1.5 R away, the same reach as the line trace before it.
	const FVector Q = Loc - FVector(N.X, N.Y, 0.f) * (Extent.X * 0.5f);
	// Only walls within about six degrees of upright pass; the negated test also refuses a normal
	// that is not a number.
	if (!(std::fabs(N.Z) < 0.1f)) return 0;
	if (TraceFree(Q, Loc, Extent, 1, &Hit)) return 0;
	N = FacingAgainst(Hit.Normal, Q - Loc);
	if (!(std::fabs(N.Z) < 0.1f)) return 0;
	// The box stopped here with the body's centre about R from the wall's face, a distance the
	// side probes count on.
	FVector D = Hit.Location;
	const INT Yaw = FVector(N.X, N.Y, 0.f).Rotation().Yaw;
	FLOAT ToEndA = 0.f, ToEndB = 0.f;
	const UBOOL bEndA = ProbeWallSide(D, FRotator(0, Yaw + QuarterTurnYaw, 0), 2, &ToEndA);
	const UBOOL bEndB = ProbeWallSide(D, FRotator(0, Yaw - QuarterTurnYaw, 0), 1, &ToEndB);
	// A wall narrower than the body has nothing to lean on.
	if (bEndA && bEndB) return 0;
	INT W;
	if (bEndA)
	{
		P->GESide = 2;
		W = Yaw + QuarterTurnYaw;
		D += FRotator(0, W, 0).Vector() * ToEndA;
	}
	else if (bEndB)
	{
		P->GESide = 1;
		W = Yaw - QuarterTurnYaw;
		D += FRotator(0, W, 0).Vector() * ToEndB;
	}
	else
	{
		const FVector V = P->Rotation.Vector();
		// With no end near, the pawn turns the shorter way along the wall: normal (1, 0) and view
		// (0, 1) give 1, so side 2. Zero, looking straight at the wall or away from it, takes side
		// 1.
		const UBOOL bSecond = N.X * V.Y - N.Y * V.X > 0.f;
		P->GESide = bSecond ? 2 : 1;
		W = bSecond ? Yaw + QuarterTurnYaw : Yaw - QuarterTurnYaw;
	}
	if (!ValidateWallSpot(D, FRotator(0, W, 0), static_cast<BYTE>(P->GESide))) return 0;
	FillMoveRecord(D, FRotator(0, W, 0));
	return 1;
}

// Answers 1 when the wall has ended by the body's leading edge, and 0 when it goes on or there is
// no pawn. The distance is written only with a 1.
UBOOL AEPlayerController::ProbeWallSide(const FVector& Point, const FRotator& Facing, BYTE Side, FLOAT* EdgeDistance)
{
	AEPawn* P = PawnOf(this);
	if (!P) return 0;
	const FLOAT R = P->CollisionRadius, H = P->CollisionHeight, S = SideSign(Side);
	const FVector X = FRotator(0, Facing.Yaw, 0).Vector();
	// With the wall's normal at yaw 0, side 2 faces 0x4000 and Y points to 0x8000, into the wall.
	// Side 1 faces -0x4000, Y points to 0, and its sign of -1 turns that into the wall too.
	const FVector Y = FRotator(0, Facing.Yaw + QuarterTurnYaw, 0).Vector();
	const FVector Up(0.f, 0.f, H - 15.f);
	const FVector Small(3.f, 3.f, 3.f);
	const FVector Probe = Point + X * (R - 3.f) + Up;
	// The wall goes on here.
	if (!TraceFree(Probe + Y * (S * (R + 40.f)), Probe, Small, 0)) return 0;
	if (!EdgeDistance) return 1;
	*EdgeDistance = 0.f;
	const FVector Beyond = Point + X * (R - 3.f) + Y * (S * (R + 5.f)) + Up;
	FCheckResult Hit;
	// Traces back along the wall from just behind its face. With R 34 the box starts 31 ahead; a
	// wall ending 10 ahead stops it at about 13, giving -18, and the caller's slide leaves that
	// end 28 ahead. Without a hit the distance stays 0.
	if (!TraceFree(Beyond - X * R, Beyond, Small, 0, &Hit)) *EdgeDistance = -(Beyond - Hit.Location).Size();
	return 1;
}

UBOOL AEPlayerController::ValidateWallSpot(const FVector& Point, const FRotator& Facing, BYTE Side)
{
	AEPawn* P = PawnOf(this);
	if (!P) return 0;
	const FVector Offset = FRotator(0, Facing.Yaw + QuarterTurnYaw, 0).Vector() * (SideSign(Side) * (P->CollisionRadius + 20.f));
	const FVector Small(3.f, 3.f, 3.f);
	FVector Start = Point - FVector(0.f, 0.f, 40.f);
	FCheckResult Hit;
	for (INT Pass = 0; Pass < 2; ++Pass)
	{
		// The first pass runs 40 below the point, this one 60 above it, or 40 when crouched; the
		// wall must be there at both heights.
		if (Pass == 1) Start.Z += P->HasPawnFlag(PF_IsCrouched) ? 80.f : 100.f;
		if (TraceFree(Start + Offset, Start, Small, 1, &Hit)) return 0;
		if (Hit.Actor && (Hit.Actor->ActorFlags3 & NotLeanable)) return 0;
	}
	// Hit now holds the upper pass. The turn follows the pawn's present view, not Side.
	const FVector N = FacingAgainst(Hit.Normal, Offset);
	const FVector V = P->Rotation.Vector();
	const INT Turn = N.X * V.Y - N.Y * V.X > 0.f ? QuarterTurnYaw : -QuarterTurnYaw;
	P->MoveTargetRotation = FRotator(0, N.Rotation().Yaw + Turn, 0);
	return 1;
}

UBOOL AEPlayerController::FindSplitJumpSpot(FRotator& Facing, FVector& Start, const FVector& LocalOffset)
{
	AEPawn* P = PawnOf(this);
	if (!P) return 0;
	const FVector Loc = P->Location;
	const FVector None(0.f, 0.f, 0.f);
	FCheckResult Hit;
	if (TraceFree(YawFramePoint(LocalOffset), Loc, None, 1, &Hit)) return 0;
	FVector H1 = Hit.Location;
	const FVector N1 = Flat(FacingAgainst(Hit.Normal, H1 - Loc)).SafeNormal();
	H1.Z += SplitRaise;
	const FVector From = H1 + N1 * 20.f;
	// The trace starts 20 off the first wall to be clear of it, and its reach of 200 covers the
	// widest gap accepted below.
	if (TraceFree(H1 + N1 * 200.f, From, None, 1, &Hit)) return 0;
	const FVector H2 = Hit.Location;
	const FVector N2 = Flat(FacingAgainst(Hit.Normal, H2 - From)).SafeNormal();
	const FLOAT Width = Flat(H1 - H2).Size2D();
	// The walls must face each other across a gap the body can brace in.
	if (!((N2 | N1) < -0.8f && Width > 126.f && Width < 194.f)) return 0;
	// A gap of 192 gives 0, 160 gives 0.5 and 128 gives 1.
	SplitJumpWidth = Clamp((192.f - Width) / 64.f, 0.f, 1.f);
	Facing = (H1 - H2).Rotation();
	const FVector Mid((H1.X + H2.X) * 0.5f, (H1.Y + H2.Y) * 0.5f, (H1.Z + H2.Z) * 0.5f - SplitRaise + 300.f - P->CollisionHeight);
	Start = H1 + N1 * (P->CollisionRadius + 1.f) - FVector(0.f, 0.f, SplitRaise);
	// Facing, Start and SplitJumpWidth are already written if this sweep is blocked, so they count
	// only when the answer is 1.
	return TraceFree(Mid, Loc, FVector(P->CollisionRadius, P->CollisionRadius, 0.35f * P->CollisionHeight), 0);
}

// --- Script natives -----------------------------------------------------------------

static void intAEPlayerControllerexecFindWallToLean(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPlayerController* C = Cast<AEPlayerController>(Self);
	P_RESULT(UBOOL, C && C->FindWallToLean())
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecFindWallToLean, 1139)

static void intAEPlayerControllerexecValidateWallSpot(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Point)
	P_GET(FRotator, Facing)
	P_GET(BYTE, Side)
	P_FINISH
	AEPlayerController* C = Cast<AEPlayerController>(Self);
	P_RESULT(UBOOL, C && C->ValidateWallSpot(Point, Facing, Side))
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecValidateWallSpot, 1142)

static void intAEPlayerControllerexecProbeWallSide(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Point)
	P_GET(FRotator, Facing)
	P_GET(BYTE, Side)
	P_FINISH
	AEPlayerController* C = Cast<AEPlayerController>(Self);
	P_RESULT(UBOOL, C && C->ProbeWallSide(Point, Facing, Side))
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecProbeWallSide, 1166)
