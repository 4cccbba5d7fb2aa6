// Datasets: the groups of a class's members that travel together, in full
// in a replica's content and one at a time in UPDATE messages. A class
// descriptor keeps one descriptor per dataset with the dataset's update
// protocol (how its members are written and read) and its observers (who
// may stop an update, and who hears that one went out).
#pragma once

#include "replication/Core/MemoryManager.h"

#include <vector>

namespace Replication {

class Message;
class ReplicatedObject;

class DataSetObserver : public RootObject {
public:
    virtual ~DataSetObserver() = default;
    // False stops the update before anything is sent.
    virtual bool Approve(const ReplicatedObject& object, uint8 dataSetID, uint64 time) = 0;
    virtual void Notify(const ReplicatedObject& object, uint8 dataSetID, uint64 time, uint32 stationsReached) = 0;
};

// The observer of a constant dataset: it never approves, so the dataset
// travels only with the object's full content.
class ConstantDataSetObserver : public DataSetObserver {
public:
    bool Approve(const ReplicatedObject&, uint8, uint64) override { return false; }
    void Notify(const ReplicatedObject&, uint8, uint64, uint32) override {}
};

class DataSetUpdateProtocol : public RootObject {
public:
    virtual ~DataSetUpdateProtocol() = default;
    // Datasets that travel by other means than UPDATE messages.
    virtual bool HasCustomUpdate() const { return false; }
    virtual uint32 CustomUpdate(const ReplicatedObject& object, uint8 dataSetID, uint64 time) {
        (void)object; (void)dataSetID; (void)time;
        return 0;
    }
    virtual bool IsReliable(const ReplicatedObject& object, uint8 dataSetID) const {
        (void)object; (void)dataSetID;
        return true;
    }
    // Members in name order (by character codes, upper case first).
    virtual void WriteMembers(const ReplicatedObject& object, uint8 dataSetID, uint64 time, Message& message,
                              bool fullContent) const = 0;
    // Reads every member before it changes the object: false (object
    // unchanged) when the message is short.
    virtual bool ReadMembers(ReplicatedObject& object, uint8 dataSetID, Message& message, bool fullContent) const = 0;
};

class DataSetDescriptor : public RootObject {
public:
    DataSetDescriptor() : m_protocol(nullptr), m_updates(0) {}
    ~DataSetDescriptor();
    DataSetDescriptor(const DataSetDescriptor&) = delete;
    DataSetDescriptor& operator=(const DataSetDescriptor&) = delete;

    // Takes ownership; the previous protocol is destroyed.
    void SetUpdateProtocol(DataSetUpdateProtocol* protocol);
    DataSetUpdateProtocol* GetUpdateProtocol() const { return m_protocol; }
    // Takes ownership.
    void AddObserver(DataSetObserver* observer);
    uint32 GetUpdateCount() const { return m_updates; }

    // Counts the update and asks the observers; false when one refused.
    bool BeginUpdate(const ReplicatedObject& object, uint8 dataSetID, uint64 time);
    void EndUpdate(const ReplicatedObject& object, uint8 dataSetID, uint64 time, uint32 stationsReached);
    // The bool true and the members with full content set.
    void WriteContent(const ReplicatedObject& object, uint8 dataSetID, Message& message) const;
    // The bool, then (when true) the members with full content set.
    bool ReadContent(ReplicatedObject& object, uint8 dataSetID, Message& message) const;
    bool ReadUpdate(ReplicatedObject& object, uint8 dataSetID, Message& message) const;

private:
    DataSetUpdateProtocol* m_protocol;
    std::vector<DataSetObserver*, LayerAllocator<DataSetObserver*>> m_observers;
    uint32 m_updates;
};

}  // namespace Replication
