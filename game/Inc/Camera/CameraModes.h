// The player camera's modes and the parameter record each mode reads from its
// section of the settings ini "Glasshollow3Settings".
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"
#include "core/Math/Vector.h"

// The modes in the order of the script's enumeration; CAM_None answers a name that matches no mode.
enum ECameraMode : BYTE
{
	CAM_Walking = 0,
	CAM_STWPeek = 1,
	CAM_FirstPerson = 2,
	CAM_FirstPersonCr = 3,
	CAM_Grab = 4,
	CAM_GrabFP = 5,
	CAM_Carry = 6,
	CAM_CarryCr = 7,
	CAM_Throw = 8,
	CAM_ThrowCr = 9,
	CAM_Sniping = 10,
	CAM_RVD = 11,
	CAM_HSphere = 12,
	CAM_FSphere = 13,
	CAM_HOH = 14,
	CAM_HOHFU = 15,
	CAM_HOHFP = 16,
	CAM_Rapel = 17,
	CAM_RapelFP = 18,
	CAM_DoorPeekRight = 19,
	CAM_DoorPeekLeft = 20,
	CAM_SplitJump = 21,
	CAM_SplitJumpFP = 22,
	CAM_Vent = 23,
	CAM_VentRVD = 24,
	CAM_Dead = 25,
	CAM_HOHFUFP = 26,
	CAM_TeamShoulder = 27,
	CAM_HangOver = 28,
	CAM_TomoeNage = 29,
	CAM_Halvek = 30,
	CAM_HalvAndCorvin = 31,
	CAM_SplitJumpRVD = 32,
	CAM_TeamShoulderSniping = 33,
	CAM_ModeCount = 34,
	CAM_None = 34,
};

// Switches of a mode's record (its last word), each read from its own ini key.
enum ECameraModeFlags : DWORD
{
	CMF_UseAngles = 0x001,
	CMF_AlignPawn = 0x002,
	CMF_UsePitchCurve = 0x004,
	CMF_UseCollTarget = 0x008,
	CMF_UseCylColl = 0x010,
	CMF_UseColl = 0x020,
	CMF_UseVertTwig = 0x040,
	CMF_UseHoriTwig = 0x080,
	CMF_UseCamFlag = 0x100,
};

// One mode's parameters: 28 four-byte values in this order.
struct FCameraModeParams
{
	FVector Offset[3];   // target point from the pivot in the pawn's frame, per camera space
	FLOAT Distance[3] = {0.f, 0.f, 0.f};
	INT MinYaw = 0;
	INT MaxYaw = 0;
	INT MinPitch = 0;
	INT MaxPitch = 0;
	FLOAT Damping = 0.f;
	FLOAT InterSpeed = 0.f;
	FLOAT CollInterSpeed = 0.f;
	FLOAT TargetXYSpeed = 0.f;
	FLOAT TargetZSpeed = 0.f;
	FLOAT TwigX = 0.f;
	FLOAT TwigY = 0.f;
	FLOAT TwigZ = 0.f;
	FLOAT BiasCut = 0.f;
	FLOAT BiasSlope = 0.f;
	FLOAT OffsetSpeed = 0.f;
	DWORD Flags = 0;

	UBOOL Has(DWORD Flag) const { return (Flags & Flag) != 0; }
};
static_assert(sizeof(FCameraModeParams) == 112, "a mode's record is 28 four-byte values");

// The mode's section name; the empty string outside 0..33.
FString appCameraModeName(INT Mode);
// The first word of Text (leading blanks and tabs skipped, ended by a blank or
// tab), matched without case against the mode names; CAM_None when none matches.
BYTE appCameraModeFromName(const TCHAR* Text);
// Modes whose view is first person whatever their record says.
UBOOL appIsFirstPersonCameraMode(INT Mode);
// Modes whose yaw window is measured from the pawn's yaw plus half a turn.
UBOOL appIsReversedCameraMode(INT Mode);
