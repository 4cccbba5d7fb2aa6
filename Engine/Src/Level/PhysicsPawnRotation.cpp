// The pawn's own turning: toward the yaw (and, off the ground, the pitch) its
// controller wants, and banking into turns by the sideways acceleration.
#include "engine/Level/Pawn.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Level/PhysicsRotation.h"

#include "core/Base/SafeArith.h"
#include "core/Math/MathFunctions.h"

using namespace Physics;

namespace
{
	constexpr INT PawnFullTurn = 65536;
	constexpr INT PawnHalfTurn = 32768;

	// The roll eased back toward level (from either side of the full turn).
	INT LevelledRoll(INT Roll16, FLOAT U)
	{
		// Angles below half a turn shrink toward 0, the others grow toward 65536, so the roll
		// levels by the shorter side. With U 0.5, 60000 becomes 62768; with U 1 the sum is 65536,
		// which the mask turns into 0.
		if (Roll16 < PawnHalfTurn) return appTruncToInt(Roll16 * (1.0 - U));
		return appTruncToInt(Roll16 + U * (PawnFullTurn - Roll16)) & 0xFFFF;
	}

	// The roll blended toward the bank that the sideways acceleration asks for.
	INT BankedRoll(const APawn* Pawn, INT Roll16, const FVector& Accel, FLOAT DeltaTime)
	{
		// Used here as the largest bank angle to either side, not as a speed; the blend at the end
		// sets how fast the roll gets there.
		const INT RollRate = Pawn->RotationParams->RotationRate.Roll;
		const FLOAT MaxRoll = Pawn->Physics == PM_Walking ? BankMaxRollWalking : BankMaxRollAir;
		// The pawn's right-hand axis in its yaw frame.
		const FVector Right = FRotator(0, Pawn->Rotation.Yaw + PawnFullTurn / 4, 0).Vector();
		const FLOAT Side = Accel | Right;
		DOUBLE Target = 0.0;
		if (Pawn->AccelRate != 0.f) Target = static_cast<DOUBLE>(Side) / Pawn->AccelRate * MaxRoll;
		if (Side > 0.f)
			Target = Target < RollRate ? Target : RollRate;
		else if (Side < 0.f)
		{
			// A bank to the other side is kept as a positive angle below the full turn. With a
			// roll limit of 3000, a wanted -5000 becomes 60536 and is then held at 62536.
			Target += PawnFullTurn;
			const DOUBLE Floor = PawnFullTurn - RollRate;
			Target = Target > Floor ? Target : Floor;
		}
		DOUBLE Current = Roll16;
		// Brings both angles within half a turn of each other so the blend does not go the long
		// way round. From 1000 toward 62536, Current becomes 66536, and a half blend gives 64536.
		if (Current - Target > PawnHalfTurn) Current -= PawnFullTurn;
		else if (Target - Current > PawnHalfTurn) Current += PawnFullTurn;
		const DOUBLE G = Min(1.f, BankBlendRate * DeltaTime);
		return appTruncToInt((1.0 - G) * Current + G * Target) & 0xFFFF;
	}
}

// Without a controller, yaw and pitch stay as they are but the roll still banks or levels.
// OldVelocity has to be the velocity from before the frame's movement, since the bank comes from
// the change.
void APawn::UpdatePawnRotation(FLOAT DeltaTime, FVector OldVelocity)
{
	if (!RotationParams || !Level) return;
	FRotationParams& P = *RotationParams;
	// FixedTurn goes the shorter way only with this flag clear.
	P.Flags &= ~static_cast<DWORD>(FRotationParams::FixedDirection);
	if (Controller) P.Flags |= FRotationParams::ToDesired;
	else P.Flags &= ~static_cast<DWORD>(FRotationParams::ToDesired);
	const INT YawStep = appRoundToInt(static_cast<DOUBLE>(P.RotationRate.Yaw) * DeltaTime);

	FRotator NewRotation = Rotation;
	if (P.HasFlag(FRotationParams::ToDesired))
	{
		NewRotation.Yaw = FixedTurn(NewRotation.Yaw, P.DesiredRotation.Yaw, YawStep);
		const bool bGround = Physics == PM_Walking || Physics == PM_RootMotion;
		// Falling turns the pitch back to level by this zero; on the ground the pitch is not
		// turned at all.
		if (bGround || Physics == PM_Falling) P.DesiredRotation.Pitch = 0;
		if (!bGround) NewRotation.Pitch = FixedTurn(NewRotation.Pitch, P.DesiredRotation.Pitch, YawStep);
		// Controller needs no null test here, because ToDesired was set above only if there is
		// one.
		if (Controller->RotationParams && Controller->RotationParams->HasFlag(FRotationParams::ToDesired))
		{
			Controller->Rotation.Yaw = NewRotation.Yaw;
			Controller->Rotation.Pitch =
				Controller->FixedTurn(Controller->Rotation.Pitch, Controller->RotationParams->DesiredRotation.Pitch, YawStep);
		}
	}

	if (P.RotationRate.Roll > 0)
	{
		const INT Roll16 = NewRotation.Roll & 0xFFFF;
		// A zero-length frame counts as no acceleration and so takes the levelling branch, where a
		// zero blend keeps the roll.
		const FVector Accel = DeltaTime > 0.f ? (Velocity - OldVelocity) / DeltaTime : FVector(0.f, 0.f, 0.f);
		const bool bSlowWalk = Physics == PM_Walking && Velocity.SizeSquared() < BankMinSpeedSquared;
		if (bSlowWalk || Accel.SizeSquared() <= BankMinAccelSquared)
			NewRotation.Roll = LevelledRoll(Roll16, Min(1.f, BankLevelRate * DeltaTime));
		else
			NewRotation.Roll = BankedRoll(this, Roll16, Accel, DeltaTime);
	}

	if (NewRotation != Rotation)
	{
		FCheckResult Hit = NewHit();
		Level->MoveActor(this, FVector(0.f, 0.f, 0.f), NewRotation, Hit, 0, 0, 0, 0);
	}
}
