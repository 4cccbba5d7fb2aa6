// Mixing speed: voices of 44.1 kHz 16-bit stereo summed in 10 ms blocks on one
// core, interleaved round by round with a plain loop of the same rules (each
// voice pulled into a scratch block by the same source, summed in 32 bits,
// clamped once) and with the copy limit (the sources' copies alone: the bytes
// any mixer must move). The voices' samples are made before the runs, so the
// timed rounds measure the mixing; the mixer's output is checked against the
// plain loop's before the runs.
#include "CMixerTool.h"
#include "BenchPairs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
FBenchTarget MixTarget("Mix64Voices", 1.0);

const uint32_t kBlock = 441; // 10 ms
const uint32_t kTableFrames = 4096;

// A voice reading samples made beforehand, a block further on each pull.
class TableVoice : public CTool
{
public:
	explicit TableVoice(uint32_t Seed) : Samples(kTableFrames * 2)
	{
		m_Format = {SND_FORMAT_PCM_FRAMES, 16, 2, 44100};
		uint32_t State = Seed * 2654435761u + 12345u;
		for (int16_t& S : Samples)
		{
			State = State * 1664525u + 1013904223u;
			S = static_cast<int16_t>(static_cast<int32_t>(State >> 16) - 32768);
		}
	}
	int32_t ConnectInput(CTool*) override { return -1; }
	int32_t ReplaceInput(CTool*, int32_t) override { return 0; }
	int32_t DisconnectInput(int32_t) override { return 0; }
	int32_t AcceptsInputFormat(const SndFormat&) override { return 0; }
	int32_t Process(const SndToolRequest& Request, uint32_t& Out, CTool*) override
	{
		if (At + Request.Count > kTableFrames)
			At = 0;
		std::memcpy(Request.Buffer, Samples.data() + At * 2, Request.Count * 4);
		At += Request.Count;
		Out = Request.Count;
		return SND_TOOL_DATA;
	}
	std::vector<int16_t> Samples;
	uint32_t At = 0;
};

struct FMixSetup
{
	std::vector<TableVoice*> Voices;
	CTool* Mixer = nullptr;
	std::vector<int16_t> Out, Scratch;
	std::vector<int32_t> Acc;

	explicit FMixSetup(int Count) : Out(kBlock * 2), Scratch(kBlock * 2), Acc(kBlock * 2)
	{
		CreateMixerTool(&Mixer, {SND_FORMAT_PCM_FRAMES, 16, 2, 44100});
		for (int i = 0; i < Count; ++i)
		{
			Voices.push_back(new TableVoice(static_cast<uint32_t>(i)));
			Mixer->ConnectInput(Voices.back());
		}
	}
	~FMixSetup()
	{
		SND_fn_vReleaseTool(Mixer);
		for (TableVoice* V : Voices)
			delete V;
	}
	void Rewind()
	{
		for (TableVoice* V : Voices)
			V->At = 0;
	}
	void MixProject()
	{
		uint32_t Count = 0;
		Mixer->Process({kBlock, Out.data()}, Count, nullptr);
		benchmark::DoNotOptimize(Out.data());
	}
	// The plain loop, for three voices or more.
	void MixPlain()
	{
		int16_t* S = Scratch.data();
		int32_t* A = Acc.data();
		const uint32_t N = kBlock * 2;
		for (size_t v = 0; v < Voices.size(); ++v)
		{
			uint32_t Got = 0;
			Voices[v]->Process({kBlock, S}, Got, nullptr);
			if (v == 0)
				for (uint32_t i = 0; i < N; ++i)
					A[i] = S[i];
			else
				for (uint32_t i = 0; i < N; ++i)
					A[i] += S[i];
		}
		int16_t* O = Out.data();
		for (uint32_t i = 0; i < N; ++i)
			O[i] = static_cast<int16_t>(A[i] > 32767 ? 32767 : (A[i] < -32768 ? -32768 : A[i]));
		benchmark::DoNotOptimize(O);
	}
	void CopyOnly()
	{
		for (TableVoice* V : Voices)
		{
			uint32_t Got = 0;
			V->Process({kBlock, Scratch.data()}, Got, nullptr);
			benchmark::DoNotOptimize(Scratch.data());
		}
		std::memcpy(Out.data(), Scratch.data(), kBlock * 4);
		benchmark::DoNotOptimize(Out.data());
	}
};

// Checks, then runs rounds of Blocks blocks each side, interleaved.
void BM_Mix64Voices(benchmark::State& State)
{
	const int Voices = 64;
	const int BlocksPerRound = 200;
	FMixSetup Setup(Voices);
	for (int Block = 0; Block < 16; ++Block)
	{
		for (TableVoice* V : Setup.Voices)
			V->At = (Block * kBlock) % (kTableFrames - kBlock);
		Setup.MixProject();
		const std::vector<int16_t> Mixed = Setup.Out;
		for (TableVoice* V : Setup.Voices)
			V->At = (Block * kBlock) % (kTableFrames - kBlock);
		Setup.MixPlain();
		if (Mixed != Setup.Out)
		{
			State.SkipWithError("the mixer's output differs from the plain loop's");
			return;
		}
	}
	FPairedResult Plain, Copy;
	for (auto _ : State)
	{
		Setup.Rewind();
		Plain = RunPairedRounds(
			41, BlocksPerRound, [&] { for (int i = 0; i < BlocksPerRound; ++i) Setup.MixProject(); },
			[&] { for (int i = 0; i < BlocksPerRound; ++i) Setup.MixPlain(); });
		Copy = RunPairedRounds(
			41, BlocksPerRound, [&] { for (int i = 0; i < BlocksPerRound; ++i) Setup.MixProject(); },
			[&] { for (int i = 0; i < BlocksPerRound; ++i) Setup.CopyOnly(); });
	}
	char Extra[160];
	std::snprintf(Extra, sizeof(Extra), "copy limit %.1f ns per block; mixer / copy %.2f (quartiles %.2f..%.2f; held within 3)",
		Copy.ReferenceNs, Copy.Ratio, Copy.LowRatio, Copy.HighRatio);
	RecordPaired("Mix64Voices", Plain, Extra);
	State.counters["voice_seconds_per_s"] = Voices * 0.01 * 1e9 / Plain.ProjectNs;
	State.counters["copy_ratio"] = Copy.Ratio;
	State.counters["plain_ratio"] = Plain.Ratio;
}
BENCHMARK(BM_Mix64Voices)->Iterations(1)->Unit(benchmark::kMillisecond);

// The smaller routines: one voice copied through, two added with saturation.
void BM_MixVoices(benchmark::State& State)
{
	FMixSetup Setup(static_cast<int>(State.range(0)));
	for (auto _ : State)
		Setup.MixProject();
	State.counters["voice_seconds"] =
		benchmark::Counter(static_cast<double>(State.iterations()) * State.range(0) * 0.01, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixVoices)->Arg(1)->Arg(2);
} // namespace
