// Allocation hooks of the online client library. The library never calls the
// heap itself: every object, container node, byte block and text goes through
// ExtAlloc_Malloc / ExtAlloc_Realloc / ExtAlloc_Free, which forward to a
// replaceable allocator table (the host program installs its own allocator).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <string>
#include <vector>

// The allocator the hooks forward to. The tag names the caller for the host's
// allocation statistics.
struct clAllocatorTable
{
	void* (*Malloc)(size_t Size, const char* Tag);
	void* (*Realloc)(void* Block, size_t Size, const char* Tag);
	void (*Free)(void* Block);
};

// Installs an allocator table (null restores the default one, which uses the C
// library's malloc/realloc/free). Install before any library object exists:
// blocks must be freed by the allocator that made them.
void ExtAlloc_SetAllocator(const clAllocatorTable* Table);
const clAllocatorTable* ExtAlloc_GetAllocator();

void* ExtAlloc_Malloc(size_t Size);
void* ExtAlloc_Realloc(void* Block, size_t Size);
void ExtAlloc_Free(void* Block);

#define EXTALLOC_MALLOC_TAG "[KIVANET] -> ExtAlloc_Malloc()"
#define EXTALLOC_REALLOC_TAG "[KIVANET] -> ExtAlloc_Realloc()"

namespace ExtAlloc
{
// Base of every library class (always as a virtual base): creating or deleting
// a library object goes through the hooks.
class OverrideAllocOperators
{
public:
	static void* operator new(size_t Size);
	static void* operator new[](size_t Size);
	static void operator delete(void* Block) noexcept;
	static void operator delete[](void* Block) noexcept;
	static void* operator new(size_t, void* Where) noexcept { return Where; }
	static void operator delete(void*, void*) noexcept {}
};

// Storage of the library's standard containers.
template <class T>
class Allocator
{
public:
	using value_type = T;
	Allocator() noexcept = default;
	template <class U>
	Allocator(const Allocator<U>&) noexcept {}
	T* allocate(size_t Count);
	void deallocate(T* Block, size_t) noexcept { ExtAlloc_Free(Block); }
	template <class U>
	bool operator==(const Allocator<U>&) const noexcept { return true; }
	template <class U>
	bool operator!=(const Allocator<U>&) const noexcept { return false; }
};

// Out of memory inside a container is fatal, as it is for the engine's own
// allocator; the library lets no exception cross its boundary.
[[noreturn]] void OutOfMemory();

template <class T>
T* Allocator<T>::allocate(size_t Count)
{
	if (Count > SIZE_MAX / sizeof(T))
		OutOfMemory();
	void* Block = ExtAlloc_Malloc(Count * sizeof(T));
	if (!Block)
		OutOfMemory();
	return static_cast<T*>(Block);
}

template <class T>
using list = std::list<T, Allocator<T>>;
template <class T>
using vector = std::vector<T, Allocator<T>>;
template <class T>
using deque = std::deque<T, Allocator<T>>;
template <class K, class V, class Less = std::less<K>>
using map = std::map<K, V, Less, Allocator<std::pair<const K, V>>>;
using string = std::basic_string<char, std::char_traits<char>, Allocator<char>>;
} // namespace ExtAlloc

// Base of the library classes that are deleted through a base pointer.
class clExtalloc_Override_Baseclass : public virtual ExtAlloc::OverrideAllocOperators
{
public:
	virtual ~clExtalloc_Override_Baseclass() = default;
};
