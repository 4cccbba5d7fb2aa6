/*
 * Counts the memory Bullet takes, records timing marks and passes on text messages. Once
 * KitInstallAllocator has run, Bullet's blocks go through CountingAlloc and CountingFree, which
 * keep shared atomic counters that KitGetMemoryStatistics reads.
 */
#include "platform/physicskit/KitDiagnostics.h"

#include <LinearMath/btAlignedAllocator.h>

#include <atomic>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#else
#include <chrono>
#endif

namespace
{
	std::atomic<uint64_t> GBytesInUse{0}, GPeakBytes{0}, GModelBytes{0}, GLiveBlocks{0};

	// Each block carries its size in front, so freeing can count it back, and
	// the free that matches the allocator that took it.
	constexpr size_t BlockHeaderSize = 16;

	static_assert(sizeof(size_t) + sizeof(KitAlignedFree) <= BlockHeaderSize, "the header holds the size and the free");

	std::atomic<KitAlignedAlloc> GAlignedAlloc{nullptr};
	std::atomic<KitAlignedFree> GAlignedFree{nullptr};

	void* CountingAlloc(size_t Size)
	{
		// Adding the header to a size this large would wrap round to a tiny allocation.
		if (Size > SIZE_MAX - BlockHeaderSize) return nullptr;
		KitAlignedAlloc Hook = GAlignedAlloc.load();
		KitAlignedFree HookFree = GAlignedFree.load();
		const bool Hooked = Hook && HookFree;
		unsigned char* Raw = static_cast<unsigned char*>(Hooked ? Hook(Size + BlockHeaderSize, 16) : std::malloc(Size + BlockHeaderSize));
		if (!Raw) return nullptr;
		*reinterpret_cast<size_t*>(Raw) = Size;
		*reinterpret_cast<KitAlignedFree*>(Raw + sizeof(size_t)) = Hooked ? HookFree : nullptr;
		const uint64_t Now = GBytesInUse.fetch_add(Size) + Size;
		uint64_t Peak = GPeakBytes.load();
		// A failed exchange reloads Peak. If Now is 300 and another thread has stored 350, the
		// loop ends and keeps 350.
		while (Now > Peak && !GPeakBytes.compare_exchange_weak(Peak, Now)) {}
		++GLiveBlocks;
		return Raw + BlockHeaderSize;
	}

	void CountingFree(void* Block)
	{
		if (!Block) return;
		unsigned char* Raw = static_cast<unsigned char*>(Block) - BlockHeaderSize;
		// Only the requested size is counted, not the header.
		GBytesInUse -= *reinterpret_cast<size_t*>(Raw);
		--GLiveBlocks;
		if (KitAlignedFree HookFree = *reinterpret_cast<KitAlignedFree*>(Raw + sizeof(size_t))) HookFree(Raw);
		else std::free(Raw);
	}

	void DefaultOutput(const char* Text) { std::fprintf(stderr, "%s\n", Text); }
	std::atomic<KitMessageOutput> GOutput{&DefaultOutput};

	// Only the low 32 bits are kept, so the count wraps; unsigned subtraction still works across
	// one wrap: from 4294967290 to 4 is 10 ticks.
	uint32_t ReadTicks()
	{
#if defined(__x86_64__) || defined(__i386__)
		return uint32_t(__rdtsc());
#else
		return uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
	}
}

void KitMonitorStream::Mark(const char* Label)
{
	// Marks past the capacity are dropped.
	if (Marks.size() < Capacity) Marks.push_back({Label, ReadTicks()});
}

KitMonitorStream& KitPerformanceMonitor()
{
	static KitMonitorStream Stream(1 << 16);
	return Stream;
}

// Must run before Bullet allocates anything: CountingFree would look for a header on a block that
// has none.
void KitInstallAllocator()
{
	static std::once_flag Once;
	std::call_once(Once, [] { btAlignedAllocSetCustom(&CountingAlloc, &CountingFree); });
}

void KitSetAlignedAllocator(KitAlignedAlloc Alloc, KitAlignedFree Free)
{
	// Half a pair counts as none, which brings back malloc and free for new blocks.
	GAlignedAlloc = Alloc && Free ? Alloc : nullptr;
	GAlignedFree = Alloc && Free ? Free : nullptr;
}

KitMemoryStatistics KitGetMemoryStatistics()
{
	KitMemoryStatistics S;
	// Each counter is loaded on its own, so other threads may change one between two reads.
	S.Counters[0] = GBytesInUse.load();
	S.Counters[1] = GPeakBytes.load();
	S.Counters[2] = GModelBytes.load();
	S.Counters[3] = GLiveBlocks.load();
	return S;
}

void KitCountModelBytes(int64_t Delta)
{
	// A negative delta wraps to a huge unsigned number, and adding it subtracts: 100 with -40
	// gives 60.
	GModelBytes += uint64_t(Delta);
}

void KitSetMessageOutput(KitMessageOutput Output)
{
	// Null restores the default, so KitMessage can call the output without a check.
	GOutput = Output ? Output : &DefaultOutput;
}

void KitMessage(const char* Text)
{
	GOutput.load()(Text);
}
