#pragma once
// Every block the UI library allocates goes through these two, so the host's
// allocator sees (and tags) the library's memory.
#include <cstddef>
#include <new>

namespace tarsk {

// size bytes with the wide allocation tag (the library's name when none); null when out of memory.
void* Malloc(std::size_t size, const char16_t* tag = nullptr);
void Free(void* block);

} // namespace tarsk

// Library classes that are not pooled take their memory from tarsk::Malloc;
// a failed allocation yields a null new-expression instead of an exception.
#define TARSK_ALLOCATED                                                                            \
	static void* operator new(std::size_t size) noexcept { return ::tarsk::Malloc(size); }         \
	static void operator delete(void* block) noexcept { ::tarsk::Free(block); }
