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
	return appBuildWalkDemo(SuccessFrames, Press, 2);
}

TArray<BYTE> appBuildMissionFailureDemo() { return appBuildWalkDemo(MissionDemos::FailureFrames, nullptr, 0); }

bool WriteMissionDemos(const FString& GameDir, FString& Error)
{
	return appWriteDemoFile(GameDir, MissionDemos::SuccessFile, appBuildMissionSuccessDemo(), Error) &&
		appWriteDemoFile(GameDir, MissionDemos::FailureFile, appBuildMissionFailureDemo(), Error);
}
