// Datasets between two stations: full content, updates, observers and the
// constant datasets that travel only with the content.
#include "TwoStationRig.h"

#include "replication/Replica/DataSet.h"

#include <gtest/gtest.h>

using namespace Replication;
using namespace ReplicationTest;

namespace {

// Carries the serial as a single 32-bit value. Reading goes through a local first, so a message
// that is too short returns false and leaves the object as it was.
class SerialProtocol : public DataSetUpdateProtocol {
public:
    void WriteMembers(const ReplicatedObject& object, uint8, uint64, Message& message, bool) const override {
        message.AddUInt32(static_cast<const CounterObject&>(object).serial);
    }
    bool ReadMembers(ReplicatedObject& object, uint8, Message& message, bool) const override {
        uint32 serial = 0;
        if (!message.ExtractUInt32(serial)) return false;
        static_cast<CounterObject&>(object).serial = serial;
        return true;
    }
};

// Approves each update and counts how often it was asked; Notify records how many stations were
// reached. It writes through pointers because the test hands the observer to the dataset and reads
// the results from its fixture.
class CountingObserver : public DataSetObserver {
public:
    CountingObserver(int* approvals, std::vector<uint32>* reached) : m_approvals(approvals), m_reached(reached) {}
    bool Approve(const ReplicatedObject&, uint8, uint64) override { ++*m_approvals; return true; }
    void Notify(const ReplicatedObject&, uint8, uint64, uint32 stations) override { m_reached->push_back(stations); }

private:
    int* m_approvals;
    std::vector<uint32>* m_reached;
};

struct ReplicaDataSets : ::testing::Test {
    static constexpr uint8 SerialData = 2;
    ReplicaDataSets() {
        DataSetDescriptor* serial = rig.counter.RegisterDataSet(SerialData);
        serial->SetUpdateProtocol(new SerialProtocol);
        // ConstantDataSetObserver keeps later updates of this dataset from being sent; the full
        // content still includes it.
        serial->AddObserver(new ConstantDataSetObserver);
        rig.counter.FindDataSet(CounterClass::CounterData)->AddObserver(new CountingObserver(&approvals, &reached));
    }
    // Declared before the rig, so these outlive the observers registered there, which write
    // through pointers to them.
    int approvals = 0;
    std::vector<uint32> reached;
    TwoStationRig rig;
};

TEST_F(ReplicaDataSets, AConstantDatasetTravelsWithTheContentOnly) {
    CounterObject* master = rig.MakeCounter(4, 8);
    ASSERT_NE(master, nullptr);
    master->serial = 31;
    // Nobody holds a replica yet: nothing is sent and nobody is told.
    EXPECT_EQ(rig.a.UpdateDataSet(*master, CounterClass::CounterData), 0u);
    EXPECT_TRUE(reached.empty());

    ASSERT_TRUE(rig.a.AddDuplicaLocation(*master, rig.stationB));
    rig.RunUntil([&] { return rig.Find(rig.storeB, master->GetHandle()) != nullptr; }, 200);
    CounterObject* replica = rig.Find(rig.storeB, master->GetHandle());
    ASSERT_NE(replica, nullptr);
    EXPECT_EQ(replica->serial, 31u);
    EXPECT_EQ(replica->value, 8);

    master->serial = 32;
    master->value = 9;
    EXPECT_EQ(rig.a.UpdateDataSet(*master, SerialData), 0u);
    EXPECT_EQ(rig.a.UpdateDataSet(*master, CounterClass::CounterData), 1u);
    EXPECT_EQ(rig.counter.FindDataSet(SerialData)->GetUpdateCount(), 1u);
    // The serial was already 32 when this update left, so once the new value arrives, a replica
    // still showing 31 proves that the serial was not sent along.
    rig.RunUntil([&] { return replica->value == 9; }, 200);
    EXPECT_EQ(replica->value, 9);
    EXPECT_EQ(replica->serial, 31u);
    EXPECT_EQ(approvals, 2);
    EXPECT_EQ(reached, std::vector<uint32>{1u});
    // A dataset the class lacks is no update.
    EXPECT_EQ(rig.a.UpdateDataSet(*master, 9), 0u);
}

TEST_F(ReplicaDataSets, AContentWithADatasetMissingMakesNoReplica) {
    CounterObject* master = rig.MakeCounter(4, 8);
    ASSERT_NE(master, nullptr);
    // The peer's class lacks the serial dataset: its replica reads one dataset too few.
    Message content;
    rig.counter.WriteDataSets(*master, rig.stationB, content);
    Message request;
    request.AddByte(ROPROTOCOL).AddUInt32(0).AddUInt32(ROProtocolMethod::CreateDuplica);
    // SerialProtocol writes 4 bytes at the end of the content; cutting 5 takes those and the byte
    // before them.
    const uint32 size = content.GetPayloadLength() - 5;
    request.AddUInt32(ROHandle(rig.counter.GetClassID(), 9).GetValue()).AddUInt32(rig.stationA.GetValue()).AddByte(2).AddUInt32(size);
    // Copying starts behind the header, since the request has one of its own.
    request.AddBytes(content.GetBuffer()->GetData() + Message::HeaderSize, size);
    rig.b.ProcessPacket(rig.endPointB, *request.GetBuffer());
    rig.Run(1);
    EXPECT_FALSE(rig.storeB.Contains(ROHandle(rig.counter.GetClassID(), 9)));
    // Only the master is left alive, so the partly read replica was destroyed as well as kept out
    // of the store.
    EXPECT_EQ(CounterObject::Live(), 1);
}

}  // namespace
