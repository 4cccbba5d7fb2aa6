// Hands out the I/O requests of a transport's sockets (one send and one
// receive each, at most eight requests) and waits until one of them
// completes. Non-blocking socket calls that cannot finish at once stay
// pending until the wait finds their socket ready.
#pragma once

#include "replication/Core/CriticalSection.h"
#include "replication/Core/SocketAddress.h"
#include "replication/Core/MemoryManager.h"

#include <atomic>

namespace Replication {

class Buffer;

class IORequest : public RootObject {
public:
    enum Direction : uint32 { Receive = 0, Send = 1 };
    enum State : uint32 { Idle = 0, Pending = 1, Complete = 2 };

    explicit IORequest(uint32 direction) : m_direction(direction) {}
    uint32 GetDirection() const { return m_direction; }
    // Written by the thread that waits for completions, read by the senders.
    uint32 GetState() const { return m_state.load(); }
    uint32 GetTransferred() const { return m_transferred; }
    uint32 GetError() const { return m_error; }
    const SocketAddress& GetPeer() const { return m_peer; }
    Buffer* GetBuffer() const { return m_buffer; }

private:
    friend class IOCompletionNotifier;
    uint32 m_transferred = 0;
    uint32 m_error = 0;
    uint32 m_direction;
    SocketAddress m_peer;
    std::atomic<uint32> m_state{Idle};
    int m_socket = -1;
    Buffer* m_buffer = nullptr;
};

class IOCompletionNotifier : public RootObject {
public:
    static constexpr uint32 SlotCount = 8;

    IOCompletionNotifier() = default;
    ~IOCompletionNotifier();
    IOCompletionNotifier(const IOCompletionNotifier&) = delete;
    IOCompletionNotifier& operator=(const IOCompletionNotifier&) = delete;

    // Null when all eight slots are taken.
    IORequest* TakeRequest(uint32 direction);
    void GiveBack(IORequest* request);

    // Starts a send of the buffer's bytes (held with a reference) to peer.
    void StartSend(IORequest* request, int socket, Buffer* buffer, const SocketAddress& peer);
    // Starts a receive into the buffer (held with a reference).
    void StartReceive(IORequest* request, int socket, Buffer* buffer);
    // Takes the buffer back from a completed or abandoned request, which
    // becomes idle; the caller gets the reference.
    Buffer* Detach(IORequest* request);

    // True at once when a request is already complete; otherwise waits up to
    // the time-out for a socket to become ready and completes what it can.
    bool Wait(uint32 timeoutMs);

private:
    // Tries the request's socket call once; the lock is held.
    void Attempt(IORequest* request);

    MutexPrimitive m_lock;
    IORequest* m_slots[SlotCount] = {};
};

}  // namespace Replication
