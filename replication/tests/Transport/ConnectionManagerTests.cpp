// The connection manager's accept decisions and the connection job trying
// a station's URLs in order, over the in-memory rig.
#include "replication/Core/Buffer.h"
#include "replication/Core/CallContext.h"
#include "replication/Transport/ConnectionManager.h"
#include "replication/Transport/JobConnectEndPoint.h"
#include "RUDPTestRig.h"

#include <gtest/gtest.h>

using namespace Replication;
using namespace ReplicationTest;

namespace {

class ConnectionTest : public ::testing::Test {
protected:
    ConnectionTest() {
        rig.a.Listen(nullptr);
        client.AddTransport(rig.a.rudp);
        rig.b.Listen(nullptr);
        server.AddTransport(rig.b.rudp);
        server.SetAccepting(true);
    }
    static bool Accept(void* context, Buffer* request, Buffer* response, RUDPEndPoint*) {
        auto* self = static_cast<ConnectionTest*>(context);
        ++self->callbacks;
        self->requests.emplace_back(request ? std::string(reinterpret_cast<const char*>(request->GetData()), request->GetSize()) : "");
        if (!self->answer.empty()) response->WriteAt(self->answer.data(), static_cast<uint32>(self->answer.size()), 0);
        return self->acceptAll;
    }
    StationURL Unreachable(uint32 last) {
        StationURL url = rig.b.URL();
        SocketAddress a = FakeAddress(0x7F000000u | last, 7002);
        url.FromSocketAddress(a);
        return url;
    }
    // Drives the job and the wire until the call ends.
    void Run(CallContext* call, uint32 limitMs = 20000) {
        for (uint32 i = 0; i < limitMs && call->GetState() == CallContext::CallInProgress; ++i) {
            rig.core.Scheduler()->Dispatch(-1, true);
            rig.Tick();
        }
    }
    std::size_t SentTo(const SocketAddress& to) {
        std::size_t n = 0;
        for (const auto& d : rig.wire.log)
            if (d.to == to) ++n;
        return n;
    }
    Rig rig;
    RecordingEndPointListener clientListener, serverListener;
    ConnectionManager client{&clientListener};
    ConnectionManager server{&serverListener};
    int callbacks = 0;
    std::vector<std::string> requests;
    std::string answer;
    bool acceptAll = true;
};

TEST_F(ConnectionTest, RequestsAreRefusedWhileNotAccepting) {
    server.SetAccepting(false);
    server.SetAcceptCallback(&Accept, this);
    RUDPEndPoint* ep = client.GetEndPoint(rig.b.URL());
    ASSERT_NE(ep, nullptr);
    ep->Connect(nullptr, nullptr, &Rig::Ignore, nullptr, 1000);
    rig.Tick(1200);
    EXPECT_EQ(callbacks, 0);
    EXPECT_FALSE(ep->IsConnected());
    EXPECT_EQ(rig.b.rudp->GetEndPointCount(), 0u);
    ep->GiveBack();
}

TEST_F(ConnectionTest, TheAcceptCallbackDecidesAndAnswers) {
    server.SetAcceptCallback(&Accept, this);
    struct Case { bool accept; std::string answer; bool connected; } cases[] = {
        {true, "pass", true}, {true, "", true}, {false, "no", false}};
    for (const auto& c : cases) {
        acceptAll = c.accept;
        answer = c.answer;
        RUDPEndPoint* ep = client.GetEndPoint(rig.b.URL());
        Buffer* request = new Buffer(8);
        request->WriteAt("join", 4, 0);
        Buffer response(16);
        response.WriteAt("stale", 5, 0);
        ep->Connect(request, &response, &Rig::Ignore, nullptr, 600);
        request->Release();
        rig.TickUntil([&] { return !ep->IsConnecting(); }, 2000);
        EXPECT_EQ(ep->IsConnected(), c.connected);
        EXPECT_EQ(requests.back(), "join");
        if (c.connected) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(response.GetData()), response.GetSize()), c.answer);
            EXPECT_EQ(ep->GetListener(), &clientListener);
            EXPECT_TRUE(ep->Disconnect(&Rig::Ignore, nullptr, 1000));
            rig.TickUntil([&] { return ep->IsNotConnected(); }, 2000);
        }
        ep->GiveBack();
        rig.Tick(5);
    }
    // A refused peer retransmits its request and is asked again.
    EXPECT_GE(callbacks, 3);
}

TEST_F(ConnectionTest, TheJobTriesEachURLWithItsShareUntilOneConnects) {
    StationURL third = rig.b.URL();
    third.SetCID(31);
    StationURLList urls{Unreachable(7), Unreachable(8), third};
    CallContext* call = new CallContext;
    RUDPEndPoint* connected = nullptr;
    ASSERT_TRUE(client.ConnectEndPoint(call, nullptr, nullptr, urls, &connected, 3000));
    EXPECT_EQ(call->GetState(), CallContext::CallInProgress);
    const uint64 start = rig.clock.Get();
    Run(call);
    EXPECT_EQ(call->GetState(), CallContext::CallSuccess);
    ASSERT_NE(connected, nullptr);
    EXPECT_TRUE(connected->IsConnected());
    EXPECT_EQ(connected->GetCID(), 31u);
    EXPECT_EQ(connected->GetListener(), &clientListener);
    // Two unreachable attempts of 1000 ms each came first.
    EXPECT_GE(rig.clock.Get() - start, 2000u);
    EXPECT_GT(SentTo(FakeAddress(0x7F000007u, 7002)), 0u);
    EXPECT_GT(SentTo(FakeAddress(0x7F000008u, 7002)), 0u);
    connected->GiveBack();
    call->Release();
}

TEST_F(ConnectionTest, LaterURLsAreNotTriedOnceOneConnects) {
    StationURLList urls{rig.b.URL(), Unreachable(7)};
    CallContext* call = new CallContext;
    RUDPEndPoint* connected = nullptr;
    ASSERT_TRUE(client.ConnectEndPoint(call, nullptr, nullptr, urls, &connected, 0xFFFFFFFFu));
    Run(call);
    EXPECT_EQ(call->GetState(), CallContext::CallSuccess);
    EXPECT_EQ(SentTo(FakeAddress(0x7F000007u, 7002)), 0u);
    connected->GiveBack();
    call->Release();
}

TEST_F(ConnectionTest, EveryAttemptFailingFailsTheCall) {
    struct Case { StationURLList urls; } cases[] = {{{Unreachable(7), Unreachable(8)}}, {{}}};
    for (const auto& c : cases) {
        CallContext* call = new CallContext;
        RUDPEndPoint* connected = nullptr;
        ASSERT_TRUE(client.ConnectEndPoint(call, nullptr, nullptr, c.urls, &connected, 1000));
        Run(call);
        EXPECT_EQ(call->GetState(), CallContext::CallFailure);
        EXPECT_EQ(call->GetOutcome().GetCode(), ResultCode::EndPointWrongState);
        EXPECT_EQ(connected, nullptr);
        call->Release();
    }
    // A context already in progress is refused without side effects.
    CallContext* busy = new CallContext;
    ASSERT_TRUE(busy->Start());
    RUDPEndPoint* slot = nullptr;
    EXPECT_FALSE(client.ConnectEndPoint(busy, nullptr, nullptr, StationURLList{rig.b.URL()}, &slot, 1000));
    busy->Release();
}

TEST_F(ConnectionTest, PerURLShareOfTheTimeout) {
    StationURLList urls{Unreachable(7), Unreachable(8), Unreachable(9)};
    struct Case { Time deadline; uint32 share; } cases[] = {
        {Time(rig.clock.Get() + 3000), 1000}, {Time(0), 0xFFFFFFFFu / 3}, {Time(rig.clock.Get() - 1), 0}};
    for (const auto& c : cases) {
        JobConnectEndPoint* job = new JobConnectEndPoint(&client, 0, nullptr, nullptr, urls, nullptr, c.deadline);
        EXPECT_EQ(job->GetPerURLTimeout(), c.share);
        job->Release();
    }
}

TEST_F(ConnectionTest, ADiscardedCallCancelsTheJobQuietly) {
    CallContext* call = new CallContext;
    RUDPEndPoint* connected = nullptr;
    ASSERT_TRUE(client.ConnectEndPoint(call, nullptr, nullptr, StationURLList{rig.b.URL()}, &connected, 1000));
    call->Release();
    for (int i = 0; i < 50; ++i) {
        rig.core.Scheduler()->Dispatch(-1, true);
        rig.Tick();
    }
    EXPECT_EQ(connected, nullptr);
    EXPECT_EQ(rig.core.Scheduler()->GetTotalQueueSize(), 0u);
    EXPECT_TRUE(rig.wire.log.empty());
}

TEST_F(ConnectionTest, DisconnectCompletesTheCallAndGivesTheEndPointBack) {
    RUDPEndPoint* ep = client.GetEndPoint(rig.b.URL());
    ep->Connect(nullptr, nullptr, &Rig::Ignore, nullptr, 1000);
    rig.TickUntil([&] { return ep->IsConnected(); }, 100);
    ep->AddRef();
    CallContext* call = new CallContext;
    ASSERT_TRUE(client.DisconnectEndPoint(call, ep));
    rig.TickUntil([&] { return call->GetState() != CallContext::CallInProgress; }, 2000);
    EXPECT_EQ(call->GetState(), CallContext::CallSuccess);
    EXPECT_EQ(ep->GetUserCount(), 0u);
    EXPECT_EQ(rig.a.rudp->GetEndPointCount(), 0u);
    call->Release();
    rig.Tick();
    ep->Release();

    // The caller gave up its context first: the end point still goes back.
    RUDPEndPoint* second = client.GetEndPoint(rig.b.URL());
    second->Connect(nullptr, nullptr, &Rig::Ignore, nullptr, 1000);
    rig.TickUntil([&] { return second->IsConnected(); }, 100);
    CallContext* gone = new CallContext;
    ASSERT_TRUE(client.DisconnectEndPoint(gone, second));
    gone->Release();
    rig.Tick(20);
    EXPECT_EQ(rig.a.rudp->GetEndPointCount(), 0u);
    CallContext* idle = new CallContext;
    EXPECT_FALSE(client.DisconnectEndPoint(idle, nullptr));
    idle->Release();
}

// The transports outlive a manager taken down with its listener: once it is
// detached, nothing that arrives on them reaches either.
TEST(ConnectionManagerLifetime, ADetachedManagerLeavesNoListenerOnItsTransportsOrTheirEndPoints) {
    Rig rig;
    rig.a.Listen(nullptr);
    rig.b.Listen(nullptr);
    RecordingEndPointListener clientListener, serverListener;
    ConnectionManager client{&clientListener};
    client.AddTransport(rig.a.rudp);
    ConnectionManager server{&serverListener};
    server.AddTransport(rig.b.rudp);
    server.SetAccepting(true);
    RUDPEndPoint* ep = client.GetEndPoint(rig.b.URL());
    ASSERT_NE(ep, nullptr);
    ep->Connect(nullptr, nullptr, &Rig::Ignore, nullptr, 1000);
    rig.TickUntil([&] { return ep->IsConnected(); }, 200);
    ASSERT_TRUE(ep->IsConnected());
    auto send = [&](const char* text) {
        Buffer* b = new Buffer(16);
        b->WriteAt(text, 4, 0);
        EXPECT_TRUE(ep->Send(*b, RUDPEndPoint::SendReliable));
        b->Release();
        rig.Tick(50);
    };
    send("one.");
    ASSERT_EQ(serverListener.messages.size(), 1u);
    EXPECT_EQ(rig.b.rudp->GetListener(), &server);

    server.DetachFromTransports();
    EXPECT_EQ(rig.b.rudp->GetListener(), nullptr);
    send("two.");
    EXPECT_EQ(serverListener.messages.size(), 1u);

    client.DetachFromTransports();
    EXPECT_EQ(ep->GetListener(), nullptr);
    EXPECT_EQ(rig.a.rudp->GetListener(), nullptr);
    ep->GiveBack();
}

}  // namespace
