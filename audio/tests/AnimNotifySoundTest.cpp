// An animation's sound notifies heard through the actor's sound requests: a
// sound bound to the animation is not started again while it plays.
#include "AudioTestFixture.h"

namespace
{
class AnimNotifySoundTest : public AudioTest
{
protected:
	void SetUp() override
	{
		AudioTest::SetUp();
		Start();
	}
};

TEST_F(AnimNotifySoundTest, ANotifyPlaysOnItsOwnerAndABoundSoundOnlyOnce)
{
	AActor* Crate = AddActor<AActor>(FVector(300, 0, 0));
	const FName Walk(TEXT("Walk"));
	ASSERT_TRUE(Audio->PlayNotifySound(Crate, Footstep, 1.f, 0, 0.f, 1, 0, Walk));
	ASSERT_EQ(Audio->GetActiveSounds().size(), 1u);
	EXPECT_TRUE(Audio->IsPlaying(Crate, Footstep));
	// An effect like any the actor asks for.
	EXPECT_EQ(Audio->GetActiveSounds()[0]->Kind, 8);

	// Passing the notify again while the bound sound plays starts nothing.
	EXPECT_FALSE(Audio->PlayNotifySound(Crate, Footstep, 1.f, 0, 0.f, 1, 0, Walk));
	EXPECT_EQ(Audio->GetActiveSounds().size(), 1u);
	// An unbound one plays each time, and a bound one on another actor plays too.
	EXPECT_TRUE(Audio->PlayNotifySound(Crate, Footstep, 1.f, 0, 0.f, 0, 0, Walk));
	EXPECT_TRUE(Audio->PlayNotifySound(Pawn, Footstep, 1.f, 0, 0.f, 1, 2, Walk));
	EXPECT_EQ(Audio->GetActiveSounds().size(), 3u);

	EXPECT_FALSE(Audio->PlayNotifySound(nullptr, Footstep, 1.f, 0, 0.f, 0, 0, Walk));
	EXPECT_FALSE(Audio->PlayNotifySound(Crate, nullptr, 1.f, 0, 0.f, 0, 0, Walk));
	EXPECT_EQ(Audio->GetActiveSounds().size(), 3u);

	// Once the bound sound has ended the notify starts it again.
	Audio->StopAllSounds();
	EXPECT_TRUE(Audio->PlayNotifySound(Crate, Footstep, 1.f, 0, 0.f, 1, 0, Walk));
}
}
