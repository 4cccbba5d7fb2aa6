// The process-wide list of class-registration nodes that the class table
// walks; each node registers its classes once.
#pragma once

#include "replication/Core/Types.h"

namespace Replication {

class ClassRegistrationNode {
public:
    explicit ClassRegistrationNode(uint32 kind) : m_kind(kind) {}
    virtual ~ClassRegistrationNode() = default;
    // Puts the node at the head of the list, once.
    void Register();
    bool IsRegistered() const { return m_registered; }
    uint32 GetKind() const { return m_kind; }
    ClassRegistrationNode* GetNext() const { return m_next; }
    // Called when the class table walks the list.
    virtual void RegisterClasses() = 0;

    static ClassRegistrationNode* GetHead();
    // Runs every listed node's registration once per walk.
    static void WalkAll();
    // Empties the list (the last facade's teardown).
    static void ResetAll();

private:
    uint32 m_kind;
    bool m_registered = false;
    ClassRegistrationNode* m_next = nullptr;
};

// The product's session-clock class.
class SessionClockRegistration : public ClassRegistrationNode {
public:
    static constexpr const WChar* ClassName = u"SessionClock";
    SessionClockRegistration() : ClassRegistrationNode(1) {}
    void RegisterClasses() override;
    uint32 GetClassCount() const { return m_classes; }
    static SessionClockRegistration& Get();

private:
    uint32 m_classes = 0;
};

}  // namespace Replication
