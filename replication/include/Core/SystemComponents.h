// The list of all system components of an instance: a group holding the
// root group "Core" and the slots of the session and object-core groups.
#pragma once

#include "replication/Core/SystemComponent.h"

namespace Replication {

class SystemComponents : public SystemComponentGroup {
public:
    static constexpr uint32 GroupSlots = 3;
    SystemComponents();
    ~SystemComponents() override;

    SystemComponentGroup* GetRootGroup() const { return m_root; }
    SystemComponentGroup* GetGroupSlot(uint32 index) const { return index < GroupSlots ? m_slots[index] : nullptr; }
    void SetGroupSlot(uint32 index, SystemComponentGroup* group) { if (index < GroupSlots) m_slots[index] = group; }

private:
    SystemComponentGroup* m_slots[GroupSlots];
    SystemComponentGroup* m_root;
};

}  // namespace Replication
