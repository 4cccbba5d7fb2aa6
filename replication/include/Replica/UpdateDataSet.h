// The operation that brings a replica's dataset, or its whole content, up
// to what its master sent in an UPDATE.
#pragma once

#include "replication/Replica/Operation.h"

namespace Replication {

class Message;
class ReplicaProtocol;

class UpdateDataSet : public Operation {
public:
    // allDataSets: the message holds the full content, not the one dataset.
    UpdateDataSet(ReplicaProtocol& protocol, ROHandle origin, ROHandle target, bool allDataSets, uint8 dataSetID, Message& message);

    uint32 GetType() const override { return OperationType::UpdateDataSet; }
    const WChar* GetName() const override { return u"UpdateDataSet"; }
    bool ConcernsDataSet(uint8 dataSetID) const override { return m_all || dataSetID == m_dataSetID; }
    bool HasDataSetHooks() const override { return true; }
    // False when the class has no such dataset (logged) or the message does not read.
    bool ExecuteOn(ReplicatedObject& target) override;

    bool IsAllDataSets() const { return m_all; }
    uint8 GetDataSetID() const { return m_dataSetID; }

private:
    bool m_all;
    uint8 m_dataSetID;
    Message& m_message;
};

}  // namespace Replication
