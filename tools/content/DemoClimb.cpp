/*
 * Turns the ClimbDemo frame numbers into key presses and releases and writes them as a demo file.
 */
#include "DemoClimb.h"
#include "ContentTool.h"

#include "engine/Input/InputKeys.h"

#include <vector>

TArray<BYTE> appBuildClimbDemo()
{
	using namespace ClimbDemo;
	std::vector<FDemoKeyEvent> Events{{TurnFrom, TurnKey, KA_Press}, {TurnTo, TurnKey, KA_Release},
		{WalkFrom, ForwardKey, KA_Press}, {WalkTo, ForwardKey, KA_Release}};
	// Presses fall at frames 260, 270 and so on to 400, inside the walk from 250 to 430.
	for (INT i = 0; i < JumpPresses; ++i)
	{
		const INT Frame = JumpFrom + i * JumpEvery;
		Events.push_back({Frame, JumpKey, KA_Press});
		Events.push_back({Frame + 2, JumpKey, KA_Release});
	}
	return appBuildWalkDemo(Frames, Events.data(), static_cast<INT>(Events.size()));
}

bool WriteClimbDemo(const FString& GameDir, FString& Error)
{
	return appWriteDemoFile(GameDir, ClimbDemo::FileName, appBuildClimbDemo(), Error);
}
