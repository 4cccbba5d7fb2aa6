// How the character meets the physical world: pushes on the ragdoll's body
// parts when hit, turning and facing, landing after a fall, getting up after
// lying as a ragdoll, re-aligning after root motion and the posture class.
#include "game/Pawns/EAIPawn.h"

#include "core/Math/GlobalMath.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/ScriptMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Pawns/NpcControllerLink.h"
#include "engine/Mesh/BoneFrames.h"
#include "game/Pawns/PawnAnimChannels.h"


namespace
{
	constexpr INT BodyPartCount = 17;
	constexpr FLOAT HitImpulseLength = 4000.f;
	constexpr FLOAT KnockImpulseScale = 20.f;
	constexpr FLOAT KnockImpulseLimit = 10000.f;
	// Negative because falling speed is a negative Velocity.Z; a fall is heavy at or below this
	// value.
	constexpr FLOAT HeavyFallSpeed = -700.f;
	// With a blend the yaw counts as arrived this close (rotation units).
	constexpr INT BlendArrival = 4;
	constexpr FLOAT PostureSpeedBreak = 0.65f;
	// Actors that carry a surface type of their own.
	constexpr DWORD SurfaceActorBits = 0x20200;

	struct FPartShare
	{
		INT Part;
		FLOAT Share;
	};
	struct FRegionImpulses
	{
		INT Region;
		FPartShare Parts[5];
		// Tells how many entries of Parts are filled. It must match the row, since an unfilled
		// entry is zero and would name part 0.
		INT Count;
	};
	// Which body parts a hit of the plain class pushes, by the region it struck.
	const FRegionImpulses RegionTable[] = {
		{1, {{4, 0.8f}, {3, 0.6f}, {2, 0.4f}, {1, 0.2f}}, 4},
		{2, {{0, 1.f}, {1, 0.8f}, {2, 0.6f}, {3, 0.4f}, {4, 0.8f}}, 5},
		{9, {{0, 1.f}, {1, 0.8f}, {2, 0.6f}, {3, 0.4f}, {4, 0.8f}}, 5},
		{3, {{12, 2.f}}, 1}, {4, {{14, 2.f}}, 1}, {5, {{16, 2.f}}, 1}, {6, {{6, 2.f}}, 1}, {7, {{8, 2.f}}, 1},
		{8, {{10, 2.f}}, 1}, {10, {{11, 2.f}}, 1}, {11, {{13, 2.f}}, 1}, {12, {{15, 2.f}}, 1}, {13, {{5, 2.f}}, 1},
		{14, {{7, 2.f}}, 1}, {15, {{9, 2.f}}, 1},
		{16, {{0, -0.4f}, {2, 0.4f}, {3, 0.8f}, {4, -0.4f}}, 4},
		{17, {{0, -0.4f}, {2, 0.4f}, {3, 0.8f}, {4, -0.4f}}, 4},
	};
	// A knock (classes 3 and 8) pushes the trunk, the head and the upper arms alike.
	const INT KnockParts[] = {0, 1, 2, 3, 5, 6, 11, 12};

	FVector NoDownward(const FVector& V) { return FVector(V.X, V.Y, V.Z < 0.f ? 0.f : V.Z); }

	FVector WithLength(const FVector& V, FLOAT Length)
	{
		const FLOAT Size = V.Size();
		// A zero vector has no direction and comes back unchanged, which avoids dividing by zero.
		return Size > 0.f ? V * (Length / Size) : V;
	}

	UBOOL PatternForbidsHits(AEPawn* Pawn)
	{
		DWORD Flags = 0;
		// The order matters: Flags is filled by the call and is read only after that call reports
		// success.
		return Pawn->Controller && Pawn->Controller->HasFlag2(AEPawn::PawnAIActorBit) && Pawn->GetControllerPatternFlags(Flags) && (Flags & 0x1000);
	}

	FLOAT FrameDelta(const AEPawn* Pawn) { return Pawn->LevelInfo ? Pawn->LevelInfo->FrameDeltaTime : 0.f; }
}

void AEPawn::AddBoneImpulse(INT Part, const FVector& Impulse)
{
	USkeletalMeshInstance* Instance = GetSkelInstance();
	// Script hands the part over: one the ragdoll lacks is not queued.
	if (!Instance || Part < 0 || Part >= BodyPartCount) return;
	// The range check must come before this narrowing: part 256 would otherwise become 0 and push
	// the wrong part.
	Instance->QueueRagdollImpulse(static_cast<BYTE>(Part), Impulse);
}

void AEPawn::ApplyHitImpulses(BYTE Class, INT Region, const FVector& Momentum, UBOOL bStrong, UBOOL bExtra)
{
	if (IsPendingDestroy() || PatternForbidsHits(this)) return;
	USkeletalMeshInstance* Instance = GetSkelInstance();
	if (!Instance) return;
	// Pending pushes are dropped before the class is looked at, so a new hit replaces the old ones
	// even when its own class or region queues nothing.
	Instance->ClearPendingBodyImpulses();
	// The downward part goes before the length is set, so the full length lies in what remains:
	// (3000, 0, -4000) becomes (3000, 0, 0) and then (4000, 0, 0).
	FVector V = NoDownward(Momentum);
	// A blow of class 5 to region 1 pushes as a plain hit to the body, at its own strength.
	if (Class == 5 && Region == 1)
	{
		Class = 0;
		Region = 9;
	}
	else
		V = WithLength(V, HitImpulseLength);
	// The factors multiply. A strong, extra hit on a ragdoll gives 4000 * 0.5 * 3 * 1.5 = 9000,
	// and a part with share 0.8 receives 7200.
	if (Physics == PHYS_PawnRagdoll) V *= 0.5f;
	if (bStrong) V *= 3.f;
	if (bExtra) V *= 1.5f;
	if (Class == 0)
	{
		for (const FRegionImpulses& R : RegionTable)
		{
			if (R.Region != Region) continue;
			for (INT i = 0; i < R.Count; ++i) AddBoneImpulse(R.Parts[i].Part, V * R.Parts[i].Share);
			break;
		}
		return;
	}
	if (Class == 8 || (Class == 3 && !Momentum.IsZero()))
	{
		HitClass = 3;
		// The knock starts again from the raw momentum, so the factors applied to V have no effect
		// on it. A momentum of length 600 scales to 12000 and is cut to 10000; the player's upward
		// part is reduced after that cut.
		FVector W = NoDownward(Momentum) * KnockImpulseScale;
		if (W.Size() > KnockImpulseLimit) W = WithLength(W, KnockImpulseLimit);
		if (HasPlayerFlag()) W.Z *= 0.2f;
		for (INT Part : KnockParts) AddBoneImpulse(Part, W);
	}
}

void AEPawn::JitterBones(FLOAT Scale)
{
	USkeletalMeshInstance* Instance = GetSkelInstance();
	if (!Instance) return;
	// Each part draws its own random direction, all with length Scale, so the parts are shaken
	// independently.
	for (INT Part = 0; Part < BodyPartCount; ++Part) Instance->QueueRagdollPush(static_cast<BYTE>(Part), appRandomUnitVector() * Scale);
}

void AEPawn::StartRagdollImpulse(const FVector& Impulse)
{
	HkTermBody();
	// The ragdoll takes its first push from the queue when it starts.
	AddBoneImpulse(0, Impulse);
	HkStartRagdoll(0, Impulse, FRotator(0, 0, 0));
}

// Works out one frame's step of a turn without changing the pawn. Only yaw turns, pitch and roll
// stay as in Current, a Rate of 0 falls back to TurnRate, and the return value tells whether the
// turn has arrived.
INT AEPawn::ComputeTurnToward(const FRotator& Current, const FRotator& Desired, FRotator& Out, INT Rate, FLOAT Blend)
{
	const INT Step = Rate ? Rate : TurnRate;
	FRotator Turned(Current.Pitch, appTurnToward(static_cast<FLOAT>(Step) * FrameDelta(this), Current.Yaw, Desired.Yaw), Current.Roll);
	if (Blend > 0.f)
	{
		const FRotator Blended = appSlerpRotator(Blend, Desired, Turned);
		Turned.Yaw = Blended.Yaw;
	}
	Out = Turned;
	// Masking to 16 bits and reading the result as signed gives the short way round the circle.
	// Yaw 2 against 65534 yields a gap of 4, not -65532, which counts as arrived with a blend but
	// not without one.
	const INT Gap = static_cast<SWORD>((Turned.Yaw - Desired.Yaw) & 0xFFFF);
	return Blend > 0.f ? (Gap >= -BlendArrival && Gap <= BlendArrival) : Gap == 0;
}

INT AEPawn::TurnToward(const FRotator& Desired, INT Rate, FLOAT Blend)
{
	FRotator Out;
	const INT bArrived = ComputeTurnToward(Rotation, Desired, Out, Rate, Blend);
	if (Level) SetRotation(Out);
	else Rotation = Out;
	return bArrived;
}

FVector AEPawn::GetFacingVector() const
{
	return Rotation.Vector();
}

// Returns 1 when a landing animation is started or LandedAnim is already playing, and 0 when none
// is chosen. The early return for LandedAnim leaves physics and velocity untouched.
INT AEPawn::PlayLanding()
{
	const FPawnAnimChannels Ch(GetSkelInstance());
	const FName Playing = Ch.Sequence(0);
	if (LandedAnim != FName(NAME_None) && Playing == LandedAnim) return 1;
	const FLOAT* HardFall = appScriptMemberSlot<FLOAT>(PawnTuning, TEXT("HardFallSpeed"), UFloatProperty::StaticClass());
	// The falling speed is kept here because the velocity is zeroed below, before the speed is
	// needed once more to choose how the animation starts.
	const FLOAT FallZ = Velocity.Z;
	FName Choice(NAME_None);
	FLOAT Tween = 0.f;
	// The hard fall is tested first, since such a speed may pass the heavy test too: with
	// HardFallSpeed at 800, a fall at -900 is hard. A missing or non-positive setting turns this
	// case off.
	if (HardFall && *HardFall > 0.f && Abs(FallZ) >= *HardFall)
	{
		Choice = HardLandAnim;
		bHeavyFall = 0;
	}
	else if (FallZ <= HeavyFallSpeed || bHeavyFall)
	{
		Choice = HeavyLandAnim;
		// The flag outlasts this landing. While it is set, slower falls also land heavily, and
		// within this method only a hard landing clears it.
		bHeavyFall = 1;
	}
	else if (Acceleration.IsZero())
	{
		Choice = SoftLandAnim;
		if (eventIsJumpingForward()) Tween = 0.1f;
	}
	if (Playing != FName(NAME_None) && (Playing == HardLandAnim || Playing == SoftLandAnim || Playing == HeavyLandAnim)) Tween = 0.2f;
	SetPhysics(InitialPhysics);
	// Physics has already been restored at this point. A pawn that lands lightly while still
	// accelerating has no Choice, so it leaves here with its velocity intact and keeps moving.
	if (Choice == FName(NAME_None) || Choice == LandedAnim) return 0;
	Velocity = FVector(0.f, 0.f, 0.f);
	Acceleration = FVector(0.f, 0.f, 0.f);
	const AEPlayerController* PC = Cast<AEPlayerController>(Controller);
	const UBOOL bKeepRecovery = PC && (PC->MoveFlags & PMF_NoRepeatFireB);
	if (FallZ <= HeavyFallSpeed)
		PlayFullBodyFading(Choice, 1.f, Tween, bKeepRecovery, 0);
	else
	{
		if (Ch.Instance && Ch.Instance->EnsureChannel(0)) Ch.Instance->SetAnimFrameValue(0, bHeavyFall ? 0.4f : 0.3f);
		PlayFullBodyFading(Choice, 1.f, 0.2f, bKeepRecovery, 0);
	}
	return 1;
}

void AEPawn::WakeUp(const FVector& Impulse, UBOOL bAsGoal)
{
	StartRagdollImpulse(Impulse);
	USkeletalMeshInstance* Instance = GetSkelInstance();
	USkeletalMesh* SkelMesh = Instance ? Instance->GetSkeletalMesh() : nullptr;
	// The ragdoll has been started by now even if the mesh has no wake-up animation. One sequence
	// is looked up to stand for the whole set.
	if (!SkelMesh || !Instance->FindSequence(FName(TEXT("WakeBkAlUp0")))) return;
	// The reference bones tell how the body lies: on its back, its side or its front.
	const INT A = SkelMesh->FixedBoneA, B = SkelMesh->FixedBoneB;
	const UBOOL bHaveBones = A >= 0 && B >= 0 && A < Instance->BoneFrames.Num() && B < Instance->BoneFrames.Num();
	const FCoords Frame = bHaveBones ? appComposeWithParent(Instance->BoneFrames(A), Instance->MeshToWorld) : FCoords();
	const FVector Second = bHaveBones ? appComposeWithParent(Instance->BoneFrames(B), Instance->MeshToWorld).Origin : FVector(0, 0, 0);
	// A downward Y axis on the first bone means back or side, and the height of the second bone
	// decides between them. With the first at 50, a second at 65 is more than 10 higher and picks
	// the side; one at 55 picks the back.
	if (Frame.YAxis.Z < 0.f)
		WakeUpAnim = FName(Second.Z > Frame.Origin.Z + 10.f ? TEXT("WakeSiAlUp0") : TEXT("WakeBkAlUp0"));
	else
		WakeUpAnim = FName(TEXT("WakeFtAlUp0"));
	AEAIPawn* Npc = HasAIFlag() ? Cast<AEAIPawn>(this) : nullptr;
	// If the controller link takes the goal, it has received the animation and the place, and
	// nothing is played here. If it declines, the pawn plays the animation itself below.
	if (bAsGoal && Npc && Npc->ControllerLink && Npc->ControllerLink->TakeWakeUpGoal(WakeUpAnim, Location)) return;
	const FName Anim = Npc ? AnimVariantOf(WakeUpAnim) : WakeUpAnim;
	const FPawnAnimChannels Ch(Instance);
	for (INT Channel : {1, 2, 3, 4, 5, 6, 9}) Ch.Fade(Channel, 0.f, 0.2f, 1);
	Ch.Fade(7, 0.f, 0.1f, 1);
	Ch.Play(0, Anim, 1.f, 0.3f, 0);
	// RealignRootMotion acts only in this physics mode, so the wake-up has to leave the pawn in
	// it.
	SetPhysics(7);
}

// Moves the pawn so that its location fits the root bone's present place when Anim takes over,
// then gives it back its initial physics.
void AEPawn::RealignRootMotion(FName Anim)
{
	USkeletalMeshInstance* Instance = GetSkelInstance();
	if (Physics != 7 || !Instance || !Instance->FindSequence(Anim) || Instance->BoneFrames.Num() == 0) return;
	const FVector Root = appComposeWithParent(Instance->BoneFrames(0), Instance->MeshToWorld).Origin;
	const FCoords Axes = GMath.IdentityCoords / Rotation;
	const FVector World = Location - Root;
	// The operator | is a dot product here: it expresses the world offset from root bone to pawn
	// along the pawn's own axes.
	const FVector Local(World | Axes.XAxis, World | Axes.YAxis, World | Axes.ZAxis);
	FVector Offset(0, 0, 0);
	FQuaternion Turn;
	Instance->GetRootBonePose(Anim, 1.f, Offset, Turn);
	// The animation's axes differ from the pawn's: its -Y lies along the pawn's X, its X along the
	// pawn's Y, and Z is reversed. With Offset (5, -20, -80) and Local (18, 5, 80), Fix is (2, 0,
	// 0), a move of 2 along the pawn's X axis.
	const FVector Fix(-Offset.Y - Local.X, Offset.X - Local.Y, -Offset.Z - Local.Z);
	const FVector Correction = Axes.XAxis * Fix.X + Axes.YAxis * Fix.Y + Axes.ZAxis * Fix.Z;
	FPawnAnimChannels(Instance).Play(0, Anim, 1.f, 0.f, 1);
	if (Level) Level->FarMoveActor(this, Location + Correction);
	else Location += Correction;
	SetPhysics(InitialPhysics);
}

void AEPawn::UpdatePostureClass()
{
	const UBOOL bStanding = !IsCrouched();
	// Packs two answers into 0 to 3: 2 is added above the speed break and 1 when standing.
	// Standing at 0.8 gives 3, crouched at exactly 0.65 gives 0.
	PostureClass = static_cast<BYTE>((PawnSpeedFraction <= PostureSpeedBreak ? 0 : 2) + (bStanding ? 1 : 0));
}

AActor* AEPawn::TraceFootSurface(INT Foot, FVector& OutLocation, FVector& OutNormal, BYTE& OutSurface)
{
	OutSurface = 0;
	USkeletalMeshInstance* Instance = GetSkelInstance();
	const INT Bone = Foot == 2 ? FootPlantBones[1] : FootPlantBones[0];
	// On this early return OutLocation and OutNormal are not written; only OutSurface has a value,
	// 0.
	if (!Instance || !Level || Bone < 0 || Bone >= Instance->BoneFrames.Num()) return nullptr;
	const FVector At = appComposeWithParent(Instance->BoneFrames(Bone), Instance->MeshToWorld).Origin;
	const UBOOL bSideways = HasPlayerFlag() && Controller
		&& (Controller->IsInState(FName(TEXT("s_Pipe"))) || Controller->IsInState(FName(TEXT("s_Rappelling")))
			|| Controller->IsInState(FName(TEXT("s_DualRappelling"))));
	// The usual trace starts 25 above the foot, so a foot slightly sunk into the floor still finds
	// it. On a pipe or rope it runs along the world's X axis instead, whichever way the pawn
	// faces.
	const FVector Start = bSideways ? At + FVector(10, 0, 0) : At + FVector(0, 0, 25);
	const FVector End = bSideways ? At - FVector(100, 0, 0) : At - FVector(0, 0, 100);
	AActor* Hit = Trace(OutLocation, OutNormal, End, Start, FVector(0, 0, 0), nullptr, 3, 0);
	// Materials carry no surface byte here: the hit actor's own stands for the ground's.
	if (Hit && (Hit->ActorFlags2 & SurfaceActorBits)) OutSurface = Hit->SurfaceType;
	return Hit;
}

BYTE AEPawn::UpdateFootSurface(FVector& OutLocation, FVector& OutNormal)
{
	BYTE Surface = 0;
	TraceFootSurface((PawnFlagsB & PAFB_SecondFoot) ? 2 : 1, OutLocation, OutNormal, Surface);
	// A trace that finds no surface stores 0, so the value of an earlier step does not linger.
	FootSurface = Surface;
	return FootSurface;
}

void AEPawn::SpawnFootprint(INT Kind)
{
	if (Kind < 0 || Kind > 2) return;
	FVector At, Normal;
	const BYTE Surface = UpdateFootSurface(At, Normal);
	// Only these two surfaces take a print. Since a nonzero surface requires a hit, this test also
	// ensures that At and Normal were filled before they are used.
	if (Surface != 11 && Surface != 16) return;
	const TCHAR* Names[] = {TEXT("FootprintClass0"), TEXT("FootprintClass1"), TEXT("FootprintClass2")};
	UObject* const* Slot = appScriptMemberSlot<UObject*>(LevelInfo, Names[Kind], UClassProperty::StaticClass());
	UClass* Class = Slot ? Cast<UClass>(*Slot) : nullptr;
	if (Class && Level) Level->SpawnActor(Class, NAME_None, At, Normal.Rotation());
}
