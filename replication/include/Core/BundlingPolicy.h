// The instance's switch for packing object messages into bundles, and its
// limits. It is active only while its flush job runs; nothing in this
// system starts the job, so messages go one by one unless a product does.
#pragma once

#include "replication/Core/MemoryManager.h"
#include "replication/Core/Result.h"

namespace Replication {

class Job;
class Message;
class MessageBundle;
class BundleSink;

// Flushes the bundles of every station of the instance; the object layer
// provides it.
class BundleFlusher {
public:
    virtual ~BundleFlusher() = default;
    virtual void FlushAllBundles() = 0;
};

class BundlingPolicy : public RootObject {
public:
    // Send flags the policy reads: a reliable message, and one that must not wait.
    static constexpr uint32 ReliableFlag = 0x01;
    static constexpr uint32 BypassFlag = 0x08;
    static constexpr int32 DefaultMaximumDelayMs = 75;
    static constexpr uint32 FlushPeriodMs = 50;

    static BundlingPolicy* Create();
    static BundlingPolicy* GetCurrent();
    static void DestroyCurrent();
    // The flushers the flush job runs, whatever the policy's life.
    static void AddFlusher(BundleFlusher* flusher);
    static void RemoveFlusher(BundleFlusher* flusher);

    ~BundlingPolicy();
    bool IsActive() const { return m_job != nullptr; }
    // Starts the flush job on the current scheduler (once); answers it.
    Job* Start();
    void Stop();
    int32 GetMaximumDelay() const { return m_maximumDelay; }
    uint32 GetMaximumSize() const { return m_maximumSize; }
    void SetMaximumDelay(int32 ms) { m_maximumDelay = ms; }
    void SetMaximumSize(uint32 bytes) { m_maximumSize = bytes; }
    // One station's message: past the bundle (after flushing it first when
    // the message is reliable) when it must not wait, else into it.
    Result Send(MessageBundle& bundle, BundleSink& sink, const Message& message, uint32 flags);
    // The flush job's run: every bundle once the maximum delay passed since the last flush.
    void FlushWhenDue();

private:
    int32 m_maximumDelay = DefaultMaximumDelayMs;
    uint32 m_maximumSize = 0xFFFFFFFFu;
    Job* m_job = nullptr;
    uint64 m_lastFlush = 0;
};

}  // namespace Replication
