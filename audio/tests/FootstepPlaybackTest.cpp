// A pawn walking as the first map's time demo walks it (30 frames a second,
// forward for five seconds, then standing), its steps asked for by the pawn's
// own footstep count and rendered on demand by the OpenAL device: each step
// is heard where it was asked for, and nothing between the steps.
#include "AudioTestFixture.h"
#include "engine/Audio/Footsteps.h"
#include "engine/Level/PhysicsConstants.h"
#include "engine/Session/UnEngine.h"
#include "platform/dsound/DSoundOpenAL.h"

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
