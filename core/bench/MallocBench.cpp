// The pooled allocator against mimalloc's and the C library's on the same
// sequences of requests, every block written where a caller would: churn of
// mixed small blocks among 4,096 and 65,536 live ones on one and four
// threads, bursts allocated then freed, and a lone block allocated and freed
// again and again. Every pair runs its two sides interleaved round by round
// and prints the median of the per-round ratios last.
//
// mimalloc is linked to this benchmark alone and called by its own names;
// the process's malloc stays the C library's (the build puts the C library
// first among the shared libraries), so the C library's rows are its own.
#include "core/Base/Malloc.h"
#include "BenchPairs.h"

#include <benchmark/benchmark.h>
#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>
#if defined(GH_BENCH_MIMALLOC)
#include <mimalloc.h>
#endif

namespace
{
	FBenchTarget ChurnTarget("AllocChurn", 1.2);
	FBenchTarget BurstTarget("AllocBurst", 0);
	FBenchTarget LoneTarget("AllocLone2000", 2.0);
	FBenchTarget LoneLargeTarget("AllocLone100K", 2.0);
	FBenchTarget ChurnMiTarget("AllocChurnMimalloc", 1.0);
	FBenchTarget BurstMiTarget("AllocBurstMimalloc", 1.0);
	FBenchTarget LoneMiTarget("AllocLone2000Mimalloc", 1.0);
	FBenchTarget LoneLargeMiTarget("AllocLone100KMimalloc", 1.0);

	// The pooled side goes through the interface, as the engine's callers do
	// (a global pointer and a virtual call); the references are called as
	// their own callers call them.
	FMalloc* MakePooled()
	{
		FMallocWindows* W = new FMallocWindows();
		W->Init();
		return W;
	}
	FMalloc* const GPooled = MakePooled();

	struct FCLib
	{
		static constexpr const char* Name = "";
		static void* Malloc(SIZE_T Size) { return std::malloc(Size); }
		static void Free(void* Ptr) { std::free(Ptr); }
	};
	struct FPooled
	{
		static void* Malloc(SIZE_T Size) { return GPooled->Malloc(Size, TEXT("bench")); }
		static void Free(void* Ptr) { GPooled->Free(Ptr); }
	};
#if defined(GH_BENCH_MIMALLOC)
	struct FMimalloc
	{
		static constexpr const char* Name = "Mimalloc";
		static void* Malloc(SIZE_T Size) { return mi_malloc(Size); }
		static void Free(void* Ptr) { mi_free(Ptr); }
	};
#endif

	// A reference side must be the allocator its rows name: mimalloc's blocks
	// lie in the calling thread's mimalloc heap, the C library's do not (were the process's malloc
	// mimalloc's, the C library's rows would measure mimalloc twice). False,
	// with the run marked as failed, when this one is not.
	template <class FRef> bool ReferenceIsItself(benchmark::State& State)
	{
		bool Ok = true;
		const char* Why = "";
#if defined(GH_BENCH_MIMALLOC)
		void* Block = FRef::Malloc(64);
		std::memset(Block, 0, 64);
		const bool InMimalloc = mi_heap_check_owned(mi_heap_get_default(), Block);
		FRef::Free(Block);
		if constexpr (std::is_same_v<FRef, FMimalloc>)
		{
			Ok = InMimalloc;
			Why = "the mimalloc side's blocks are not mimalloc's";
		}
		else
		{
			Ok = !InMimalloc;
			Why = "the C library side's blocks are mimalloc's: the process's malloc was replaced";
		}
#endif
		if (!Ok)
		{
			State.SkipWithError(Why);
		}
		return Ok;
	}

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

	// Rounds of churn on Threads threads, the pooled allocator and the
	// reference in turn (each thread with its own live blocks for both); a
	// round's time is the sum of the threads' CPU times.
	template <class FRef> void PairedChurn(benchmark::State& State)
	{
		if (!ReferenceIsItself<FRef>(State)) return;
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
				FChurn<FRef> Lib(Seq, LiveBlocks);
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
		std::snprintf(Work, sizeof(Work), "AllocChurn%s/%d/threads:%d", FRef::Name, LiveBlocks, Threads);
		RecordPaired(Work, Result);
		State.counters["ratio"] = Result.Ratio;
	}
	// mimalloc's pairs run first, on a pooled allocator as fresh as mimalloc
	// is: after the C library's pairs the pooled one would carry their blocks'
	// history into pairs whose other side has none.
#if defined(GH_BENCH_MIMALLOC)
	BENCHMARK_TEMPLATE(PairedChurn, FMimalloc)->Name("AllocChurnMimallocPaired")->ArgsProduct({ { 4096, 65536 }, { 1, 4 } })->Iterations(1)->Unit(benchmark::kMillisecond);
#endif
	BENCHMARK_TEMPLATE(PairedChurn, FCLib)->Name("AllocChurnPaired")->ArgsProduct({ { 4096, 65536 }, { 1, 4 } })->Iterations(1)->Unit(benchmark::kMillisecond);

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
	template <class FRef> void PairedBurst(benchmark::State& State)
	{
		if (!ReferenceIsItself<FRef>(State)) return;
		FBurst<FPooled> Ours;
		FBurst<FRef> Theirs;
		PairedSteps(State, (std::string("AllocBurst") + FRef::Name).c_str(), 40, 1000, Ours, Theirs);
	}
	BENCHMARK_TEMPLATE(PairedBurst, FCLib)->Name("AllocBurstPaired")->Iterations(1)->Unit(benchmark::kMillisecond);
#if defined(GH_BENCH_MIMALLOC)
	BENCHMARK_TEMPLATE(PairedBurst, FMimalloc)->Name("AllocBurstMimallocPaired")->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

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
	template <class FRef, SIZE_T Bytes> void PairedLone(benchmark::State& State)
	{
		if (!ReferenceIsItself<FRef>(State)) return;
		FLone<FPooled, Bytes> Ours;
		FLone<FRef, Bytes> Theirs;
		PairedSteps(State, (std::string(Bytes == 2000 ? "AllocLone2000" : "AllocLone100K") + FRef::Name).c_str(), 20000, 1, Ours, Theirs);
	}
	BENCHMARK_TEMPLATE(PairedLone, FCLib, 2000)->Name("AllocLone2000Paired")->Iterations(1)->Unit(benchmark::kMillisecond);
	BENCHMARK_TEMPLATE(PairedLone, FCLib, 100000)->Name("AllocLone100KPaired")->Iterations(1)->Unit(benchmark::kMillisecond);
#if defined(GH_BENCH_MIMALLOC)
	BENCHMARK_TEMPLATE(PairedLone, FMimalloc, 2000)->Name("AllocLone2000MimallocPaired")->Iterations(1)->Unit(benchmark::kMillisecond);
	BENCHMARK_TEMPLATE(PairedLone, FMimalloc, 100000)->Name("AllocLone100KMimallocPaired")->Iterations(1)->Unit(benchmark::kMillisecond);
#endif
}
