// The pooled allocator against the C library's on the same sequences of
// requests, every block written where a caller would: churn of mixed small
// blocks among 4,096 and 65,536 live ones on one and four threads, bursts
// allocated then freed, and a lone block allocated and freed again and
// again. Every pair runs its two sides interleaved round by round and prints
// the median of the per-round ratios last.
#include "core/Base/Malloc.h"
#include "BenchPairs.h"

#include <benchmark/benchmark.h>
#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
	FBenchTarget ChurnTarget("AllocChurn", 1.2);
	FBenchTarget BurstTarget("AllocBurst", 0);
	FBenchTarget LoneTarget("AllocLone2000", 2.0);
	FBenchTarget LoneLargeTarget("AllocLone100K", 2.0);

	// Both sides go through an interface call, as the engine's callers do.
	FMalloc* Pooled()
	{
		static FMalloc* M = [] { FMallocWindows* W = new FMallocWindows(); W->Init(); return W; }();
		return M;
	}

	struct FCLib
	{
		static void* Malloc(SIZE_T Size) { return std::malloc(Size); }
		static void Free(void* Ptr) { std::free(Ptr); }
	};
	struct FPooled
	{
		static void* Malloc(SIZE_T Size) { return Pooled()->Malloc(Size, TEXT("bench")); }
		static void Free(void* Ptr) { Pooled()->Free(Ptr); }
	};

	enum { SEQUENCE = 1 << 16 };

	// A fixed sequence of (slot, size) pairs: 16-bit slots (masked to the live
	// count) and sizes of 16 to 1024 bytes.
	struct FSequence
	{
		std::vector<_WORD> Slot, Size;
		explicit FSequence(DWORD Seed)
		{
			Slot.resize(SEQUENCE);
			Size.resize(SEQUENCE);
			for (INT i = 0; i < SEQUENCE; ++i)
			{
				Seed = Seed * 1664525u + 1013904223u;
				Slot[i] = static_cast<_WORD>(Seed >> 12);
				Seed = Seed * 1664525u + 1013904223u;
				Size[i] = static_cast<_WORD>(16 + (Seed >> 8) % 1009);
			}
		}
	};

	// Each step frees one live block and allocates another of 16 to 1024 bytes
	// in its place, writing its first and last bytes as a caller would.
	template <class A> struct FChurn
	{
		std::vector<void*> Live;
		const FSequence& Seq;
		INT At = 0;
		FChurn(const FSequence& InSeq, INT Count) : Live(Count), Seq(InSeq)
		{
			for (INT i = 0; i < Count; ++i) Live[i] = Touch(A::Malloc(16 + i % 1009), 16 + i % 1009);
		}
		~FChurn() { for (void* P : Live) A::Free(P); }
		static void* Touch(void* P, SIZE_T Size)
		{
			std::memset(P, 0x5A, 8);
			static_cast<BYTE*>(P)[Size - 1] = 1;
			return P;
		}
		void Steps(INT Count)
		{
			const INT Mask = static_cast<INT>(Live.size()) - 1;
			for (INT n = 0; n < Count; ++n)
			{
				void*& Slot = Live[Seq.Slot[At] & Mask];
				A::Free(Slot);
				Slot = Touch(A::Malloc(Seq.Size[At]), Seq.Size[At]);
				At = (At + 1) & (SEQUENCE - 1);
			}
			benchmark::DoNotOptimize(Live.data());
		}
	};

	// Rounds of churn on Threads threads, the pooled allocator and the C
	// library's in turn (each thread with its own live blocks for both); a
	// round's time is the sum of the threads' CPU times.
	void PairedChurn(benchmark::State& State)
	{
		const INT LiveBlocks = static_cast<INT>(State.range(0));
		const INT Threads = static_cast<INT>(State.range(1));
		enum { ROUNDS = 21, STEPS = 40000 };
		std::vector<std::vector<double>> Ours(Threads, std::vector<double>(ROUNDS)), Theirs(Threads, std::vector<double>(ROUNDS));
		for (auto _ : State)
		{
			std::barrier Sync(Threads);
			auto Worker = [&](INT Id)
			{
				const FSequence Seq(1234567u + static_cast<DWORD>(Id));
				FChurn<FPooled> Pool(Seq, LiveBlocks);
				FChurn<FCLib> Lib(Seq, LiveBlocks);
				Pool.Steps(STEPS);
				Lib.Steps(STEPS);
				for (INT Round = 0; Round < ROUNDS; ++Round)
					for (INT Side = 0; Side < 2; ++Side)
					{
						const bool Pooled = (Side == 0) == (Round % 2 == 0);
						Sync.arrive_and_wait();
						const double Start = BenchThreadNs();
						if (Pooled) Pool.Steps(STEPS);
						else Lib.Steps(STEPS);
						(Pooled ? Ours : Theirs)[Id][Round] = BenchThreadNs() - Start;
					}
				Sync.arrive_and_wait();
			};
			std::vector<std::thread> Workers;
			for (INT i = 1; i < Threads; ++i) Workers.emplace_back(Worker, i);
			Worker(0);
			for (std::thread& T : Workers) T.join();
		}
		std::vector<double> P(ROUNDS), R(ROUNDS);
		for (INT Round = 0; Round < ROUNDS; ++Round)
			for (INT Id = 0; Id < Threads; ++Id)
			{
				P[Round] += Ours[Id][Round] / (double(STEPS) * Threads);
				R[Round] += Theirs[Id][Round] / (double(STEPS) * Threads);
			}
		const FPairedResult Result = SummarisePairs(P, R);
		char Work[64];
		std::snprintf(Work, sizeof(Work), "AllocChurn/%d/threads:%d", LiveBlocks, Threads);
		RecordPaired(Work, Result);
		State.counters["ratio"] = Result.Ratio;
	}
	BENCHMARK(PairedChurn)->Name("AllocChurnPaired")->ArgsProduct({ { 4096, 65536 }, { 1, 4 } })->Iterations(1)->Unit(benchmark::kMillisecond);

	// One side of a plain pair: Steps(Count) runs Count steps of its work.
	// Both sides in turn, round by round, in thread CPU time; the median of
	// the per-round ratios goes to the table printed last.
	template <class FOurs, class FTheirs>
	void PairedSteps(benchmark::State& State, const char* Work, INT StepsPerRound, double UnitsPerStep, FOurs& Ours, FTheirs& Theirs)
	{
		enum { ROUNDS = 21 };
		Ours.Steps(StepsPerRound);
		Theirs.Steps(StepsPerRound);
		FPairedResult Result;
		for (auto _ : State)
			Result = RunPairedRounds(ROUNDS, StepsPerRound * UnitsPerStep, [&] { Ours.Steps(StepsPerRound); },
				[&] { Theirs.Steps(StepsPerRound); });
		RecordPaired(Work, Result);
		State.counters["ratio"] = Result.Ratio;
	}

	// 1000 blocks of mixed sizes allocated, written, then freed in the same
	// order; a figure per block.
	template <class A> struct FBurst
	{
		const FSequence Seq{ 7654321u };
		std::vector<void*> Blocks = std::vector<void*>(1000);
		void Steps(INT Count)
		{
			for (INT n = 0; n < Count; ++n)
			{
				for (INT i = 0; i < 1000; ++i) Blocks[i] = FChurn<A>::Touch(A::Malloc(Seq.Size[i]), Seq.Size[i]);
				benchmark::DoNotOptimize(Blocks.data());
				for (INT i = 0; i < 1000; ++i) A::Free(Blocks[i]);
			}
		}
	};
	void PairedBurst(benchmark::State& State)
	{
		FBurst<FPooled> Ours;
		FBurst<FCLib> Theirs;
		PairedSteps(State, "AllocBurst", 40, 1000, Ours, Theirs);
	}
	BENCHMARK(PairedBurst)->Name("AllocBurstPaired")->Iterations(1)->Unit(benchmark::kMillisecond);

	// The only block of its class, allocated, written and freed again and again.
	template <class A, SIZE_T Bytes> struct FLone
	{
		void Steps(INT Count)
		{
			for (INT n = 0; n < Count; ++n)
			{
				void* P = FChurn<A>::Touch(A::Malloc(Bytes), Bytes);
				benchmark::DoNotOptimize(P);
				A::Free(P);
			}
		}
	};
	template <SIZE_T Bytes> void PairedLone(benchmark::State& State)
	{
		FLone<FPooled, Bytes> Ours;
		FLone<FCLib, Bytes> Theirs;
		PairedSteps(State, Bytes == 2000 ? "AllocLone2000" : "AllocLone100K", 20000, 1, Ours, Theirs);
	}
	BENCHMARK_TEMPLATE(PairedLone, 2000)->Name("AllocLone2000Paired")->Iterations(1)->Unit(benchmark::kMillisecond);
	BENCHMARK_TEMPLATE(PairedLone, 100000)->Name("AllocLone100KPaired")->Iterations(1)->Unit(benchmark::kMillisecond);
}
