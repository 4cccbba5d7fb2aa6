// What the game's online client object's files share about the service's
// answers: the success mark of a reply, and names compared as the service
// compares them.
#pragma once

#include <cstdint>
#include <strings.h>

inline constexpr uint32_t KVReplySuccess = '&';

inline bool KVSameName(const char* A, const char* B) { return A && B && strcasecmp(A, B) == 0; }
