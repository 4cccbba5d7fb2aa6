// Finding sessions: the discovery table keeps the installed discovery
// methods, runs a search through all of them for a time the caller chooses
// and collects the session descriptions they report into the caller's list
// (through the caller's filter). The one method of this system is the LAN
// method (LANDiscoveryMethod).
#pragma once

#include "replication/Core/CriticalSection.h"
#include "replication/Replica/SessionDescription.h"

#include <vector>

namespace Replication {

class Buffer;
class CallContext;
class SessionDiscoveryTable;
class SessionContext;
class StationURL;

class DiscoveryMethod {
public:
    virtual ~DiscoveryMethod() = default;
    virtual const WChar* GetName() const = 0;
    virtual void StartSearch() = 0;
    virtual void StopSearch() {}
    virtual void UpdateAdvertisement(const SessionDescription& local) { (void)local; }
    virtual void Advertise(const SessionDescription& local) { (void)local; }
    virtual void Withdraw(const SessionDescription& local) { (void)local; }
    virtual void Shutdown() {}
    // A datagram that arrived outside any connection; true when taken.
    virtual bool Datagram(uint32 context, const Buffer& payload, const StationURL& sender) {
        (void)context; (void)payload; (void)sender;
        return false;
    }
    virtual bool IsBehindNAT(uint32 sessionID) const { (void)sessionID; return false; }

    void SetTable(SessionDiscoveryTable* table) { m_table = table; }
    SessionDiscoveryTable* GetTable() const { return m_table; }

protected:
    // Hands a found session to the table's pending search.
    void AddFoundSession(const SessionDescription& description);

private:
    SessionDiscoveryTable* m_table = nullptr;
};

class SessionDiscoveryTable {
public:
    using Results = std::vector<SessionDescription>;
    using Filter = bool (*)(const SessionDescription& description);

    SessionDiscoveryTable() = default;
    ~SessionDiscoveryTable();
    SessionDiscoveryTable(const SessionDiscoveryTable&) = delete;
    SessionDiscoveryTable& operator=(const SessionDiscoveryTable&) = delete;

    // The table does not own its methods.
    void RegisterMethod(DiscoveryMethod* method, bool makeCurrent);
    void UnregisterMethod(DiscoveryMethod* method);
    // Case-insensitive; null when there is none.
    DiscoveryMethod* FindMethod(const WChar* name) const;
    DiscoveryMethod* GetCurrentMethod() const { return m_current; }

    // The description of this station's session, which a method advertises
    // while the advertising flag is set: the station's own session context
    // once attached (the session keeps both up to date), else the table's.
    void Attach(SessionContext* context) { m_context = context; }
    SessionDescription& GetLocalDescription();
    bool IsAdvertising() const;
    void SetAdvertising(bool on);
    void Advertise();
    void Withdraw();

    // Starts a search: every method searches for searchMs, then the call
    // completes (success) and what arrives later is dropped. False when the
    // call is already in progress or there is no scheduler. The list must
    // outlive the call.
    bool FindSessions(CallContext& call, Results& results, Filter filter, uint32 searchMs);
    // The end of a search's time: the call completes.
    void EndSearch(CallContext* call);
    // The search of the call is forgotten (its list is no longer written);
    // false when it is not the pending one.
    bool DropSearch(CallContext* call);
    // A datagram outside any connection: the LAN method, and the current
    // method when it is another one.
    bool Datagram(uint32 context, const Buffer& payload, const StationURL& sender);
    // Appends the description to a pending search's list when its filter
    // takes it; without a search it is dropped.
    void AddFoundSession(const SessionDescription& description);
    bool IsSearching() const;

private:
    mutable MutexPrimitive m_tableLock;
    mutable MutexPrimitive m_resultLock;
    std::vector<DiscoveryMethod*> m_methods;
    DiscoveryMethod* m_current = nullptr;
    Results* m_results = nullptr;
    Filter m_filter = nullptr;
    CallContext* m_call = nullptr;
    SessionDescription m_local;
    bool m_advertising = false;
    SessionContext* m_context = nullptr;
};

}  // namespace Replication
