#include "platform/win32/Win32Layer.h"

#include <sys/mman.h>
#include <unistd.h>
#if !defined(MADV_POPULATE_WRITE)
#define MADV_POPULATE_WRITE 23
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace plat
{
	size_t PageSize()
	{
		const long P = sysconf(_SC_PAGESIZE);
		return P > 0 ? static_cast<size_t>(P) : 4096;
	}

	uint64_t PhysicalMemory()
	{
		const long Pages = sysconf(_SC_PHYS_PAGES);
		return Pages > 0 ? static_cast<uint64_t>(Pages) * PageSize() : 0;
	}

	namespace
	{
		// Read-write memory starting on an Align boundary: more is mapped and
		// trimmed on both sides. Null for a size that wraps, or when refused.
		void* MapAligned(size_t Bytes, size_t Align)
		{
			const size_t Rounded = (Bytes + PageSize() - 1) & ~(PageSize() - 1);
			if (Rounded < Bytes || Rounded + Align < Rounded) return nullptr;
			void* Raw = mmap(nullptr, Rounded + Align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
			if (Raw == MAP_FAILED) return nullptr;
			const uintptr_t Start = reinterpret_cast<uintptr_t>(Raw);
			const uintptr_t Aligned = (Start + Align - 1) & ~(Align - 1);
			if (Aligned > Start) munmap(Raw, Aligned - Start);
			const uintptr_t End = Aligned + Rounded;
			const uintptr_t RawEnd = Start + Rounded + Align;
			if (RawEnd > End) munmap(reinterpret_cast<void*>(End), RawEnd - End);
			return reinterpret_cast<void*>(Aligned);
		}
	}

	void* VirtualAlloc64K(size_t Bytes)
	{
		return MapAligned(Bytes, 65536);
	}

	size_t LargePageSize() { return size_t(2) << 20; }

	void* VirtualAllocLargePages(size_t Bytes)
	{
		void* Mem = MapAligned(Bytes, LargePageSize());
		// A system without transparent large pages refuses, which leaves small ones.
		if (Mem) madvise(Mem, Bytes, MADV_HUGEPAGE);
		return Mem;
	}

	void VirtualFree64K(void* Ptr, size_t Bytes)
	{
		if (!Ptr) return;
		const size_t Rounded = (Bytes + PageSize() - 1) & ~(PageSize() - 1);
		munmap(Ptr, Rounded);
	}

	void PrefaultMemory(void* Ptr, size_t Bytes)
	{
		// A kernel before 5.14 refuses the request, which leaves the faults to the writes.
		if (Ptr && Bytes) madvise(Ptr, Bytes, MADV_POPULATE_WRITE);
	}

	bool Cpuid(uint32_t Leaf, CpuidResult& Out)
	{
#if defined(__x86_64__) || defined(__i386__)
		unsigned A, B, C, D;
		if (!__get_cpuid(Leaf, &A, &B, &C, &D)) return false;
		Out = CpuidResult{ A, B, C, D };
		return true;
#else
		(void)Leaf;
		Out = CpuidResult{ 0, 0, 0, 0 };
		return false;
#endif
	}
}
