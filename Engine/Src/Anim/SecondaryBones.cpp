// Simulated secondary bones: a spring toward rest, wind, pushes out of
// touching actors, a box around the owner and a kept length.
#include "engine/Anim/SkeletalMeshInstance.h"

#include "core/Math/MathFunctions.h"
#include "core/Math/Noise1D.h"

#include <cmath>

void USkeletalMeshInstance::GatherSecondaryColliders(USkeletalMesh* InMesh)
{
	// Emptied before any early return, so that no pointers from an earlier gather remain.
	Colliders.Empty();
	if (!AnimOwner || !InMesh) return;
	UBOOL AnyCollides = 0;
	for (INT i = 0; i < InMesh->SecondaryBones.Num(); ++i)
		if (InMesh->SecondaryBones(i).bCollide) AnyCollides = 1;
	if (!AnyCollides) return;
	// Keeps pointers into the owner's Touching array, so they hold only until that array is
	// changed or reallocated; gather again after that and before simulating.
	for (INT i = 0; i < AnimOwner->Touching.Num(); ++i) Colliders.AddItem(&AnimOwner->Touching(i));
}

namespace
{
	// Pushes P out of a collision cylinder; true when it moved.
	UBOOL PushOutOfCylinder(FVector& P, const FSecondaryCollider& C, FLOAT Extra)
	{
		const FLOAT HalfHeight = C.CollisionHeight + Extra, Radius = C.CollisionRadius + Extra;
		const FVector D = P - C.Location;
		const FLOAT Horizontal = std::sqrt(D.X * D.X + D.Y * D.Y);
		if (!(std::fabs(D.Z) < HalfHeight && Horizontal < Radius)) return 0;
		const FLOAT ToTop = HalfHeight - D.Z, ToBottom = D.Z + HalfHeight, ToSide = Radius - Horizontal;
		// Leaves by the nearest face. With half height 40, radius 20 and an offset of (5, 0, 30),
		// the distances are 10 to the top, 70 to the bottom and 15 to the side, so the point goes
		// to the top. Ties not won by the top or bottom go to the side, and a point exactly on the
		// axis, having no direction, leaves along +X.
		if (ToTop < ToSide && ToTop < ToBottom)
			P.Z = C.Location.Z + HalfHeight;
		else if (ToBottom < ToSide && ToBottom < ToTop)
			P.Z = C.Location.Z - HalfHeight;
		else if (Horizontal > 0.f)
		{
			P.X = C.Location.X + D.X / Horizontal * Radius;
			P.Y = C.Location.Y + D.Y / Horizontal * Radius;
		}
		else
			P.X = C.Location.X + Radius;
		return 1;
	}

	FCoords TurnAbout(const FCoords& F, const FVector& Axis, FLOAT Angle)
	{
		return FCoords(F.Origin, F.XAxis.RotateAroundAxis(Angle, Axis), F.YAxis.RotateAroundAxis(Angle, Axis), F.ZAxis.RotateAroundAxis(Angle, Axis));
	}
}

void USkeletalMeshInstance::SimulateSecondaryBone(INT Bone, USkeletalMesh* InMesh)
{
	if (!InMesh) return;
	INT Index = -1;
	for (INT i = 0; i < InMesh->SecondaryBones.Num(); ++i)
		if (InMesh->SecondaryBones(i).Bone == Bone) { Index = i; break; }
	if (Index < 0 || Index >= SecondaryStates.Num() || Bone <= 0 || Bone >= BoneFrames.Num()) return;
	const FSecondaryBone& P = InMesh->SecondaryBones(Index);
	FSecondaryBoneState& S = SecondaryStates(Index);
	// A zero delta is replaced by about a thirtieth of a second, because the spring divides by its
	// square.
	const FLOAT Dt = LastDelta != 0.f ? LastDelta : 0.0333333f;
	const INT Parent = InMesh->Bones(Bone).ParentIndex;
	FCoords& F = BoneFrames(Bone);

	if (!S.bInitialized)
	{
		S.RestTip = appFramePoint(MeshToWorld, F.Origin);
		S.RestParent = appFramePoint(MeshToWorld, BoneFrames(Parent).Origin);
		S.Length = FDist(S.RestTip, S.RestParent);
		// Equal Tip and LastTip mean the bone starts at rest. Seeding the wind phase with the
		// position makes bones in different places sample different noise.
		S.Tip = S.LastTip = S.WindPhase = S.RestTip;
		S.bInitialized = 1;
		return;
	}
	const FAnimOwner* O = AnimOwner;
	if (!P.bFixed)
	{
		const FVector Before = S.Tip;
		// The division cancels the Dt squared of the step below, so Stiffness is the share of the
		// offset recovered per call: 0.1 at 10 units away pulls by 1 unit, whatever the frame
		// time.
		FVector Accel = (S.RestTip - S.Tip) * (P.Stiffness / (Dt * Dt));
		if (O && O->Wind && O->Noise)
		{
			const FWindParams& W = *O->Wind;
			FVector Wind;
			for (INT i = 0; i < 3; ++i)
			{
				// Maps noise from -1..1 to 0..1, so a noise value of 0 gives wind midway between
				// WindMin and WindMax.
				const FLOAT N = (O->Noise->Evaluate(std::fmod(W.WindFrequency[i] * S.WindPhase[i], 256.f)) + 1.f) * 0.5f;
				Wind[i] = W.WindMin[i] + (W.WindMax[i] - W.WindMin[i]) * N;
				S.WindPhase[i] = std::fmod(Dt * W.WindPhaseRate[i] + S.WindPhase[i], 256.f);
			}
			const FCoords OwnerFrame = appRotatorFrame(O->Rotation, FVector(0, 0, 0));
			Accel += Wind + appFramePoint(OwnerFrame, W.WindConstant);
		}
		// Velocity is not stored but implied by the last two positions: from 9 to 10 without
		// acceleration, the tip goes on to 11. Limits applied to Tip further down therefore also
		// change the speed of the next step.
		S.Tip = Before * 2.f - S.LastTip + Accel * (Dt * Dt);
		S.LastTip = Before;

		if (P.bCollide && Colliders.Num() > 0)
		{
			FVector C = S.Tip;
			UBOOL Pushed = 0;
			for (INT i = 0; i < Colliders.Num(); ++i)
				if (Colliders(i) && PushOutOfCylinder(C, *Colliders(i), P.Radius)) Pushed = 1;
			if (Pushed && P.SlipDistance > 0.f)
			{
				const FLOAT D = Min(FDist(S.RestTip, C), P.SlipDistance);
				// Y is the weight of the unpushed tip, taken from how far the pushed point lies
				// from rest, so the bone may slip into the collider instead of being held fully
				// outside.
				const FLOAT Y = appBias(0.3f, appClamp(D / P.SlipDistance, 0.f, 1.f));
				S.Tip = C * (1.f - Y) + S.Tip * Y;
				S.ExtraWobble = P.HitWobble;
			}
			else
				S.Tip = C;
		}

		FVector Move = (S.Tip - Before) * P.StepWeight;
		// A MaxSpeed of 0 means no limit. At 300 and a Dt of 0.02, one step covers at most 6
		// units.
		if (P.MaxSpeed > 0.f && Move.Size() > P.MaxSpeed * Dt) Move = Move.SafeNormal() * (P.MaxSpeed * Dt);
		S.Tip = Before + Move;

		if (O)
		{
			const FCoords OwnerFrame = appRotatorFrame(O->Rotation, O->Location);
			const FVector Scale = O->DrawScale3D * O->DrawScale;
			// The box is clamped in the owner's space, so it moves and turns with the owner and
			// grows with its draw scale.
			FVector L = appFrameLocalPoint(OwnerFrame, S.Tip);
			for (INT i = 0; i < 3; ++i)
				L[i] = Min(Max(L[i], P.LocalMin[i] * Scale[i]), P.LocalMax[i] * Scale[i]);
			S.Tip = appFramePoint(OwnerFrame, L);
		}
	}

	// Turning: toward the tip, then the twist.
	const FVector R = (S.RestTip - S.RestParent).SafeNormal(), T = (S.Tip - S.RestParent).SafeNormal();
	const FLOAT Dot = R | T;
	const FLOAT Wobble = P.Wobble + S.ExtraWobble;
	if (Dot < 0.99999f || Wobble != 0.f)
	{
		FCoords World = appComposeWithParent(F, MeshToWorld);
		if (!P.bNoAlign && Dot < 0.99999f)
		{
			const FVector Axis = (R ^ T).SafeNormal();
			// Parallel or opposite directions have no usable axis and cause no turn. The clamp
			// keeps rounding from handing acos a value outside its domain.
			if (!Axis.IsZero()) World = TurnAbout(World, Axis, std::acos(appClamp(Dot, -1.f, 1.f)));
		}
		if (Wobble != 0.f && O && O->Noise)
		{
			const FLOAT Time = O->LevelTime * P.WobbleRate;
			const FLOAT NX = O->Noise->Evaluate(Time + S.RestTip.X);
			const FVector Axis = FVector(NX, O->Noise->Evaluate(Time + S.RestTip.Y), O->Noise->Evaluate(Time + S.RestTip.Z)).SafeNormal();
			if (!Axis.IsZero()) World = TurnAbout(World, Axis, NX * Wobble);
			if (S.ExtraWobble != 0.f) S.ExtraWobble = appStepToward(S.ExtraWobble, 0.f, 0.4f, Dt);
		}
		const FVector Keep = F.Origin;
		F = appRelativeFrameScaled(World, MeshToWorld);
		// The turn changes only the axes; position is set separately by the length step below.
		F.Origin = Keep;
	}

	if (!P.bFixed)
	{
		// Runs last, so that pushes, the speed limit and the box cannot stretch or shorten the
		// bone from the length recorded on the first call.
		FVector Arm = S.Tip - S.RestParent;
		Arm.ScaleToLength(S.Length);
		S.Tip = S.RestParent + Arm;
		F.Origin = appFrameLocalPointScaled(MeshToWorld, S.Tip);
	}
}
