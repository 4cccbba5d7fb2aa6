// What the game class tests share: the layer's classes and the game's
// registered for each test, and the bytes of a message for comparing.
#pragma once

#include "netbridge/Zanthe/GameClasses.h"
#include "replication/Core/Buffer.h"
#include "replication/Core/Message.h"
#include "replication/Replica/DataSet.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/SyncSimModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace GameNetTest {

using namespace Replication;

class GameClassesFixture : public ::testing::Test {
protected:
    void SetUp() override {
        CoreClasses::Register();
        LockStepClasses::Register();
        ASSERT_TRUE(GameNet::GameClasses::Register());
    }
    void TearDown() override {
        GameNet::GameClasses::Unregister();
        LockStepClasses::Unregister();
    }
    template <typename T>
    std::unique_ptr<T> Make(GameNet::ClassOffset offset, uint32 objectID = 1) const {
        const ROClass& cls = GameNet::GameClasses::Descriptor(offset);
        return std::unique_ptr<T>(static_cast<T*>(cls.CreateDO(ROHandle(cls.GetClassID(), objectID))));
    }
};

// The payload of a message (without its length header).
inline std::vector<uint8> Payload(const Message& m) {
    const Buffer* b = m.GetBuffer();
    return std::vector<uint8>(b->GetData() + Message::HeaderSize, b->GetData() + b->GetSize());
}

// What was written, as a station receives it.
inline std::unique_ptr<Message> Received(const Message& written) { return std::make_unique<Message>(written.GetBuffer()); }

inline uint32 Read32(const std::vector<uint8>& bytes, size_t at) {
    return static_cast<uint32>(bytes[at]) | static_cast<uint32>(bytes[at + 1]) << 8 |
           static_cast<uint32>(bytes[at + 2]) << 16 | static_cast<uint32>(bytes[at + 3]) << 24;
}

}  // namespace GameNetTest
