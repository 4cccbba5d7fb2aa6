/*
 * Builds and writes the mission demo: the first demo's walk with one key press added after the
 * forward key's release at frame 150.
 */
#include "DemoMission.h"
#include "ContentTool.h"

#include "engine/Input/InputKeys.h"

TArray<BYTE> appBuildMissionSuccessDemo()
{
	using namespace MissionDemos;
	const FDemoKeyEvent Press[] = {
		{PressFrame, InteractionKey, KA_Press},
		{ReleaseFrame, InteractionKey, KA_Release},
	};
	// The count must match the entries in Press.
	return appBuildWalkDemo(SuccessFrames, Press, 2);
}

bool WriteMissionDemos(const FString& GameDir, FString& Error)
{
	return appWriteDemoFile(GameDir, MissionDemos::SuccessFile, appBuildMissionSuccessDemo(), Error);
}
