// Bundles of object messages for one station: what a bundle holds, when it
// asks to be flushed, the message that waits for the next one, and the
// messages that go past it.
#include "replication/Core/Buffer.h"
#include "replication/Core/BundlingPolicy.h"
#include "replication/Core/Message.h"
#include "replication/Core/MessageBundle.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Replication;

namespace {

// Keeps every payload it is given, with its flags.
struct RecordingSink : BundleSink {
    Result SendBundle(const Message& message, uint32 flags) override {
        const Buffer* bytes = message.GetBuffer();
        sent.emplace_back(reinterpret_cast<const char*>(bytes->GetData()) + Message::HeaderSize, message.GetPayloadSize());
        this->flags.push_back(flags);
        return REPL_RESULT(ResultCode::Success);
    }
    std::vector<std::string> sent;
    std::vector<uint32> flags;
};

// A message of n payload bytes, each the given letter.
struct Payload {
    Payload(uint32 n, char letter) {
        message.AddBytes(std::string(n, letter).data(), n);
    }
    Message message;
};

// The payloads a BUNDLE carries, checked against its own form.
std::vector<std::string> Unbundle(const std::string& bundle) {
    std::vector<std::string> out;
    EXPECT_FALSE(bundle.empty());
    EXPECT_EQ(static_cast<uint8>(bundle[0]), MessageBundle::BundleKind);
    size_t at = 1;
    for (;;) {
        EXPECT_LE(at + 4, bundle.size());
        if (at + 4 > bundle.size()) return out;
        uint32 length = 0;
        for (int i = 0; i < 4; ++i) length |= static_cast<uint32>(static_cast<uint8>(bundle[at + i])) << (8 * i);
        at += 4;
        if (length == 0) break;
        out.push_back(bundle.substr(at, length));
        at += length;
    }
    EXPECT_EQ(at, bundle.size());
    return out;
}

TEST(ReplicationBundling, AMessageThatWouldOverflowWaitsForTheNextBundle) {
    ReplicationTest::ManualClock clock;
    MessageBundle bundle;
    RecordingSink sink;
    EXPECT_TRUE(bundle.IsEmpty());
    // An empty bundle sends nothing.
    EXPECT_TRUE(bundle.Flush(sink).IsSuccess());
    EXPECT_TRUE(sink.sent.empty());

    Payload small(100, 'a'), large(900, 'b'), last(10, 'c');
    EXPECT_FALSE(bundle.Add(small.message, 1, 0xFFFFFFFFu, 75));
    EXPECT_EQ(bundle.GetBundle().GetPayloadSize(), 105u);
    // (900 + 4) + (105 + 4) = 1013 is past the datagram's 1000.
    EXPECT_TRUE(bundle.WouldOverflow(large.message, 0xFFFFFFFFu));
    EXPECT_TRUE(bundle.Add(large.message, 8, 0xFFFFFFFFu, 75));
    EXPECT_TRUE(bundle.HasPending());
    ASSERT_TRUE(bundle.Flush(sink).IsSuccess());
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(Unbundle(sink.sent[0]), std::vector<std::string>{std::string(100, 'a')});
    EXPECT_EQ(sink.flags[0], 1u);
    // The next bundle starts with the one that waited, and its flags.
    EXPECT_FALSE(bundle.HasPending());
    EXPECT_FALSE(bundle.IsEmpty());
    EXPECT_FALSE(bundle.Add(last.message, 0, 0xFFFFFFFFu, 75));
    ASSERT_TRUE(bundle.Flush(sink).IsSuccess());
    ASSERT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(Unbundle(sink.sent[1]), (std::vector<std::string>{std::string(900, 'b'), std::string(10, 'c')}));
    EXPECT_EQ(sink.flags[1], 8u);
    EXPECT_TRUE(bundle.IsEmpty());

    // A smaller maximum size is the limit; a message too large for any
    // bundle asks for a flush at once and goes alone.
    EXPECT_TRUE(bundle.WouldOverflow(last.message, 14));
    EXPECT_FALSE(bundle.WouldOverflow(last.message, 19));
    Payload huge(1200, 'h');
    EXPECT_TRUE(bundle.Add(huge.message, 0, 0xFFFFFFFFu, 75));
    ASSERT_TRUE(bundle.Flush(sink).IsSuccess());
    EXPECT_EQ(Unbundle(sink.sent[2]), std::vector<std::string>{std::string(1200, 'h')});
}

TEST(ReplicationBundling, ABundleAsksForAFlushOnceItWaitedLongerThanTheDelay) {
    ReplicationTest::ManualClock clock;
    MessageBundle bundle;
    Payload one(4, 'x');
    EXPECT_FALSE(bundle.Add(one.message, 0, 0xFFFFFFFFu, 75));
    clock.Advance(75);
    EXPECT_FALSE(bundle.Add(one.message, 0, 0xFFFFFFFFu, 75));
    clock.Advance(1);
    EXPECT_TRUE(bundle.Add(one.message, 0, 0xFFFFFFFFu, 75));
}

TEST(ReplicationBundling, AMessageThatMustNotWaitGoesAfterTheBundleWhenReliable) {
    ReplicationTest::ManualClock clock;
    BundlingPolicy policy;
    EXPECT_FALSE(policy.IsActive());
    EXPECT_EQ(policy.GetMaximumDelay(), 75);
    MessageBundle bundle;
    RecordingSink sink;
    Payload queued(3, 'q'), urgent(2, 'u'), loose(2, 'l');
    ASSERT_TRUE(policy.Send(bundle, sink, queued.message, 0).IsSuccess());
    EXPECT_TRUE(sink.sent.empty());
    // Unreliable, it may pass the bundle; reliable, the bundle goes first.
    ASSERT_TRUE(policy.Send(bundle, sink, loose.message, BundlingPolicy::BypassFlag).IsSuccess());
    ASSERT_TRUE(policy.Send(bundle, sink, urgent.message, BundlingPolicy::BypassFlag | BundlingPolicy::ReliableFlag).IsSuccess());
    ASSERT_EQ(sink.sent.size(), 3u);
    EXPECT_EQ(sink.sent[0], "ll");
    EXPECT_EQ(Unbundle(sink.sent[1]), std::vector<std::string>{"qqq"});
    EXPECT_EQ(sink.sent[2], "uu");
    EXPECT_TRUE(bundle.IsEmpty());
}

}  // namespace
