#include "DemoCoop.h"
#include "ContentTool.h"

TArray<BYTE> appBuildCoopDemo()
{
	return appBuildKeyDemo(CoopDemo::Frames, nullptr, 0);
}

bool WriteCoopDemo(const FString& GameDir, FString& Error)
{
	return appWriteDemoFile(GameDir, CoopDemo::FileName, appBuildCoopDemo(), Error);
}
