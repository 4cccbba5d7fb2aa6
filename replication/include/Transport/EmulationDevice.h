// Devices that hold packets back to imitate a slow, distant or lossy link:
// chains of timed queues between sending and the socket (output) and
// between the socket and delivery (input). Uninitialised devices are a
// single plain queue.
#pragma once

#include "replication/Core/Time.h"
#include "replication/Transport/TimedQueue.h"

namespace Replication {

class EmulationDevice;

// The next send time of a link of limited bandwidth, carrying the fraction
// of a millisecond from one item to the next.
class BandwidthClock {
public:
    explicit BandwidthClock(const EmulationDevice& device);
    Time NextSendTime(uint32 bytes, Time now);
    Time GetNextFree() const { return m_nextFree; }
    float GetCarry() const { return m_carry; }

private:
    Time m_nextFree;
    float m_carry;
    const EmulationDevice& m_device;
};

class EmulationDevice : public RootObject {
public:
    static constexpr uint32 Unlimited = 0xFFFFFFFFu;

    EmulationDevice();
    virtual ~EmulationDevice();
    EmulationDevice(const EmulationDevice&) = delete;
    EmulationDevice& operator=(const EmulationDevice&) = delete;

    virtual void Initialize() = 0;
    void Push(QueuedDatagram* item) { Push(item, Time::GetLayerTime()); }
    void Push(QueuedDatagram* item, Time now);
    // The exit queue's head once due; Pop leaves the item to the caller
    // (with a reference), Peek leaves it in place.
    QueuedDatagram* Pop(Time now);
    QueuedDatagram* Pop() { return Pop(Time::GetLayerTime()); }
    QueuedDatagram* Peek(Time now);
    QueuedDatagram* Peek() { return Peek(Time::GetLayerTime()); }
    void RemoveHead();
    virtual TimedQueue* GetEntryStage() = 0;
    virtual TimedQueue* GetExitStage() = 0;

    bool IsInitialized() const { return m_initialized; }
    uint16 GetLatency() const { return m_latency; }
    void SetLatency(uint16 ms);
    uint16 GetJitter() const { return m_jitter; }
    void SetJitter(uint16 ms);
    uint16 GetOverhead() const { return m_overhead; }
    void SetOverhead(uint16 bytes) { m_overhead = bytes; }
    uint32 GetBandwidth() const { return m_bandwidth; }
    void SetBandwidth(uint32 bitsPerSecond) { m_bandwidth = bitsPerSecond; }
    BandwidthClock& GetClock() { return m_clock; }

protected:
    LatencyQueue* MakeLatencyStage();
    TimedQueue* MakeBandwidthStage();

    uint16 m_latency;
    uint16 m_jitter;
    uint16 m_overhead;
    uint32 m_bandwidth;
    BandwidthClock m_clock;
    LatencyQueue* m_latencyStage;
    TimedQueue* m_bandwidthStage;
    TimedQueue* m_endQueue;
    bool m_initialized;
};

// end queue -> bandwidth -> latency
class OutputEmulationDevice : public EmulationDevice {
public:
    void Initialize() override;
    TimedQueue* GetEntryStage() override { return m_endQueue; }
    TimedQueue* GetExitStage() override { return m_initialized ? m_latencyStage : m_endQueue; }
};

// latency -> reorder -> capacity -> bandwidth -> end queue
class InputEmulationDevice : public EmulationDevice {
public:
    InputEmulationDevice();
    ~InputEmulationDevice() override;
    void Initialize() override;
    TimedQueue* GetEntryStage() override { return m_initialized ? m_latencyStage : m_endQueue; }
    TimedQueue* GetExitStage() override { return m_endQueue; }

    uint32 GetCapacity() const { return m_capacity; }
    void SetCapacity(uint32 bytes) { m_capacity = bytes; }
    float GetLossProbability() const { return m_lossProbability; }
    // 0 to 1 inclusive; anything else is refused and the old value kept.
    bool SetLossProbability(float probability);
    // How often an arriving datagram is held back behind the next one to
    // three (a late one goes on after ReorderHoldMs whatever follows it);
    // 0 to 1 inclusive, as the loss.
    static constexpr uint32 ReorderHoldMs = 50;
    float GetReorderProbability() const { return m_reorderProbability; }
    bool SetReorderProbability(float probability);
    // What the device did to arriving datagrams so far.
    void NoteLost() { ++m_lost; }
    uint32 GetLostCount() const { return m_lost; }
    void NoteReordered() { ++m_reordered; }
    uint32 GetReorderedCount() const { return m_reordered; }
    uint32 GetBytesInUse() const { return m_bytesInUse; }

private:
    friend class CapacityStage;
    uint32 m_capacity;
    float m_lossProbability;
    float m_reorderProbability;
    TimedQueue* m_capacityStage;
    TimedQueue* m_reorderStage;
    uint32 m_bytesInUse;
    uint32 m_lost = 0;
    uint32 m_reordered = 0;
};

}  // namespace Replication
