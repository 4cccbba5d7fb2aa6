// An animation's sound notifies heard through the actor's sound requests: a
// sound bound to the animation is not started again while it plays and ends
// with its animation; a notify with a noise switch makes the actor's noise.
#include "AudioTestFixture.h"

#include "engine/Mesh/Mesh.h"

#include <vector>

// Keeps the noises it makes.
class AAudioNoiseActor : public AActor
{
	DECLARE_CLASS(AAudioNoiseActor, AActor, 0, AudioTest)
public:
	struct FNoise
	{
		FLOAT Loudness;
		BYTE Type;
		FVector Location;
		AActor* Maker;
		FVector MakerLocation;
	};
	std::vector<FNoise> Noises;
	void MakeNoise(FLOAT Loudness, BYTE NoiseType, const FVector& NoiseLocation, AActor* Maker, const FVector& MakerLocation, INT, UBOOL) override
	{
		Noises.push_back(FNoise{Loudness, NoiseType, NoiseLocation, Maker, MakerLocation});
	}
};
IMPLEMENT_CLASS(AAudioNoiseActor)

// An instance whose one channel plays what the test says.
class UAudioChannelInstance : public UMeshInstance
{
	DECLARE_BASE_CLASS(UAudioChannelInstance, UMeshInstance, 0, AudioTest)
public:
	explicit UAudioChannelInstance(EInternal X) : UMeshInstance(X) {}
	~UAudioChannelInstance() override { DestroyOnce(); }
	FName Playing;
	UBOOL bMoving = 1;
	FName GetChannelSequence(INT Channel) override { return Channel == 1 ? Playing : FName(NAME_None); }
	UBOOL IsAnimating(INT Channel) override { return Channel == 1 && bMoving; }
};
IMPLEMENT_CLASS(UAudioChannelInstance)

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

// The noise's reach grows with its level by steps: five units a level up to
// 40, ten up to 80, twenty above; no switch, no noise, and the sound then
// masks nothing.
TEST_F(AnimNotifySoundTest, ANoiseSwitchMakesTheOwnersNoiseOfTheLevelsReach)
{
	struct FCase
	{
		BYTE Switch;
		FLOAT Level, WantRadius;
	} Cases[] = { { 0, 30.f, -1.f }, { 1, 8.f, 40.f }, { 1, 40.f, 200.f }, { 2, 41.f, 410.f }, { 3, 80.f, 800.f }, { 3, 81.f, 1620.f } };
	for (const FCase& C : Cases)
	{
		AAudioNoiseActor* Maker = AddActor<AAudioNoiseActor>(FVector(250, 30, 0));
		ASSERT_TRUE(Audio->PlayNotifySound(Maker, Footstep, 1.f, C.Switch, C.Level, 0, 0, FName(TEXT("Walk")))) << C.Level;
		const FAuroSoundRecord* Played = Audio->GetActiveSounds().back();
		if (C.WantRadius < 0.f)
		{
			EXPECT_TRUE(Maker->Noises.empty());
			EXPECT_EQ(Played->MaskingLevel, 0.f);
			continue;
		}
		ASSERT_EQ(Maker->Noises.size(), 1u) << C.Level;
		EXPECT_FLOAT_EQ(Maker->Noises[0].Loudness, C.WantRadius) << C.Level;
		EXPECT_EQ(Maker->Noises[0].Type, C.Switch);
		EXPECT_EQ(Maker->Noises[0].Location, FVector(250, 30, 0));
		EXPECT_EQ(Played->MaskingLevel, C.Level) << "the noise's level masks";
		EXPECT_FALSE(Played->MaskingPersistent);
	}
}

// A bound sound lasts while its channel plays the sequence that started it:
// a new sequence, a stopped channel or a new instance ends it; an unbound one
// plays on.
TEST_F(AnimNotifySoundTest, ABoundSoundEndsWithItsAnimation)
{
	enum EChange { KeepPlaying, NewSequence, ChannelStops, NewInstance, ActorGone };
	for (const EChange Change : { KeepPlaying, NewSequence, ChannelStops, NewInstance, ActorGone })
	{
		Audio->StopAllSounds();
		AActor* Walker = AddActor<AActor>(FVector(200, 0, 0));
		UAudioChannelInstance* Inst = worldtest::NewObject<UAudioChannelInstance>();
		Inst->Playing = FName(TEXT("Walk"));
		Walker->MeshInstance = Inst;
		ASSERT_TRUE(Audio->PlayNotifySound(Walker, Footstep, 1.f, 0, 0.f, 1, 1, FName(TEXT("Walk"))));
		ASSERT_TRUE(Audio->PlayNotifySound(Walker, Ambience, 1.f, 0, 0.f, 0, 1, FName(TEXT("Walk"))));
		ASSERT_EQ(Audio->GetAnimLinkedSounds().size(), 1u) << "only the bound sound is linked";
		switch (Change)
		{
		case KeepPlaying: break;
		case NewSequence: Inst->Playing = FName(TEXT("Run")); break;
		case ChannelStops: Inst->bMoving = 0; break;
		case NewInstance: Walker->MeshInstance = worldtest::NewObject<UAudioChannelInstance>(); break;
		case ActorGone: Audio->StopAllSoundsActor(Walker, 1, 0, 0.f, 0); break;
		}
		Audio->Update(0.05f);
		const UBOOL bKept = Change == KeepPlaying;
		EXPECT_EQ(Audio->GetAnimLinkedSounds().size(), bKept ? 1u : 0u) << Change;
		if (Change != ActorGone)
		{
			EXPECT_EQ(Audio->IsPlaying(Walker, Footstep), bKept) << Change;
			EXPECT_TRUE(Audio->IsPlaying(Walker, Ambience)) << Change;
		}
		Walker->MeshInstance = nullptr;
	}
	// A sound that never started links nothing, nor one on an actor without an instance.
	Audio->StopAllSounds();
	AActor* Still = AddActor<AActor>(FVector(200, 0, 0));
	ASSERT_TRUE(Audio->PlayNotifySound(Still, Footstep, 1.f, 0, 0.f, 1, 0, FName(TEXT("Walk"))));
	EXPECT_TRUE(Audio->GetAnimLinkedSounds().empty());
}

// A lock-step game's noise is the emitter's, where the game says it was made,
// with the volume and band the game gave it, whether or not a sound plays.
TEST_F(AnimNotifySoundTest, ALockStepNoiseIsTheEmittersAtItsPlace)
{
	AAudioNoiseActor* Emitter = AddActor<AAudioNoiseActor>(FVector(300, 0, 0));
	const FVector At(40, -20, 5);
	Audio->QueueNoise(Emitter, 266.64f, 91, At, Emitter, At, 0);
	ASSERT_EQ(Emitter->Noises.size(), 1u);
	EXPECT_FLOAT_EQ(Emitter->Noises[0].Loudness, 266.64f);
	EXPECT_EQ(Emitter->Noises[0].Type, 91);
	EXPECT_EQ(Emitter->Noises[0].Location, At) << "not the emitter's own place";
	EXPECT_EQ(Emitter->Noises[0].Maker, Emitter);
	EXPECT_EQ(Emitter->Noises[0].MakerLocation, At);
	EXPECT_TRUE(Audio->GetActiveSounds().empty());
	Audio->QueueNoise(nullptr, 10.f, 59, At, nullptr, At, 0);
	EXPECT_EQ(Emitter->Noises.size(), 1u);
}
} // namespace
