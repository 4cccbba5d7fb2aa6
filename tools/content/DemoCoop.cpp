#include "DemoCoop.h"
#include "ContentTool.h"

#include "engine/Input/InputKeys.h"

TArray<BYTE> appBuildCoopDemo()
{
	// The co-operative start holds every player's input back for its first
	// frames: the walk begins once the players may move.
	const FDemoKeyEvent Walk[] = {{CoopDemo::WalkFrom, FirstDemo::ForwardKey, KA_Press}, {CoopDemo::WalkTo, FirstDemo::ForwardKey, KA_Release}};
	return appBuildKeyDemo(CoopDemo::Frames, Walk, 2);
}

bool WriteCoopDemo(const FString& GameDir, FString& Error)
{
	return appWriteDemoFile(GameDir, CoopDemo::FileName, appBuildCoopDemo(), Error);
}
