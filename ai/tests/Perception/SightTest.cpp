#include "PerceptionFixture.h"

#include <cmath>

namespace
{
	using perceptiontest::PerceptionTest;

	// The farthest a standing pawn of full height at visibility V is noticed
	// fully (score = the full threshold), beyond the near third of the sight
	// radius R: V (R - d)/(0.35 R) (0.7 + 0.3 (R - d)/(0.7 R)) = Full, solved for d.
	FLOAT FullSightDistance(FLOAT V, FLOAT R, FLOAT Full)
	{
		const double Near = 0.35 * R;
		const double A = V * 0.3 / (Near * 0.7 * R), B = V * 0.7 / Near, C = -Full;
		const double X = (-B + std::sqrt(B * B - 4.0 * A * C)) / (2.0 * A);
		return static_cast<FLOAT>(R - X);
	}

	struct FScoreCase
	{
		const char* Name;
		FLOAT Score;
		BYTE Expected;
	};
	const FScoreCase ScoreCases[] = {
		{"AtTheFullThreshold", 100.f, AWARE_Full},
		{"JustBelowFull", 99.9f, AWARE_High},
		{"AtTheHighThresholdIsOnlyMedium", 75.f, AWARE_Medium},
		{"AtTheMediumThresholdIsOnlyLow", 50.f, AWARE_Low},
		{"AtTheLowThresholdIsNothing", 25.f, AWARE_None},
		{"Negative", -5.f, AWARE_None},
	};

	TEST_F(PerceptionTest, ScoresMapOntoTheAwarenessCodes)
	{
		for (const FScoreCase& C : ScoreCases) EXPECT_EQ(Knowledge->AwarenessForScore(C.Score), C.Expected) << C.Name;
	}

	// Close-range cases of the NPC at the origin facing +X, the pawn 100 or
	// 200 units away at an angle off that facing.
	struct FCloseCase
	{
		const char* Name;
		BYTE Difficulty;
		FLOAT Visibility;
		FLOAT Distance;
		FLOAT DegreesOff;
		BYTE Expected;
	};
	const FCloseCase CloseCases[] = {
		{"DimButCloseIsNoticedAtOnce", 2, 12.f, 100.f, 80.f, AWARE_Close},
		{"DarkCloseInFront", 2, 8.f, 100.f, 20.f, AWARE_Close},
		{"DarkCloseToTheSide", 2, 8.f, 100.f, 40.f, AWARE_None},
		{"EasyDarkensVisibility31InFront", 1, 31.f, 100.f, 0.f, AWARE_Close},
		{"EasyDarkensVisibility31ToTheSide", 1, 31.f, 100.f, 40.f, AWARE_None},
		{"EasyDarkensVisibility31BeyondCloseRange", 1, 31.f, 200.f, 0.f, AWARE_None},
		{"HardReachesFarther", 3, 8.f, 190.f, 0.f, AWARE_Close},
		{"MiddleStopsAt150", 2, 8.f, 190.f, 0.f, AWARE_None},
		// A map without the difficulty option plays as the middle difficulty.
		{"NoDifficultyActsAsMiddle", 0, 8.f, 140.f, 0.f, AWARE_Close},
	};

	TEST_F(PerceptionTest, CloseRangeNoticesAtOnceWithinTheDifficultysRange)
	{
		for (const FCloseCase& C : CloseCases)
		{
			Host.Rules.Difficulty = C.Difficulty;
			const FLOAT Radians = C.DegreesOff * 3.14159265f / 180.f;
			Player->Location = FVector(C.Distance * std::cos(Radians), C.Distance * std::sin(Radians), 0.f);
			Host.Senses.ShadowVisibility = C.Visibility;
			EXPECT_EQ(Knowledge->ComputeAwareness(Player, Npc->Location, Player->Location, -1, 1.f), C.Expected) << C.Name;
		}
	}

	TEST_F(PerceptionTest, ConcealmentTakesFromTheScoreOutsideCombatOnly)
	{
		Player->Location = FVector(700.f, 0.f, 0.f);
		Host.Senses.ShadowVisibility = 60.f;
		// At the near third the distance factor is 1 and the size factor 1 - 0.3 * 0.5/0.7 ... computed
		// from the unconcealed score itself, so only the subtraction is under test.
		Knowledge->ComputeAwareness(Player, Npc->Location, Player->Location, -1, 1.f);
		const FLOAT Plain = Knowledge->PerceptionLog(0).Score;
		struct FCase
		{
			const char* Name;
			DWORD State;
			UBOOL bCombat;
			FLOAT Expected;
		} Cases[] = {
			{"Concealed", PSS_Concealed, 0, Plain - 50.f},
			{"ConcealedAndHalfConcealed", PSS_Concealed | PSS_HalfConcealed, 0, Plain - 25.f},
			{"HalfConcealedAlone", PSS_HalfConcealed, 0, Plain},
			{"CombatIgnoresConcealment", PSS_Concealed, 1, Plain},
		};
		for (const FCase& C : Cases)
		{
			Host.Senses.State = C.State;
			Host.bCombat = C.bCombat;
			Knowledge->PerceptionLog.Empty();
			Knowledge->ComputeAwareness(Player, Npc->Location, Player->Location, -1, 1.f);
			EXPECT_NEAR(Knowledge->PerceptionLog(0).Score, C.Expected, 1e-3f) << C.Name;
		}
	}

	TEST_F(PerceptionTest, FactorsStayFiniteForAZeroRadiusAndAStepFog)
	{
		EXPECT_EQ(Knowledge->DistanceFactor(128.f, 100.f, 0.f), 0.f);
		EXPECT_EQ(Knowledge->SizeFactor(Player, 100.f, 0.f), 0.f);
		Host.Rules.bDistanceFog = 1;
		Host.Rules.FogStart = Host.Rules.FogEnd = 500.f;
		Host.Rules.FogStrength = 255;
		EXPECT_EQ(Knowledge->FogFactor(499.f), 1.f);
		EXPECT_EQ(Knowledge->FogFactor(500.f), 0.f);
		Host.Rules.FogEnd = 1500.f;
		EXPECT_NEAR(Knowledge->FogFactor(1000.f), 0.5f, 1e-6f);
	}

	TEST_F(PerceptionTest, MotionRaisesTheScoreUpToDouble)
	{
		const struct
		{
			FLOAT Speed, Expected;
		} Cases[] = {{0.f, 1.f}, {75.f, 1.f}, {247.5f, 1.5f}, {420.f, 2.f}, {900.f, 2.f}};
		for (const auto& C : Cases)
		{
			Ally->Velocity = FVector(C.Speed, 0.f, 0.f);
			EXPECT_NEAR(Knowledge->MotionFactor(Ally), C.Expected, 1e-5f) << C.Speed;
		}
	}

	// The NPC watches down +X; one lamp lights the strip where the player walks.
	TEST_F(PerceptionTest, SeesThePlayerInLightAndNotInShadowAtTheComputedDistances)
	{
		const FLOAT Lit = 128.f;
		const FLOAT Reach = FullSightDistance(Lit, Knowledge->Profile.SightRadius, Host.Rules.SightThresholdFull);
		ASSERT_GT(Reach, 0.35f * Knowledge->Profile.SightRadius);
		ASSERT_LT(Reach, Knowledge->Profile.SightRadius);
		KnowPlayerAndAlly();

		struct FCase
		{
			const char* Name;
			FLOAT Distance;
			UBOOL bLit;
			BYTE Awareness;
		} Cases[] = {
			{"LitJustInsideTheReach", Reach - 15.f, 1, AWARE_Full},
			{"LitJustBeyondTheReach", Reach + 15.f, 1, AWARE_High},
			{"LitNear", 0.5f * Reach, 1, AWARE_Full},
			{"ShadowNear", 0.5f * Reach, 0, AWARE_None},
			{"ShadowJustOutsideCloseRange", 160.f, 0, AWARE_None},
		};
		for (const FCase& C : Cases)
		{
			Player->Location = FVector(C.Distance, 0.f, 0.f);
			Host.Senses.Lamps.clear();
			if (C.bLit) Host.Senses.Lamps.push_back({Player->Location, 100.f, Lit});
			EXPECT_EQ(Knowledge->ComputeAwareness(Player, Npc->Location, Player->Location, -1, 1.f), C.Awareness) << C.Name;
		}
	}

	TEST_F(PerceptionTest, TheSightPassReportsTheLitPlayerAndLosesHimInShadow)
	{
		KnowPlayerAndAlly();
		const FLOAT Distance = 0.9f * FullSightDistance(128.f, Knowledge->Profile.SightRadius, Host.Rules.SightThresholdFull);
		Player->Location = FVector(Distance, 0.f, 0.f);
		Host.Senses.Lamps.push_back({Player->Location, 100.f, 128.f});

		// The pass alternates between the two known pawns: the player's turn comes within two frames.
		RunFrames(2);
		ASSERT_EQ(Host.CountEvents(AWARE_Full), 1);
		EXPECT_EQ(Host.Events.back().Subject, Player);
		EXPECT_TRUE(PlayerRecord().Has(KF_Visible));
		EXPECT_EQ(PlayerRecord().Awareness, AWARE_Full);
		EXPECT_EQ(Host.Detections.size(), 1u);
		RunFrames(20);
		EXPECT_EQ(Host.CountEvents(AWARE_Full), 1) << "a pawn that stays seen is reported once";

		// Behind a wall: the old verdict holds until all three sample points failed once.
		Host.World.AddSolid(FVector(300.f, -200.f, -100.f), FVector(320.f, 200.f, 300.f));
		const FLOAT Sensed = PlayerRecord().LastSensedTime;
		RunFrames(4);
		EXPECT_EQ(PlayerRecord().Awareness, AWARE_Full);
		EXPECT_TRUE(PlayerRecord().Has(KF_Visible));
		EXPECT_EQ(PlayerRecord().LastSensedTime, Sensed);
		RunFrames(2);
		EXPECT_FALSE(PlayerRecord().Has(KF_Visible));
		EXPECT_EQ(PlayerRecord().Awareness, AWARE_None);
		EXPECT_EQ(Host.CountEvents(KEV_TargetAwarenessSet), 1);
		EXPECT_EQ(Host.FiringResets, 1);

		// Seen again, then the lamp goes out: in shadow he is lost at his next turn.
		Host.World.Solids.clear();
		RunFrames(2);
		ASSERT_EQ(Host.CountEvents(AWARE_Full), 2);
		Host.Senses.Lamps.clear();
		RunFrames(2);
		EXPECT_EQ(PlayerRecord().Awareness, AWARE_None);
		EXPECT_FALSE(PlayerRecord().Has(KF_Visible));
	}

	TEST_F(PerceptionTest, AWallHidesALitPlayer)
	{
		KnowPlayerAndAlly();
		Player->Location = FVector(600.f, 0.f, 0.f);
		Host.Senses.Lamps.push_back({Player->Location, 100.f, 128.f});
		Host.World.AddSolid(FVector(300.f, -200.f, -100.f), FVector(320.f, 200.f, 300.f));
		RunFrames(30);
		EXPECT_EQ(Host.CountEvents(AWARE_Full), 0);
		EXPECT_EQ(PlayerRecord().Awareness, AWARE_None);
	}

	TEST_F(PerceptionTest, ADeadPawnIsForgottenWithoutATest)
	{
		KnowPlayerAndAlly();
		Player->Location = FVector(300.f, 0.f, 0.f);
		Host.Senses.Lamps.push_back({Player->Location, 100.f, 128.f});
		RunFrames(2);
		ASSERT_EQ(PlayerRecord().Awareness, AWARE_Full);
		Player->Health = 0;
		const INT Checks = Host.World.LineChecks;
		RunFrames(2);
		EXPECT_EQ(PlayerRecord().Awareness, AWARE_None);
		EXPECT_EQ(Host.World.LineChecks, Checks) << "the dead are not looked at";
	}

	TEST_F(PerceptionTest, ThePassLooksAtNobodyWithAnEmptyListOrAStaleEnemyIndex)
	{
		RunFrames(3);
		Knowledge->AddKnownActor(Player);
		Knowledge->EnemyIndex = 5;
		RunFrames(3);
		EXPECT_EQ(Host.World.LineChecks, 0);
		EXPECT_TRUE(Host.Events.empty());
	}
}
