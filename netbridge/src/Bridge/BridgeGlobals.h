// The bridge's one process-wide state, shared by the files of its
// operations: life cycle, sessions, lock-step play and players.
#pragma once

#include "netbridge/Bridge/BridgeState.h"
#include "netbridge/Bridge/LockStepHost.h"
#include "netbridge/Bridge/SessionInfo.h"
#include "netbridge/Zanthe/GameNetListener.h"
#include "replication/Core/CriticalSection.h"
#include "replication/Replica/SessionDescription.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Replication {
class CallContext;
class PacketCompression;
class ProductFacade;
class ReplicaProtocol;
class SyncSimExtension;
}  // namespace Replication

namespace GameNet {

class LockStepPlay;
class NetBridgeHost;
class SessionPlayers;

// What lock-step play asks of the engine, answered for the bridge: the
// layer is pumped here, and a lost session is taken down by the bridge
// once the play's wait has returned.
class BridgePlayHost : public LockStepHost {
public:
    uint8 GetLocalPlayerSlot() const override;
    Replication::Time GetLocalTime() override;
    double GetSeconds() override;
    void Pump() override;
    void ApplySyncEvent(const EventInfo& event) override;
    void OnSessionLost() override { lost = true; }
    void ShowError(const char* text) override;
    bool lost = false;
};

// The hooks the game's network classes call.
class BridgeObjectHooks : public GameNetListener {
public:
    void OnPlayerInformationAdded(PlayerInformation& object) override;
    void OnPlayerInformationRemoved(PlayerInformation& object) override;
    void OnBindingArrayUpdated(BindingArray& object) override;
    void OnLocalPlayerKicked() override;
};

enum PendingKind : int32 { PendingNone = -1, PendingSearch = 0, PendingJoin = 1 };

struct BridgeGlobals {
    NetBridgeHost* engine = nullptr;
    int32 online = 0;
    Replication::ProductFacade* facade = nullptr;
    Replication::SyncSimExtension* extension = nullptr;
    BridgePlayHost playHost;
    std::unique_ptr<LockStepPlay> play;
    Replication::PacketCompression* compression = nullptr;
    std::unique_ptr<SessionPlayers> players;
    BridgeObjectHooks objectHooks;

    bool publishPending = false;
    bool localInfoChanged = false;
    bool hostSetUpDone = false;
    std::atomic<int32> endRequested{0};
    bool networkStarted = false;
    double lastDecay = 0.0;

    // Guards the session-lost flag; made on the first start-up and kept.
    std::mutex sessionLostLock;
    int32 sessionLost = 0;
    bool sessionLostLockMade = false;
    // Around every read or write of the layer's session description, always
    // inside the layer's store lock (store lock first): the layer's jobs run
    // under the store lock and read the description through the bridge's
    // hooks, and reading it asks the layer for the session, which takes the
    // store lock. Take it only through DescriptionHold.
    Replication::MutexPrimitive descriptionLock{Replication::LockRank::Application};
    // Posting a game event and the step wait's flag exclude each other.
    std::recursive_mutex syncEventLock;

    // The state, the listeners, the found sessions and the discovery
    // results. The state lock can be disabled: users test it first.
    BridgeState state;
    std::mutex listsLock;
    std::atomic<bool> stateLockEnabled{false};
    std::vector<std::unique_ptr<FNetSessionInfo>> found;
    std::vector<Replication::SessionDescription> discovery;

    Replication::CallContext* pending = nullptr;
    int32 pendingKind = PendingNone;

    FNetSessionInfo sessionRecord;
    bool sessionRecordSet = false;
    // Why the chosen session was kept: 101 a host, 102 a client back from a mission.
    int32 chosenSessionCode = 0;
    std::u16string joinPassword;
    // The hosted session's password: the host compares joins with it, and
    // it never enters the description, which discovery answers to anyone
    // and every station holds.
    std::u16string sessionPassword;
    std::string buildVersion = "1.05.157";
};

BridgeGlobals& Bridge();

// The layer's store lock, then the bridge's description lock, held for a
// scope. The description lock is taken even where the layer runs without
// locks: the bridge's callers need not be the layer's thread.
class DescriptionHold {
public:
    DescriptionHold();
    ~DescriptionHold();
    DescriptionHold(const DescriptionHold&) = delete;
    DescriptionHold& operator=(const DescriptionHold&) = delete;

private:
    Replication::ScopedLock m_store;
};

// One pass of the layer's scheduler (the layer runs on the engine's thread);
// with a wait, the passes go on, idle between them, for that many milliseconds.
void PumpLayer(int32 waitMs = 0);
// How long a loop that only waits on the layer gives each of its pumps.
constexpr int32 WaitingPassMs = 1;
// The protocol of the started layer, or null.
Replication::ReplicaProtocol* BridgeProtocol();
// The join-request hook on the session master.
void InstallJoinHook();
// The pending call's completion.
void CompletePendingCall(Replication::CallContext* call);
void RemoveRandomAndClockHooks();
// The partner takes the voice token only from the session's master.
void InstallVoiceTokenHandler(Replication::ReplicaProtocol& protocol);

}  // namespace GameNet
