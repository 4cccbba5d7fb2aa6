/*
 * Feeds stimuli into NotifyAIEvent and checks what leaves it: an event with the same code, an
 * event with another code, or nothing, and whether the player's record is refreshed. The outcome
 * turns on the distance, on who the subject is to the NPC, and on combat. Events pile up in the
 * host's log, so a test either clears it or counts on from the earlier entries.
 */
#include "PerceptionFixture.h"

namespace
{
	using perceptiontest::NewPawn;
	using perceptiontest::PerceptionTest;

	TEST_F(PerceptionTest, ANoticeFromFarBecomesAFarNoticeAndRefreshesNothing)
	{
		KnowPlayerAndAlly();
		struct FCase
		{
			FLOAT Distance;
			BYTE Code;
			UBOOL bRefreshed;
		} Cases[] = {{401.f, STIM_FarNotice, 0}, {399.f, STIM_Noticed, 1}};
		for (const FCase& C : Cases)
		{
			// Without this reset an earlier refresh could pass for one made by the current case.
			PlayerRecord().LastSensedTime = 0.f;
			Host.Events.clear();
			Knowledge->NotifyAIEvent(Player, STIM_Noticed, FVector(C.Distance, 0.f, 0.f), FVector(0.f, 0.f, 0.f), nullptr, 5);
			ASSERT_EQ(Host.Events.size(), 1u) << C.Distance;
			EXPECT_EQ(Host.Events[0].Code, C.Code) << C.Distance;
			EXPECT_EQ(Host.Events[0].Value, 5);
			EXPECT_EQ(PlayerRecord().LastSensedTime > 0.f, C.bRefreshed) << C.Distance;
		}
		// The log now holds the 399 case, whose code was not replaced; a replaced code can leave
		// the original in ValueA, as the combat case further down shows.
		EXPECT_EQ(Host.Events[0].ValueA, 0);
	}

	TEST_F(PerceptionTest, ATouchRefreshesTheOwnersRecordAndRaisesNothing)
	{
		KnowPlayerAndAlly();
		APawn* Thrown = NewPawn(FVector(0.f, 0.f, 0.f), 0);
		// Without its flags the thrown actor does not count as a pawn, so the touch is credited to
		// its owner.
		Thrown->ActorFlags2 = 0;
		Thrown->Owner = Player;
		Knowledge->NotifyAIEvent(Thrown, STIM_Touched, FVector(0.f, 0.f, 0.f), FVector(0.f, 0.f, 0.f), nullptr, 0);
		EXPECT_TRUE(Host.Events.empty());
		EXPECT_EQ(PlayerRecord().LastSensedTime, Host.Time);
		delete Thrown;
	}

	TEST_F(PerceptionTest, StimuliAboutKnownAlliesAndInCombatChangeTheirCode)
	{
		KnowPlayerAndAlly();
		const FVector Here(100.f, 0.f, 0.f), Zero(0.f, 0.f, 0.f);
		Knowledge->NotifyAIEvent(Ally, STIM_Code111, Here, Zero, nullptr, 0);
		Knowledge->NotifyAIEvent(Ally, STIM_Code118, Here, Zero, nullptr, 0);
		EXPECT_TRUE(Host.Events.empty()) << "dropped for a known ally";
		Knowledge->NotifyAIEvent(nullptr, STIM_Heard, Here, Zero, nullptr, 0);
		EXPECT_TRUE(Host.Events.empty()) << "no subject";

		Knowledge->NotifyAIEvent(Player, STIM_Heard, Here, Zero, Ally, 0);
		ASSERT_EQ(Host.Events.size(), 1u);
		EXPECT_EQ(Host.Events[0].Code, STIM_Heard) << "the enemy's own stimulus keeps its code";
		EXPECT_EQ(PlayerRecord().StimulusTime, Host.Time);
		EXPECT_EQ(Host.Events[0].Other, Ally);

		Host.bCombat = 1;
		// In combat the ally's stimulus is turned into a hostile one instead of being dropped.
		Knowledge->NotifyAIEvent(Ally, STIM_Code61, Here, Zero, nullptr, 0);
		ASSERT_EQ(Host.Events.size(), 2u);
		EXPECT_EQ(Host.Events[1].Code, STIM_HostileStimulus);
		EXPECT_EQ(Host.Events[1].ValueA, STIM_Code61);
		EXPECT_EQ(Host.Events[1].Flags2, 1u);
	}

	TEST_F(PerceptionTest, AnAlarmOfAnUnknownNpcPassesOnItsEnemyOnlyFromCombat)
	{
		KnowPlayerAndAlly();
		// Never added to the known actors, which is what makes this pawn a stranger to the NPC.
		APawn* Stranger = NewPawn(FVector(300.f, 0.f, 0.f), 0);
		const FVector Here(100.f, 0.f, 0.f), Zero(0.f, 0.f, 0.f);
		Knowledge->NotifyAIEvent(Stranger, STIM_AllyAlarm, Here, Zero, nullptr, 0);
		EXPECT_TRUE(Host.Events.empty()) << "not in combat: dropped";
		// The stranger's pattern fights the player.
		class FFighting : public perceptiontest::FTestHost
		{
		public:
			APawn* Fighter = nullptr;
			AActor* Foe = nullptr;
			AActor* CombatEnemyOf(APawn* Npc) const override { return Npc == Fighter ? Foe : nullptr; }
		} Level;
		Level.Time = Host.Time;
		Level.Fighter = Stranger;
		Level.Foe = Player;
		// A second knowledge for the same pawn, with an empty list and the fighting host. The
		// player is unknown to it as well, yet the event names him, because he comes from
		// CombatEnemyOf.
		FNpcKnowledge Other(Level, Npc);
		Other.NotifyAIEvent(Stranger, STIM_AllyAlarm, Here, Zero, nullptr, 0);
		ASSERT_EQ(Level.Events.size(), 1u);
		EXPECT_EQ(Level.Events[0].Code, STIM_AllyInCombat);
		EXPECT_EQ(Level.Events[0].Subject, Player);
		delete Stranger;
	}
}
