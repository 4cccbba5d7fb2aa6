// Limb IK: the records' switches and fades, and the solve that turns a
// limb's upper and lower bone so that its end reaches the record's target.
#include "engine/Anim/SkeletalMeshInstance.h"

#include "platform/ik/IkKit.h"

#include <cmath>

namespace
{
	// A switch time this short switches at once.
	constexpr FLOAT InstantSwitch = 0.00001f;
	// Below this weight a record is no longer solved.
	constexpr FLOAT ActiveWeight = 0.0001f;
	// A foot never comes closer than this below the height of its hip.
	constexpr FLOAT FootBelowRoot = 5.f;
	// The slack an offset target out of reach keeps when the record has none.
	constexpr FLOAT DefaultSlack = 0.1f;

	// Starts from the current value, so a fade that interrupts another goes on without a jump.
	void StartFade(FBlendTween& Fade, FLOAT Target, FLOAT Duration)
	{
		Fade.Start = Fade.Current;
		Fade.Target = Target;
		Fade.Duration = Duration;
		Fade.Elapsed = 0.f;
	}

	void StepFade(FBlendTween& Fade, FLOAT DeltaTime)
	{
		appStepLinearFade(Fade.Current, Fade.Start, Fade.Target, Fade.Duration, Fade.Elapsed, DeltaTime);
	}

	void ToArray(const FVector& V, float Out[3])
	{
		Out[0] = V.X;
		Out[1] = V.Y;
		Out[2] = V.Z;
	}
	FVector FromArray(const float V[3]) { return FVector(V[0], V[1], V[2]); }
}

void FIKTarget::SetVectors(const FVector& Offset, const FVector& Position, const FVector& Normal)
{
	IKOffset = Offset;
	IKPosition = Position;
	IKNormal = Normal;
}

// A Duration of zero is read as no fade running. Unforced, a running fade is left alone, and so is
// a weight already at Target; bForce restarts from the present weight.
void FIKTarget::StartFadeA(FLOAT Target, FLOAT Duration, UBOOL bForce)
{
	if ((IKWeight.Duration == 0.f && Target != IKWeight.Current) || bForce) StartFade(IKWeight, Target, Duration);
}

void FIKTarget::StartFadeB(FLOAT Target, FLOAT Duration, UBOOL bForce)
{
	if (IKFadeB.Duration == 0.f || bForce) StartFade(IKFadeB, Target, Duration);
}

// Records the request for ApplySwitch, so of several calls before a tick the last one counts.
// Index is kept in a byte: -1 becomes 255 and never matches an owner's index of -1.
void FIKTarget::SetSwitch(UBOOL bEnable, INT Index, FLOAT SwitchTime)
{
	IKFlags |= IKF_Changed;
	IKFlags = bEnable ? (IKFlags | IKF_Enabled) : (IKFlags & ~IKF_Enabled);
	IKIndex = static_cast<BYTE>(Index);
	IKSwitchTime = SwitchTime;
}

void FIKTarget::ApplySwitch(USkeletalMeshInstance* Instance)
{
	if (!(IKFlags & IKF_Changed)) return;
	IKFlags &= ~IKF_Changed;
	// Read before the branches change it: a limb already active keeps its vectors, since zeroing
	// them would make it jump.
	const UBOOL bWasActive = (IKFlags & IKF_Active) != 0;
	const FVector Zero(0.f, 0.f, 0.f);
	if (IKFlags & IKF_Enabled)
	{
		if (IKSwitchTime <= InstantSwitch)
		{
			if (!bWasActive)
			{
				SetVectors(Zero, Zero, Zero);
				IKHeightOffset = 0.f;
			}
			IKFlags |= IKF_Active;
			IKWeight.Current = IKWeight.Target = 1.f;
		}
		else if (!bWasActive)
		{
			// Forced only when the weight is not already heading for 1, so enabling again during a
			// fade does not start it over.
			StartFadeA(1.f, IKSwitchTime, IKWeight.Target != 1.f);
			if (!(IKValue & IKVALUE_KeepVectors))
			{
				SetVectors(Zero, Zero, Zero);
				IKHeightOffset = 0.f;
			}
		}
		// Instant and timed enabling both come here. The loop does not stop at a match, so a
		// record serving two limbs gets both marks.
		const FAnimOwner* O = Instance ? Instance->AnimOwner : nullptr;
		if (O && O->bPawn)
		{
			const INT Index = IKIndex;
			const FVector None(0.f, 0.f, 0.f);
			const struct
			{
				INT Target;
				DWORD Mark;
			} Limbs[] = { { O->IKFootTargetA, LIMBMARK_FootA }, { O->IKFootTargetB, LIMBMARK_FootB }, { O->IKHipsTarget, LIMBMARK_Hips },
				{ O->IKHandTarget, LIMBMARK_Hand } };
			for (const auto& L : Limbs)
				if (Index == L.Target) Instance->SetLookTarget(static_cast<INT>(L.Mark), None, None, 0.f, 0.f, 0.f, 0.f);
		}
		return;
	}
	// An instant switch drops the weight and IKF_Active together. With a fade the flag stays until
	// StepFades sees the weight under ActiveWeight, so the limb is still solved while it returns.
	if (IKSwitchTime <= InstantSwitch)
	{
		IKFlags &= ~IKF_Active;
		IKWeight.Current = IKWeight.Target = 0.f;
	}
	else if (bWasActive)
		StartFadeA(0.f, IKSwitchTime, IKWeight.Target != 0.f);
	else
	{
		SetVectors(Zero, Zero, Zero);
		IKHeightOffset = 0.f;
	}
}

// IKF_Active follows the weight, not the switch: during a fade in, a weight of 0.00005 leaves the
// limb unsolved and 0.0001 turns it on.
void FIKTarget::StepFades(FLOAT DeltaTime)
{
	StepFade(IKWeight, DeltaTime);
	if (IKWeight.Current >= ActiveWeight)
		IKFlags |= IKF_Active;
	else
	{
		IKFlags &= ~IKF_Active;
		IKValue &= ~IKVALUE_KeepVectors;
	}
	StepFade(IKFadeB, DeltaTime);
}

INT USkeletalMeshInstance::AddIKTarget()
{
	if (IKTargets.Num() >= LIMBIK_MaxTargets) return -1;
	const INT Index = IKTargets.Num();
	IKTargets.AddItem(FIKTarget());
	return Index;
}

// Walks up from the end bone: if 7 hangs on 6 and 6 on 5, the links are 5, 6 and 7. The checks
// come before Empty, so a refusal keeps the old chain.
UBOOL USkeletalMeshInstance::SetIKTargetChain(FIKTarget& Target, FName EndBone)
{
	USkeletalMesh* SkelMesh = GetSkeletalMesh();
	const INT End = FindBone(EndBone);
	if (!SkelMesh || End < 2 || End >= SkelMesh->Bones.Num()) return 0;
	const INT Middle = SkelMesh->Bones(End).ParentIndex;
	const INT Root = Middle > 0 && Middle < End ? SkelMesh->Bones(Middle).ParentIndex : -1;
	// Parents precede their children; a stored skeleton that breaks that is refused at load.
	if (Middle <= 0 || Middle >= End || Root < 0 || Root >= Middle) return 0;
	Target.IKChain.Empty();
	// A bone's Position is its offset from its parent, so the upper length is read from the middle
	// bone and the lower one from the end bone.
	Target.IKChain.AddItem(FBlendChainLink{ Root, SkelMesh->Bones(Middle).Position.Size() });
	Target.IKChain.AddItem(FBlendChainLink{ Middle, SkelMesh->Bones(End).Position.Size() });
	Target.IKChain.AddItem(FBlendChainLink{ End, 0.f });
	return 1;
}

void USkeletalMeshInstance::TickLimbIk(FLOAT DeltaTime)
{
	for (INT i = 0; i < IKTargets.Num(); ++i)
	{
		// The switch goes before the fades: a new fade takes its first step this tick, and
		// ApplySwitch sees IKVALUE_KeepVectors before StepFades can clear it.
		IKTargets(i).ApplySwitch(this);
		IKTargets(i).StepFades(DeltaTime);
	}
}

UBOOL USkeletalMeshInstance::FeetHeightsDiffer()
{
	const FAnimOwner* O = AnimOwner;
	if (!O || !O->bPawn || !(O->CharacterFlags & 0x1)) return 0;
	const INT A = O->IKFootTargetA, B = O->IKFootTargetB;
	if (A < 0 || B < 0 || A >= IKTargets.Num() || B >= IKTargets.Num()) return 0;
	const FIKTarget& FootA = IKTargets(A);
	const FIKTarget& FootB = IKTargets(B);
	// An inactive record may hold zeroed or old positions, so its height is not compared.
	if (!(FootA.IKFlags & IKF_Active) || !(FootB.IKFlags & IKF_Active)) return 0;
	return std::fabs(FootA.IKPosition.Z - FootB.IKPosition.Z) > 2.f;
}

// While no playing sequence flagged 0x100 holds the hand, NotifyHandIK goes out on each call that
// gets that far. The limbs stop once both records are inactive, held or not.
void USkeletalMeshInstance::CheckHandIKRelease(FLOAT DeltaTime)
{
	(void)DeltaTime;
	FAnimOwner* O = AnimOwner;
	if (!O || !O->bPawn || IKTargets.Num() == 0) return;
	const auto StopLimbs = [O]() {
		O->CharacterFlags &= ~0x2u;
		if (O->Events) O->Events->StopHandAndHipsIk();
	};
	// The pawn's indices come from script: one past the records counts as none.
	const INT Hips = O->IKHipsTarget, Hand = O->IKHandTarget;
	if (Hips < 0 || Hand < 0 || Hips >= IKTargets.Num() || Hand >= IKTargets.Num())
	{
		StopLimbs();
		return;
	}
	const FIKTarget& HipsTarget = IKTargets(Hips);
	const FIKTarget& HandTarget = IKTargets(Hand);
	if ((HipsTarget.IKValue & IKVALUE_KeepVectors) || (HandTarget.IKValue & IKVALUE_KeepVectors)) return;
	UBOOL bHeld = 0;
	for (INT c = Channels.Num() - 1; c >= 0 && !bHeld; --c)
	{
		if (c != 0 && Channels(c).BlendAlpha <= 0.001f) continue;
		FMeshAnimSeq* Seq = GetChannelSequenceRecord(c);
		bHeld = Seq && (GetSequenceFlags(Seq) & 0x100) != 0;
	}
	if (!bHeld && O->Events) O->Events->NotifyHandIK(-1, 0.f);
	if (!(HipsTarget.IKFlags & IKF_Active) && !(HandTarget.IKFlags & IKF_Active)) StopLimbs();
}

FLOAT USkeletalMeshInstance::GetSolverBoneWeight(INT Bone)
{
	const USkeletalMesh* SkelMesh = GetSkeletalMesh();
	// A slot the mesh lacks may hold -1, so a negative Bone is turned away before it could match
	// one.
	if (!SkelMesh || Bone < 0) return 0.f;
	// The solver's bones in the mesh's order: the two fixed bones, both legs, the hand's upper two.
	const INT Bones[12] = { SkelMesh->FixedBoneA, SkelMesh->FixedBoneB, SkelMesh->FootChainA[0], SkelMesh->FootChainA[1],
		SkelMesh->FootChainA[2], SkelMesh->FootChainA[3], SkelMesh->FootChainB[0], SkelMesh->FootChainB[1],
		SkelMesh->FootChainB[2], SkelMesh->FootChainB[3], SkelMesh->HandChain[0], SkelMesh->HandChain[1] };
	// Runs parallel to Bones, so both tables must change together: FootChainA[2] is entry 4 and
	// weighs 0.5, FootChainB[2] is entry 8 and weighs 0.2.
	static const FLOAT Weights[12] = { 1.f, 1.f, 1.f, 1.f, 0.5f, 0.5f, 1.f, 1.f, 0.2f, 0.2f, 0.1f, 0.1f };
	for (INT i = 0; i < 12; ++i)
		if (Bones[i] == Bone) return Weights[i];
	return 0.f;
}

void USkeletalMeshInstance::SolveLimbIK(FIKTarget& Target, INT Mode)
{
	// Cleared before any return, so an unsolved limb ends with zero angles and not the last
	// limb's. IKMiddlePos and IKEndPos change only after a full solve.
	IKBendAngle = IKLowerAngle = 0.f;
	IKUpperAxis = IKLowerAxis = FVector(1.f, 0.f, 0.f);
	if (!Actor || !(Target.IKFlags & IKF_Active) || Target.IKChain.Num() < 3) return;
	// The chain's bones come from script and stored data: one outside the pose leaves the limb as animated.
	for (INT i = 0; i < 3; ++i)
		if (Target.IKChain(i).Bone < 0 || Target.IKChain(i).Bone >= BoneFrames.Num()) return;
	const FVector P0 = BoneFrames(Target.IKChain(0).Bone).Origin;
	const FVector P1 = BoneFrames(Target.IKChain(1).Bone).Origin;
	const FVector P2 = BoneFrames(Target.IKChain(2).Bone).Origin;
	const FLOAT L1 = Target.IKChain(0).Length, L2 = Target.IKChain(1).Length;
	FVector T;
	if (Mode & LIMBIK_OffsetTarget)
		T = P2 + Target.IKOffset;
	else
	{
		T = P2;
		T.Z += Target.IKHeightOffset;
		// With the hip at height 50, a foot target at 48 is lowered to 45.
		if (T.Z > P0.Z - FootBelowRoot) T.Z = P0.Z - FootBelowRoot;
	}
	const FLOAT Distance = (T - P0).Size();
	const FLOAT Reach = L1 + L2 - Target.IKSlack;
	const FLOAT InnerReach = std::fabs(L1 - L2);
	// Too close to fold: with lengths 20 and 18, a target within 2 units of the root leaves the
	// limb as animated.
	if (Distance < Reach && Distance <= InnerReach) return;
	if (Distance >= Reach)
	{
		if (Mode & LIMBIK_OffsetTarget)
		{
			const FLOAT Slack = Target.IKSlack <= 0.f ? DefaultSlack : Target.IKSlack;
			T = P0 + (T - P0).SafeNormal() * (L1 + L2 - Slack);
		}
		else
		{
			const FLOAT Horizontal = FVector(T.X - P0.X, T.Y - P0.Y, 0.f).Size();
			if (Reach > 0.f && Horizontal <= Reach)
			{
				// Keeps the target over its spot and changes only its height: with Reach 37 and
				// Horizontal 12 the height is the root of 1369 - 144, which is 35.
				const FLOAT Height = std::sqrt(Reach * Reach - Horizontal * Horizontal);
				T.Z = T.Z >= P0.Z ? P0.Z + Height : P0.Z - Height;
			}
			else
				// No height reaches so far out: the nearest point the limb reaches, along the line to the target.
				T = P0 + (T - P0).SafeNormal() * (Reach > 0.f ? Reach : 0.f);
		}
	}
	const FLOAT Weight = Target.IKWeight.Current;
	// The weight is applied after the reach limits, on a straight line from the animated end: at
	// 0.5 the goal is halfway.
	const FVector Goal = P2 + (T - P2) * Weight;
	if (!(Mode & LIMBIK_Solve)) return;
	float Root[3], Middle[3], End[3], Aim[3];
	ToArray(P0, Root);
	ToArray(P1, Middle);
	ToArray(P2, End);
	ToArray(Goal, Aim);
	IkLimbTurns Turns;
	IkSolveLimbTurns(Root, Middle, End, Aim, L1, L2, Turns);
	IKUpperAxis = FromArray(Turns.UpperAxis);
	IKBendAngle = Turns.UpperAngle;
	IKLowerAxis = FromArray(Turns.LowerAxis);
	IKLowerAngle = Turns.LowerAngle;
	IKMiddlePos = FromArray(Turns.Middle);
	IKEndPos = Goal;
}
