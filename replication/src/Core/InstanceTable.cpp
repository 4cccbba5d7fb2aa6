/*
 * Keeps a context of object slots for each instance of the layer, and beside it two linked lists:
 * variables that are set up per instance, and module initialisers. An InstanceSlotEntry puts
 * itself into a slot when constructed and takes itself out when destroyed; GetObject finds it
 * through the current context. Create must size the table before CreateInstance can succeed, while
 * instance 0 needs no table. The instance lock guards the table and the slots.
 */
#include "replication/Core/InstanceTable.h"

#include "replication/Core/Result.h"
#include "replication/Core/SystemError.h"

#include <atomic>
#include <new>

namespace Replication {

namespace {
// Made once and never destroyed, so static objects that unregister while the process exits still
// find it.
InstanceContext& DefaultContext() {
    static InstanceContext* context = new (MemoryManager::Allocate(sizeof(InstanceContext))) InstanceContext();
    return *context;
}
InstanceContext** g_contexts = nullptr;   // entry 0 stands for the default context
uint32 g_contextCount = 0;
// One selection for the whole process, not one per thread: a change of context applies to all
// threads.
std::atomic<uint32> g_current{0};

PseudoGlobalVariableBase* g_firstVariable = nullptr;
uint32 g_variableCount = 0;
uint32 g_instanceCount = 1;

ModuleInitializer* g_firstInitializer = nullptr;
uint32 g_nextClassNumber = 2;
uint32 g_boundaryClassNumber = 0;
}  // namespace

// ---- contexts ------------------------------------------------------------------

InstanceContext::InstanceContext() : m_valid(true) {
    for (auto& s : m_slots) s = nullptr;
}

InstanceSlotEntry* InstanceContext::GetSlot(uint32 index) const {
    if (index >= InstanceSlot::Count) {
        REPL_SIGNAL(ResultCode::IndexOutOfBound);
        return InvalidSlotEntry();
    }
    return m_slots[index];
}

bool InstanceContext::SetSlot(InstanceSlotEntry* entry, uint32 index) {
    if (index >= InstanceSlot::Count) {
        REPL_SIGNAL(ResultCode::IndexOutOfBound);
        return false;
    }
    // A taken slot is refused, not overwritten, even for the entry that holds it already; it has
    // to be cleared first.
    if (m_slots[index]) {
        REPL_SIGNAL(ResultCode::MultipleInstances);
        return false;
    }
    m_slots[index] = entry;
    return true;
}

bool InstanceContext::ClearSlot(uint32 index) {
    if (index >= InstanceSlot::Count) {
        REPL_SIGNAL(ResultCode::IndexOutOfBound);
        return false;
    }
    m_slots[index] = nullptr;
    return true;
}

// ---- slot entries ----------------------------------------------------------------

InstanceSlotEntry::InstanceSlotEntry(uint32 slot, uint32 instance)
    : m_instance(0), m_slot(0), m_object(nullptr), m_registered(false) {
    ScopedLock guard(InstanceTable::GetInstanceLock());
    // Register takes the same lock again, which a recursive lock allows. Slot and instance are
    // remembered only on success, so the destructor of a refused entry does not try to clear a
    // slot.
    if (InstanceTable::Register(this, slot, instance)) {
        m_instance = instance;
        m_slot = slot;
        m_registered = true;
    }
}

InstanceSlotEntry::~InstanceSlotEntry() {
    ScopedLock guard(InstanceTable::GetInstanceLock());
    if (m_registered) InstanceTable::Unregister(this, m_slot, m_instance);
}

void InstanceSlotEntry::SetObject(void* object) {
    ScopedLock guard(InstanceTable::GetInstanceLock());
    m_object = object;
}

// ---- the table -------------------------------------------------------------------

MutexPrimitive& InstanceTable::GetInstanceLock() {
    static MutexPrimitive* lock = new (MemoryManager::Allocate(sizeof(MutexPrimitive))) MutexPrimitive();
    return *lock;
}

void InstanceTable::Create(uint32 count) {
    ScopedLock guard(GetInstanceLock());
    // An existing table keeps its size until Destroy; a second call changes nothing.
    if (g_contexts || count == 0) return;
    g_contexts = static_cast<InstanceContext**>(MemoryManager::Allocate(sizeof(InstanceContext*) * count));
    if (!g_contexts) return;
    for (uint32 i = 0; i < count; ++i) g_contexts[i] = nullptr;
    g_contextCount = count;
}

void InstanceTable::Destroy() {
    ScopedLock guard(GetInstanceLock());
    MemoryManager::Free(g_contexts);
    g_contexts = nullptr;
    g_contextCount = 0;
}

uint16 InstanceTable::CreateInstance() {
    ScopedLock guard(GetInstanceLock());
    if (!g_contexts || g_contextCount <= 1) return NoInstance;
    // Takes the lowest free index from 1 up. After Create(4) there is room for instances 1 to 3,
    // and with those in use the next call returns NoInstance. Stopping below NoInstance keeps a
    // real index from being taken for the failure value.
    for (uint32 i = 1; i < g_contextCount && i < NoInstance; ++i) {
        if (g_contexts[i]) continue;
        InstanceContext* context = new InstanceContext;
        if (!context || !context->IsValid()) {
            delete context;
            return NoInstance;
        }
        g_contexts[i] = context;
        // Runs once the context is in the table, so the instance is already valid while the
        // variables set up their values for it.
        PseudoGlobalVariableBase::InitInstanceInAll(i);
        return static_cast<uint16>(i);
    }
    return NoInstance;
}

bool InstanceTable::DeleteInstance(uint32 index) {
    ScopedLock guard(GetInstanceLock());
    if (index == 0 || index >= g_contextCount) {
        REPL_SIGNAL(ResultCode::IndexOutOfBound);
        return false;
    }
    // An entry without a context is deleted as null, which does nothing, and still counts as
    // success.
    delete g_contexts[index];
    g_contexts[index] = nullptr;
    return true;
}

// Counts the places for instances besides 0, used or not: after Create(4) it returns 3 even when
// no instance was created.
uint32 InstanceTable::Count() {
    ScopedLock guard(GetInstanceLock());
    return g_contextCount ? g_contextCount - 1 : 0;
}

bool InstanceTable::IsValidInstance(uint32 index) {
    if (index == 0) return true;
    ScopedLock guard(GetInstanceLock());
    return index < g_contextCount && g_contexts[index] != nullptr;
}

// Two results mean that there is no entry: InvalidSlotEntry for a bad slot or instance, and null
// for a valid slot in which nothing is registered. A caller has to test for both, as GetObject
// does.
InstanceSlotEntry* InstanceTable::GetInstance(uint32 slot, uint32 instance) {
    ScopedLock guard(GetInstanceLock());
    if (instance == 0) return DefaultContext().GetSlot(slot);
    if (instance >= g_contextCount || !g_contexts[instance]) {
        REPL_SIGNAL(ResultCode::IndexOutOfBound);
        return InvalidSlotEntry();
    }
    return g_contexts[instance]->GetSlot(slot);
}

void* InstanceTable::GetObject(uint32 slot) {
    // Held over both the lookup and the read, so the entry cannot unregister in between.
    ScopedLock guard(GetInstanceLock());
    InstanceSlotEntry* entry = GetInstance(slot, GetCurrentContext());
    return entry && entry != InvalidSlotEntry() ? entry->GetObject() : nullptr;
}

uint32 InstanceTable::GetCurrentContext() { return g_current.load(); }
void InstanceTable::SetCurrentContext(uint32 index) { g_current.store(index); }

bool InstanceTable::Register(InstanceSlotEntry* entry, uint32 slot, uint32 instance) {
    ScopedLock guard(GetInstanceLock());
    if (instance == 0) return DefaultContext().SetSlot(entry, slot);
    if (instance >= g_contextCount) {
        REPL_SIGNAL(ResultCode::IndexOutOfBound);
        return false;
    }
    if (!g_contexts[instance]) {
        REPL_SIGNAL(ResultCode::ObjectNotInitialized);
        return false;
    }
    if (!g_contexts[instance]->SetSlot(entry, slot)) {
        REPL_SIGNAL(ResultCode::IndexOutOfBound);
        return false;
    }
    return true;
}

bool InstanceTable::Unregister(InstanceSlotEntry* entry, uint32 slot, uint32 instance) {
    ScopedLock guard(GetInstanceLock());
    InstanceContext* context = instance == 0 ? &DefaultContext()
                               : instance < g_contextCount ? g_contexts[instance] : nullptr;
    if (!context) {
        REPL_SIGNAL(ResultCode::IndexOutOfBound);
        return false;
    }
    // Only the entry that holds the slot may clear it.
    if (context->GetSlot(slot) != entry) return false;
    return context->ClearSlot(slot);
}

uint16 InstanceTable::FindInstanceOf(InstanceSlotEntry* entry, uint32 slot) {
    ScopedLock guard(GetInstanceLock());
    // The slot range is tested before GetSlot so that a bad slot does not signal IndexOutOfBound,
    // and the null test keeps an empty slot from matching a null entry.
    if (slot < InstanceSlot::Count && DefaultContext().GetSlot(slot) == entry && entry) return 0;
    for (uint32 i = 1; i < g_contextCount && i < NoInstance; ++i)
        if (g_contexts[i] && slot < InstanceSlot::Count && g_contexts[i]->GetSlot(slot) == entry && entry)
            return static_cast<uint16>(i);
    REPL_SIGNAL(ResultCode::ItemNotFoundWarning);
    return NoInstance;
}

// ---- pseudo-global variables ---------------------------------------------------------

PseudoGlobalVariableBase::PseudoGlobalVariableBase() : m_next(nullptr) {}
PseudoGlobalVariableBase::~PseudoGlobalVariableBase() { Unregister(this); }

void PseudoGlobalVariableBase::RegisterSelf() { Register(this); }

// New variables go to the end, so the indexes of those registered before stay as they were. Null,
// or a variable already in the list, is ignored.
void PseudoGlobalVariableBase::Register(PseudoGlobalVariableBase* variable) {
    if (!variable || IndexOf(variable) != 0xFFFF) return;
    variable->m_next = nullptr;
    if (!g_firstVariable) {
        g_firstVariable = variable;
    } else {
        PseudoGlobalVariableBase* last = g_firstVariable;
        while (last->m_next) last = last->m_next;
        last->m_next = variable;
    }
    ++g_variableCount;
}

void PseudoGlobalVariableBase::Unregister(PseudoGlobalVariableBase* variable) {
    // link points at the pointer that leads to the current variable, so removing the first one
    // needs no special case. Variables behind the removed one move down by one index.
    PseudoGlobalVariableBase** link = &g_firstVariable;
    while (*link && *link != variable) link = &(*link)->m_next;
    if (!*link) return;
    *link = variable->m_next;
    variable->m_next = nullptr;
    --g_variableCount;
}

void PseudoGlobalVariableBase::SetInstanceCount(uint32 count) {
    // A count of 0 is stored as 1. The count is set before the loop so that AllocateInstances can
    // read the new value.
    g_instanceCount = count ? count : 1;
    for (PseudoGlobalVariableBase* v = g_firstVariable; v; v = v->m_next) v->AllocateInstances();
}

uint32 PseudoGlobalVariableBase::GetInstanceCount() { return g_instanceCount; }

void PseudoGlobalVariableBase::ResetAll() {
    for (PseudoGlobalVariableBase* v = g_firstVariable; v; v = v->m_next) v->FreeInstances();
    g_instanceCount = 1;
}

void PseudoGlobalVariableBase::InitInstanceInAll(uint32 index) {
    for (PseudoGlobalVariableBase* v = g_firstVariable; v; v = v->m_next) v->InitInstance(index);
}

PseudoGlobalVariableBase* PseudoGlobalVariableBase::GetByIndex(uint32 index) {
    // Index 2 stops at the third variable; an index past the end gives null.
    PseudoGlobalVariableBase* v = g_firstVariable;
    while (v && index-- > 0) v = v->m_next;
    return v;
}

uint16 PseudoGlobalVariableBase::IndexOf(PseudoGlobalVariableBase* variable) {
    uint16 i = 0;
    for (PseudoGlobalVariableBase* v = g_firstVariable; v; v = v->m_next, ++i)
        if (v == variable) return i;
    return 0xFFFF;
}

uint32 PseudoGlobalVariableBase::Count() { return g_variableCount; }

// ---- module initialisers ---------------------------------------------------------------

ModuleInitializer::ModuleInitializer(bool boundaryMarker)
    : m_useCount(0), m_next(nullptr), m_registered(false), m_boundaryMarker(boundaryMarker) {}

ModuleInitializer::~ModuleInitializer() {
    ModuleInitializer** link = &g_firstInitializer;
    while (*link && *link != this) link = &(*link)->m_next;
    if (*link) *link = m_next;
}

void ModuleInitializer::Register() {
    if (m_registered) return;
    // Goes in front of the list, so InitializeAll runs the initialisers in the reverse of their
    // registration order.
    m_next = g_firstInitializer;
    g_firstInitializer = this;
    m_registered = true;
}

void ModuleInitializer::InitializeOnce() {
    if (m_useCount++ == 0) {
        Initialize();
        // Read after Initialize, so the boundary lies past the numbers taken there: starting at 2
        // and taking three gives a boundary of 5.
        if (m_boundaryMarker) g_boundaryClassNumber = g_nextClassNumber;
    }
}

void ModuleInitializer::InitializeAll() {
    for (ModuleInitializer* m = g_firstInitializer; m; m = m->m_next) m->InitializeOnce();
}

// Only lowers the use counts; nothing is shut down here. An initialiser back at 0 is initialised
// again by the next InitializeAll, and the test keeps a count from going below 0.
void ModuleInitializer::ReleaseAll() {
    for (ModuleInitializer* m = g_firstInitializer; m; m = m->m_next)
        if (m->m_useCount > 0) --m->m_useCount;
}

// Numbering starts over at 2, while the boundary keeps its value until a marker is initialised
// again.
void ModuleInitializer::MarkTerminated() { g_nextClassNumber = 2; }
uint32 ModuleInitializer::GetNextClassNumber() { return g_nextClassNumber; }
uint32 ModuleInitializer::TakeNextClassNumber() { return g_nextClassNumber++; }
uint32 ModuleInitializer::GetBoundaryClassNumber() { return g_boundaryClassNumber; }

}  // namespace Replication
