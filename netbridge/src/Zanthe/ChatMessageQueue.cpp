/*
 * Replicates a bounded queue of chat lines as a count followed by the strings. The list is held
 * oldest first but travels newest first, and the reader turns it round again. Append and the
 * reader both hold the queue to MaxMessages.
 */
#include "netbridge/Zanthe/ChatMessageQueue.h"

#include "GameClassDescriptors.h"
#include "netbridge/Zanthe/GameClasses.h"
#include "replication/Core/Message.h"
#include "replication/Replica/DataSet.h"

namespace GameNet {

using namespace Replication;

namespace {

class ChatDataProtocol : public DataSetUpdateProtocol {
public:
    void WriteMembers(const ReplicatedObject& object, uint8, uint64, Message& message, bool) const override {
        WriteStringList(static_cast<const ChatMessageQueue&>(object).m_vQueuedChatMessage, message);
    }
    bool ReadMembers(ReplicatedObject& object, uint8, Message& message, bool) const override {
        return ReadStringList(static_cast<ChatMessageQueue&>(object).m_vQueuedChatMessage, message,
                              ChatMessageQueue::MaxMessages);
    }
};

// The smallest text on the wire is its two-byte count.
constexpr uint32 MinStringBytes = 2;

}  // namespace

// A list of a, b, c goes out as 3, c, b, a; ReadStringList relies on this order.
void WriteStringList(const std::deque<String>& list, Message& message) {
    message.AddUInt32(static_cast<uint32>(list.size()));
    for (auto it = list.rbegin(); it != list.rend(); ++it) message.AddString(*it);
}

bool ReadStringList(std::deque<String>& list, Message& message, uint32 maxCount) {
    uint32 count = 0;
    // The count is checked against the bytes left before the loop: with 10 bytes remaining, more
    // than 5 strings cannot be real.
    if (!message.ExtractUInt32(count) || count > maxCount || count > message.GetRemaining() / MinStringBytes) return false;
    std::deque<String> read;
    for (uint32 i = 0; i < count; ++i) {
        String text(static_cast<const char*>(nullptr));
        if (!message.ExtractString(text)) return false;
        // Written newest first: each goes in front of the ones read before.
        read.push_front(text);
    }
    // Replaced only after every string was read, so a failed read keeps the old list.
    list = std::move(read);
    return true;
}

uint32 ChatMessageQueue::GetClassID() { return GameClasses::ClassID(ChatMessageQueueOffset); }

// A full queue loses its oldest lines first, which leaves room for the new one at the back.
void ChatMessageQueue::Append(const String& text) {
    while (m_vQueuedChatMessage.size() >= MaxMessages) m_vQueuedChatMessage.pop_front();
    m_vQueuedChatMessage.push_back(text);
}

ChatMessageQueueClass::ChatMessageQueueClass(const ROClass* base) : ROClass(u"ChatMessageQueue", base) {
    RegisterDataSet(ChatMessageQueue::RepDataID)->SetUpdateProtocol(new ChatDataProtocol);
}

ReplicatedObject* ChatMessageQueueClass::CreateDO(ROHandle handle) const { return new ChatMessageQueue(handle); }

}  // namespace GameNet
