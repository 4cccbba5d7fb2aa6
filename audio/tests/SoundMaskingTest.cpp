// Noise masking: levels that add as powers, a lasting sound's masking that
// rises over its attack and dies away over its release, the zone's own
// background, what plays now, the player's own sounds ducked as the
// background rises, and a destroyed actor's masking let go with it.
#include "AudioTestFixture.h"

#include "engine/Level/ZoneInfo.h"

namespace
{
class SoundMaskingTest : public AudioTest
{
protected:
	void SetUp() override
	{
		AudioTest::SetUp();
		Start();
		Pawn->Region.Zone = Info;
	}
	void Frames(int Count)
	{
		for (int i = 0; i < Count; ++i) Frame(0.1f);
	}
};

TEST_F(SoundMaskingTest, LevelsAddAsPowersAndSilenceAddsNothing)
{
	struct FCase { FLOAT A, B, Sum; };
	const FCase Cases[] = {{0.f, 30.f, 30.f}, {30.f, 0.f, 30.f}, {30.f, 30.f, 33.0103f}, {40.f, 30.f, 40.4139f}, {-10.f, -10.f, -6.9897f}};
	for (const FCase& C : Cases) EXPECT_NEAR(UAuroAudioSubsystem::PowerAddMasking(C.A, C.B), C.Sum, 1e-3f) << C.A << " " << C.B;
}

TEST_F(SoundMaskingTest, ALastingSoundRisesOverItsAttackAndDiesAwayOverItsRelease)
{
	Pawn->SoundMaskAttack = 1.f;
	Pawn->SoundMaskRelease = 2.f;
	ASSERT_TRUE(Audio->PlaySound(Pawn, Ambience, 0, 0.f, 0, 30.f, 1));
	Frames(5);
	EXPECT_NEAR(Controller->AmbientMaskingLevel, 15.f, 0.5f) << "half way up its attack";
	Frames(10);
	EXPECT_NEAR(Controller->AmbientMaskingLevel, 30.f, 1e-3f);
	EXPECT_EQ(Controller->SoundMaskingLevel, 0.f) << "a lasting sound is background, not a noise of the moment";
	// The player's own sounds are lowered by a twentieth of the background.
	EXPECT_NEAR(Pawn->SoundDuckOffset, -1.5f, 1e-4f);

	ASSERT_TRUE(Audio->StopSound(Pawn, Ambience, 0.f, 0));
	ASSERT_EQ(Audio->GetMaskingFadeOuts().size(), 1u);
	Frames(10);
	EXPECT_NEAR(Controller->AmbientMaskingLevel, 15.f, 0.5f) << "half way through its release";
	Frames(11);
	EXPECT_EQ(Controller->AmbientMaskingLevel, 0.f);
	EXPECT_TRUE(Audio->GetMaskingFadeOuts().empty()) << "a spent fade-out is dropped";
	// The next sound of the player's is no longer lowered.
	ASSERT_TRUE(Audio->PlaySound(Pawn, Footstep, 0, 0.f, 0, 0.f, 0));
	Frames(1);
	EXPECT_EQ(Pawn->SoundDuckOffset, 0.f);
}

TEST_F(SoundMaskingTest, TheZonesBackgroundAndTheNoisesOfTheMomentReachThePlayer)
{
	Info->AmbientMaskingLevel = 20.f;
	Controller->BaseSoundMaskingLevel = 10.f;
	Frames(1);
	EXPECT_NEAR(Controller->AmbientMaskingLevel, 20.f, 1e-4f);
	EXPECT_NEAR(Controller->SoundMaskingLevel, 10.f, 1e-4f);
	EXPECT_NEAR(Audio->GetMaskingLevelAt(Pawn), 20.f, 1e-4f);

	// A plain source masks every player with its whole level; one of the
	// class that masks only itself masks nobody else.
	AActor* Machine = AddActor<AActor>(FVector(400, 0, 0));
	AActor* Itself = AddActor<AActor>(FVector(100, 0, 0));
	Itself->ActorFlags2 |= 0x10;
	ASSERT_TRUE(Audio->PlaySound(Machine, Footstep, 0, 0.f, 0, 25.f, 0));
	ASSERT_TRUE(Audio->PlaySound(Itself, Footstep, 0, 0.f, 0, 60.f, 0));
	EXPECT_NEAR(Controller->SoundMaskingLevel, UAuroAudioSubsystem::PowerAddMasking(10.f, 25.f), 1e-3f);
	EXPECT_NEAR(Controller->AmbientMaskingLevel, 20.f, 1e-4f);
	// Once the footsteps have ended only the base level is left.
	Frames(10);
	EXPECT_NEAR(Controller->SoundMaskingLevel, 10.f, 1e-4f);
}

TEST_F(SoundMaskingTest, ADestroyedActorTakesItsDyingMaskingWithIt)
{
	AActor* Loop = AddActor<AActor>(FVector(50, 0, 0));
	Loop->SoundMaskRelease = 5.f;
	ASSERT_TRUE(Audio->PlaySound(Loop, Ambience, 0, 0.f, 0, 30.f, 1));
	ASSERT_TRUE(Audio->StopSound(Loop, Ambience, 0.f, 0));
	ASSERT_EQ(Audio->GetMaskingFadeOuts().size(), 1u);
	Audio->StopAllSoundsActor(Loop, 1, 0, 0.f, 0);
	EXPECT_TRUE(Audio->GetMaskingFadeOuts().empty());
	// Setting a masking of 0 or less is ignored.
	Audio->SetSoundMasking(Pawn, 0.f, Footstep, 0);
	EXPECT_EQ(Controller->SoundMaskingLevel, 0.f);
}
}
