// Per-instance system objects: numbered slots of an instance context, the
// table of contexts, per-instance variables and module initialisers.
#pragma once

#include "replication/Core/CriticalSection.h"
#include "replication/Core/MemoryManager.h"

namespace Replication {

namespace InstanceSlot {
// Lets several instances of the system live in one process, each with its own slots for system
// objects and its own copy of certain variables. The current context index ties the parts
// together: GetObject looks in that instance's slots, and PseudoGlobalVariable picks its value by
// the same index. InstanceContextScope changes the index for a block of code and puts the old one
// back. Variables and module initialisers are chained through their own next pointers, so listing
// them needs no separate nodes.
constexpr uint32 Facade = 0;
constexpr uint32 Network = 1;
constexpr uint32 ObjectStore = 2;
constexpr uint32 Core = 4;
constexpr uint32 ProductMember = 5;
constexpr uint32 ROCore = 6;
// Sizes the slot array of each context, so a new slot number has to stay below it; 3 and 7 have no
// name here.
constexpr uint32 Count = 8;
}  // namespace InstanceSlot

class InstanceSlotEntry;

// The error value of GetSlot and GetInstance, besides null.
inline InstanceSlotEntry* InvalidSlotEntry() { return reinterpret_cast<InstanceSlotEntry*>(~static_cast<std::uintptr_t>(0)); }

class InstanceContext : public RootObject {
public:
    InstanceContext();
    InstanceSlotEntry* GetSlot(uint32 index) const;
    bool SetSlot(InstanceSlotEntry* entry, uint32 index);
    bool ClearSlot(uint32 index);
    bool IsValid() const { return m_valid; }

private:
    InstanceSlotEntry* m_slots[InstanceSlot::Count];
    bool m_valid;
};

// Member of each registered object: registers it in a slot while it lives.
class InstanceSlotEntry {
public:
    InstanceSlotEntry(uint32 slot, uint32 instance = 0);
    ~InstanceSlotEntry();
    // Registration goes by the entry's address, so a copy would be a second entry that the table
    // does not know.
    InstanceSlotEntry(const InstanceSlotEntry&) = delete;
    InstanceSlotEntry& operator=(const InstanceSlotEntry&) = delete;
    void SetObject(void* object);
    // The type is lost in the void pointer: cast back to exactly the pointer type handed to
    // SetObject, since a base class may sit at another address.
    void* GetObject() const { return m_object; }
    bool IsRegistered() const { return m_registered; }
    uint32 GetInstance() const { return m_instance; }
    uint32 GetSlot() const { return m_slot; }

private:
    uint32 m_instance;
    uint32 m_slot;
    void* m_object;
    bool m_registered;
};

class InstanceTable {
public:
    static constexpr uint16 NoInstance = 0xFFFF;

    static MutexPrimitive& GetInstanceLock();
    static void Create(uint32 count);
    static void Destroy();
    static uint16 CreateInstance();
    static bool DeleteInstance(uint32 index);
    static uint32 Count();
    static bool IsValidInstance(uint32 index);
    // A plain null test is not enough: InvalidSlotEntry() has all bits set, passes as non-null and
    // must be ruled out before the result is dereferenced.
    static InstanceSlotEntry* GetInstance(uint32 slot, uint32 instance);
    // The object registered in a slot of the current instance, or null.
    static void* GetObject(uint32 slot);
    static uint32 GetCurrentContext();
    static void SetCurrentContext(uint32 index);
    static bool Register(InstanceSlotEntry* entry, uint32 slot, uint32 instance);
    static bool Unregister(InstanceSlotEntry* entry, uint32 slot, uint32 instance);
    static uint16 FindInstanceOf(InstanceSlotEntry* entry, uint32 slot);
};

// Switches the current instance for a scope.
class InstanceContextScope {
public:
    // The initialiser saves the old index before the body switches, so nested scopes unwind in
    // reverse: from 0 into 2 into 3, the destructors restore 2, then 0.
    explicit InstanceContextScope(uint32 instance) : m_previous(InstanceTable::GetCurrentContext()) {
        InstanceTable::SetCurrentContext(instance);
    }
    ~InstanceContextScope() { InstanceTable::SetCurrentContext(m_previous); }
private:
    uint32 m_previous;
};

// One value per instance, used like a global.
class PseudoGlobalVariableBase {
public:
    PseudoGlobalVariableBase();
    virtual ~PseudoGlobalVariableBase();
    virtual void AllocateInstances() = 0;
    virtual void FreeInstances() = 0;
    virtual void InitInstance(uint32 index) = 0;
    PseudoGlobalVariableBase* GetNext() const { return m_next; }
    void SetNext(PseudoGlobalVariableBase* next) { m_next = next; }

    static void Register(PseudoGlobalVariableBase* variable);
    static void Unregister(PseudoGlobalVariableBase* variable);
    static void SetInstanceCount(uint32 count);
    static uint32 GetInstanceCount();
    static void ResetAll();
    static void InitInstanceInAll(uint32 index);
    static PseudoGlobalVariableBase* GetByIndex(uint32 index);
    static uint16 IndexOf(PseudoGlobalVariableBase* variable);
    static uint32 Count();

protected:
    void RegisterSelf();

private:
    PseudoGlobalVariableBase* m_next;
};

template <typename T>
class PseudoGlobalVariable : public PseudoGlobalVariableBase {
public:
    explicit PseudoGlobalVariable(const T& initial) : m_value0(initial), m_initial(initial), m_values(nullptr), m_size(0) {
        // Done here and not in the base constructor, where the virtual functions of this class
        // cannot be reached yet.
        RegisterSelf();
        // A single instance needs no array, because index 0 lives in m_value0.
        if (GetInstanceCount() > 1) AllocateInstances();
    }
    ~PseudoGlobalVariable() override { FreeInstances(); }

    T Get() const {
        const uint32 i = InstanceTable::GetCurrentContext();
        // Instance 0 and an index without an array element use m_value0. With m_size 4, context 2
        // reads m_values[2] and context 4 reads m_value0; with no array, all contexts share that
        // one value.
        if (i == 0 || i >= m_size) return m_value0;
        return m_values[i];
    }
    void Set(const T& value) {
        const uint32 i = InstanceTable::GetCurrentContext();
        if (i == 0 || i >= m_size) m_value0 = value;
        else m_values[i] = value;
    }
    void AllocateInstances() override {
        // Drops the old array first, so values set earlier for instances above 0 return to
        // m_initial; m_value0 is kept.
        FreeInstances();
        const uint32 n = GetInstanceCount();
        m_values = static_cast<T*>(MemoryManager::Allocate(sizeof(T) * n));
        // m_size is still 0 here, so after a failed allocation Get and Set fall back to m_value0.
        if (!m_values) return;
        // The memory is raw, so each element is copy-constructed in place. Element 0 is built too,
        // though Get and Set never use it; that keeps the index equal to the instance number.
        for (uint32 i = 0; i < n; ++i) new (&m_values[i]) T(m_initial);
        m_size = n;
    }
    void FreeInstances() override {
        // Placement new made the elements, so their destructors are run by hand before the block
        // is freed.
        for (uint32 i = 0; i < m_size; ++i) m_values[i].~T();
        MemoryManager::Free(m_values);
        m_values = nullptr;
        m_size = 0;
    }
    void InitInstance(uint32 index) override {
        // An index past the array is ignored here, whereas Set would write it to m_value0.
        if (index == 0) m_value0 = m_initial;
        else if (index < m_size) m_values[index] = m_initial;
    }

private:
    T m_value0;
    T m_initial;
    T* m_values;
    uint32 m_size;
};

// The one-time set-up of a module, run by the first facade start-up.
class ModuleInitializer {
public:
    explicit ModuleInitializer(bool boundaryMarker = false);
    virtual ~ModuleInitializer();
    virtual void Initialize() = 0;

    void Register();
    void InitializeOnce();
    int32 GetUseCount() const { return m_useCount; }
    static void InitializeAll();
    static void ReleaseAll();
    static void MarkTerminated();
    static uint32 GetNextClassNumber();
    static uint32 TakeNextClassNumber();
    static uint32 GetBoundaryClassNumber();

private:
    int32 m_useCount;
    ModuleInitializer* m_next;
    bool m_registered;
    bool m_boundaryMarker;
};

}  // namespace Replication
