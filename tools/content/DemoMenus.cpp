#include "DemoMenus.h"
#include "ContentTool.h"

#include "engine/Input/InputKeys.h"

TArray<BYTE> appBuildMenusDemo()
{
	using namespace MenusDemo;
	constexpr INT Count = static_cast<INT>(sizeof(Presses) / sizeof(Presses[0]));
	FDemoKeyEvent Events[2 * Count];
	for (INT i = 0; i < Count; ++i)
	{
		Events[2 * i] = {Presses[i].Frame, Presses[i].Key, KA_Press};
		Events[2 * i + 1] = {Presses[i].Frame + HeldFrames, Presses[i].Key, KA_Release};
	}
	return appBuildKeyDemo(Frames, Events, 2 * Count);
}

bool WriteMenusDemo(const FString& GameDir, FString& Error)
{
	return appWriteDemoFile(GameDir, MenusDemo::FileName, appBuildMenusDemo(), Error);
}
