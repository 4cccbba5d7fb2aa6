// Hanging from ledges: where and how the pawn would hang from the ledge in
// reach of its hands (or under its feet), whether the situation allows it,
// and the script event that offers the move. Nothing here moves the pawn.
#include "TraversalSupport.h"
#include "game/Pawns/EGameSettings.h"
#include "game/Pawns/TraversalFlags.h"

#include "core/Math/MathFunctions.h"
#include "engine/Level/LevelInfo.h"

#include <cmath>
#include <utility>

using namespace traversal;

namespace
{
	// Turns a ledge near the pawn into a hanging position and facing and offers it to the script.
	// GrabLedge takes a ledge, perhaps with a second one meeting it at a corner, and checks it
	// against the pawn's state and speed; GrabFeetLedge does the like for a ledge at the feet. The
	// move record is filled only when the raised move event answers true, while MoveFlags,
	// LedgeReachBonus and the pawn's ladder fields can change without that.
	FLOAT ForwardSpeed(const APawn* P) { return P->Velocity | YawForward(P); }
}

// Seen facing the wall, First ends up on the left. With Normal (-1, 0), so facing +X, and Point at
// the origin, a First of (0, 5) gives 5 and is swapped. Only First is tested, and height plays no
// part.
void AEPlayerController::OrderEnds(const FVector& Normal, const FVector& Point, FVector& First, FVector& Second)
{
	const FVector R = First - Point;
	if (Normal.Y * R.X - Normal.X * R.Y > 0.f) std::swap(First, Second);
}

void AEPlayerController::FillMoveRecord(const FVector& Target, const FRotator& TargetRotation)
{
	APawn* P = PawnOf(this);
	if (!P) return;
	P->MoveStartLocation = P->Location;
	P->MoveStartRotation = P->Rotation;
	P->MoveTargetLocation = Target;
	P->MoveTargetRotation = TargetRotation;
}

// Returns 1 once the ledge or a ladder beside it has been offered, even if the script declined,
// and 0 when this ledge gives nothing to hang from.
UBOOL AEPlayerController::GrabLedge(FCollisionElement* G, FCollisionElement* E, const FVector& H, const FVector& H5, FLOAT Radius)
{
	AEPawn* P = PawnOf(this);
	const UEGameSettings* S = Settings();
	if (!P || !S || !G) return 0;
	const UBOOL L = InState(this, TEXT("s_Ledge"));
	const UBOOL J = InState(this, TEXT("s_PlayerJumping"));
	const UBOOL Fe = InState(this, TEXT("s_Fence"));
	// 2. Of two ledges nearly as near, a jump takes the one further along its way.
	if (J && E && E->DistanceTo(H) - G->DistanceTo(H) < 2.f && E->DistanceTo(H5) < G->DistanceTo(H5)) std::swap(G, E);
	// 3.
	FVector Grab, D;
	G->GetClosestPoint(H, Grab, D);
	FVector End1, End2;
	G->GetEndPoints(End1, End2);
	const FVector F = P->Rotation.Vector();
	if ((F | (Grab - P->Location).SafeNormal()) <= 0.f) return 0;
	// 4.
	FVector N = QuarterTurn(D);
	if ((N | F) > 0.f) N = -N;
	FRotator R = (-N).Rotation().Normalized();
	const FLOAT Vz = P->Velocity.Z;
	// 5. A jump that reaches the ledge at the waist: offered, and the hands' scan goes on.
	if (J && !Fe)
	{
		// For a ledge at height 200 this point is at 180, and the test below takes a pawn between
		// 150 and 205.
		const FVector W = Grab + N * (P->CollisionRadius + 2.f) - FVector(0.f, 0.f, 20.f);
		if ((F | N) < S->LedgeFacingMaxDot && Vz < 400.f && Vz > -450.f && P->Location.Z > W.Z - 30.f && P->Location.Z < W.Z + 25.f
			&& ForwardSpeed(P) > -1.f && FlatDistSquared(P->Location, W) < S->LedgeGrabMaxDist2 && !G->IsFlagged4())
		{
			if (RaiseMoveEvent(TEXT("WaistLedge"), W, R)) FillMoveRecord(W, R);
			return 0;
		}
	}
	// 6.
	if (!Fe)
	{
		if (!L && !J) return 0;
		if (J && !L && !(Vz < S->JumpGrabMaxVz && Vz > S->JumpGrabMinVz)) return 0;
	}
	// 7.
	FVector T = Grab + N * P->LedgeHangDistance - FVector(0.f, 0.f, P->LedgeHangHeight);
	// 8.
	FVector First = End1, Second = End2;
	UBOOL bCorner = 0, bAway = 0, bPositiveTurn = 0;
	FVector Corner, U, Wd;
	FVector GFar, EFar;
	if (E && SharedCorner(*G, *E, Corner, GFar, EFar))
	{
		FVector Grab2, D2;
		E->GetClosestPoint(H, Grab2, D2);
		FVector N2 = QuarterTurn(D2);
		if ((N2 | F) > 0.017f) N2 = -N2;
		FVector A1 = GFar, A2 = EFar;
		OrderEnds(N, Grab, A1, A2);
		U = Flat(A1 - Corner).SafeNormal();
		Wd = Flat(A2 - Corner).SafeNormal();
		const FLOAT Cos = U | Wd;
		// Edges opening wider than about 134 degrees count as one bent ledge: the far ends become
		// its ends, and the facing is blended between the two walls.
		if (Cos < -0.7f)
		{
			First = A1;
			Second = A2;
			FLOAT T1 = 0.f, T2 = 0.f;
			if (RayLeavesSphere(Corner, (A1 - Corner).SafeNormal(), H, P->GrabRadius, T1)
				&& RayLeavesSphere(Corner, (A2 - Corner).SafeNormal(), H, P->GrabRadius, T2))
			{
				const FLOAT Share = (T1 > T2 ? T1 : T2) / (T1 + T2);
				const FRotator Old = R;
				R = appSlerpRotator(Share, (-N2).Rotation().Normalized(), Old);
				const FVector Facing = R.Vector();
				const FLOAT Along = Facing | Old.Vector();
				if (Along > 1e-4f)
				{
					// Dividing by the cosine of the turn keeps the hang distance measured square
					// to the first wall: 20 units at a 30 degree turn become about 23.1, and the
					// extra 3.1 goes into LedgeReachBonus.
					const FLOAT Hang = P->LedgeHangDistance / Along;
					T = Grab - Facing * Hang - FVector(0.f, 0.f, P->LedgeHangHeight);
					MoveFlags |= TMF_ReachBonus;
					LedgeReachBonus = Hang - P->LedgeHangDistance;
				}
			}
		}
		else
		{
			if (std::fabs(Cos) < 0.01f)
			{
				bCorner = 1;
				// Grab - Corner is not normalized, so this compares a distance: the grab point
				// lies more than 0.99 units from the corner along the U edge.
				bAway = ((Grab - Corner) | U) > 0.99f;
				bPositiveTurn = Wd.Y * U.X - U.Y * Wd.X < 0.f;
			}
			OrderEnds(N, Grab, First, Second);
		}
	}
	else
		OrderEnds(N, Grab, First, Second);
	// 9.
	INT Bits = 0;
	if ((First - Grab).Size() > S->LedgeEndMargin) Bits |= LEB_RoomFirst;
	if ((Second - Grab).Size() > S->LedgeEndMargin) Bits |= LEB_RoomSecond;
	// 10.
	if (J)
	{
		const FLOAT DeltaTime = FrameTime();
		// Catches the pawn as it falls past the hanging height. At Vz -500 with frames of 0.02
		// seconds, Catch is 20 below T, and the pawn has to be between 20 below T and T itself. At
		// zero or upward speed the window is empty, so a rising pawn is never caught here.
		const FLOAT Catch = T.Z + 0.04f * Clamp(Vz, -1000.f, 0.f);
		if ((Bits & (LEB_RoomFirst | LEB_RoomSecond)) != (LEB_RoomFirst | LEB_RoomSecond) || !(Vz < 50.f && Vz > -1000.f)
			|| !(((-R.Vector()) | F) < S->LedgeFacingMaxDot) || !(FlatDistSquared(P->Location, T) < S->LedgeGrabMaxDist2)
			|| !(Catch < P->Location.Z && Catch > P->Location.Z + 2.f * DeltaTime * Vz))
			return 0;
	}
	else if (Fe)
	{
		if (!(P->Location.Z + P->FenceReachHeight > Grab.Z)) return 0;
	}
	else if (L && bCorner)
	{
		if (bPositiveTurn)
			Bits |= LEB_CornerPositive | (bAway ? LEB_AwayFromCorner : 0);
		else
		{
			Bits |= LEB_CornerNegative | (bAway ? LEB_AwayFromCorner : 0);
			// Set back from the corner by the body's radius, so the body clears the other wall.
			const FVector Along = bAway ? U : Wd;
			// Sets the distance from the corner to exactly the radius: at 5 units with a radius of
			// 18, T moves out by 13.
			T = T - Along * (((T - Corner) | Along) - P->CollisionRadius);
		}
	}
	// 11. Hanging and pushing sideways at a ladder beside the ledge.
	if (L && std::fabs(InputStrafe) > S->InputDeadZone)
	{
		const FLOAT Sign = InputStrafe > 0.f ? 1.f : -1.f;
		const FVector Probe = YawFramePoint(FVector(P->LedgeHangDistance - 4.f, 68.f * Sign, P->LedgeHangHeight));
		const FVector Side = YawRight(P) * Sign;
		const FLOAT ProbeReach = (Probe - P->Location) | Side;
		TArray<FCollisionElement*> Near = QueryAround(P, Probe, FVector(5.f, 5.f, 5.f));
		for (INT i = 0; i < Near.Num(); ++i)
		{
			FCollisionElement* X = Near(i);
			if (!IsUsable(X) || X->GetKind() != GEK_NarrowLadder) continue;
			FVector LA, LB;
			X->GetEndPoints(LA, LB);
			const FLOAT Reach = (LA - P->Location) | Side;
			// The ladder has to be on the side pushed toward, no further out than the probe, and
			// within 5 units of it seen from above.
			if (FlatDistSquared(LA, Probe) >= 25.f || Reach <= 0.f || Reach > ProbeReach) continue;
			// PlaceOnClimbable reads the points and direction set here; this way out raises no
			// Ledge event and leaves the move record alone.
			P->GESide = InputStrafe > 0.f ? 1 : 2;
			P->GEDirection = (LA - LB).SafeNormal();
			P->GEPointA = LA;
			P->GEPointB = LB;
			RaiseFlagEvent(TEXT("LedgeToLadder"));
			return 1;
		}
	}
	// 12.
	if (!G->IsFlagged4()) MoveFlags |= TMF_LedgeFlag4Clear;
	else MoveFlags &= ~TMF_LedgeFlag4Clear;
	if (!G->IsFlagged1()) MoveFlags |= TMF_ElementFlag1Clear;
	else MoveFlags &= ~TMF_ElementFlag1Clear;
	(void)Radius;
	if (RaiseMoveEvent(TEXT("Ledge"), T, R, Bits)) FillMoveRecord(T, R);
	return 1;
}

void AEPlayerController::GrabFeetLedge(FCollisionElement* Ledge, const FVector& Feet)
{
	AEPawn* P = PawnOf(this);
	const UEGameSettings* S = Settings();
	if (!P || !S || !Ledge) return;
	FVector Grab, D;
	Ledge->GetClosestPoint(Feet, Grab, D);
	const FVector F = P->Rotation.Vector();
	const UBOOL bInFront = ((Grab - P->Location).SafeNormal() | F) > 0.f;
	FVector N = QuarterTurn(D);
	if ((F | N) > 0.f && bInFront) N = -N;
	const FRotator R = (-N).Rotation().Normalized();
	// With half heights this puts the feet 38 units below the ledge; the height test then accepts
	// feet from there up to 2 units above it.
	const FVector T = Grab + N * (P->CollisionRadius + 2.f) + FVector(0.f, 0.f, P->CollisionHeight + 2.f - 40.f);
	const FLOAT Vz = P->Velocity.Z;
	if (bInFront && (F | N) < S->LedgeFacingMaxDot && Vz < 400.f && Vz > -500.f && P->Location.Z > T.Z && P->Location.Z < T.Z + 40.f
		&& ForwardSpeed(P) > -1.f && !Ledge->IsFlagged4())
		if (RaiseMoveEvent(TEXT("FeetLedge"), T, R)) FillMoveRecord(T, R);
}
