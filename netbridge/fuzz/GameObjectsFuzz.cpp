// Fuzz entry for what peers send of the game's objects. The first byte
// picks the class and what is read: a replica's whole content, one UPDATE
// of its dataset, or (for the lock-step classes) the step data of a range
// whose bounds follow in the next two bytes. The rest is the message.
// Whatever reads must write back to bytes that read again to the same
// object.
#include "netbridge/Zanthe/GameClasses.h"
#include "netbridge/Zanthe/SyncEvent.h"
#include "replication/Core/Buffer.h"
#include "replication/Core/Message.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/SyncObject.h"
#include "replication/Replica/SyncSimModule.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

using namespace Replication;

namespace {

bool Registered() {
    static const bool ok = [] {
        CoreClasses::Register();
        LockStepClasses::Register();
        return GameNet::GameClasses::Register();
    }();
    return ok;
}

constexpr GameNet::ClassOffset Offsets[] = {GameNet::SyncEventOffset,        GameNet::PlayerInputOffset,
                                            GameNet::PlayerInformationOffset, GameNet::GameInformationOffset,
                                            GameNet::ChatMessageQueueOffset,  GameNet::BindingArrayOffset};

// The content as bytes, to compare two objects.
std::basic_string<uint8_t> Content(const ROClass& cls, const ReplicatedObject& object) {
    Message m;
    cls.WriteDataSets(object, ROHandle(), m);
    const Buffer* b = m.GetBuffer();
    return std::basic_string<uint8_t>(b->GetData(), b->GetSize());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!Registered() || size < 3) return 0;
    const GameNet::ClassOffset offset = Offsets[data[0] % 6];
    const uint32 mode = (data[0] / 6) % 3;
    const ROClass& cls = GameNet::GameClasses::Descriptor(offset);
    std::unique_ptr<ReplicatedObject> object(cls.CreateDO(ROHandle(cls.GetClassID(), 1)));
    if (!object) __builtin_trap();
    Message m;
    m.AddBytes(data + 3, static_cast<uint32>(size - 3));
    Message in(m.GetBuffer());
    auto* lockStep = dynamic_cast<SyncObject*>(object.get());
    if (mode == 2 && lockStep) {
        const uint32 first = data[1], last = data[1] + data[2] % 41u;
        if (lockStep->ExtractDatasets(in, first, last, first))
            for (uint32 s = first; s <= last; ++s) lockStep->StepDatasets(s);
    } else if (mode == 1) {
        cls.ReadDataSet(*object, in, 1);
    } else {
        cls.ReadDataSets(*object, in);
    }
    // Whatever the object now holds survives its own wire form.
    const auto written = Content(cls, *object);
    std::unique_ptr<ReplicatedObject> copy(cls.CreateDO(ROHandle(cls.GetClassID(), 2)));
    Message again;
    again.AddBytes(written.data() + Message::HeaderSize, static_cast<uint32>(written.size() - Message::HeaderSize));
    Message back(again.GetBuffer());
    if (!cls.ReadDataSets(*copy, back) || Content(cls, *copy) != written) __builtin_trap();
    return 0;
}
