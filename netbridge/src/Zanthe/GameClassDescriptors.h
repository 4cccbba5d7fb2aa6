// The class descriptors of the game's classes: what each class's factory
// makes and which datasets it has with their update protocols. The
// registration in GameClasses.cpp owns one of each.
#pragma once

#include "replication/Replica/ROClass.h"
#include "replication/Replica/SyncObject.h"

namespace GameNet {

class SyncEventClass : public Replication::SyncObjectClass {
public:
    explicit SyncEventClass(const Replication::ROClass* base);
    Replication::ReplicatedObject* CreateDO(Replication::ROHandle handle) const override;
};

class PlayerInputClass : public Replication::SyncObjectClass {
public:
    explicit PlayerInputClass(const Replication::ROClass* base);
    Replication::ReplicatedObject* CreateDO(Replication::ROHandle handle) const override;
};

class PlayerInformationClass : public Replication::ROClass {
public:
    explicit PlayerInformationClass(const Replication::ROClass* base);
    Replication::ReplicatedObject* CreateDO(Replication::ROHandle handle) const override;
    bool CallMethod(Replication::CallMethod& call) const override;
    bool ExtractCallResult(Replication::RMCContext& context, Replication::Message& response) const override;
    // Generated at registration, in the block's order.
    void SetKickID(Replication::uint16 id) { m_kickID = id; }
    Replication::uint16 GetKickID() const { return m_kickID; }

private:
    Replication::uint16 m_kickID = 0;
};

class GameInformationClass : public Replication::ROClass {
public:
    explicit GameInformationClass(const Replication::ROClass* base);
    Replication::ReplicatedObject* CreateDO(Replication::ROHandle handle) const override;
};

class ChatMessageQueueClass : public Replication::ROClass {
public:
    explicit ChatMessageQueueClass(const Replication::ROClass* base);
    Replication::ReplicatedObject* CreateDO(Replication::ROHandle handle) const override;
};

class BindingArrayClass : public Replication::ROClass {
public:
    explicit BindingArrayClass(const Replication::ROClass* base);
    Replication::ReplicatedObject* CreateDO(Replication::ROHandle handle) const override;
};

}  // namespace GameNet
