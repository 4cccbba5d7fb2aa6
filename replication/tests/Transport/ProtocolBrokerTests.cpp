// The request broker: wire forms of requests and responses, unknown
// protocols, postponement, caller identities, fault notifications, cloning
// from a parent, in-process calls, and a call across two connected
// stations of the in-memory rig.
#include "replication/Core/Buffer.h"
#include "replication/Core/CallContext.h"
#include "replication/Core/CallerIdentityStack.h"
#include "replication/Core/Message.h"
#include "replication/Core/Scheduler.h"
#include "replication/Transport/CallProtocolMethod.h"
#include "replication/Transport/Protocol.h"
#include "replication/Transport/ProtocolRequestBroker.h"
#include "replication/Transport/ServerProtocol.h"
#include "RUDPTestRig.h"
#include "ReplicationTestSupport.h"

#include <gtest/gtest.h>

using namespace Replication;
using namespace ReplicationTest;

namespace {

// Records what the broker sends back through it.
class FakeEndPoint : public EndPoint {
public:
    FakeEndPoint() : EndPoint(nullptr, StationURL(u"rudp:/address=127.0.0.5;port=9")) {}
    Result Send(const Buffer& message, uint32 options) override {
        sent.emplace_back(message.GetData(), message.GetData() + message.GetSize());
        lastOptions = options;
        return REPL_RESULT(ResultCode::Success);
    }
    std::vector<std::vector<uint8>> sent;
    uint32 lastOptions = 0;
};

// Echoes its 4-byte argument plus one, or fails, or postpones, as asked.
class EchoServer : public ServerProtocol {
public:
    // Reads the caller's identity here because the broker sets it up just for the length of the
    // call. Method 3 with value 10 is answered as 0x8003 and 11. A postponed call returns without
    // setting respond, so no response goes out. The counter falls by one per postponement, so a
    // count of 1 postpones the first attempt and answers the second.
    void DispatchCall(Message& request, Message& payload, bool& respond, EndPoint*) override {
        ++calls;
        CallerIdentityStack* ids = Core::GetCurrent()->GetCallerIdentities();
        seenPID = ids->TopPID();
        seenCID = ids->TopCID();
        calling = GetCallingStation();
        uint32 method = 0, value = 0;
        request.ExtractUInt32(method);
        request.ExtractUInt32(value);
        if (postponeTimes > 0) {
            --postponeTimes;
            GetOwner()->GetCurrentContext()->Postpone(100);
            return;
        }
        payload.AddUInt32(method | 0x8000).AddUInt32(value + 1);
        // The payload is already written at this point, so a failing call also shows that the
        // broker leaves it out.
        if (fail) SetCallResult(REPL_RESULT(ResultCode::AccessDenied));
        respond = true;
    }
    int calls = 0;
    int postponeTimes = 0;
    bool fail = false;
    uint32 seenPID = 0, seenCID = 0, calling = 0xFFFF;
};

class Client : public Protocol {
public:
    explicit Client(std::vector<std::string>* order = nullptr, const char* tag = "client") : Protocol(0), m_order(order), m_tag(tag) {}
    uint8 GetSide() const override { return ClientSide; }
    void ExtractResults(Message& response, CallContext*) override {
        uint32 method = 0;
        response.ExtractUInt32(method);
        response.ExtractUInt32(result);
    }
    void EndPointFaulted(EndPoint*, uint8 reason) override { if (m_order) m_order->push_back(std::string(m_tag) + ":fault" + std::to_string(reason)); }
    void EndPointDisconnected(EndPoint*) override { if (m_order) m_order->push_back(std::string(m_tag) + ":gone"); }
    Protocol* Clone() override { return cloneable ? new Client(m_order, "clone") : nullptr; }
    uint32 result = 0;
    bool cloneable = false;

private:
    std::vector<std::string>* m_order;
    const char* m_tag;
};

// Does not override EndPointDisconnected, so a disconnect adds no entry from the server to the
// order list.
class OrderedServer : public ServerProtocol {
public:
    explicit OrderedServer(std::vector<std::string>* order) : m_order(order) {}
    void EndPointFaulted(EndPoint*, uint8) override { m_order->push_back("server:fault"); }
    Protocol* Clone() override { return new OrderedServer(m_order); }

private:
    std::vector<std::string>* m_order;
};

// Writes key, call ID, method and value in the order they are read. In the key, 0x80 marks a
// message for the server side and the low bits hold the protocol ID, so 0x87 is a request to
// protocol 7 and its response carries 0x07. The added reference keeps the buffer alive after the
// local message ends; it belongs to the caller, and Handle and Receive release it.
Buffer* Request(uint8 key, uint32 callID, uint32 method, uint32 value) {
    Message m;
    m.AddByte(key).AddUInt32(callID).AddUInt32(method).AddUInt32(value);
    Buffer* b = m.GetBuffer();
    b->AddRef();
    return b;
}

struct Response {
    uint8 key = 0, outcome = 0;
    uint32 code = 0, callID = 0, method = 0, value = 0;
    uint32 payloadBytes = 0;
};

Response Parse(const std::vector<uint8>& bytes) {
    Buffer* b = new Buffer(static_cast<uint32>(bytes.size()));
    b->WriteAt(bytes.data(), static_cast<uint32>(bytes.size()), 0);
    Message m(b);
    b->Release();
    Response r;
    EXPECT_TRUE(m.IsValid());
    m.ExtractByte(r.key);
    m.ExtractByte(r.outcome);
    // A code stands between the outcome and the call ID only when the outcome is 0, a failure.
    // What follows the call ID is payload: 8 bytes for the two words of EchoServer, none after a
    // failure.
    if (r.outcome == 0) m.ExtractUInt32(r.code);
    m.ExtractUInt32(r.callID);
    r.payloadBytes = m.GetRemaining();
    m.ExtractUInt32(r.method);
    m.ExtractUInt32(r.value);
    return r;
}

class BrokerTest : public ::testing::Test {
protected:
    // The members are complete when this body runs, so a finished broker is installed. The
    // destructor body takes it out again before the members go.
    BrokerTest() : core(Mode::Pumped) { ProtocolRequestBroker::InstallInstance(&broker); }
    ~BrokerTest() override { ProtocolRequestBroker::InstallInstance(nullptr); }
    // A message arriving from the end point, as its transport hands it over.
    void Receive(EndPoint* from, Buffer* b) {
        broker.DataReceived(from, b);
        b->Release();
    }
    // Runs the message at once, where Receive leaves it to a queued job. Both use up the caller's
    // reference to the buffer.
    void Handle(Buffer* b, EndPoint* ep) {
        CallProtocolMethod* c = new CallProtocolMethod;
        broker.HandleMessage(c, ep, b);
        c->Release();
        b->Release();
    }
    ManualClock clock;
    CoreFixture core;
    LogCapture log;
    ProtocolRequestBroker broker;
    FakeEndPoint peer;
};

TEST_F(BrokerTest, RequestsGetTheirResponseForm) {
    EchoServer server;
    ASSERT_TRUE(broker.AddProtocol(&server, 7));
    struct Case { bool fail; uint8 outcome; uint32 code; uint32 payloadBytes; } cases[] = {
        {false, 1, 0, 8}, {true, 0, ResultCode::AccessDenied, 0}};
    uint32 callID = 40;
    for (const auto& c : cases) {
        server.fail = c.fail;
        Handle(Request(0x87, ++callID, 3, 10), &peer);
        ASSERT_FALSE(peer.sent.empty());
        const Response r = Parse(peer.sent.back());
        EXPECT_EQ(r.key, 0x07);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.callID, callID);
        // A failure carries no payload even when the server wrote one.
        EXPECT_EQ(r.payloadBytes, c.payloadBytes);
        if (!c.fail) {
            EXPECT_EQ(r.method, 0x8003u);
            EXPECT_EQ(r.value, 11u);
        }
        EXPECT_EQ(peer.lastOptions, RUDPEndPoint::SendReliable);
    }
}

TEST_F(BrokerTest, UnknownProtocolsAreAnsweredExceptProtocolOne) {
    // Protocol 1 gets neither a response nor a log entry, whereas protocol 5 below gets both.
    Handle(Request(0x81, 5, 1, 0), &peer);
    EXPECT_TRUE(peer.sent.empty());
    EXPECT_TRUE(log.Events().empty());
    Handle(Request(0x85, 6, 1, 0), &peer);
    ASSERT_EQ(peer.sent.size(), 1u);
    const Response r = Parse(peer.sent[0]);
    EXPECT_EQ(r.key, 0x05);
    EXPECT_EQ(r.outcome, 0);
    EXPECT_EQ(r.code, ResultCode::UnknownMethod);
    EXPECT_EQ(r.callID, 6u);
    ASSERT_EQ(log.Events().size(), 1u);
    EXPECT_NE(log.Events()[0].find("Received a message sent to an unknown protocol (ID 5, Type server)"), std::string::npos);
    // Not a whole message, or nothing but a length: dropped.
    Buffer* bad = Request(0x85, 7, 1, 0);
    // The first byte belongs to the length ahead of the key, so the message no longer fits its
    // buffer. Had the key been hit instead, 0x84 would have been answered as another unknown
    // protocol.
    bad->GetData()[0] ^= 1;
    Handle(bad, &peer);
    Buffer* empty = new Buffer(4);
    Handle(empty, &peer);
    EXPECT_EQ(peer.sent.size(), 1u);
}

TEST_F(BrokerTest, KeysSeparateTheSidesOfOneID) {
    EchoServer server, second;
    Client client;
    EXPECT_TRUE(broker.AddProtocol(&server, 9));
    EXPECT_TRUE(broker.AddProtocol(&client, 9));
    // The key joins side and ID, so 0x89 and 0x09 can both be present, while a second server with
    // ID 9 is refused. Unregistering the refused one must not take out the server that holds the
    // key.
    EXPECT_FALSE(broker.AddProtocol(&second, 9));
    EXPECT_EQ(broker.FindProtocolBySide(9, 1), &server);
    EXPECT_EQ(broker.FindProtocolBySide(9, 0), &client);
    broker.UnregisterProtocol(&second);
    EXPECT_EQ(broker.FindProtocol(0x89), &server);
    EXPECT_EQ(broker.GetProtocolCount(), 2u);
}

TEST_F(BrokerTest, PostponedRequestsRunAgainAfterTheirDelay) {
    EchoServer server;
    server.postponeTimes = 1;
    broker.AddProtocol(&server, 7);
    Receive(&peer, Request(0x87, 1, 2, 5));
    core.Scheduler()->Dispatch(-1, true);
    EXPECT_EQ(server.calls, 1);
    EXPECT_TRUE(peer.sent.empty());
    // With 50 of the 100 passed, the job has to stay asleep; 60 more make 110 and it is due.
    clock.Advance(50);
    core.Scheduler()->Dispatch(-1, true);
    EXPECT_EQ(server.calls, 1);
    clock.Advance(60);
    core.RunUntil([&] { return !peer.sent.empty(); });
    EXPECT_EQ(server.calls, 2);
    ASSERT_EQ(peer.sent.size(), 1u);
    EXPECT_EQ(Parse(peer.sent[0]).value, 6u);
    EXPECT_EQ(peer.GetUserCount(), 0u);
}

// A request goes from the transport to a job of its own: the job takes a
// reference, the transport lets go (on the transport thread, while the job
// may already run), and every attempt of the job reads the buffer through
// the job's reference, without a count step of its own. The buffer goes
// exactly once, when the job ends: a count lost on the way frees it under
// the job's second attempt (the address checker reports the read), a count
// left over keeps it past the end (the leak checker reports it).
TEST_F(BrokerTest, AQueuedRequestIsReadThroughItsJobsReferenceAtEveryAttempt) {
    class CountingServer : public EchoServer {
    public:
        void DispatchCall(Message& request, Message& payload, bool& respond, EndPoint* from) override {
            seen.emplace_back(request.GetBuffer(), request.GetBuffer()->GetRefCount());
            EchoServer::DispatchCall(request, payload, respond, from);
        }
        std::vector<std::pair<const Buffer*, uint16>> seen;
    } server;
    server.postponeTimes = 1;
    broker.AddProtocol(&server, 7);
    Buffer* b = Request(0x87, 9, 2, 5);
    broker.DataReceived(&peer, b);
    EXPECT_EQ(b->GetRefCount(), 2);   // the transport's and the job's
    b->Release();                     // the transport is done with it
    EXPECT_EQ(b->GetRefCount(), 1);
    core.Scheduler()->Dispatch(-1, true);
    ASSERT_EQ(server.seen.size(), 1u);
    EXPECT_EQ(b->GetRefCount(), 1);   // still the postponed job's
    clock.Advance(110);
    core.RunUntil([&] { return !peer.sent.empty(); });
    // The job may have freed the buffer by now, so b is compared as an address and not read.
    const std::vector<std::pair<const Buffer*, uint16>> expected = {{b, 1}, {b, 1}};
    EXPECT_EQ(server.seen, expected);
    ASSERT_EQ(peer.sent.size(), 1u);
    EXPECT_EQ(Parse(peer.sent[0]).value, 6u);
    EXPECT_EQ(peer.GetQueuedMessages(), 0u);
}

// A call its method postpones at every attempt ends, after the last one,
// with a failure its caller can see.
TEST_F(BrokerTest, ACallPostponedToTheLimitEndsWithAFailureResponse) {
    EchoServer server;
    // Has to be above MaxAttempts, or the server would answer normally before the limit is
    // reached.
    server.postponeTimes = 1000000;
    broker.AddProtocol(&server, 7);
    Receive(&peer, Request(0x87, 31, 2, 5));
    // The server postpones by 100, and a step of 101 gets past that. One pass more than
    // MaxAttempts leaves room for the closing response, and the loop ends as soon as that is
    // there.
    for (uint32 i = 0; i <= ProtocolRequestBroker::MaxAttempts && peer.sent.empty(); ++i) {
        core.Scheduler()->Dispatch(-1, true);
        clock.Advance(101);
    }
    EXPECT_EQ(server.calls, static_cast<int>(ProtocolRequestBroker::MaxAttempts));
    ASSERT_EQ(peer.sent.size(), 1u);
    const Response r = Parse(peer.sent[0]);
    EXPECT_EQ(r.key, 0x07);
    EXPECT_EQ(r.outcome, 0);
    EXPECT_EQ(r.code, ResultCode::Timeout);
    EXPECT_EQ(r.callID, 31u);
    EXPECT_EQ(peer.GetQueuedMessages(), 0u);
    EXPECT_EQ(peer.GetUserCount(), 0u);
}

// One end point's flood waits in at most the cap of jobs; the requests past
// it are refused at once, and another end point still gets its turn.
TEST_F(BrokerTest, ReceivedMessagesAreCappedPerEndPoint) {
    EchoServer server;
    broker.AddProtocol(&server, 7);
    const uint32 cap = ProtocolRequestBroker::MaxQueuedPerEndPoint;
    // Nothing is dispatched during this loop, so the jobs pile up: the first cap requests are
    // queued and the last three, with call IDs from 1000 + cap, are refused on the spot.
    for (uint32 i = 0; i < cap + 3; ++i) {
        Receive(&peer, Request(0x87, 1000 + i, 2, i));
    }
    // A response past the cap is dropped, never answered.
    Message response;
    response.AddByte(0x07).AddByte(1).AddUInt32(5);
    // Goes straight to DataReceived because the local message still owns the buffer; Receive would
    // release a reference it was not given.
    broker.DataReceived(&peer, response.GetBuffer());
    EXPECT_EQ(peer.GetQueuedMessages(), cap);
    ASSERT_EQ(peer.sent.size(), 3u);
    for (uint32 i = 0; i < 3; ++i) {
        const Response r = Parse(peer.sent[i]);
        EXPECT_EQ(r.outcome, 0);
        EXPECT_EQ(r.code, ResultCode::OperationDenied);
        EXPECT_EQ(r.callID, 1000 + cap + i);
    }
    FakeEndPoint other;
    Receive(&other, Request(0x87, 7, 2, 1));
    EXPECT_EQ(other.GetQueuedMessages(), 1u);
    // Both queues must drain before the test ends, as the waiting jobs refer to the local server
    // and end point.
    core.RunUntil([&] { return peer.GetQueuedMessages() == 0 && other.GetQueuedMessages() == 0; });
    EXPECT_EQ(server.calls, static_cast<int>(cap + 1));
    // Three refusals plus one answer for each of the cap queued requests. The refusals went out
    // first, so the last entry is a success.
    EXPECT_EQ(peer.sent.size(), cap + 3);
    EXPECT_EQ(Parse(peer.sent.back()).outcome, 1);
    ASSERT_EQ(other.sent.size(), 1u);
    EXPECT_EQ(peer.GetUserCount(), 0u);
}

TEST_F(BrokerTest, ServersSeeTheCallerIdentity) {
    EchoServer server;
    broker.AddProtocol(&server, 7);
    // 555 differs from the identities in the cases, so taking the local station for the caller
    // would show. With a CID of 0 the calling station has to stay 0 and not fall back to 555.
    Protocol::SetLocalStationID(555);
    struct Case { uint32 pid, cid, calling; } cases[] = {{3, 4, 4}, {3, 0, 0}};
    for (const auto& c : cases) {
        peer.SetPID(c.pid);
        peer.SetCID(c.cid);
        Handle(Request(0x87, 1, 2, 5), &peer);
        EXPECT_EQ(server.seenPID, c.pid);
        EXPECT_EQ(server.seenCID, c.cid);
        // A passive end point's caller is remote, never the local station.
        EXPECT_EQ(server.calling, c.calling);
    }
    // The identity pushed for a call is popped again, or later code would run under it.
    EXPECT_EQ(Core::GetCurrent()->GetCallerIdentities()->Depth(), 0u);
    Protocol::SetLocalStationID(0);
}

TEST_F(BrokerTest, ResponsesCompleteCallsOnlyFromWhereTheyWent) {
    Client client;
    broker.AddProtocol(&client, 12);
    client.SetSendChannel(&peer);
    peer.SetCID(21);
    CallContext* call = new CallContext;
    Message request;
    // The message layout fixes this order: the key first, then the call ID from BeginCall, then
    // the arguments, and sending last.
    ProtocolRequestBroker::WriteProtocolKey(request, 12, 1);
    ASSERT_TRUE(client.BeginCall(request, call));
    request.AddUInt32(3).AddUInt32(1);
    ASSERT_TRUE(client.SendRequest(call, request));
    ASSERT_EQ(peer.sent.size(), 1u);
    EXPECT_EQ(call->GetTargetStation(), 21u);

    // Lays out a response as a server would: key 12 without the 0x80 bit, outcome and call ID,
    // then the two words that ExtractResults reads. The added reference passes to Handle, which
    // releases it.
    auto response = [&](uint32 callID) {
        Message m;
        m.AddByte(12);
        Protocol::WriteResponse(m, REPL_RESULT(ResultCode::Success), callID, nullptr);
        m.AddUInt32(0x8003).AddUInt32(99);
        Buffer* b = m.GetBuffer();
        b->AddRef();
        return b;
    };
    // Has the same CID as peer but is another end point, so the station number alone must not
    // complete the call. A wrong call ID from the right end point must not either.
    FakeEndPoint other;
    other.SetCID(21);
    Handle(response(call->GetCallID()), &other);
    EXPECT_EQ(call->GetState(), CallContext::CallInProgress);
    Handle(response(call->GetCallID() + 100), &peer);
    EXPECT_EQ(call->GetState(), CallContext::CallInProgress);
    Handle(response(call->GetCallID()), &peer);
    EXPECT_EQ(call->GetState(), CallContext::CallSuccess);
    EXPECT_EQ(client.result, 99u);

    Message unknown;
    unknown.AddByte(13).AddByte(1).AddUInt32(1);
    Buffer* b = unknown.GetBuffer();
    b->AddRef();
    Handle(b, &peer);
    ASSERT_FALSE(log.Events().empty());
    EXPECT_NE(log.Events().back().find("unknown client protocol (ID 13)"), std::string::npos);
    call->Release();
}

TEST_F(BrokerTest, FaultsReachEveryProtocolInKeyOrderAndFailTheirCalls) {
    std::vector<std::string> order;
    OrderedServer server(&order);
    Client low(&order, "c3"), high(&order, "c9");
    // Added as 2, 9, 3 but visited by key: 0x03, 0x09, then 0x82 for the server. The 0x80 bit puts
    // the clients ahead of the server.
    broker.AddProtocol(&server, 2);
    broker.AddProtocol(&high, 9);
    broker.AddProtocol(&low, 3);
    CallContext* call = new CallContext;
    ASSERT_TRUE(call->Start());
    call->Register();
    call->SetTargetStation(21);

    // The end point has no identity yet, so no protocol is told and the call to station 21 goes
    // on. Once its CID is 21, the same fault ends that call.
    broker.EndPointFaulted(&peer, 2);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(call->GetState(), CallContext::CallInProgress);

    peer.SetCID(21);
    peer.SetPID(8);
    broker.EndPointFaulted(&peer, 2);
    EXPECT_EQ(order, (std::vector<std::string>{"c3:fault2", "c9:fault2", "server:fault"}));
    EXPECT_EQ(call->GetState(), CallContext::CallFailure);
    EXPECT_EQ(call->GetOutcome().GetCode(), ResultCode::CallCancelledStationGone);
    order.clear();
    broker.EndPointDisconnected(&peer);
    EXPECT_EQ(order, (std::vector<std::string>{"c3:gone", "c9:gone"}));
    call->Release();
}

TEST_F(BrokerTest, ChildBrokersCloneWhatTheyMiss) {
    std::vector<std::string> order;
    Client original(&order);
    OrderedServer server(&order);
    broker.AddProtocol(&original, 4);
    broker.AddProtocol(&server, 6);
    ProtocolRequestBroker child(&broker);
    // The parent has protocol 4, but its Clone returns null, so the child finds nothing. Once
    // cloning is allowed, the child keeps the clone under the same ID, and the next lookup returns
    // it instead of making another.
    EXPECT_EQ(child.FindProtocol(0x04), nullptr);
    original.cloneable = true;
    Protocol* clone = child.FindProtocol(0x04);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, &original);
    EXPECT_EQ(clone->GetID(), 4);
    EXPECT_EQ(child.FindProtocol(0x04), clone);
    EXPECT_TRUE(child.ImportServerProtocols());
    Protocol* importedServer = child.FindProtocol(0x86);
    ASSERT_NE(importedServer, nullptr);
    EXPECT_EQ(child.GetProtocolCount(), 2u);
    // The test owns the clones. They are unregistered before they are deleted, so the child is not
    // left pointing at a dead protocol.
    child.UnregisterProtocol(clone);
    child.UnregisterProtocol(importedServer);
    delete clone;
    delete importedServer;
}

TEST_F(BrokerTest, LocalCallsRunAtOnce) {
    EchoServer server;
    Client client;
    broker.AddProtocol(&server, 7);
    broker.AddProtocol(&client, 7);
    // No send channel is set, so the request goes to server protocol 7 of the same broker. The IDs
    // given here are what that server sees as its caller: PID 11 and CID 12.
    client.SetLocalCaller(11, 12);
    CallContext* call = new CallContext;
    Message request;
    ProtocolRequestBroker::WriteProtocolKey(request, 7, 1);
    ASSERT_TRUE(client.BeginCall(request, call));
    request.AddUInt32(3).AddUInt32(41);
    EXPECT_TRUE(client.SendRequest(call, request));
    // The call is complete when SendRequest returns, with no dispatch in between; that is also why
    // a server failure below shows in the return value.
    EXPECT_EQ(call->GetState(), CallContext::CallSuccess);
    EXPECT_EQ(client.result, 42u);
    EXPECT_EQ(server.seenCID, 12u);
    EXPECT_EQ(server.seenPID, 11u);

    server.fail = true;
    CallContext* failing = new CallContext;
    Message again;
    ProtocolRequestBroker::WriteProtocolKey(again, 7, 1);
    ASSERT_TRUE(client.BeginCall(again, failing));
    again.AddUInt32(3).AddUInt32(1);
    EXPECT_FALSE(client.SendRequest(failing, again));
    EXPECT_EQ(failing->GetState(), CallContext::CallFailure);
    call->Release();
    failing->Release();
}

// Brokers as the end-point listeners of two connected stations.
class BrokerAccepting : public TransportListener {
public:
    explicit BrokerAccepting(ProtocolRequestBroker* broker) : m_broker(broker) {}
    void OnUserPacket(Transport*, Buffer*, const StationURL&) override {}
    bool OnConnectionRequest(Transport*, const StationURL&, Buffer*, RefCountedObject* endPoint) override {
        // Attached before the connection is accepted, so the broker is in place for the first
        // message. The cast is unchecked and holds because the transport used here is an
        // RUDPTransport.
        static_cast<RUDPEndPoint*>(endPoint)->SetListener(m_broker);
        return true;
    }

private:
    ProtocolRequestBroker* m_broker;
};

TEST(BrokerOverTheWireTest, ACallCrossesTwoStations) {
    Rig rig;
    ProtocolRequestBroker serverBroker, clientBroker;
    EchoServer server;
    Client client;
    serverBroker.AddProtocol(&server, 7);
    clientBroker.AddProtocol(&client, 7);
    BrokerAccepting accepting(&serverBroker);
    // A transport stays with the first listener it was given, so station b gets a new one that can
    // take the accepting listener.
    delete rig.b.rudp;
    rig.b.rudp = new RUDPTransport(1, &rig.b.root);
    rig.b.rudp->Start();
    rig.b.rudp->SetListener(&accepting);
    RUDPEndPoint* ep = rig.a.rudp->GetEndPoint(rig.b.URL());
    ep->SetListener(&clientBroker);
    ep->Connect(nullptr, nullptr, &Rig::Ignore, nullptr, 5000);
    rig.TickUntil([&] { return ep->IsConnected(); }, 1000);
    ASSERT_TRUE(ep->IsConnected());
    client.SetSendChannel(ep);

    CallContext* call = new CallContext;
    Message request;
    ProtocolRequestBroker::WriteProtocolKey(request, 7, 1);
    ASSERT_TRUE(client.BeginCall(request, call));
    request.AddUInt32(3).AddUInt32(1000);
    ASSERT_TRUE(client.SendRequest(call, request));
    // Both steps are needed: the tick carries packets across, and the dispatch runs the job that
    // the server broker queues for the request. The bound of 100 passes makes a lost call fail the
    // test instead of hanging it.
    for (int i = 0; i < 100 && call->GetState() == CallContext::CallInProgress; ++i) {
        rig.Tick();
        rig.core.Scheduler()->Dispatch(-1, true);
    }
    EXPECT_EQ(call->GetState(), CallContext::CallSuccess);
    EXPECT_EQ(client.result, 1001u);
    call->Release();
    rig.a.rudp->ReleaseEndPoint(ep);
}

}  // namespace
