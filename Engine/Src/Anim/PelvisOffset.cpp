// The pelvis of a pawn lowered on uneven ground, with smoothed foot heights.
#include "engine/Anim/SkeletalMeshInstance.h"

#include "core/Math/MathFunctions.h"

// Fills the history with 1, the Z of a level unit normal. Count also fixes the length of the
// averaging window, since later samples replace old ones.
void USkeletalMeshInstance::ResetSlopeHistory(INT Count)
{
	SlopeHistory.Empty();
	for (INT i = 0; i < Count; ++i) SlopeHistory.AddItem(1.f);
}

void USkeletalMeshInstance::PushSlopeSample(FLOAT Value)
{
	// An empty history gets one entry first, so there is always an oldest sample to remove and the
	// length stays the same.
	if (SlopeHistory.Num() == 0) ResetSlopeHistory(1);
	SlopeHistory.Remove(0);
	SlopeHistory.AddItem(Value);
}

FLOAT USkeletalMeshInstance::AverageSlope()
{
	if (SlopeHistory.Num() == 0) ResetSlopeHistory(1);
	FLOAT Sum = 0.f;
	for (INT i = 0; i < SlopeHistory.Num(); ++i) Sum += SlopeHistory(i);
	return Sum / static_cast<FLOAT>(SlopeHistory.Num());
}

void USkeletalMeshInstance::UpdatePelvisOffset(FLOAT Dt)
{
	FAnimOwner* O = AnimOwner;
	if (!O || !O->bPawn) return;
	auto Step = [Dt](FLOAT X, FLOAT T, FLOAT Rate) { return appStepToward(X, T, Rate, Dt); };
	auto ReturnToNeutral = [&]()
	{
		PushSlopeSample(1.f);
		PelvisTarget = 0.f;
		PelvisOffset = appClamp(PelvisOffset, -30.f, 30.f);
		PelvisOffset = Step(PelvisOffset, 0.f, O->ReturnRate);
	};
	if (!(O->FootPlacementFlags & 1) || (O->FootPlacementFlags & 0x10)) ReturnToNeutral();
	const INT LeftIndex = O->LeftFootRecord, RightIndex = O->RightFootRecord;
	if (LeftIndex < 0 || RightIndex < 0 || BlendRecords.Num() == 0 || LeftIndex >= BlendRecords.Num() || RightIndex >= BlendRecords.Num())
		return;
	FBlendRecord& L = BlendRecords(LeftIndex);
	FBlendRecord& R = BlendRecords(RightIndex);
	FLOAT FootRate = 80.f;
	const UBOOL LeftDown = (L.Flags & 4) != 0, RightDown = (R.Flags & 4) != 0;
	if (!LeftDown && !RightDown)
	{
		O->FootPlacementFlags &= ~1u;
		ReturnToNeutral();
	}
	else if (L.ContactPoint.IsZero() && R.ContactPoint.IsZero())
	{
		PushSlopeSample(1.f);
		PelvisTarget = Step(PelvisTarget, 0.f, 50.f);
	}
	else
	{
		// A normal with Z below 0.1 does not count as ground, so the other foot's is used; two
		// usable normals are averaged. If neither is usable, the test below catches it.
		FVector N = L.GroundNormal.Z < 0.1f ? R.GroundNormal : R.GroundNormal.Z < 0.1f ? L.GroundNormal : (L.GroundNormal + R.GroundNormal) * 0.5f;
		if (N.Z < 0.1f)
			ReturnToNeutral();
		else
		{
			N.Normalize();
			const FLOAT D = N | O->Rotation.Vector();
			struct FRow { FLOAT Floor, Scale, Factor, TargetRate, FootRate; };
			static const FRow Rows[2][2] = {
				{ { 0.75f, 4.f, 35.f, 180.f, 250.f }, { 0.75f, 4.f, 40.f, 120.f, 150.f } },
				{ { 0.75f, 4.f, 45.f, 180.f, 250.f }, { 0.85f, 6.6666665f, 10.f, 120.f, 80.f } },
			};
			// A negative D means the ground normal leans against the facing direction, as it does
			// when the pawn faces uphill.
			const FRow& Row = Rows[D < 0.f ? 0 : 1][O->bSlowFootParameters ? 1 : 0];
			FootRate = Row.FootRate;
			PushSlopeSample(appClamp(N.Z, Row.Floor, 1.f));
			const FLOAT A = AverageSlope();
			// With an average of 0.9, facing uphill with the normal parameters, the target is
			// -(0.1 * 4 * 35) = -14 units.
			PelvisTarget = Step(PelvisTarget, -(1.f - A) * Row.Scale * Row.Factor, Row.TargetRate);
		}
	}
	const FLOAT Gap = Abs(PelvisTarget - PelvisOffset);
	// The pelvis catches up faster when far behind: a gap of 15 gives a rate of 100, and a gap of
	// 10 or less gives 50.
	const FLOAT Rate = Gap > 10.f ? (Gap - 10.f) * 10.f + 50.f : 50.f;
	PelvisOffset = appClamp(Step(PelvisOffset, PelvisTarget, Rate), -30.f, 30.f);
	// The feet move at least at the pelvis rate, so they do not lag behind it.
	FootRate = Max(FootRate, Rate);
	L.FootHeight = Step(L.FootHeight, L.ContactPoint.Z, FootRate);
	R.FootHeight = Step(R.FootHeight, R.ContactPoint.Z, FootRate);
}
