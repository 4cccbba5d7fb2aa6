/*
 * Runs a flying pawn with a camera head, attached moving parts, two beams and a light.
 * PostBeginPlay spawns the parts and keeps pointers to them, and OnDestroyActor gives them up
 * again. In the game, Tick eases the lift value and then traces along the view, using the free
 * share of that ray to size the beams and the light. LookAtPoint turns the stored head angles step
 * by step and writes them to two bones. GetViewPoint supplies the eye position and direction that
 * sight, head turning and the ray share all start from.
 */
#include "game/Pawns/EUAVDrone.h"
#include "game/Pawns/PawnVisibility.h"
#include "../Rules/GameNativeMembers.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/SafeArith.h"
#include "core/Math/CheckResult.h"
#include "core/Math/MathFunctions.h"
#include "core/Object/NativeRegistry.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Light.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Mesh/SkeletalMesh.h"
#include "engine/Mesh/StaticMesh.h"

#include <algorithm>
#include <cmath>

IMPLEMENT_CLASS(AEUAVDrone)

namespace
{
	const UBOOL GEUAVDroneInstalled = appInstallStaticClassAccessor(TEXT("AEUAVDrone"), &AEUAVDrone::StaticClass);

	constexpr FLOAT DroneEyeReach = 1000.f;
	constexpr FLOAT DroneEyeForward = 20.f;
	constexpr DWORD DroneEyeTraceFlags = 7;
	constexpr FLOAT DroneNearSight = 200.f;
	constexpr FLOAT DroneOuterSightShare = 0.8f;
	constexpr BYTE DroneUnawareLimit = 121;
	constexpr FLOAT DroneLightBase = 250.f;
	constexpr FLOAT DroneLightIntensity = 4.f;
	const FVector DroneBeamScale(20.f, 15.f, 15.f);
	// Once on its goal the head follows the goal at once, until a new look point.
	constexpr INT DroneSnapStep = 100000;
	constexpr INT DroneBusyStep = 5000, DroneAlertStep = 2000, DroneCalmStep = 1000;
	constexpr INT DroneQuarterTurn = 16384;

	// Wraps an angle into the signed 16-bit range, where 65536 units are a full turn: 40000
	// becomes -25536 and 65536 becomes 0. Two values for the same direction then compare equal.
	INT DroneNormalised(INT A) { return static_cast<SWORD>(static_cast<_WORD>(A)); }
	INT DroneStepToward(INT Current, INT Goal, INT Step)
	{
		return DroneNormalised(appTurnToward(static_cast<FLOAT>(Step), Current, Goal));
	}
}

void AEUAVDrone::StaticConstructor()
{
	const FGameMember Members[] = {
		{GAME_MEMBER(SpinRateA), GMK_Float}, {GAME_MEMBER(SpinRateB), GMK_Float}, {GAME_MEMBER(SpinBone), GMK_Name},
		{GAME_MEMBER(EffectBoneB), GMK_Name}, {GAME_MEMBER(DockPartClass), GMK_Object}, {GAME_MEMBER(SpinPartA), GMK_Object},
		{GAME_MEMBER(SpinPartB), GMK_Object}, {GAME_MEMBER(DockPart), GMK_Object}, {GAME_MEMBER(BeamPartA), GMK_Object},
		{GAME_MEMBER(BeamPartB), GMK_Object}, {GAME_MEMBER(SpinMeshA), GMK_Object}, {GAME_MEMBER(SpinMeshB), GMK_Object},
		{GAME_MEMBER(BeamMeshA), GMK_Object}, {GAME_MEMBER(BeamMeshB), GMK_Object}, {GAME_MEMBER(ScanAngle), GMK_Float},
		{GAME_MEMBER(CamPitch), GMK_Int}, {GAME_MEMBER(CamYaw), GMK_Int}, {GAME_MEMBER(CamRoll), GMK_Int},
		{GAME_MEMBER(DroneFlags), GMK_Int}, {GAME_MEMBER(LiftFraction), GMK_Float}, {GAME_MEMBER(LookFlags), GMK_Int},
		{GAME_MEMBER(RenderLevel), GMK_Byte}, {GAME_MEMBER(MaxVerticalSpeed), GMK_Float},
	};
	appRegisterGameMembers(GetClass(), Members, appGameMemberCount(Members));
}

FLOAT AEUAVDrone::GetMoveSpeedForType(INT Type)
{
	(void)Type;
	return 100.f;
}

// A negative ViewBoneIndex means the bone is not resolved yet, so a failed lookup is tried again
// on the next call. OutFrame may be null.
void AEUAVDrone::GetViewPoint(FVector& OutLocation, FVector& OutDirection, FCoords* OutFrame)
{
	USkeletalMeshInstance* Instance = GetSkelInstance();
	if (Instance && ViewBoneIndex < 0) ViewBoneIndex = Instance->FindBone(ViewBone);
	// A mesh without the eye bone sees like a mesh-less drone, along its rotation.
	if (!Instance || ViewBoneIndex < 0)
	{
		OutLocation = Location;
		OutDirection = Rotation.Vector();
		// The frame a bone of the eye would have: the view first, then up, then the side.
		if (OutFrame)
		{
			// Looking along (1,0,0) gives Side (0,-1,0), and Side ^ OutDirection gives (0,0,1),
			// which is up.
			const FVector Side = (OutDirection ^ FVector(0, 0, 1)).SafeNormal();
			*OutFrame = FCoords(Location, OutDirection, Side ^ OutDirection, Side);
		}
		return;
	}
	const FCoords Frame = Instance->GetBoneCoords(ViewBoneIndex, 0);
	OutDirection = Frame.XAxis.SafeNormal();
	// The eye sits 20 units in front of the bone, while the frame handed out keeps the bone's own
	// origin.
	OutLocation = Frame.Origin + OutDirection * DroneEyeForward;
	if (OutFrame) *OutFrame = Frame;
}

// Decides by range, awareness and view angles alone; no line is traced for obstacles here. Without
// a controller nothing is seen.
INT AEUAVDrone::CheckSight(const FVector& Point, INT KnownIndex)
{
	if (!AIController || !ControllerLink) return 0;
	const FLOAT D = (Point - Location).Size();
	if (D > NPCSightRadius) return 0;
	// Past this test the view angles no longer matter. An awareness of exactly 121 still has to
	// pass them.
	if (ControllerLink->GetAwareness(KnownIndex) > DroneUnawareLimit || ControllerLink->SeesAll())
	{
		// With a sight radius of 1000, a point at 850 also raises the far-sighting event, and one
		// at 750 does not.
		if (D > DroneOuterSightShare * NPCSightRadius)
		{
			AActor* Enemy = ControllerLink->GetCurrentEnemy();
			ControllerLink->SendAIEvent(NBE_EnemySightedFar, Enemy, Enemy ? Enemy->Location : FVector(0, 0, 0));
		}
		return 1;
	}
	FVector Eye, Dir;
	FCoords Frame;
	GetViewPoint(Eye, Dir, &Frame);
	const FVector ToPoint = Point - Eye;
	// Near sight accepts anything closer than 200 units in the half-space in front of the eye,
	// however far off the view axis.
	if (ControllerLink->HasNearSight() && ToPoint.Size() < DroneNearSight && (ToPoint.SafeNormal() | Dir.SafeNormal()) > 0.f) return 1;
	const FVector Axis = Frame.XAxis.SafeNormal();
	const FLOAT A1 = ToPoint | Axis, A2 = ToPoint | Frame.YAxis.SafeNormal(), A3 = ToPoint | Frame.ZAxis.SafeNormal();
	// The offset is flattened into the plane of the first two axes, then of the first and third,
	// so each angle is judged separately. A1 = 100, A2 = 100, A3 = 0 gives 45 degrees here and 0
	// in the next test. An angle equal to its limit still counts as seen.
	if (appSafeAcosDegrees(FVector(A1, A2, 0.f).SafeNormal().X) > NPCSightHalfAngleV) return 0;
	return appSafeAcosDegrees(FVector(A1, 0.f, A3).SafeNormal().X) > NPCSightHalfAngleH ? 0 : 1;
}

void AEUAVDrone::GetVisibilityTestPoints(TArray<FVector>& Out)
{
	Out.AddItem(Location);
}

// A reached goal outranks the pattern flags, and busy outranks alert. The step is per call and is
// not scaled by frame time.
INT AEUAVDrone::HeadStep()
{
	if (LookFlags & DRLF_GoalReached) return DroneSnapStep;
	const DWORD Pattern = ControllerLink ? ControllerLink->GetPatternFlags() : 0;
	if (Pattern & NPF_Busy) return DroneBusyStep;
	if (Pattern & NPF_Alert) return DroneAlertStep;
	return DroneCalmStep;
}

void AEUAVDrone::StepHead(INT GoalPitch, INT GoalYaw)
{
	const INT Step = HeadStep();
	CamPitch = DroneStepToward(CamPitch, GoalPitch, Step);
	CamYaw = DroneStepToward(CamYaw, GoalYaw, Step);
	// Both axes must match in the same call. The goal is wrapped first because 49152 and -16384
	// are the same angle but would not compare equal.
	if (CamPitch == DroneNormalised(GoalPitch) && CamYaw == DroneNormalised(GoalYaw)) LookFlags |= DRLF_GoalReached;
}

void AEUAVDrone::LookAtPoint(const FVector& Point)
{
	// The comparison is exact, so a target that moves at all brings back the limited turning
	// speed.
	if (Point != LookPoint)
	{
		LookPoint = Point;
		LookFlags &= ~static_cast<DWORD>(DRLF_GoalReached);
	}
	USkeletalMeshInstance* Instance = GetSkelInstance();
	if (!Instance) return;
	FVector Eye, Dir;
	GetViewPoint(Eye, Dir, nullptr);
	FVector Target = Point;
	// An active scan replaces the given point with one 1000 units from the eye, swept around the
	// vertical axis. The reached flag still depends on Point alone, so once it is set the head
	// keeps up with the sweep.
	if (ScanAngle >= 0.f && !ScanDirection.IsZero()) Target = Eye + ScanDirection.RotateAroundAxis(ScanAngle, FVector(0, 0, 1)) * DroneEyeReach;
	// Looking down overrides both the point and the scan: for a level drone it aims 45 degrees
	// below its heading.
	const FVector Want = bLookDown ? (Rotation.Vector() - FVector(0, 0, 1)).SafeNormal() : (Target - Eye).SafeNormal();
	// The goal angles are the dock bone's: the head turns on it.
	static const FName DockBone(TEXT("dock"));
	const INT Dock = Instance->FindBone(DockBone);
	FVector Local;
	// Dot products with the bone's axes express the direction in its space. Without the bone only
	// the body's yaw is taken out, so a yaw of 16384 turns the direction back by 90 degrees.
	if (Dock >= 0)
	{
		const FCoords F = Instance->GetBoneCoords(Dock, 0);
		Local = FVector(Want | F.XAxis.SafeNormal(), Want | F.YAxis.SafeNormal(), Want | F.ZAxis.SafeNormal());
	}
	else
		Local = Want.RotateAroundAxis(appDegToRad(-static_cast<FLOAT>(Rotation.Yaw) * 360.f / 65536.f), FVector(0, 0, 1));
	const FRotator Goal = Local.Rotation();
	StepHead(Goal.Pitch, Goal.Yaw);
	static const FName Arm(TEXT("arm")), Cam(TEXT("cam"));
	// Yaw goes to one bone and pitch to the other, each negated and shifted by a quarter turn: a
	// CamYaw of 4096 is written as -20480.
	Instance->SetBoneRotation(Arm, FRotator(0, appWrapSub(appWrapNeg(CamYaw), DroneQuarterTurn), CamRoll), 0, 0.f, 0.f, 1.f);
	Instance->SetBoneRotation(Cam, FRotator(appWrapSub(appWrapNeg(CamPitch), DroneQuarterTurn), 0, 0), 0, 0.f, 0.f, 1.f);
}

// Moves LiftFraction towards the share of vertical speed in use by at most 1 per second, without
// passing it. At Velocity.Z = -150 and a limit of 300 the target is 0.5, and a 0.1 second tick
// from 0 reaches 0.1. Climbing and sinking count alike.
void AEUAVDrone::UpdateLift(FLOAT DeltaSeconds)
{
	// A drone without a vertical speed limit has no lift to show.
	const FLOAT F = MaxVerticalSpeed > 0.f ? std::clamp(std::fabs(Velocity.Z) / MaxVerticalSpeed, 0.f, 1.f) : 0.f;
	if (F > LiftFraction) LiftFraction = std::min(F, LiftFraction + DeltaSeconds);
	else LiftFraction = std::max(F, LiftFraction - DeltaSeconds);
	LiftFraction = std::clamp(LiftFraction, 0.f, 1.f);
	PawnSpeedFraction = LiftFraction;
}

// Gives the unobstructed part of the 1000 unit view ray: a hit after 400 units returns 0.4. A
// nonzero line check means nothing was hit.
FLOAT AEUAVDrone::EyeRayShare()
{
	if (!Level) return 1.f;
	FVector Eye, Dir;
	GetViewPoint(Eye, Dir, nullptr);
	FCheckResult Hit;
	if (Level->SingleLineCheck(Hit, this, Eye + Dir * DroneEyeReach, Eye, DroneEyeTraceFlags)) return 1.f;
	return std::clamp(Hit.Time, 0.f, 1.f);
}

void AEUAVDrone::ApplyEyeRayShare(FLOAT Share)
{
	for (AActor* Beam : {BeamPartA, BeamPartB})
		if (Beam) Beam->SetDrawScale3D(DroneBeamScale * Share);
	if (!SpotLight) return;
	SpotLight->LightRadius = DroneEyeReach * Share + DroneLightBase;
	// Brightness falls as the radius grows. A full share gives radius 1250 and brightness 3.2; a
	// share of 0 gives 250 and 16. The base radius also keeps this division away from zero.
	SpotLight->LightBrightness = DroneLightIntensity / SpotLight->LightRadius * 1000.f;
}

UBOOL AEUAVDrone::Tick(FLOAT DeltaSeconds, INT TickType)
{
	if (GIsEditor) return 1;
	const UBOOL Result = AEAIPawn::Tick(DeltaSeconds, TickType);
	// Runs after the parent tick, so the PawnSpeedFraction written here is the one that remains.
	UpdateLift(DeltaSeconds);
	ApplyEyeRayShare(EyeRayShare());
	return Result;
}

// Returns null without a level or class, or when spawning fails, so callers must check the result.
// A zero SpinRate leaves the physics mode as spawned.
AActor* AEUAVDrone::SpawnAttachedPart(UObject* PartMesh, UClass* Class, FName Bone, FLOAT SpinRate)
{
	if (!Level || !Class) return nullptr;
	AActor* Part = Level->SpawnActor(Class, NAME_None, Location, Rotation, nullptr, 0, 0, this);
	if (!Part) return nullptr;
	Part->SetCollision(0);
	if (PartMesh) Part->SetStaticMesh(PartMesh);
	if (SpinRate != 0.f) Part->SetPhysics(PM_Mode4);
	AttachToBone(Part, Bone, INDEX_NONE, 0, 0.f, 0.f, 0.f, FVector(0, 0, 0), FVector(0, 0, 0));
	return Part;
}

void AEUAVDrone::AttachDockPart()
{
	if (!DockPartClass) return;
	DockPart = SpawnAttachedPart(nullptr, DockPartClass, ViewBone, 0.f);
	// The offset is relative to the base, so it is set after attaching.
	if (DockPart) DockPart->SetRelativeLocation(FVector(0, 0, -21));
}

void AEUAVDrone::PostBeginPlay()
{
	// The script event comes first so that meshes, bones and rates it sets are in place when the
	// parts are spawned below.
	if (UFunction* F = FindFunction(FName(TEXT("SetDefaults")))) CallScriptEvent(F, nullptr);
	AEAIPawn::PostBeginPlay();
	if (RecyclingMesh) Mesh = RecyclingMesh;
	UClass* PartClass = appGetStaticClass(TEXT("AEGameplayObject"));
	SpinPartA = SpawnAttachedPart(SpinMeshA, PartClass, SpinBone, SpinRateA);
	SpinPartB = SpawnAttachedPart(SpinMeshB, PartClass, SpinBone, SpinRateB);
	BeamPartA = SpawnAttachedPart(BeamMeshA, PartClass, ViewBone, 0.f);
	BeamPartB = SpawnAttachedPart(BeamMeshB, PartClass, ViewBone, 0.f);
	for (AActor* Beam : {BeamPartA, BeamPartB})
		if (Beam)
		{
			Beam->ActorFlags4 |= 0x800000;
			Beam->SetDrawScale3D(DroneBeamScale);
		}
	if (BeamPartA) BeamPartA->ActorFlags3 &= ~0x80u;
	if (BeamPartB) BeamPartB->ActorFlags3 |= 0x80u;
	if (Level)
		if (AActor* Light = Level->SpawnActor(ALight::StaticClass(), NAME_None, Location, Rotation))
		{
			SpotLight = static_cast<ALight*>(Light);
			// The light rides on the dock part present now: none before the dock part is attached.
			if (DockPart) SpotLight->SetBase(DockPart);
			SpotLight->SetRelativeLocation(FVector(25, -10, 25));
			SpotLight->SetRelativeRotation(FRotator(0, 0, 0));
			// Starting values only; the first game tick replaces them through ApplyEyeRayShare.
			SpotLight->LightRadius = DroneEyeReach;
			SpotLight->LightBrightness = DroneLightIntensity;
			SpotLight->ActorFlags4 |= 0x4;
		}
	ActorFlags4 &= ~0x2000u;
}

void AEUAVDrone::OnDestroyActor()
{
	AEAIPawn::OnDestroyActor();
	// The pointers are copied before the members are cleared, and the members are cleared before
	// anything is destroyed, so code run by a destruction finds no stale part here.
	AActor* Parts[] = {SpinPartA, SpinPartB, BeamPartA, BeamPartB, DockPart, SpotLight, EffectA, EffectB, EffectC};
	SpinPartA = SpinPartB = BeamPartA = BeamPartB = DockPart = EffectA = EffectB = EffectC = nullptr;
	SpotLight = nullptr;
	if (!Level) return;
	for (AActor* Part : Parts)
		if (Part && !Part->IsPendingDestroy()) Level->DestroyActor(Part);
}

static void intAEUAVDroneexecAttachDockPart(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// There are no arguments to read, but the end of the argument list must still be consumed
	// before the script goes on.
	P_FINISH
	if (AEUAVDrone* Drone = Cast<AEUAVDrone>(Self)) Drone->AttachDockPart();
}
IMPLEMENT_NATIVE_FUNCTION(intAEUAVDroneexecAttachDockPart, 1756)
