// The pooled allocator against the C library's on the same sequences of
// requests: churn of mixed small blocks, bursts allocated then freed, a lone
// block allocated and freed again and again, and churn on three threads.
#include "core/Base/Malloc.h"
#include "BenchPairs.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

namespace
{
	FBenchTarget ChurnTarget("AllocChurn", 1.2);
	FBenchTarget BurstTarget("AllocBurst", 0);
	FBenchTarget LoneTarget("AllocLone2000", 2.0);
	FBenchTarget LoneLargeTarget("AllocLone100K", 2.0);
	FBenchTarget ThreadsTarget("AllocThreads", 2.0);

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

	enum { SLOTS = 1024, SEQUENCE = 1 << 16 };

	// A fixed sequence of (slot, size) pairs with sizes of 16 to 1024 bytes.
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
				Slot[i] = static_cast<_WORD>((Seed >> 8) % SLOTS);
				Seed = Seed * 1664525u + 1013904223u;
				Size[i] = static_cast<_WORD>(16 + (Seed >> 8) % 1009);
			}
		}
	};

	// Each step frees one live block and allocates another in its place.
	template <class A> void Churn(benchmark::State& State)
	{
		const FSequence Seq(1234567u + static_cast<DWORD>(State.thread_index()));
		std::vector<void*> Live(SLOTS);
		for (INT i = 0; i < SLOTS; ++i) Live[i] = A::Malloc(16 + i % 1009);
		INT i = 0;
		for (auto _ : State)
		{
			void*& Slot = Live[Seq.Slot[i]];
			A::Free(Slot);
			Slot = A::Malloc(Seq.Size[i]);
			benchmark::DoNotOptimize(Slot);
			i = (i + 1) & (SEQUENCE - 1);
		}
		for (void* P : Live) A::Free(P);
		State.SetItemsProcessed(State.iterations());
	}
	BENCHMARK_TEMPLATE(Churn, FPooled)->Name("AllocChurn/project");
	BENCHMARK_TEMPLATE(Churn, FCLib)->Name("AllocChurn/reference");
	BENCHMARK_TEMPLATE(Churn, FPooled)->Name("AllocThreads/project")->Threads(3)->UseRealTime();
	BENCHMARK_TEMPLATE(Churn, FCLib)->Name("AllocThreads/reference")->Threads(3)->UseRealTime();

	// 1000 blocks of mixed sizes allocated, then freed in the same order.
	template <class A> void Burst(benchmark::State& State)
	{
		const FSequence Seq(7654321u);
		std::vector<void*> Blocks(1000);
		for (auto _ : State)
		{
			for (INT i = 0; i < 1000; ++i) Blocks[i] = A::Malloc(Seq.Size[i]);
			benchmark::DoNotOptimize(Blocks.data());
			for (INT i = 0; i < 1000; ++i) A::Free(Blocks[i]);
		}
		State.SetItemsProcessed(State.iterations() * 1000);
	}
	BENCHMARK_TEMPLATE(Burst, FPooled)->Name("AllocBurst/project");
	BENCHMARK_TEMPLATE(Burst, FCLib)->Name("AllocBurst/reference");

	// The only block of its class, allocated and freed again and again.
	template <class A, SIZE_T Bytes> void Lone(benchmark::State& State)
	{
		for (auto _ : State)
		{
			void* P = A::Malloc(Bytes);
			benchmark::DoNotOptimize(P);
			A::Free(P);
		}
	}
	BENCHMARK_TEMPLATE(Lone, FPooled, 2000)->Name("AllocLone2000/project");
	BENCHMARK_TEMPLATE(Lone, FCLib, 2000)->Name("AllocLone2000/reference");
	BENCHMARK_TEMPLATE(Lone, FPooled, 100000)->Name("AllocLone100K/project");
	BENCHMARK_TEMPLATE(Lone, FCLib, 100000)->Name("AllocLone100K/reference");
}
