// A written message as a peer receives it: its first bytes (all by
// default) in a buffer of their own, read from the start of the payload.
#pragma once

#include "replication/Core/Buffer.h"
#include "replication/Core/Message.h"

namespace ReplicationTest {

struct ReceivedMessage {
    explicit ReceivedMessage(const Replication::Message& written, Replication::uint32 size = 0) {
        const Replication::Buffer* bytes = written.GetBuffer();
        if (size == 0) size = bytes->GetSize();
        Replication::Buffer* copy = new Replication::Buffer(size + 1);
        copy->WriteAt(bytes->GetData(), size, 0);
        message = new Replication::Message(copy);
        copy->Release();
        message->SetCursor(Replication::Message::HeaderSize);
    }
    ~ReceivedMessage() { delete message; }
    ReceivedMessage(const ReceivedMessage&) = delete;
    ReceivedMessage& operator=(const ReceivedMessage&) = delete;
    Replication::Message* message;
};

}  // namespace ReplicationTest
