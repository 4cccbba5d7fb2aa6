/*
 * Turns console commands into changes of the statistics switches and of two lighting settings.
 * Exec tries VER, then the STAT family, then the toggle commands, and returns 0 when nothing
 * matched. The lighting bytes belong to this file and not to FStatSwitches, so all its objects and
 * the get and set functions share the same two values.
 */
#include "engine/Session/StatSwitches.h"

#include "core/Base/Parse.h"

#include <initializer_list>

namespace
{
	BYTE GLightFadeOut = 0;
	BYTE GShadowMapScaling = 0;

	// Any nonzero value turns to 0, and 0 turns to 1.
	void Flip(INT& Switch) { Switch = !Switch; }
	void SetAll(std::initializer_list<INT*> Switches, INT Value)
	{
		for (INT* S : Switches) *S = Value;
	}
}

BYTE appGetLightFadeOut() { return GLightFadeOut; }
// The value is kept as given, but the toggle command reduces it to 0 or 1: a stored 5 toggles to 0
// and then to 1.
void appSetLightFadeOut(BYTE Value) { GLightFadeOut = Value; }
BYTE appGetShadowMapScaling() { return GShadowMapScaling; }
void appSetShadowMapScaling(BYTE Value) { GShadowMapScaling = Value; }

UBOOL FStatSwitches::Exec(const TCHAR* Cmd, UBOOL InEditor)
{
	const TCHAR* Str = Cmd;
	if (appParseCommand(&Str, TEXT("VER")))
	{
		ShowVersion = 1;
		return 1;
	}
	if (appParseCommand(&Str, TEXT("STAT")) && !InEditor)
	{
		struct FFlip
		{
			const TCHAR* Name;
			INT FStatSwitches::*Switch;
		};
		// The sub-commands are tried in this order.
		if (appParseCommand(&Str, TEXT("AI"))) Flip(StatAI);
		else if (appParseCommand(&Str, TEXT("PATTERN"))) StatPattern += 1;
		else if (appParseCommand(&Str, TEXT("ANIM"))) Flip(StatAnim);
		else if (appParseCommand(&Str, TEXT("SOUND"))) Flip(StatSound);
		else if (appParseCommand(&Str, TEXT("DEFAULT")) || appParseCommand(&Str, TEXT("RESET")))
			SetAll({&StatAnim, &StatRender, &StatGPU, &StatLight, &StatTexture, &StatSkinning, &StatHardware, &StatGame, &StatOldGame, &StatAccum}, 0);
		else
		{
			// The table holds member pointers and no addresses, so it is built once and serves
			// whichever object runs Exec.
			static const FFlip Flips[] = {{TEXT("FPS"), &FStatSwitches::StatFPS}, {TEXT("RENDER"), &FStatSwitches::StatRender},
				{TEXT("GPU"), &FStatSwitches::StatGPU}, {TEXT("LIGHT"), &FStatSwitches::StatLight},
				{TEXT("TEXTURE"), &FStatSwitches::StatTexture}, {TEXT("SKINNING"), &FStatSwitches::StatSkinning},
				{TEXT("HARDWARE"), &FStatSwitches::StatHardware}, {TEXT("GAME"), &FStatSwitches::StatGame},
				{TEXT("OLDGAME"), &FStatSwitches::StatOldGame}, {TEXT("CONSOLEMEM"), &FStatSwitches::StatConsoleMem},
				{TEXT("DL"), &FStatSwitches::StatDL}};
			for (const FFlip& F : Flips)
				if (appParseCommand(&Str, F.Name))
				{
					Flip(this->*F.Switch);
					return 1;
				}
			if (appParseCommand(&Str, TEXT("ACCUM")))
			{
				Flip(StatAccum);
				// Turning accumulation on also turns on the displays it lists. Turning it off
				// leaves them as they are.
				if (StatAccum) SetAll({&StatFPS, &StatRender, &StatGPU, &StatHardware, &StatGame, &StatOldGame}, 1);
			}
			else if (appParseCommand(&Str, TEXT("ALL")))
				SetAll({&StatAnim, &StatFPS, &StatRender, &StatGPU, &StatLight, &StatTexture, &StatSkinning, &StatHardware, &StatGame, &StatOldGame}, 1);
			else if (appParseCommand(&Str, TEXT("NONE")))
				SetAll({&StatAnim, &StatFPS, &StatRender, &StatGPU, &StatLight, &StatTexture, &StatSkinning, &StatHardware, &StatGame, &StatOldGame, &StatDL}, 0);
			else
				return 0;
		}
		return 1;
	}
	// In the editor the "STAT" is consumed and what follows it is tried as a toggle.
	if (appParseCommand(&Str, TEXT("ToggleShadowSmooth"))) Flip(ShadowSmoothing);
	else if (appParseCommand(&Str, TEXT("ToggleLightFadeOut"))) GLightFadeOut = !GLightFadeOut;
	else if (appParseCommand(&Str, TEXT("ToggleShadowMapScaling"))) GShadowMapScaling = !GShadowMapScaling;
	else return 0;
	return 1;
}
