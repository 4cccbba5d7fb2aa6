#include "CSoundManager.h"
#include "SndHWForms.h"
#include "SndTestSupport.h"
#include "platform/dsound/DSoundOpenAL.h"
#include "platform/dsound/DSoundTimers.h"
#include "renderer/SoundRenderer3D.h"
#include "sound/SndPlay.h"

#include <cmath>
#include <vector>

namespace
{
// Renders Passes mixing passes of 10 ms from the loopback device.
std::vector<int16_t> RenderPasses(dsnd::OpenAlBackend& AL, dsnd::ManualTimerQueue& Timers, int Passes, bool Tick)
{
	std::vector<int16_t> Out, Block(441 * 2);
	for (int Pass = 0; Pass < Passes; ++Pass)
	{
		if (Tick)
			SND_fn_pGetCurrentRenderer()->Tick();
		Timers.Fire();
		AL.Render(Block.data(), 441);
		Out.insert(Out.end(), Block.begin(), Block.end());
	}
	return Out;
}

struct SndLevels
{
	double Left, Right; // RMS
	int Crossings; // of the left channel
};

SndLevels Measure(const std::vector<int16_t>& S, size_t From, size_t Frames)
{
	SndLevels L = {0, 0, 0};
	for (size_t i = From; i < From + Frames; ++i)
	{
		L.Left += double(S[2 * i]) * S[2 * i];
		L.Right += double(S[2 * i + 1]) * S[2 * i + 1];
		if (i > From && (S[2 * (i - 1)] < 0) != (S[2 * i] < 0))
			++L.Crossings;
	}
	L.Left = std::sqrt(L.Left / Frames);
	L.Right = std::sqrt(L.Right / Frames);
	return L;
}

double Db(double A, double B) { return 20.0 * std::log10(A / B); }

using SndHWOutput = SndTest;

// One tone played by a software voice through the mix, then by a hardware
// voice from its own buffer: through the same OpenAL loopback device both
// give the tone at the same level on both sides, within half a decibel.
TEST_F(SndHWOutput, AHardwareVoiceSoundsLikeTheSoftwareVoiceOfTheSameData)
{
	dsnd::OpenAlBackend& AL = dsnd::GetOpenAlBackend();
	if (!AL.UseLoopback(44100, 2))
		GTEST_SKIP() << "this OpenAL cannot render on demand";
	dsnd::Backend* PreviousBackend = dsnd::SetBackend(&AL);
	dsnd::ManualTimerQueue Timers;
	dsnd::TimerQueue* PreviousQueue = dsnd::SetTimerQueue(&Timers);
	CSoundManager& Manager = SND_fn_rGetSoundManager();
	Manager.SetFactories(SND_fn_stDefaultManagerFactories());
	ASSERT_TRUE(SND_fn_bInitPlayback(nullptr));

	const uint32_t Rate = 22050, Frames = Rate;
	std::vector<int16_t> Tone(Frames);
	for (uint32_t i = 0; i < Frames; ++i)
		Tone[i] = static_cast<int16_t>(std::lround(16000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / Rate)));

	SndResource Soft = {};
	Soft.EditorId = 0x00010007;
	Soft.Type = TYPE_SAMPLE;
	Soft.Loaded = 1;
	Soft.Sample.ToolMixing = 1;
	Soft.Sample.Rate = Rate;
	Soft.Sample.Bits = 16;
	Soft.Sample.Channels = 1;
	Soft.Sample.DataFormat = SND_C_DATA_PCM;
	Soft.Sample.Source = {0, Tone.data(), 0, Rate * 2, Frames * 2, Frames};
	const SndParameters Params = SND_fn_stNeutralParameters();
	ASSERT_NE(SND_fn_vPlaySnd(&Soft, 0, &Params, 1, 0, nullptr), SND_C_NO_VOICE);
	const std::vector<int16_t> Software = RenderPasses(AL, Timers, 80, false);

	SoundRenderer3D* Renderer = SND_fn_pGetCurrentRenderer();
	ASSERT_NE(Renderer, nullptr);
	const SndBankSample Form = SndHWTestForm(Frames, 0, 1, -1, Rate);
	SndResource Hard = {};
	Hard.Type = TYPE_SAMPLE;
	CHWVoices& Voices = Renderer->HardwareVoices();
	ASSERT_EQ(Voices.PrepareResource(&Form, &Hard, Tone.data()), 1);
	const SndHWHandle H = Renderer->HWPlay(&Hard, &Params, 0, 0);
	ASSERT_NE(H, SND_C_NO_HW_VOICE);
	const std::vector<int16_t> Hardware = RenderPasses(AL, Timers, 80, true);
	EXPECT_TRUE(Renderer->HWIsPlaying(H));
	Renderer->HWStop(H);
	SND_fn_vDesInitPlayback();
	dsnd::SetTimerQueue(PreviousQueue);
	dsnd::SetBackend(PreviousBackend);

	// Half a second after both started up.
	const SndLevels S = Measure(Software, 44100 / 4, 44100 / 2);
	const SndLevels W = Measure(Hardware, 44100 / 4, 44100 / 2);
	EXPECT_NEAR(S.Crossings / 2.0 * 2, 440.0, 4.0);
	EXPECT_NEAR(W.Crossings / 2.0 * 2, 440.0, 4.0);
	EXPECT_GT(S.Left, 4000.0);
	EXPECT_NEAR(Db(W.Left, S.Left), 0.0, 0.5) << W.Left << " " << S.Left;
	EXPECT_NEAR(Db(W.Right, S.Right), 0.0, 0.5) << W.Right << " " << S.Right;
}
} // namespace
