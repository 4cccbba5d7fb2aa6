#include "replication/Replica/MethodIDGenerator.h"

#include "replication/Core/CriticalSection.h"
#include "replication/Core/Log.h"
#include "replication/Core/Result.h"
#include "replication/Core/SystemError.h"

#include <map>
#include <string>

namespace Replication {

namespace {
struct MethodTable {
    MutexPrimitive lock;
    std::map<std::u16string, uint16> ids;
    uint16 next = 1;
};
MethodTable& MethodIDTable() {
    static MethodTable table;
    return table;
}
std::u16string Key(const WChar* name) { return name ? std::u16string(name) : std::u16string(); }
}  // namespace

uint16 MethodIDGenerator::GenerateID(const WChar* name) {
    MethodTable& t = MethodIDTable();
    ScopedLock guard(t.lock);
    auto [it, added] = t.ids.emplace(Key(name), t.next);
    if (added) t.next = static_cast<uint16>(t.next + 1);
    return it->second;
}

uint16 MethodIDGenerator::GetID(const WChar* name) {
    MethodTable& t = MethodIDTable();
    {
        ScopedLock guard(t.lock);
        auto it = t.ids.find(Key(name));
        if (it != t.ids.end()) return it->second;
    }
    Log::GetEventLog().PrintIfLevel(4, u"MethodIDGenerator::GetID - Method %s is incorrectly defined", name ? name : u"");
    REPL_SIGNAL(ROCodes::MethodIncorrectlyDefined);
    return 0;
}

void MethodIDGenerator::Reset() {
    MethodTable& t = MethodIDTable();
    ScopedLock guard(t.lock);
    t.ids.clear();
    t.next = 1;
}

}  // namespace Replication
