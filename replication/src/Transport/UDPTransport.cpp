#include "replication/Transport/UDPTransport.h"

#include "replication/Core/Buffer.h"
#include "replication/Core/Core.h"
#include "replication/Core/Job.h"
#include "replication/Core/Log.h"
#include "replication/Core/Platform.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/Threads.h"
#include "replication/Transport/EmulationDevice.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/Packet.h"
#include "replication/Transport/QueuedDatagram.h"
#include "replication/Transport/QueuingSocket.h"
#include "replication/Transport/StationURL.h"
#include "replication/Transport/TransportStatistics.h"

namespace Replication {

namespace {

constexpr int32 HighestNormalPriority = 2;
// A pass of the transport job stops after this many rounds, so a flood of
// datagrams cannot hold the scheduler's pass for ever.
constexpr uint32 MaxRoundsPerPass = 64;

class TransportThread : public ObjectThreadRoot {
public:
    explicit TransportThread(UDPTransport* transport) : ObjectThreadRoot(u"Transport Thread"), m_transport(transport) {}
    uint32 Body() override {
        MarkRunning();
        while (m_transport->RunThreadRound()) {}
        return 0;
    }

private:
    UDPTransport* m_transport;
};

class TransportJob : public Job {
public:
    explicit TransportJob(UDPTransport* transport) : Job(u"UDPTransport::TransportJob"), m_transport(transport) {}
    void Execute() override { m_transport->RunPass(); }

private:
    UDPTransport* m_transport;
};

}  // namespace

void UDPTransport::Queue::Append(Packet* packet) {
    ScopedLock guard(lock);
    packet->SetNext(nullptr);
    if (tail) tail->SetNext(packet);
    else head = packet;
    tail = packet;
}

Packet* UDPTransport::Queue::TakeHead() {
    ScopedLock guard(lock);
    Packet* packet = head;
    if (!packet) return nullptr;
    head = packet->GetNext();
    if (!head) tail = nullptr;
    packet->SetNext(nullptr);
    return packet;
}

UDPTransport::UDPTransport()
    : m_core(Core::Acquire()), m_thread(nullptr), m_job(nullptr), m_jobProfile(u"Transport Job", 1000),
      m_outgoingSize(u"UDP Outgoing Queue Size", 60000), m_incomingSize(u"UDP Incoming Queue Size", 60000),
      m_stop(false) {}

UDPTransport::~UDPTransport() {
    m_stop.store(true);
    if (m_thread) {
        m_thread->Wait(0xFFFFFFFFu);
        delete m_thread;
        m_thread = nullptr;
    }
    if (m_job) {
        Scheduler* scheduler = m_core ? m_core->GetScheduler() : nullptr;
        if (scheduler) scheduler->RemovePerPassJob(m_job);
        m_job->Release();
        m_job = nullptr;
    }
    {
        ScopedLock guard(GetTransportLock());
        while (!m_sockets.empty()) {
            const uint16 port = m_sockets.begin()->first;
            m_sockets.begin()->second->SetUseCount(1);
            ClosePort(port);
        }
        m_handlers.clear();
        ReleaseQueue(m_outgoing, m_outgoingSize);
        ReleaseQueue(m_incoming, m_incomingSize);
    }
    delete m_outputDevice;
    m_outputDevice = nullptr;
    delete m_inputDevice;
    m_inputDevice = nullptr;
    delete m_statistics;
    m_statistics = nullptr;
    if (m_core) Core::ReleaseCore();
    m_core = nullptr;
}

MutexPrimitive& UDPTransport::GetTransportLock() {
    Scheduler* scheduler = m_core ? m_core->GetScheduler() : nullptr;
    return scheduler ? scheduler->GetDispatchLock() : m_fallbackLock;
}

void UDPTransport::ReleaseQueue(Queue& queue, WaterMark& size) {
    while (Packet* packet = queue.TakeHead()) {
        size.Decrease(1);
        packet->Release();
    }
}

Result UDPTransport::Initialize() {
    const Result base = RootTransport::Initialize();
    if (!base) return base;
    StartThreadOrJob();
    return REPL_RESULT(ResultCode::Success);
}

void UDPTransport::StartThreadOrJob() {
    if (GetThreadsInUse()) {
        if (m_thread) return;
        m_thread = new TransportThread(this);
        if (!m_thread) return;
        m_thread->SetPriority(HighestNormalPriority);
        if (!m_thread->Launch()) {
            delete m_thread;
            m_thread = nullptr;
        }
        return;
    }
    Scheduler* scheduler = m_core ? m_core->GetScheduler() : nullptr;
    if (m_job || !scheduler) return;
    m_job = new TransportJob(this);
    if (!m_job) return;
    m_job->AddRef();
    scheduler->AddPerPassJob(m_job);
}

bool UDPTransport::RegisterStream(StreamHandler* handler, uint8 streamType, uint8 streamID, uint8* outID) {
    // A type or ID past four bits would spill into the other nibble of the key.
    if (!handler || streamType > MaxStreamType || streamID > MaxStreamID) return false;
    ScopedLock guard(GetTransportLock());
    uint8 id = streamID;
    if (id == 0) {
        for (uint8 candidate = MaxStreamID; candidate >= 1; --candidate)
            if (!m_handlers.count(static_cast<uint8>(streamType << 4 | candidate))) {
                id = candidate;
                break;
            }
        if (id == 0) {
            Log::PrintEvent(4, u"There are no more streams available.  The limit of 16 streams per process has been reached");
            return false;
        }
    }
    const uint8 key = static_cast<uint8>(streamType << 4 | id);
    if (m_handlers.count(key)) return false;
    m_handlers.emplace(key, handler);
    if (outID) *outID = id;
    return true;
}

bool UDPTransport::UnregisterStream(uint8 streamType, uint8 streamID) {
    if (streamType > MaxStreamType || streamID > MaxStreamID) return false;
    ScopedLock guard(GetTransportLock());
    return m_handlers.erase(static_cast<uint8>(streamType << 4 | streamID)) != 0;
}

uint32 UDPTransport::GetStreamCount() {
    ScopedLock guard(GetTransportLock());
    return static_cast<uint32>(m_handlers.size());
}

uint32 UDPTransport::GetPortCount() {
    ScopedLock guard(GetTransportLock());
    return static_cast<uint32>(m_sockets.size());
}

QueuingSocket* UDPTransport::FindSocket(uint16 port) {
    ScopedLock guard(GetTransportLock());
    auto it = m_sockets.find(port);
    return it == m_sockets.end() ? nullptr : it->second;
}

uint16 UDPTransport::GetUseCount(uint16 port) {
    QueuingSocket* socket = FindSocket(port);
    return socket ? socket->GetUseCount() : 0;
}

void UDPTransport::PublishURLs(uint16 port, bool add) {
    Network* network = Network::GetCurrent();
    if (!network) return;
    const uint32 count = GetInterfaceCount();
    for (uint32 i = 0; i < count; ++i) {
        SocketAddress address;
        address.SetAddress(GetInterfaceAddress(i));
        address.SetPort(port);
        StationURL url;
        if (!url.FromSocketAddress(address)) continue;
        if (add) network->AddStationURL(url);
        else network->RemoveStationURL(url);
    }
}

bool UDPTransport::OpenPort(uint16 port, uint16* outPort, bool publishURLs, uint32 socketIndex) {
    return OpenSocket(port, outPort, publishURLs, socketIndex, false);
}

bool UDPTransport::OpenSharedPort(uint16 port, uint16* outPort) { return OpenSocket(port, outPort, false, 0, true); }

bool UDPTransport::OpenSocket(uint16 port, uint16* outPort, bool publishURLs, uint32 socketIndex, bool shared) {
    ScopedLock guard(GetTransportLock());
    uint16 chosen = port;
    if (chosen == 0 && !m_sockets.empty() && m_sockets.begin()->second->GetNumber() == socketIndex)
        chosen = m_sockets.begin()->first;
    if (chosen != 0) {
        auto it = m_sockets.find(chosen);
        if (it != m_sockets.end()) {
            it->second->SetUseCount(static_cast<uint16>(it->second->GetUseCount() + 1));
            if (outPort) *outPort = it->first;
            return true;
        }
    }
    QueuingSocket* socket = new QueuingSocket(&m_notifier, socketIndex, this);
    SocketAddress any;
    any.SetAddress(0u);
    any.SetPort(chosen);
    uint16 bound = 0;
    if (!socket || !socket->HasRequests() || !socket->Create() || (shared && !socket->SetReuseAddress(true)) ||
        !socket->Open(any, &bound)) {
        if (socket) socket->Release();
        if (outPort) *outPort = 0;
        return false;
    }
    socket->SetReceiveSize(m_maxDatagramSize);
    m_sockets.emplace(bound, socket);
    socket->PostReceive(m_maxDatagramSize);
    if (publishURLs) {
        PublishURLs(bound, true);
        m_mainPort = bound;
    }
    if (outPort) *outPort = bound;
    return true;
}

bool UDPTransport::ClosePort(uint16 port) {
    ScopedLock guard(GetTransportLock());
    auto it = m_sockets.find(port);
    if (it == m_sockets.end()) return false;
    QueuingSocket* socket = it->second;
    if (socket->GetUseCount() > 1) {
        socket->SetUseCount(static_cast<uint16>(socket->GetUseCount() - 1));
        return true;
    }
    m_sockets.erase(it);
    socket->Close();
    socket->Release();
    PublishURLs(port, false);
    if (m_mainPort == port) m_mainPort = 0;
    return true;
}

bool UDPTransport::Send(uint16 port, uint8 streamType, uint8 sourceID, uint8 destinationID, PacketOut* packet) {
    if (!packet || streamType > MaxStreamType || sourceID > MaxStreamID || destinationID > MaxStreamID) return false;
    ScopedLock guard(GetTransportLock());
    packet->SetTime(Time::GetLayerTime());
    packet->SetSource(static_cast<uint8>(streamType << 4 | sourceID));
    packet->SetDestination(static_cast<uint8>(streamType << 4 | destinationID));
    if (m_outputDevice && m_outputDevice->IsInitialized()) {
        QueuedDatagram* item = new QueuedDatagram(packet, this, port);
        if (item) {
            m_outputDevice->Push(item);
            item->Release();
        }
    } else {
        packet->SetLocalPort(port);
        packet->AddRef();
        m_outgoing.Append(packet);
        m_outgoingSize.Increase(1);
    }
    if (m_flushAtOnce) Flush();
    return true;
}

void UDPTransport::Flush() {
    ScopedLock guard(GetTransportLock());
    // A send that finished since the last look frees its socket at once.
    auto ready = [](QueuingSocket* socket) {
        if (socket->IsSendBusy() && socket->IsSendComplete()) socket->CompleteSend();
        return !socket->IsSendBusy();
    };
    if (m_outputDevice && m_outputDevice->IsInitialized()) {
        while (QueuedDatagram* item = m_outputDevice->Peek()) {
            auto it = m_sockets.find(item->GetPort());
            if (it != m_sockets.end()) {
                if (!ready(it->second)) return;
                it->second->SendPacket(static_cast<const PacketOut&>(*item->GetPacket()));
            }
            m_outputDevice->RemoveHead();
        }
        return;
    }
    while (m_outgoing.head) {
        Packet* head = m_outgoing.head;
        auto it = m_sockets.find(head->GetLocalPort());
        if (it != m_sockets.end()) {
            if (!ready(it->second)) return;
            it->second->SendPacket(static_cast<const PacketOut&>(*head));
        }
        Packet* taken = m_outgoing.TakeHead();
        m_outgoingSize.Decrease(1);
        taken->Release();
    }
}

void UDPTransport::Receive() {
    ScopedLock guard(GetTransportLock());
    for (auto& entry : m_sockets) {
        QueuingSocket* socket = entry.second;
        if (socket->IsReceiveComplete()) {
            PacketIn* packet = socket->CompleteReceive();
            socket->PostReceive(m_maxDatagramSize);
            if (packet) {
                if (m_inputDevice && m_inputDevice->IsInitialized()) {
                    if (Platform::RandomFloat(1.0f) < m_inputDevice->GetLossProbability()) {
                        m_inputDevice->NoteLost();
                        packet->Release();
                    } else {
                        QueuedDatagram* item = new QueuedDatagram(packet, this, entry.first);
                        packet->Release();
                        if (item) {
                            m_inputDevice->Push(item);
                            item->Release();
                        }
                    }
                } else {
                    packet->SetLocalPort(entry.first);
                    m_incoming.Append(packet);
                    m_incomingSize.Increase(1);
                }
            }
            DispatchIncoming();
        }
        if (socket->IsSendComplete()) {
            socket->CompleteSend();
            Flush();
        }
    }
}

void UDPTransport::DispatchIncoming() {
    ScopedLock guard(GetTransportLock());
    if (m_inputDevice && m_inputDevice->IsInitialized()) {
        while (QueuedDatagram* item = m_inputDevice->Peek()) {
            item->AddRef();
            m_inputDevice->RemoveHead();
            Packet* packet = item->GetPacket();
            packet->SetTime(Time::GetLayerTime());
            Flush();
            Deliver(item->GetPort(), packet->GetDestination(), static_cast<PacketIn*>(packet));
            item->Release();
        }
        return;
    }
    while (Packet* packet = m_incoming.TakeHead()) {
        m_incomingSize.Decrease(1);
        packet->SetTime(Time::GetLayerTime());
        Flush();
        Deliver(packet->GetLocalPort(), packet->GetDestination(), static_cast<PacketIn*>(packet));
        packet->Release();
    }
}

void UDPTransport::Deliver(uint16 port, uint8 destination, PacketIn* packet) {
    ScopedLock guard(GetTransportLock());
    auto it = m_handlers.find(destination);
    if (it == m_handlers.end()) return;
    if (it->second->Deliver(port, static_cast<uint8>(packet->GetSource() & 0x0F), packet)) return;
    if (packet->GetPayload()) OfferForeignPacket(*packet->GetPayload(), packet->GetPeerAddress());
}

void UDPTransport::ServiceHandlers() {
    ScopedLock guard(GetTransportLock());
    for (auto& entry : m_handlers) entry.second->Service();
}

bool UDPTransport::RunThreadRound() {
    if (m_stop.load()) return false;
    bool empty;
    {
        ScopedLock guard(GetTransportLock());
        empty = m_sockets.empty();
    }
    if (empty) {
        Platform::Sleep(50);
        return !m_stop.load();
    }
    if (m_notifier.Wait(m_servicePeriod)) Receive();
    ServiceHandlers();
    DispatchIncoming();
    Flush();
    return !m_stop.load();
}

void UDPTransport::RunPass() {
    {
        ScopedLock guard(GetTransportLock());
        if (m_sockets.empty()) return;
    }
    const uint64 start = Time::ReadPerformanceCounter();
    DispatchIncoming();
    Flush();
    ServiceHandlers();
    for (uint32 round = 0; round < MaxRoundsPerPass && m_notifier.Wait(0); ++round) {
        Receive();
        DispatchIncoming();
        Flush();
        ServiceHandlers();
    }
    m_jobProfile.AddSample(Time::ReadPerformanceCounter() - start);
}

uint32 UDPTransport::GetInterfaceCount() {
    if (m_interfaces.GetCount() == 0) m_interfaces.Build();
    const uint32 count = m_interfaces.GetCount();
    if (count == 0) return 0;
    const uint32 loopback = m_interfaces.CountLoopback();
    return count == loopback ? 1 : count - loopback;
}

uint32 UDPTransport::GetInterfaceAddress(uint32 index) {
    if (index >= GetInterfaceCount()) return 0;
    if (m_interfaces.CountLoopback() == m_interfaces.GetCount()) return m_interfaces.GetEntry(0)->address;
    uint32 seen = 0;
    for (uint32 i = 0; i < m_interfaces.GetCount(); ++i) {
        const InterfaceTable::Entry* e = m_interfaces.GetEntry(i);
        if (e->flags & InterfaceTable::Loopback) continue;
        if (seen++ == index) return e->address;
    }
    return 0;
}

int UDPTransport::GetMainSocketHandle() {
    QueuingSocket* socket = m_mainPort ? FindSocket(m_mainPort) : nullptr;
    return socket ? socket->GetHandle() : 0;
}

}  // namespace Replication
