#include "replication/Transport/JobProcessProtocolMessage.h"

#include "replication/Core/Buffer.h"
#include "replication/Transport/EndPoint.h"
#include "replication/Transport/CallProtocolMethod.h"
#include "replication/Transport/ProtocolRequestBroker.h"

namespace Replication {

JobProcessProtocolMessage::JobProcessProtocolMessage(ProtocolRequestBroker* broker, EndPoint* endPoint, Buffer* buffer)
    : Job(u"ProcessProtocoMessage"), m_broker(broker), m_context(new CallProtocolMethod), m_endPoint(endPoint),
      m_buffer(buffer) {
    if (m_endPoint) {
        m_endPoint->AddRef();
        m_endPoint->Acquire();
        m_endPoint->AddQueuedMessage();
    }
    if (m_buffer) m_buffer->AddRef();
}

JobProcessProtocolMessage::~JobProcessProtocolMessage() {
    if (m_buffer) m_buffer->Release();
    if (m_endPoint) {
        m_endPoint->RemoveQueuedMessage();
        m_endPoint->GiveBack();
        m_endPoint->Release();
    }
    if (m_context) m_context->Release();
}

void JobProcessProtocolMessage::Execute() {
    m_broker->HandleMessage(m_context, m_endPoint, m_buffer);
    if (m_context->IsPostponed()) {
        if (m_context->GetAttempts() < ProtocolRequestBroker::MaxAttempts) {
            WaitFor(m_context->GetDelay());
            return;
        }
        // Its caller waits for an answer: one that never ran gets a failure.
        ProtocolRequestBroker::AnswerWithFailure(m_endPoint, m_buffer, ResultCode::Timeout);
    }
    SetState(Complete);
}

}  // namespace Replication
