// The stations that asked this one for the session's participants before
// joining, each with the URLs it can be reached at: a later asker learns
// the earlier askers' addresses. An entry lives as long as its asker's end
// point.
#pragma once

#include "replication/Core/MemoryManager.h"
#include "replication/Transport/Network.h"

#include <vector>

namespace Replication {

class EndPoint;
class Message;

class ParticipationManager : public RootObject {
public:
    // Askers kept at most; one past them is answered but not recorded.
    static constexpr uint32 MaxEntries = 32;

    struct Entry {
        EndPoint* requester;  // a key only, never used
        StationURLList urls;
    };

    // Appends the participant lists: u32 entries, then each entry's URL
    // list; the asker's own entry, when it asked before, is left out.
    void WriteParticipants(Message& message, const EndPoint* asker = nullptr) const;
    // Reads the asker's URL list at the message's cursor and records it; an
    // end point that asks again replaces its entry. False, recording
    // nothing, when the list does not read whole.
    bool RegisterParticipant(EndPoint* requester, Message& request);
    bool UnregisterParticipant(EndPoint* requester);
    // The joining side: appends the lists an answer carries; false when it
    // does not read whole (nothing appended then).
    static bool ReadParticipantLists(Message& message, std::vector<StationURLList>& lists);
    uint32 GetCount() const { return static_cast<uint32>(m_entries.size()); }
    const std::vector<Entry>& GetEntries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

}  // namespace Replication
