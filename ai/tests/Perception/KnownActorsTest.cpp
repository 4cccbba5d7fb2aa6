/*
 * Checks one NPC's list of known pawns: finding records, choosing the enemy, and keeping a pawn's
 * believed location up to date. Records are addressed by their index, which follows the order of
 * the AddKnownActor calls, and SetEnemy takes the pawn together with that index. Time passes only
 * when a test sets Host.Time or RunFrames adds a thirtieth of a second after each perception pass.
 */
#include "PerceptionFixture.h"

namespace
{
	using perceptiontest::NewPawn;
	using perceptiontest::PerceptionTest;

	TEST_F(PerceptionTest, RecordsAreFoundOnlyForKnownPawns)
	{
		Knowledge->AddKnownActor(Player);
		EXPECT_EQ(Knowledge->FindKnownActor(Player), 0);
		EXPECT_EQ(Knowledge->FindKnownActor(Ally), -1);
		EXPECT_EQ(Knowledge->FindKnownActor(nullptr), -1);
		// The record stays in the list, as the last check reads it by index; only the lookup
		// refuses the pawn.
		Player->ActorFlags2 &= ~AF2_IsPawn;
		EXPECT_EQ(Knowledge->FindKnownActor(Player), -1) << "only pawns have records";
		EXPECT_EQ(Knowledge->KnownActors(0).KnownTriangle, -1);
	}

	TEST_F(PerceptionTest, AListOfOneNeverChangesTheEnemy)
	{
		Knowledge->AddKnownActor(Player);
		// The clock stands at 10, so the one-second limit is not what refuses this. It is also why
		// KnowPlayerAndAlly adds both pawns before it sets the enemy.
		Knowledge->SetEnemy(Player, 0, 1);
		EXPECT_EQ(Knowledge->Enemy, nullptr);
	}

	TEST_F(PerceptionTest, TheEnemyChangesAtMostOnceASecond)
	{
		APawn* Second = NewPawn(FVector(500.f, 500.f, 0.f), 1);
		Knowledge->AddKnownActor(Player);
		Knowledge->AddKnownActor(Second);
		// The change time starts at 0: nothing may be chosen in the level's first second.
		Host.Time = 0.5f;
		Knowledge->SetEnemy(Player, 0, 1);
		EXPECT_EQ(Knowledge->Enemy, nullptr);
		Host.Time = 10.f;
		Knowledge->SetEnemy(Player, 0, 1);
		ASSERT_EQ(Knowledge->Enemy, Player);
		EXPECT_TRUE(Host.Events.empty()) << "the first enemy replaces nobody";
		// 1.5 seconds after the change at 10, so the switch is allowed; the next try at 12 comes
		// only 0.5 seconds after this one.
		Host.Time = 11.5f;
		Knowledge->SetEnemy(Second, 1, 1);
		ASSERT_EQ(Knowledge->Enemy, Second);
		EXPECT_EQ(Knowledge->EnemyIndex, 1);
		ASSERT_EQ(Host.Events.size(), 1u);
		EXPECT_EQ(Host.Events[0].Code, KEV_TargetChanged);
		EXPECT_EQ(Host.Events[0].Flags, 0x4u);
		Host.Time = 12.f;
		Knowledge->SetEnemy(Player, 0, 1);
		EXPECT_EQ(Knowledge->Enemy, Second) << "half a second later the switch is ignored";
		Second->Health = 0;
		Player->Health = 0;
		// 8.5 seconds have passed since the last change, which leaves the player's zero health as
		// the only reason to refuse. The current enemy is kept although he is dead too.
		Host.Time = 20.f;
		Knowledge->SetEnemy(Player, 0, 1);
		EXPECT_EQ(Knowledge->Enemy, Second) << "the dead are not taken";
		delete Second;
	}

	TEST_F(PerceptionTest, AnUnseenPlayerIsTrackedForTheTrackingTime)
	{
		KnowPlayerAndAlly();
		Player->Location = FVector(400.f, 0.f, 0.f);
		// The radius covers the whole walk, so the player is lost to the wall and not to shadow.
		Host.Senses.Lamps.push_back({FVector(0.f, 0.f, 0.f), 5000.f, 128.f});
		RunFrames(2);
		ASSERT_TRUE(PlayerRecord().Has(KF_Visible));
		const FLOAT Sensed = PlayerRecord().LastSensedTime;

		// Out of sight behind a wall, walking away: followed until TrackingTime passed.
		Host.World.AddSolid(FVector(200.f, -2000.f, -100.f), FVector(220.f, 2000.f, 300.f));
		// Nothing moves the pawn by itself: the velocity is only stated here, and the loops add
		// the matching 100 / 30 units a frame by hand.
		Player->Velocity = FVector(0.f, 100.f, 0.f);
		// Tracking runs from the last sensed time, up to two frames before this point; stopping
		// five frames short keeps the loop at least three frames inside the window.
		const INT ToLose = static_cast<INT>(Knowledge->Profile.TrackingTime * 30.f) - 5;
		for (INT i = 0; i < ToLose; ++i)
		{
			Player->Location.Y += 100.f / 30.f;
			RunFrames(1);
		}
		EXPECT_FALSE(PlayerRecord().Has(KF_Visible));
		// Following moves the location but not the sensed time; otherwise the tracking window
		// would renew itself and never end.
		EXPECT_EQ(PlayerRecord().LastSensedTime, Sensed);
		EXPECT_NEAR(PlayerRecord().LastKnownLocation.Y, Player->Location.Y, 1e-3f);
		EXPECT_NEAR(PlayerRecord().LastMoveDirection.Y, 1.f, 1e-3f);
		auto Walk = [&] {
			Player->Location.Y += 100.f / 30.f;
			RunFrames(1);
		};
		while (Host.Time < Sensed + Knowledge->Profile.TrackingTime + 0.1f) Walk();
		const FVector Last = PlayerRecord().LastKnownLocation;
		const FVector LastTrue = PlayerRecord().TrueLocation;
		EXPECT_LT(Last.Y, Player->Location.Y);
		// Another second of walking, 100 units, must leave the record where it was.
		for (INT i = 0; i < 30; ++i) Walk();
		EXPECT_EQ(PlayerRecord().LastKnownLocation, Last) << "past the tracking time the record stops following";
		EXPECT_EQ(PlayerRecord().TrueLocation, LastTrue) << "nor is its true location written";
	}

	TEST_F(PerceptionTest, AFallingPawnIsPlacedOnTheFloorBelow)
	{
		KnowPlayerAndAlly();
		// The top of the floor is at Z = 0, with the pawn 600 above it.
		Host.World.AddSolid(FVector(-1000.f, -1000.f, -20.f), FVector(1000.f, 1000.f, 0.f));
		Player->Location = FVector(300.f, 0.f, 600.f);
		Player->Physics = 2;
		Knowledge->RefreshActorRecord(Player, 0, 1, 0, 0);
		// The trace's cylinder stops with its bottom on the floor: its centre is CollisionHeight up.
		EXPECT_NEAR(PlayerRecord().LastKnownLocation.Z, 2.f * Player->CollisionHeight, 0.5f);
		EXPECT_EQ(PlayerRecord().LastSensedTime, Host.Time);
		EXPECT_FALSE(PlayerRecord().Has(KF_Visible)) << "a sensed refresh leaves the visible bit alone";
	}

	TEST_F(PerceptionTest, IndicesOutsideTheListAreIgnored)
	{
		Knowledge->AddKnownActor(Player);
		// -1 is what FindKnownActor returns for a stranger, and 1 is the first index past a list
		// of one.
		for (INT Index : {-1, 1, 7})
		{
			Knowledge->UpdateActorRecord(Index, 1, 1, 0, 0);
			Knowledge->SetAwareness(AWARE_Full, Index);
		}
		EXPECT_EQ(Knowledge->KnownActors(0).LastSensedTime, 0.f);
		EXPECT_EQ(Knowledge->KnownActors.Num(), 1);
	}

	TEST_F(PerceptionTest, SharedSightingsOnlyReplaceOlderKnowledge)
	{
		KnowPlayerAndAlly();
		PlayerRecord().LastSensedTime = 8.f;
		EXPECT_FALSE(Knowledge->AcceptSharedSighting(Player, FVector(1.f, 2.f, 3.f), 7.f));
		EXPECT_TRUE(Knowledge->AcceptSharedSighting(Player, FVector(1.f, 2.f, 3.f), 9.f));
		EXPECT_EQ(PlayerRecord().LastKnownLocation, FVector(1.f, 2.f, 3.f));
		EXPECT_EQ(PlayerRecord().LastSensedTime, 9.f);
		APawn* Stranger = NewPawn(FVector(0.f, 0.f, 0.f), 1);
		// Time 99 would win against any record above, so the refusal comes from the pawn being
		// unknown.
		EXPECT_FALSE(Knowledge->AcceptSharedSighting(Stranger, FVector(1.f, 2.f, 3.f), 99.f));
		delete Stranger;
	}

	TEST_F(PerceptionTest, TheEnemyChoiceNamesTheFirstLivingSensedPawnInCombat)
	{
		KnowPlayerAndAlly();
		Knowledge->ReportEnemyChoice();
		EXPECT_TRUE(Host.Events.empty()) << "only in combat";
		Host.bCombat = 1;
		Knowledge->ReportEnemyChoice();
		ASSERT_EQ(Host.Events.size(), 1u);
		EXPECT_EQ(Host.Events[0].Code, KEV_TargetKept);
		EXPECT_EQ(Host.Events[0].Subject, nullptr);
		// The player at index 0 has still not been sensed and is passed over. The ally is named
		// although he is no enemy, so allegiance plays no part in this choice.
		Knowledge->KnownActors(1).LastSensedTime = 5.f;
		Knowledge->ReportEnemyChoice();
		EXPECT_EQ(Host.Events[1].Code, KEV_TargetChoice);
		EXPECT_EQ(Host.Events[1].Subject, Ally);
		EXPECT_EQ(Host.Events[1].ValueA, 1);
	}
}
