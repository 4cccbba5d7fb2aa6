// The rotation physics: an actor turned by its rotation rate, one 16-bit
// angle at a time, toward its desired rotation or on in one direction.
#include "engine/Level/Actor.h"
#include "engine/Level/Level.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Level/PhysicsRotation.h"

#include "core/Base/SafeArith.h"

using namespace Physics;

namespace
{
	constexpr INT RotationFullTurn = 65536;
	INT RotationAngle16(INT A) { return A & 0xFFFF; }
	INT RotationMin(INT A, INT B) { return A < B ? A : B; }
}

INT AActor::FixedTurn(INT InCurrent, INT InDesired, INT Delta) const
{
	if (!RotationParams || Delta == 0) return RotationAngle16(InCurrent);
	INT Current = RotationAngle16(InCurrent);
	const INT Desired = RotationAngle16(InDesired);
	const UBOOL bToDesired = RotationParams->HasFlag(FRotationParams::ToDesired);
	if (RotationParams->HasFlag(FRotationParams::FixedDirection))
	{
		if (bToDesired)
		{
			if (Delta < 0)
			{
				if (Current < Desired) Current += RotationFullTurn;
				const INT Turned = Current + Delta;
				return RotationAngle16(Turned < Desired ? Desired : Turned);
			}
			const INT Ahead = Desired < Current ? Desired + RotationFullTurn : Desired;
			if (Ahead - Current < Delta) return Desired;
		}
		return RotationAngle16(Current + Delta);
	}
	if (!bToDesired) return Current;

	// The shorter way, by the size of Delta.
	const INT Step = Delta < 0 ? -Delta : Delta;
	if (Desired >= Current)
	{
		const INT Gap = Desired - Current;
		if (Gap < RotationFullTurn / 2) return RotationAngle16(Current + RotationMin(Step, Gap));
		return RotationAngle16(Current - RotationMin(Step, Current - Desired + RotationFullTurn));
	}
	const INT Gap = Current - Desired;
	if (Gap > RotationFullTurn / 2 - 1)
	{
		const INT Up = Desired + RotationFullTurn - Current;
		return Step >= Up ? Desired : RotationAngle16(Current + Step);
	}
	return RotationAngle16(Current - RotationMin(Step, Gap));
}

void AActor::PhysicsRotation(FLOAT DeltaTime)
{
	if (!RotationParams) return;
	const FRotationParams& P = *RotationParams;
	const UBOOL bToDesired = P.HasFlag(FRotationParams::ToDesired);
	if (!P.HasFlag(FRotationParams::FixedDirection) && !bToDesired) return;

	// A based actor turns relative to its base.
	const FRotator Start = Base ? RelativeRotation : Rotation;
	const FRotator& Desired = P.DesiredRotation;
	auto SameAngle = [](INT A, INT B) { return RotationAngle16(A) == RotationAngle16(B); };
	auto AtDesired = [&](const FRotator& R)
	{
		return SameAngle(R.Pitch, Desired.Pitch) && SameAngle(R.Yaw, Desired.Yaw) && SameAngle(R.Roll, Desired.Roll);
	};
	if (bToDesired && AtDesired(Start)) return;

	FRotator R = Start;
	auto TurnComponent = [&](INT& Component, INT Wanted, INT Rate)
	{
		// Cut toward zero: a small rate over a short frame gives no turn.
		const INT Amount = appTruncToInt(static_cast<DOUBLE>(Rate) * DeltaTime);
		if (Amount == 0 || (bToDesired && SameAngle(Component, Wanted))) return;
		Component = FixedTurn(Component, Wanted, Amount);
	};
	TurnComponent(R.Yaw, Desired.Yaw, P.RotationRate.Yaw);
	TurnComponent(R.Pitch, Desired.Pitch, P.RotationRate.Pitch);
	TurnComponent(R.Roll, Desired.Roll, P.RotationRate.Roll);

	if (R != Start)
	{
		if (Base)
			SetRelativeRotation(R);
		else if (Level)
		{
			FCheckResult Hit = NewHit();
			Level->MoveActor(this, FVector(0.f, 0.f, 0.f), R, Hit, 0, 0, 0, 0);
		}
	}
	// Judged on the rotation as turned: a based actor's relative rotation comes
	// back from its world rotation and may be a unit off after the round trip.
	if (bToDesired && AtDesired(R)) eventEndedRotation();
}

FRotator AActor::FindSlopeRotation(const FVector& FloorNormal, const FRotator& NewRotation)
{
	const FRotator Upright(0, NewRotation.Yaw, 0);
	if (FloorNormal.Z >= SlopeRotationFlatZ || IsNearlyZero(FloorNormal)) return Upright;
	const FVector Facing = Upright.Vector();
	const FVector Along = Facing - FloorNormal * (Facing | FloorNormal);
	return FRotator(Along.Rotation().Pitch, NewRotation.Yaw, (Along ^ FloorNormal).SafeNormal().Rotation().Pitch);
}
