// The pattern base's filter of AI events: reaction delays by code, bursts of
// events, first notices and voided repeats, near and far events, alarms and
// combat, the once-only alert hook, and the group patterns an alarm stops.
#include "PatternFixture.h"

#include "patterns/Base/BasePattern.h"
#include "patterns/Civilian/BaseCivilian.h"

#include "ai/Emotion/Emotion.h"
#include "ai/Goals/GoalList.h"
#include "engine/Level/LevelInfo.h"
#include "game/Pawns/EPawn.h"

#include <gtest/gtest.h>

using namespace patterntest;

namespace
{
	// The NPC stands at the origin; far events happen 1000 units away.
	const FVector Far(1000.f, 0.f, 0.f);

	// Each test gets one civilian at the origin as Pattern, and its controller is Npcs[0]. The
	// tests set the pattern's fields by hand and then pass events to FilterAIEvent, which changes
	// the event it is given, so the checks read both the pattern and the event afterwards.
	class EventFilterTest : public PatternTest
	{
	protected:
		void SetUp() override
		{
			PatternTest::SetUp();
			Pattern = AddPatternNpc<ABaseCivilian>(0.f);
		}
		ABaseCivilian* Pattern = nullptr;
	};

	TEST_F(EventFilterTest, ReactionDelaysGoByCodeAndTheLevelsMode)
	{
		struct Row { BYTE Code; INT ValueA; UBOOL bMode; FLOAT Delay; };
		// Code 70 adds 2 s to the delay of the code in its ValueA. 72 alone waits 7 s, so 70
		// carrying 72 waits 9 s, and with ValueA 0 only the 2 s remain. In the level's mode 70
		// carrying 60 waits 7 s, though 60 waits nothing outside that mode.
		const Row Rows[] = {
			{57, 0, 0, 5.f}, {87, 0, 0, 5.f}, {89, 0, 0, 5.f}, {58, 0, 0, 5.5f}, {90, 0, 0, 5.5f}, {91, 0, 0, 5.5f},
			{59, 0, 0, 7.f}, {72, 0, 0, 7.f}, {60, 0, 0, 0.f}, {61, 0, 1, 5.f}, {101, 0, 0, 4.f}, {108, 0, 0, 4.f},
			{70, 72, 0, 9.f}, {70, 0, 0, 2.f}, {70, 60, 1, 7.f}, {122, 0, 0, 0.f},
		};
		ALevelInfo* Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
		Pattern->LevelInfo = Info;
		// Stands for a pattern that has reacted before. With the -1 used after the loop the delay
		// is 0 and the table would prove nothing.
		Pattern->LastReactionTime = 1.f;
		for (const Row& R : Rows)
		{
			Info->LevelFlags = R.bMode ? 0x1 : 0x0;
			FAIEvent E = Event(R.Code);
			E.ValueA = R.ValueA;
			EXPECT_FLOAT_EQ(R.Delay, Pattern->GetReactionDelay(E)) << "code " << INT(R.Code) << " value " << R.ValueA;
		}
		Pattern->LastReactionTime = -1.f;
		FAIEvent E = Event(70);
		E.ValueA = 72;
		EXPECT_EQ(0.f, Pattern->GetReactionDelay(E)) << "a pattern that never reacted reacts at once";
		// The level info belongs to this test alone, so the pattern lets go of it before the
		// fixture is torn down.
		Pattern->LevelInfo = nullptr;
	}

	TEST_F(EventFilterTest, EventsLessThanThreeSecondsApartMakeOneBurstOfTheLastFivePlaces)
	{
		// The subjects stand 10 units apart, so the X of a stored burst location names its event:
		// 20 is subject 2. It is the subject's place that is stored, not the event's own place at
		// Far.
		AEAIPawn* Subjects[7];
		for (INT i = 0; i < 7; ++i)
		{
			Subjects[i] = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Subjects[i]->Location = FVector(10.f * i, 0.f, 0.f);
		}
		// Returns the event as the filter left it, so that a caller can read SinceLastEvent from
		// it.
		auto Counted = [&](INT i) {
			FAIEvent E = Event(30, Far, Subjects[i]);
			E.ExtraFlags = PEB_CountsForBursts;
			Pattern->FilterAIEvent(E);
			return E;
		};
		Counted(0);
		SetTime(Now + 2.9);
		const FAIEvent Second = Counted(1);
		EXPECT_EQ(2, Pattern->EventBurstCount);
		EXPECT_NEAR(2.9f, Second.SinceLastEvent, 1e-4f);
		// Exactly 3.0 s already starts a new burst, so the limit itself is outside the burst. The
		// list of places starts over together with the count.
		SetTime(Now + 3.0);
		Counted(2);
		EXPECT_EQ(1, Pattern->EventBurstCount) << "3 s after the last one a new burst starts";
		ASSERT_EQ(1, Pattern->EventBurstLocations.Num());
		EXPECT_EQ(20.f, Pattern->EventBurstLocations(0).X);
		// Subject 2 opened the burst, subjects 3 to 6 bring the count to 5 and two more events of
		// subject 6 bring it to 7. The places run 20, 30, 40, 50, 60, 60, 60, and the last five
		// begin at 40.
		for (INT i = 3; i < 7; ++i)
		{
			SetTime(Now + 0.5);
			Counted(i);
		}
		for (INT i = 0; i < 2; ++i)
		{
			SetTime(Now + 0.5);
			Counted(6);
		}
		EXPECT_EQ(7, Pattern->EventBurstCount);
		ASSERT_EQ(ABasePattern::MaxBurstLocations, Pattern->EventBurstLocations.Num());
		EXPECT_EQ(40.f, Pattern->EventBurstLocations(0).X) << "only the newest five stay";
	}

	TEST_F(EventFilterTest, AFarNoticeOfAQuietNpcBecomesAFirstNoticeAndARepeatSoonAfterIsVoid)
	{
		// The filter replaces the code of a first notice, so the original 57 has to survive in
		// ValueA and PatternByte.
		FAIEvent First = Event(57, Far);
		Pattern->FilterAIEvent(First);
		EXPECT_EQ(PEV_FirstNotice, First.Code);
		EXPECT_EQ(57, First.ValueA);
		EXPECT_EQ(57, First.PatternByte);
		EXPECT_EQ(0, Pattern->AlertLevel);
		EXPECT_TRUE(Pattern->AlertFlags & PAF_Disturbed) << "a first notice disturbs";

		SetTime(Now + 1.9);
		FAIEvent Repeat = Event(57, Far);
		Pattern->FilterAIEvent(Repeat);
		EXPECT_EQ(AIEVENT_Void0, Repeat.Code);
		EXPECT_EQ(0, Pattern->AlertLevel);

		// This is 2.1 s after the first notice but only 0.2 s after the voided repeat. It counts,
		// so a voided repeat does not start the 2 s again.
		SetTime(Now + 0.2);
		FAIEvent Later = Event(57, Far);
		Pattern->FilterAIEvent(Later);
		EXPECT_EQ(57, Later.Code) << "2 s on, the notice counts; its delay has not run out, so the level stays";
		EXPECT_EQ(0, Pattern->AlertLevel);
		// Code 57 has a delay of 5 s, which has now run out. The same event filtered again raises
		// the level by one and receives the reacted mark.
		SetTime(Now + 5.1);
		Pattern->FilterAIEvent(Later);
		EXPECT_EQ(1, Pattern->AlertLevel);
		EXPECT_TRUE(Later.MarkFlags & PEB_Reacted);
	}

	TEST_F(EventFilterTest, ANearEventAlertsAtOnceButCountsAsAReactionOnlyWhenItsDelayRanOut)
	{
		// The level starts at 4, the height a near event raises to, so the two calls differ only
		// in the mark. 1 s since the last reaction is short of the 5 s of code 57, and 6 s is past
		// it.
		Pattern->AlertLevel = 4;
		Pattern->LastReactionTime = static_cast<FLOAT>(Now - 1.0);
		FAIEvent Near = Event(57, FVector(199.f, 0.f, 0.f));
		Pattern->FilterAIEvent(Near);
		EXPECT_EQ(4, Pattern->AlertLevel);
		EXPECT_FALSE(Near.MarkFlags & PEB_Reacted);
		Pattern->LastReactionTime = static_cast<FLOAT>(Now - 6.0);
		Pattern->FilterAIEvent(Near);
		EXPECT_EQ(4, Pattern->AlertLevel) << "a near event raises to 4, not above";
		EXPECT_TRUE(Near.MarkFlags & PEB_Reacted);
		// A reaction that counts restarts the clock from which the next delay is measured.
		EXPECT_FLOAT_EQ(static_cast<FLOAT>(Now), Pattern->LastReactionTime);
	}

	TEST_F(EventFilterTest, FarEventsRaiseTheLevelByTheirCodeAndNeverAboveFive)
	{
		struct Row { BYTE Code; BYTE From; BYTE To; };
		// With the delays run out (never reacted): 57 adds one, 101 and 108 first
		// raise to 4 then add one, 93 raises to 4, other codes of 56..127 add one.
		const Row Rows[] = {{57, 1, 2}, {72, 2, 3}, {101, 0, 5}, {108, 1, 5}, {93, 2, 4}, {93, 5, 5}, {64, 3, 4}, {64, 5, 5}, {30, 2, 2}};
		for (const Row& R : Rows)
		{
			Pattern->AlertLevel = R.From;
			Pattern->AlertFlags = PAF_Disturbed;
			// Set anew for every row, because a reaction moves this time to Now and the next row
			// would then fall inside its delay. Code 101 from level 0 goes to 4 and then to 5,
			// while 93 at 5 is neither raised nor lowered.
			Pattern->LastReactionTime = -1.f;
			FAIEvent E = Event(R.Code, Far);
			Pattern->FilterAIEvent(E);
			EXPECT_EQ(R.To, Pattern->AlertLevel) << "code " << INT(R.Code) << " from " << INT(R.From);
		}
	}

	TEST_F(EventFilterTest, AlarmsAndCombatAlertAtOnceAndCombatLeavesTheDisturbedBitAlone)
	{
		for (BYTE Code : {114, 116, 117, 119, 120, 121, 122, 123, 126, 127, 148, 186, 187})
		{
			// Without this reset the 4 reached by the previous code would hide a code that raises
			// nothing.
			Pattern->AlertLevel = 0;
			FAIEvent E = Event(Code, Far);
			Pattern->FilterAIEvent(E);
			EXPECT_EQ(4, Pattern->AlertLevel) << INT(Code);
			EXPECT_EQ(3, E.FilterWord) << INT(Code);
		}
		Pattern->AlertLevel = 0;
		Pattern->AlertFlags = 0;
		Pattern->PatternFlags = PTF_Combat;
		FAIEvent Quiet = Event(30, Far);
		Pattern->FilterAIEvent(Quiet);
		EXPECT_EQ(4, Pattern->AlertLevel);
		EXPECT_EQ(0u, Pattern->AlertFlags);
		// AlertFlags is still 0 here, so the disturbed bit checked last can only come from the
		// second call.
		Pattern->PatternFlags = 0;
		Pattern->AlertLevel = 0;
		Pattern->FilterAIEvent(Quiet);
		EXPECT_EQ(0, Pattern->AlertLevel) << "out of combat code 30 raises nothing";
		EXPECT_EQ(PAF_Disturbed, Pattern->AlertFlags) << "but disturbs";
	}

	TEST_F(EventFilterTest, TheAlertHookRunsOncePerRise)
	{
		FAIEvent E = Event(122, Far);
		Pattern->FilterAIEvent(E);
		Pattern->FilterAIEvent(E);
		EXPECT_EQ(1, Pattern->TimesAlerted);
		// The second event found the level at 4 already and ran no hook. Lowering the level by
		// hand makes the third event a rise again.
		Pattern->AlertLevel = 2;
		Pattern->FilterAIEvent(E);
		EXPECT_EQ(2, Pattern->TimesAlerted);
	}

	TEST_F(EventFilterTest, APawnPlayedByASceneKeepsItsLevelAndAPatternWithoutControllerOnlyCountsBursts)
	{
		// Code 122 otherwise alerts at once, so a level of 0 shows that the scene's bit alone
		// holds it back.
		static_cast<AEPawn*>(Npcs[0]->Pawn)->PawnFlagsB |= PatternSceneDrivenPawnBit;
		FAIEvent E = Event(122, Far);
		Pattern->FilterAIEvent(E);
		EXPECT_EQ(0, Pattern->AlertLevel);
		static_cast<AEPawn*>(Npcs[0]->Pawn)->PawnFlagsB = 0;

		Pattern->Controller = nullptr;
		E.ExtraFlags = PEB_CountsForBursts;
		Pattern->FilterAIEvent(E);
		EXPECT_EQ(0, Pattern->AlertLevel);
		EXPECT_EQ(1, Pattern->EventBurstCount);
		EXPECT_EQ(122, E.Code);
	}

	TEST_F(EventFilterTest, AnAlarmedMemberStopsTheGroupPatternsThatCountItAndTheirGoalsGo)
	{
		AEPattern* Group = ::ConstructObject<AEPattern>(AEPattern::StaticClass(), GTransientPackage);
		// Naming the controller in a member slot is what makes the group pattern count this NPC,
		// and the manager must list the pattern as well.
		Group->Members[1] = Npcs[0];
		Manager->GroupPatterns.AddItem(Group);
		UEGoal* Given = appNewGoal(GTransientPackage, Manager->Goals);
		Given->GoalType = GOAL_MoveTo;
		Given->Priority = 40;
		// The owner's name ties the goal to the group pattern. The NPC's default goal does not
		// carry it, which is why one of the two goals outlives the alarm.
		Given->OwnerName = Group->GetFName();
		Npcs[0]->GoalList->InsertGoal(Given);
		ASSERT_EQ(2, Npcs[0]->GoalList->Num());

		FAIEvent Notice = Event(57, Far);
		Pattern->FilterAIEvent(Notice);
		ASSERT_EQ(PEV_FirstNotice, Notice.Code);
		EXPECT_EQ(0u, Group->LatentFlags & PLT_StoppedByMember) << "a first notice leaves the group alone";

		FAIEvent Alarm = Event(122, Far);
		Pattern->FilterAIEvent(Alarm);
		EXPECT_TRUE(Group->LatentFlags & PLT_StoppedByMember);
		EXPECT_EQ(1, Npcs[0]->GoalList->Num()) << "the group's goal is gone, the default stays";
		// The list is emptied first, so that the manager keeps no pointer to the destroyed
		// pattern.
		Manager->GroupPatterns.Empty();
		Group->Destroy();
	}

	TEST_F(EventFilterTest, AnAlarmedNpcShowsItsStartleAndStaysAlertedInTheFace)
	{
		AEPawn* Body = Cast<AEPawn>(Npcs[0]->Pawn);
		UEEmotion* Face = ::ConstructObject<UEEmotion>(UEEmotion::StaticClass(), GTransientPackage);
		Body->Emotion = Face;
		FAIEvent Far57 = Event(57, Far);
		Pattern->FilterAIEvent(Far57);
		EXPECT_EQ(0, Face->SlotEmotion.Num()) << "a first notice shows nothing";

		FAIEvent Alarm = Event(122, Far);
		Pattern->FilterAIEvent(Alarm);
		ASSERT_TRUE(Face->IsActive(EMO_Startled));
		EXPECT_FLOAT_EQ(1.5f, Face->Duration(EMO_Startled));
		EXPECT_FLOAT_EQ(0.2f, Face->BlendTime(EMO_Startled));
		EXPECT_EQ(255, Face->Intensity(EMO_Startled));
		ASSERT_TRUE(Face->IsActive(EMO_Alerted));
		EXPECT_FLOAT_EQ(-1.f, Face->Duration(EMO_Alerted)) << "alerted until something takes it away";

		FAIEvent Touch = Event(126, Far);
		Pattern->FilterAIEvent(Touch);
		EXPECT_FLOAT_EQ(2.f, Face->Duration(EMO_Touched));
		// Clears what the alarm and the touch left in the face, so the two emotions checked next
		// must come from the near event.
		Face->ClearAll();
		FAIEvent Near = Event(80, FVector(150.f, 0.f, 0.f));
		Pattern->FilterAIEvent(Near);
		EXPECT_TRUE(Face->IsActive(EMO_Startled)) << "a near event startles";
		EXPECT_TRUE(Face->IsActive(EMO_Alerted));
		// The pawn lets go of the face before it is destroyed, or it would keep a pointer to a
		// dead object.
		Body->Emotion = nullptr;
		Face->Destroy();
	}
}
