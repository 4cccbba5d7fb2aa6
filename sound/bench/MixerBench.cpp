// Mixing speed: 64 voices at 44.1 kHz stereo summed in 10 ms blocks on one
// core; the counter "voice_seconds" is seconds of voice audio mixed per second.
#include "CMixerTool.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// An endless source of changing samples, standing for a decoded voice.
class WaveTool : public CTool
{
public:
	explicit WaveTool(int16_t Seed) : Value(Seed) { m_Format = {SND_FORMAT_PCM_FRAMES, 16, 2, 44100}; }
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat&) override { return 0; }
	int32_t Process(const SndToolRequest& Request, uint32_t& Out, CTool*) override
	{
		int16_t* B = static_cast<int16_t*>(Request.Buffer);
		for (uint32_t i = 0; i < Request.Count * 2; ++i)
		{
			Value = static_cast<int16_t>(Value * 31 + 7);
			B[i] = static_cast<int16_t>(Value >> 4);
		}
		Out = Request.Count;
		return SND_TOOL_DATA;
	}
	int16_t Value;
};

void BM_MixVoices(benchmark::State& State)
{
	const int Voices = static_cast<int>(State.range(0));
	const uint32_t Block = 441; // 10 ms
	CTool* Mixer = nullptr;
	CreateMixerTool(&Mixer, {SND_FORMAT_PCM_FRAMES, 16, 2, 44100});
	std::vector<WaveTool*> Inputs;
	for (int i = 0; i < Voices; ++i)
	{
		Inputs.push_back(new WaveTool(static_cast<int16_t>(i * 977)));
		Mixer->ConnectInput(Inputs.back());
	}
	std::vector<int16_t> Out(Block * 2);
	for (auto _ : State)
	{
		uint32_t Count = 0;
		Mixer->Process({Block, Out.data()}, Count, nullptr);
		benchmark::DoNotOptimize(Out.data());
	}
	State.counters["voice_seconds"] =
		benchmark::Counter(static_cast<double>(State.iterations()) * Voices * 0.01, benchmark::Counter::kIsRate);
	SND_fn_vReleaseTool(Mixer);
	for (WaveTool* W : Inputs)
		delete W;
}
BENCHMARK(BM_MixVoices)->Arg(1)->Arg(2)->Arg(64);
} // namespace
