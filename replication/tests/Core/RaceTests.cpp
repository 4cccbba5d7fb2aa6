// Reference counts read while other threads change them. These cases are
// also built with the thread sanitizer (replication_race_tests), which
// reports any read of a count that bypasses the reference lock.
#include "replication/Core/Buffer.h"
#include "replication/Core/Message.h"
#include "replication/Core/RefCountedObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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
