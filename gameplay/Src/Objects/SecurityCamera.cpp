/*
 * Builds cameras on top of the sensor: the sensor decides where the head points and which state it
 * is in, and the camera shows this to the player. A camera that detects by visibility spawns a
 * cone actor on its head bone at begin play, switches the cone's display flag as the state
 * changes, and destroys it together with itself. Other cameras have no cone, so the code that
 * touches it tests for null first.
 */
#include "gameplay/Objects/SecurityCamera.h"

#include "core/Object/NativeMembers.h"
#include "core/Package/StaticClassRegistry.h"
#include "engine/Anim/SkeletalMeshInstance.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"

IMPLEMENT_CLASS(AEBaseCam)
IMPLEMENT_CLASS(AECeilingCamera)

namespace
{
	const UBOOL GCamerasInstalled = appInstallStaticClassAccessor(TEXT("AEBaseCam"), &AEBaseCam::StaticClass) &&
		appInstallStaticClassAccessor(TEXT("AECeilingCamera"), &AECeilingCamera::StaticClass);

	// The cone mesh is modelled 50 units long and 40 units wide per degree scale.
	constexpr FLOAT ConeLengthScale = 0.02f;
	constexpr FLOAT ConeWidthScale = 0.025f;
}

#define CAMERA_MEMBER(Member) TEXT(#Member), CPP_PROPERTY_OFFSET(Member)

void AEBaseCam::StaticConstructor()
{
	const FNativeMember Members[] = {
		{CAMERA_MEMBER(ConeActor), NMK_Object, 1, AActor::StaticClass()},
		{CAMERA_MEMBER(ConeMesh), NMK_Object, 1, UStaticMesh::StaticClass()},
		{CAMERA_MEMBER(DamageState), NMK_Byte},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// The base class must run first: it scales LensOffset by DrawScale, and the cone is placed with
// the scaled offset.
void AEBaseCam::PostBeginPlay()
{
	AESensor::PostBeginPlay();
	if (DetectionKind != SENSORDET_Visibility || !Level) return;
	ConeActor = Level->SpawnActor(AEGameplayObject::StaticClass(), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0), nullptr, 1, 0, this);
	if (!ConeActor) return;
	ConeActor->SetCollision(0);
	ConeActor->StaticMesh = ConeMesh;
	ConeActor->ActorFlags3 |= AF3_Hidden;
	ConeActor->ActorFlags4 |= ConeDisplayFlag;
	AttachToBone(ConeActor, HeadBone, INDEX_NONE, 0, 0.f, 0.f, 0.f, FVector(0, 0, 0), FVector(0, 0, 0));
	ConeActor->RelativeLocation = LensOffset;
	// A sight range of 2000 gives a scale of 40, which stretches the 50 unit mesh to 2000 units.
	ConeActor->DrawScale = SightRange * ConeLengthScale;
	// Only the two cross axes follow the field of view: 40 degrees gives 1, 80 degrees gives 2.
	// The length stays with DrawScale.
	ConeActor->DrawScale3D = FVector(1.f, FieldOfView * ConeWidthScale, FieldOfView * ConeWidthScale);
}

void AEBaseCam::OnDestroyActor()
{
	AESensor::OnDestroyActor();
	if (ConeActor && Level) Level->DestroyActor(ConeActor);
	ConeActor = nullptr;
}

void AEBaseCam::SetDisabled(UBOOL bDisable)
{
	AESensor::SetDisabled(bDisable);
	if (bDisable) AddToPriorityList(DisabledCameraPriority);
}

void AEBaseCam::SetSensorState(BYTE NewState)
{
	AESensor::SetSensorState(NewState);
	// Wobbling and later states leave the damage state and the cone as they were.
	if (SensorState >= SENSOR_Wobbling) return;
	const UBOOL bWatching = SensorState <= SENSOR_Tracking;
	// 0 up to sweeping, 1 while tracking, 2 for the states between tracking and wobbling.
	DamageState = SensorState <= SENSOR_Sweeping ? 0 : SensorState == SENSOR_Tracking ? 1 : 2;
	if (!ConeActor) return;
	if (bWatching) ConeActor->ActorFlags4 |= ConeDisplayFlag;
	else ConeActor->ActorFlags4 &= ~ConeDisplayFlag;
}

void AEBaseCam::SetHeadRotation(const FRotator& NewRotation)
{
	AESensor::SetHeadRotation(NewRotation);
	if (ConeActor) ResetRenderData();
}

// Replaces the parent's turning altogether: the base bone takes the yaw alone, while the head bone
// takes the full rotation. Without a skeletal instance nothing turns, not even the body.
void AECeilingCamera::SetHeadRotation(const FRotator& NewRotation)
{
	USkeletalMeshInstance* Inst = Cast<USkeletalMeshInstance>(MeshInstance);
	if (!Inst) return;
	Inst->SetBoneDirection(BaseBone, 0, FRotator(0, NewRotation.Yaw, 0), FVector(0, 0, 0), 1.f);
	Inst->SetBoneDirection(HeadBone, 0, NewRotation, FVector(0, 0, 0), 1.f);
}
