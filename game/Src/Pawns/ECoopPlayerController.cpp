/*
 * Decides which two-player move a pair of controllers can do, and where the pawns should stand for
 * it. The partner is looked up in the level's actor list on each call, so no pointer to it is
 * kept. ChooseCoopMove and GetOfferedCoopMove first ask the partner's script which moves it
 * performs. CanDoCoopMove then tests either the space around the own pawn or the distance, facing
 * and height between both pawns. CoopVolume, when set, relaxes the space tests and replaces
 * measured wall directions with its own rotation. The natives at the end expose these steps to
 * script.
 */
#include "game/Pawns/ECoopPlayerController.h"
#include "../Rules/GameNativeMembers.h"

#include "core/Math/GlobalMath.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "core/Base/OutputDevice.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Level/GeometryElements.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EPawn.h"
#include "game/Volumes/EVolume.h"

#include <cmath>

IMPLEMENT_CLASS(AECoopPlayerController)

namespace
{
	// The constant exists for its initializer: the call registers the class accessor under its
	// name during static initialization.
	const UBOOL GAECoopPlayerControllerInstalled = appInstallStaticClassAccessor(TEXT("AECoopPlayerController"), &AECoopPlayerController::StaticClass);
}

namespace
{
	// The trace type of every co-op space check.
	constexpr INT CoopTraceType = 1;
	// Farthest apart the partners may stand for a move, and how far in front the partner must be.
	constexpr FLOAT PairReach = 200.f;
	constexpr FLOAT FrontCosine = 0.25f;
	// The wall search: how far behind it looks and how far off the wall the spot is.
	constexpr FLOAT WallReach = 150.f;
	constexpr FLOAT WallStandOff = 60.f;
	// The two further yaws the wall search tries, about 110 and 250 degrees.
	constexpr INT WallTurnA = 20024;
	constexpr INT WallTurnB = 45510;
	// How far ahead of the feet the ledge natives look.
	constexpr FLOAT CoopLedgeReach = 140.f;

	// Rotations count 65536 units to a full turn, so 16384 is a quarter turn.
	FRotator CoopYaw(INT Yaw) { return FRotator(0, Yaw, 0); }
	// Local to world: Offset turned by Rotation.
	FVector CoopTurned(const FVector& Offset, const FRotator& Rotation) { return Offset.TransformVectorBy(GMath.IdentityCoords / Rotation); }

	UBOOL IsCoopHangKind(BYTE Kind) { return Kind == GEK_HandOverHand || Kind == GEK_ZipLine; }
}

void AECoopPlayerController::StaticConstructor()
{
	// Each entry's kind has to match the field's declared type, since the table describes the
	// fields by kind.
	const FGameMember Members[] = {
		{GAME_MEMBER(CoopLedgePoint), GMK_Vector}, {GAME_MEMBER(CoopVolume), GMK_Object}, {GAME_MEMBER(CoopFlags), GMK_Int},
		{GAME_MEMBER(SwingStrength), GMK_Float},
	};
	appRegisterGameMembers(GetClass(), Members, appGameMemberCount(Members));
}

// Walks the level's actors and returns the first other player controller that is not being
// deleted. A null asker, or one without a level, gets null.
AEPlayerController* appOtherPlayer(const AActor* Asker)
{
	ULevel* Level = Asker ? Asker->Level : nullptr;
	if (!Level) return nullptr;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		AEPlayerController* C = Cast<AEPlayerController>(Level->Actors(i));
		if (C && C != Asker && !C->IsPendingDelete()) return C;
	}
	return nullptr;
}

AEPlayerController* AECoopPlayerController::GetPartner() const { return appOtherPlayer(this); }

UBOOL AECoopPlayerController::IsOfferingCoopMove() const
{
	// The flag is read from the partner, not from this controller. A partner that is a player
	// controller of another class fails the cast and counts as offering nothing.
	const AECoopPlayerController* Mate = Cast<AECoopPlayerController>(GetPartner());
	return Mate && (Mate->CoopFlags & COOPF_OffersMove);
}

UBOOL AECoopPlayerController::eventPerformingCoopInteract(BYTE Move)
{
	// The struct is the event's parameter block, so its field order must follow the script
	// declaration. ReturnValue starts at 0, so an event that writes nothing back means no.
	struct { BYTE Move; UBOOL ReturnValue; } Parms{Move, 0};
	RaiseEvent(FName(TEXT("PerformingCoopInteract")), &Parms);
	return Parms.ReturnValue != 0;
}

// Asks the partner's script about the moves from 1 up to COOPMOVE_Count. If it accepts 2 and 3,
// bLast 0 stops at 2, while bLast 1 asks on and returns 3.
BYTE AECoopPlayerController::AskPartnerMoves(UBOOL bLast)
{
	AECoopPlayerController* Mate = Cast<AECoopPlayerController>(GetPartner());
	if (!Mate) return COOPMOVE_None;
	BYTE Found = COOPMOVE_None;
	for (BYTE Move = 1; Move <= COOPMOVE_Count; ++Move)
		if (Mate->eventPerformingCoopInteract(Move))
		{
			Found = Move;
			if (!bLast) break;
		}
	return Found;
}

BYTE AECoopPlayerController::GetOfferedCoopMove()
{
	if (!IsOfferingCoopMove()) return COOPMOVE_None;
	const BYTE Candidate = AskPartnerMoves(1);
	// With no accepted move Candidate is already COOPMOVE_None, so both outcomes of the test give
	// the same answer.
	return CanDoCoopMove(Candidate, 0) ? Candidate : static_cast<BYTE>(COOPMOVE_None);
}

FVector AECoopPlayerController::Local(FLOAT X, FLOAT Y, FLOAT Z) const
{
	// X runs forward and Z up from the pawn's centre. Pawn must be set; CanDoCoopMove,
	// FindCoopWallSpot and FindCoopLedge test it before they get here.
	return Pawn->Location + CoopTurned(FVector(X, Y, Z), Pawn->Rotation);
}

UBOOL AECoopPlayerController::FreeAt(const FVector& Point, const FVector& Extent) const
{
	return Pawn->PointCheck(Point, Extent, CoopTraceType, 0);
}

AActor* AECoopPlayerController::TraceLine(const FVector& From, const FVector& To, const FVector& Extent, FVector& HitLocation,
	FVector& HitNormal) const
{
	// Trace takes the end before the start, the reverse of this wrapper's own order.
	return Pawn->Trace(HitLocation, HitNormal, To, From, Extent, nullptr, CoopTraceType, 0);
}

UBOOL AECoopPlayerController::ClearLine(const FVector& From, const FVector& To, const FVector& Extent) const
{
	FVector HitLocation, HitNormal;
	return TraceLine(From, To, Extent, HitLocation, HitNormal) == nullptr;
}

UBOOL AECoopPlayerController::HeightCheck(FLOAT Crouched, FLOAT Standing) const
{
	const APawn* Mate = GetPartner() ? GetPartner()->Pawn : nullptr;
	if (!Mate) return 0;
	// The own pawn's stance picks the limit. A boost passes 25 and 50, so a crouched pawn may
	// differ by 25 units in height and a standing one by 50; a throw passes them the other way
	// round.
	return std::fabs(Pawn->Location.Z - Mate->Location.Z) <= (Pawn->IsCrouched() ? Crouched : Standing);
}

UBOOL AECoopPlayerController::BoostSpaceFree()
{
	const AECoopInteractVolume* V = CoopVolume;
	if (V && V->InteractKind == COOPVOL_Spot) return 1;
	// Sweeps a thin box from three radii ahead back to the pawn. With a radius of 34 the sweep
	// starts 102 units in front.
	return ClearLine(Local(3.f * Pawn->CollisionRadius, 0, 0), Pawn->Location, FVector(5, 5, 30));
}

UBOOL AECoopPlayerController::ThrowSpaceFree()
{
	// h is the height the pawn has now and H the standing one. The body box uses H, so a crouched
	// pawn still needs room for a standing partner.
	const FLOAT r = Pawn->CollisionRadius, h = Pawn->CollisionHeight, H = Pawn->StandHeight;
	const UBOOL K1 = CoopVolume && CoopVolume->InteractKind == COOPVOL_Open;
	// In an open volume a standing pawn outside this state passes with no further test. Crouched,
	// or in the state, it still goes through the shorter set of checks below.
	if (K1 && !Pawn->IsCrouched() && !IsInState(FName(TEXT("s_CoopTomoeP")))) return 1;
	const FVector Body(r, r, H);
	if (!FreeAt(Local(-600, 0, 0), Body)) return 0;
	if (!K1)
	{
		if (!ClearLine(Local(-600, 0, 0), Local(-500, 0, 0), Body)) return 0;
		if (!FreeAt(Pawn->Location, FVector(3.1f * r, 3.1f * r, H))) return 0;
	}
	if (!FreeAt(Local(2.2f * r, 0, 0), Body)) return 0;
	// About 45 degrees to either side of the facing, at 1.2 radii from the centre.
	for (INT Turn : {8191, -8193})
		if (!FreeAt(Pawn->Location + CoopYaw(Pawn->Rotation.Yaw + Turn).Vector() * (1.2f * r), Body)) return 0;
	if (!ClearLine(Local(2.2f * r, 0, 0), Local(-2.2f * r, 0, 0), FVector(r, r, 30))) return 0;
	// Raised by 35 units, the flight path to the spot 600 behind may pass over low obstacles.
	if (!ClearLine(Local(0, 0, 35), Local(-600, 0, 35), FVector(r, r, 35))) return 0;
	// The ground behind, where the partner lands.
	if (!K1 && ClearLine(Local(-530, 0, 0), Local(-530, 0, -25), FVector(0, 0, h))) return 0;
	// Here a hit is wanted. The extent h puts the lower end of the sweep at foot level, so ground
	// must lie within 25 units below the feet; a clear line means a drop, and the move fails.
	return !ClearLine(Local(-600, 0, 0), Local(-600, 0, -25), FVector(0, 0, h));
}

UBOOL AECoopPlayerController::LiftSpaceFree()
{
	const FLOAT r = Pawn->CollisionRadius, h = Pawn->CollisionHeight;
	const UBOOL V = CoopVolume && CoopVolume->InteractKind == COOPVOL_Spot;
	if (!V)
	{
		// Room is needed for one body above the pawn and for a slightly smaller one 145 units
		// behind it. The ground test ahead reaches h + 10 below the centre, so it accepts ground
		// down to 10 units under the feet.
		const FVector Slim(r - 1.f, r - 1.f, h - 20.f);
		if (!FreeAt(Local(0, 0, 2.f * h), FVector(r - 1.f, r - 1.f, h))) return 0;
		if (!FreeAt(Local(-145, 0, 0), Slim)) return 0;
		FVector HitLocation, HitNormal;
		AActor* Hit = TraceLine(Local(-145, 0, 0), Pawn->Location, Slim, HitLocation, HitNormal);
		// Another pawn may stand between the two spots, as the partner does; other hits block the
		// lift.
		if (Hit && !Hit->IsA(AEPawn::StaticClass())) return 0;
		// The ground ahead.
		if (ClearLine(Local(70, 0, 0), Local(70, 0, -(h + 10.f)), FVector(0, 0, 0))) return 0;
	}
	// BoostSpaceFree passes at once in a spot volume, so there a lift has no space test at all.
	return BoostSpaceFree();
}

UBOOL AECoopPlayerController::SelfCheck(BYTE Move)
{
	switch (Move)
	{
	case COOPMOVE_Boost: return BoostSpaceFree();
	case COOPMOVE_Throw: return ThrowSpaceFree();
	case COOPMOVE_Lift: return LiftSpaceFree();
	default: return 1;
	}
}

// With bSelfCheck the answer depends on the space around the own pawn and needs no partner.
// Without it, the pair must stand within PairReach on the ground plane and fit the move's facing
// and height rules.
UBOOL AECoopPlayerController::CanDoCoopMove(BYTE Move, UBOOL bSelfCheck)
{
	if (!Pawn) return 0;
	if (bSelfCheck) return SelfCheck(Move);
	AEPlayerController* Mate = GetPartner();
	APawn* MatePawn = Mate ? Mate->Pawn : nullptr;
	// A move takes two: with no partner in the level there is nothing to check against.
	if (!MatePawn) return 0;
	FVector D = Pawn->Location - MatePawn->Location;
	D.Z = 0.f;
	if (D.Size() > PairReach) return 0;
	// F is the cosine between the partner's facing and the direction from the partner to this
	// pawn: 1 is straight ahead of the partner, 0 beside it, -1 behind. The clamp takes off
	// rounding beyond that range.
	const FLOAT F = appClamp(D.SafeNormal() | MatePawn->Rotation.Vector(), -1.f, 1.f);
	// Behind the partner only the move from behind fits.
	if (F <= 0.f) return Move == COOPMOVE_Behind;
	// 0.25 is about 75 degrees off the partner's facing. Between 0 and 0.25 only the move from
	// behind goes on, and it must still pass the line test below.
	if (!(F > FrontCosine || Move == COOPMOVE_Behind)) return 0;
	switch (Move)
	{
	case COOPMOVE_Boost:
	case COOPMOVE_Lift: return HeightCheck(25.f, 50.f);
	case COOPMOVE_Throw:
	{
		AECoopPlayerController* CoopMate = Cast<AECoopPlayerController>(Mate);
		// The partner is asked with bSelfCheck 1, which tests its own surroundings and returns.
		// Asking with 0 would make the two controllers call each other without end.
		return CoopMate && CoopMate->CanDoCoopMove(COOPMOVE_Throw, 1) && HeightCheck(50.f, 25.f);
	}
	case COOPMOVE_Behind:
		return ClearLine(MatePawn->Location, Pawn->Location, FVector(Pawn->CollisionRadius, Pawn->CollisionRadius, Pawn->CollisionHeight));
	default: return 1;
	}
}

// Traces a thin line for a wall and puts the spot WallStandOff in front of the hit. On a miss it
// returns 0 and leaves both outputs untouched, which FindCoopWallSpot relies on for its fallback
// values.
UBOOL AECoopPlayerController::WallAlong(const FVector& Base, const FVector& Probe, FVector& OutLocation, FRotator& OutRotation) const
{
	FVector HitLocation, HitNormal;
	if (!TraceLine(Base, Probe, FVector(0, 0, 0), HitLocation, HitNormal)) return 0;
	if (CoopVolume)
	{
		// The wall gives only the position here; the direction comes from the volume, so an uneven
		// surface cannot turn the players.
		OutRotation = CoopVolume->Rotation;
		OutLocation = HitLocation + OutRotation.Vector() * WallStandOff;
	}
	else
	{
		OutLocation = HitLocation + HitNormal.SafeNormal() * WallStandOff;
		OutRotation = HitNormal.Rotation();
	}
	return 1;
}

void AECoopPlayerController::FindCoopWallSpot(FVector& OutLocation, FRotator& OutRotation, UBOOL bStay)
{
	if (!Pawn) return;
	FVector Base = Pawn->Location;
	FVector Probe = Local(-WallReach, 0, 0);
	if (CoopVolume && CoopVolume->InteractKind == COOPVOL_Spot)
	{
		// The spot takes the volume's X and Y but keeps the pawn's height, so the trace runs level
		// with the pawn.
		Base = FVector(CoopVolume->Location.X, CoopVolume->Location.Y, Pawn->Location.Z);
		Probe = Base - CoopVolume->Rotation.Vector() * WallReach;
	}
	if (WallAlong(Base, Probe, OutLocation, OutRotation)) return;
	if (CoopVolume)
	{
		OutLocation = Base;
		OutRotation = CoopVolume->Rotation;
		return;
	}
	// The pawn's own place is stored before the further tries. If both miss, it stays as the
	// answer.
	OutLocation = Pawn->Location;
	OutRotation = Pawn->Rotation;
	if (bStay) return;
	for (INT Turn : {WallTurnA, WallTurnB})
	{
		// No volume is set at this point, so Base is still the pawn's location and the direction
		// comes from the wall hit.
		const FVector Behind = Pawn->Location - CoopYaw(Pawn->Rotation.Yaw + Turn).Vector() * WallReach;
		if (WallAlong(Base, Behind, OutLocation, OutRotation)) return;
	}
}

INT AECoopPlayerController::ChooseCoopMove()
{
	// A move the partner's script already performs wins over the choice from geometry, the lowest
	// number first.
	if (const BYTE Performed = AskPartnerMoves(0)) return Performed;
	if (!Pawn) return COOPMOVE_None;
	if (!Pawn->IsCrouched()) return COOPMOVE_Throw;
	const FLOAT r = Pawn->CollisionRadius, h = Pawn->CollisionHeight;
	FVector S;
	FRotator Q;
	// With Pawn set, each path through this call fills S and Q.
	FindCoopWallSpot(S, Q, 0);
	// The search box is centred 400 units above the feet at the wall spot. With a radius of 34 it
	// reaches 74 units to each side.
	const FVector Centre(S.X, S.Y, S.Z + 400.f - h);
	const FVector Half(r + 40.f, r + 40.f, r + 40.f);
	const FLOAT Feet = Pawn->Location.Z - h;
	const FVector WallAxis = Q.Vector();
	UBOOL bFound = 0;
	if (Level)
		for (FCollisionElement* E : Level->QueryGeometryTree(Centre - Half, Centre + Half))
		{
			FVector Near, Direction;
			if (!E || E->IsFlagged40() || !E->GetClosestPoint(Pawn->Location, Near, Direction)) continue;
			const FLOAT Above = Near.Z - Feet;
			// The hold must be 350 to 450 units above the feet and within 400 of the pawn's
			// centre. For a crouched height of 56, a hold 400 above the feet is 344 above the
			// centre, which leaves about 204 units sideways.
			if (Above < 350.f || Above > 450.f || (Near - Pawn->Location).Size() > 400.f) continue;
			const BYTE Kind = E->GetKind();
			// Hanging holds count from any side. A ledge must not lie on the side WallAxis points
			// to, and its direction must be within about 6 degrees of square to that axis.
			if (IsCoopHangKind(Kind)) bFound = 1;
			else if (Kind == GEK_LedgeGrab && ((Near - Pawn->Location).SafeNormal() | WallAxis) <= 0.f &&
				std::fabs(Direction.SafeNormal() | WallAxis) <= 0.1f)
				bFound = 1;
		}
	const UBOOL V = CoopVolume && CoopVolume->InteractKind == COOPVOL_Spot;
	// A boost needs ground within 20 units under the feet at the wall spot, or a spot volume that
	// vouches for it.
	if (bFound) return (!ClearLine(S, S - FVector(0, 0, 20), FVector(0, 0, h)) || V) ? COOPMOVE_Boost : COOPMOVE_None;
	return (V || CanDoCoopMove(COOPMOVE_Lift, 1)) ? COOPMOVE_Lift : COOPMOVE_None;
}

FVector AECoopPlayerController::GetCoopApproachSpot()
{
	AEPlayerController* Mate = GetPartner();
	APawn* MatePawn = Mate ? Mate->Pawn : nullptr;
	if (!Pawn) return FVector(0, 0, 0);
	if (!MatePawn) return Pawn->Location;
	// Slightly more than two radii keeps the cylinders apart: 69.7 units between centres where 68
	// would touch.
	const FLOAT c = 2.05f * Pawn->CollisionRadius;
	const FVector X = Pawn->Rotation.Vector();
	const FVector Y = CoopYaw(Pawn->Rotation.Yaw + 16384).Vector();
	// The order matters, because Preferred and the fallback list below refer to these entries by
	// index.
	const FVector Offsets[4] = {X * c, Y * -c, Y * c, X * -c};
	UBOOL Usable[4] = {};
	FVector Points[4];
	for (INT i = 0; i < 4; ++i)
	{
		Points[i] = MatePawn->Location + CoopTurned(Offsets[i], MatePawn->Rotation);
		Usable[i] = MatePawn->PointCheck(Points[i], FVector(MatePawn->CollisionRadius, MatePawn->CollisionRadius, MatePawn->CollisionHeight),
			CoopTraceType, 0);
	}
	const FVector MateX = Mate->Rotation.Vector();
	const FLOAT G = X | MateX;
	// 0.7 is about 45 degrees. Opposed facings take entry 0, like facings entry 3, and in between
	// the sign of the cross product picks a side: X (1,0) with MateX (0,1) gives -1, so entry 1.
	const INT Preferred = G < -0.7f ? 0 : (G > 0.7f ? 3 : ((X.Y * MateX.X - MateX.Y * X.X) < 0.f ? 1 : 2));
	FVector Result = MatePawn->Location;
	// The preferred point is tried first, then the rest from 3 down to 0. If none is free and in a
	// clear line, Result stays at the partner's location.
	for (INT i : {Preferred, 3, 2, 1, 0})
	{
		if (!Usable[i]) continue;
		FVector HitLocation, HitNormal;
		if (TraceLine(Pawn->Location, Points[i], FVector(0, 0, 0), HitLocation, HitNormal)) continue;
		if (!Offsets[i].IsZero()) Result = Points[i];
		break;
	}
	// The goal is kept at the pawn's own height, whatever the partner's is.
	Result.Z = Pawn->Location.Z;
	return Result;
}

void AECoopPlayerController::FindCoopLedge(UBOOL bMiddle)
{
	if (!Pawn) return;
	// The search starts at foot level, CoopLedgeReach ahead, and passes CoopLedgePoint to receive
	// the point.
	FindLedgeBelow(Local(CoopLedgeReach, 0, -Pawn->CollisionHeight), Pawn->MoveTargetRotation, CoopLedgePoint, bMiddle);
}

// --- Script natives --------------------------------------------------------------------------

static void intAECoopPlayerControllerexecGetCoopApproachSpot(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// The value is not used but must be read, or the script stream would be out of step at
	// P_FINISH.
	P_GET(INT, Unused)
	P_FINISH
	(void)Unused;
	AECoopPlayerController* C = Cast<AECoopPlayerController>(Self);
	P_RESULT(FVector, C ? C->GetCoopApproachSpot() : FVector(0, 0, 0))
}
// The number is the native index that script calls carry, so it must agree with the script
// declaration.
IMPLEMENT_NATIVE_FUNCTION(intAECoopPlayerControllerexecGetCoopApproachSpot, 1200)

static void intAECoopPlayerControllerexecCanDoCoopMove(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(BYTE, Move)
	P_GET(UBOOL, bSelfCheck)
	P_FINISH
	AECoopPlayerController* C = Cast<AECoopPlayerController>(Self);
	P_RESULT(UBOOL, C ? C->CanDoCoopMove(Move, bSelfCheck) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAECoopPlayerControllerexecCanDoCoopMove, 2502)

static void intAECoopPlayerControllerexecChooseCoopMove(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AECoopPlayerController* C = Cast<AECoopPlayerController>(Self);
	P_RESULT(INT, C ? C->ChooseCoopMove() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAECoopPlayerControllerexecChooseCoopMove, 2503)

static void intAECoopPlayerControllerexecFindCoopWallSpot(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The two references give access to the caller's own script variables, so the results land
	// there directly.
	P_GET_REF(FVector, OutLocation)
	P_GET_REF(FRotator, OutRotation)
	P_GET(UBOOL, bStay)
	P_FINISH
	if (AECoopPlayerController* C = Cast<AECoopPlayerController>(Self)) C->FindCoopWallSpot(OutLocation, OutRotation, bStay);
}
IMPLEMENT_NATIVE_FUNCTION(intAECoopPlayerControllerexecFindCoopWallSpot, 2530)

static void intAECoopPlayerControllerexecFindCoopLedge(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AECoopPlayerController* C = Cast<AECoopPlayerController>(Self)) C->FindCoopLedge(0);
}
IMPLEMENT_NATIVE_FUNCTION(intAECoopPlayerControllerexecFindCoopLedge, 2504)

static void intAECoopPlayerControllerexecFindLedgeFrom(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Start point and facing come from script, and the result goes to the caller's variable
	// instead of CoopLedgePoint.
	P_GET(FVector, Point)
	P_GET(FRotator, Facing)
	P_GET_REF(FVector, OutPoint)
	P_FINISH
	if (AECoopPlayerController* C = Cast<AECoopPlayerController>(Self)) C->FindLedgeBelow(Point, Facing, OutPoint, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAECoopPlayerControllerexecFindLedgeFrom, 2507)

static void intAECoopPlayerControllerexecFindCoopLedgeEdge(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AECoopPlayerController* C = Cast<AECoopPlayerController>(Self)) C->FindCoopLedge(1);
}
IMPLEMENT_NATIVE_FUNCTION(intAECoopPlayerControllerexecFindCoopLedgeEdge, 2509)
