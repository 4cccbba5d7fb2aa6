// The reliable transport over real loopback sockets, with seeded input loss
// from the emulation device. Waits are bounded on the real clock only to end
// a broken run; the verdicts read what arrived.
#include "replication/Core/Platform.h"
#include "replication/Transport/EmulationDevice.h"
#include "LoopbackPair.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace Replication;
using namespace ReplicationTest;

namespace {


template <typename Done>
bool PumpUntil(LoopbackPair& pair, Done done, int seconds = 120) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        pair.Pump();
    }
    return true;
}

TEST(RUDPLoopbackTest, MessagesArriveOnceInOrderUnderLoss) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.ok);
    ASSERT_TRUE(pair.Connect());
    ASSERT_NE(pair.accept.accepted, nullptr);
    InputEmulationDevice* input = pair.Datagrams()->GetInputDevice();
    ASSERT_NE(input, nullptr);
    Platform::SeedRandom(20261215);
    input->Initialize();
    ASSERT_TRUE(input->SetLossProbability(0.1f));

    // Every size around the fragment boundary and two messages of 256
    // fragments: enough packets that the seeded loss hits each kind.
    std::vector<std::string> sent;
    const uint32 sizes[] = {1, 2, 983, 984, 985, 5000, 255 * 984 + 1};
    for (uint32 i = 0; i < 240; ++i) {
        const uint32 size = i % 120 == 0 ? sizes[6] : sizes[i % 6] + i % 17;
        sent.push_back(PatternOf(size, i));
        Buffer* b = new Buffer(size);
        b->WriteAt(sent.back().data(), size, 0);
        ASSERT_TRUE(pair.endPoint->Send(*b, RUDPEndPoint::SendReliable));
        b->Release();
        if (pair.endPoint->GetWindow().GetHeldCount() > 2000)
            PumpUntil(pair, [&] { return pair.endPoint->GetWindow().GetHeldCount() < 500; });
    }
    ASSERT_TRUE(PumpUntil(pair, [&] { return pair.serverListener.messages.size() >= sent.size(); }));
    ASSERT_EQ(pair.serverListener.messages.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) ASSERT_TRUE(pair.serverListener.messages[i] == sent[i]) << i;
    EXPECT_TRUE(pair.clientListener.faults.empty());
    EXPECT_TRUE(pair.serverListener.faults.empty());
}

TEST(RUDPLoopbackTest, AKilledPeerIsDetectedBySilence) {
    LoopbackPair pair;
    ASSERT_TRUE(pair.ok);
    uint32 silence = 300, keepAlive = 50;
    pair.client->SetOption(RUDPTransport::SilenceTimeout, &silence);
    pair.client->SetOption(RUDPTransport::KeepAliveInterval, &keepAlive);
    ASSERT_TRUE(pair.Connect());
    // The server's transport goes away without a word: nothing answers any more.
    pair.server->Stop();
    ASSERT_TRUE(PumpUntil(pair, [&] { return !pair.clientListener.faults.empty(); }, 60));
    EXPECT_EQ(pair.clientListener.faults[0], RUDPEndPoint::FaultSilence);
    EXPECT_TRUE(pair.endPoint->IsFaulty());
}

}  // namespace
