// Vertical climbables and foot-level traversals: narrow ladders and pipes
// caught from below, from the air, while climbing or from their top; narrow
// gaps squeezed through and beams walked along. Each works out where the move
// ends and offers it to script; an accepted one fills the move record.
#include "TraversalSupport.h"
#include "game/Pawns/EGameSettings.h"
#include "game/Pawns/TraversalFlags.h"

#include <cmath>

using namespace traversal;

namespace
{
	// The bits are inverted: a move flag is set when the element's own flag is not. Both outcomes
	// are written, so nothing from an earlier grab survives. With bWithFlag8 at 0 the second bit
	// keeps whatever the last full copy left there.
	void CopyElementFlags(DWORD& MoveFlags, const FCollisionElement& E, UBOOL bWithFlag8)
	{
		if (!E.IsFlagged1()) MoveFlags |= TMF_ElementFlag1Clear;
		else MoveFlags &= ~TMF_ElementFlag1Clear;
		if (!bWithFlag8) return;
		if (!E.IsFlagged8()) MoveFlags |= TMF_ElementFlag8Clear;
		else MoveFlags &= ~TMF_ElementFlag8Clear;
	}
	void StoreEnds(AEPawn* P, const FVector& A, const FVector& B)
	{
		P->GEPointA = A;
		P->GEPointB = B;
	}
	// A pawn without acceleration gives the zero vector, so its dot products come out 0 and the
	// facing threshold alone decides.
	FVector AccelDirection(const APawn* P) { return P->Acceleration.SafeNormal(); }
}

// Returns 1 when the grab's conditions held and the move was offered, even if script then declined
// it; the move record and the end points are filled only on acceptance. ExitKind is cleared first,
// so a refused call also resets it.
UBOOL AEPlayerController::GrabNarrowLadder(FCollisionElement* Ladder, FCollisionElement* Second, const FVector& Hand, FLOAT Radius)
{
	AEPawn* P = PawnOf(this);
	const UEGameSettings* S = Settings();
	ExitKind = 0;
	if (!P || !S || !Ladder) return 0;
	(void)Radius;
	FVector Grab, D;
	Ladder->GetClosestPoint(Hand, Grab, D);
	FVector A, B;
	Ladder->GetEndPoints(A, B);
	// D leads from the ladder out to where the pawn hangs, so the pawn must look against it. The
	// same reading makes the facing tests below upper limits on the dot product.
	const FRotator R = (-D).Rotation().Normalized();
	const FVector F = P->Rotation.Vector();
	const FLOAT Spacing = S->RungSpacing;
	if (InState(this, TEXT("s_PlayerWalking")) || InState(this, TEXT("s_SideToWall")))
	{
		// From the ground the target is the lower end, with the pawn's centre its collision height
		// plus 2 above it. With A.Z at 100, a height of 80 and a level D, T.Z is 182, and the pawn
		// passes only between 180 and 184.
		const FVector T = A + D * P->LadderHangDistance + FVector(0.f, 0.f, P->CollisionHeight + 2.f);
		if (!((D | F) < S->LadderFacingMaxDot && (D | AccelDirection(P)) < S->LadderFacingMaxDot
			&& IsNearAndNotBehind(T, P, S->LadderGrabMaxDist, D) && std::fabs(P->Location.Z - T.Z) <= 2.f))
			return 0;
		P->GEDirection = D;
		if (RaiseMoveEvent(TEXT("NarrowLadder"), T, R, 0))
		{
			FillMoveRecord(T, R);
			StoreEnds(P, A, B);
		}
		return 1;
	}
	if (InState(this, TEXT("s_NarrowLadder")) || InState(this, TEXT("s_NarrowLadderSlideDown")))
	{
		// Already on the ladder, neither facing nor distance is tested. The target is dropped by
		// the hand height so that the hands, not the centre, meet the closest point.
		const FVector T = Grab + D * P->LadderHangDistance - FVector(0.f, 0.f, P->LadderHandHeight);
		CopyElementFlags(MoveFlags, *Ladder, 1);
		// Room is measured four rungs below the hands. With the pawn at 300, hand height 50 and
		// spacing 15 this gives 290, so a climber needs the lower end below 260. A slide drops the
		// 30 unit margin and looks ahead by acceleration times frame time instead.
		const FLOAT HandZ = P->Location.Z + P->LadderHandHeight - 4.f * Spacing;
		const UBOOL bSliding = InState(this, TEXT("s_NarrowLadderSlideDown")) && P->Acceleration.Z < 0.f;
		SetBit(MoveFlags, TMF_RoomBelow, bSliding ? A.Z < HandZ + P->Acceleration.Z * FrameTime() : HandZ - 30.f > A.Z);
		// These numbers belong to the ladder; GrabPipe numbers its exits differently, so the two
		// can't share a mapping.
		if (Second) ExitKind = Second->GetKind() == GEK_LedgeGrab ? 1 : (Second->GetKind() == GEK_ZipLine ? 2 : 0);
		P->GEDirection = D;
		if (RaiseMoveEvent(TEXT("NarrowLadder"), T, R, 0))
		{
			FillMoveRecord(T, R);
			StoreEnds(P, A, B);
		}
		return 1;
	}
	if (InState(this, TEXT("s_PlayerJumping")))
	{
		FVector T = A + D * P->LadderHangDistance;
		const FLOAT HandZ = P->Location.Z + P->LadderHandHeight;
		const FLOAT Vz = P->Velocity.Z;
		// Without a rung spacing there is no grid: the hands stay, taken as moving with the pawn.
		UBOOL bRoundsUp = Vz > 0.f;
		const FLOAT Snapped = SnapToRungPair(HandZ, A.Z, Spacing, &bRoundsUp);
		// Mode 2 is off the ladder and refused below, 1 is within the lowest four spacings, 0 is
		// higher up. With A.Z 0, B.Z 300 and spacing 15, a snapped height of 60 gives 1, 75 gives
		// 0 and 315 gives 2.
		const INT Mode = (Snapped < A.Z || Snapped > B.Z) ? 2 : (Snapped <= A.Z + 4.f * Spacing ? 1 : 0);
		T.Z = Snapped - P->LadderHandHeight;
		// The snap must go the way the pawn is moving, up when rising and down otherwise, so the
		// hands aren't pulled back against the jump.
		if (!((D | F) < S->LadderFacingMaxDot && ((Vz > 0.f) == (bRoundsUp != 0)) && Vz < S->LadderJumpMaxVz && Vz > S->LadderJumpMinVz
			&& Mode < 2 && IsNearAndNotBehind(T, P, S->LadderGrabMaxDist, D)))
			return 0;
		CopyElementFlags(MoveFlags, *Ladder, 0);
		P->GEDirection = D;
		if (RaiseMoveEvent(TEXT("NarrowLadder"), T, R, Mode))
		{
			FillMoveRecord(T, R);
			StoreEnds(P, A, B);
		}
		return 1;
	}
	return 0;
}

// Follows GrabNarrowLadder's contract for its result and ExitKind, but climbing, sliding and
// jumping share one path after the walking case.
UBOOL AEPlayerController::GrabPipe(FCollisionElement* Pipe, FCollisionElement* Second, const FVector& Hand, FLOAT Radius)
{
	AEPawn* P = PawnOf(this);
	const UEGameSettings* S = Settings();
	ExitKind = 0;
	if (!P || !S || !Pipe) return 0;
	(void)Radius;
	FVector Grab, D;
	Pipe->GetClosestPoint(Hand, Grab, D);
	FVector A, B;
	Pipe->GetEndPoints(A, B);
	const FRotator R = (-D).Rotation().Normalized();
	const FVector F = P->Rotation.Vector();
	const FLOAT Vz = P->Velocity.Z;
	if (InState(this, TEXT("s_PlayerWalking")) || InState(this, TEXT("s_SideToWall")))
	{
		const FVector T = A + D * P->PipeHangDistance + FVector(0.f, 0.f, P->CollisionHeight + 2.f);
		if (!((D | F) < S->PipeFacingMaxDot && (D | AccelDirection(P)) < S->PipeFacingMaxDot
			&& IsNearAndNotBehind(T, P, S->PipeGrabMaxDist, D) && std::fabs(P->Location.Z - T.Z) <= 2.f))
			return 0;
		CopyElementFlags(MoveFlags, *Pipe, 0);
		P->GEDirection = D;
		if (RaiseMoveEvent(TEXT("Pipe"), T, R))
		{
			FillMoveRecord(T, R);
			StoreEnds(P, A, B);
		}
		return 1;
	}
	const UBOOL bOnPipe = InState(this, TEXT("s_Pipe")) || InState(this, TEXT("s_PipeSlideDown"));
	const UBOOL bJumping = InState(this, TEXT("s_PlayerJumping"));
	if (!bOnPipe && !bJumping) return 0;
	FVector T = Grab + D * P->PipeHangDistance;
	// On the pipe the hands stay at the closest point. In a jump the target sinks by one unit for
	// each level unit still to cross, so 30 units away means 30 lower.
	if (bOnPipe) T.Z -= P->PipeHandHeight;
	else T.Z -= Flat(T - P->Location).Size2D();
	FLOAT Reference = P->Location.Z + P->PipeHandHeight;
	if (InState(this, TEXT("s_PipeSlideDown")) && P->Acceleration.Z < 0.f) Reference += P->Acceleration.Z * FrameTime();
	// Outside a slide the hand height cancels out, leaving a plain test of the lower end against
	// the pawn's own height. The flag is written before the jump tests, so a refused jump updates
	// it too.
	const UBOOL bRoomBelow = A.Z + P->PipeHandHeight < Reference;
	SetBit(MoveFlags, TMF_RoomBelow, bRoomBelow);
	if (!bOnPipe
		&& !(T.Z + P->PipeHandHeight < B.Z && bRoomBelow && (D | F) < S->PipeFacingMaxDot && IsNearAndNotBehind(T, P, S->PipeGrabMaxDist, D)
			&& Vz < S->PipeJumpMaxVz && Vz > S->PipeJumpMinVz))
		return 0;
	if (Second)
	{
		const BYTE K = Second->GetKind();
		ExitKind = K == GEK_HandOverHand ? 1 : (K == GEK_ZipLine ? 2 : (K == GEK_LedgeGrab ? 3 : 0));
	}
	CopyElementFlags(MoveFlags, *Pipe, 1);
	// Unlike on the ladder, the ends are stored before the event, so they are replaced even if
	// script declines.
	StoreEnds(P, A, B);
	P->GEDirection = D;
	if (RaiseMoveEvent(TEXT("Pipe"), T, R)) FillMoveRecord(T, R);
	return 1;
}

void AEPlayerController::GrabTopNarrowLadder(FCollisionElement* Ladder, const FVector& Feet)
{
	AEPawn* P = PawnOf(this);
	const UEGameSettings* S = Settings();
	if (!P || !S || !Ladder) return;
	FVector Grab, D;
	Ladder->GetClosestPoint(Feet, Grab, D);
	FVector A, B;
	Ladder->GetEndPoints(A, B);
	const FLOAT Facing = S->TopLadderFacingMinDot;
	// From the top the pawn looks along D, so the limits are minimums here. Feet exactly level
	// with either end don't pass.
	if (!((D | P->Rotation.Vector()) > Facing && (D | AccelDirection(P)) > Facing && Feet.Z > A.Z && Feet.Z > B.Z)) return;
	const FRotator R = D.Rotation();
	const FVector T = B - D * (P->CollisionRadius + 6.f) + FVector(0.f, 0.f, P->CollisionHeight + 2.f);
	P->GEDirection = D;
	if (RaiseMoveEvent(TEXT("TopNarrowLadder"), T, R))
	{
		FillMoveRecord(T, R);
		StoreEnds(P, A, B);
	}
}

void AEPlayerController::GrabTopPipe(FCollisionElement* Pipe, const FVector& Feet)
{
	AEPawn* P = PawnOf(this);
	const UEGameSettings* S = Settings();
	if (!P || !S || !Pipe) return;
	FVector Grab, D;
	Pipe->GetClosestPoint(Feet, Grab, D);
	FVector A, B;
	Pipe->GetEndPoints(A, B);
	// This threshold is shared with GrabNarrowGap, so tuning it changes both moves; here equality
	// passes, there it doesn't.
	const FLOAT Facing = S->GapFacingMinDot;
	if (!((D | P->Rotation.Vector()) >= Facing && (D | AccelDirection(P)) >= Facing && Feet.Z > A.Z && Feet.Z > B.Z)) return;
	const FRotator R = D.Rotation();
	FVector T = A - D * (P->CollisionRadius + 20.f) + FVector(0.f, 0.f, P->CollisionHeight + 2.f);
	// To the pawn's side of the pipe, a body's radius off its line.
	const FVector ToPawn = Flat(P->Location - A).SafeNormal();
	// The sign of the flat cross product tells the side. With D (1,0) and the pawn towards +Y, M
	// is -1: side 2, and T shifts towards +Y. A pawn exactly in line also gets side 2.
	const FLOAT M = ToPawn.X * D.Y - ToPawn.Y * D.X;
	if (M <= 0.f)
	{
		P->GESide = 2;
		T += FVector(-D.Y, D.X, 0.f) * P->CollisionRadius;
	}
	else
	{
		P->GESide = 1;
		T += FVector(D.Y, -D.X, 0.f) * P->CollisionRadius;
	}
	P->GEDirection = D;
	if (RaiseMoveEvent(TEXT("TopPipe"), T, R))
	{
		FillMoveRecord(T, R);
		StoreEnds(P, A, B);
	}
}

void AEPlayerController::GrabNarrowGap(FCollisionElement* Gap, const FVector& Feet)
{
	AEPawn* P = PawnOf(this);
	const UEGameSettings* S = Settings();
	if (!P || !S || !Gap) return;
	FVector Grab, D;
	Gap->GetClosestPoint(Feet, Grab, D);
	FVector A, B;
	Gap->GetEndPoints(A, B);
	const FLOAT Facing = S->GapFacingMinDot;
	// The ends may come in either height order, so they are sorted before the height test.
	const FLOAT Low = A.Z < B.Z ? A.Z : B.Z, High = A.Z < B.Z ? B.Z : A.Z;
	if (!((D | P->Rotation.Vector()) > Facing && (D | AccelDirection(P)) > Facing && FlatDistSquared(P->Location, B) < 41.f * 41.f
		&& P->Location.Z >= Low && P->Location.Z <= High))
		return;
	const FRotator R = D.Rotation();
	// Uses the standing radius even when crouched: a StandRadius of 30 stops 19.5 units back
	// crouched, 15 upright.
	const FLOAT Back = (P->HasPawnFlag(PF_IsCrouched) ? 0.65f : 0.5f) * P->StandRadius;
	const FVector T = A - D * Back + FVector(0.f, 0.f, P->CollisionHeight + 1.f);
	P->GEDirection = D;
	if (RaiseMoveEvent(TEXT("NarrowGap"), T, R))
	{
		FillMoveRecord(T, R);
		StoreEnds(P, A, B);
	}
}

void AEPlayerController::GrabBeam(FCollisionElement* Beam, FCollisionElement* SecondBeam, const FVector& Feet)
{
	AEPawn* P = PawnOf(this);
	if (!P || !Beam) return;
	FVector Grab, D;
	Beam->GetClosestPoint(Feet, Grab, D);
	// Within 20 units of the beam, measured flat.
	if (FlatDistSquared(P->Location, Grab) >= 400.f) return;
	FVector A, B;
	Beam->GetEndPoints(A, B);
	FRotator R = D.Rotation();
	FVector T = Grab + FVector(0.f, 0.f, P->CollisionHeight + 1.f);
	P->GEDirection = D;
	INT EndType = 0;
	// Later cases override earlier ones: 1 for input towards the beam's middle, 2 when the closest
	// point is practically an end, 3 or 4 for a joint with a second beam.
	if (IsInputAlong(((A + B) * 0.5f - Grab).SafeNormal(), EdgeInputThreshold)) EndType = 1;
	if ((Grab - A).SizeSquared() < 0.1f || (Grab - B).SizeSquared() < 0.1f) EndType = 2;
	if (SecondBeam && SecondBeam->GetKind() == GEK_Beam)
	{
		FVector Q, D2;
		SecondBeam->GetClosestPoint(Feet, Q, D2);
		// A joint counts only when it is within the body's radius plus 10 and the pawn is moving
		// towards it.
		if (FlatDistSquared(Q, P->Location) < (P->CollisionRadius + 10.f) * (P->CollisionRadius + 10.f)
			&& (Flat(P->Velocity) | Flat(Q - P->Location)) > 0.f)
		{
			// A joint ahead: stop short of it, on the pawn's own height and heading.
			const UBOOL bANear = (A - Grab).SizeSquared() <= (B - Grab).SizeSquared();
			const FVector NearEnd = bANear ? A : B, FarEnd = bANear ? B : A;
			T = NearEnd + (FarEnd - NearEnd).SafeNormal() * (P->CollisionRadius + 9.f);
			T.Z = P->Location.Z;
			R = FRotator(0, P->Rotation.Yaw, P->Rotation.Roll);
			FVector SA, SB;
			SecondBeam->GetEndPoints(SA, SB);
			const UBOOL bSANear = (SA - Grab).SizeSquared() <= (SB - Grab).SizeSquared();
			const FVector N2 = bSANear ? SA : SB, F2 = bSANear ? SB : SA;
			// Cross product of the second beam's near and far ends, seen from Grab. Near (10,0)
			// and far (10,50) give 500, so 3; far (10,-50) gives -500, so 4. Zero also gives 4.
			const FLOAT Turn = (N2.X - Grab.X) * (F2.Y - Grab.Y) - (N2.Y - Grab.Y) * (F2.X - Grab.X);
			EndType = Turn > 0.f ? 3 : 4;
		}
	}
	if (RaiseMoveEvent(TEXT("Beam"), T, R, EndType))
	{
		FillMoveRecord(T, R);
		StoreEnds(P, A, B);
	}
}
