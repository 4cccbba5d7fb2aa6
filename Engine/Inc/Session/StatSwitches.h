// The statistics displays the engine's console commands switch on and off
// ("STAT ...", "VER"), and the three drawing toggles beside them.
#pragma once

#include "core/Base/CoreTypes.h"

struct FStatSwitches
{
	INT StatFPS = 0;
	// Cleared by the display after 500 frames.
	INT ShowVersion = 0;
	INT StatRender = 0;
	INT StatGPU = 0;
	INT StatHardware = 0;
	INT StatGame = 0;
	INT StatOldGame = 0;
	INT StatAnim = 0;
	INT StatAccum = 0;
	INT StatConsoleMem = 0;
	INT StatLight = 0;
	INT StatTexture = 0;
	INT StatSkinning = 0;
	INT StatSound = 0;
	INT StatAI = 0;
	INT StatDL = 0;
	INT ShadowSmoothing = 0;
	// A counter, not a switch: every "STAT PATTERN" adds one.
	INT StatPattern = 0;

	// "VER", "STAT <what>" (not in the editor) and the toggles; true when the command was one of them.
	UBOOL Exec(const TCHAR* Cmd, UBOOL InEditor);
};

// The scene's and the shadows' global switches of "ToggleLightFadeOut" and "ToggleShadowMapScaling".
BYTE appGetLightFadeOut();
void appSetLightFadeOut(BYTE Value);
BYTE appGetShadowMapScaling();
void appSetShadowMapScaling(BYTE Value);
