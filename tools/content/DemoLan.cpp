/*
 * Turns a list of steps into the bytes of a demo, and writes one such demo for the host and one
 * for the joiner. The Page, State and Key helpers each fill one kind of step; appBuildLanDemo
 * gives the steps their frames and hands the keys and waits to appBuildKeyDemo.
 */
#include "DemoLan.h"
#include "ContentTool.h"

#include "engine/Input/InputKeys.h"

TArray<BYTE> appBuildLanDemo(std::initializer_list<LanDemo::FStep> Steps)
{
	using namespace LanDemo;
	TArray<FDemoKeyEvent> Keys;
	TArray<FDemoPageWait> Waits;
	INT Frame = 1;
	for (const FStep& Step : Steps)
	{
		// A wait takes no frames of its own, so two in a row share one: the host's lobby page and
		// partner state both hold frame 43, in list order.
		if (Step.Page || Step.State != DEMOSTATE_None)
		{
			// The key after a wait plays in the frame the wait passes.
			Waits.AddItem(FDemoPageWait{Frame, Step.Page, WaitBound, Step.State});
			continue;
		}
		Keys.AddItem(FDemoKeyEvent{Frame, Step.Key, KA_Press});
		Keys.AddItem(FDemoKeyEvent{Frame + HeldFrames, Step.Key, KA_Release});
		Frame += StepFrames;
	}
	// The host's nine keys bring Frame from 1 to 1 + 9 * 6 = 55, so its demo has 505 frames. Steps
	// needs at least one key and one wait, as the first element of both arrays is taken.
	return appBuildKeyDemo(Frame + BriefingFrames, &Keys(0), Keys.Num(), &Waits(0), Waits.Num());
}

namespace
{
	using LanDemo::FStep;
	FStep Page(const char* Name) { return FStep{Name, DEMOSTATE_None, 0}; }
	FStep State(INT Which) { return FStep{nullptr, Which, 0}; }
	FStep Key(BYTE Code) { return FStep{nullptr, DEMOSTATE_None, Code}; }
}

TArray<BYTE> appBuildLanHostDemo()
{
	using namespace LanDemo;
	return appBuildLanDemo({Page("P_MenuGameType"), Key(DownKey), Key(EnterKey), Page("P_OfflineOnline"), Key(EnterKey),
	    Page("P_MenuCoop"), Key(DownKey), Key(EnterKey), Page("P_MenuRoomCreateLan"), Key(RightKey), Key(EnterKey),
	    Page("P_LobbyLan"), State(DEMOSTATE_PartnerReady), Key(RightKey), Key(EnterKey), Page("P_Briefing")});
}

TArray<BYTE> appBuildLanJoinDemo()
{
	using namespace LanDemo;
	return appBuildLanDemo({Page("P_MenuGameType"), Key(DownKey), Key(EnterKey), Page("P_OfflineOnline"), Key(EnterKey),
	    Page("P_MenuCoop"), Key(EnterKey), Page("P_MenuRoomListLan"), State(DEMOSTATE_RoomListed), Key(EnterKey),
	    Page("P_LobbyLan"), Key(RightKey), Key(EnterKey), Page("P_Briefing")});
}

bool WriteLanDemos(const FString& GameDir, FString& Error)
{
	return appWriteDemoFile(GameDir, LanDemo::HostFileName, appBuildLanHostDemo(), Error) &&
	       appWriteDemoFile(GameDir, LanDemo::JoinFileName, appBuildLanJoinDemo(), Error);
}
