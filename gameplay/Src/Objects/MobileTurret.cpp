/*
 * Slides a turret back and forth along the world Y axis on a sine curve around its starting place,
 * and turns its base and head bones. PostBeginPlay has to run before the first PerformPhysics,
 * since it records the centre of the travel and rescales the speed that advances the phase.
 */
#include "gameplay/Objects/MobileTurret.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Audio/ActorSound.h"

#include <cmath>

IMPLEMENT_CLASS(AEMobileTurret)

namespace
{
	const UBOOL GMobileTurretInstalled = appInstallStaticClassAccessor(TEXT("AEMobileTurret"), &AEMobileTurret::StaticClass);

	constexpr FLOAT MobileTurretInverseTwoPi = 0.15915494f;
	// Past this the turret counts as at an end of its rail.
	constexpr FLOAT MobileTurretRailEnd = 0.98f;
}

#define MOBILE_TURRET_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEMobileTurret::StaticConstructor()
{
	const FNativeMember Members[] = {
		{MOBILE_TURRET_MEMBER(TravelAmplitude), NMK_Int},
		{MOBILE_TURRET_MEMBER(TravelSpeed), NMK_Float},
		{MOBILE_TURRET_MEMBER(TravelPhase), NMK_Float},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

void AEMobileTurret::PostBeginPlay()
{
	AEBaseTurret::PostBeginPlay();
	TravelOrigin = Location;
	// Scaled in place, so a second run would scale it again. A TravelSpeed of 6.2832 becomes about
	// 1 radian a second.
	TravelSpeed *= MobileTurretInverseTwoPi;
}

void AEMobileTurret::PerformPhysics(FLOAT DeltaSeconds)
{
	// The phase stops as well, so the turret later resumes from where it stood instead of jumping.
	if (Physics == 0 || TravelAmplitude == 0 || SensorState == SENSOR_Still || SensorState == SENSOR_Off) return;
	if (TurnLoopSound && !IsPlayingOn(TurnLoopSound)) appActorPlaySound(this, TurnLoopSound, 0);
	TravelPhase += DeltaSeconds * TravelSpeed;
	const FLOAT S = std::sin(TravelPhase);
	if ((S > MobileTurretRailEnd || S < -MobileTurretRailEnd) && SweepEndSound && !IsPlayingOn(SweepEndSound)) appActorPlaySound(this, SweepEndSound, 0);
	// Set from the fixed origin, so errors don't add up: amplitude 200 and S 0.5 give 100 units
	// along Y.
	SetLocation(TravelOrigin + FVector(0, S * TravelAmplitude, 0));
}

void AEMobileTurret::SetHeadRotation(const FRotator& NewRotation)
{
	USkeletalMeshInstance* Inst = Cast<USkeletalMeshInstance>(MeshInstance);
	if (!Inst) return;
	// The base bone only yaws; the head bone takes the full rotation.
	Inst->SetBoneDirection(BaseBone, 0, FRotator(0, NewRotation.Yaw, 0), FVector(0, 0, 0), 1.f);
	Inst->SetBoneDirection(HeadBone, 0, NewRotation, FVector(0, 0, 0), 1.f);
}
