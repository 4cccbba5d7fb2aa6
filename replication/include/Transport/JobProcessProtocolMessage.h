// The scheduler job that hands one received protocol message to its
// broker, again after a delay when the called method postponed it.
#pragma once

#include "replication/Core/Job.h"

namespace Replication {

class Buffer;
class CallProtocolMethod;
class EndPoint;
class ProtocolRequestBroker;

class JobProcessProtocolMessage : public Job {
public:
    // Acquires the end point and takes a reference on the buffer.
    JobProcessProtocolMessage(ProtocolRequestBroker* broker, EndPoint* endPoint, Buffer* buffer);
    ~JobProcessProtocolMessage() override;
    void Execute() override;
    CallProtocolMethod* GetContext() const { return m_context; }

private:
    ProtocolRequestBroker* m_broker;
    CallProtocolMethod* m_context;
    EndPoint* m_endPoint;
    Buffer* m_buffer;
};

}  // namespace Replication
