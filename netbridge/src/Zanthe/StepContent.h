// The object content of a per-step dataset (what a new replica starts
// from): a value dataset's current values, a queue dataset's plain records,
// the members in name order. Such datasets never travel in UPDATE messages.
#pragma once

#include "replication/Replica/DataSet.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/SyncQueue.h"
#include "replication/Replica/SyncValue.h"

namespace GameNet {

// The dataset and its write and read methods are template arguments, so an instance carries no
// state of its own and works on whichever object it is handed. Order must name an array with
// static storage and at least N entries.
template <class Object, class DataSetType, DataSetType Object::*DataSet,
          void (DataSetType::*Write)(Replication::Message&, const Replication::uint32*, Replication::uint32) const,
          bool (DataSetType::*Read)(Replication::Message&, const Replication::uint32*, Replication::uint32),
          const Replication::uint32* Order, Replication::uint32 N>
class StepContent : public Replication::DataSetUpdateProtocol {
public:
    bool HasCustomUpdate() const override { return true; }
    // The cast to Object is unchecked, so the protocol may only be attached to a class whose
    // instances are of type Object. The expression first picks the dataset out of the object, then
    // calls Write on it.
    void WriteMembers(const Replication::ReplicatedObject& object, Replication::uint8, Replication::uint64,
                      Replication::Message& message, bool) const override {
        (static_cast<const Object&>(object).*DataSet.*Write)(message, Order, N);
    }
    bool ReadMembers(Replication::ReplicatedObject& object, Replication::uint8, Replication::Message& message,
                     bool) const override {
        // The result of the dataset's own read is passed on, so a failed read reaches the caller
        // as false.
        return (static_cast<Object&>(object).*DataSet.*Read)(message, Order, N);
    }
};

template <class Object, Replication::SyncValueDataSet Object::*DataSet, const Replication::uint32* Order, Replication::uint32 N>
using ValueContent = StepContent<Object, Replication::SyncValueDataSet, DataSet, &Replication::SyncValueDataSet::WriteCurrent,
                                 &Replication::SyncValueDataSet::ReadCurrent, Order, N>;

// Sends the records last given to SetPlain, not the events posted for steps. The sound event
// queue, with N = 1, sends just the record of member 0.
template <class Object, Replication::SyncQueueDataSet Object::*DataSet, const Replication::uint32* Order, Replication::uint32 N>
using QueueContent = StepContent<Object, Replication::SyncQueueDataSet, DataSet, &Replication::SyncQueueDataSet::WritePlain,
                                 &Replication::SyncQueueDataSet::ReadPlain, Order, N>;

inline void AddStepDataSet(Replication::ROClass& cls, Replication::uint8 id, Replication::DataSetUpdateProtocol* protocol) {
    Replication::DataSetDescriptor* dataSet = cls.RegisterDataSet(id);
    dataSet->SetUpdateProtocol(protocol);
    dataSet->AddObserver(new Replication::ConstantDataSetObserver);
}

}  // namespace GameNet
