// The character's bones moved every frame on top of its animation channels:
// the talking jaw, the arms' noise sway and the breathing of a body standing
// still, head glances, blended and fixed poses asked for by the procedural
// flag word, eyelid blinks and the eye wander, through the instance's fading
// bone controllers.
#include "game/Pawns/EPawn.h"

#include "core/Base/Hashes.h"
#include "core/Base/SafeArith.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Mesh/BoneFrames.h"
#include "engine/Mesh/SkeletalMesh.h"

#include <cmath>

namespace
{
	// A long hitch counts as at most this many seconds, so after a one second stall the weights
	// and phases advance by 0.33 s instead of leaping to their ends.
	constexpr FLOAT MaxLateDelta = 0.33f;
	constexpr FLOAT TwoPi = 6.2831853f;

	// A blended pose: its bit, its slot in PoseWeights, its rates up and down.
	struct FPoseRule
	{
		DWORD Bit;
		INT Slot;
		FLOAT Up, Down;
	};
	// Slot picks the row of PoseWeights holding a pose's current and target weight. Two poses with
	// the same slot would fight over one weight, so each row here has its own.
	constexpr FPoseRule PoseRules[] = {
		{PPF_PoseForearm, 0, 2.f, 2.f},
		{PPF_PoseTwist, 1, 3.f, 2.f},
		{PPF_PoseArms, 2, 3.f, 2.f},
		{PPF_PoseAim, 3, 4.f, 3.f},
		{PPF_PoseLean, 4, 2.f, 0.95f},
	};

	struct FBoneTurn
	{
		const TCHAR* Bone;
		// Kept as floats so that the weight is applied before the cut to whole rotator units.
		FLOAT Pitch, Yaw, Roll;
	};

	// Scales the full-weight turn and drops the fraction: a pitch of 7000 at weight 0.5 gives
	// 3500.
	FRotator Scaled(const FBoneTurn& T, FLOAT W)
	{
		return FRotator(appTruncToInt(T.Pitch * W), appTruncToInt(T.Yaw * W), appTruncToInt(T.Roll * W));
	}
}

// Finds the bone's controller or adds one. Null means no mesh instance, no such bone, or a full
// list. The pointer goes into the array itself, so use it before anything else can add a
// controller.
FBoneFadeController* AEPawn::FindBoneFader(FName Bone)
{
	USkeletalMeshInstance* Instance = GetSkelInstance();
	USkeletalMesh* SkelMesh = Instance ? Instance->GetSkeletalMesh() : nullptr;
	const INT Index = SkelMesh ? SkelMesh->FindBone(Bone) : -1;
	// The controller stores its bone in a byte; index 256 would wrap to 0 and drive the wrong
	// bone.
	if (Index < 0 || Index > 255) return nullptr;
	// The search comes before the capacity test, so bones that already have a controller keep
	// working when the list is full.
	for (INT i = 0; i < Instance->BoneControllersB.Num(); ++i)
		if (Instance->BoneControllersB(i).Bone == Index) return &Instance->BoneControllersB(i);
	if (Instance->BoneControllersB.Num() >= USkeletalMeshInstance::MAX_CONTROLLERS) return nullptr;
	// Zeroed memory gives a new entry weight 0 and both enable flags off, which is how the two
	// setters recognise a fresh controller and apply Alpha.
	FBoneFadeController* Made = &Instance->BoneControllersB(Instance->BoneControllersB.AddZeroed());
	Made->Bone = static_cast<BYTE>(Index);
	return Made;
}

// Replaces the bone's turn, never adds to it: when several effects turn one bone in a frame, the
// last call wins. The location half is untouched, so a bone can carry a turn and an offset
// together. Returns 0 when no controller can be had.
UBOOL AEPawn::SetBoneRotation(FName Bone, const FRotator& Turn, FLOAT RateIn, FLOAT RateOut, FLOAT Alpha)
{
	FBoneFadeController* C = FindBoneFader(Bone);
	if (!C) return 0;
	// A controller already under way keeps its weight; a new one starts at Alpha.
	if (!C->bRotationEnabled && C->RotationWeight <= 0.f) C->RotationWeight = Alpha;
	C->bRotationEnabled = 1;
	C->Rotation = Turn;
	C->RotationFadeIn = RateIn;
	C->RotationFadeOut = RateOut;
	return 1;
}

// Works on the same controller as SetBoneRotation, but with the location's own flag, weight and
// rates, so the two fade independently.
UBOOL AEPawn::SetBoneOffset(FName Bone, const FVector& Offset, FLOAT RateIn, FLOAT RateOut, FLOAT Alpha)
{
	FBoneFadeController* C = FindBoneFader(Bone);
	if (!C) return 0;
	if (!C->bLocationEnabled && C->LocationWeight <= 0.f) C->LocationWeight = Alpha;
	C->bLocationEnabled = 1;
	C->Location = Offset;
	C->LocationFadeIn = RateIn;
	C->LocationFadeOut = RateOut;
	return 1;
}

// The order of steps is also their priority. Breathing, the twist pose and the fixed spine turn
// all set B Spine1, for example, and the later step overrides the earlier one.
void AEPawn::TickGame(FLOAT DeltaSeconds)
{
	const FLOAT D = DeltaSeconds < 0.f ? 0.f : (DeltaSeconds > MaxLateDelta ? MaxLateDelta : DeltaSeconds);
	// A negative flag word drops every request at once and skips the rest of this frame.
	if (ProceduralFlags < 0)
	{
		ProceduralFlags = 0;
		return;
	}
	if (!GetSkelInstance()) return;
	// This copy gates the steps down to the glances; the foot plant and both pose steps read the
	// live member, so they see bits cleared earlier in the frame.
	const DWORD Flags = static_cast<DWORD>(ProceduralFlags);
	if (Flags & PPF_Talking) TickTalking(D);
	TickFootPlant();
	if (Flags & PPF_ArmsNoise) TickArmsSway(D);
	if (Flags & (PPF_Breathing | PPF_BreathingAlt)) TickBreathing(D, (Flags & PPF_BreathingAlt) != 0);
	else SwayWeight = 0.f;
	// Breathing that is switched off above loses its weight, so it fades in from nothing when it
	// is asked for again.
	if (Flags & PPF_Glances) TickGlances(D);
	TickBlendedPoses(D);
	TickFixedPoses();
}

namespace
{
	// The instance flag of a bone whose pose the foot placement sets.
	constexpr BYTE FootBoneFlag = 4;
	constexpr FLOAT UnevenFeetHeight = 2.f;

	// Negative or out-of-range indices simply answer no, but Instance itself must not be null.
	UBOOL IsFootBone(const USkeletalMeshInstance* Instance, INT Bone)
	{
		return Bone >= 0 && Bone < Instance->BoneFlags.Num() && (Instance->BoneFlags(Bone) & FootBoneFlag) != 0;
	}
}

UBOOL AEPawn::AreFeetUneven()
{
	const USkeletalMeshInstance* Instance = GetSkelInstance();
	if (!Instance || !IsFootBone(Instance, FootPlantBones[0]) || !IsFootBone(Instance, FootPlantBones[1])) return 0;
	// IsFootBone checked the indices against BoneFlags only; BoneFrames is a separate array and
	// needs its own bound.
	if (FootPlantBones[0] >= Instance->BoneFrames.Num() || FootPlantBones[1] >= Instance->BoneFrames.Num()) return 0;
	const FLOAT Rise = Instance->BoneFrames(FootPlantBones[0]).Origin.Z - Instance->BoneFrames(FootPlantBones[1]).Origin.Z;
	// Heights of 10 and 7.5 differ by 2.5 and count as uneven; a difference of exactly 2 does not.
	return std::fabs(Rise) > UnevenFeetHeight;
}

// Handles a one-shot request, with FootPlantActive as a latch from the accepted request until the
// spine's turn is idle again. It needs a mesh instance, which TickGame checks before calling.
void AEPawn::TickFootPlant()
{
	USkeletalMeshInstance* Instance = GetSkelInstance();
	const FName Spine(TEXT("B Spine"));
	// Tested before the request is read, so a plant that has just ended can be followed by a new
	// one in the same frame.
	if (FootPlantActive && IsBoneTurnIdle(Spine)) FootPlantActive = 0;
	if (!(ProceduralFlags & static_cast<INT>(PPF_FootPlant))) return;
	// The request is used up even when it is refused below; it is not retried on later frames.
	ProceduralFlags &= ~static_cast<INT>(PPF_FootPlant);
	if ((PawnFlagsA & (PAFA_LoopTurnBlend | PAFA_LoopBaseAnim)) || !bFootPlantEnabled || !IsFootBone(Instance, FootPlantBones[0])
		|| !IsFootBone(Instance, FootPlantBones[1]))
	{
		FootPlantActive = 0;
		return;
	}
	// A request during a running plant is dropped and leaves FootPlantAmount as it was.
	if (FootPlantActive) return;
	FootPlantActive = 1;
	if (FootPlantSpine)
		SetBoneRotation(Spine, FRotator(0, appTruncToInt(FootPlantSpineYaw * FootPlantAmount), 0), FootPlantSpineRateA, FootPlantSpineRateB, 0.f);
	// The pelvis is moved only when both feet are at about the same height. Starting weight 0
	// makes a new controller fade in rather than jump.
	if (bFootPlantPelvis && !AreFeetUneven())
		SetBoneOffset(FName(TEXT("B Pelvis")), FVector(0, 0, FootPlantPelvisHeight * FootPlantAmount), FootPlantPelvisRateA,
			FootPlantPelvisRateB, 0.f);
	// The amount serves one plant. Without a new value the next one would get a zero turn and a
	// zero offset.
	FootPlantAmount = 0.f;
}

namespace
{
	// The world frame of the bone of a kind, false when the skeleton lacks it.
	UBOOL KindFrame(USkeletalMeshInstance* Instance, INT Kind, FCoords& Out)
	{
		// Kind indexes BoneKindIndex directly, so it must be a valid kind. On failure Out keeps
		// its old contents.
		USkeletalMesh* SkelMesh = Instance ? Instance->GetSkeletalMesh() : nullptr;
		const INT Bone = SkelMesh ? SkelMesh->BoneKindIndex[Kind] : -1;
		if (Bone < 0 || Bone >= Instance->BoneFrames.Num()) return 0;
		Out = appComposeWithParent(Instance->BoneFrames(Bone), Instance->MeshToWorld);
		return 1;
	}

	// Dot products with the three axes; the frame's origin plays no part, so this suits directions
	// and offsets, not positions.
	FVector InFrame(const FVector& V, const FCoords& F) { return FVector(V | F.XAxis, V | F.YAxis, V | F.ZAxis); }

	constexpr INT AimSpineKinds[2] = {2, 3};
	constexpr INT AimNeckKind = 4;
}

// V is in world space and is brought into each bone's frame before use. An amount of zero or less
// leaves that part of the body as it is.
void AEPawn::SetAimOffset(const FVector& V, FLOAT SpineAmount, FLOAT HeadAmount, FLOAT Alpha, FLOAT RateA, FLOAT RateB)
{
	USkeletalMeshInstance* Instance = GetSkelInstance();
	if (!Instance) return;
	FCoords Frame;
	if (SpineAmount > 0.f)
	{
		static const TCHAR* const Bones[2] = {TEXT("B spine1"), TEXT("B spine2")};
		// The shares are negative, so the spine moves against V, the upper bone twice as far as
		// the lower. SpineAmount 0.6 gives about -0.2 and -0.4 of V.
		static constexpr FLOAT Shares[2] = {-0.3333f, -0.6666f};
		for (INT i = 0; i < 2; ++i)
			if (KindFrame(Instance, AimSpineKinds[i], Frame))
				SetBoneOffset(FName(Bones[i]), InFrame(V, Frame) * (SpineAmount * Shares[i]), RateA, RateB, Alpha);
	}
	if (HeadAmount > 0.f && KindFrame(Instance, AimNeckKind, Frame))
	{
		// V's horizontal part turned a quarter about Z: (1, 0, 0) gives the axis (0, 1, 0). A
		// purely vertical V leaves no axis, so neck and head are skipped, though the spine has
		// already been moved.
		const FVector Axis = InFrame(FVector(-V.Y, V.X, 0.f), Frame).SafeNormal();
		if (Axis.IsZero()) return;
		// The head turns back most of what the neck does: HeadAmount 10 turns the neck by -10
		// degrees and the head by 8. Both use the axis found in the neck's frame.
		SetBoneRotation(NeckBone, FCoords::FromAxisAngle(Axis, appDegToRad(-HeadAmount)).ToRotator(), RateA, RateB, Alpha);
		SetBoneRotation(HeadBone, FCoords::FromAxisAngle(Axis, appDegToRad(0.8f * HeadAmount)).ToRotator(), RateA, RateB, Alpha);
	}
}

// The index is shared with the sound volume's native of the same number; only a character answers it here.
static void intAEPawnexecSetAimOffset(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The arguments must be read in the script call's order, and before the cast, so that the
	// script stream moves past them even when Self is not a character.
	P_GET(FVector, Aim)
	P_GET(FLOAT, SpineAmount)
	P_GET(FLOAT, HeadAmount)
	P_GET(FLOAT, Alpha)
	P_GET(FLOAT, RateA)
	P_GET(FLOAT, RateB)
	P_FINISH
	if (AEPawn* Pawn = Cast<AEPawn>(Self)) Pawn->SetAimOffset(Aim, SpineAmount, HeadAmount, Alpha, RateA, RateB);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecSetAimOffset, 1113)

FLOAT AEPawn::SwayNoise(INT Phase) const
{
	// Phase is 0 to 4: the first three serve breathing, the last two the arms. Without a level the
	// noise is 0, which leaves the arm sway with no turn.
	return Level ? Level->NoiseTable.Evaluate(SwayNoisePhase[Phase]) : 0.f;
}

void AEPawn::ResetSway()
{
	// Different starting points keep the noise channels from moving in step.
	static constexpr FLOAT StartPhases[5] = {1.f, 2.f, 3.f, 1.5f, 2.3f};
	for (INT i = 0; i < 5; ++i) SwayNoisePhase[i] = StartPhases[i];
	for (FLOAT& S : SpeedSamples) S = 0.f;
	SpeedSampleIndex = 0;
	// Speed sampling restarts from the present level time, or from 0 when there is no level info.
	LastSpeedSampleTime = LevelInfo ? LevelInfo->LevelTime : 0.f;
}

void AEPawn::TickArmsSway(FLOAT D)
{
	SwayNoisePhase[3] += 0.012f;
	SwayNoisePhase[4] += 0.01f;
	// Half a radian per second, so one full cycle takes about 12.6 seconds.
	BreathPhase += D * 0.5f;
	// Dropping the remainder is barely visible, because the sine is close to 0 on both sides of
	// the wrap.
	if (BreathPhase >= TwoPi) BreathPhase = 0.f;
	const FLOAT S = std::sin(BreathPhase) * 4000.f;
	const FLOAT N4 = SwayNoise(3), N5 = SwayNoise(4);
	// The noise channels are crossed: each upper arm shares its channel with the opposite forearm.
	// The forearms also take the opposite pitch sign, so they bend against the upper arms.
	const struct { const TCHAR* Bone; FLOAT N, Pitch; } Arms[] = {
		{TEXT("B L Upperarm"), N5, S}, {TEXT("B R Upperarm"), N4, S}, {TEXT("B L Forearm"), N4, -S}, {TEXT("B R Forearm"), N5, -S}};
	for (const auto& A : Arms)
		SetBoneRotation(FName(A.Bone), FRotator(appTruncToInt(A.N * A.Pitch), appTruncToInt(A.N * 3000.f), appTruncToInt(A.N * 2800.f)), 0.1f, 1.f, 1.f);
}

void AEPawn::TickBreathing(FLOAT D, UBOOL bStanding)
{
	// The chest breathes only while the body stands still; moving keeps the weight for later.
	if (!Velocity.IsZero()) return;
	SwayNoisePhase[0] += 0.001f;
	SwayNoisePhase[1] += 0.0002f;
	SwayNoisePhase[2] += 0.0006f;
	// The weight reaches 1 in a third of a second and stays there.
	SwayWeight = SwayWeight + 3.f * D < 1.f ? SwayWeight + 3.f * D : 1.f;
	// After a run the breath is deeper and faster.
	const FLOAT M = RecentSpeed();
	// With a recent speed of 0 the amount rises by 325 a second and falls 2.1 times as fast, by
	// 682.5. A recent speed of 400 raises the first figure to 925.
	const FLOAT Step = D * (M * 1.5f + 325.f);
	if (PawnFlagsA & PAFA_BreathDirection) SwayAmount += Step;
	else SwayAmount -= Step * 2.1f;
	// The direction flag flips at the two ends, 0 and SwayLimit plus 1.5 times the recent speed.
	// The amount is not clamped, so it can pass either end by one step.
	if (M * 1.5f + SwayLimit <= SwayAmount) PawnFlagsA &= ~static_cast<DWORD>(PAFA_BreathDirection);
	if (SwayAmount <= 0.f) PawnFlagsA |= PAFA_BreathDirection;
	// The scaled value is stored back, which holds the breath small during the fade in. From 0
	// with D at 0.1, the first rising frame gives 32.5 * 0.3 = 9.75. At weight 1 this changes
	// nothing.
	SwayAmount *= SwayWeight;
	const FLOAT J = SwayAmount, W = SwayWeight;
	auto Turn = [&](const TCHAR* Bone, FLOAT Pitch, FLOAT Yaw, FLOAT Roll)
	{ SetBoneRotation(FName(Bone), FRotator(appTruncToInt(Pitch), appTruncToInt(Yaw), appTruncToInt(Roll)), 0.1f, 1.f, 1.f); };
	const TCHAR* Neck = NeckBone != FName(NAME_None) ? *NeckBone : TEXT("");
	if (bStanding)
	{
		// The three pitches add up to zero, as do the three yaws, so the chest moves while the
		// head stays nearly steady.
		Turn(TEXT("B Spine1"), J * 0.5f, J * 0.1f, 0.f);
		Turn(TEXT("B Spine2"), -J, J * -0.2f, 0.f);
		Turn(Neck, J * 0.5f, J * 0.1f, 0.f);
		return;
	}
	Turn(TEXT("B Spine1"), 0.f, J, 0.f);
	Turn(TEXT("B Spine2"), 0.f, -2.f * J, 0.f);
	Turn(Neck, 0.f, J, 0.f);
	// Clavicle and upper arm pitch by opposite amounts, so the shoulder's lift is largely taken
	// back out of the arm; the right side mirrors the left.
	Turn(TEXT("B L Clavicle"), J * -0.8f, 0.f, 0.f);
	Turn(TEXT("B L Upperarm"), J * 0.8f, SwayNoise(1) * 1900.f * W, SwayNoise(2) * 1800.f * W);
	Turn(TEXT("B R Clavicle"), J * 0.8f, 0.f, 0.f);
	Turn(TEXT("B R Upperarm"), J * -0.8f, SwayNoise(0) * 1900.f * W, SwayNoise(2) * 1800.f * W);
}

void AEPawn::TickGlances(FLOAT D)
{
	// Speaking cancels the request itself, so glances do not resume afterwards until the flag is
	// set again.
	if (PawnFlagsB & PAFB_Speaking)
	{
		ProceduralFlags &= ~static_cast<INT>(PPF_Glances);
		return;
	}
	GlanceTimer -= D;
	if (GlanceTimer > 0.f) return;
	// The next change comes after 1 to 4 seconds, for a glance and for the return from one alike.
	GlanceTimer = appFrand() * 3.f + 1.f;
	// A non-zero yaw marks a glance in progress, so this expiry releases it. The same angles are
	// sent again with only the rates changed, then cleared so that the next expiry picks a new
	// glance. A drawn yaw of 0 counts as no glance.
	if (GlanceRotation[1] != 0)
	{
		SetBoneRotation(HeadBone, FRotator(GlanceRotation[0], GlanceRotation[1], GlanceRotation[2]), 0.f, 5.f, 1.f);
		GlanceRotation[0] = GlanceRotation[1] = GlanceRotation[2] = 0;
		return;
	}
	GlanceRotation[0] = 0;
	GlanceRotation[1] = appSafeMod(appRand(), 6000) - 3000;
	GlanceRotation[2] = appSafeMod(appRand(), 6000) - 3000;
	SetBoneRotation(HeadBone, FRotator(GlanceRotation[0], GlanceRotation[1], GlanceRotation[2]), appFrand() * 5.f + 2.f, 0.f, 0.f);
}

// Moves each pose's current weight toward its target and applies it. Whoever sets a pose bit must
// also set a target above 0, or the pose ends on the first tick.
void AEPawn::TickBlendedPoses(FLOAT D)
{
	for (const FPoseRule& Rule : PoseRules)
	{
		FLOAT& Current = PoseWeights[Rule.Slot][0];
		FLOAT& Target = PoseWeights[Rule.Slot][1];
		if (!(ProceduralFlags & static_cast<INT>(Rule.Bit)))
		{
			// Clearing a bit from outside forgets both weights, so the pose starts again from 0
			// the next time.
			Current = Target = 0.f;
			continue;
		}
		Current = appStepToward(Current, Target, Target > Current ? Rule.Up : Rule.Down, D);
		if (Current <= 0.f)
		{
			Current = 0.f;
			// A pose that has faded out clears its own bit; lowering the target to 0 is therefore
			// the smooth way to end it.
			ProceduralFlags &= ~static_cast<INT>(Rule.Bit);
			continue;
		}
		ApplyPose(Rule.Bit, Current);
	}
	// The shoulder pose shares the arms pose's weights when that pose is off.
	if ((ProceduralFlags & static_cast<INT>(PPF_PoseShoulder)) && !(ProceduralFlags & static_cast<INT>(PPF_PoseArms)))
		ApplyPose(PPF_PoseShoulder, PoseWeights[2][0]);
}

// W scales the angles, not the controller's weight: at 0.5 a yaw of -12000 becomes -6000.
void AEPawn::ApplyPose(DWORD Bit, FLOAT W)
{
	static const FBoneTurn Forearm[] = {{TEXT("B R Forearm"), 7000, 0, 0}};
	static const FBoneTurn Twist[] = {{TEXT("B Spine"), 0, -7000, 0}, {TEXT("B Spine1"), 0, -1000, 0}, {TEXT("B Spine2"), 0, 7000, 0}};
	// The same pose as Arms with left and right exchanged: pitch and roll change sign, yaw does
	// not.
	static const FBoneTurn ArmsMirrored[] = {{TEXT("B R Forearm"), -1000, 0, 0}, {TEXT("B R Upperarm"), 0, 2000, 6000},
		{TEXT("B L Forearm"), 0, -12000, 0}, {TEXT("B L Upperarm"), 0, 12000, 0}};
	static const FBoneTurn Arms[] = {{TEXT("B L Forearm"), 1000, 0, 0}, {TEXT("B L Upperarm"), 0, 2000, -6000},
		{TEXT("B R Forearm"), 0, -12000, 0}, {TEXT("B R Upperarm"), 0, 12000, 0}};
	// The yaws cancel, -2000 - 5000 + 7000 = 0, so the torso twists but what sits above the chest
	// keeps its heading. Used for mirrored and plain meshes alike.
	static const FBoneTurn ArmsSpine[] = {{TEXT("B Spine"), 0, -2000, 0}, {TEXT("B Spine1"), 0, -5000, 0}, {TEXT("B Spine2"), 0, 7000, 0}};
	static const FBoneTurn Shoulder[] = {{TEXT("B R Forearm"), 0, -20000, 0}, {TEXT("B R Upperarm"), 0, 20000, 0}};
	static const FBoneTurn Aim[] = {{TEXT("B R Upperarm"), 0, 2000, -1000}, {TEXT("B R Forearm"), -800, 0, 0}, {TEXT("B R Hand"), -3000, 0, 0}};
	static const FBoneTurn Lean[] = {{TEXT("B Spine1"), 0, 0, 15000}};
	auto Apply = [&](const FBoneTurn* Turns, INT Count)
	{
		for (INT i = 0; i < Count; ++i) SetBoneRotation(FName(Turns[i].Bone), Scaled(Turns[i], W), 3.f, 20.f, 1.f);
	};
	switch (Bit)
	{
	case PPF_PoseForearm: Apply(Forearm, 1); break;
	case PPF_PoseTwist: Apply(Twist, 3); break;
	case PPF_PoseArms:
		if (IsMeshMirrored()) Apply(ArmsMirrored, 4);
		else Apply(Arms, 4);
		Apply(ArmsSpine, 3);
		break;
	case PPF_PoseShoulder: Apply(Shoulder, 2); break;
	case PPF_PoseAim: Apply(Aim, 3); break;
	case PPF_PoseLean: Apply(Lean, 1); break;
	default: break;
	}
}

// These poses have no ramp of their own and leave their bits set, so they are sent in full every
// frame until the flag is cleared. Running last, they override the spine turns set earlier in the
// frame.
void AEPawn::TickFixedPoses()
{
	if (ProceduralFlags & static_cast<INT>(PPF_FixedSpineTurn))
	{
		SetBoneRotation(FName(TEXT("B Spine1")), FRotator(0, -5000, 0), 3.f, 5.f, 1.f);
		SetBoneRotation(FName(TEXT("B Spine2")), FRotator(0, 2000, 0), 3.f, 5.f, 1.f);
	}
	if (ProceduralFlags & static_cast<INT>(PPF_FixedSpineBack)) SetBoneOffset(FName(TEXT("B Spine")), FVector(-15, 0, 0), 3.f, 5.f, 1.f);
	if (ProceduralFlags & static_cast<INT>(PPF_FixedChestShift)) SetBoneOffset(FName(TEXT("B Spine2")), FVector(-15, 80, 0), 200.f, 200.f, 1.f);
}

void AEPawn::Blink()
{
	for (const TCHAR* Lid : {TEXT("BF R UprEyeLid"), TEXT("BF L UprEyeLid")}) SetBoneRotation(FName(Lid), FRotator(0, 0, -8000), 20.f, 10.f, 1.f);
	// With the eyes flagged shut, the eyeballs are also shifted slightly. This uses the location
	// half of their controllers and so does not disturb the turn set by ApplyEyeWander.
	if (PawnFlagsA & PAFA_EyesShut)
		for (const TCHAR* Eye : {TEXT("BF R Eye"), TEXT("BF L Eye")}) SetBoneOffset(FName(Eye), FVector(1, 1, 0), 20.f, 20.f, 1.f);
}

void AEPawn::ApplyEyeWander()
{
	for (const TCHAR* Eye : {TEXT("BF L Eye"), TEXT("BF R Eye")}) SetBoneRotation(FName(Eye), FRotator(EyeWanderPitch, 0, EyeWanderYaw), 1.f, 1.f, 1.f);
}

static void intAEPawnexecResetSway(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEPawn* Pawn = Cast<AEPawn>(Self)) Pawn->ResetSway();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPawnexecResetSway, 1704)
