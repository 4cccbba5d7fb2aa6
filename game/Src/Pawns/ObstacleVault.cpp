// Low obstacles marked by ledge elements: whether the pawn vaults over one or
// climbs onto it, the move that takes it there with the vault animations
// chosen by the obstacle's height; and the small probes script asks before
// other moves (a ledge below, a beam underfoot, a gap, a ledge by a hand,
// anything above the head).
#include "TraversalSupport.h"
#include "game/Pawns/TraversalFlags.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Level.h"
#include "engine/World/TraceFlags.h"

#include <cmath>

using namespace traversal;

// Returns 1 when the sweep meets nothing. With no pawn or no level it also answers free, and
// OutHit is then left as the caller had it, so a caller that reads the hit must first see a 0.
// With bActors off, pawns are taken out of the trace flags.
UBOOL AEPlayerController::TraceFree(const FVector& End, const FVector& Start, const FVector& Extent, UBOOL bActors, FCheckResult* OutHit)
{
	APawn* P = PawnOf(this);
	if (!P || !P->Level) return 1;
	DWORD Flags = AActor::TraceTypeFlags(1, 0);
	if (!bActors) Flags &= ~static_cast<DWORD>(TF_Pawns);
	FCheckResult Hit;
	const UBOOL bFree = P->Level->SingleLineCheck(Hit, P, End, Start, Flags, Extent);
	if (OutHit) *OutHit = Hit;
	return bFree;
}

// Having no pawn counts as free here too, matching TraceFree.
UBOOL AEPlayerController::PointFree(const FVector& Point, const FVector& Extent)
{
	APawn* P = PawnOf(this);
	return !P || P->PointCheck(Point, Extent, 1, 0);
}

namespace
{
	// The vault animations by the obstacle's height: the main one, the lower one
	// blended in and its weight.
	void ChooseVaultAnims(FLOAT Height, UBOOL bOnto, FName& Main, FName& Low, FLOAT& Blend)
	{
		static const FName Over[3] = {FName(TEXT("SkipStOvLo0")), FName(TEXT("SkipStOvMd0")), FName(TEXT("SkipStOvHi0"))};
		static const FName Onto[3] = {FName(TEXT("SkipStOnLo0")), FName(TEXT("SkipStOnMd0")), FName(TEXT("SkipStOnHi0"))};
		const FName* Set = bOnto ? Onto : Over;
		// The bands join without a jump: just below 81 the middle animation plays with almost none
		// of the low one, and at 81 the high one starts with the middle one at full weight. A
		// height of 65 gives the middle animation with (81 - 65) / 32 = 0.5 of the low one.
		if (Height < 49.f)
		{
			Main = Set[0];
			Low = FName(NAME_None);
			Blend = 0.f;
		}
		else if (Height < 81.f)
		{
			Main = Set[1];
			Low = Set[0];
			Blend = Clamp((81.f - Height) / 32.f, 0.f, 1.f);
		}
		else
		{
			Main = Set[2];
			Low = Set[1];
			// The vault test lets heights up to 114 through, so the last unit would go below zero
			// without the clamp.
			Blend = Clamp((113.f - Height) / 32.f, 0.f, 1.f);
		}
	}
}

// Works through numbered steps, each of which can refuse. The landing, the animation choice and
// the action flags are written only on the two paths that return 1, so a refusal leaves those of
// the last accepted obstacle in place.
UBOOL AEPlayerController::TestObstacleVault()
{
	AEPawn* P = PawnOf(this);
	if (!P) return 0;
	const FLOAT R = P->CollisionRadius, H = P->CollisionHeight;
	const FLOAT R0 = P->StandRadius, H0 = P->StandHeight, Hc = P->CrouchHeight;
	// 1.
	const FVector F = P->Rotation.Vector();
	// The centre the pawn would have standing up with its feet where they are now. For a crouched
	// pawn with H 40 and H0 60 it lies 20 above Location; for a standing one it is Location
	// itself.
	const FVector Base = P->Location + FVector(0.f, 0.f, H0 - H);
	const FVector E1(R0, R0, H0), E2(R0, R0, H0 / 2.f), E3 = E1 * 0.5f;
	const FVector Probe = Base + F * R;
	// 2.
	TArray<FCollisionElement*> List = QueryAround(P, Probe, E3);
	FCollisionElement* Edge = nullptr;
	FLOAT Best = 1000.f;
	for (INT i = 0; i < List.Num(); ++i)
	{
		if (!IsUsable(List(i)) || List(i)->GetKind() != GEK_LedgeGrab) continue;
		const FLOAT D = List(i)->DistanceTo(Probe);
		if (D < Best)
		{
			Best = D;
			Edge = List(i);
		}
	}
	if (!Edge) return 0;
	// 3.
	FVector C, V;
	Edge->GetClosestPoint(Base, C, V);
	if (!(Flat(C - Base).Size2D() < R + 26.f)) return 0;
	// 4. and 5.
	FVector N = QuarterTurn(V);
	FLOAT Facing = N | F;
	// The edge direction may run either way, so its normal may point back at the pawn. Flipping it
	// makes N lead across the obstacle, and P1 and P2 below depend on that.
	if (Facing < 0.f)
	{
		N = -N;
		Facing = -Facing;
	}
	// Measured from the feet, not from the centre. The facing limit of 0.5 allows an approach up
	// to about 60 degrees off the normal.
	const FLOAT Height = C.Z - (Base.Z - H0);
	if (!(Height > 20.f && Height < 114.f && Facing > 0.5f)) return 0;
	// 6.
	const FVector P1(C.X - (R + 1.f) * N.X, C.Y - (R + 1.f) * N.Y, Base.Z);
	const FVector P2 = P1 + N * (2.f * R + 14.f);
	// Lifts the half-height box E2 over the edge. If Hc is half of H0, its bottom passes 1 above
	// the ledge. The sweep across is repeated 30 higher, so the space above must be open as well.
	const FVector Raise(0.f, 0.f, Height + 1.f - (H0 - Hc));
	const FVector Higher = Raise + FVector(0.f, 0.f, 30.f);
	// 7.
	if (!TraceFree(P1, Base, E1, 0) || !TraceFree(P2 + Raise, P1 + Raise, E2, 0) || !TraceFree(P2 + Higher, P1 + Higher, E2, 0)) return 0;
	// 8. Room beyond: over it.
	if (PointFree(P2, E1))
	{
		// Looks 10 down from the landing, pawns included, to record whether there is ground just
		// beneath it. A vault without ground there is still accepted.
		const UBOOL bGround = !TraceFree(P2 - FVector(0.f, 0.f, 10.f), P2, E1, 1);
		if (bGround) ActionFlags |= TAF_VaultLandingGround;
		else ActionFlags &= ~TAF_VaultLandingGround;
		FillMoveRecord(P1, N.Rotation());
		VaultLanding = P2;
		ChooseVaultAnims(Height, 0, VaultAnim, VaultAnimLow, VaultBlend);
		ActionFlags &= ~TAF_ClimbOnto;
		return 1;
	}
	// 9. Onto it, when there is something to stand on up there.
	const FVector Top = P2 + FVector(0.f, 0.f, Height + 20.f);
	FCheckResult Hit;
	if (TraceFree(Top - FVector(0.f, 0.f, 22.f), Top, E1, 1, &Hit)) return 0;
	FillMoveRecord(P1, N.Rotation());
	// The hit gives the centre of a standing pawn. Lowering it by H0 - Hc gives the crouched
	// centre with the feet at the same height.
	VaultLanding = Hit.Location - FVector(0.f, 0.f, H0 - Hc);
	// The move ends crouched.
	P->MoveStartLocation.Z -= H - Hc;
	P->MoveTargetLocation.Z -= H0 - Hc;
	ChooseVaultAnims(Height, 1, VaultAnim, VaultAnimLow, VaultBlend);
	ActionFlags |= TAF_ClimbOnto;
	return 1;
}

// A direction exactly sideways, or a zero one, gives a dot of 0 and counts as behind.
void AEPlayerController::IsInFront(const FVector& D, const FRotator& Facing, INT& OutBehind, FLOAT& OutDot)
{
	const FLOAT X = Clamp(D.SafeNormal() | Facing.Vector(), -1.f, 1.f);
	OutBehind = X > 0.f ? 0 : 1;
	OutDot = X;
}

void AEPlayerController::FindLedgeBelow(const FVector& Point, const FRotator& Facing, FVector& Spot, UBOOL bWide)
{
	AEPawn* P = PawnOf(this);
	// Set before any early return, so a caller that finds Spot equal to Point knows no ledge was
	// chosen.
	Spot = Point;
	if (!P) return;
	const FLOAT H2 = 2.f * P->CollisionHeight;
	TArray<FCollisionElement*> List = QueryAround(P, Point, FVector(H2, H2, H2));
	const FVector F = P->Rotation.Vector();
	const FVector FacingDir = Facing.Vector();
	FCollisionElement* Chosen = nullptr;
	FLOAT Best = 250.f;
	for (INT i = 0; i < List.Num(); ++i)
	{
		FCollisionElement* X = List(i);
		if (!IsUsable(X) || X->GetKind() != GEK_LedgeGrab) continue;
		FVector C, V;
		X->GetClosestPoint(P->Location, C, V);
		// Taken from the pawn's centre, as are the distances below, although the search box lies
		// around Point.
		const FLOAT Drop = P->Location.Z - C.Z;
		INT Behind = 1;
		FLOAT Dot = 0.f;
		IsInFront(C - P->Location, Facing, Behind, Dot);
		const FLOAT Distance = (C - P->Location).Size();
		// Near 0 when the edge runs across the facing. The narrow search accepts 0.7, an edge at
		// least about 45 degrees off the facing; the wide one accepts 0.1, about 84 degrees, but
		// drops the test against the pawn's own rotation.
		const FLOAT Along = std::fabs(V | FacingDir);
		if (Drop > 55.f && Drop < 90.f && (bWide || (((C - P->Location).SafeNormal() | F) > 0.f)) && Behind == 0 && Distance < Best
			&& Along <= (bWide ? 0.1f : 0.7f))
		{
			Best = Distance;
			Chosen = X;
		}
	}
	if (!Chosen) return;
	if (bWide)
	{
		FVector A, B;
		Chosen->GetEndPoints(A, B);
		Spot = (A + B) * 0.5f;
	}
	else
	{
		FVector C, V;
		Chosen->GetClosestPoint(P->Location, C, V);
		Spot = C;
	}
}

namespace
{
	// The nearest usable element of Kind within Best of Point, or none.
	FCollisionElement* NearestOfKind(const APawn* P, const FVector& Point, FLOAT Reach, BYTE Kind, FLOAT Best)
	{
		TArray<FCollisionElement*> List = QueryAround(P, Point, FVector(Reach, Reach, Reach));
		FCollisionElement* Found = nullptr;
		for (INT i = 0; i < List.Num(); ++i)
		{
			if (!IsUsable(List(i)) || List(i)->GetKind() != Kind) continue;
			const FLOAT D = List(i)->DistanceTo(Point);
			// Strictly nearer, so an element exactly at the limit is refused and the first of two
			// equals is kept.
			if (D < Best)
			{
				Best = D;
				Found = List(i);
			}
		}
		return Found;
	}
}

UBOOL AEPlayerController::IsOnBeam()
{
	AEPawn* P = PawnOf(this);
	if (!P) return 0;
	const FVector W = YawFramePoint(P->GrabOffset);
	FCollisionElement* Beam = NearestOfKind(P, W, P->GrabRadius, GEK_Beam, P->GrabRadius);
	// The search reaches GrabRadius, but only a beam closer than 10 counts.
	return Beam && Beam->DistanceTo(W) < 10.f;
}

UBOOL AEPlayerController::HasSideLedge(UBOOL bRight)
{
	AEPawn* P = PawnOf(this);
	if (!P) return 0;
	const FVector W = YawFramePoint(P->GrabOffset + FVector(12.f, bRight ? 30.f : -30.f, 0.f));
	return NearestOfKind(P, W, 10.f, GEK_LedgeGrab, 10.f) != nullptr;
}

UBOOL AEPlayerController::HasGeometryAboveHead()
{
	AEPawn* P = PawnOf(this);
	if (!P) return 0;
	// Starts from the feet and adds the full standing height, so the answer is the same crouched
	// or standing. Q lies 90 above the standing head, and the test covers 60 to 120 above it.
	const FVector Q(P->Location.X, P->Location.Y, P->Location.Z - P->CollisionHeight + 2.f * P->StandHeight + 90.f);
	TArray<FCollisionElement*> List = QueryAround(P, Q, FVector(45.f, 45.f, 30.f));
	for (INT i = 0; i < List.Num(); ++i)
	{
		if (!IsUsable(List(i))) continue;
		FVector C, V;
		List(i)->GetClosestPoint(Q, C, V);
		// Narrows the box of the query to an upright cylinder of radius 45.
		if (FlatDistSquared(C, Q) <= 45.f * 45.f && std::fabs(C.Z - Q.Z) <= 30.f) return 1;
	}
	return 0;
}

UBOOL AEPlayerController::IsInNarrowGap()
{
	AEPawn* P = PawnOf(this);
	if (!P) return 0;
	TArray<FCollisionElement*> List = QueryAround(P, P->Location, FVector(40.f, 40.f, 40.f));
	for (INT i = 0; i < List.Num(); ++i)
		if (IsUsable(List(i)) && List(i)->GetKind() == GEK_NarrowGap && List(i)->IsFlagged4() && List(i)->DistanceTo(P->Location) < 40.f)
			return 1;
	return 0;
}

// --- Script natives -----------------------------------------------------------------

static void intAEPlayerControllerexecIsOnBeam(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPlayerController* C = Cast<AEPlayerController>(Self);
	P_RESULT(UBOOL, C && C->IsOnBeam())
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecIsOnBeam, 1111)

static void intAEPlayerControllerexecHasSideLedge(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Arguments must be read before P_FINISH, in the order script passes them.
	P_GET(UBOOL, bRight)
	P_FINISH
	AEPlayerController* C = Cast<AEPlayerController>(Self);
	P_RESULT(UBOOL, C && C->HasSideLedge(bRight))
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecHasSideLedge, 1395)

static void intAEPlayerControllerexecHasGeometryAboveHead(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPlayerController* C = Cast<AEPlayerController>(Self);
	P_RESULT(UBOOL, C && C->HasGeometryAboveHead())
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecHasGeometryAboveHead, 2533)

static void intAEPlayerControllerexecIsInNarrowGap(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEPlayerController* C = Cast<AEPlayerController>(Self);
	P_RESULT(UBOOL, C && C->IsInNarrowGap())
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerControllerexecIsInNarrowGap, 3500)
