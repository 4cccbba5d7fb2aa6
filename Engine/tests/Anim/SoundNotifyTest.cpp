// The sound notify plays through the audio subsystem of the owner's level:
// what it hands over, and that AI pawns play only their base channel's sounds.
#include "AnimTestSupport.h"
#include "../Level/ActorTestFixtures.h"
#include "engine/Audio/AnimNotifySound.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/Sound.h"
#include "engine/Session/UnEngine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Named outside any unnamed namespace, as the fixture the tests derive from holds them.
// Writes down every notify play it is asked for.
class UAnimTestRecordingAudio : public UAudioSubsystem
{
	DECLARE_CLASS(UAnimTestRecordingAudio, UAudioSubsystem, 0, EngineTest)
public:
	std::vector<std::string> Played;
	// Turns the whole call into one line of text, so a single comparison checks every argument and
	// a failure shows them all. The play parameter is scaled by ten before it is cut to a whole
	// number, so 0.5 reads as 5 where it would otherwise be 0.
	UBOOL PlayNotifySound(AActor* Owner, USound* Sound, FLOAT PlayParam, BYTE NoiseSwitch, FLOAT NoiseAmount,
		UBOOL bBindToAnim, INT Channel, FName Sequence) override
	{
		Played.push_back(enginetest::Narrow(Owner->GetName()) + " " + enginetest::Narrow(Sound->GetName()) + " param " +
			std::to_string(static_cast<INT>(PlayParam * 10.f)) + " noise " + std::to_string(NoiseSwitch) + "/" +
			std::to_string(static_cast<INT>(NoiseAmount)) + " bound " + std::to_string(bBindToAnim) + " channel " +
			std::to_string(Channel) + " " + enginetest::Narrow(*Sequence));
		return 1;
	}
};
IMPLEMENT_CLASS(UAnimTestRecordingAudio)

class UAnimTestAudioEngine : public UEngine
{
	DECLARE_BASE_CLASS(UAnimTestAudioEngine, UEngine, 0, EngineTest)
	explicit UAnimTestAudioEngine(EInternal X) : UEngine(X) {}
	// Called from this destructor, while the class's own part of the object still exists.
	~UAnimTestAudioEngine() override { DestroyOnce(); }
};
IMPLEMENT_CLASS(UAnimTestAudioEngine)

class SoundNotify : public ::testing::Test
{
protected:
	FActorWorld W;
	UAnimTestAudioEngine* Engine = nullptr;
	UAnimTestRecordingAudio* Audio = nullptr;
	UAnimNotify_Sound* Notify = nullptr;
	USkeletalMeshInstance* Inst = nullptr;

	// Builds the path the notify follows to its sound: the actor's level, that level's engine,
	// that engine's audio subsystem. The tests break this path link by link.
	void SetUp() override
	{
		Engine = animtest::New<UAnimTestAudioEngine>();
		Audio = animtest::New<UAnimTestRecordingAudio>();
		Engine->Audio = Audio;
		W.Level->Engine = Engine;
		Notify = animtest::New<UAnimNotify_Sound>();
		Notify->NotifySound = static_cast<USound*>(UObject::ConstructObject(USound::StaticClass(), GTransientPackage, FName(TEXT("Step"))));
		Notify->SoundPlayParam = 0.5f;
		// The noise switch is handed on as a byte, so 0x102 arrives as 2, which is the "noise 2"
		// in the expected text.
		Notify->SoundNoiseSwitch = 0x102;
		Notify->SoundNoiseAmount = 3.f;
		// Both low bits are set, yet the expected text says "bound 1": the lowest bit alone is
		// passed on.
		Notify->bSoundBindToAnim = 0x3;
		Inst = animtest::New<USkeletalMeshInstance>();
		Inst->NotifySequence = FName(TEXT("Walk"));
	}
	// Runs before the fixture's members are destroyed, so the level no longer refers to the test's
	// engine when W is torn down.
	void TearDown() override
	{
		W.Level->Engine = nullptr;
		Engine->Audio = nullptr;
	}
};

TEST_F(SoundNotify, PlaysForTheOwnerAndAnAIPawnOnlyFromTheBaseChannel)
{
	ATestEventActor* Prop = W.Spawn<ATestEventActor>();
	ATestEventPawn* Guard = W.Spawn<ATestEventPawn>();
	// Flag word B's AI bit.
	Guard->ActorFlags2 |= 0x40;
	struct FCase
	{
		AActor* Owner;
		INT Channel;
		// The ordinary actor on channel 2 is the control for the last case: the channel alone does
		// not silence a sound, only the channel together with an AI pawn.
		bool bPlays;
	} Cases[] = { { Prop, 0, true }, { Prop, 2, true }, { Guard, 0, true }, { Guard, 2, false } };
	for (const FCase& C : Cases)
	{
		Audio->Played.clear();
		// Set by hand here, in place of the channel advance that would fill it in.
		Inst->NotifyChannel = C.Channel;
		Notify->Notify(Inst, C.Owner);
		std::vector<std::string> Want;
		if (C.bPlays)
			Want.push_back(enginetest::Narrow(C.Owner->GetName()) + " Step param 5 noise 2/3 bound 1 channel " +
				std::to_string(C.Channel) + " Walk");
		EXPECT_EQ(Audio->Played, Want) << enginetest::Narrow(C.Owner->GetName()) << " channel " << C.Channel;
	}
}

// Removes one thing at a time: owner, sound, audio subsystem, engine. Each is put back before a
// later one is taken away, so every call fails for a single reason, and one check at the end
// covers all four.
TEST_F(SoundNotify, NothingPlaysWithoutASoundAnOwnerOrAnAudioSubsystem)
{
	ATestEventActor* Prop = W.Spawn<ATestEventActor>();
	Notify->Notify(Inst, nullptr);
	USound* Sound = Notify->NotifySound;
	Notify->NotifySound = nullptr;
	Notify->Notify(Inst, Prop);
	Notify->NotifySound = Sound;
	Engine->Audio = nullptr;
	Notify->Notify(Inst, Prop);
	Engine->Audio = Audio;
	W.Level->Engine = nullptr;
	Notify->Notify(Inst, Prop);
	EXPECT_TRUE(Audio->Played.empty());
}

// Fired by the channel advance, the notify hands over the channel and sequence that passed it.
TEST_F(SoundNotify, TheAdvanceFiresItWithItsChannelAndSequence)
{
	ATestEventActor* Prop = W.Spawn<ATestEventActor>();
	USkeletalMesh* Mesh = animtest::ChainMesh({ TEXT("Root") });
	UMeshAnimation* Set = animtest::OneSequenceSet(FName(TEXT("Run")), {}, {}, 1.f, 10, 0);
	Set->Sequences(0).SeqRate = 10.f;
	FSequenceNotify& N = Set->Sequences(0).Notifys(Set->Sequences(0).Notifys.AddZeroed());
	new (&N) FSequenceNotify();
	// The notify sits halfway through the sequence, and the update of 0.6 below carries the
	// channel past it once, so exactly one play is expected.
	N.NotifyTime = 0.5f;
	N.NotifyObject = Notify;
	Mesh->DefaultAnimation = Set;
	USkeletalMeshInstance* Running = animtest::New<USkeletalMeshInstance>();
	Running->SetMesh(Mesh);
	Running->SetActor(Prop);
	FAnimOwner Owner;
	Running->AnimOwner = &Owner;
	ASSERT_TRUE(Running->PlayAnim(3, FName(TEXT("Run")), 1.f, 0.f, 1, 0, 0, 0, 0));
	// Gives the channel its full weight before the advance.
	Running->Channels(3).BlendAlpha = 1.f;
	Running->UpdateAnimation(0.6f);
	EXPECT_EQ(Audio->Played, std::vector<std::string>{ enginetest::Narrow(Prop->GetName()) + " Step param 5 noise 2/3 bound 1 channel 3 Run" });
	// Owner is a local that ends with this test, so the instance must let go of its address.
	Running->AnimOwner = nullptr;
}

// Copies between notifies: the value and the two direction bits always, the
// kind's own fields only between notifies of that kind, each bit alone.
TEST_F(SoundNotify, CopiesTakeTheCommonPartAndTheirKindsOwnFields)
{
	UAnimNotify_Sound* Other = animtest::New<UAnimNotify_Sound>();
	Notify->NotifyValue = 42;
	Notify->NotifyFlags = 0x6;
	// Worked through: the copied bits are the two lowest. From 0x19 they are cleared, leaving
	// 0x18; from 0x6 they are 0x2; together 0x1A. The source's bit 0x4 does not travel.
	Other->NotifyFlags = 0x19;
	Other->bSoundBindToAnim = 0x2;
	Notify->CopyTo(Other);
	EXPECT_EQ(Other->NotifyValue, 42u);
	EXPECT_EQ(Other->NotifyFlags, 0x1Au) << "the two direction bits come over, the rest stays";
	EXPECT_EQ(Other->NotifySound, Notify->NotifySound);
	// Copied as the whole word, although playing hands on just its low byte.
	EXPECT_EQ(Other->SoundNoiseSwitch, 0x102);
	EXPECT_EQ(Other->SoundNoiseAmount, 3.f);
	EXPECT_EQ(Other->SoundPlayParam, 0.5f);
	EXPECT_EQ(Other->bSoundBindToAnim, 0x3) << "only the bind bit comes over";

	UAnimNotify_Script* Script = animtest::New<UAnimNotify_Script>();
	Script->NotifyName = FName(TEXT("Footstep"));
	Script->bNotifyController = 0x3;
	UAnimNotify_Script* Copy = animtest::New<UAnimNotify_Script>();
	Copy->CopyFrom(Script);
	EXPECT_EQ(Copy->NotifyName, FName(TEXT("Footstep")));
	// The source holds 0x3 and the fresh copy ends with 0x1, so the second bit stayed behind.
	EXPECT_EQ(Copy->bNotifyController, 0x1);
	// Across kinds only the common part travels.
	Script->NotifyValue = 7;
	// Other is a sound notify and Script is not, so the value changes from 42 to 7 while the sound
	// set by the earlier copy remains.
	Script->CopyTo(Other);
	EXPECT_EQ(Other->NotifyValue, 7u);
	EXPECT_EQ(Other->NotifySound, Notify->NotifySound);
	// A null source is accepted and changes nothing.
	Other->CopyFrom(nullptr);
	EXPECT_EQ(Other->NotifyValue, 7u);
}
