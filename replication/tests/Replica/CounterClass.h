// A small replicated class to move between stations: a counter with one
// dataset (label and value) and the methods Add and AddLater (which
// postpones itself a given number of times before it adds), with the
// caller-side stub of both. Shared by the tests and the fuzz target.
#pragma once

#include "replication/Core/Message.h"
#include "replication/Replica/CallMethod.h"
#include "replication/Replica/DataSet.h"
#include "replication/Replica/MethodIDGenerator.h"
#include "replication/Replica/ROCallContext.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/ReplicatedObject.h"

namespace ReplicationTest {

using namespace Replication;

class CounterObject : public ReplicatedObject {
public:
    explicit CounterObject(ROHandle handle) : ReplicatedObject(handle) { ++Live(); }
    ~CounterObject() override { --Live(); }
    int32 OnDuplicaCreated() override { ++duplicaCreated; return 0; }
    int32 OnDuplicaDeleted() override { ++duplicaDeleted; return 0; }
    // A counter outlives its master station's fault: another station takes it over.
    bool SurvivesMasterFault() const override { return survivesFault; }
    bool DuplicateOnEveryStation() const override { return true; }
    bool SurvivesMasterLeaving() const override { return survivesLeaving; }
    static int& Live() { static int live = 0; return live; }

    uint32 label = 0;
    int32 value = 0;
    uint32 postponeLeft = 0;
    uint32 serial = 0;
    int duplicaCreated = 0;
    int duplicaDeleted = 0;
    bool survivesLeaving = false;
    bool survivesFault = true;
};

// The generated update protocol of the counter's dataset: members in name
// order, m_label then m_value.
class CounterDataProtocol : public DataSetUpdateProtocol {
public:
    void WriteMembers(const ReplicatedObject& object, uint8, uint64, Message& message, bool) const override {
        const auto& c = static_cast<const CounterObject&>(object);
        message.AddUInt32(c.label).AddInt32(c.value);
    }
    bool ReadMembers(ReplicatedObject& object, uint8, Message& message, bool) const override {
        uint32 label = 0;
        int32 value = 0;
        if (!message.ExtractUInt32(label) || !message.ExtractInt32(value)) return false;
        auto& c = static_cast<CounterObject&>(object);
        c.label = label;
        c.value = value;
        return true;
    }
};

class CounterClass : public ROClass {
public:
    static constexpr uint8 CounterData = 1;
    // firstID: where the class's object IDs start on this station.
    explicit CounterClass(int32 firstID = -1)
        : ROClass(u"Counter", nullptr, firstID), addID(MethodIDGenerator::GenerateID(u"Add")),
          addLaterID(MethodIDGenerator::GenerateID(u"AddLater")) {
        RegisterDataSet(CounterData)->SetUpdateProtocol(new CounterDataProtocol);
    }
    ReplicatedObject* CreateDO(ROHandle handle) const override { return new CounterObject(handle); }

    bool CallMethod(Replication::CallMethod& call) const override {
        auto* c = static_cast<CounterObject*>(call.GetTarget());
        if (call.GetMethodID() != addID && call.GetMethodID() != addLaterID) return false;
        int32 amount = 0;
        if (!c || !call.GetParameters().ExtractInt32(amount)) return false;
        if (call.GetMethodID() == addLaterID && c->postponeLeft > 0) {
            --c->postponeLeft;
            call.Postpone(50);
            return true;
        }
        c->value += amount;
        call.GetResponseMessage()->AddInt32(c->value);
        return true;
    }
    bool ExtractCallResult(RMCContext& context, Message& response) const override {
        if (context.GetMethodID() != addID && context.GetMethodID() != addLaterID) return false;
        return response.ExtractInt32(*static_cast<int32*>(context.GetReturnBuffer(0)));
    }

    uint16 addID;
    uint16 addLaterID;
};

// The caller-side stub of Add and AddLater: builds the call; the test sends it.
inline RMCContext* PrepareAdd(ReplicaProtocol& protocol, ROHandle target, uint16 method, int32 amount, int32* result,
                              uint32 flags = ROCallContext::ToMaster) {
    RMCContext* call = new RMCContext(protocol, target, method);
    call->SetROFlags(flags);
    Message* parameters = call->InitCall();
    if (parameters) parameters->AddInt32(amount);
    if (result) call->AddReturnValue(result);
    return call;
}

}  // namespace ReplicationTest
