#include "replication/Replica/ParticipationManager.h"

#include "replication/Core/Message.h"
#include "replication/Replica/StationManager.h"

namespace Replication {

void ParticipationManager::WriteParticipants(Message& message, const EndPoint* asker) const {
    uint32 count = 0;
    for (const Entry& entry : m_entries) count += entry.requester != asker || !asker;
    message.AddUInt32(count);
    for (const Entry& entry : m_entries)
        if (entry.requester != asker || !asker) StationManager::WriteURLList(message, entry.urls);
}

bool ParticipationManager::RegisterParticipant(EndPoint* requester, Message& request) {
    StationURLList urls;
    if (!StationManager::ReadURLList(request, urls)) return false;
    for (Entry& entry : m_entries)
        if (entry.requester == requester) {
            entry.urls = urls;
            return true;
        }
    if (m_entries.size() >= MaxEntries) return false;
    m_entries.push_back(Entry{requester, urls});
    return true;
}

bool ParticipationManager::UnregisterParticipant(EndPoint* requester) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->requester == requester) {
            m_entries.erase(it);
            return true;
        }
    return false;
}

bool ParticipationManager::ReadParticipantLists(Message& message, std::vector<StationURLList>& lists) {
    uint32 count = 0;
    // Every list takes at least its four count bytes.
    if (!message.ExtractUInt32(count) || count > MaxEntries || count * 4 > message.GetRemaining()) return false;
    std::vector<StationURLList> read;
    for (uint32 i = 0; i < count; ++i) {
        StationURLList urls;
        if (!StationManager::ReadURLList(message, urls)) return false;
        read.push_back(urls);
    }
    lists.insert(lists.end(), read.begin(), read.end());
    return true;
}

}  // namespace Replication
