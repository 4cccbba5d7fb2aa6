// A player's outgoing chat: the station appends each message to its own
// queue and publishes it; the whole list travels with every update, and
// the other stations take the messages out of their copies.
#pragma once

#include "replication/Core/String.h"
#include "replication/Replica/ReplicatedObject.h"

#include <deque>

namespace Replication {
class Message;
}

namespace GameNet {

using Replication::uint32;

class ChatMessageQueue : public Replication::ReplicatedObject {
public:
    static constexpr Replication::uint8 RepDataID = 1;
    // The list never holds more: appending past it drops the oldest
    // message, and a peer's list claiming more is refused.
    static constexpr uint32 MaxMessages = 32;

    explicit ChatMessageQueue(Replication::ROHandle handle) : ReplicatedObject(handle) {}
    static uint32 GetClassID();
    bool DuplicateOnEveryStation() const override { return true; }

    void Append(const Replication::String& text);

    // Oldest first.
    std::deque<Replication::String> m_vQueuedChatMessage;
};

// The count, then the messages from the newest to the oldest.
void WriteStringList(const std::deque<Replication::String>& list, Replication::Message& message);
// Reads the whole list (at most maxCount) before it replaces the old one:
// false (list unchanged) when the message is short or claims more.
bool ReadStringList(std::deque<Replication::String>& list, Replication::Message& message, uint32 maxCount);

}  // namespace GameNet
