#include "replication/Replica/DataSet.h"

#include "replication/Core/Message.h"

namespace Replication {

DataSetDescriptor::~DataSetDescriptor() {
    for (DataSetObserver* observer : m_observers) delete observer;
    delete m_protocol;
}

void DataSetDescriptor::SetUpdateProtocol(DataSetUpdateProtocol* protocol) {
    if (protocol == m_protocol) return;
    delete m_protocol;
    m_protocol = protocol;
}

void DataSetDescriptor::AddObserver(DataSetObserver* observer) {
    if (observer) m_observers.push_back(observer);
}

bool DataSetDescriptor::BeginUpdate(const ReplicatedObject& object, uint8 dataSetID, uint64 time) {
    ++m_updates;
    for (DataSetObserver* observer : m_observers)
        if (!observer->Approve(object, dataSetID, time)) return false;
    return true;
}

void DataSetDescriptor::EndUpdate(const ReplicatedObject& object, uint8 dataSetID, uint64 time, uint32 stationsReached) {
    for (DataSetObserver* observer : m_observers) observer->Notify(object, dataSetID, time, stationsReached);
}

void DataSetDescriptor::WriteContent(const ReplicatedObject& object, uint8 dataSetID, Message& message) const {
    message.AddBool(true);
    if (m_protocol) m_protocol->WriteMembers(object, dataSetID, 0, message, true);
}

bool DataSetDescriptor::ReadContent(ReplicatedObject& object, uint8 dataSetID, Message& message) const {
    bool present = false;
    if (!message.ExtractBool(present)) return false;
    if (!present) return true;
    return m_protocol && m_protocol->ReadMembers(object, dataSetID, message, true);
}

bool DataSetDescriptor::ReadUpdate(ReplicatedObject& object, uint8 dataSetID, Message& message) const {
    return m_protocol && m_protocol->ReadMembers(object, dataSetID, message, false);
}

}  // namespace Replication
