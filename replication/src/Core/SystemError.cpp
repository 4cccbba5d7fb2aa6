// Per-thread last error and the text of a code.
#include "replication/Core/SystemError.h"

#include "replication/Core/Result.h"
#include "replication/Core/TextFormat.h"
#include "replication/Core/ThreadLocal.h"
#include "Platform/PlatformShim.h"

namespace Replication {

namespace {
ThreadLocal<uint32>& LastCode() {
    static ThreadLocal<uint32>* variable = new ThreadLocal<uint32>(0);   // lives to the end
    return *variable;
}
ThreadLocal<uint32>& LastExtra() {
    static ThreadLocal<uint32>* variable = new ThreadLocal<uint32>(0);
    return *variable;
}
const WChar kUnknown[] = u"Unknown error code";
}  // namespace

void SystemError::SignalError(const WChar*, int, uint32 code, uint32 extra) {
    LastCode().Set(code);
    LastExtra().Set(extra);
}

void SystemError::ClearLastError() {
    LastCode().Set(0);
    LastExtra().Set(0);
}

uint32 SystemError::GetLastError() { return LastCode().Get(); }
uint32 SystemError::GetLastErrorExtra() { return LastExtra().Get(); }

void SystemError::GetErrorMessage(uint32 code, WChar* buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) return;
    const uint32 facility = ResultCode::Facility(code);
    if (ResultCode::HasLayerText(code)) {
        if (facility == 0x10) {
            if (code == ResultCode::FacadeNotInitialized)
                CopyText(buffer, capacity, u"The facade is not initialized");
            return;
        }
        // A code may come from the wire: look its number up only within the
        // table's bounds.
        const ErrorMessageTable* table = ErrorMessageTable::GetRegistered(facility);
        const WChar* text = table ? table->GetText(ResultCode::Number(code)) : nullptr;
        CopyText(buffer, capacity, text ? text : kUnknown);
        return;
    }
    char system[256];
    if (Shim::SystemMessageText(code, system, sizeof(system))) {
        std::size_t i = 0;
        for (; i + 1 < capacity && system[i]; ++i) buffer[i] = WideChar(system[i]);
        buffer[i] = 0;
        return;
    }
    CopyText(buffer, capacity, kUnknown);
}

}  // namespace Replication
