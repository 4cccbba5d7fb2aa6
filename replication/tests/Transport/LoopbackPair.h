// Two reliable transports of one process on the real UDP transport of the
// instance: one socket on 127.0.0.1, two stream IDs, so every packet really
// crosses the loopback interface. Driven by the caller's thread through the
// transport job; nothing here waits on a clock of its own.
#pragma once

#include "replication/Core/Buffer.h"
#include "replication/Core/Core.h"
#include "replication/Core/Scheduler.h"
#include "replication/Transport/EndPointListener.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/RUDPEndPoint.h"
#include "replication/Transport/RUDPTransport.h"
#include "replication/Transport/StationURL.h"
#include "replication/Transport/UDPTransport.h"

#include <string>
#include <vector>

namespace ReplicationTest {

class CollectingListener : public Replication::EndPointListener {
public:
    void DataReceived(Replication::EndPoint*, Replication::Buffer* m) override {
        if (keep) messages.emplace_back(reinterpret_cast<const char*>(m->GetData()), m->GetSize());
        ++count;
    }
    void EndPointFaulted(Replication::EndPoint*, Replication::uint8 reason) override { faults.push_back(reason); }
    void EndPointDisconnected(Replication::EndPoint*) override { ++disconnects; }
    bool keep = true;
    std::vector<std::string> messages;
    std::vector<int> faults;
    std::size_t count = 0;
    int disconnects = 0;
};

class LoopbackAccept : public Replication::TransportListener {
public:
    explicit LoopbackAccept(Replication::EndPointListener* l) : listener(l) {}
    void OnUserPacket(Replication::Transport*, Replication::Buffer*, const Replication::StationURL&) override {}
    bool OnConnectionRequest(Replication::Transport*, const Replication::StationURL&, Replication::Buffer*,
                             Replication::RefCountedObject* ep) override {
        accepted = static_cast<Replication::RUDPEndPoint*>(ep);
        accepted->SetListener(listener);
        return true;
    }
    Replication::EndPointListener* listener;
    Replication::RUDPEndPoint* accepted = nullptr;
};

class LoopbackPair {
public:
    LoopbackPair() : m_port(Replication::Network::GetDefaultPort()) {
        Replication::RootTransport::SetThreadsInUse(false);
        Replication::Network::SetDefaultPort(0);
        core = Replication::Core::Acquire();
        client = new Replication::RUDPTransport(1, nullptr);
        ok = client->Start().IsSuccess();
        server = new Replication::RUDPTransport(1, nullptr);
        ok = ok && server->Start().IsSuccess();
        server->SetListener(&accept);
    }
    ~LoopbackPair() {
        if (endPoint) client->ReleaseEndPoint(endPoint);
        delete client;
        delete server;
        Replication::Core::ReleaseCore();
        Replication::RootTransport::SetThreadsInUse(true);
        Replication::Network::SetDefaultPort(m_port);
    }
    Replication::StationURL ServerURL() const {
        Replication::StationURL url(u"rudp:/address=127.0.0.1");
        url.SetPort(server->GetDefaultPort());
        url.SetSID(server->GetLocalStreamID());
        return url;
    }
    // One pass of the transport job and the transports' services.
    void Pump() { Replication::Scheduler::KickPerPassJobs(); }
    bool Connect() {
        endPoint = client->GetEndPoint(ServerURL());
        if (!endPoint) return false;
        endPoint->SetListener(&clientListener);
        return endPoint->Connect(nullptr, nullptr, nullptr, nullptr, 5000).IsSuccess();
    }
    Replication::UDPTransport* Datagrams() const {
        return Replication::Network::GetCurrent() ? Replication::Network::GetCurrent()->GetTransport() : nullptr;
    }

    Replication::Core* core;
    Replication::RUDPTransport* client;
    Replication::RUDPTransport* server;
    CollectingListener serverListener;
    CollectingListener clientListener;
    LoopbackAccept accept{&serverListener};
    Replication::RUDPEndPoint* endPoint = nullptr;
    bool ok = false;

private:
    Replication::uint16 m_port;
};

}  // namespace ReplicationTest
