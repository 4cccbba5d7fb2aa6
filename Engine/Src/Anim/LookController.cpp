// The look and aim controller: this frame's request marks the bones to turn
// and moves the look angles toward what the pawn looks or aims at, at a
// limited speed, or lets them return to zero.
#include "engine/Anim/SkeletalMeshInstance.h"

#include "core/Math/MathFunctions.h"

#include <cmath>
#include <initializer_list>

namespace
{
	constexpr DWORD LimbMarks = LIMBMARK_FootA | LIMBMARK_FootB | LIMBMARK_Hips | LIMBMARK_Hand;

	FLOAT Clamp(FLOAT V, FLOAT Lo, FLOAT Hi) { return V < Lo ? Lo : V > Hi ? Hi : V; }

	// Toward zero by at most Step, never past it.
	FLOAT TowardZero(FLOAT V, FLOAT Step)
	{
		// With a Step of 0.02, 0.05 goes to 0.03 and 0.01 goes to 0.
		if (V > 0.f) return V > Step ? V - Step : 0.f;
		if (V < 0.f) return -V > Step ? V + Step : 0.f;
		return V;
	}

	FLOAT TowardGoal(FLOAT V, FLOAT Goal, FLOAT Step) { return V + Clamp(Goal - V, -Step, Step); }

	FVector Flat(const FVector& V) { return FVector(V.X, V.Y, 0.f).SafeNormal(); }

	// The speeds of a pair so that both reach their goals together.
	void PairSpeeds(FLOAT A, FLOAT B, FLOAT Speed, FLOAT& SpeedA, FLOAT& SpeedB)
	{
		// The side with less to go is slowed: for 0.4 and 0.1 at speed 1, B gets 0.25 and both
		// take 0.4 seconds. A side already at zero needs no matching and would break the division.
		SpeedA = SpeedB = Speed;
		if (A == 0.f || B == 0.f) return;
		const FLOAT Ratio = std::fabs(A / B);
		if (Ratio > 1.f) SpeedB = Speed / Ratio;
		else SpeedA = Speed * Ratio;
	}
}

void USkeletalMeshInstance::SetLookTarget(INT Mode, const FVector& Target, const FVector& Facing, FLOAT YawMin, FLOAT YawMax, FLOAT PitchMin,
	FLOAT PitchMax)
{
	// Limb marks set earlier are carried over. With any limb mark the request joins the present
	// LookMode; without one it replaces it.
	DWORD Request = static_cast<DWORD>(Mode) | (LookMode & LimbMarks);
	LookMode = (Request & LimbMarks) ? (LookMode | Request) : Request;
	// The mode is already recorded here; without a pose only the bone marks, target and limits are
	// skipped.
	if (BoneFlags.Num() == 0) return;
	USkeletalMesh* SkelMesh = GetSkeletalMesh();
	if (!SkelMesh) return;
	// The special bones come with the mesh: one it lacks (-1) or one past the pose is not marked.
	const auto Mark = [this](INT Bone) {
		if (Bone >= 0 && Bone < BoneFlags.Num()) BoneFlags(Bone) |= 1;
	};
	UBOOL bMarked = 1;
	if (Mode & LOOK_AimE)
	{
		Mark(SkelMesh->TurnBoneD);
		Mark(SkelMesh->TurnBoneC);
	}
	else if (Mode & (LOOK_AimB | LOOK_Side | LOOK_ResetD))
	{
		Mark(SkelMesh->TurnBoneC);
		Mark(SkelMesh->FixedBoneA);
		Mark(SkelMesh->FixedBoneB);
	}
	else if (Mode & (LOOK_PitchHalf | LOOK_AimA))
	{
		Mark(SkelMesh->TurnBoneA);
		Mark(SkelMesh->TurnBoneB);
	}
	else
		bMarked = 0;
	// A request that names no look or aim keeps the earlier target and limits.
	if (bMarked)
	{
		LookTarget = Target;
		LookFacing = Facing;
		LookYawMin = appDegToRad(YawMin);
		LookYawMax = appDegToRad(YawMax);
		LookPitchMin = appDegToRad(PitchMin);
		LookPitchMax = appDegToRad(PitchMax);
	}
	// Tests LookMode and not Mode, so limbs requested by earlier calls are marked as well.
	if (LookMode & LIMBMARK_FootA) Mark(SkelMesh->FootChainA[3]);
	if (LookMode & LIMBMARK_FootB) Mark(SkelMesh->FootChainB[3]);
	if (LookMode & LIMBMARK_Hips) Mark(SkelMesh->HipsChain[2]);
	if (LookMode & LIMBMARK_Hand) Mark(SkelMesh->HandChain[2]);
}

void USkeletalMeshInstance::DecayLookAngle(FLOAT& Value)
{
	Value = TowardZero(Value, LookReturnSpeed * LastDelta);
}

void USkeletalMeshInstance::DecayLookPair(FLOAT& A, FLOAT& B)
{
	FLOAT SpeedA, SpeedB;
	PairSpeeds(A, B, LookReturnSpeed, SpeedA, SpeedB);
	A = TowardZero(A, SpeedA * LastDelta);
	B = TowardZero(B, SpeedB * LastDelta);
}

void USkeletalMeshInstance::AimLookPitch(FLOAT Factor, FLOAT& Value)
{
	// Reads LookTarget as a unit direction, whose Z is the sine of the pitch: 0.5 is 30 degrees,
	// or 27 at a Factor of 0.9. The clamp keeps rounding beyond 1 from making asin return no
	// number.
	const FLOAT Wanted = Factor * std::asin(Clamp(LookTarget.Z, -1.f, 1.f));
	const FLOAT Step = LookTurnSpeed * LastDelta;
	Value = Clamp(TowardGoal(Value, Wanted, Step), Factor * LookPitchMin, Factor * LookPitchMax);
}

void USkeletalMeshInstance::AimLookPair(FLOAT Factor, FLOAT& Yaw, FLOAT& Pitch)
{
	const FLOAT WantPitch = std::asin(Clamp(LookTarget.Z, -1.f, 1.f));
	const FVector T = Flat(LookTarget), F = Flat(LookFacing);
	FLOAT WantYaw = std::acos(Clamp(T | F, -1.f, 1.f));
	// acos gives no sign, so the cross product's Z supplies it: facing (1, 0) with the target at
	// (0, 1) wants a yaw of -90 degrees.
	if (T.Y * F.X - F.Y * T.X > 0.f) WantYaw = -WantYaw;
	// The speeds are matched on what is left to turn, not on the angles themselves.
	const FLOAT DYaw = Factor * WantYaw - Yaw, DPitch = Factor * WantPitch - Pitch;
	FLOAT SpeedYaw, SpeedPitch;
	PairSpeeds(DYaw, DPitch, LookTurnSpeed, SpeedYaw, SpeedPitch);
	// The limits come after the step, so an angle outside new limits is brought in at once,
	// whatever the speed.
	Yaw = Clamp(Yaw + Clamp(DYaw, -SpeedYaw * LastDelta, SpeedYaw * LastDelta), Factor * LookYawMin, Factor * LookYawMax);
	Pitch = Clamp(Pitch + Clamp(DPitch, -SpeedPitch * LastDelta, SpeedPitch * LastDelta), Factor * LookPitchMin, Factor * LookPitchMax);
}

void USkeletalMeshInstance::UpdateLook()
{
	const auto Decay = [this](std::initializer_list<FLookPair*> Pairs) {
		for (FLookPair* P : Pairs) DecayLookPair(P->First, P->Second);
	};
	const DWORD Mode = LookMode;
	// The request is used up here: unless SetLookTarget is called again before the next update,
	// the angles start back to zero.
	LookMode = 0;
	// Only limb marks count as no request: every angle returns.
	switch ((Mode & ~LimbMarks) == 0 ? 0u : Mode)
	{
	case 0:
		Decay({ &TurnPairB });
		DecayLookAngle(TurnHalf);
		Decay({ &TurnPairC, &TurnPairD, &TurnPairE, &TurnPairA });
		return;
	case LOOK_AimB:
		AimLookPair(0.7f, TurnPairB.First, TurnPairB.Second);
		DecayLookAngle(TurnHalf);
		Decay({ &TurnPairC, &TurnPairD, &TurnPairE, &TurnPairA });
		return;
	case LOOK_PitchHalf:
		Decay({ &TurnPairB });
		AimLookPitch(0.9f, TurnHalf);
		Decay({ &TurnPairC, &TurnPairD, &TurnPairE, &TurnPairA });
		return;
	case LOOK_Side:
		Decay({ &TurnPairB, &TurnPairD });
		DecayLookAngle(TurnHalf);
		LeanToSide();
		Decay({ &TurnPairE, &TurnPairA });
		return;
	case LOOK_ResetD:
		Decay({ &TurnPairB });
		DecayLookAngle(TurnHalf);
		Decay({ &TurnPairC });
		// Replaced at once, where the other pairs return at the limited speed.
		TurnPairD = FLookPair();
		Decay({ &TurnPairE, &TurnPairA });
		return;
	case LOOK_AimE:
		Decay({ &TurnPairB });
		DecayLookAngle(TurnHalf);
		Decay({ &TurnPairC, &TurnPairD });
		AimLookPair(0.9f, TurnPairE.First, TurnPairE.Second);
		Decay({ &TurnPairA });
		return;
	case LOOK_AimA:
		Decay({ &TurnPairB });
		DecayLookAngle(TurnHalf);
		Decay({ &TurnPairC, &TurnPairD, &TurnPairE });
		AimLookPair(0.85f, TurnPairA.First, TurnPairA.Second);
		return;
	default:
		// A request outside the table holds every angle where it is for this frame.
		return;
	}
}

// Picks the side of the facing the target lies on. For facing (1, 0) and target (0, 1), Side
// becomes (0, 1), the goal is LookPitchMax and the angle from that side is 0.
void USkeletalMeshInstance::LeanToSide()
{
	const FLOAT Step = LookTurnSpeed * LastDelta;
	const FVector T = Flat(LookTarget);
	const FVector& F = LookFacing;
	FVector Side(F.Y, -F.X, 0.f);
	FLOAT Goal = LookPitchMin;
	if (!(T.X * F.Y - T.Y * F.X > 0.f))
	{
		Side = -Side;
		Goal = LookPitchMax;
	}
	// The lean heads for the full limit of its side, however far the target is to that side.
	TurnPairC.First = Clamp(TowardGoal(TurnPairC.First, Goal, Step), LookPitchMin, LookPitchMax);
	const FVector N = Side.SafeNormal();
	FLOAT Angle = std::acos(Clamp(N | T, -1.f, 1.f));
	if ((N ^ T).Z > 0.f) Angle = -Angle;
	TurnPairC.Second = Clamp(TowardGoal(TurnPairC.Second, Angle, Step), LookYawMin, LookYawMax);
}

// Turns the three axes by the same angle and leaves the origin, so the bone pivots in place. Other
// bones' frames are not touched, children included.
void USkeletalMeshInstance::TurnBoneAbout(INT Bone, const FVector& Axis, FLOAT Angle)
{
	if (Bone < 0 || Bone >= BoneFrames.Num()) return;
	FCoords& F = BoneFrames(Bone);
	F.XAxis = F.XAxis.RotateAroundAxis(-Angle, Axis);
	F.YAxis = F.YAxis.RotateAroundAxis(-Angle, Axis);
	F.ZAxis = F.ZAxis.RotateAroundAxis(-Angle, Axis);
}

// The order matters, as turns about different axes do not commute: the main axis first, then the
// fixed vertical, which the first turn does not tilt.
void USkeletalMeshInstance::TurnBoneTwice(INT Bone, FLOAT AngleMain, FLOAT AngleUp)
{
	TurnBoneAbout(Bone, TurnAxisMain, AngleMain);
	TurnBoneAbout(Bone, FVector(0.f, 0.f, 1.f), AngleUp);
}

void USkeletalMeshInstance::TurnBoneSide(INT Bone, FLOAT AngleSide, FLOAT AngleCross)
{
	TurnBoneAbout(Bone, TurnAxisSide, AngleSide);
	// The second axis is the cross product of the two stored ones, so it stands square to both.
	TurnBoneAbout(Bone, TurnAxisMain ^ TurnAxisSide, AngleCross);
}
