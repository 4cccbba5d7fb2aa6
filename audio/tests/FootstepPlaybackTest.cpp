// A pawn walking as the first map's time demo walks it (30 frames a second,
// forward for five seconds, then standing), its steps asked for by the pawn's
// own footstep count and rendered on demand by the OpenAL device: each step
// is heard where it was asked for, and nothing between the steps. A contact's
// synthesised strike is rendered the same way.
#include "AudioTestFixture.h"
#include "engine/Audio/Footsteps.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Session/UnEngine.h"
#include "platform/dsound/DSoundOpenAL.h"
#include "sound/SndBankWriter.h"

class UAudioTestEngine : public UEngine
{
	DECLARE_BASE_CLASS(UAudioTestEngine, UEngine, 0, AudioTest)
	explicit UAudioTestEngine(EInternal X) : UEngine(X) {}
	~UAudioTestEngine() override { DestroyOnce(); }
};
IMPLEMENT_CLASS(UAudioTestEngine)

namespace
{
constexpr double FrameSeconds = 1.0 / 30.0;
constexpr FLOAT WalkSpeed = 250.f;
constexpr int WalkFrames = 150, RestFrames = 30;

class FootstepPlaybackTest : public AudioTest
{
protected:
	FootstepPlaybackTest()
	{
		Loopback = dsnd::GetOpenAlBackend().UseLoopback(44100, 2);
		if (Loopback) Chosen = &dsnd::GetOpenAlBackend();
	}
	void SetUp() override
	{
		if (!Loopback) GTEST_SKIP() << "this OpenAL cannot render on demand";
		AudioTest::SetUp();
		Engine = static_cast<UEngine*>(UObject::ConstructObject(UAudioTestEngine::StaticClass(), GTransientPackage));
		SavedEngine = GTheEngine;
		GTheEngine = Engine;
		Engine->Audio = Audio;
		Start();
	}
	void TearDown() override
	{
		if (!Loopback) return;
		Engine->Audio = nullptr;
		GTheEngine = SavedEngine;
		delete Engine;
		AudioTest::TearDown();
	}
	// Renders 10 ms passes up to the given time; returns each pass's energy.
	void RenderUntil(double Seconds)
	{
		std::vector<int16_t> Block(441 * 2);
		while (Rendered < Seconds - 1e-9)
		{
			Timers.Fire();
			EXPECT_TRUE(dsnd::GetOpenAlBackend().Render(Block.data(), 441));
			double E = 0;
			for (int16_t S : Block) E += static_cast<double>(S) * S;
			Energy.push_back(E / Block.size());
			AudioManualNow() += AUDIO_TEST_SECOND / 100;
			Rendered += 0.01;
		}
	}

	bool Loopback = false;
	UEngine* Engine = nullptr;
	UEngine* SavedEngine = nullptr;
	double Rendered = 0;
	std::vector<double> Energy;
};

TEST_F(FootstepPlaybackTest, StepsAreHeardAtTheTimesThePawnTookThem)
{
	Pawn->Physics = PM_Walking;
	FFootsteps Steps;
	std::vector<double> Asked;
	// The pawn's first tick, standing at the start.
	EXPECT_FALSE(appPawnFootsteps(Pawn, Steps));
	for (int Frame = 0; Frame < WalkFrames + RestFrames; ++Frame)
	{
		const double Now = Frame * FrameSeconds;
		if (Frame < WalkFrames) Pawn->Location.X += WalkSpeed * static_cast<FLOAT>(FrameSeconds);
		Controller->Location = Pawn->Location;
		if (appPawnFootsteps(Pawn, Steps)) Asked.push_back(Now);
		Audio->Update(static_cast<FLOAT>(FrameSeconds));
		RenderUntil(Now + FrameSeconds);
	}
	// One step per step length of the walk, none while standing.
	ASSERT_EQ(Asked.size(), static_cast<size_t>(WalkSpeed * WalkFrames * FrameSeconds / FOOTSTEP_LENGTH));
	// Onsets: a loud pass after a quiet one.
	double Loudest = 0;
	for (double E : Energy) Loudest = std::max(Loudest, E);
	ASSERT_GT(Loudest, 1e5);
	std::vector<double> Heard;
	for (size_t i = 1; i < Energy.size(); ++i)
		if (Energy[i] > Loudest * 0.05 && Energy[i - 1] <= Loudest * 0.05) Heard.push_back(i * 0.01);
	ASSERT_EQ(Heard.size(), Asked.size());
	// The device plays what was mixed ahead of it: every step comes out after the
	// same lead, so the steps are heard as far apart as they were taken.
	const double Lead = Heard[0] - Asked[0];
	EXPECT_GE(Lead, 0.0);
	EXPECT_LT(Lead, 0.3);
	for (size_t i = 0; i < Asked.size(); ++i) EXPECT_NEAR(Heard[i] - Asked[i], Lead, FrameSeconds + 0.011) << i;
	// After the last step has died away the rest is silent.
	for (size_t i = static_cast<size_t>((Asked.back() + Lead + 0.15) * 100); i < Energy.size(); ++i)
		EXPECT_LT(Energy[i], Loudest * 0.01) << i;
}
} // namespace

namespace
{
// The map fix also holds a synthesised contact sound: a synth ringing at one
// resonance for any material, played by the excitation of each request.
class ImpactPlaybackTest : public FootstepPlaybackTest
{
protected:
	void AddSoundData(SndWriterMap& Fix) override
	{
		SndWriterBank Forms;
		SndWriterSynth Ring;
		Ring.MaximumSpeed = MaximumSpeed;
		Ring.ImpactPeriodOffset = 0.004f;
		Ring.Volume = -40 * 65536;
		Ring.Materials = {{-1, {{400.f, 0.5f, -30.f}, {900.f, 0.3f, -40.f}}, {}}};
		SND_fn_vBankAddSynth(Forms, SND_fn_ulWriterEditorId(true, 2), Ring);
		SND_fn_vMapTakeComposites(Fix, Forms);
		SndWriterEvent Struck;
		Struck.PositionalPan = 0;
		Struck.Synthesis = 1;
		Struck.Resource = 2;
		Fix.Events.push_back(Struck);
	}
	// The energy heard over the 45 frames after a contact of the speed, from an actor by the listener.
	double Strike(FLOAT Speed, UBOOL& Played)
	{
		AActor* Box = AddActor<AActor>(FVector(0, 0, 0));
		Played = appActorPlayImpactSound(Box, Contact, 8, Speed);
		return NextFrames();
	}
	// The energy heard over the next 45 frames (a second and a half).
	double NextFrames()
	{
		const size_t From = Energy.size();
		for (int Frame = 0; Frame < 45; ++Frame)
		{
			Audio->Update(static_cast<FLOAT>(FrameSeconds));
			RenderUntil(Rendered + FrameSeconds);
		}
		double Sum = 0;
		for (size_t i = From; i < Energy.size(); ++i) Sum += Energy[i];
		return Sum;
	}
	static constexpr FLOAT MaximumSpeed = 10.f;
	void SetUp() override
	{
		FootstepPlaybackTest::SetUp();
		if (Loopback) Contact = NewSound(TEXT("Contact"), SND_fn_ulWriterEditorId(true, 2));
	}
	USound* Contact = nullptr;
};
} // namespace

TEST_F(ImpactPlaybackTest, AContactRingsAsHardAsItStruckUpToTheResourcesMaximumSpeed)
{
	const FLOAT Speeds[] = {0.f, 2.5f, 5.f, MaximumSpeed, 4.f * MaximumSpeed};
	std::vector<double> Heard;
	for (FLOAT Speed : Speeds)
	{
		UBOOL Played = 0;
		Heard.push_back(Strike(Speed, Played));
		EXPECT_TRUE(Played) << Speed;
	}
	ASSERT_GT(Heard[1], 1e4);
	EXPECT_LT(Heard[0], Heard[1] * 1e-3) << "a contact without speed strikes nothing";
	// A harder contact rings louder, up to the resource's maximum speed.
	EXPECT_GT(Heard[2], Heard[1] * 1.1);
	EXPECT_GT(Heard[3], Heard[2] * 1.1);
	EXPECT_NEAR(Heard[4] / Heard[3], 1.0, 0.01) << "beyond the maximum speed a strike rings no harder";
}

TEST_F(ImpactPlaybackTest, ARecordedSoundOfAContactPlaysAsAnyOther)
{
	AActor* Box = AddActor<AActor>(FVector(0, 0, 0));
	EXPECT_TRUE(appActorPlayImpactSound(Box, Footstep, 8, 3.f));
	EXPECT_TRUE(Audio->IsPlaying(Box, Footstep));
	EXPECT_FALSE(Audio->IsPlaying(Box, Contact));
}

// A ring is one of its actor's sounds while it sounds: the queries see it, it
// leaves the list once it has died away, and each way of stopping the actor's
// sounds silences it at once.
TEST_F(ImpactPlaybackTest, ARingIsAmongItsActorsSoundsUntilItDiesAwayOrIsStopped)
{
	AActor* Box = AddActor<AActor>(FVector(0, 0, 0));
	ASSERT_TRUE(appActorPlayImpactSound(Box, Contact, 8, 5.f));
	EXPECT_TRUE(Audio->IsPlaying(Box, Contact));
	EXPECT_TRUE(Audio->IsActorPlayingAnySound(Box));
	EXPECT_TRUE(Audio->IsPlayingAnyActor(Contact));
	const double Rang = NextFrames();
	ASSERT_GT(Rang, 1e4);
	EXPECT_FALSE(Audio->IsPlaying(Box, Contact)) << "died away, it has left the list";
	EXPECT_FALSE(Audio->IsActorPlayingAnySound(Box));

	const struct
	{
		const char* How;
		void (*Stop)(UAudioSubsystem*, AActor*, USound*);
	} Stops[] = {
		{"its own stop", [](UAudioSubsystem* A, AActor* Actor, USound* S) { A->StopSound(Actor, S, 0.f, 0); }},
		{"the stop of all the actor's sounds", [](UAudioSubsystem* A, AActor* Actor, USound*) { A->StopAllSoundsActor(Actor, 0, 0, 0.f, 0); }},
	};
	for (const auto& S : Stops)
	{
		ASSERT_TRUE(appActorPlayImpactSound(Box, Contact, 8, 5.f)) << S.How;
		ASSERT_TRUE(Audio->IsPlaying(Box, Contact)) << S.How;
		S.Stop(Audio, Box, Contact);
		EXPECT_FALSE(Audio->IsPlaying(Box, Contact)) << S.How;
		EXPECT_LT(NextFrames(), Rang * 1e-3) << S.How << ": a stopped ring is silent";
	}
}
