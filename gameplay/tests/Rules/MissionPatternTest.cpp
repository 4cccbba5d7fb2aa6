// The built-in mission's master pattern frame by frame in the box room: the
// player's managers and goals, the count-down that ends the mission in
// failure once, the third alarm's failure, and the interaction button that
// takes the mission item.
#include "GameplayTestSupport.h"

#include "engine/Level/NavigationPoint.h"
#include "game/Pawns/EPawn.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Rules/EMissionManager.h"
#include "gameplay/Rules/MissionPattern.h"

#include <cstring>

using gameplaytest::GameplayRoomTest;

// Steps a placed mission pattern by hand against a player logged in through RaiseLogin, then reads
// what the frames left in that player's mission and interaction managers. Each test writes the
// pattern's properties with Set before its first Frames call and fetches the managers after it.
// The fixture's C and Pattern are shared by all helpers and tests.
class MissionPatternTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Place(APlayerStart::StaticClass(), FVector(-30, 0, 0));
		FString Error;
		C = RaiseLogin(Error);
		// A fatal failure in SetUp makes gtest skip the test body, so the tests can use C, its
		// pawn and Pattern without checking them again.
		ASSERT_NE(C, nullptr) << coretest::Narrow(*Error);
		ASSERT_NE(C->Pawn, nullptr);
		C->LevelInfo = Patterns;
		Pattern = Place(gametest::ScriptClass(MISSION_PATTERN_CLASS), FVector(0, 0, 0));
		ASSERT_NE(Pattern, nullptr);
		Pattern->LevelInfo = Patterns;
	}
	// Writes sizeof(T) raw bytes at the property's offset with no conversion, so T has to match
	// the stored type. That is why callers spell it out: a bare 250 would deduce INT and write
	// four bytes where BYTE writes one.
	template <class T> void Set(UObject* Object, const TCHAR* Name, const T& Value)
	{
		UProperty* P = Object->GetClass()->FindProperty(Name);
		ASSERT_NE(P, nullptr) << coretest::Narrow(Name);
		std::memcpy(reinterpret_cast<BYTE*>(Object) + P->Offset, &Value, sizeof(T));
	}
	// A frame is 0.1 s, so Frames(8) advances the mission by 0.8 s.
	void Frames(INT Count)
	{
		for (INT i = 0; i < Count; ++i) appMissionPatternFrame(Pattern, 0.1f);
	}
	APlayerController* C = nullptr;
	AActor* Pattern = nullptr;
};

TEST_F(MissionPatternTest, AHudCountingTheTimerDownIsTheOnlyCountDown)
{
	Set<FLOAT>(Pattern, TEXT("TimeLimit"), 1.f);
	Set<BYTE>(Pattern, TEXT("GoalZone"), 250);
	Frames(1);
	UEMissionManager* M = appMissionManagerOf(C);
	ASSERT_NE(M, nullptr);
	// The first frame both starts the timer and takes its own step: 1.0 - 0.1 = 0.9.
	ASSERT_NEAR(M->MissionTimer, 0.9f, 1e-4f);
	// The HUD takes its 0.1 s of every frame from here on, as the shown timer does.
	for (INT i = 0; i < 8; ++i)
	{
		// Lowered before the frame, so the pattern meets a timer that has already moved. 0.9 - 8 x
		// 0.1 leaves 0.1; a second subtraction by the pattern would have run it out halfway.
		M->MissionTimer -= 0.1f;
		Frames(1);
	}
	EXPECT_NEAR(M->MissionTimer, 0.1f, 1e-4f) << "eight frames took 0.8 s, not 1.6 s";
	EXPECT_EQ(M->MissionResult, MR_Running);
	M->MissionTimer -= 0.1f;
	Frames(1);
	EXPECT_EQ(M->MissionResult, MR_Failure);
}

TEST_F(MissionPatternTest, TheCountDownEndsTheMissionInFailureOnce)
{
	Set<FLOAT>(Pattern, TEXT("TimeLimit"), 1.f);
	Set<BYTE>(Pattern, TEXT("GoalZone"), 250);
	Frames(1);
	UEMissionManager* M = appMissionManagerOf(C);
	ASSERT_NE(M, nullptr);
	EXPECT_NE(appInteractionManagerOf(C), nullptr);
	// Fatal because Goals(0) is indexed below.
	ASSERT_EQ(M->Goals.Num(), 2);
	EXPECT_NE(M->FindGoal(MISSION_GOAL_REACH_ZONE), nullptr);
	EXPECT_NE(M->FindGoal(MISSION_GOAL_TAKE_ITEM), nullptr);
	EXPECT_EQ(M->Goals(0).Points, 50) << "the class's default points";
	EXPECT_NEAR(M->MissionTimer, 0.9f, 1e-4f);
	// 0.9 - 0.8 leaves 0.1, so the mission still runs; the ninth frame uses up the rest.
	Frames(8);
	EXPECT_EQ(M->MissionResult, MR_Running);
	Frames(1);
	EXPECT_EQ(M->MissionResult, MR_Failure);
	// Near zero this comparison has practically no tolerance, so a rounding remainder or a
	// negative timer would fail it.
	EXPECT_FLOAT_EQ(M->MissionTimer, 0.f);
	// An ended mission stays as it ended.
	M->MissionResult = MR_Failure;
	Frames(5);
	EXPECT_FLOAT_EQ(M->MissionTimer, 0.f);
	EXPECT_EQ(M->MissionResult, MR_Failure);
}

TEST_F(MissionPatternTest, TheButtonsPressTakesTheOfferedItemOnceAndCompletesItsGoal)
{
	AGameplayTestObject* Item = Object(C->Pawn->Location + FVector(40, 0, 0));
	Item->CollisionRadius = Item->CollisionHeight = 12.f;
	AEPickupInteraction* Pickup = static_cast<AEPickupInteraction*>(Place(AEPickupInteraction::StaticClass(), Item->Location));
	// Both pickups name the same item as Owner, so an offer count of one shows that the owner
	// alone does not earn an offer. This one is 40 units from the pawn with a radius of 62; the
	// other is 900 away.
	Pickup->Owner = Item;
	Pickup->CollisionRadius = Pickup->CollisionHeight = 62.f;
	// One far away is never offered.
	AEPickupInteraction* Far = static_cast<AEPickupInteraction*>(Place(AEPickupInteraction::StaticClass(), C->Pawn->Location + FVector(0, 900, 0)));
	Far->Owner = Item;
	Set<UObject*>(Pattern, TEXT("MissionItem"), Item);
	Set<BYTE>(Pattern, TEXT("GoalZone"), 250);

	Frames(1);
	UEInteractionManager* Offers = appInteractionManagerOf(C);
	ASSERT_NE(Offers, nullptr);
	ASSERT_EQ(Offers->GetInteractionCount(), 1);
	EXPECT_EQ(Offers->GetInteraction(0), Pickup);

	// The test does not reset this flag, which is how the later three frames see the button held.
	Set<BYTE>(C, TEXT("bInteraction"), 1);
	Frames(1);
	EXPECT_EQ(Cast<AEPawn>(C->Pawn)->HandItem, Item) << "played through: the item is in the pawn's hands";
	EXPECT_EQ(Item->Count("Trigger"), 1);
	UEMissionManager* M = appMissionManagerOf(C);
	EXPECT_EQ(M->FindGoal(MISSION_GOAL_TAKE_ITEM)->State, MGS_Completed);
	EXPECT_EQ(M->FindGoal(MISSION_GOAL_REACH_ZONE)->State, MGS_Open);
	EXPECT_EQ(M->MissionResult, MR_Running) << "one goal is still open";
	// Held down, the button starts nothing more; released and pressed again, it would.
	Frames(3);
	EXPECT_EQ(Item->Count("Trigger"), 1);
}

TEST_F(MissionPatternTest, TheThirdAlarmFailsTheMission)
{
	Set<BYTE>(Pattern, TEXT("GoalZone"), 250);
	Frames(1);
	UEMissionManager* M = appMissionManagerOf(C);
	ASSERT_NE(M, nullptr);
	EXPECT_EQ(appReadMissionPattern(Pattern).AlarmLimit, 3) << "the class's default";
	// Two alarms stay under the limit of 3 and the third reaches it; a frame runs before each
	// check of the result.
	M->AddStat(MISSION_STAT_ALARM, nullptr);
	M->AddStat(MISSION_STAT_ALARM, nullptr);
	Frames(1);
	EXPECT_EQ(M->MissionResult, MR_Running);
	M->AddStat(MISSION_STAT_ALARM, nullptr);
	Frames(1);
	EXPECT_EQ(M->MissionResult, MR_Failure);
}
