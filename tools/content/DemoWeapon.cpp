/*
 * Builds and writes the firing demo by laying presses of the fire key over the first demo's walk.
 */
#include "DemoWeapon.h"
#include "ContentTool.h"

#include "engine/Input/InputKeys.h"

TArray<BYTE> appBuildWeaponDemo()
{
	using namespace WeaponDemo;
	constexpr INT Presses = static_cast<INT>(sizeof(PressFrames) / sizeof(PressFrames[0]));
	// Each press needs two events, so the first shot goes down at frame 10 and up at 13.
	FDemoKeyEvent Events[2 * Presses];
	for (INT i = 0; i < Presses; ++i)
	{
		Events[2 * i] = {PressFrames[i], FireKey, KA_Press};
		Events[2 * i + 1] = {PressFrames[i] + HeldFrames, FireKey, KA_Release};
	}
	return appBuildWalkDemo(Frames, Events, 2 * Presses);
}

bool WriteWeaponDemo(const FString& GameDir, FString& Error)
{
	return appWriteDemoFile(GameDir, WeaponDemo::FileName, appBuildWeaponDemo(), Error);
}
