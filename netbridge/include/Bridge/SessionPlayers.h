// Each station's own player information, chat queue and bindings, and the
// partner's as the menus read them: in a session of two, the partner's
// object is the first of its class in the store that is not the station's
// own.
#pragma once

#include "netbridge/Bridge/SessionInfo.h"
#include "replication/Replica/ROHandle.h"

#include <string>
#include <vector>

namespace Replication {
class ObjectStore;
class ReplicaProtocol;
class ReplicatedObject;
}  // namespace Replication

namespace GameNet {

class BindingArray;
class ChatMessageQueue;
class PlayerInformation;

class SessionPlayers {
public:
    static constexpr uint32 BindingCount = 255;

    explicit SessionPlayers(Replication::ReplicaProtocol& protocol);
    ~SessionPlayers();
    SessionPlayers(const SessionPlayers&) = delete;
    SessionPlayers& operator=(const SessionPlayers&) = delete;

    // The station's three objects, each made once and not yet published.
    bool CreateLocalObjects();
    // Those not yet in the store enter it and go to every station.
    void PublishLocalObjects();
    // Deletes the station's objects (from the session too when published).
    void DeleteLocalObjects();

    PlayerInformation* GetLocalPlayer() const { return m_player; }
    ChatMessageQueue* GetLocalChat() const { return m_chat; }
    BindingArray* GetLocalBindings() const { return m_bindings; }
    // Sends the object's dataset to its replicas; false when it is not
    // published here or this station does not master it.
    bool Publish(Replication::ReplicatedObject& object);

    bool GetRemotePlayerInfo(FNetPlayerInfo& info) const;
    // Every player's record in store order, the local one included.
    void GetPlayerList(std::vector<FNetPlayerInfo>& list) const;
    uint32 CountPlayers() const;
    bool IsPlayerReady(bool remote) const;

    // An empty text sends nothing; with fewer than two players the queue is
    // emptied instead and the answer is false.
    bool SendChatMessage(const char16_t* text, uint32 playersInSession);
    bool HasRemoteChatMessage() const;
    // Takes every message of the partners' queues; the text is the last one.
    std::u16string PopQueuedChatMessage();

    void SetLocalBinding(uint32 index, const char16_t* text);
    bool GetRemoteBindings(std::u16string (&texts)[BindingCount]) const;

private:
    template <typename T>
    T* FindRemote(uint32 classID) const;
    template <typename T>
    std::vector<T*> All(uint32 classID) const;

    Replication::ReplicaProtocol& m_protocol;
    PlayerInformation* m_player = nullptr;
    ChatMessageQueue* m_chat = nullptr;
    BindingArray* m_bindings = nullptr;
};

}  // namespace GameNet
