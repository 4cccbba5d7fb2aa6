/*
 * Turns camera mode numbers into names and back through a single table, and picks out the modes
 * that count as first person or reversed. The camera settings loader uses these names as section
 * names and reads a section's parent mode through the reverse lookup.
 */
#include "game/Camera/CameraModes.h"

#include "core/Base/CharFunctions.h"

namespace
{
	// Indexed by mode number, so the order must follow the CAM_ values; a shifted entry would load
	// another mode's settings.
	const TCHAR* const GModeNames[CAM_ModeCount] = {
		TEXT("ECM_Walking"), TEXT("ECM_STWPeek"), TEXT("ECM_FirstPerson"), TEXT("ECM_FirstPersonCr"),
		TEXT("ECM_Grab"), TEXT("ECM_GrabFP"), TEXT("ECM_Carry"), TEXT("ECM_CarryCr"),
		TEXT("ECM_Throw"), TEXT("ECM_ThrowCr"), TEXT("ECM_Sniping"), TEXT("ECM_RVD"),
		TEXT("ECM_HSphere"), TEXT("ECM_FSphere"), TEXT("ECM_HOH"), TEXT("ECM_HOHFU"),
		TEXT("ECM_HOHFP"), TEXT("ECM_Rapel"), TEXT("ECM_RapelFP"), TEXT("ECM_DoorPeekRight"),
		TEXT("ECM_DoorPeekLeft"), TEXT("ECM_SplitJump"), TEXT("ECM_SplitJumpFP"), TEXT("ECM_Vent"),
		TEXT("ECM_VentRVD"), TEXT("ECM_Dead"), TEXT("ECM_HOHFUFP"), TEXT("ECM_TeamShoulder"),
		TEXT("ECM_HangOver"), TEXT("ECM_TomoeNage"), TEXT("ECM_Halvek"), TEXT("ECM_HalvAndCorvin"),
		TEXT("ECM_SplitJumpRVD"), TEXT("ECM_TeamShoulderSniping"),
	};

	UBOOL IsBlank(TCHAR C) { return C == ' ' || C == '\t'; }
}

FString appCameraModeName(INT Mode)
{
	if (Mode < 0 || Mode >= CAM_ModeCount) return FString();
	return FString(GModeNames[Mode]);
}

BYTE appCameraModeFromName(const TCHAR* Text)
{
	if (!Text) return CAM_None;
	// A longer text is cut at the buffer's end rather than read past it.
	TCHAR Word[256];
	INT Length = 0;
	while (*Text && IsBlank(*Text)) ++Text;
	// Only the first word counts: "  ECM_Grab x" is looked up as "ECM_Grab".
	while (Text[Length] && !IsBlank(Text[Length]) && Length < static_cast<INT>(ARRAY_COUNT(Word)) - 1)
	{
		Word[Length] = Text[Length];
		++Length;
	}
	Word[Length] = 0;
	for (INT Mode = 0; Mode < CAM_ModeCount; ++Mode)
		if (appStricmp(Word, GModeNames[Mode]) == 0) return static_cast<BYTE>(Mode);
	// Empty text and unknown words end here, like null above.
	return CAM_None;
}

UBOOL appIsFirstPersonCameraMode(INT Mode)
{
	return Mode == CAM_HOHFP || Mode == CAM_RapelFP || Mode == CAM_SplitJumpFP || Mode == CAM_HOHFUFP || Mode == CAM_TeamShoulder;
}

UBOOL appIsReversedCameraMode(INT Mode)
{
	// The horizontal twig adds half a turn to its yaw difference for these modes.
	return Mode == CAM_HOHFUFP || Mode == CAM_HangOver || Mode == CAM_TomoeNage;
}
