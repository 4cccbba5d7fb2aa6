#include "replication/Replica/ProductFacade.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Core.h"
#include "replication/Core/CriticalSection.h"
#include "replication/Core/Log.h"
#include "replication/Core/LogLineHeader.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/SystemComponents.h"
#include "replication/Core/SystemError.h"
#include "replication/Core/Threads.h"
#include "replication/Core/BundlingPolicy.h"
#include "replication/Core/ClassRegistrationNode.h"
#include "replication/Replica/ROCore.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Transport/RUDPTransport.h"
#include "replication/Replica/JobTerminateFacade.h"
#include "replication/Replica/LANDiscoveryMethod.h"
#include "replication/Replica/SessionClock.h"
#include "replication/Replica/SessionDiscovery.h"
#include "replication/Core/LocalClock.h"
#include "replication/Core/ProductHooks.h"
#include "replication/Replica/StationConnectionManager.h"
#include "replication/Transport/RootTransport.h"
#include "replication/Transport/TransportProtocol.h"
#include "replication/Transport/Protocol.h"

#include <atomic>

namespace Replication {

namespace {
std::atomic<bool> g_useThreads{true};
std::atomic<bool> g_threadSafe{true};
uint32 g_live = 0;
uint32 g_started = 0;
TransportProtocol* g_protocol = nullptr;

MutexPrimitive& FacadeLock() {
    static MutexPrimitive lock(LockRank::Facade);
    return lock;
}
TransportProtocol* CurrentProtocol() { return g_protocol; }
uint32 LocalStationForLog() { return Protocol::GetLocalStationID(); }
uint32 NoContext() { return 0; }
MutexPrimitive& DispatchLock() {
    static MutexPrimitive fallback(LockRank::Dispatch);
    Scheduler* scheduler = Scheduler::GetCurrent();
    return scheduler ? scheduler->GetDispatchLock() : fallback;
}
}  // namespace

void ProductFacade::SetUseThreads(bool on) { g_useThreads.store(on); }
bool ProductFacade::GetUseThreads() { return g_useThreads.load(); }
void ProductFacade::SetThreadSafe(bool on) { g_threadSafe.store(on); }
bool ProductFacade::GetThreadSafe() { return g_threadSafe.load(); }
uint32 ProductFacade::GetLiveFacades() {
    ScopedLock guard(FacadeLock());
    return g_live;
}
uint32 ProductFacade::GetStartedFacades() {
    ScopedLock guard(FacadeLock());
    return g_started;
}
bool ProductFacade::EndStartedFacade() {
    ScopedLock guard(FacadeLock());
    if (g_started) --g_started;
    return g_started == 0;
}
TransportProtocol* ProductFacade::GetTransportProtocol() { return g_protocol; }

ProductFacade* ProductFacade::GetInstance() {
    return static_cast<ProductFacade*>(InstanceTable::GetObject(InstanceSlot::Facade));
}

ProductFacade::ProductFacade(ProductHooks* hooks)
    : m_slot(InstanceSlot::Facade, InstanceTable::GetCurrentContext()),
      m_member(InstanceSlot::ProductMember, InstanceTable::GetCurrentContext()), m_core(nullptr), m_hooks(nullptr),
      m_valid(false), m_teardownStarted(false), m_counted(false), m_discoveryTable(nullptr), m_discovery(nullptr) {
    bool registered;
    {
        ScopedLock guard(InstanceTable::GetInstanceLock());
        registered = m_slot.IsRegistered();
        if (registered) m_slot.SetObject(this);
    }
    m_member.SetObject(this);
    m_core = Core::Acquire();
    const bool useThreads = GetUseThreads();
    RootTransport::SetThreadsInUse(useThreads);
    if (!GetThreadSafe()) CriticalSection::SetSingleThreaded(true);
    m_hooks = hooks;
    m_valid = true;
    if (!registered) {
        Log::PrintEvent(4, u"Two instances of the product facade have been created");
        m_valid = false;
        return;
    }
    {
        ScopedLock guard(FacadeLock());
        m_counted = true;
        if (++g_live == 1) {
            LocalClock::GetInstance();
            if (!g_protocol) {
                g_protocol = new TransportProtocol;
                TransportProtocol::InstallAccessor(&CurrentProtocol);
            }
            LogLineHeader::SetStationCallback(&LocalStationForLog);
            LogLineHeader::SetContextCallback(&NoContext);
            if (LogLineHeader* header = Log::GetTraceLog().GetFormatter()) header->SetStationFlag(true);
        }
    }
    if (useThreads && !GetThreadSafe()) {
        Log::PrintEvent(4, u"Non thread safe operation has been selected, but the system is using threads");
        m_valid = false;
        REPL_SIGNAL(ResultCode::InvalidOperation);
        return;
    }
    {
        ScopedLock guard(FacadeLock());
        ++g_started;
    }
    if (m_hooks) m_hooks->RegisterClasses();
    ClassRegistrationNode::WalkAll();
    BundlingPolicy::Create();
    if (g_protocol && !g_protocol->GetDefaultTransport()) g_protocol->CreateDefaultTransport();
    ROCore::RegisterComponentGroups();
    ROCore* rocore = new ROCore;
    if (rocore && g_protocol && g_protocol->GetDefaultTransport())
        rocore->AddStationTransport(static_cast<RUDPTransport*>(g_protocol->GetDefaultTransport()));
    if (rocore) rocore->StartCallExpiry();
    if (m_hooks) m_hooks->InstallExtensions();
    // The clock goes last into the extensions, in the "Session" group a join waits for.
    if (SystemComponents* components = m_core ? m_core->GetSystemComponents() : nullptr)
        if (SystemComponentGroup* session = components->GetGroupSlot(ROCore::SessionGroupSlot))
            if (rocore && rocore->GetProtocol()) {
                m_clockExtension = new SessionClockExtension(*rocore->GetProtocol());
                session->AddComponent(m_clockExtension);
            }
    if (useThreads && m_core && m_core->GetScheduler()) m_core->GetScheduler()->GetWorkerThreads()->Start(1);
    if (SystemComponents* components = m_core ? m_core->GetSystemComponents() : nullptr)
        if (SystemComponentGroup* group = components->GetGroupSlot(ROCore::ROCoreGroupSlot)) group->Initialize();
    Transport* transport = g_protocol ? g_protocol->GetDefaultTransport() : nullptr;
    m_discoveryTable = new SessionDiscoveryTable;
    // Searches are answered with the session this station hosts: without
    // its context the table would never advertise it.
    if (rocore && rocore->GetProtocol()) m_discoveryTable->Attach(&rocore->GetProtocol()->GetSessionContext());
    m_discovery = new LANDiscoveryMethod(transport ? transport->GetUnderlying() : nullptr);
    m_discoveryTable->RegisterMethod(m_discovery, true);
}

void ProductFacade::RemoveClockExtension() {
    if (!m_clockExtension) return;
    if (SystemComponentGroup* group = m_clockExtension->GetGroup()) group->RemoveComponent(m_clockExtension);
    m_clockExtension->Release();
    m_clockExtension = nullptr;
}

void ProductFacade::DeleteDiscovery() {
    if (m_discoveryTable && m_discovery) m_discoveryTable->UnregisterMethod(m_discovery);
    delete m_discovery;
    m_discovery = nullptr;
    delete m_discoveryTable;
    m_discoveryTable = nullptr;
}

bool ProductFacade::Teardown(CallContext* context) {
    if (m_teardownStarted || !context) return false;
    {
        ScopedLock guard(DispatchLock());
        if (!context->Start()) return false;
        context->Register();
    }
    m_teardownStarted = true;
    if (!m_valid) {
        context->SetStateAndOutcome(CallContext::CallSuccess, REPL_RESULT(ResultCode::Success));
        return true;
    }
    ROCore* rocore = ROCore::GetCurrent();
    if (rocore && rocore->GetStationConnectionManager()) rocore->GetStationConnectionManager()->SetEnabled(false);
    DeleteDiscovery();
    if (BundlingPolicy* policy = BundlingPolicy::GetCurrent()) policy->Stop();
    else Log::PrintEvent(4, u"Destroying Facade: BundlingPolicy object doesn't exist");
    Scheduler* scheduler = m_core ? m_core->GetScheduler() : nullptr;
    if (scheduler && scheduler->HasWorkerThreads()) scheduler->GetWorkerThreads()->Stop();
    if (scheduler) scheduler->QueueJob(new JobTerminateFacade(this, context->GetCallID()));
    return true;
}

bool ProductFacade::Terminate() {
    CallContext* context = new CallContext;
    if (!context) return false;
    bool ok = Teardown(context);
    if (ok) ok = context->Wait(0xFFFFFFFFu) && context->GetState() == CallContext::CallSuccess;
    context->Release();
    return ok;
}

ProductFacade::~ProductFacade() {
    if (!m_teardownStarted) Terminate();
    // A facade whose start-up failed after it was counted still gives its
    // count back, so the last one out removes the process-wide objects.
    // The transport is shut down after the facade lock is left: its streams
    // are unregistered under the dispatch lock, which the teardown job holds
    // when it takes the facade lock.
    // The LAN method lets go of its port before the transport goes.
    DeleteDiscovery();
    RemoveClockExtension();
    TransportProtocol* retired = nullptr;
    if (m_counted) {
        ScopedLock guard(FacadeLock());
        if (--g_live == 0) {
            retired = g_protocol;
            g_protocol = nullptr;
            LogLineHeader::SetStationCallback(nullptr);
            LogLineHeader::SetContextCallback(nullptr);
            LocalClock::Destroy();
        }
    }
    if (retired) {
        retired->Shutdown();
        {
            // A facade made meanwhile installed its own protocol and accessor.
            ScopedLock guard(FacadeLock());
            if (!g_protocol) TransportProtocol::InstallAccessor(nullptr);
        }
        delete retired;
    }
    delete m_hooks;
    m_hooks = nullptr;
    if (m_core) Core::ReleaseCore();
    m_core = nullptr;
    if (m_valid) Protocol::SetLocalStationID(0);
    m_member.SetObject(nullptr);
    if (m_slot.GetObject() == this) m_slot.SetObject(nullptr);
}

void ProductFacade::TraceState(uint32 level) {
    if (m_core && m_core->GetSystemComponents()) m_core->GetSystemComponents()->TraceState(level);
    if (m_core && m_core->GetScheduler()) m_core->GetScheduler()->DumpJobs(level);
}

Zanthe::Zanthe() : ProductFacade(new DefaultProductHooks) {}

}  // namespace Replication
