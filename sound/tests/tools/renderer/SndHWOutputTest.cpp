#include "CHWStreamTool.h"
#include "CSoundManager.h"
#include "SndHWForms.h"
#include "SndTestSupport.h"
#include "platform/dsound/DSoundOpenAL.h"
#include "platform/dsound/DSoundTimers.h"
#include "renderer/SoundRenderer3D.h"
#include "sound/SndFade.h"
#include "sound/SndPlay.h"
#include "sound/SndProjectTables.h"
#include "sound/SndTimer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Renders Passes mixing passes of 10 ms from the loopback device; without
// Feed the device plays only what the mixing passes' own calls queued, as a
// device of the system does.
std::vector<int16_t> RenderPasses(dsnd::OpenAlBackend& AL, dsnd::ManualTimerQueue& Timers, int Passes, bool Tick, bool Feed = true)
{
	std::vector<int16_t> Out, Block(441 * 2);
	for (int Pass = 0; Pass < Passes; ++Pass)
	{
		if (Tick)
			SND_fn_pGetCurrentRenderer()->Tick();
		Timers.Fire();
		AL.Render(Block.data(), 441, Feed);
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
// voice from its own buffer: through the same OpenAL loopback device, fed
// only by the renderer's mixing passes as a device of the system is, both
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
	const std::vector<int16_t> Software = RenderPasses(AL, Timers, 80, false, false);

	SoundRenderer3D* Renderer = SND_fn_pGetCurrentRenderer();
	ASSERT_NE(Renderer, nullptr);
	const SndBankSample Form = SndHWTestForm(Frames, 0, 1, -1, Rate);
	SndResource Hard = {};
	Hard.Type = TYPE_SAMPLE;
	CHWVoices& Voices = Renderer->HardwareVoices();
	ASSERT_EQ(Voices.PrepareResource(&Form, &Hard, Tone.data()), 1);
	const SndHWHandle H = Renderer->HWPlay(&Hard, &Params, 0, 0);
	ASSERT_NE(H, SND_C_NO_HW_VOICE);
	const std::vector<int16_t> Hardware = RenderPasses(AL, Timers, 80, true, false);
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
// A hardware voice of a positional 440 Hz tone whose direct path is half
// obstructed, on the loopback device with and without EFX: with it the buffer
// plays in hardware and the obstruction reaches its EFX filter as buffer
// properties, the low frequencies losing the project's share of 6500 mB
// times the obstruction, and the engine adds nothing of its own; without it
// the buffer plays in software and the engine attenuates the voice itself.
TEST_F(SndHWOutput, AnObstructedHardwareVoiceIsFilteredByTheDeviceOnlyWithEfx)
{
	dsnd::OpenAlBackend& AL = dsnd::GetOpenAlBackend();
	if (!AL.UseLoopback(44100, 2))
		GTEST_SKIP() << "this OpenAL cannot render on demand";
	const uint32_t Rate = 22050, Frames = Rate;
	std::vector<int16_t> Tone(Frames);
	for (uint32_t i = 0; i < Frames; ++i)
		Tone[i] = static_cast<int16_t>(std::lround(16000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * i / Rate)));
	SND_fn_vSetObstructionFactor(0.5f);
	SndParameters Clear = SND_fn_stNeutralParameters();
	Clear.Flags = 0;
	SndParameters Obstructed = Clear;
	Obstructed.Occlusion.DirectObstruction = 0.5f;
	const double EngineDb = SND_fn_fOcclusionAttenuation(&Obstructed.Occlusion);
	ASSERT_LT(EngineDb, -1.0);
	const struct
	{
		const char* Name;
		bool Efx;
		double Db;
	} Cases[] = {
		{"with EFX", true, -3250.0 * 0.5 / 100.0},
		{"without EFX", false, EngineDb},
	};
	for (const auto& C : Cases)
	{
		AL.OfferEfx(C.Efx);
		dsnd::Backend* PreviousBackend = dsnd::SetBackend(&AL);
		dsnd::ManualTimerQueue Timers;
		dsnd::TimerQueue* PreviousQueue = dsnd::SetTimerQueue(&Timers);
		CSoundManager& Manager = SND_fn_rGetSoundManager();
		Manager.SetFactories(SND_fn_stDefaultManagerFactories());
		ASSERT_TRUE(SND_fn_bInitPlayback(nullptr)) << C.Name;
		SoundRenderer3D* Renderer = SND_fn_pGetCurrentRenderer();
		ASSERT_NE(Renderer, nullptr) << C.Name;
		EXPECT_EQ(SND_fn_bIsEAXAvailable(), C.Efx) << C.Name;
		const SndBankSample Form = SndHWTestForm(Frames, 0, 1, -1, Rate);
		SndResource Hard = {};
		Hard.Type = TYPE_SAMPLE;
		ASSERT_EQ(Renderer->HardwareVoices().PrepareResource(&Form, &Hard, Tone.data()), 1) << C.Name;
		double Left[2] = {};
		for (int Pass = 0; Pass < 2; ++Pass)
		{
			const SndHWHandle H = Renderer->HWPlay(&Hard, Pass ? &Obstructed : &Clear, 0, 0);
			ASSERT_NE(H, SND_C_NO_HW_VOICE) << C.Name;
			const std::vector<int16_t> Out = RenderPasses(AL, Timers, 60, true);
			Left[Pass] = Measure(Out, 44100 / 4, 44100 / 4).Left;
			Renderer->HWStop(H);
		}
		Renderer->HardwareVoices().ReleaseResource(&Hard);
		SND_fn_vDesInitPlayback();
		dsnd::SetTimerQueue(PreviousQueue);
		dsnd::SetBackend(PreviousBackend);
		EXPECT_GT(Left[0], 4000.0) << C.Name;
		EXPECT_NEAR(Db(Left[1], Left[0]), C.Db, 0.7) << C.Name;
	}
	AL.OfferEfx(true);
	SND_fn_vSetObstructionFactor(0.0f);
}

int64_t GOutputNow = 0;
constexpr int64_t SND_C_OUTPUT_TICKS = 1000000;

// An endless 441 Hz tone of 22050 frames a second, its phase carried on
// from call to call: a period is 50 frames, so a chunk of 882 frames heard
// twice or out of order breaks a period.
class SteadyToneTool : public CTool
{
public:
	SteadyToneTool() { m_Format = {SND_FORMAT_PCM_FRAMES, 16, 1, 22050}; }
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat&) override { return 0; }
	int32_t Process(const SndToolRequest& Request, uint32_t& Out, CTool*) override
	{
		int16_t* Samples = static_cast<int16_t*>(Request.Buffer);
		for (uint32_t i = 0; i < Request.Count; ++i, ++m_Frame)
			Samples[i] = static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * 3.14159265358979 * (m_Frame % 50) / 50.0)));
		Out = Request.Count;
		return SND_TOOL_DATA;
	}

private:
	uint64_t m_Frame = 0;
};

// A stream tool on the loopback device, which renders 10 ms at a time: its
// first ticks come every 10 ms, as the renderer's do, or from the very first
// one on as far apart as the first 40 ms chunk allows, then as far apart as
// each case says, up to 60 ms, slower than the sound plays. From its first sound on,
// every 10 ms holds the tone and every period of it lasts 100 frames of the
// 44.1 kHz output, so the device never ran out of written chunks and never
// played an old one again.
TEST_F(SndHWOutput, AStreamFedByLateTicksNeverRunsDry)
{
	dsnd::OpenAlBackend& AL = dsnd::GetOpenAlBackend();
	if (!AL.UseLoopback(44100, 2))
		GTEST_SKIP() << "this OpenAL cannot render on demand";
	GOutputNow = 5 * SND_C_OUTPUT_TICKS;
	const SndCounter Manual = {[](int64_t* V) { *V = GOutputNow; return true; },
		[](int64_t* V) { *V = SND_C_OUTPUT_TICKS; return true; }};
	const SndCounter SavedCounter = SND_fn_stSetCounter(&Manual);
	const struct
	{
		const char* Name;
		std::vector<int> Passes; // 10 ms renders between two ticks, in turn
		int FirstTicks = 4; // ticks 10 ms apart before those
	} Cases[] = {
		{"a tick every render", {1}},
		{"a tick every 20 ms", {2}},
		{"a tick every 30 ms", {3}},
		{"jittery ticks up to 60 ms apart", {1, 5, 2, 6, 1, 1, 4}},
		{"a tick every 30 ms from the first", {3}, 0},
		{"a tick every 40 ms from the first", {4}, 0},
		{"the second tick 40 ms after the first, then jittery", {4, 1, 5, 2}, 0},
	};
	for (const auto& C : Cases)
	{
		dsnd::DirectSound* Device = nullptr;
		ASSERT_EQ(AL.Create(false, &Device), dsnd::DS_OK) << C.Name;
		SndHWStreamHost Host;
		Host.Device = Device;
		Host.Clock = SND_fn_lCreateTimer();
		CHWStreamToolPC::ResetTiming();
		SndResource Resource = {};
		SteadyToneTool Source;
		std::vector<int16_t> Out;
		{
			CHWStreamToolPC Tool(&Host);
			ASSERT_TRUE(Tool.Setup(&Source, &Resource, 0)) << C.Name;
			ASSERT_TRUE(Tool.PrepareBufferParam(SND_fn_stNeutralParameters())) << C.Name;
			std::vector<int16_t> Block(441 * 2);
			for (int Tick = 0; Out.size() < 44100 * 2 * 3; ++Tick)
			{
				ASSERT_TRUE(Tool.Fill()) << C.Name << " tick " << Tick;
				const int Passes = Tick < C.FirstTicks ? 1 : C.Passes[Tick % C.Passes.size()];
				for (int Pass = 0; Pass < Passes; ++Pass)
				{
					ASSERT_TRUE(AL.Render(Block.data(), 441));
					Out.insert(Out.end(), Block.begin(), Block.end());
					GOutputNow += SND_C_OUTPUT_TICKS / 100;
				}
			}
		}
		SND_fn_vDestroyTimer(Host.Clock);
		Device->Release();

		const size_t Frames = Out.size() / 2;
		size_t Start = 0;
		while (Start < Frames && Out[2 * Start] == 0)
			++Start;
		ASSERT_LT(Start, 44100u / 10) << C.Name;
		// OpenAL's resampler settles over its first few frames.
		Start += 64;
		for (size_t At = Start; At + 441 <= Frames; At += 441)
			EXPECT_GT(Measure(Out, At, 441).Left, 2000.0) << C.Name << " at frame " << At;
		size_t Last = 0;
		int Bad = 0;
		for (size_t i = Start + 1; i < Frames; ++i)
		{
			if (!(Out[2 * (i - 1)] < 0 && Out[2 * i] >= 0))
				continue;
			if (Last && (i - Last < 97 || i - Last > 103) && ++Bad <= 3)
				ADD_FAILURE() << C.Name << ": a period of " << (i - Last) << " frames at frame " << i;
			Last = i;
		}
		EXPECT_EQ(Bad, 0) << C.Name;
	}
	SND_fn_stSetCounter(&SavedCounter);
}
} // namespace
