// Diagnostics of the kit: the performance monitor stream of timer marks, the
// memory statistics of the simulation's allocations and the message output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct KitTimerMark
{
	const char* Label; // "Tt..." opens a named timer, "Et" closes the innermost one
	uint32_t Ticks;    // low 32 bits of the time-stamp counter
};

class KitMonitorStream
{
public:
	explicit KitMonitorStream(size_t InCapacity) : Capacity(InCapacity) {}
	// Appends only while the stream has room.
	void Mark(const char* Label);
	const std::vector<KitTimerMark>& GetMarks() const { return Marks; }
	void Reset() { Marks.clear(); }
	size_t GetCapacity() const { return Capacity; }

private:
	size_t Capacity;
	std::vector<KitTimerMark> Marks;
};

// The process's monitor stream.
KitMonitorStream& KitPerformanceMonitor();

// Counters: 0 bytes in use by the simulation, 1 peak of that, 2 bytes held by
// the kit's own object model, 3 live allocations.
struct KitMemoryStatistics
{
	uint64_t Counters[4] = {};
};
KitMemoryStatistics KitGetMemoryStatistics();
// Counts model bytes (shapes' arrays) as they are taken and given back.
void KitCountModelBytes(int64_t Delta);
// Installs the counting allocator before the simulation allocates anything.
void KitInstallAllocator();
// The program's aligned allocation hooks beneath the counting: blocks taken after
// this come from them (and go back to them); null hooks return to the C heap.
typedef void* (*KitAlignedAlloc)(size_t Size, int Alignment);
typedef void (*KitAlignedFree)(void* Block);
void KitSetAlignedAllocator(KitAlignedAlloc Alloc, KitAlignedFree Free);

typedef void (*KitMessageOutput)(const char* Text);
// Null restores the default (standard error).
void KitSetMessageOutput(KitMessageOutput Output);
void KitMessage(const char* Text);
