// The server half of a protocol: runs the called method and writes its
// answer; counts its dispatched calls.
#pragma once

#include "replication/Transport/PerfCounter.h"
#include "replication/Transport/Protocol.h"

namespace Replication {

class ServerProtocol : public Protocol {
public:
    static const WChar ClassName[];

    explicit ServerProtocol(uint32 flags = RegisterOnInitialize);
    ~ServerProtocol() override;

    const WChar* GetClassName() const override { return ClassName; }
    bool IsAKindOf(const WChar* className) const override;
    uint8 GetSide() const override { return ServerSide; }
    // The method behind a request. The default answers nothing it knows:
    // the call's result becomes a failure.
    virtual void DispatchCall(Message& request, Message& payload, bool& respond, EndPoint* endPoint);

    // The dispatch around DispatchCall: counting, caller identity, lock.
    void Dispatch(Message& request, Message& payload, bool& respond, EndPoint* endPoint);
    PerfCounter& GetCallCounter() { return m_calls; }

private:
    PerfCounter m_calls;
};

}  // namespace Replication
