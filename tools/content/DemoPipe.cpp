/*
 * Builds and writes the pipe demo by adding a second walk to the first demo's.
 */
#include "DemoPipe.h"
#include "ContentTool.h"

#include "engine/Input/InputKeys.h"

TArray<BYTE> appBuildPipeDemo()
{
	using namespace PipeDemo;
	// Forward is pressed anew at 180 because the first walk releases it at 150.
	const FDemoKeyEvent Events[] = {{WalkFrom, ForwardKey, KA_Press}, {WalkFrom, StrafeKey, KA_Press}, {StrafeTo, StrafeKey, KA_Release},
		{WalkTo, ForwardKey, KA_Release}};
	return appBuildWalkDemo(Frames, Events, static_cast<INT>(sizeof(Events) / sizeof(Events[0])));
}

bool WritePipeDemo(const FString& GameDir, FString& Error)
{
	return appWriteDemoFile(GameDir, PipeDemo::FileName, appBuildPipeDemo(), Error);
}
