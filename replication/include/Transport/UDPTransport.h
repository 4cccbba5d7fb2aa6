// The layer's one concrete transport: the station's UDP sockets by local
// port, the stream handlers by stream key, the outgoing and incoming queues,
// and the thread (or, without threads of its own, the scheduler job) that
// receives, dispatches, flushes and services the handlers.
#pragma once

#include "replication/Core/CriticalSection.h"
#include "replication/Core/ProfilingUnit.h"
#include "replication/Core/WaterMark.h"
#include "replication/Transport/IOCompletionNotifier.h"
#include "replication/Transport/InterfaceTable.h"
#include "replication/Transport/RootTransport.h"

#include <atomic>
#include <map>

namespace Replication {

class Core;
class Job;
class ObjectThreadRoot;
class Packet;
class QueuingSocket;

class UDPTransport : public RootTransport {
public:
    UDPTransport();
    ~UDPTransport() override;

    Result Initialize() override;
    bool RegisterStream(StreamHandler* handler, uint8 streamType, uint8 streamID, uint8* outID) override;
    bool UnregisterStream(uint8 streamType, uint8 streamID) override;
    uint32 GetStreamCount() override;
    bool OpenPort(uint16 port, uint16* outPort, bool publishURLs, uint32 socketIndex) override;
    bool OpenSharedPort(uint16 port, uint16* outPort) override;
    bool ClosePort(uint16 port) override;
    uint32 GetPortCount() override;
    bool Send(uint16 port, uint8 streamType, uint8 sourceID, uint8 destinationID, PacketOut* packet) override;
    uint32 GetInterfaceCount() override;
    uint32 GetInterfaceAddress(uint32 index) override;
    int GetMainSocketHandle() override;

    // One pass of the transport job (also what a test drives by hand).
    void RunPass();
    // One round of the transport thread's loop; false when the thread should stop.
    bool RunThreadRound();
    QueuingSocket* FindSocket(uint16 port);
    uint16 GetUseCount(uint16 port);
    bool HasThread() const { return m_thread != nullptr; }
    bool HasJob() const { return m_job != nullptr; }
    MutexPrimitive& GetTransportLock();
    WaterMark& GetOutgoingQueueSize() { return m_outgoingSize; }
    WaterMark& GetIncomingQueueSize() { return m_incomingSize; }

private:
    bool OpenSocket(uint16 port, uint16* outPort, bool publishURLs, uint32 socketIndex, bool shared);
    struct Queue {
        Packet* head = nullptr;
        Packet* tail = nullptr;
        MutexPrimitive lock;
        void Append(Packet* packet);
        Packet* TakeHead();
    };

    void StartThreadOrJob();
    void Flush();
    void Receive();
    void DispatchIncoming();
    void Deliver(uint16 port, uint8 destination, PacketIn* packet);
    void ServiceHandlers();
    void PublishURLs(uint16 port, bool add);
    void ReleaseQueue(Queue& queue, WaterMark& size);

    using SocketMap = std::map<uint16, QueuingSocket*, std::less<uint16>, LayerAllocator<std::pair<const uint16, QueuingSocket*>>>;
    using HandlerMap = std::map<uint8, StreamHandler*, std::less<uint8>, LayerAllocator<std::pair<const uint8, StreamHandler*>>>;

    Core* m_core;
    ObjectThreadRoot* m_thread;
    Job* m_job;
    SocketMap m_sockets;
    HandlerMap m_handlers;
    IOCompletionNotifier m_notifier;
    InterfaceTable m_interfaces;
    Queue m_outgoing;
    Queue m_incoming;
    ProfilingUnit m_jobProfile;
    WaterMark m_outgoingSize;
    WaterMark m_incomingSize;
    std::atomic<bool> m_stop;
    MutexPrimitive m_fallbackLock;
};

}  // namespace Replication
