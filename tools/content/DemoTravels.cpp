#include "DemoTravels.h"
#include "ContentTool.h"

TArray<BYTE> appBuildTravelsDemo()
{
	MenusDemo::FPress Presses[TravelsDemo::Travels];
	for (INT i = 0; i < TravelsDemo::Travels; ++i)
		Presses[i] = MenusDemo::FPress{TravelsDemo::FirstPress + i * TravelsDemo::FramesApart, TravelsDemo::TravelKey};
	return appBuildMenusDemo(Presses, TravelsDemo::Travels, TravelsDemo::Frames);
}

bool WriteTravelsDemo(const FString& GameDir, FString& Error)
{
	return appWriteDemoFile(GameDir, TravelsDemo::FileName, appBuildTravelsDemo(), Error);
}
