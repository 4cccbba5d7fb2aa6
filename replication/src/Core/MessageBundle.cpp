/*
 * Packs the payloads of several messages into one message, each behind a 32-bit size, and hands
 * the whole to a sink. Add returns true when the bundle is due to go out; Flush then closes it
 * with a zero size, sends it and calls Reset, which opens the next bundle with the message held
 * back, if there is one.
 */
#include "replication/Core/MessageBundle.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/Time.h"

namespace Replication {

namespace {
const uint8* PayloadOf(const Message& message) {
    const Buffer* bytes = message.GetBuffer();
    return bytes ? bytes->GetData() + Message::HeaderSize : nullptr;
}
}  // namespace

MessageBundle::MessageBundle() : m_pendingFlags(0), m_startTime(0), m_flags(0), m_noPending(true) { Reset(); }

void MessageBundle::Append(const Message& message, uint32 flags) {
    const uint32 size = message.GetPayloadSize();
    m_bundle.AddUInt32(size);
    if (size) m_bundle.AddBytes(PayloadOf(message), size);
    m_flags |= flags;
}

void MessageBundle::Reset() {
    m_bundle.Reset();
    m_flags = 0;
    m_bundle.AddByte(BundleKind);
    if (m_noPending) return;
    const uint32 size = m_pending.GetPayloadSize();
    m_bundle.AddUInt32(size);
    if (size) m_bundle.AddBytes(PayloadOf(m_pending), size);
    // The pending flags stay as they were: a reset does not clear them.
    m_flags |= m_pendingFlags;
    m_startTime = Time::GetLayerTime().GetValue();
    m_pending.Reset();
    m_noPending = true;
}

bool MessageBundle::WouldOverflow(const Message& message, uint32 maximumSize) const {
    // Besides the payload, this counts its size field and the zero size that Flush appends. With a
    // capacity of 100 and 50 bytes bundled, a payload of 42 fits (42 + 4 + 50 + 4 = 100) and one
    // of 43 does not.
    const uint64 capacity = maximumSize < DatagramCapacity ? maximumSize : DatagramCapacity;
    return static_cast<uint64>(message.GetPayloadSize()) + 4 + m_bundle.GetPayloadSize() + 4 > capacity;
}

bool MessageBundle::Add(const Message& message, uint32 flags, uint32 maximumSize, int32 maximumDelayMs) {
    if (IsEmpty()) {
        m_startTime = Time::GetLayerTime().GetValue();
        // A message too large for any bundle still goes at once, alone.
        const bool overflows = WouldOverflow(message, maximumSize);
        Append(message, flags);
        return overflows;
    }
    if (WouldOverflow(message, maximumSize)) {
        // Only one message waits: a second would have flushed the first.
        m_pending.Reset();
        const uint32 size = message.GetPayloadSize();
        if (size) m_pending.AddBytes(PayloadOf(message), size);
        m_pendingFlags |= flags;
        m_noPending = false;
        return true;
    }
    Append(message, flags);
    const uint64 now = Time::GetLayerTime().GetValue();
    // A negative delay turns the time limit off. The age must exceed the limit, and the test
    // against m_startTime keeps the unsigned subtraction from wrapping.
    return maximumDelayMs >= 0 && now > m_startTime && now - m_startTime > static_cast<uint64>(maximumDelayMs);
}

Result MessageBundle::Flush(BundleSink& sink) {
    if (IsEmpty()) return REPL_RESULT(ResultCode::Success);
    m_bundle.AddUInt32(0);
    const Result sent = sink.SendBundle(m_bundle, m_flags);
    // Runs whatever the sink returned, so a bundle that failed to send is not kept.
    Reset();
    return sent;
}

}  // namespace Replication
