// One side of a connection as the upper layers see it: the transport that
// owns it, the peer's URL, the listener, the identity of the station at the
// other end and the count of its users.
#pragma once

#include "replication/Core/RefCountedObject.h"
#include "replication/Core/Result.h"
#include "replication/Transport/StationURL.h"

#include <atomic>

namespace Replication {

class Buffer;
class EndPointListener;
class Transport;

class EndPoint : public RefCountedObject {
public:
    EndPoint(Transport* transport, const StationURL& url) : m_transport(transport), m_url(url) {}

    Transport* GetTransport() const { return m_transport; }
    const StationURL& GetURL() const { return m_url; }
    EndPointListener* GetListener() const { return m_listener; }
    // 0x8001000E when a listener is already set.
    Result SetListener(EndPointListener* listener) {
        if (m_listener) return REPL_RESULT(ResultCode::AlreadySet);
        m_listener = listener;
        return REPL_RESULT(ResultCode::Success);
    }
    // A listener about to be deleted is let go of, so nothing is reported to it.
    void ForgetListener(const EndPointListener* listener) {
        if (listener && m_listener == listener) m_listener = nullptr;
    }
    uint32 GetCID() const { return m_cid; }
    void SetCID(uint32 cid) { m_cid = cid; }
    uint32 GetPID() const { return m_pid; }
    void SetPID(uint32 pid) { m_pid = pid; }
    // Raises the count of users through the owning transport.
    virtual void Acquire() { AddUser(); }
    // Lowers it again and lets the transport retire the end point.
    virtual void GiveBack() { RemoveUser(); }
    virtual Result Send(const Buffer& message, uint32 options) = 0;
    uint32 GetUserCount() const { return m_users; }
    void AddUser() { ++m_users; }
    void RemoveUser() { if (m_users) --m_users; }
    // Received protocol messages waiting for their job to finish.
    uint32 GetQueuedMessages() const { return m_queuedMessages.load(); }
    void AddQueuedMessage() { m_queuedMessages.fetch_add(1); }
    void RemoveQueuedMessage() { m_queuedMessages.fetch_sub(1); }

protected:
    ~EndPoint() override = default;

    Transport* m_transport;
    StationURL m_url;
    EndPointListener* m_listener = nullptr;
    uint32 m_cid = 0;
    uint32 m_pid = 0;
    uint32 m_users = 0;
    std::atomic<uint32> m_queuedMessages{0};
};

}  // namespace Replication
