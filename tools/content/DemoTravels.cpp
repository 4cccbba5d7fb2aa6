/*
 * Builds and writes a demo that repeats one group of three presses, Travels times over, through
 * the menus' press builder.
 */
#include "DemoTravels.h"
#include "ContentTool.h"

TArray<BYTE> appBuildTravelsDemo()
{
	using namespace TravelsDemo;
	MenusDemo::FPress Presses[Travels * 3];
	for (INT i = 0; i < Travels; ++i)
	{
		// The first group presses at 30, 38 and 50, the last at 600, 608 and 620, within the
		// demo's 630 frames.
		const INT Frame = FirstPress + i * FramesApart;
		Presses[i * 3] = MenusDemo::FPress{Frame, TravelKey};
		Presses[i * 3 + 1] = MenusDemo::FPress{Frame + DismissAfter, MenusDemo::EnterKey};
		Presses[i * 3 + 2] = MenusDemo::FPress{Frame + CollectAfter, CollectKey};
	}
	return appBuildMenusDemo(Presses, Travels * 3, Frames);
}

bool WriteTravelsDemo(const FString& GameDir, FString& Error)
{
	return appWriteDemoFile(GameDir, TravelsDemo::FileName, appBuildTravelsDemo(), Error);
}
