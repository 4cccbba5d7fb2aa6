// A queue of datagrams, each held until its release time, which hands them
// on strictly in insertion order to its sinks (further queues): an entry
// whose time has come waits behind an earlier one whose time has not. The
// transport's emulation devices chain such queues to delay, space out, lose
// and reorder datagrams.
#pragma once

#include "replication/Core/Time.h"
#include "replication/Transport/QueuedDatagram.h"

#include <deque>
#include <vector>

namespace Replication {

class TimedQueue : public RootObject {
public:
    TimedQueue() = default;
    virtual ~TimedQueue();
    TimedQueue(const TimedQueue&) = delete;
    TimedQueue& operator=(const TimedQueue&) = delete;

    // Appends the entry (taking a reference on the datagram), then processes.
    void Insert(QueuedDatagram* item, Time release, Time now);
    // A datagram offered by an upstream queue: true when taken (a sink may
    // take one to throw it away); refused, it is offered again at the next
    // processing. A plain queue takes it, due at once.
    virtual bool Accept(QueuedDatagram* item, Time now);
    // Without sinks, nothing; else every due head is offered to every sink
    // and leaves once all of them took it.
    void Process(Time now);
    // The upstream queues first, then this one.
    void ProcessAll(Time now);
    // After ProcessAll: the head when its release time has come (the time
    // given back when asked for), else null; the entry stays.
    QueuedDatagram* PeekDue(Time now, Time* release = nullptr);
    void PopHead();
    void Flush();
    bool IsEmpty() const { return m_entries.empty(); }
    uint32 GetCount() const { return static_cast<uint32>(m_entries.size()); }
    // The sink is downstream of this queue, this queue upstream of the sink.
    void AddSink(TimedQueue* sink);

protected:
    // Appends without processing: what a sink's Accept does.
    void Append(QueuedDatagram* item, Time release);
    virtual void OnRemoved(QueuedDatagram* item) { (void)item; }

private:
    struct Entry {
        QueuedDatagram* item;
        Time release;
    };
    std::deque<Entry, LayerAllocator<Entry>> m_entries;
    std::vector<TimedQueue*, LayerAllocator<TimedQueue*>> m_upstream;
    std::vector<TimedQueue*, LayerAllocator<TimedQueue*>> m_sinks;
};

// Delays each datagram by the latency, plus a draw in [0, jitter) of the
// layer's generator when there is jitter; the time it is given is ignored.
class LatencyQueue : public TimedQueue {
public:
    LatencyQueue(uint16 latency, uint16 jitter) : m_latency(latency), m_jitter(jitter) {}
    void SetLatency(uint16 ms) { m_latency = ms; }
    void SetJitter(uint16 ms) { m_jitter = ms; }
    uint16 GetLatency() const { return m_latency; }
    uint16 GetJitter() const { return m_jitter; }
    void Insert(QueuedDatagram* item, Time now) { TimedQueue::Insert(item, ReleaseTime(now), now); }
    bool Accept(QueuedDatagram* item, Time now) override;

private:
    Time ReleaseTime(Time now) const;
    uint16 m_latency;
    uint16 m_jitter;
};

}  // namespace Replication
