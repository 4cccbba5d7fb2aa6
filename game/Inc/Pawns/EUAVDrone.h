// AEUAVDrone: a flying surveillance drone the AI drives like an NPC. Its
// camera head steps toward what it looks at, its view beams and searchlight
// reach as far as the camera sees, it sees without a line check, and the
// remote-view device can lock onto it.
#pragma once

#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/RemoteViewDevice.h"

class ALight;
class UStaticMesh;

enum EDroneFlags : DWORD
{
	DRF_MoveStartPending = 0x1,
};

enum EDroneLookFlags : DWORD
{
	DRLF_GoalReached = 0x1,
};

class AEUAVDrone : public AEAIPawn, public FRemoteViewTarget
{
	DECLARE_CLASS(AEUAVDrone, AEAIPawn, 0, Tessera)
	void StaticConstructor();

	FLOAT SpinRateA = 0.f, SpinRateB = 0.f;
	FName SpinBone, EffectBoneB;
	UClass* DockPartClass = nullptr;
	AActor* SpinPartA = nullptr;
	AActor* SpinPartB = nullptr;
	AActor* DockPart = nullptr;
	AActor* BeamPartA = nullptr;
	AActor* BeamPartB = nullptr;
	AActor* EffectA = nullptr;
	AActor* EffectB = nullptr;
	AActor* EffectC = nullptr;
	UObject* SpinMeshA = nullptr;
	UObject* SpinMeshB = nullptr;
	UObject* BeamMeshA = nullptr;
	UObject* BeamMeshB = nullptr;
	ALight* SpotLight = nullptr;
	// Not negative: the scan turns the look this far (radians) about the vertical.
	FLOAT ScanAngle = -1.f;
	INT CamPitch = 0, CamYaw = 0, CamRoll = 0;
	DWORD DroneFlags = 0;
	FLOAT LiftFraction = 0.f;
	FVector LookPoint = FVector(0, 0, 0);
	DWORD LookFlags = 0;
	BYTE RenderLevel = 0;
	// The vertical speed at which the lift fraction is full.
	FLOAT MaxVerticalSpeed = 0.f;
	// The direction the scan turns from; zero: no scan.
	FVector ScanDirection = FVector(0, 0, 0);
	// The controller's look-down flag: the camera looks along the facing tipped down.
	UBOOL bLookDown = 0;

	UBOOL Tick(FLOAT DeltaSeconds, INT TickType) override;
	void PostBeginPlay() override;
	void OnDestroyActor() override;

	BYTE GetRVDCaps() override { return RVDCAP_Lockable; }
	FLOAT GetMoveSpeedForType(INT Type) override;
	void GetViewPoint(FVector& OutLocation, FVector& OutDirection, FCoords* OutFrame) override;
	INT CheckSight(const FVector& Point, INT KnownIndex) override;
	void GetVisibilityTestPoints(TArray<FVector>& Out) override;
	void LookAtPoint(const FVector& Point) override;

	// The lift fraction follows the vertical speed's share of its maximum by at most DeltaSeconds.
	void UpdateLift(FLOAT DeltaSeconds);
	// The share (0..1) of the 1000-unit eye ray that is clear; 1 without a level or a hit.
	FLOAT EyeRayShare();
	// The beams and the searchlight reach as far as the eye ray is clear.
	void ApplyEyeRayShare(FLOAT Share);
	// The head turns toward its goal angles by at most its step this call.
	void StepHead(INT GoalPitch, INT GoalYaw);
	// The dock part at the eye bone; nothing without its class.
	void AttachDockPart();

private:
	AActor* SpawnAttachedPart(UObject* PartMesh, UClass* Class, FName Bone, FLOAT SpinRate);
	INT HeadStep();
};
