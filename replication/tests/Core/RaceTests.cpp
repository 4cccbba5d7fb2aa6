// Reference counts read while other threads change them. These cases are
// also built with the thread sanitizer (replication_race_tests), which
// reports any read of a count that bypasses the reference lock.
#include "replication/Core/Buffer.h"
#include "replication/Core/Message.h"
#include "replication/Core/RefCountedObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Replication;

namespace {
// Takes and gives back references on an object until told to stop.
class Churn {
public:
    explicit Churn(RefCountedObject* object)
        : m_thread([this, object] {
              while (!m_stop.load()) {
                  object->AddRef();
                  object->Release();
                  m_rounds.fetch_add(1);
              }
          }) {
        while (m_rounds.load() == 0) std::this_thread::yield();
    }
    ~Churn() {
        m_stop.store(true);
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_rounds{0};
    std::thread m_thread;
};
}  // namespace

TEST(ReplicationRaces, RefCountIsReadUnderTheReferenceLock) {
    Buffer* buffer = new Buffer(16);
    {
        Churn churn(buffer);
        for (int i = 0; i < 2000; ++i) {
            const uint16 count = buffer->GetRefCount();
            ASSERT_TRUE(count == 1 || count == 2) << count;
        }
    }
    EXPECT_EQ(buffer->GetRefCount(), 1);
    buffer->Release();
}

TEST(ReplicationRaces, ResetLeavesASharedBufferToItsOtherHolders) {
    Buffer* shared = new Buffer(16);
    {
        Churn churn(shared);
        for (int i = 0; i < 500; ++i) {
            Message received(shared);
            received.Reset();   // shared by the churn and this test: replaced, not cleared
            ASSERT_NE(received.GetBuffer(), shared);
        }
    }
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared->Release();
}

// Holders on several threads read one buffer at once, each through a
// reference a message takes of its own and through the reference the thread
// holds. Whatever the interleaving, every step on the count is matched: the
// count ends at its creator's one reference and every read sees the bytes.
TEST(ReplicationRaces, HeldAndBorrowedReadsOnManyThreadsKeepTheCountExact) {
    Message source;
    source.AddUInt32(0xA5A55A5Au).AddUInt64(0x0102030405060708ull);
    Buffer* shared = new Buffer(*source.GetBuffer());
    std::atomic<int> wrong{0};
    auto read = [&](Message& m) {
        uint32 a = 0;
        uint64 b = 0;
        if (!m.IsValid() || !m.ExtractUInt32(a) || !m.ExtractUInt64(b) || a != 0xA5A55A5Au || b != 0x0102030405060708ull)
            wrong.fetch_add(1);
    };
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t)
        readers.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                shared->AddRef();   // this thread's own reference
                {
                    Message held(shared);
                    read(held);
                }
                {
                    Message lent(shared, Message::Borrow);
                    read(lent);
                }
                shared->Release();
            }
        });
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared->Release();
}
