// AEPlayerCam: the actor that places the player's view. Every frame its owner
// controller asks it for the view rotation and then for the view location;
// the camera writes both into the controller, whose Location and Rotation are
// the view. What it does depends on its mode and that mode's parameters.
#pragma once

#include "engine/Level/Actor.h"
#include "game/Camera/CameraModes.h"

class AEPlayerController;
class AEPawn;
class APawn;

// Bits of AEPlayerCam::CameraFlags.
enum ECameraFlags : INT
{
	// The view rotation was computed for the own pawn since the last follow placement.
	CAMF_RotationDone = 0x01,
	CAMF_FreeCamera = 0x02,
	// Neither rotation nor placement runs.
	CAMF_Frozen = 0x04,
	CAMF_PivotGlide = 0x08,
	CAMF_LocationGlide = 0x10,
	CAMF_ForcedRotation = 0x20,
	// The next placement takes its results without smoothing; every follow placement clears it.
	CAMF_Snap = 0x40,
};

class AEPlayerCam : public AActor
{
	DECLARE_CLASS(AEPlayerCam, AActor, 0, Tessera)
	void StaticConstructor();

	FCameraModeParams CamParams[CAM_ModeCount];
	BYTE CameraMode = CAM_Walking;
	BYTE CameraSpace = 0;
	AEPlayerController* OwnerController = nullptr;
	APawn* ViewPawn = nullptr;
	FLOAT SmoothTargetZ = 0.f;
	FVector LocalTarget;
	FLOAT CollisionDistance = 0.f;
	FLOAT CurrentDistance = 0.f;
	INT CameraFlags = 0;
	FLOAT PivotGlideSpeed = 0.f;
	FLOAT LocationGlideSpeed = 0.f;
	FLOAT ExtraHeight = 0.f;
	FLOAT ExtraForward = 0.f;
	FLOAT DistanceFactor = 0.f;
	FVector OffsetOverride;
	FVector PivotGoal, PivotNextGoal;
	FVector LocationGoal, LocationNextGoal;
	FVector Pivot;
	FVector SmoothOffset;
	FVector WorldOffset;
	INT ForcedPitch = 0, ForcedYaw = 0;
	FLOAT PivotHeight = 0.f;
	FLOAT LastRise = 0.f;
	FLOAT FilteredTurn = 0.f, FilteredLookUp = 0.f;
	INT RollOffset = 0, RollOffsetSpeed = 0;
	INT PitchShake = 0, PitchShakeTarget = 0, PitchShakeSpeed = 0, PitchShakeDecay = 0;
	INT RollShake = 0, RollShakeTarget = 0, RollShakeSpeed = 0, RollShakeDecay = 0;
	INT PostureFrames = 0;
	INT MaxPitchOverride = 0;
	FLOAT YawSpeed = 0.f, PitchSpeed = 0.f;
	INT MinViewPitch = 0, MaxViewPitch = 0;
	FLOAT PitchCurveBias = 0.f;
	FLOAT LimitSpringRate = 0.f;
	FLOAT MinDistance = 0.f;
	FLOAT MaxTargetZLag = 0.f;
	FLOAT ProbeRadius = 0.f, ProbeHeight = 0.f;
	FLOAT TargetViewDistance = 0.f;
	FLOAT RiseBase = 0.f, RiseRange = 0.f, MaxRise = 0.f, RiseBlend = 0.f;
	FLOAT OrbitSpeed = 0.f, OrbitSideLimit = 0.f, OrbitMaxHeight = 0.f, OrbitMinHeight = 0.f, OrbitMinHeightCrouched = 0.f;
	INT OrbitYawLimit = 0, OrbitPitchLimit = 0;
	FVector OrbitOffset;
	INT OrbitPitch = 0, OrbitYaw = 0;
	UBOOL bLightPlacement = 0;
	FLOAT SmoothDistance = 0.f;
	FLOAT SideBias = 0.f, SideBiasStart = 0.f, SideBiasGoal = 0.f, SideBiasProgress = 0.f;
	FLOAT CollisionTargetZ = 0.f;
	FLOAT LeftProbeRatio = 0.f, RightProbeRatio = 0.f;
	FLOAT CornerRatioA = 0.f, CornerRatioB = 0.f, CornerRatioC = 0.f;

	// --- Modes and parameter sets ---------------------------------------------------
	// Loads one mode's record from its section; 1 when it is loaded (a missing
	// section counts as loaded and leaves the record as it was).
	INT LoadCameraParams(INT Mode);
	// Reloads every mode's section into this camera, parents before children.
	void LoadAllCameraParams();
	// Values beyond the last mode are ignored: only 0..33 have records.
	void SetCameraMode(INT NewMode);
	const FCameraModeParams& Params() const { return CamParams[CameraMode < CAM_ModeCount ? CameraMode : 0]; }

	// --- View rotation ----------------------------------------------------------------
	void UpdateViewRotation(AActor* ViewTarget);
	void RotateFollowView();
	void RotateTargetView();
	void ApplyViewRotation(FRotator Rotation, UBOOL bAdditive);
	void StartRollShake(INT Amplitude, INT Speed, INT Decay, UBOOL bNoRumble);
	void UpdateOrbitView();

	// --- Placement --------------------------------------------------------------------
	// Places the camera; Location and Rotation are left alone without an owner.
	void UpdateCamera(AActor* ViewTarget, FVector& OutLocation, FRotator& OutRotation);
	void PlaceFollowCamera();
	void PlaceFollowCameraLight();
	void PlaceTargetCamera(AActor* Target);
	// The camera space 0..2 of where the pawn stands: its zone's and the game volumes' highest.
	BYTE GetCameraSpace(APawn* Pawn);
	// The end point clipped 0.1 short of what the segment meets.
	FVector TraceCameraTarget(const FVector& Start, const FVector& End, const FVector& Extent, UBOOL bModelOnly, UBOOL& bSolid);

	// --- Clock and state the camera reads ----------------------------------------------
	FLOAT FrameDelta() const;
	UBOOL IsGamePaused() const;
	UBOOL FollowsPawn(APawn* Pawn) const;

private:
	// What the target-point steps 2 to 15 of both follow placements share.
	struct FFollowTarget
	{
		FVector PivotPoint;
		FVector Target;
		FVector Extent;
		DWORD TraceFlags = 0;
		FLOAT Rise = 0.f;
		UBOOL bSolid = 0;
	};
	void PlaceFollowTarget(FFollowTarget& Out, UBOOL bLight);
	FLOAT FollowDistance(const FVector& Target);
	void FinishFollowPlacement(FVector Camera);
	FVector MoveToward(const FVector& From, const FVector& To, FLOAT Rate) const;
};

// The look response curve: the factor by which an input of magnitude V is multiplied.
FLOAT appCameraBiasFactor(FLOAT V, FLOAT Cut, FLOAT Slope);
// The look sensitivity (0..200) as a factor: 1 at 100, 20 from 195 up.
FLOAT appCameraSensitivityFactor(FLOAT Sensitivity);
