// The host's handle on one instance of the replication layer: creating the
// facade starts the layer (threading mode, transport, components, object
// core, worker thread); tearing it down runs the teardown job and waits.
#pragma once

#include "replication/Core/InstanceTable.h"
#include "replication/Core/MemoryManager.h"

namespace Replication {

class CallContext;
class Core;
class LANDiscoveryMethod;
class SessionClockExtension;
class SessionDiscoveryTable;
class ProductHooks;
class TransportProtocol;

class ProductFacade : public RootObject {
public:
    // Read at start-up; the host sets them before the first facade.
    static void SetUseThreads(bool on);
    static bool GetUseThreads();
    static void SetThreadSafe(bool on);
    static bool GetThreadSafe();
    static uint32 GetLiveFacades();
    static uint32 GetStartedFacades();
    // The count of started facades goes down by one; true when it reached 0.
    static bool EndStartedFacade();

    explicit ProductFacade(ProductHooks* hooks);
    virtual ~ProductFacade();
    ProductFacade(const ProductFacade&) = delete;
    ProductFacade& operator=(const ProductFacade&) = delete;

    // False when a teardown already started or the context cannot start.
    bool Teardown(CallContext* context);
    bool Terminate();
    bool IsValid() const { return m_valid; }
    bool IsTeardownStarted() const { return m_teardownStarted; }
    void TraceState(uint32 level);
    static ProductFacade* GetInstance();
    static TransportProtocol* GetTransportProtocol();
    // The table sessions are found through, with the LAN method in it;
    // null before the start-up and after the teardown began.
    SessionDiscoveryTable* GetDiscoveryTable() const { return m_discoveryTable; }

private:
    InstanceSlotEntry m_slot;
    InstanceSlotEntry m_member;
    Core* m_core;
    ProductHooks* m_hooks;
    bool m_valid;
    bool m_teardownStarted;
    // Counted among the live facades (also when the start-up failed later).
    bool m_counted;
    void DeleteDiscovery();
    void RemoveClockExtension();
    SessionDiscoveryTable* m_discoveryTable;
    LANDiscoveryMethod* m_discovery;
    // In the "Session" group from the start-up until the facade goes.
    SessionClockExtension* m_clockExtension = nullptr;
};

// The top-level facade, with the product's own hooks.
class Zanthe : public ProductFacade {
public:
    Zanthe();
};

}  // namespace Replication
