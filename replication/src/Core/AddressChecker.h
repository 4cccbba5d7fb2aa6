// The address checker's view of blocks the layer keeps for reuse instead of
// giving them back to the heap: marked unusable while kept, so a use after
// the free is still reported; nothing at all in builds without the checker.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define REPL_ADDRESS_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define REPL_ADDRESS_CHECKER 1
#endif
#endif

#if defined(REPL_ADDRESS_CHECKER)
#include <sanitizer/asan_interface.h>
#endif

namespace Replication::AddressChecker {

inline constexpr bool Present =
#if defined(REPL_ADDRESS_CHECKER)
    true;
#else
    false;
#endif

inline void MarkUnusable(const void* at, std::size_t bytes) {
#if defined(REPL_ADDRESS_CHECKER)
    __asan_poison_memory_region(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

inline void MarkUsable(const void* at, std::size_t bytes) {
#if defined(REPL_ADDRESS_CHECKER)
    __asan_unpoison_memory_region(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

// Whether any of the bytes is marked unusable (always false without the checker).
inline bool AnyUnusable(const void* at, std::size_t bytes) {
#if defined(REPL_ADDRESS_CHECKER)
    return __asan_region_is_poisoned(const_cast<void*>(at), bytes) != nullptr;
#else
    (void)at;
    (void)bytes;
    return false;
#endif
}

}  // namespace Replication::AddressChecker
