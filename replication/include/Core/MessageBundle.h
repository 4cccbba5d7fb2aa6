// The messages waiting to go to one station as a single BUNDLE message:
// the kind byte 15, then each message's payload behind its u32 length, then
// a u32 0. A message that would make the bundle too large for one datagram
// waits as the next bundle's first.
#pragma once

#include "replication/Core/Message.h"
#include "replication/Core/Result.h"

namespace Replication {

// Where a flushed bundle goes: the station's end point.
class BundleSink {
public:
    virtual ~BundleSink() = default;
    virtual Result SendBundle(const Message& bundle, uint32 flags) = 0;
};

class MessageBundle {
public:
    static constexpr uint8 BundleKind = 15;
    // The transport's largest datagram payload.
    static constexpr uint32 DatagramCapacity = 1000;

    MessageBundle();
    MessageBundle(const MessageBundle&) = delete;
    MessageBundle& operator=(const MessageBundle&) = delete;

    // Opens the next bundle, starting with the waiting message if any.
    void Reset();
    bool IsEmpty() const { return m_bundle.GetPayloadSize() <= 1; }
    bool HasPending() const { return !m_noPending; }
    bool WouldOverflow(const Message& message, uint32 maximumSize) const;
    // True when the bundle should be flushed now: it overflowed, a message
    // had to wait, or it collected for longer than the maximum delay.
    bool Add(const Message& message, uint32 flags, uint32 maximumSize, int32 maximumDelayMs);
    // Sends what the bundle holds, closed by its end mark; an empty bundle sends nothing.
    Result Flush(BundleSink& sink);
    const Message& GetBundle() const { return m_bundle; }

private:
    void Append(const Message& message, uint32 flags);

    Message m_bundle;
    Message m_pending;
    uint32 m_pendingFlags;
    uint64 m_startTime;
    uint32 m_flags;
    bool m_noPending;
};

}  // namespace Replication
