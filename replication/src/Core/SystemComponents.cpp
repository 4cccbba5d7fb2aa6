#include "replication/Core/SystemComponents.h"

namespace Replication {

SystemComponents::SystemComponents() : SystemComponentGroup(u"System Components"), m_root(nullptr) {
    for (auto& slot : m_slots) slot = nullptr;
    m_root = new SystemComponentGroup(u"Core");
    if (m_root) AddComponent(m_root);
}

SystemComponents::~SystemComponents() {
    // The group still holds its own reference until the base destructor.
    if (m_root) m_root->Release();
}

}  // namespace Replication
