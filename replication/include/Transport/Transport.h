// The base of the layer's reliable transports: one stream type over an
// underlying datagram transport, with the listener that the upper layer
// installs. Every transport holds a reference on the instance's network.
#pragma once

#include "replication/Core/Result.h"
#include "replication/Core/MemoryManager.h"

#include <vector>

namespace Replication {

class Buffer;
class RefCountedObject;
class RootTransport;
class StationURL;
class Transport;
class TransportStatistics;

// What a transport reports to the layer above it.
class EndPointListener;

class TransportListener {
public:
    virtual ~TransportListener() = default;
    // A connectionless packet; payload null when it was empty.
    virtual void OnUserPacket(Transport* transport, Buffer* payload, const StationURL& sender) = 0;
    // A peer asks to connect; the payload may be rewritten in place and goes
    // back to the peer with the acceptance.
    virtual bool OnConnectionRequest(Transport* transport, const StationURL& sender, Buffer* payload,
                                     RefCountedObject* endPoint) = 0;
};

class Transport : public RootObject {
public:
    Transport(uint8 streamType, RootTransport* underlying);
    virtual ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    virtual Result Start() { return REPL_RESULT(ResultCode::Success); }
    virtual Result Stop() { return REPL_RESULT(ResultCode::Success); }
    virtual bool CanHandleURL(const StationURL& url) const;
    virtual const WChar* GetSchemeName() const { return u""; }

    // 0x8001000E when a listener is already set.
    Result SetListener(TransportListener* listener);
    TransportListener* GetListener() const { return m_listener; }
    // Lets go of listeners about to be deleted: the transport's own, and the
    // one its end points report to; either may be null.
    virtual void ForgetListeners(const TransportListener* listener, const EndPointListener* endPointListener);
    uint8 GetStreamType() const { return m_streamType; }
    RootTransport* GetUnderlying() const { return m_underlying; }
    uint8 GetLocalStreamID() const { return m_localStreamID; }
    void SetLocalStreamID(uint8 id) { m_localStreamID = id; }
    // The underlying datagram transport's statistics.
    TransportStatistics* GetStatistics() const;

protected:
    uint8 m_streamType;
    TransportListener* m_listener;
    RootTransport* m_underlying;
    uint8 m_localStreamID;
};

// The transports an owner keeps, in the order they were added; the list
// never owns them.
class TransportList {
public:
    TransportList() = default;
    ~TransportList();
    TransportList(const TransportList&) = delete;
    TransportList& operator=(const TransportList&) = delete;

    void Add(Transport* transport, uint8 tag = 0);
    bool Remove(Transport* transport);
    Transport* FindByURL(const StationURL& url) const;
    // The scheme compared without regard to case.
    Transport* FindByScheme(const WChar* scheme) const;
    uint32 GetCount() const { return static_cast<uint32>(m_entries.size()); }
    Transport* GetAt(uint32 index) const { return index < m_entries.size() ? m_entries[index].transport : nullptr; }

private:
    struct Entry {
        Transport* transport;
        uint8 tag;
    };
    std::vector<Entry, LayerAllocator<Entry>> m_entries;
};

}  // namespace Replication
