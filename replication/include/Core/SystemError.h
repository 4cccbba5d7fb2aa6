// Per-thread last error of the layer and the text of result codes.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {

class SystemError {
public:
    static void SignalError(const WChar* source, int line, uint32 code, uint32 extra);
    static void ClearLastError();
    static uint32 GetLastError();
    static uint32 GetLastErrorExtra();
    // Writes the text of a code, at most capacity - 1 characters and a zero.
    static void GetErrorMessage(uint32 code, WChar* buffer, std::size_t capacity);
};

#define REPL_SIGNAL(code) ::Replication::SystemError::SignalError(REPL_SOURCE_FILE, __LINE__, (code), 0)

}  // namespace Replication
