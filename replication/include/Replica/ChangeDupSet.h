// The operation that adds a station to or removes one from a master copy's
// duplication set. Adding sends the station a copy of the object in a
// CreateDuplica request.
#pragma once

#include "replication/Replica/Operation.h"

namespace Replication {

class ReplicaProtocol;

class ChangeDupSet : public Operation {
public:
    ChangeDupSet(ReplicaProtocol& protocol, ROHandle origin, ROHandle target, ROHandle location, bool add, bool notify);

    uint32 GetType() const override { return OperationType::ChangeDupSet; }
    const WChar* GetName() const override { return u"ChangeDupSet"; }
    ROHandle GetRequiredStation() const override { return m_add ? m_location : ROHandle(); }
    Operation* Clone() const override { return new ChangeDupSet(*this); }
    bool ConcernsDataSet(uint8) const override { return true; }
    bool HasDataSetHooks() const override { return true; }
    // Whatever the send's outcome, the station joins the set; the execution
    // fails only when the set already held it (or lacked it, for a removal).
    bool ExecuteOn(ReplicatedObject& target) override;

    ROHandle GetLocation() const { return m_location; }
    bool IsAdd() const { return m_add; }
    bool GetNotify() const { return m_notify; }
    // Set by a migration: the station gets the object to take it over.
    void SetPromotionCallID(uint16 id) { m_promotionCallID = id; }

private:
    ChangeDupSet(const ChangeDupSet&) = default;
    ReplicaProtocol& m_protocol;
    ROHandle m_location;
    bool m_add;
    bool m_notify;
    uint16 m_promotionCallID;
};

}  // namespace Replication
