// The per-instance owner of the datagram transport (instance slot 1): the
// local station's URLs, the per-stream-type checksum seeds and payload
// transforms that packets consult, and the default UDP port.
#pragma once

#include "replication/Core/InstanceTable.h"
#include "replication/Core/RefCountedObject.h"
#include "replication/Transport/PacketTransform.h"
#include "replication/Transport/StationURL.h"

#include <vector>

namespace Replication {

class Core;
class NATTraversalAgent;
class RootTransport;
class UDPTransport;

using StationURLList = std::vector<StationURL, LayerAllocator<StationURL>>;

namespace Detail {
constexpr uint8 SumOfText(const char* text) {
    uint32 sum = 0;
    for (; *text; ++text) sum += static_cast<unsigned char>(*text);
    return static_cast<uint8>(sum);
}
}  // namespace Detail

class Network : public RefCountedObject {
public:
    static constexpr uint32 StreamTypeCount = 16;
    static constexpr uint8 CompressedStreamType = 3;
    static constexpr uint16 InitialDefaultPort = 9103;
    // Every station of the game shares this seed for every stream type: the
    // 8-bit sum of the text "Glasshollow3", as SetChecksumSeedFromText gives it.
    static constexpr uint8 SharedChecksumSeed = Detail::SumOfText("Glasshollow3");

    // Takes a reference on the instance's network, creating it when there is none.
    static void Start();
    static void Stop();
    // The current instance's network, or null (no reference taken).
    static Network* GetCurrent();

    static uint16 GetDefaultPort();
    static void SetDefaultPort(uint16 port);

    uint8 GetChecksumSeed(uint32 streamType) const;
    void SetChecksumSeedFromText(uint32 streamType, const WChar* text);
    void SetChecksumSeedFromNumber(uint32 streamType, uint32 value);
    PacketTransform* GetPayloadTransform(uint32 streamType) const;
    void SetPayloadTransform(uint32 streamType, PacketTransform* transform);

    void AddStationURL(const StationURL& url);
    bool RemoveStationURL(const StationURL& url);
    void GetStationURLs(StationURLList& out);
    void OrderURLsForConnection(StationURLList& peerURLs);

    UDPTransport* GetTransport() const { return m_transport; }
    NATTraversalAgent* GetNATTraversalAgent() const { return m_natAgent; }
    void SetNATTraversalAgent(NATTraversalAgent* agent) { m_natAgent = agent; }

private:
    Network();
    ~Network() override;

    MutexPrimitive m_lock;
    InstanceSlotEntry m_slot;
    MutexPrimitive m_urlLock;
    StationURLList m_urls;
    UDPTransport* m_transport;
    uint8 m_seeds[StreamTypeCount];
    PacketTransform* m_transforms[StreamTypeCount];
    PacketCompression m_compression;
    Core* m_core;
    NATTraversalAgent* m_natAgent = nullptr;
};

}  // namespace Replication
