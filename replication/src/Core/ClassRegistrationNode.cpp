#include "replication/Core/ClassRegistrationNode.h"

#include "replication/Core/CriticalSection.h"

namespace Replication {

namespace {
ClassRegistrationNode* g_head = nullptr;
MutexPrimitive& ListLock() {
    static MutexPrimitive lock;
    return lock;
}
}  // namespace

void ClassRegistrationNode::Register() {
    ScopedLock guard(ListLock());
    if (m_registered) return;
    m_next = g_head;
    g_head = this;
    m_registered = true;
}

ClassRegistrationNode* ClassRegistrationNode::GetHead() { return g_head; }

void ClassRegistrationNode::WalkAll() {
    ScopedLock guard(ListLock());
    for (ClassRegistrationNode* node = g_head; node; node = node->m_next) node->RegisterClasses();
}

void ClassRegistrationNode::ResetAll() {
    ScopedLock guard(ListLock());
    for (ClassRegistrationNode* node = g_head; node;) {
        ClassRegistrationNode* next = node->m_next;
        node->m_next = nullptr;
        node->m_registered = false;
        node = next;
    }
    g_head = nullptr;
}

void SessionClockRegistration::RegisterClasses() {
    // The class object itself belongs to the object layer; until it exists
    // the node counts that its class was handed over.
    ++m_classes;
}

SessionClockRegistration& SessionClockRegistration::Get() {
    static SessionClockRegistration node;
    return node;
}

}  // namespace Replication
