// An alerted NPC walking its search glances about: each glance lasts 0.75 to
// 2.55 s (sooner when a corner turns the body away from it) and keeps within
// a third of a turn of where the body faces; a calm walk, a sneak and a walk
// told where to look keep their own look. The same seed gives the same glances.
#include "../Movement/WalkWorld.h"

#include <cmath>
#include <vector>

namespace
{
	using walktest::WalkTest;

	class SearchGlanceTest : public WalkTest
	{
	protected:
		void SetUp() override
		{
			WalkTest::SetUp();
			walktest::FSeededDraws::Install(4242);
			// Long enough that the alerted walk's quicker pace is still under way at its last frame.
			UseMesh(20, 7);
		}
		void TearDown() override
		{
			appRemoveRandomFunctions();
			WalkTest::TearDown();
		}
		struct FFrame
		{
			FVector From;
			FVector Look;
			FVector Glance;
			INT Yaw;
		};
		// One walk along the hall: where the pawn stood, looked and glanced, frame by frame.
		std::vector<FFrame> Walk(BYTE MoveFlag, UBOOL bAlerted, const FVector& Focus, INT Frames)
		{
			walktest::FSeededDraws::Seed() = 4242;
			Executor->Glance = FGlance();
			Mover->MoveSpeed = 0.f;
			Mover->SpeedRamp = 1.f;
			Npc->Location = FVector(150.f, 350.f, 87.5f);
			Npc->Rotation = FRotator(0, 0, 0);
			Npc->Velocity = FVector(0.f, 0.f, 0.f);
			Host.bAlerted = bAlerted;
			UEGoal* G = MoveTo(FVector(1950.f, 350.f, 0.f));
			G->MoveFlag = MoveFlag;
			G->FocusLocation = Focus;
			std::vector<FFrame> Out;
			for (INT F = 0; F < Frames; ++F)
			{
				const FVector From = Npc->Location;
				Step();
				Out.push_back({From, Executor->FocusPoint, Executor->Glance.Direction, Npc->Rotation.Yaw});
			}
			List->RemoveAllButDefault();
			return Out;
		}
	};

	TEST_F(SearchGlanceTest, AnAlertedWalkGlancesAboutAndOtherWalksKeepTheirOwnLook)
	{
		const FVector Told(600.f, 600.f, 100.f);
		const struct { const char* What; BYTE MoveFlag; UBOOL bAlerted; FVector Focus; UBOOL bGlances; } Cases[] = {
			{"an alerted walk", MOVE_StandWalk, 1, FVector(0.f, 0.f, 0.f), 1},
			{"a calm walk", MOVE_StandWalk, 0, FVector(0.f, 0.f, 0.f), 0},
			{"an alerted walk told where to look", MOVE_StandWalk, 1, Told, 0},
			{"an alerted sneak", MK_Sneak, 1, FVector(0.f, 0.f, 0.f), 0},
		};
		for (const auto& Case : Cases)
		{
			const std::vector<FFrame> Frames = Walk(Case.MoveFlag, Case.bAlerted, Case.Focus, 150);
			if (!Case.bGlances)
			{
				EXPECT_EQ(Executor->Glance.Timer, 0.f) << Case.What << ": no glance was drawn";
				if (!Case.Focus.IsZero())
				{
					EXPECT_EQ(Frames.back().Look, Told) << Case.What;
				}
				continue;
			}
			INT Changes = 0, Since = 0;
			for (size_t F = 0; F < Frames.size(); ++F)
			{
				const FFrame& K = Frames[F];
				// The eyes, 0.8 of the body's half height up, look 100 units out along the glance.
				const FVector Expected = K.From + FVector(0.f, 0.f, 0.8f * Npc->CollisionHeight) + K.Glance * 100.f;
				EXPECT_LT((K.Look - Expected).Size(), 0.01f) << Case.What << " frame " << F;
				++Since;
				if (F > 0 && K.Glance != Frames[F - 1].Glance)
				{
					// A glance lasts the 0.75 to 2.55 s drawn for it, at 30 frames a second.
					EXPECT_GE(Since, 22) << Case.What << " frame " << F;
					EXPECT_LE(Since, 78) << Case.What << " frame " << F;
					++Changes;
					Since = 0;
				}
				// Walking, a glance keeps within 15000 units of yaw of the facing.
				const INT Off = static_cast<SWORD>(static_cast<_WORD>(K.Glance.Rotation().Yaw - K.Yaw));
				EXPECT_LE(std::abs(Off), 15000) << Case.What << " frame " << F;
			}
			EXPECT_GE(Changes, 2) << Case.What;
		}
	}

	TEST_F(SearchGlanceTest, TheSameSeedGivesTheSameGlances)
	{
		const std::vector<FFrame> First = Walk(MOVE_StandWalk, 1, FVector(0.f, 0.f, 0.f), 120);
		const std::vector<FFrame> Second = Walk(MOVE_StandWalk, 1, FVector(0.f, 0.f, 0.f), 120);
		ASSERT_EQ(First.size(), Second.size());
		for (size_t F = 0; F < First.size(); ++F) EXPECT_EQ(First[F].Look, Second[F].Look) << "frame " << F;
	}
}
