/*
 * Connects the camera class to the script system and gives it its starting values.
 * StaticConstructor first describes the per-mode record and the camera's fields to script, then
 * fills in the default tuning that the rotation and orbit code reads. The native functions below
 * it are thin entry points: each reads its arguments from the script frame, has CamSelf check the
 * object, and passes the call to the matching camera method. The camera's own work happens in
 * those methods, which share their state through the registered fields.
 */
#include "game/Camera/EPlayerCam.h"

#include "core/Package/StaticClassRegistry.h"
#include "core/Script/CoreNatives.h"
#include "core/Object/NativeRegistry.h"
#include "game/Pawns/EPlayerController.h"
#include "../Rules/GameNativeMembers.h"

IMPLEMENT_CLASS(AEPlayerCam)

namespace
{
	// The constant exists so that the accessor is installed during static initialization, before
	// any code asks for the class by name.
	const UBOOL GEPlayerCamInstalled = appInstallStaticClassAccessor(TEXT("AEPlayerCam"), &AEPlayerCam::StaticClass);

	// Returns null after logging a warning when the object is missing or of another class, and
	// callers then skip their work. They call it after reading their arguments, so the script
	// frame has already moved past the call either way.
	AEPlayerCam* CamSelf(UObject* Self, FScriptFrame& Stack)
	{
		if (Self && Self->IsA(AEPlayerCam::StaticClass())) return static_cast<AEPlayerCam*>(Self);
		Stack.Logf(NAME_ScriptWarning, TEXT("A camera native was called on an object of the wrong class"));
		return nullptr;
	}
}

void AEPlayerCam::StaticConstructor()
{
	// This instance serves only to measure member offsets; its values are not used.
	const FCameraModeParams R0;
	// Each row gives the script name, the offset and the kind of a member, and for Offset and
	// Distance an array length of 3. The kind has to agree with the C++ type, since script reads
	// the memory through it.
	const FGameMember ParamMembers[] = {
		{TEXT("Offset"), appMemberOffset(&R0, &FCameraModeParams::Offset), GMK_Vector, 3},
		{TEXT("Distance"), appMemberOffset(&R0, &FCameraModeParams::Distance), GMK_Float, 3},
		{TEXT("minYaw"), appMemberOffset(&R0, &FCameraModeParams::MinYaw), GMK_Int},
		{TEXT("maxYaw"), appMemberOffset(&R0, &FCameraModeParams::MaxYaw), GMK_Int},
		{TEXT("minPitch"), appMemberOffset(&R0, &FCameraModeParams::MinPitch), GMK_Int},
		{TEXT("maxPitch"), appMemberOffset(&R0, &FCameraModeParams::MaxPitch), GMK_Int},
		{TEXT("Damping"), appMemberOffset(&R0, &FCameraModeParams::Damping), GMK_Float},
		{TEXT("interSpeed"), appMemberOffset(&R0, &FCameraModeParams::InterSpeed), GMK_Float},
		{TEXT("collInterSpeed"), appMemberOffset(&R0, &FCameraModeParams::CollInterSpeed), GMK_Float},
		{TEXT("targetXYSpeed"), appMemberOffset(&R0, &FCameraModeParams::TargetXYSpeed), GMK_Float},
		{TEXT("targetZSpeed"), appMemberOffset(&R0, &FCameraModeParams::TargetZSpeed), GMK_Float},
		{TEXT("twigX"), appMemberOffset(&R0, &FCameraModeParams::TwigX), GMK_Float},
		{TEXT("twigY"), appMemberOffset(&R0, &FCameraModeParams::TwigY), GMK_Float},
		{TEXT("twigZ"), appMemberOffset(&R0, &FCameraModeParams::TwigZ), GMK_Float},
		{TEXT("biasCut"), appMemberOffset(&R0, &FCameraModeParams::BiasCut), GMK_Float},
		{TEXT("biasSlope"), appMemberOffset(&R0, &FCameraModeParams::BiasSlope), GMK_Float},
		{TEXT("offsetSpeed"), appMemberOffset(&R0, &FCameraModeParams::OffsetSpeed), GMK_Float},
		{TEXT("flags"), appMemberOffset(&R0, &FCameraModeParams::Flags), GMK_Int},
	};
	// The record must exist before the table below, whose CamParams row points to it. Its size is
	// the spacing between the elements of that array.
	UStruct* ParamStruct = appMakeGameStruct(GetClass(), TEXT("CameraModeParams"), ParamMembers, appGameMemberCount(ParamMembers), sizeof(FCameraModeParams));
	// CamParams is one record per camera mode, CAM_ModeCount in all. A field that is renamed or
	// changes type in the class needs its row here changed too.
	const FGameMember Members[] = {
		{GAME_MEMBER(CamParams), GMK_Struct, CAM_ModeCount, nullptr, ParamStruct},
		{GAME_MEMBER(CameraMode), GMK_Byte}, {GAME_MEMBER(CameraSpace), GMK_Byte},
		{GAME_MEMBER(OwnerController), GMK_Object}, {GAME_MEMBER(ViewPawn), GMK_Object},
		{GAME_MEMBER(SmoothTargetZ), GMK_Float}, {GAME_MEMBER(LocalTarget), GMK_Vector},
		{GAME_MEMBER(CollisionDistance), GMK_Float}, {GAME_MEMBER(CurrentDistance), GMK_Float},
		{GAME_MEMBER(CameraFlags), GMK_Int}, {GAME_MEMBER(PivotGlideSpeed), GMK_Float}, {GAME_MEMBER(LocationGlideSpeed), GMK_Float},
		{GAME_MEMBER(ExtraHeight), GMK_Float}, {GAME_MEMBER(ExtraForward), GMK_Float}, {GAME_MEMBER(DistanceFactor), GMK_Float},
		{GAME_MEMBER(OffsetOverride), GMK_Vector}, {GAME_MEMBER(PivotGoal), GMK_Vector}, {GAME_MEMBER(PivotNextGoal), GMK_Vector},
		{GAME_MEMBER(LocationGoal), GMK_Vector}, {GAME_MEMBER(LocationNextGoal), GMK_Vector}, {GAME_MEMBER(Pivot), GMK_Vector},
		{GAME_MEMBER(SmoothOffset), GMK_Vector}, {GAME_MEMBER(WorldOffset), GMK_Vector},
		{GAME_MEMBER(ForcedPitch), GMK_Int}, {GAME_MEMBER(ForcedYaw), GMK_Int}, {GAME_MEMBER(PivotHeight), GMK_Float},
		{GAME_MEMBER(LastRise), GMK_Float}, {GAME_MEMBER(FilteredTurn), GMK_Float}, {GAME_MEMBER(FilteredLookUp), GMK_Float},
		{GAME_MEMBER(RollOffset), GMK_Int}, {GAME_MEMBER(RollOffsetSpeed), GMK_Int},
		{GAME_MEMBER(PitchShake), GMK_Int}, {GAME_MEMBER(PitchShakeTarget), GMK_Int}, {GAME_MEMBER(PitchShakeSpeed), GMK_Int}, {GAME_MEMBER(PitchShakeDecay), GMK_Int},
		{GAME_MEMBER(RollShake), GMK_Int}, {GAME_MEMBER(RollShakeTarget), GMK_Int}, {GAME_MEMBER(RollShakeSpeed), GMK_Int}, {GAME_MEMBER(RollShakeDecay), GMK_Int},
		{GAME_MEMBER(PostureFrames), GMK_Int}, {GAME_MEMBER(MaxPitchOverride), GMK_Int},
		{GAME_MEMBER(YawSpeed), GMK_Float}, {GAME_MEMBER(PitchSpeed), GMK_Float},
		{GAME_MEMBER(MinViewPitch), GMK_Int}, {GAME_MEMBER(MaxViewPitch), GMK_Int},
		{GAME_MEMBER(PitchCurveBias), GMK_Float}, {GAME_MEMBER(LimitSpringRate), GMK_Float}, {GAME_MEMBER(MinDistance), GMK_Float},
		{GAME_MEMBER(MaxTargetZLag), GMK_Float}, {GAME_MEMBER(ProbeRadius), GMK_Float}, {GAME_MEMBER(ProbeHeight), GMK_Float},
		{GAME_MEMBER(TargetViewDistance), GMK_Float},
		{GAME_MEMBER(RiseBase), GMK_Float}, {GAME_MEMBER(RiseRange), GMK_Float}, {GAME_MEMBER(MaxRise), GMK_Float}, {GAME_MEMBER(RiseBlend), GMK_Float},
		{GAME_MEMBER(OrbitSpeed), GMK_Float}, {GAME_MEMBER(OrbitSideLimit), GMK_Float}, {GAME_MEMBER(OrbitMaxHeight), GMK_Float},
		{GAME_MEMBER(OrbitMinHeight), GMK_Float}, {GAME_MEMBER(OrbitMinHeightCrouched), GMK_Float},
		{GAME_MEMBER(OrbitYawLimit), GMK_Int}, {GAME_MEMBER(OrbitPitchLimit), GMK_Int}, {GAME_MEMBER(OrbitOffset), GMK_Vector},
		{GAME_MEMBER(OrbitPitch), GMK_Int}, {GAME_MEMBER(OrbitYaw), GMK_Int}, {GAME_MEMBER(bLightPlacement), GMK_Int},
		{GAME_MEMBER(SmoothDistance), GMK_Float},
		{GAME_MEMBER(SideBias), GMK_Float}, {GAME_MEMBER(SideBiasStart), GMK_Float}, {GAME_MEMBER(SideBiasGoal), GMK_Float}, {GAME_MEMBER(SideBiasProgress), GMK_Float},
		{GAME_MEMBER(CollisionTargetZ), GMK_Float}, {GAME_MEMBER(LeftProbeRatio), GMK_Float}, {GAME_MEMBER(RightProbeRatio), GMK_Float},
		{GAME_MEMBER(CornerRatioA), GMK_Float}, {GAME_MEMBER(CornerRatioB), GMK_Float}, {GAME_MEMBER(CornerRatioC), GMK_Float},
	};
	appRegisterGameMembers(GetClass(), Members, appGameMemberCount(Members));
	// The camera's own tuning; the modes' records come from the settings ini.
	YawSpeed = 16384.f;
	// Angles have 65536 units to a turn, so full input pitches 45 degrees per second, half the yaw
	// rate of 90.
	PitchSpeed = 8192.f;
	// About 66 degrees down and up. These limits apply to modes without angle windows and to views
	// that do not follow the pawn.
	MinViewPitch = -12000;
	MaxViewPitch = 12000;
	PitchCurveBias = 0.6f;
	// Units per second back toward a window limit: about 333 in a frame at 60 frames per second,
	// and four times that in the door peek and split jump modes.
	LimitSpringRate = 20000.f;
	MinDistance = 40.f;
	MaxTargetZLag = 40.f;
	ProbeRadius = 8.f;
	ProbeHeight = 8.f;
	TargetViewDistance = 200.f;
	RiseRange = 60.f;
	MaxRise = 40.f;
	RiseBlend = 0.3f;
	// Units per second at full input, so crossing the whole side range from -40 to 40 takes 0.8 s.
	OrbitSpeed = 100.f;
	OrbitSideLimit = 40.f;
	OrbitMaxHeight = 40.f;
	OrbitMinHeight = -20.f;
	// Higher than the standing limit, so a crouched pawn's orbit camera cannot sink as far.
	OrbitMinHeightCrouched = -10.f;
	// About 44 degrees to either side of the pawn's yaw; the pitch limit below is about 33
	// degrees.
	OrbitYawLimit = 8000;
	OrbitPitchLimit = 6000;
	// Until its section is read, every mode is a plain follow view behind the pawn.
	for (FCameraModeParams& R : CamParams)
	{
		// The three offset slots start out equal, while the three distances below differ.
		R.Offset[0] = R.Offset[1] = R.Offset[2] = FVector(0.f, 0.f, 20.f);
		R.Distance[0] = 200.f;
		R.Distance[1] = 150.f;
		R.Distance[2] = 100.f;
		// This range holds every signed 16-bit value, so the yaw window limits nothing until a
		// mode narrows it.
		R.MinYaw = -32768;
		R.MaxYaw = 32767;
		R.MinPitch = -12000;
		R.MaxPitch = 12000;
		R.Damping = 8.f;
		R.InterSpeed = 200.f;
		R.CollInterSpeed = 400.f;
		R.TargetXYSpeed = 2000.f;
		R.TargetZSpeed = 200.f;
		// With this cut and slope, an input of 0.25 turns the view at 0.1 of full speed, 0.75 at
		// 0.6, and 1 at full speed.
		R.BiasCut = 0.5f;
		R.BiasSlope = 0.4f;
		R.OffsetSpeed = 200.f;
		// Only collision is switched on. Without CMF_UseAngles the yaw and pitch windows above are
		// not consulted by the view rotation, and without CMF_AlignPawn the pawn does not turn
		// with the view.
		R.Flags = CMF_UseColl;
	}
}

// --- Script natives -----------------------------------------------------------------

static void intAEPlayerCamexecLoadAllCameraParams(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Closes the argument list, and is needed even when there are no arguments so that the script
	// frame continues after the call.
	P_FINISH
	if (AEPlayerCam* Cam = CamSelf(Self, Stack)) Cam->LoadAllCameraParams();
}
// The number is the index by which compiled script calls the native, so it must match the script
// declaration and be unique.
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerCamexecLoadAllCameraParams, 1117)

static void intAEPlayerCamexecUpdateViewRotation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Read as a plain object and cast below; an object that is not an actor becomes null, and
	// UpdateViewRotation then takes the path for views that do not follow the pawn.
	P_GET(UObject*, ViewTarget)
	P_FINISH
	if (AEPlayerCam* Cam = CamSelf(Self, Stack)) Cam->UpdateViewRotation(Cast<AActor>(ViewTarget));
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerCamexecUpdateViewRotation, 1118)

static void intAEPlayerCamexecUpdateCamera(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Arguments are read in the order script passes them. The last two are references, so the
	// results land directly in the caller's variables, which this function leaves alone if the
	// object is of the wrong class.
	P_GET(UObject*, ViewTarget)
	P_GET_REF(FVector, OutLocation)
	P_GET_REF(FRotator, OutRotation)
	P_FINISH
	if (AEPlayerCam* Cam = CamSelf(Self, Stack)) Cam->UpdateCamera(Cast<AActor>(ViewTarget), OutLocation, OutRotation);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerCamexecUpdateCamera, 1119)

static void intAEPlayerCamexecSetCameraMode(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(BYTE, Mode)
	P_FINISH
	if (AEPlayerCam* Cam = CamSelf(Self, Stack)) Cam->SetCameraMode(Mode);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerCamexecSetCameraMode, 1120)

static void intAEPlayerCamexecSetViewRotation(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Goes straight to the final stage, so input, angle windows and pitch limits do not apply to a
	// rotation set by script. The roll offset and shakes still do, and they advance with the call.
	P_GET(FRotator, Rotation)
	P_GET(UBOOL, bAdditive)
	P_FINISH
	if (AEPlayerCam* Cam = CamSelf(Self, Stack)) Cam->ApplyViewRotation(Rotation, bAdditive != 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerCamexecSetViewRotation, 1140)

static void intAEPlayerCamexecUpdateOrbitView(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The orbit update ends in ApplyViewRotation itself, so script need not set the rotation
	// afterward.
	P_FINISH
	if (AEPlayerCam* Cam = CamSelf(Self, Stack)) Cam->UpdateOrbitView();
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerCamexecUpdateOrbitView, 1141)

static void intAEPlayerCamexecStartRollShake(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Amplitude is in angle units, while speed and decay are units per second: 600, 6000 and 1000
	// swing first to 600 and then lose about 100 per swing at 0.1 s frames.
	P_GET(INT, Amplitude)
	P_GET(INT, Speed)
	P_GET(INT, Decay)
	P_GET(UBOOL, bNoRumble)
	P_FINISH
	if (AEPlayerCam* Cam = CamSelf(Self, Stack)) Cam->StartRollShake(Amplitude, Speed, Decay, bNoRumble != 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPlayerCamexecStartRollShake, 2237)
