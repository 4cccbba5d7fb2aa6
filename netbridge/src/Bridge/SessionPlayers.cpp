/*
 * Owns this station's three replicated objects, its player information, chat queue and key
 * bindings, and finds the matching objects of other stations. The local ones are created first,
 * published once a session exists, and deleted before the protocol goes away. Remote ones are not
 * stored: All gathers a class from the object store on each call, and FindRemote picks the first
 * that is not local. Copying out of those objects is what feeds the player list, ready state, chat
 * and bindings.
 */
#include "netbridge/Bridge/SessionPlayers.h"

#include "netbridge/Zanthe/BindingArray.h"
#include "netbridge/Zanthe/ChatMessageQueue.h"
#include "netbridge/Zanthe/PlayerInformation.h"
#include "replication/Core/CallContext.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ReplicaProtocol.h"

namespace GameNet {

using namespace Replication;

SessionPlayers::SessionPlayers(ReplicaProtocol& protocol) : m_protocol(protocol) {}

// The protocol is held by reference and used here, so it must outlive this object.
SessionPlayers::~SessionPlayers() { DeleteLocalObjects(); }

// Creates only what is missing, so it can be called again after a partial failure. The result is
// true once all three exist.
bool SessionPlayers::CreateLocalObjects() {
    ObjectStore& store = m_protocol.GetStore();
    if (!m_player) m_player = static_cast<PlayerInformation*>(ReplicatedObject::CreateImpl(PlayerInformation::GetClassID(), 0, store));
    if (!m_chat) m_chat = static_cast<ChatMessageQueue*>(ReplicatedObject::CreateImpl(ChatMessageQueue::GetClassID(), 0, store));
    if (!m_bindings) m_bindings = static_cast<BindingArray*>(ReplicatedObject::CreateImpl(BindingArray::GetClassID(), 0, store));
    return m_player && m_chat && m_bindings;
}

void SessionPlayers::PublishLocalObjects() {
    ObjectStore& store = m_protocol.GetStore();
    for (ReplicatedObject* object : {static_cast<ReplicatedObject*>(m_player), static_cast<ReplicatedObject*>(m_chat),
                                     static_cast<ReplicatedObject*>(m_bindings)}) {
        // Objects already in the store are skipped, which lets Tick call this frame after frame.
        if (!object || store.Contains(object->GetHandle())) continue;
        // Duplication to the other stations follows only when the object entered the store.
        if (object->Publish(store)) m_protocol.DuplicateOnEveryStation(*object);
    }
}

void SessionPlayers::DeleteLocalObjects() {
    ObjectStore& store = m_protocol.GetStore();
    auto drop = [&](ReplicatedObject* object) {
        if (!object) return;
        // A published object must be deleted through the protocol so that other stations lose
        // their copies. One that never entered the store has only its main reference to give up.
        if (store.Contains(object->GetHandle())) m_protocol.DeleteObject(*object);
        else object->ReleaseMainReference();
    };
    drop(m_player);
    drop(m_chat);
    drop(m_bindings);
    // With the pointers null, a second call, such as the destructor's, does nothing and
    // CreateLocalObjects starts afresh.
    m_player = nullptr;
    m_chat = nullptr;
    m_bindings = nullptr;
}

bool SessionPlayers::Publish(ReplicatedObject& object) {
    ObjectStore& store = m_protocol.GetStore();
    // Only a stored object whose duplication master is this station may be sent; for others the
    // call returns false without an update.
    if (!store.Contains(object.GetHandle()) || !object.IsADuplicationMaster(store.GetLocalStation())) return false;
    m_protocol.UpdateDataSet(object, PlayerInformation::RepDataID);
    return true;
}

template <typename T>
std::vector<T*> SessionPlayers::All(uint32 classID) const {
    std::vector<T*> out;
    // The store lock covers the walk alone. The result holds bare pointers without references, so
    // use it at once and do not keep it.
    ScopedLock hold(CallContext::GetStoreLock());
    const ObjectMap& all = m_protocol.GetStore().GetAll();
    // Key 0 marks the end of the map. The class ID in the handle is compared first because the
    // static_cast relies on it.
    for (uint32 key = all.GetFirstKey(); key != 0; key = all.GetNextKey(key))
        if (ROHandle(key).GetClassID() == classID) out.push_back(static_cast<T*>(all.Find(key)));
    return out;
}

template <typename T>
T* SessionPlayers::FindRemote(uint32 classID) const {
    for (T* object : All<T>(classID))
        if (static_cast<ReplicatedObject*>(object) != static_cast<ReplicatedObject*>(m_player) &&
            static_cast<ReplicatedObject*>(object) != static_cast<ReplicatedObject*>(m_chat) &&
            static_cast<ReplicatedObject*>(object) != static_cast<ReplicatedObject*>(m_bindings))
            return object;
    // Null means that no other station's object of this class is in the store.
    return nullptr;
}

bool SessionPlayers::GetRemotePlayerInfo(FNetPlayerInfo& info) const {
    const PlayerInformation* remote = FindRemote<PlayerInformation>(PlayerInformation::GetClassID());
    if (!remote) return false;
    CopyPlayerInfo(remote, info);
    return true;
}

void SessionPlayers::GetPlayerList(std::vector<FNetPlayerInfo>& list) const {
    for (const PlayerInformation* object : All<PlayerInformation>(PlayerInformation::GetClassID())) {
        FNetPlayerInfo info;
        CopyPlayerInfo(object, info);
        list.push_back(info);
    }
}

uint32 SessionPlayers::CountPlayers() const {
    // Counts the local player too, but only after it has been published into the store.
    return static_cast<uint32>(All<PlayerInformation>(PlayerInformation::GetClassID()).size());
}

bool SessionPlayers::IsPlayerReady(bool remote) const {
    const PlayerInformation* player = remote ? FindRemote<PlayerInformation>(PlayerInformation::GetClassID()) : m_player;
    return player && player->m_repData.m_bReady;
}

bool SessionPlayers::SendChatMessage(const char16_t* text, uint32 playersInSession) {
    if (!m_chat || !text || !*text) return false;
    // The text is queued before the player count is known. With fewer than two players the whole
    // queue is emptied again, so nothing waits for a later partner.
    m_chat->Append(String(text));
    if (playersInSession < 2) {
        m_chat->m_vQueuedChatMessage.clear();
        return false;
    }
    // False here means the object could not be sent; the text then stays in the queue.
    return Publish(*m_chat);
}

bool SessionPlayers::HasRemoteChatMessage() const {
    const ChatMessageQueue* remote = FindRemote<ChatMessageQueue>(ChatMessageQueue::GetClassID());
    return remote && !remote->m_vQueuedChatMessage.empty();
}

std::u16string SessionPlayers::PopQueuedChatMessage() {
    std::u16string text;
    for (ChatMessageQueue* queue : All<ChatMessageQueue>(ChatMessageQueue::GetClassID())) {
        if (queue == m_chat) continue;
        while (!queue->m_vQueuedChatMessage.empty()) {
            // Each text replaces the one before, so all remote queues are drained and the last
            // text is returned: "a" then "b" gives "b". An empty result means nothing was waiting.
            text = queue->m_vQueuedChatMessage.front().Text();
            queue->m_vQueuedChatMessage.pop_front();
        }
    }
    return text;
}

void SessionPlayers::SetLocalBinding(uint32 index, const char16_t* text) {
    // Changes the local copy and sends nothing itself. An index out of range is ignored, and a
    // null text clears the binding.
    if (m_bindings && index < BindingCount) m_bindings->m_arrBindings[index] = text ? text : u"";
}

bool SessionPlayers::GetRemoteBindings(std::u16string (&texts)[BindingCount]) const {
    const BindingArray* remote = FindRemote<BindingArray>(BindingArray::GetClassID());
    if (!remote) return false;
    for (uint32 i = 0; i < BindingCount; ++i) texts[i] = remote->m_arrBindings[i].Text();
    return true;
}

}  // namespace GameNet
