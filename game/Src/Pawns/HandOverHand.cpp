// Hanging from bars and sliding down zip lines: where the hanging pawn goes,
// whether the moment allows the catch, and the room it has along the bar.
#include "TraversalSupport.h"
#include "game/Pawns/EGameSettings.h"
#include "game/Pawns/TraversalFlags.h"

#include "core/Math/MathFunctions.h"

#include <cmath>

using namespace traversal;

// Works out one hang position and then lets the current state decide which conditions apply. A
// return of 1 means the state's conditions held, even if the move event was refused; 0 means no
// catch.
UBOOL AEPlayerController::GrabHandOverHand(FCollisionElement* Bar, FCollisionElement* Second, const FVector& Hand, FLOAT Radius)
{
	AEPawn* P = PawnOf(this);
	const UEGameSettings* S = Settings();
	if (!P || !S || !Bar) return 0;
	(void)Radius;
	FVector Grab, D;
	Bar->GetClosestPoint(Hand, Grab, D);
	FVector First, Last;
	Bar->GetEndPoints(First, Last);
	const FVector F = P->Rotation.Vector();
	// A bar has no preferred direction, so the one nearer the pawn's facing is used.
	if ((F | D) < 0.f) D = -D;
	MoveFlags &= ~TMF_ReachBonus;
	const UBOOL bOnBar = InState(this, TEXT("s_HandOverHand"));
	const UBOOL bHoist = InState(this, TEXT("s_GrabbingHandOverHandHoist"));
	FVector Corner, GFar, EFar;
	// Two bars meeting at a corner are treated as one run: the ends become the far ends, so the
	// corner does not count as an end in the margin tests.
	if (Second && Second->GetKind() == GEK_HandOverHand && (bOnBar || bHoist) && SharedCorner(*Bar, *Second, Corner, GFar, EFar))
	{
		First = GFar;
		Last = EFar;
		FVector Grab2, D2;
		Second->GetClosestPoint(Hand, Grab2, D2);
		if ((D2 | (Corner - EFar)) > 0.f) D2 = -D2;
		FLOAT T1 = 0.f, T2 = 0.f;
		// The heading is blended around the corner only when both bars leave the grab sphere
		// around the hand; otherwise the first bar's direction stands.
		if (RayLeavesSphere(Corner, (GFar - Corner).SafeNormal(), Hand, P->GrabRadius, T1)
			&& RayLeavesSphere(Corner, (EFar - Corner).SafeNormal(), Hand, P->GrabRadius, T2))
		{
			const FLOAT Share = (T1 > T2 ? T1 : T2) / (T1 + T2);
			D = appSlerpRotator(Share, D2.Rotation(), D.Rotation()).Vector();
			MoveFlags |= TMF_ReachBonus;
		}
	}
	FVector T(Grab.X, Grab.Y, Grab.Z - P->HOHHangHeight);
	const FRotator R = D.Rotation();
	const FLOAT Vz = P->Velocity.Z;
	const UBOOL bRoomBoth = (Grab - First).Size() > S->HOHEndMargin && (Grab - Last).Size() > S->HOHEndMargin;
	// Called after the ends are settled, so with a shared corner the pawn receives the far ends of
	// both bars.
	auto StoreEnds = [&]() {
		P->GEPointA = First;
		P->GEPointB = Last;
	};
	if (InState(this, TEXT("s_PlayerJumping")))
	{
		// A jumping pawn must be falling, within the speed limits, more than 10 units above the
		// hang position and close to it horizontally.
		if (!bRoomBoth || !(Vz < 0.f && P->Location.Z > T.Z + 10.f && Vz < S->HOHJumpMaxVz && Vz > S->HOHJumpMinVz
			&& FlatDistSquared(P->Location, T) < S->HOHGrabMaxDist2))
			return 0;
		MoveFlags |= TMF_RoomAhead;
		if (RaiseMoveEvent(TEXT("HandOverHand"), T, R))
		{
			FillMoveRecord(T, R);
			StoreEnds();
		}
		return 1;
	}
	if (bOnBar && !bHoist)
	{
		MoveFlags &= ~TMF_RoomAhead;
		const FVector Ahead = ((First - Last) | F) > 0.f ? First : Last;
		if ((Ahead - Grab).Size() > S->HOHEndMargin) MoveFlags |= TMF_RoomAhead;
		// With no room ahead and the player still pushing forward, look for a pipe 30 units in
		// front at bar height. The limit of 16 is a squared distance, so the pipe's first end must
		// lie within 4 units horizontally.
		if (!(MoveFlags & TMF_RoomAhead) && IsInputAlong(P->Rotation.Vector(), 0.2f))
		{
			const FVector Probe = YawFramePoint(FVector(30.f, 0.f, P->HOHHangHeight));
			TArray<FCollisionElement*> Near = QueryAround(P, Probe, FVector(5.f, 5.f, 5.f));
			for (INT i = 0; i < Near.Num(); ++i)
			{
				FVector PA, PB;
				if (!IsUsable(Near(i)) || Near(i)->GetKind() != GEK_Pipe) continue;
				Near(i)->GetEndPoints(PA, PB);
				if (FlatDistSquared(PA, Probe) < 16.f) RaiseFlagEvent(TEXT("PipeHToPipeV"));
			}
		}
		// Already hanging, so the ends are refreshed whatever the event returns.
		RaiseMoveEvent(TEXT("HandOverHand"), T, R);
		StoreEnds();
		return 1;
	}
	if (InState(this, TEXT("s_HandOverHandFeetUp")) && !bHoist)
	{
		MoveFlags &= ~(TMF_RoomAhead | TMF_RoomBelow);
		const UBOOL bFirstAhead = ((First - Last).SafeNormal() | F) > 0.f;
		const FVector Ahead = bFirstAhead ? First : Last;
		const FVector Behind = bFirstAhead ? Last : First;
		// The end ahead uses the feet-up margin and the one behind the ordinary margin.
		if ((Ahead - Grab).Size() > S->HOHFeetUpEndMargin) MoveFlags |= TMF_RoomAhead;
		if ((Behind - Grab).Size() > S->HOHEndMargin) MoveFlags |= TMF_RoomBelow;
		if (Bar->IsFlagged4()) MoveFlags |= TMF_BarFlag4;
		else MoveFlags &= ~TMF_BarFlag4;
		T.Z += S->HOHFeetUpHeight;
		RaiseMoveEvent(TEXT("HandOverHand"), T, R);
		StoreEnds();
		return 1;
	}
	if (bHoist)
	{
		// The hoist needs room at both ends but has no speed or distance test.
		if (!bRoomBoth) return 0;
		MoveFlags |= TMF_RoomAhead;
		if (RaiseMoveEvent(TEXT("HandOverHand"), T, R))
		{
			FillMoveRecord(T, R);
			StoreEnds();
		}
		return 1;
	}
	return 0;
}

UBOOL AEPlayerController::GrabZipLine(FCollisionElement* Cable, FCollisionElement* Second, const FVector& Hand, FLOAT Radius)
{
	AEPawn* P = PawnOf(this);
	const UEGameSettings* S = Settings();
	if (!P || !S || !Cable) return 0;
	(void)Radius;
	FVector Grab, D;
	Cable->GetClosestPoint(Hand, Grab, D);
	FVector A, B;
	Cable->GetEndPoints(A, B);
	const FVector Dh = Flat(D).SafeNormal();
	const FRotator R = Dh.Rotation().Normalized();
	if (!Cable->IsFlagged8()) MoveFlags |= TMF_ElementFlag8Clear;
	else MoveFlags &= ~TMF_ElementFlag8Clear;
	// The pawn hangs behind and below the grab point. With a grab at (100,0,300), direction
	// (1,0,0), distance 20 and height 80, T is (80,0,220).
	const FVector T = Grab - Dh * P->ZipHangDistance - FVector(0.f, 0.f, P->ZipHangHeight);
	const FLOAT Vz = P->Velocity.Z;
	if (!(Vz < S->ZipGrabMaxVz && Vz > S->ZipGrabMinVz && FlatDistSquared(P->Location, T) < S->ZipGrabMaxDist2)) return 0;
	// On the line already, the direction is refreshed even if the event below is refused. It keeps
	// the cable's slope, unlike the flattened Dh.
	if (InState(this, TEXT("s_ZipLine")) || InState(this, TEXT("s_GrabbingZipLine"))) P->GEDirection = D;
	// Only end A counts as the near end, and a second cable cancels it.
	const INT bNearEnd = (Grab - A).Size() < P->ZipEndDistance && !Second;
	if (RaiseMoveEvent(TEXT("ZipLine"), T, R, bNearEnd))
	{
		FillMoveRecord(T, R);
		P->GEDirection = D;
	}
	return 1;
}
