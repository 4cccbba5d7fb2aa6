#include "replication/Transport/IOCompletionNotifier.h"

#include "replication/Core/Buffer.h"
#include "platform/net/UdpSockets.h"

#include <cstring>

namespace Replication {

IOCompletionNotifier::~IOCompletionNotifier() {
    for (IORequest*& slot : m_slots) {
        if (!slot) continue;
        Buffer* buffer = Detach(slot);
        if (buffer) buffer->Release();
        delete slot;
        slot = nullptr;
    }
}

IORequest* IOCompletionNotifier::TakeRequest(uint32 direction) {
    ScopedLock guard(m_lock);
    for (IORequest*& slot : m_slots)
        if (!slot) {
            slot = new IORequest(direction);
            return slot;
        }
    return nullptr;
}

void IOCompletionNotifier::GiveBack(IORequest* request) {
    if (!request) return;
    ScopedLock guard(m_lock);
    for (IORequest*& slot : m_slots)
        if (slot == request) {
            Buffer* buffer = Detach(request);
            if (buffer) buffer->Release();
            delete request;
            slot = nullptr;
            return;
        }
}

void IOCompletionNotifier::StartSend(IORequest* request, int socket, Buffer* buffer, const SocketAddress& peer) {
    ScopedLock guard(m_lock);
    request->m_socket = socket;
    request->m_buffer = buffer;
    request->m_peer = peer;
    request->m_transferred = request->m_error = 0;
    request->m_state = IORequest::Pending;
    Attempt(request);
}

void IOCompletionNotifier::StartReceive(IORequest* request, int socket, Buffer* buffer) {
    ScopedLock guard(m_lock);
    request->m_socket = socket;
    request->m_buffer = buffer;
    request->m_transferred = request->m_error = 0;
    request->m_state = IORequest::Pending;
    Attempt(request);
}

Buffer* IOCompletionNotifier::Detach(IORequest* request) {
    ScopedLock guard(m_lock);
    Buffer* buffer = request->m_buffer;
    request->m_buffer = nullptr;
    request->m_state = IORequest::Idle;
    request->m_socket = -1;
    return buffer;
}

void IOCompletionNotifier::Attempt(IORequest* request) {
    Buffer* buffer = request->m_buffer;
    if (!buffer || request->m_socket < 0) {
        request->m_error = 1;
        request->m_state = IORequest::Complete;
        return;
    }
    int error = 0;
    if (request->m_direction == IORequest::Send) {
        std::size_t sent = 0;
        const plat::net::IoStatus status =
            plat::net::SendTo(request->m_socket, buffer->GetData(), buffer->GetSize(),
                              request->m_peer.GetNetworkAddress(),
                              request->m_peer.GetPort(), &sent, &error);
        if (status == plat::net::IoStatus::WouldBlock) return;
        request->m_transferred = static_cast<uint32>(sent);
        request->m_error = status == plat::net::IoStatus::Done ? 0 : static_cast<uint32>(error ? error : 1);
        request->m_state = IORequest::Complete;
        return;
    }
    for (;;) {
        std::size_t received = 0;
        uint32 address = 0;
        uint16 port = 0;
        const plat::net::IoStatus status = plat::net::ReceiveFrom(
            request->m_socket, buffer->GetData(), buffer->GetCapacity(), &received, &address, &port, &error);
        // An oversized datagram is dropped whole; the receive stays posted.
        if (status == plat::net::IoStatus::Truncated) continue;
        if (status == plat::net::IoStatus::WouldBlock) return;
        request->m_peer = SocketAddress();
        request->m_peer.SetNetworkAddress(address);
        request->m_peer.SetPort(port);
        request->m_transferred = static_cast<uint32>(received);
        request->m_error = status == plat::net::IoStatus::Done ? 0 : static_cast<uint32>(error ? error : 1);
        request->m_state = IORequest::Complete;
        return;
    }
}

bool IOCompletionNotifier::Wait(uint32 timeoutMs) {
    plat::net::PollEntry entries[SlotCount];
    IORequest* polled[SlotCount];
    std::size_t count = 0;
    {
        ScopedLock guard(m_lock);
        for (IORequest* slot : m_slots)
            if (slot && slot->m_state == IORequest::Complete) return true;
        for (IORequest* slot : m_slots) {
            if (!slot || slot->m_state != IORequest::Pending) continue;
            const bool send = slot->m_direction == IORequest::Send;
            entries[count] = plat::net::PollEntry{slot->m_socket, !send, send, false, false};
            polled[count++] = slot;
        }
    }
    const int timeout = timeoutMs > 0x7FFFFFFFu ? -1 : static_cast<int>(timeoutMs);
    if (count == 0) {
        if (timeout != 0) plat::net::Poll(entries, 0, timeout);
        return false;
    }
    if (plat::net::Poll(entries, count, timeout) <= 0) return false;
    bool completed = false;
    ScopedLock guard(m_lock);
    for (std::size_t i = 0; i < count; ++i) {
        if (!entries[i].Readable && !entries[i].Writable) continue;
        // The request may have been given back or restarted meanwhile.
        bool present = false;
        for (IORequest* slot : m_slots) present = present || slot == polled[i];
        if (!present || polled[i]->m_state != IORequest::Pending || polled[i]->m_socket != entries[i].Socket) continue;
        Attempt(polled[i]);
        completed = completed || polled[i]->m_state == IORequest::Complete;
    }
    return completed;
}

}  // namespace Replication
