/*
 * Builds the co-operative demo from timed keys and page waits, then writes it into the game tree.
 */
#include "DemoCoop.h"
#include "ContentTool.h"

#include "engine/Input/InputKeys.h"

TArray<BYTE> appBuildCoopDemo()
{
	using namespace CoopDemo;
	const FDemoKeyEvent Keys[] = {
		{LoadOutPress, EnterKey, KA_Press},
		{LoadOutPress + HeldFrames, EnterKey, KA_Release},
		{AcceptPress, EnterKey, KA_Press},
		{AcceptPress + HeldFrames, EnterKey, KA_Release},
		{WalkFrom, FirstDemo::ForwardKey, KA_Press},
		{WalkTo, FirstDemo::ForwardKey, KA_Release},
	};
	// Each wait stands before the key that needs its page: frame 1 before 45, 52 before 57, 63
	// before 70.
	const FDemoPageWait Waits[] = {
		{BriefingFrame, "P_Briefing", PageBound},
		{SelectionFrame, "P_LoadOut_Selection", PageBound},
		{HudFrame, "P_hudCoop", PageBound},
	};
	return appBuildKeyDemo(Frames, Keys, static_cast<INT>(sizeof(Keys) / sizeof(Keys[0])), Waits, static_cast<INT>(sizeof(Waits) / sizeof(Waits[0])));
}

bool WriteCoopDemo(const FString& GameDir, FString& Error)
{
	return appWriteDemoFile(GameDir, CoopDemo::FileName, appBuildCoopDemo(), Error);
}
