// The input actions' names and codes, both ways.
#include "GameplayTestSupport.h"

#include "gameplay/Rules/ActionTable.h"
#include "gameplay/Rules/TesseraGameInfo.h"

// The two directions are not inverses. Three names share code 1, but code 1 gives back only
// AnalogUp; Reload gives 19, while 19 gives WorldInteract, a name that has no code itself.
TEST(ActionTable, NamesGiveTheirCodesExactlyAndCodesGiveTheirNames)
{
	// A different case, a trailing space, an empty name and null all give 0, so 0 means no action.
	const struct { const TCHAR* Name; BYTE Code; } Codes[] = {
		{TEXT("MoveForward"), 1}, {TEXT("DPadUp"), 1}, {TEXT("AnalogUp"), 1}, {TEXT("StrafeRight"), 4},
		{TEXT("Interaction"), 9}, {TEXT("Reload"), 19}, {TEXT("BackButton"), 21},
		{TEXT("moveforward"), 0}, {TEXT("WorldInteract"), 0}, {TEXT(""), 0}, {nullptr, 0}, {TEXT("MoveForward "), 0},
	};
	for (const auto& C : Codes) EXPECT_EQ(appGetActionCode(C.Name), C.Code) << (C.Name ? coretest::Narrow(C.Name) : "null");
	// Gaps inside the range (5, 8) and codes past it (22, 255) give an empty name.
	const struct { BYTE Code; const char* Name; } Names[] = {
		{1, "AnalogUp"}, {2, "AnalogDown"}, {9, "Interaction"}, {19, "WorldInteract"}, {21, "BackButton"},
		{0, ""}, {5, ""}, {8, ""}, {22, ""}, {255, ""},
	};
	for (const auto& N : Names) EXPECT_EQ(coretest::Narrow(appGetActionName(N.Code)), N.Name) << INT(N.Code);
}

using gameplaytest::GameplayRoomTest;

TEST_F(GameplayRoomTest, TheGameInfosTickClearsItsMark)
{
	ATesseraGameInfo* Rules = Cast<ATesseraGameInfo>(Game);
	ASSERT_NE(Rules, nullptr);
	// Starts away from 0, so the tick's clearing shows.
	Rules->TickMarker = 5;
	Rules->Tick(0.1f, 0);
	EXPECT_EQ(Rules->TickMarker, 0);
	EXPECT_EQ(Rules->GetGameVariables(), nullptr);
}
