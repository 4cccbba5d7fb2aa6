#include "replication/Transport/Network.h"

#include "replication/Core/Core.h"
#include "replication/Core/TextFormat.h"
#include "replication/Transport/UDPTransport.h"

namespace Replication {

namespace {
PseudoGlobalVariable<uint16>& DefaultPort() {
    static PseudoGlobalVariable<uint16>* port =
        new (MemoryManager::Allocate(sizeof(PseudoGlobalVariable<uint16>))) PseudoGlobalVariable<uint16>(
            Network::InitialDefaultPort);
    return *port;
}
}  // namespace

Network::Network()
    : m_slot(InstanceSlot::Network, InstanceTable::GetCurrentContext()), m_transport(nullptr), m_core(nullptr) {
    m_slot.SetObject(this);
    m_core = Core::Acquire();
    for (uint32 i = 0; i < StreamTypeCount; ++i) {
        m_seeds[i] = SharedChecksumSeed;
        m_transforms[i] = nullptr;
    }
    m_transforms[CompressedStreamType] = &m_compression;
    m_transport = new UDPTransport();
    if (m_transport) m_transport->Initialize();
}

Network::~Network() {
    UDPTransport* transport = m_transport;
    m_transport = nullptr;
    delete transport;
    if (m_core) Core::ReleaseCore();
    m_core = nullptr;
    m_slot.SetObject(nullptr);
}

Network* Network::GetCurrent() { return static_cast<Network*>(InstanceTable::GetObject(InstanceSlot::Network)); }

void Network::Start() {
    ScopedLock guard(InstanceTable::GetInstanceLock());
    Network* existing = GetCurrent();
    if (existing) existing->AddRef();
    else new Network();
}

void Network::Stop() {
    Network* network = GetCurrent();
    if (network) network->Release();
}

uint16 Network::GetDefaultPort() { return DefaultPort().Get(); }
void Network::SetDefaultPort(uint16 port) { DefaultPort().Set(port); }

uint8 Network::GetChecksumSeed(uint32 streamType) const {
    return streamType < StreamTypeCount ? m_seeds[streamType] : SharedChecksumSeed;
}

void Network::SetChecksumSeedFromText(uint32 streamType, const WChar* text) {
    if (streamType >= StreamTypeCount) return;
    uint32 sum = 0;
    for (; text && *text; ++text) sum += NarrowChar(*text) & 0xFFu;
    m_seeds[streamType] = static_cast<uint8>(sum);
}

void Network::SetChecksumSeedFromNumber(uint32 streamType, uint32 value) {
    if (streamType >= StreamTypeCount) return;
    m_seeds[streamType] = static_cast<uint8>((value & 0xFF) + (value >> 8 & 0xFF) + (value >> 16 & 0xFF) + (value >> 24));
}

PacketTransform* Network::GetPayloadTransform(uint32 streamType) const {
    return streamType < StreamTypeCount ? m_transforms[streamType] : nullptr;
}

void Network::SetPayloadTransform(uint32 streamType, PacketTransform* transform) {
    if (streamType < StreamTypeCount) m_transforms[streamType] = transform;
}

void Network::AddStationURL(const StationURL& url) {
    ScopedLock outer(m_urlLock);
    ScopedLock inner(m_urlLock);
    m_urls.push_back(url);
}

bool Network::RemoveStationURL(const StationURL& url) {
    ScopedLock guard(m_urlLock);
    for (auto it = m_urls.begin(); it != m_urls.end(); ++it)
        if (*it == url) {
            m_urls.erase(it);
            return true;
        }
    return false;
}

void Network::GetStationURLs(StationURLList& out) {
    ScopedLock guard(m_urlLock);
    for (const StationURL& url : m_urls) out.push_back(url);
}

void Network::OrderURLsForConnection(StationURLList& peerURLs) {
    ScopedLock guard(m_urlLock);
    bool anyPublic = false, matched = false;
    for (const StationURL& peer : peerURLs) {
        if (!peer.IsTypeFlag2Set()) continue;
        anyPublic = true;
        const String address = peer.GetAddress();
        for (const StationURL& local : m_urls)
            if (local.GetAddress() == address) {
                matched = true;
                break;
            }
        if (matched) break;
    }
    if (!anyPublic) return;
    StationURLList ordered;
    if (matched)
        for (const StationURL& url : peerURLs)
            if (!url.IsTypeFlag2Set()) ordered.push_back(url);
    for (const StationURL& url : peerURLs)
        if (url.IsTypeFlag2Set()) ordered.push_back(url);
    peerURLs.swap(ordered);
}

}  // namespace Replication
