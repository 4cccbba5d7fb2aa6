// The tick's two looks for special geometry: one in reach of the hands, one
// under the feet. Each picks the nearest usable element and hands it to the
// grab of its kind; the hands' scan tells script "NoGE" when nothing took.
#include "TraversalSupport.h"
#include "game/Pawns/EGameSettings.h"
#include "game/Pawns/TraversalFlags.h"

#include "core/Base/Names.h"
#include "engine/Level/Level.h"
#include "engine/Level/PhysicsConstants.h"

#include <cmath>

using namespace traversal;

TArray<FCollisionElement*> traversal::QueryBox(const APawn* Pawn, const FVector& Min, const FVector& Max)
{
	// Null entries are dropped while copying, so callers may read an element's kind straight from
	// the result. No pawn or no level gives an empty list.
	TArray<FCollisionElement*> Out;
	if (!Pawn || !Pawn->Level) return Out;
	TArray<FCollisionElement*>& Found = Pawn->Level->QueryGeometryTree(Min, Max);
	for (INT i = 0; i < Found.Num(); ++i)
		if (Found(i)) Out.AddItem(Found(i));
	return Out;
}

UBOOL traversal::InState(const UObject* Self, const TCHAR* State)
{
	return Self && Self->IsInState(FName(State));
}

// Tries the four pairings of ends and takes the first within 2 units. Corner is G's end, not a
// midpoint, and 1 - g or 1 - e picks the opposite end. The three outputs are written only on
// success, so test the result before reading them.
UBOOL traversal::SharedCorner(const FCollisionElement& G, const FCollisionElement& E, FVector& Corner, FVector& GFar, FVector& EFar)
{
	FVector GA, GB, EA, EB;
	G.GetEndPoints(GA, GB);
	E.GetEndPoints(EA, EB);
	const FVector GEnds[2] = {GA, GB};
	const FVector EEnds[2] = {EA, EB};
	for (INT g = 0; g < 2; ++g)
		for (INT e = 0; e < 2; ++e)
			if ((GEnds[g] - EEnds[e]).Size() <= 2.f)
			{
				Corner = GEnds[g];
				GFar = GEnds[1 - g];
				EFar = EEnds[1 - e];
				return 1;
			}
	return 0;
}

UBOOL traversal::RayLeavesSphere(const FVector& Origin, const FVector& Dir, const FVector& Centre, FLOAT Radius, FLOAT& T)
{
	const FVector M = Origin - Centre;
	const FLOAT B = M | Dir;
	// With a unit Dir the distance solves T*T + 2*B*T + (M|M) - Radius*Radius = 0, and a negative
	// Disc means no real root. The larger root is the exit: starting 10 units before the centre of
	// a sphere of radius 5, B is -10, Disc is 100 - 75 = 25 and T is 15.
	const FLOAT Disc = B * B - ((M | M) - Radius * Radius);
	if (Disc < 0.f) return 0;
	T = -B + std::sqrt(Disc);
	// A sphere wholly behind the origin gives a negative T. It is still written, but the answer is
	// false.
	return T > 0.f;
}

FVector AEPlayerController::YawFramePoint(const FVector& Offset) const
{
	const APawn* P = PawnOf(const_cast<AEPlayerController*>(this));
	if (!P) return Offset;
	// X and Y turn with the pawn's yaw while Z stays vertical in the world, so pitch and roll
	// never move the point.
	return P->Location + YawForward(P) * Offset.X + YawRight(P) * Offset.Y + FVector(0.f, 0.f, Offset.Z);
}

namespace
{
	// The second element the hands' grab may use with the first: what a pipe,
	// a ladder or a bar leads on to, else the nearest connected one of its own kind.
	FCollisionElement* ChooseSecond(const TArray<FCollisionElement*>& List, FCollisionElement* G, const FVector& H, FLOAT Radius)
	{
		const BYTE GKind = G->GetKind();
		FCollisionElement* E = nullptr;
		FLOAT Best = Radius;
		for (INT i = 0; i < List.Num(); ++i)
		{
			FCollisionElement* X = List(i);
			if (X == G || !IsUsable(X)) continue;
			const BYTE K = X->GetKind();
			const FLOAT D = X->DistanceTo(H);
			const UBOOL bLeadsOn = (GKind == GEK_Pipe && (K == GEK_HandOverHand || K == GEK_ZipLine || K == GEK_LedgeGrab))
				|| (GKind == GEK_NarrowLadder && (K == GEK_LedgeGrab || K == GEK_ZipLine))
				|| (GKind == GEK_HandOverHand && K == GEK_ZipLine);
			// A leading-on element wins at once, even over a closer one of G's kind, and the first
			// in list order is taken rather than the nearest.
			if (bLeadsOn && D < Radius) return X;
			// An element of the same kind must share an end with G. One that merely passes close
			// by is not a continuation.
			if (K == GKind && D < Best && G->SharesEndPoint(*X))
			{
				Best = D;
				E = X;
			}
		}
		return E;
	}
}

void AEPlayerController::CheckSpecialGeometry()
{
	MoveFlags &= ~TMF_ElementFlag1Clear;
	AEPawn* P = PawnOf(this);
	UBOOL bHandled = 0;
	if (P && P->GrabRadius != 0.f)
	{
		FVector Reach = P->GrabOffset;
		// Taken before the ledge bonus is added, so H5 lies 5 units ahead of the ordinary reach
		// whether or not the bonus applies.
		const FVector Reach5 = Reach + FVector(5.f, 0.f, 0.f);
		if (InState(this, TEXT("s_Ledge")) && (MoveFlags & TMF_ReachBonus)) Reach.X += LedgeReachBonus;
		// The bonus lasts for one scan: it is cleared here even when the state was not s_Ledge and
		// it went unused.
		MoveFlags &= ~TMF_ReachBonus;
		const FVector H = YawFramePoint(Reach);
		const FVector H5 = YawFramePoint(Reach5);
		const FLOAT Radius = P->GrabRadius;
		TArray<FCollisionElement*> List = QueryAround(P, H, FVector(Radius, Radius, Radius));
		// A falling pawn's hands pass through a gap to what lies beyond it.
		if (List.Num() && P->Physics == PM_Falling)
			for (INT i = List.Num() - 1; i >= 0; --i)
				if (List(i)->GetKind() == GEK_NarrowGap) List.Remove(i);
		FCollisionElement* G = nullptr;
		// The query covers a box, but starting Best at Radius with a strict comparison narrows it
		// to a sphere. An element in the box's corner is never chosen.
		FLOAT Best = Radius;
		for (INT i = 0; i < List.Num(); ++i)
		{
			if (!IsUsable(List(i))) continue;
			const FLOAT D = List(i)->DistanceTo(H);
			if (D < Best)
			{
				Best = D;
				G = List(i);
			}
		}
		if (G)
		{
			FCollisionElement* E = ChooseSecond(List, G, H, Radius);
			switch (G->GetKind())
			{
			case GEK_HandOverHand:
				// A pawn already hanging in s_HandOverHand moves over to a zip line in reach,
				// though the bar is nearer. From other states the bar is grabbed and the zip line
				// goes along as the second element.
				if (E && E->GetKind() == GEK_ZipLine && InState(this, TEXT("s_HandOverHand")))
					bHandled = GrabZipLine(E, nullptr, H, Radius);
				else
					bHandled = GrabHandOverHand(G, E, H, Radius);
				break;
			case GEK_ZipLine: bHandled = GrabZipLine(G, E, H, Radius); break;
			case GEK_LedgeGrab: bHandled = GrabLedge(G, E, H, H5, Radius); break;
			case GEK_NarrowLadder: bHandled = GrabNarrowLadder(G, E, H, Radius); break;
			case GEK_Pipe: bHandled = GrabPipe(G, E, H, Radius); break;
			// The nearest element is chosen before its kind is looked at, so a beam nearest the
			// hands ends here unhandled and no farther element is tried.
			default: break;
			}
		}
	}
	// Also raised when there is no pawn or its GrabRadius is zero, since bHandled then keeps its
	// initial 0.
	if (!bHandled) RaiseEvent(FName(TEXT("NoGE")));
}

void AEPlayerController::CheckFeetGeometry()
{
	AEPawn* P = PawnOf(this);
	if (!P || P->FeetRadius == 0.f) return;
	const FVector F = YawFramePoint(P->FeetOffset);
	const UBOOL J = InState(this, TEXT("s_PlayerJumping"));
	// Still in the jumping state by name, but with walking physics: the pawn is already on the
	// ground. Ledges are then treated as they are outside a jump.
	const UBOOL JW = J && P->Physics == PM_Walking;
	const UBOOL bOnLedge = InState(this, TEXT("s_Ledge"));
	const FLOAT Radius = P->FeetRadius;
	TArray<FCollisionElement*> List = QueryAround(P, F, FVector(Radius, Radius, Radius));
	MoveFlags &= ~TMF_FeetOnPipe;
	P->LedgeEdgeFlags &= ~LEDGE_EDGE_AtEdge;
	const UEGameSettings* S = Settings();
	FCollisionElement* BestElement = nullptr;
	FLOAT Best = Radius, SecondBest = Radius;
	for (INT i = 0; i < List.Num(); ++i)
	{
		FCollisionElement* X = List(i);
		if (!IsUsable(X)) continue;
		const BYTE K = X->GetKind();
		// Here a ledge only serves to mark the edge flag and then leaves the loop. It can become
		// BestElement only in s_PlayerJumping with physics other than walking, which is the one
		// way to GrabFeetLedge below.
		if ((!J || JW) && K == GEK_LedgeGrab)
		{
			if (P->Physics == PM_Walking && !(ActionFlags & TAF_NoLedgeEdge))
			{
				const FVector Foot = P->Location - FVector(0.f, 0.f, P->CollisionHeight);
				FVector C, Dir;
				X->GetClosestPoint(Foot, C, Dir);
				// 1260 is a squared distance, about 35.5 units across the ground. A ledge 30 units
				// away (900) and 4 units below the foot sets the flag; one 36 units away (1296)
				// does not.
				if (FlatDistSquared(Foot, C) < 1260.f && std::fabs(Foot.Z - C.Z) < 10.f) P->LedgeEdgeFlags |= LEDGE_EDGE_AtEdge;
			}
			continue;
		}
		// This range test relies on the numeric order of the element kinds, so reordering or
		// inserting kinds changes what the feet consider.
		if (K < GEK_HandOverHand || K > GEK_ZipLine) continue;
		const FLOAT D = X->DistanceTo(F);
		const FLOAT FootZ = P->Location.Z - P->CollisionHeight;
		if (K == GEK_HandOverHand)
		{
			FVector A, B;
			X->GetEndPoints(A, B);
			const FLOAT BarZ = A.Z;
			// The feet must be less than 10 units below the bar while the pawn descends, and
			// within 55 units (3025 squared) of either end, measured flat.
			if (FootZ > BarZ - 10.f && FootZ < BarZ && P->Velocity.Z < -1.f
				&& (FlatDistSquared(P->Location, A) < 3025.f || FlatDistSquared(P->Location, B) < 3025.f))
			{
				// The height is how far the feet lie below the bar. With the pawn at 190, a
				// CollisionHeight of 90 and the bar at 106, the feet are at 100 and the value is
				// 6; the test above keeps it between 0 and 10.
				struct { FLOAT Height; } Parms{P->CollisionHeight + BarZ - P->Location.Z};
				RaiseEvent(FName(TEXT("PipeVToPipeH")), &Parms);
			}
		}
		else if (K == GEK_Pipe && !bOnLedge)
		{
			if (D < P->CollisionRadius + 5.f) MoveFlags |= TMF_FeetOnPipe;
		}
		else if (K == GEK_Pipe && D < 48.f && P->Velocity.SizeSquared() > 0.f && S)
		{
			FVector C, Dir;
			X->GetClosestPoint(F, C, Dir);
			const FVector Right = YawRight(P);
			const FLOAT Side = (C - F).SafeNormal() | Right;
			const FLOAT SideSpeed = P->Velocity | Right;
			// Side is the cosine between the direction to the pipe and the pawn's right, so 0.9
			// admits about 26 degrees either way. The pipe's side, the sideways velocity and the
			// stick must all agree before GESide and the flag are set.
			if (std::fabs(Side) > 0.9f)
			{
				if (Side > 0.f && SideSpeed > 0.f && InputStrafe > S->PipeStrafeRight)
				{
					P->GESide = 2;
					MoveFlags |= TMF_FeetOnPipe;
				}
				else if (Side < 0.f && SideSpeed < 0.f && InputStrafe < S->PipeStrafeLeft)
				{
					P->GESide = 1;
					MoveFlags |= TMF_FeetOnPipe;
				}
			}
		}
		if (D < Best)
		{
			SecondBest = Best;
			Best = D;
			BestElement = X;
		}
		else if (D < SecondBest)
			SecondBest = D;
	}
	if (!BestElement) return;
	switch (BestElement->GetKind())
	{
	case GEK_NarrowGap:
		if (!J) GrabNarrowGap(BestElement, F);
		break;
	case GEK_Beam:
	{
		FCollisionElement* Other = nullptr;
		FLOAT Near = Radius;
		for (INT i = 0; i < List.Num(); ++i)
		{
			FCollisionElement* X = List(i);
			// Any other usable beam in range will do as the second one. Unlike in ChooseSecond, it
			// need not share an end with the first.
			if (X == BestElement || !IsUsable(X) || X->GetKind() != GEK_Beam) continue;
			const FLOAT D = X->DistanceTo(F);
			if (D < Near)
			{
				Near = D;
				Other = X;
			}
		}
		if (!J) GrabBeam(BestElement, Other, F);
		break;
	}
	case GEK_LedgeGrab: GrabFeetLedge(BestElement, F); break;
	case GEK_NarrowLadder:
		// Climbing down from the top is offered only while walking, for ladders as for pipes
		// below.
		if (InState(this, TEXT("s_PlayerWalking"))) GrabTopNarrowLadder(BestElement, F);
		break;
	case GEK_Pipe:
		if (InState(this, TEXT("s_PlayerWalking"))) GrabTopPipe(BestElement, F);
		break;
	default: break;
	}
}

UBOOL AEPlayerController::RaiseMoveEvent(const TCHAR* Event, const FVector& Location, const FRotator& Rotation)
{
	// Without script to take the offer, the built-in content's moves answer it.
	if (!FindFunction(FName(Event))) return OfferBuiltInMove(Event, 0);
	// The struct is the event's parameter block, so its fields must keep the order and types of
	// the script's parameters, with the return value last. It starts at 0, which reads as a
	// refusal unless the event writes it.
	struct { FVector Location; FRotator Rotation; UBOOL ReturnValue; } Parms{Location, Rotation, 0};
	RaiseEvent(FName(Event), &Parms);
	return Parms.ReturnValue;
}

UBOOL AEPlayerController::RaiseMoveEvent(const TCHAR* Event, const FVector& Location, const FRotator& Rotation, INT Value)
{
	if (!FindFunction(FName(Event))) return OfferBuiltInMove(Event, Value);
	// Value sits before ReturnValue, matching its place in the script's parameter list.
	struct { FVector Location; FRotator Rotation; INT Value; UBOOL ReturnValue; } Parms{Location, Rotation, Value, 0};
	RaiseEvent(FName(Event), &Parms);
	return Parms.ReturnValue;
}

UBOOL AEPlayerController::RaiseFlagEvent(const TCHAR* Event)
{
	// There is no built-in answer here, unlike in the move events: a flag that no script sets
	// stays 0.
	struct { UBOOL ReturnValue; } Parms{0};
	RaiseEvent(FName(Event), &Parms);
	return Parms.ReturnValue;
}
