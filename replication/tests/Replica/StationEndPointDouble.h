// A station's end point that is connected from the start and takes every
// message without sending it anywhere, over a datagram transport that sends
// nowhere: what a station object needs to reach a peer in tests and fuzzing
// that drive the RO protocol by hand. Shared by the tests and the fuzz target.
#pragma once

#include "replication/Core/Buffer.h"
#include "replication/Core/SocketAddress.h"
#include "replication/Transport/Packet.h"
#include "replication/Transport/RUDPEndPoint.h"
#include "replication/Transport/RUDPTransport.h"
#include "replication/Transport/RootTransport.h"
#include "replication/Transport/StationURL.h"

#include <string>
#include <vector>

namespace ReplicationTest {

class SilentRoot : public Replication::RootTransport {
public:
    SilentRoot() {
        m_servicePeriod = 0;
        m_mainPort = 7009;
        Initialize();
    }
    bool RegisterStream(Replication::StreamHandler*, Replication::uint8, Replication::uint8, Replication::uint8* outID) override {
        if (outID) *outID = 1;
        return true;
    }
    bool UnregisterStream(Replication::uint8, Replication::uint8) override { return true; }
    Replication::uint32 GetStreamCount() override { return 1; }
    bool OpenPort(Replication::uint16, Replication::uint16* out, bool, Replication::uint32) override {
        if (out) *out = m_mainPort;
        return true;
    }
    bool ClosePort(Replication::uint16) override { return true; }
    Replication::uint32 GetPortCount() override { return 1; }
    // Nothing leaves; where each packet was addressed is kept.
    bool Send(Replication::uint16, Replication::uint8, Replication::uint8, Replication::uint8, Replication::PacketOut* packet) override {
        if (packet) sentTo.push_back(packet->GetPeerAddress());
        return true;
    }
    Replication::uint32 GetInterfaceCount() override { return 0; }
    Replication::uint32 GetInterfaceAddress(Replication::uint32) override { return 0; }
    std::vector<Replication::SocketAddress> sentTo;
};

class ConnectedEndPoint : public Replication::RUDPEndPoint {
public:
    explicit ConnectedEndPoint(Replication::RUDPTransport* transport)
        : RUDPEndPoint(transport, Replication::StationURL(u"rudp:/address=127.0.0.5;port=9;sid=1"),
                       Replication::SocketAddress(), 7009) {
        SetStateForTest(Connected);
    }
    Replication::Result Send(const Replication::Buffer& message, Replication::uint32) override {
        sent.emplace_back(reinterpret_cast<const char*>(message.GetData()), message.GetSize());
        return REPL_RESULT(Replication::ResultCode::Success);
    }
    // The test owns the end point; station objects only borrow it.
    void Acquire() override {}
    void GiveBack() override {}
    void MarkFaulty() { SetStateForTest(Faulty); }
    std::vector<std::string> sent;
};

}  // namespace ReplicationTest
