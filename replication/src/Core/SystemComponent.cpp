#include "replication/Core/SystemComponent.h"

#include "replication/Core/Core.h"
#include "replication/Core/Log.h"
#include "replication/Core/Scheduler.h"
#include "replication/Core/SystemError.h"
#include "replication/Core/TextFormat.h"
#include "replication/Core/TimedWait.h"

namespace Replication {

const WChar SystemComponent::ClassName[] = u"SystemComponent";
const WChar SystemComponentGroup::ClassName[] = u"SystemComponentGroup";

SystemComponent::SystemComponent(const WChar* name)
    : m_name(name), m_state(Uninitialized), m_useCount(0), m_group(nullptr) {}

SystemComponent::~SystemComponent() = default;

bool SystemComponent::IsAKindOf(const WChar* className) const { return CompareText(className, ClassName) == 0; }

void SystemComponent::TraceState(uint32) {}

const WChar* SystemComponent::GetStateName(uint32 state) {
    switch (state) {
    case Uninitialized: return u"Uninitialized";
    case Initializing: return u"Initializing";
    case Ready: return u"Ready";
    case ReadyInUse: return u"ReadyInUse";
    case Terminating: return u"Terminating";
    case TerminatingInUse: return u"TerminatingInUse";
    case Terminated: return u"Terminated";
    case Faulty: return u"Faulty";
    case Unknown: return u"Unknown";
    default: return u"Invalid";
    }
}

bool SystemComponent::IsValidTransition(uint32 to) const {
    if (to == Faulty || to == Unknown) return true;
    switch (m_state.load()) {
    case Uninitialized: return to == Initializing || to == Terminating || to == Terminated;
    case Initializing: return to == Ready;
    case Ready: return to == ReadyInUse || to == Terminating;
    case ReadyInUse: return to == Ready || to == TerminatingInUse;
    case Terminating: return to == Terminated;
    case TerminatingInUse: return to == Terminating && m_useCount.load() == 0;
    case Terminated: return to == Uninitialized || to == Initializing;
    case Faulty:
    case Unknown: return true;
    default: return false;
    }
}

bool SystemComponent::ChangeState(uint32 newState, bool force) {
    if (!force && !IsValidTransition(newState)) return false;
    OnStateChange(newState);
    m_state.store(newState);
    return true;
}

uint32 SystemComponent::Initialize() {
    BeforeInitialize();
    const uint32 state = m_state.load();
    switch (state) {
    case Uninitialized:
    case Terminated:
        ChangeState(Initializing);
        if (BeginInitialization() && ChangeState(Ready)) return Ready;
        return m_state.load();
    case Initializing:
        if (ContinueInitialization() && ChangeState(Ready)) return Ready;
        return m_state.load();
    case Ready:
    case ReadyInUse:
        return state;
    default:
        TraceStateIndented(1);
        return state;
    }
}

uint32 SystemComponent::Terminate() {
    BeforeTerminate();
    const uint32 state = m_state.load();
    switch (state) {
    case Uninitialized:
    case Initializing:
    case Ready:
    case Unknown:
        ChangeState(Terminating);
        if (BeginTermination() && ChangeState(Terminated)) return Terminated;
        return m_state.load();
    case ReadyInUse:
        ChangeState(TerminatingInUse);
        return m_state.load();
    case Terminating:
        if (ContinueTermination() && ChangeState(Terminated)) return Terminated;
        return m_state.load();
    case TerminatingInUse:
        if (m_useCount.load() == 0) {
            ChangeState(Terminating);
            if (BeginTermination()) ChangeState(Terminated);
        }
        return m_state.load();
    case Terminated:
        return state;
    default:
        TraceStateIndented(1);
        return state;
    }
}

bool SystemComponent::TryUse() {
    if (!IsReady()) return false;
    if (m_state.load() == Ready) ChangeState(ReadyInUse);
    m_useCount.fetch_add(1);
    return true;
}

void SystemComponent::EndUse() {
    uint32 count = m_useCount.load();
    // More ends than uses must not wrap the count.
    while (count > 0 && !m_useCount.compare_exchange_weak(count, count - 1)) {}
    if (count != 1) return;
    if (m_state.load() == ReadyInUse) ChangeState(Ready);
    else ChangeState(Terminating);
}

void SystemComponent::TraceStateIndented(uint32 flags) {
    Log::TraceIndent indent(2);
    TraceState(flags);
}

Result SystemComponent::WaitForState(uint32 wanted, uint32 timeoutMs) {
    const bool terminated = wanted == Terminated;
    if (terminated) Terminate(); else Refresh();
    auto reached = [this, terminated]() {
        const uint32 s = GetState();
        return terminated ? s == Terminated : (s == Ready || s == ReadyInUse);
    };
    const WChar* condition = terminated ? u"TestState()!=Terminated" : u"TestState()!=Ready";
    Core* core = Core::GetCurrent();
    Scheduler* scheduler = core ? core->GetScheduler() : nullptr;
    if (timeoutMs == 0 || !scheduler || scheduler->CanWaitWithoutPumping()) {
        TimedWait wait(10, timeoutMs);
        while (!reached() && wait.Check(condition, REPL_SOURCE_FILE, __LINE__)) {}
        return reached() ? REPL_RESULT(ResultCode::Success) : REPL_RESULT(ResultCode::StateNotReached);
    }
    if (scheduler->IsDispatchingThread()) {
        REPL_SIGNAL(ResultCode::InvalidWait);
        return REPL_RESULT(ResultCode::StateNotReached);
    }
    TimedWait wait(10, timeoutMs);
    const WChar* again = terminated ? u"WaitForTerminatedState(0)" : u"WaitForReadyState(0)";
    do {
        Result r = WaitForState(wanted, 0);
        if (r.IsSuccess()) return r;
        const uint32 left = wait.GetRemaining();
        // Dispatched directly: this wait may run while the Core itself goes.
        scheduler->Dispatch(left == TimedWait::Forever ? Scheduler::NoBudget : static_cast<int32>(left & 0x7FFFFFFF), true);
    } while (wait.Check(again, REPL_SOURCE_FILE, __LINE__));
    REPL_SIGNAL(ResultCode::Timeout);
    return REPL_RESULT(ResultCode::StateNotReached);
}

Result SystemComponent::WaitForReadyState(uint32 timeoutMs) { return WaitForState(Ready, timeoutMs); }
Result SystemComponent::WaitForTerminatedState(uint32 timeoutMs) { return WaitForState(Terminated, timeoutMs); }

SystemComponent::UseGuard::UseGuard(SystemComponent* component, const WChar*)
    : m_component(component), m_used(component && component->TryUse()) {}

SystemComponent::UseGuard::~UseGuard() {
    if (m_used) m_component->EndUse();
}

// ---- groups ----------------------------------------------------------------------------

SystemComponentGroup::SystemComponentGroup(const WChar* name) : SystemComponent(name) {}

SystemComponentGroup::~SystemComponentGroup() {
    while (!m_members.empty()) RemoveComponent(m_members.back());
}

bool SystemComponentGroup::IsAKindOf(const WChar* className) const {
    return CompareText(className, ClassName) == 0 || SystemComponent::IsAKindOf(className);
}

bool SystemComponentGroup::AddComponent(SystemComponent* component) {
    if (!component || component == this) return false;
    component->AddRef();
    m_members.push_back(component);
    component->SetGroup(this);
    OnMemberAdded(component);
    return true;
}

bool SystemComponentGroup::RemoveComponent(SystemComponent* component) {
    for (auto it = m_members.begin(); it != m_members.end(); ++it) {
        if (*it != component) continue;
        m_members.erase(it);
        if (component->GetGroup() == this) component->SetGroup(nullptr);
        component->Release();
        return true;
    }
    return false;
}

void SystemComponentGroup::TraceState(uint32 flags) {
    Log::TraceIndent indent(2);
    for (SystemComponent* member : m_members) member->TraceState(flags);
}

uint32 SystemComponentGroup::AggregateStates(uint32 set, uint32 groupUseCount) {
    uint32 r;
    if (set & Faulty) r = Faulty;
    else if (set & Unknown) r = Unknown;
    else if (set == Uninitialized || set == Terminated) r = set;
    else if ((set & ~static_cast<uint32>(Ready | ReadyInUse)) == 0) r = Ready;
    else if (set <= 15) r = Initializing;
    else if (set & (Uninitialized | Initializing)) r = Unknown;
    else if (set > 127) r = Unknown;
    else r = Terminating;
    if (groupUseCount == 0) return r;
    if (r == Ready || r == ReadyInUse) return ReadyInUse;
    if (r == Terminating || r == TerminatingInUse) return TerminatingInUse;
    return Unknown;
}

uint32 SystemComponentGroup::MembersState() const {
    uint32 set = 0;
    for (SystemComponent* member : m_members) set |= member->GetOwnState();
    return set;
}

bool SystemComponentGroup::DriveMembers(bool initialize) {
    if (m_members.empty()) return true;
    for (SystemComponent* member : m_members) {
        const uint32 s = member->GetOwnState();
        if (initialize && s != Ready && s != ReadyInUse) member->Initialize();
        if (!initialize && s != Terminated) member->Terminate();
    }
    return AggregateStates(MembersState(), 0) == (initialize ? Ready : Terminated);
}

bool SystemComponentGroup::BeginInitialization() { return DriveMembers(true); }
bool SystemComponentGroup::ContinueInitialization() { return DriveMembers(true); }
bool SystemComponentGroup::BeginTermination() { return DriveMembers(false); }
bool SystemComponentGroup::ContinueTermination() { return DriveMembers(false); }

void SystemComponentGroup::Refresh() {
    if (m_members.empty()) return;
    const uint32 own = GetOwnState();
    if (own == Initializing) {
        if (DriveMembers(true)) ChangeState(Ready);
    } else if (own == Terminating) {
        if (DriveMembers(false)) ChangeState(Terminated);
    }
}

uint32 SystemComponentGroup::GetState() {
    Refresh();
    // An empty group reports its own state; the member rule would call it
    // Ready for ever and a wait for Terminated would never end.
    if (m_members.empty()) return GetOwnState();
    return AggregateStates(MembersState(), GetUseCount());
}

}  // namespace Replication
