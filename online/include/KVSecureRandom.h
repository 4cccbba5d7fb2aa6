// The system's secure random source, for keys, nonces and connection ids.
#pragma once

#include <cstdint>

// Fills the buffer; false (buffer zeroed) when the source is unavailable.
bool KVSecureRandom(void* Buffer, uint32_t Length);
