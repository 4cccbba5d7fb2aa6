#include "replication/Transport/ServerProtocol.h"

#include "replication/Core/Core.h"
#include "replication/Core/CallerIdentityStack.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/TextFormat.h"
#include "replication/Transport/EndPoint.h"
#include "replication/Transport/CallProtocolMethod.h"
#include "replication/Transport/ProtocolRequestBroker.h"

namespace Replication {

const WChar ServerProtocol::ClassName[] = u"ServerProtocol";

ServerProtocol::ServerProtocol(uint32 flags) : Protocol(flags) { m_calls.Init(u"<unknown>", Time::GetLayerTime()); }

ServerProtocol::~ServerProtocol() = default;

bool ServerProtocol::IsAKindOf(const WChar* className) const {
    if (className) {
        const WChar* a = className;
        const WChar* b = ClassName;
        for (; *a && *a == *b; ++a, ++b) {}
        if (*a == *b) return true;
    }
    return Protocol::IsAKindOf(className);
}

void ServerProtocol::DispatchCall(Message&, Message&, bool&, EndPoint*) {
    SetCallResult(REPL_RESULT(ResultCode::Failure));
}

void ServerProtocol::Dispatch(Message& request, Message& payload, bool& respond, EndPoint* endPoint) {
    const Time now = Time::GetLayerTime();
    if (m_calls.Get(PerfCounter::Total, now) == 0) {
        WChar name[64];
        const String& component = GetName();
        if (component == String(u"<unknown>")) {
            FormatText(name, 64, u"Protocol %d", GetID());
            m_calls.SetName(name);
        } else {
            m_calls.SetName(component.CStr());
        }
    }
    m_calls.Add(1, now);
    Core* core = Core::GetCurrent();
    CallerIdentityStack* identities = core ? core->GetCallerIdentities() : nullptr;
    if (endPoint) {
        if (identities) identities->Push(endPoint->GetPID(), endPoint->GetCID());
        SetEndPoint(endPoint);
    } else if (identities) {
        identities->Push(GetCallerPID(), GetCallerCID());
    }
    if (HasFlags(DispatchWithoutLock)) {
        DispatchCall(request, payload, respond, endPoint);
    } else {
        Scheduler* scheduler = Scheduler::GetCurrent();
        if (scheduler) {
            ScopedLock guard(scheduler->GetDispatchLock());
            DispatchCall(request, payload, respond, endPoint);
        } else {
            DispatchCall(request, payload, respond, endPoint);
        }
    }
    SetEndPoint(nullptr);
    if (identities) identities->Pop();
}

}  // namespace Replication
