#include "replication/Core/Buffer.h"
#include "replication/Core/Platform.h"
#include "replication/Transport/EmulationDevice.h"
#include "replication/Transport/Packet.h"
#include "replication/Transport/PerfCounter.h"
#include "replication/Transport/TransportStatistics.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <vector>

using namespace Replication;
using namespace ReplicationTest;

namespace {
// A queued datagram whose trace size is the given number of bytes.
QueuedDatagram* Item(uint32 size, uint16 port) {
    Buffer* payload = new Buffer(size);
    std::vector<uint8> bytes(size - Packet::TraceOverhead, 0);
    payload->WriteAt(bytes.data(), static_cast<uint32>(bytes.size()), 0);
    PacketOut* packet = new PacketOut(nullptr, PacketType::DATA, 0, payload);
    payload->Release();
    QueuedDatagram* item = new QueuedDatagram(packet, nullptr, port);
    packet->Release();
    return item;
}

// Pops every due item at the clock's time and returns their ports.
std::vector<uint16> PopAll(EmulationDevice& device, const ManualClock& clock) {
    std::vector<uint16> ports;
    while (QueuedDatagram* item = device.Pop(Time(clock.Get()))) {
        ports.push_back(item->GetPort());
        item->Release();
    }
    return ports;
}

void Push(EmulationDevice& device, uint32 size, uint16 port, const ManualClock& clock) {
    QueuedDatagram* item = Item(size, port);
    device.Push(item, Time(clock.Get()));
    item->Release();
}
}  // namespace

// A sink that takes nothing while closed and records the ports it took.
struct GateQueue : TimedQueue {
    bool Accept(QueuedDatagram* item, Time now) override {
        if (!open) return false;
        taken.push_back(item->GetPort());
        return TimedQueue::Accept(item, now);
    }
    bool open = false;
    std::vector<uint16> taken;
};

TEST(ReplicationTimedQueue, EntriesLeaveInInsertionOrderAndARefusedOneIsOfferedAgain) {
    TimedQueue first;
    GateQueue gate;
    first.AddSink(&gate);
    const std::vector<std::pair<uint16, uint64>> entries = {{1, 30}, {2, 10}, {3, 20}};
    for (const auto& [port, release] : entries) {
        QueuedDatagram* item = Item(40, port);
        first.Insert(item, Time(release), Time(0));
        item->Release();
    }
    // Port 2 is due at 10 but waits behind port 1, due at 30.
    first.ProcessAll(Time(25));
    EXPECT_EQ(first.GetCount(), 3u);
    first.ProcessAll(Time(30));
    EXPECT_TRUE(gate.taken.empty());
    EXPECT_EQ(first.GetCount(), 3u) << "a refused head stays";
    gate.open = true;
    // The sink's own queue is asked: it processes what is upstream first.
    Time release;
    QueuedDatagram* head = gate.PeekDue(Time(30), &release);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->GetPort(), 1);
    EXPECT_EQ(gate.taken, (std::vector<uint16>{1, 2, 3}));
    EXPECT_TRUE(first.IsEmpty());
    // The last queue has no sink: it keeps everything until popped or flushed.
    EXPECT_EQ(gate.GetCount(), 3u);
    gate.ProcessAll(Time(1000000));
    EXPECT_EQ(gate.GetCount(), 3u);
    gate.PopHead();
    EXPECT_EQ(gate.PeekDue(Time(30))->GetPort(), 2);
    gate.Flush();
    EXPECT_TRUE(gate.IsEmpty());
    EXPECT_EQ(gate.PeekDue(Time(30)), nullptr);
}

TEST(ReplicationTimedQueue, ALatencyQueueWithoutJitterDelaysEachDatagramByExactlyItsLatency) {
    LatencyQueue latency(25, 0);
    for (uint16 port = 0; port < 3; ++port) {
        QueuedDatagram* item = Item(40, port);
        latency.Insert(item, Time(100 + port));
        item->Release();
    }
    for (uint16 port = 0; port < 3; ++port) {
        EXPECT_EQ(latency.PeekDue(Time(124 + port)), nullptr);
        Time release;
        QueuedDatagram* head = latency.PeekDue(Time(125 + port), &release);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->GetPort(), port);
        EXPECT_EQ(release.GetValue(), 125u + port);
        latency.PopHead();
    }
}

TEST(ReplicationEmulation, UninitialisedDevicesPassItemsStraightThrough) {
    ManualClock clock;
    OutputEmulationDevice out;
    Push(out, 100, 1, clock);
    Push(out, 100, 2, clock);
    EXPECT_EQ(PopAll(out, clock), (std::vector<uint16>{1, 2}));
    EXPECT_FALSE(out.IsInitialized());
}

TEST(ReplicationEmulation, BandwidthSpacesItemsByTheirTransmissionTime) {
    ManualClock clock(1000);
    OutputEmulationDevice out;
    out.SetBandwidth(8000);   // 1000 bytes a second
    out.Initialize();
    for (uint16 port = 1; port <= 3; ++port) Push(out, 100, port, clock);
    std::vector<std::pair<uint64, uint16>> popped;
    for (int step = 0; step <= 400; ++step) {
        for (uint16 port : PopAll(out, clock)) popped.emplace_back(clock.Get(), port);
        clock.Advance(1);
    }
    EXPECT_EQ(popped, (std::vector<std::pair<uint64, uint16>>{{1100, 1}, {1200, 2}, {1300, 3}}));
}

TEST(ReplicationEmulation, FractionalMillisecondsCarryToTheNextItem) {
    ManualClock clock(0);
    OutputEmulationDevice device;
    device.SetBandwidth(24000);   // 3000 bytes a second: 33.33 ms for 100 bytes
    BandwidthClock& bandwidth = device.GetClock();
    EXPECT_EQ(bandwidth.NextSendTime(100, Time(0)).GetValue(), 33u);
    EXPECT_EQ(bandwidth.NextSendTime(100, Time(0)).GetValue(), 66u);
    EXPECT_EQ(bandwidth.NextSendTime(100, Time(0)).GetValue(), 100u);   // the thirds add up
    EXPECT_EQ(bandwidth.NextSendTime(100, Time(500)).GetValue(), 533u);   // an idle link starts from now
    device.SetOverhead(20);
    device.SetBandwidth(EmulationDevice::Unlimited);
    EXPECT_EQ(bandwidth.NextSendTime(100, Time(600)).GetValue(), 600u);
}

TEST(ReplicationEmulation, UnlimitedBandwidthAddsNoDelay) {
    ManualClock clock;
    OutputEmulationDevice out;
    out.Initialize();
    Push(out, 100, 1, clock);
    Push(out, 100, 2, clock);
    EXPECT_EQ(PopAll(out, clock), (std::vector<uint16>{1, 2}));
}

TEST(ReplicationEmulation, LatencyHoldsEachItemItsExactTime) {
    ManualClock clock(1000);
    OutputEmulationDevice out;
    out.SetLatency(50);
    out.Initialize();
    Push(out, 40, 7, clock);
    clock.Advance(49);
    EXPECT_TRUE(PopAll(out, clock).empty());
    EXPECT_EQ(out.Peek(Time(clock.Get())), nullptr);
    clock.Advance(1);
    ASSERT_NE(out.Peek(Time(clock.Get())), nullptr);
    EXPECT_EQ(PopAll(out, clock), (std::vector<uint16>{7}));
}

TEST(ReplicationEmulation, JitterComesFromTheLayersSeededGenerator) {
    Platform::SeedRandom(4242);
    std::vector<uint64> expected;
    for (int i = 0; i < 5; ++i) expected.push_back(1000 + 10 + Platform::Random(20));
    Platform::SeedRandom(4242);
    ManualClock clock(1000);
    InputEmulationDevice in;
    in.SetLatency(10);
    in.SetJitter(20);
    in.Initialize();
    for (uint16 port = 0; port < 5; ++port) Push(in, 40, port, clock);
    std::vector<uint64> seen(5, 0);
    for (int step = 0; step <= 40; ++step) {
        for (uint16 port : PopAll(in, clock)) seen[port] = clock.Get();
        clock.Advance(1);
    }
    // Items leave in arrival order: each is out no earlier than its own due time.
    uint64 previous = 0;
    for (int i = 0; i < 5; ++i) {
        const uint64 due = std::max(expected[i], previous);
        EXPECT_EQ(seen[i], due) << i;
        previous = due;
    }
}

TEST(ReplicationEmulation, CapacityLosesWhatDoesNotFitWhileTheLinkIsBusy) {
    ManualClock clock(0);
    InputEmulationDevice in;
    in.SetCapacity(1000);
    in.SetBandwidth(8000);
    in.Initialize();
    Push(in, 600, 1, clock);   // on the wire until 600
    Push(in, 600, 2, clock);   // waits in the capacity stage
    EXPECT_EQ(in.GetBytesInUse(), 600u);
    Push(in, 600, 3, clock);   // does not fit: lost
    EXPECT_EQ(in.GetBytesInUse(), 600u);
    std::vector<std::pair<uint64, uint16>> popped;
    for (int step = 0; step <= 2000; ++step) {
        for (uint16 port : PopAll(in, clock)) popped.emplace_back(clock.Get(), port);
        clock.Advance(1);
    }
    EXPECT_EQ(popped, (std::vector<std::pair<uint64, uint16>>{{600, 1}, {1200, 2}}));
    EXPECT_EQ(in.GetBytesInUse(), 0u);
}

TEST(ReplicationEmulation, LossProbabilityIsAProbability) {
    InputEmulationDevice in;
    EXPECT_FALSE(in.SetLossProbability(1.5f));
    EXPECT_FALSE(in.SetLossProbability(-0.1f));
    EXPECT_FLOAT_EQ(in.GetLossProbability(), 0.0f);
    EXPECT_TRUE(in.SetLossProbability(1.0f));
    EXPECT_TRUE(in.SetLossProbability(0.0f));
}

TEST(ReplicationEmulation, ReorderingHoldsAnItemBehindTheNextFewOrUntilItsTimeIsUp) {
    ManualClock clock(0);
    InputEmulationDevice in;
    EXPECT_FALSE(in.SetReorderProbability(2.0f));
    EXPECT_FLOAT_EQ(in.GetReorderProbability(), 0.0f);
    in.Initialize();
    ASSERT_TRUE(in.SetReorderProbability(1.0f));
    // Every item that finds none held is held: 1 waits behind one to three
    // of 2, 3, 4, and the first to pass it is then held in turn.
    for (uint16 port = 1; port <= 4; ++port) Push(in, 40, port, clock);
    ASSERT_TRUE(in.SetReorderProbability(0.0f));
    std::vector<uint16> out = PopAll(in, clock);
    ASSERT_FALSE(out.empty());
    EXPECT_NE(out.front(), 1u) << "the first item was passed";
    EXPECT_GE(in.GetReorderedCount(), 1u);
    // What is still held goes on once its time is up, with the next arrival.
    clock.Advance(InputEmulationDevice::ReorderHoldMs);
    Push(in, 40, 9, clock);
    for (uint16 port : PopAll(in, clock)) out.push_back(port);
    std::vector<uint16> sorted = out;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<uint16>{1, 2, 3, 4, 9})) << "nothing is lost or doubled";
}

TEST(ReplicationEmulation, DestroyingADeviceReleasesWhatItHolds) {
    ManualClock clock;
    QueuedDatagram* item = Item(100, 1);
    {
        InputEmulationDevice in;
        in.SetLatency(1000);
        in.Initialize();
        in.Push(item, Time(clock.Get()));
        EXPECT_EQ(item->GetRefCount(), 2);
    }
    EXPECT_EQ(item->GetRefCount(), 1);
    item->Release();
}

TEST(ReplicationPerfCounter, LevelCoversTheLastSecondInSlots) {
    PerfCounter c;
    c.Init(u"test", Time(10000));
    c.Add(5, Time(10100));
    c.Add(7, Time(11050));
    EXPECT_EQ(c.Get(PerfCounter::Level, Time(11050)), 12u);   // 10100 and 11050 fall in different slots
    EXPECT_EQ(c.Get(PerfCounter::Level, Time(11100)), 7u);
    EXPECT_EQ(c.Get(PerfCounter::Total, Time(11100)), 12u);
    c.Add(1, Time(13000));   // more than a second later: the slots start afresh
    EXPECT_EQ(c.Get(PerfCounter::Level, Time(13000)), 1u);
    EXPECT_EQ(c.Get(6, Time(13000)), 0u);
    EXPECT_EQ(c.Get(0, Time(13000)), 0u);
}

TEST(ReplicationPerfCounter, ExtremesWaitForTheFirstSecondAndAverageRounds) {
    LogCapture capture;
    ManualClock clock(10000);
    PerfCounter c;
    c.Init(u"bits", Time(10000));
    c.Add(10, Time(10500));
    EXPECT_EQ(c.Get(PerfCounter::Minimum, Time(10999)), 0xFFFFFFFFu);
    EXPECT_EQ(c.Get(PerfCounter::Maximum, Time(10999)), 0u);
    clock.Advance(1000);   // exactly one second after the start: still no extremes
    c.Dump();
    EXPECT_EQ(capture.Events().back(), "PerfCounter bits: L=10, T=10, Mn= -1, Mx=0, A=0");
    c.Add(20, Time(11200));
    EXPECT_EQ(c.Get(PerfCounter::Maximum, Time(11200)), 30u);
    EXPECT_EQ(c.Get(PerfCounter::Minimum, Time(11200)), 30u);
    // 30 over 2 whole seconds, rounded.
    EXPECT_EQ(c.ComputeAverage(Time(12100)), 15u);
    c.Add(1, Time(12150));
    EXPECT_EQ(c.ComputeAverage(Time(12150)), 16u);   // 31 / 2 = 15.5 rounds up
}

TEST(ReplicationTransportStatistics, FiveNamedCounters) {
    ManualClock clock(5000);
    TransportStatistics stats;
    EXPECT_EQ(Narrow(stats.GetCounter(0).GetName()), "bits sent");
    EXPECT_EQ(Narrow(stats.GetCounter(4).GetName()), "packets lost");
    stats.Add(TransportStatistics::PacketsReceived, 3);
    stats.Add(5, 1);   // no such counter: nothing changes
    EXPECT_EQ(stats.Get(TransportStatistics::PacketsReceived, PerfCounter::Total), 3u);
    EXPECT_EQ(stats.Get(5, PerfCounter::Total), 0u);
    EXPECT_EQ(stats.Get(0, 6), 0u);
    stats.Reset();
    EXPECT_EQ(stats.Get(TransportStatistics::PacketsReceived, PerfCounter::Total), 0u);
}
