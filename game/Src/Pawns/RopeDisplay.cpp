/*
 * Works out the points of a controller's rope for one step and hands them to its rope actor.
 * appStepRope picks one placing by mode and type: a released rope settles from its present points,
 * the player's own rope runs from its actor to the body, and a shared rope runs between the two
 * pawns, placed differently for the holder and for the one held. Each placing fills a local array
 * and returns whether to write it, so a zero leaves the rope as it was. The holder's swing and
 * anchor persist in the controller between steps.
 */
#include "game/Pawns/RopeDisplay.h"

#include "core/Math/MathFunctions.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/RopeActor.h"
#include "game/Pawns/ECoopPlayerController.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Rules/TesseraLevelGameplay.h"

#include <cmath>

namespace
{
	// Shared by every controller's rope, so two shared ropes advance it twice a frame.
	FLOAT GRopeSwingPhase = 0.f;

	// The square root of 2: points one unit apart on two axes still count as together.
	constexpr FLOAT RopeSettled = 1.41421356f;
	constexpr FLOAT RopeSettledSideways = 1.5f;
	constexpr FLOAT SettleDrawIn = 300.f, SettleAcross = 150.f, SettleFollow = 600.f, SettleHang = 225.f;
	constexpr FLOAT SwingReach = 500.f, SwingRate = 0.5f, SwingSway = 10.f, SwingLedgeShift = 2.f, SwingClimbed = 25.f;
	constexpr FLOAT LedgeAhead = 140.f;
	constexpr FLOAT RopeFullTurn = 6.28318531f;
	constexpr INT RopeQuarterTurn = 16383;
	// Where the rope leaves the player's own rope actor: over the hand and where it drops off.
	const FVector OwnRopeTop(7.f, 0.f, 23.f), OwnRopeDrop(83.f, -4.f, -37.f);
	const FVector FingerHold(2.f, 0.f, 3.f), ToeHold(0.f, 3.f, 3.f);

	FName FingerBone() { return FName(TEXT("B R Finger1")); }
	FName PelvisBone() { return FName(TEXT("B Pelvis")); }
	FName SpineBone() { return FName(TEXT("B Spine1")); }
	FName ToeBone() { return FName(TEXT("B L Toe0")); }
	FName RifleTag() { return FName(TEXT("tagRifle")); }
	FName RifleDrawTag() { return FName(TEXT("tagRifleDraw")); }
	FName RappellingState() { return FName(TEXT("s_Rappelling")); }

	// Offset in the world frame of the pawn's bone; the pawn's location without the bone.
	FVector BonePoint(AEPawn* P, FName Name, const FVector& Offset)
	{
		USkeletalMeshInstance* Instance = P->GetSkelInstance();
		const INT Index = Instance ? Instance->FindBone(Name) : -1;
		if (Index < 0) return P->Location;
		const FCoords F = Instance->GetBoneCoords(Index, 0);
		return F.Origin + F.XAxis * Offset.X + F.YAxis * Offset.Y + F.ZAxis * Offset.Z;
	}
	FVector RopeBoneAt(AEPawn* P, FName Name) { return BonePoint(P, Name, FVector(0.f, 0.f, 0.f)); }

	// The Z of the unit direction, so it compares steepness and not height: 1 is straight up, 0
	// level, and a step of (3, 0, -4) gives -0.8.
	FLOAT RopeRise(const FVector& From, const FVector& To) { return (To - From).SafeNormal().Z; }
	FLOAT RopeAcross(const FVector& A, const FVector& B) { return FVector(A.X - B.X, A.Y - B.Y, 0.f).Size(); }
	void StepAcross(FVector& Point, const FVector& Goal, FLOAT Rate, FLOAT Dt)
	{
		Point.X = appStepToward(Point.X, Goal.X, Rate, Dt);
		Point.Y = appStepToward(Point.Y, Goal.Y, Rate, Dt);
	}
	void StepEach(FVector& Point, const FVector& Goal, FLOAT Rate, FLOAT Dt)
	{
		StepAcross(Point, Goal, Rate, Dt);
		Point.Z = appStepToward(Point.Z, Goal.Z, Rate, Dt);
	}
	FLOAT RopeTargetHeight(const AActor* Target) { return Target ? Target->CollisionHeight : 0.f; }

	UBOOL LevelKeepsRope(AEPlayerController* C) { return appTesseraLevelGameplay().LevelKeepsRope(C->LevelInfo); }

	// Mode 0: the rope settles under its drop point; true when the points are to be written.
	UBOOL LetGo(AEPlayerController* C, AERopeActor* Rope, FVector* P, FLOAT Dt)
	{
		if (C->RopeType > ROPETYPE_HeldByPartner) return 0;
		// Settling goes on from the points the rope actor holds, so its progress lives there; one
		// unreadable point gives up the whole step.
		for (INT i = 0; i < RopePointCount; ++i)
			if (!Rope->GetWorldRopePoint(i, P[i])) return 0;
		const UBOOL bKeep = LevelKeepsRope(C);
		const UBOOL bForced = (C->ActionFlags & RopeActionForced) || bKeep;
		if (bForced)
		{
			// A forced rope is done when its far end has come up to P[0]. The controller then
			// drops it, unless it is rappelling or the level keeps the rope.
			if ((P[4] - P[0]).Size() <= RopeSettled)
			{
				if (!C->IsInState(RappellingState()) && !bKeep) C->Rope = nullptr;
				return 0;
			}
			// P[2] is drawn in only when P[3] is less than one unit below it or higher. With P[2]
			// at height 100, a P[3] at 99.5 starts the pull, while one at 90 first moves across to
			// hang under P[2].
			if (P[3].Z + 1.f > P[2].Z) P[2] = appStepTowardVector(P[2], P[0], SettleDrawIn, Dt);
			else StepAcross(P[3], P[2], SettleAcross, Dt);
			// P[3] follows the P[2] just moved and P[4] the P[3] just moved, so the order carries
			// the pull down the rope within one step.
			P[3] = appStepTowardVector(P[3], P[2], SettleDrawIn, Dt);
			P[4] = appStepTowardVector(P[4], P[3], SettleFollow, Dt);
			if (C->RopeType != ROPETYPE_Own) P[1] = appStepTowardVector(P[1], P[0], SettleFollow, Dt);
			return 1;
		}
		if (RopeAcross(P[3], P[2]) <= RopeSettledSideways && RopeAcross(P[4], P[2]) <= RopeSettledSideways)
		{
			if (!C->IsInState(RappellingState())) C->Rope = nullptr;
			return 0;
		}
		FVector Facing = Rope->Rotation.Vector();
		Facing.Z = 0.f;
		// The goal lies at most one unit from P[2], inside the 1.5 tested above, so points that
		// reach it count as settled. Only X and Y move; the heights stay.
		const FVector Goal = P[2] + Facing;
		StepAcross(P[3], Goal, SettleHang, Dt);
		StepAcross(P[4], Goal, SettleHang, Dt);
		return 1;
	}

	UBOOL PlaceOwn(AEPlayerController* C, AEPawn* Me, AERopeActor* Rope, FVector* P)
	{
		P[0] = P[1] = Rope->LocalToWorld(OwnRopeTop);
		P[2] = Rope->LocalToWorld(OwnRopeDrop);
		P[3] = BonePoint(Me, FingerBone(), FingerHold);
		P[4] = RopeBoneAt(Me, PelvisBone());
		if (C->RopeMode == ROPEMODE_HangStraight) P[3] = P[4];
		// The rope hangs straight from the hand once the hand rises above the drop.
		if (RopeRise(P[0], P[3]) > RopeRise(P[0], P[2])) P[2] = P[0];
		return 1;
	}

	UBOOL PlaceHeld(AEPlayerController* C, AEPawn* Me, AEPawn* Mate, FVector* P, FLOAT Dt)
	{
		P[0] = RopeBoneAt(Me, RifleTag());
		P[1] = RopeBoneAt(Me, RifleDrawTag());
		// The search for the ledge begins 140 units ahead of the pawn at the height of its feet.
		const FVector Ahead = Me->LocalToWorld(FVector(LedgeAhead, 0.f, -Me->CollisionHeight));
		C->FindLedgeBelow(Ahead, Me->Rotation, P[2], 0);
		const FVector Hand = BonePoint(Mate, FingerBone(), FingerHold);
		// The swing and pull-in modes set both points themselves in the switch below.
		if (C->RopeMode < ROPEMODE_Swing)
		{
			P[3] = Hand;
			P[4] = RopeBoneAt(Mate, PelvisBone());
		}
		GRopeSwingPhase += SwingRate * Dt;
		// At a rate of 0.5 a full turn takes about 12.6 seconds for one rope. The wrap goes back
		// to zero and drops the small overshoot.
		if (GRopeSwingPhase >= RopeFullTurn) GRopeSwingPhase = 0.f;
		const FVector Fw = Me->Rotation.Vector();
		switch (C->RopeMode)
		{
		case ROPEMODE_HangStraight:
			P[3] = P[4];
			// Hand is used because P[3] has just been overwritten with the pelvis point.
			if (RopeRise(P[0], Hand) > RopeRise(P[0], P[2])) P[2] = P[0];
			break;
		case ROPEMODE_Taut: P[2] = P[3]; break;
		case ROPEMODE_Swing:
			// The flag is cleared on use, so the anchor is taken once and then stays put, while
			// P[2] is looked for again each step.
			if (C->RopeFlags & ROPEF_NewAnchor)
			{
				C->RopeFlags &= ~static_cast<DWORD>(ROPEF_NewAnchor);
				// With level facing, a ledge at height 200 and a target of collision height 40 put
				// the anchor at 160, two units out; without a target it stays at 200.
				C->RopeAnchor = P[2] + Fw * 2.f - FVector(0.f, 0.f, RopeTargetHeight(C->RopeTarget));
				C->RopeSwing = P[0];
				P[3] = P[4] = P[0];
			}
			else
			{
				const FVector Side = FRotator(Me->Rotation.Pitch, Me->Rotation.Yaw + RopeQuarterTurn, Me->Rotation.Roll).Vector();
				StepEach(C->RopeSwing, C->RopeAnchor, SwingReach, Dt);
				// The sway is added to the stored point, so the next step toward the anchor starts
				// from the swayed place.
				C->RopeSwing += Side * (SwingSway * std::sin(GRopeSwingPhase));
				P[3] = P[4] = C->RopeSwing;
				P[2] += Side * SwingLedgeShift + FVector(0.f, 0.f, SwingLedgeShift);
				// While the end is still more than 25 above the anchor, the rope starts at the
				// pelvis and its former start becomes the second point; P[1] must be copied before
				// P[0] changes.
				if (C->RopeSwing.Z > C->RopeAnchor.Z + SwingClimbed)
				{
					P[1] = P[0];
					P[0] = RopeBoneAt(Me, PelvisBone());
				}
				// The bend at the ledge is kept from dropping below the rope's end.
				if (P[2].Z < P[3].Z) P[2].Z = P[3].Z;
			}
			break;
		case ROPEMODE_PullIn:
			// With the target gone the points are left alone, and the next step settles the rope
			// from them as a released one.
			if (!C->RopeTarget)
			{
				C->RopeMode = ROPEMODE_LetGo;
				return 0;
			}
			if (C->RopeFlags & ROPEF_NewAnchor)
			{
				C->RopeFlags &= ~static_cast<DWORD>(ROPEF_NewAnchor);
				// The reverse of the swing: the end starts at the hanging place below the ledge
				// and is drawn up to the ledge point.
				C->RopeSwing = P[2] + Fw * 2.f - FVector(0.f, 0.f, RopeTargetHeight(C->RopeTarget));
				C->RopeAnchor = P[2];
			}
			else
			{
				StepEach(C->RopeSwing, C->RopeAnchor, SwingReach, Dt);
				// The mode changes here, but this step's points are still written; settling begins
				// with the next call.
				if ((C->RopeSwing - P[2]).Size() <= RopeSettled) C->RopeMode = ROPEMODE_LetGo;
			}
			P[3] = P[4] = C->RopeSwing;
			break;
		default: break;
		}
		return 1;
	}

	UBOOL PlaceHeldThere(AEPawn* Me, AEPawn* Mate, AEPlayerController* MateController, FVector* P)
	{
		AECoopPlayerController* CoopMate = Cast<AECoopPlayerController>(MateController);
		if (!CoopMate) return 0;
		P[0] = RopeBoneAt(Mate, SpineBone());
		P[1] = RopeBoneAt(Mate, RifleTag());
		// The bend is the partner's stored ledge point; no ledge search is made on this side.
		P[2] = CoopMate->CoopLedgePoint;
		P[4] = RopeBoneAt(Me, PelvisBone());
		P[3] = BonePoint(Me, ToeBone(), ToeHold);
		return 1;
	}
}

FLOAT appRopeSwingPhase() { return GRopeSwingPhase; }
// The value is taken unclamped; one of a full turn or more goes back to zero at the next
// shared-rope step of the holder.
void appSetRopeSwingPhase(FLOAT Phase) { GRopeSwingPhase = Phase; }

void appStepRope(AEPlayerController* C, FLOAT Dt)
{
	AERopeActor* Rope = C ? Cast<AERopeActor>(C->Rope) : nullptr;
	AEPawn* Me = C ? Cast<AEPawn>(C->Pawn) : nullptr;
	// Script sets the mode: one it does not know shows nothing new.
	if (!Rope || !Me || C->RopeMode < ROPEMODE_LetGo || C->RopeMode > ROPEMODE_PullIn) return;
	FVector P[RopePointCount];
	UBOOL bWrite = 0;
	// Tested before the rope's type, so a released rope settles without needing the partner.
	if (C->RopeMode == ROPEMODE_LetGo)
		bWrite = LetGo(C, Rope, P, Dt);
	else if (C->RopeType == ROPETYPE_Own)
		bWrite = PlaceOwn(C, Me, Rope, P);
	else if (C->RopeType <= ROPETYPE_HeldByPartner)
	{
		AEPlayerController* MateController = appOtherPlayer(C);
		AEPawn* Mate = MateController ? Cast<AEPawn>(MateController->Pawn) : nullptr;
		// Without the partner the rope keeps its last points.
		if (!Mate) return;
		bWrite = C->RopeType == ROPETYPE_HeldByMe ? PlaceHeld(C, Me, Mate, P, Dt) : PlaceHeldThere(Me, Mate, MateController, P);
	}
	if (bWrite) Rope->SetRopePoints(P, RopePointCount);
}
