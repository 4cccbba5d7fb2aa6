#include "replication/Transport/EmulationDevice.h"

#include "replication/Core/Platform.h"

#include <cmath>

namespace Replication {

// ---- stages ------------------------------------------------------------------

namespace {

// One item on the wire at a time.
class BandwidthStage : public TimedQueue {
public:
    explicit BandwidthStage(EmulationDevice& device) : m_device(device) {}
    bool Accept(QueuedDatagram* item, Time now) override {
        Process(now);
        if (!IsEmpty()) return false;
        Append(item, m_device.GetClock().NextSendTime(item->GetTraceSize(), now));
        return true;
    }

private:
    EmulationDevice& m_device;
};

}  // namespace

class CapacityStage : public TimedQueue {
public:
    explicit CapacityStage(InputEmulationDevice& device) : m_device(device) {}
    bool Accept(QueuedDatagram* item, Time now) override {
        const uint64 wanted = static_cast<uint64>(m_device.m_bytesInUse) + item->GetTraceSize();
        if (wanted > m_device.m_capacity) return true;   // taken and lost
        m_device.m_bytesInUse = static_cast<uint32>(wanted);
        Append(item, now);
        return true;
    }

protected:
    void OnRemoved(QueuedDatagram* item) override {
        const uint32 size = item->GetTraceSize();
        m_device.m_bytesInUse = m_device.m_bytesInUse > size ? m_device.m_bytesInUse - size : 0;
    }

private:
    InputEmulationDevice& m_device;
};

// Holds one datagram back while the next few pass it.
class ReorderStage : public TimedQueue {
public:
    explicit ReorderStage(InputEmulationDevice& device) : m_device(device) {}
    ~ReorderStage() override {
        if (m_held) m_held->Release();
    }
    bool Accept(QueuedDatagram* item, Time now) override {
        if (m_held && now.GetValue() >= m_heldSince.GetValue() + InputEmulationDevice::ReorderHoldMs) ReleaseHeld(now);
        if (!m_held && m_device.GetReorderProbability() > 0.0f &&
            Platform::RandomFloat(1.0f) < m_device.GetReorderProbability()) {
            item->AddRef();
            m_held = item;
            m_heldSince = now;
            m_overtakers = 1 + Platform::Random(3);
            m_device.NoteReordered();
            return true;
        }
        Append(item, now);
        if (m_held && --m_overtakers == 0) ReleaseHeld(now);
        return true;
    }

private:
    void ReleaseHeld(Time now) {
        Append(m_held, now);
        m_held->Release();
        m_held = nullptr;
    }
    InputEmulationDevice& m_device;
    QueuedDatagram* m_held = nullptr;
    Time m_heldSince;
    uint32 m_overtakers = 0;
};

// ---- bandwidth clock ---------------------------------------------------------

BandwidthClock::BandwidthClock(const EmulationDevice& device)
    : m_nextFree(Time::GetLayerTime()), m_carry(0.0f), m_device(device) {}

Time BandwidthClock::NextSendTime(uint32 bytes, Time now) {
    double transmission = 0.0;
    const uint32 bandwidth = m_device.GetBandwidth();
    if (bandwidth != EmulationDevice::Unlimited) {
        // A zero bandwidth would never send; the slowest link is 1 bit/s.
        const double bytesPerSecond = (bandwidth ? bandwidth : 1) / 8.0;
        transmission = (static_cast<double>(m_device.GetOverhead()) + bytes) * 1000.0 / bytesPerSecond;
    }
    transmission += m_carry;
    const double whole = std::floor(transmission);
    m_carry = static_cast<float>(transmission - whole);
    const Time start = m_nextFree > now ? m_nextFree : now;
    m_nextFree = Time(start.GetValue() + static_cast<uint64>(whole));
    return m_nextFree;
}

// ---- devices -----------------------------------------------------------------

EmulationDevice::EmulationDevice()
    : m_latency(0), m_jitter(0), m_overhead(0), m_bandwidth(Unlimited), m_clock(*this), m_latencyStage(nullptr),
      m_bandwidthStage(nullptr), m_endQueue(new TimedQueue), m_initialized(false) {}

EmulationDevice::~EmulationDevice() {
    delete m_latencyStage;
    delete m_bandwidthStage;
    delete m_endQueue;
}

LatencyQueue* EmulationDevice::MakeLatencyStage() { return new LatencyQueue(m_latency, m_jitter); }

void EmulationDevice::SetLatency(uint16 ms) {
    m_latency = ms;
    if (m_latencyStage) m_latencyStage->SetLatency(ms);
}

void EmulationDevice::SetJitter(uint16 ms) {
    m_jitter = ms;
    if (m_latencyStage) m_latencyStage->SetJitter(ms);
}
TimedQueue* EmulationDevice::MakeBandwidthStage() { return new BandwidthStage(*this); }

void EmulationDevice::Push(QueuedDatagram* item, Time now) {
    TimedQueue* entry = GetEntryStage();
    if (!item || !entry) return;
    entry->Accept(item, now);
    GetExitStage()->ProcessAll(now);
}

QueuedDatagram* EmulationDevice::Peek(Time now) {
    return GetExitStage()->PeekDue(now);
}

QueuedDatagram* EmulationDevice::Pop(Time now) {
    QueuedDatagram* item = Peek(now);
    if (!item) return nullptr;
    item->AddRef();
    GetExitStage()->PopHead();
    return item;
}

void EmulationDevice::RemoveHead() { GetExitStage()->PopHead(); }

void OutputEmulationDevice::Initialize() {
    if (m_initialized) return;
    m_bandwidthStage = MakeBandwidthStage();
    m_latencyStage = MakeLatencyStage();
    m_endQueue->AddSink(m_bandwidthStage);
    m_bandwidthStage->AddSink(m_latencyStage);
    m_initialized = true;
}

InputEmulationDevice::InputEmulationDevice()
    : m_capacity(10000000), m_lossProbability(0.0f), m_reorderProbability(0.0f), m_capacityStage(nullptr),
      m_reorderStage(nullptr), m_bytesInUse(0) {}

InputEmulationDevice::~InputEmulationDevice() {
    // Stages hand bytes back to the device as they empty: destroy them
    // while the device is whole.
    delete m_latencyStage;
    m_latencyStage = nullptr;
    delete m_reorderStage;
    m_reorderStage = nullptr;
    delete m_capacityStage;
    m_capacityStage = nullptr;
}

void InputEmulationDevice::Initialize() {
    if (m_initialized) return;
    m_latencyStage = MakeLatencyStage();
    m_reorderStage = new ReorderStage(*this);
    m_capacityStage = new CapacityStage(*this);
    m_bandwidthStage = MakeBandwidthStage();
    m_latencyStage->AddSink(m_reorderStage);
    m_reorderStage->AddSink(m_capacityStage);
    m_capacityStage->AddSink(m_bandwidthStage);
    m_bandwidthStage->AddSink(m_endQueue);
    m_initialized = true;
}

bool InputEmulationDevice::SetLossProbability(float probability) {
    if (!(probability >= 0.0f && probability <= 1.0f)) return false;
    m_lossProbability = probability;
    return true;
}

bool InputEmulationDevice::SetReorderProbability(float probability) {
    if (!(probability >= 0.0f && probability <= 1.0f)) return false;
    m_reorderProbability = probability;
    return true;
}

}  // namespace Replication
