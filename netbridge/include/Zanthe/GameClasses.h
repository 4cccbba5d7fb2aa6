// The game's replicated-object classes as one block of class IDs after the
// layer's own: every station registers them in the same order, so all
// agree on the IDs (and on the method ID of PlayerInformation's Kick)
// without sending them. Offsets within the block are fixed; the first three
// IDs of the block stay unused.
#pragma once

#include "replication/Core/InstanceTable.h"
#include "replication/Core/Types.h"

namespace Replication {
class ROClass;
}

namespace GameNet {

using Replication::uint32;

enum ClassOffset : uint32 {
    SyncEventOffset = 3,
    PlayerInputOffset = 4,
    PlayerInformationOffset = 5,
    GameInformationOffset = 6,
    ChatMessageQueueOffset = 7,
    BindingArrayOffset = 8,
    ClassBlockSize = 9,
};

namespace GameClasses {
// Once per layer start, after the core and lock-step classes: the block
// starts at the table's next free ID. False (nothing registered) when the
// block does not fit in the class IDs. A second call while registered
// changes nothing.
bool Register();
// Takes the classes out again (at layer teardown), so the next start
// registers under whatever the table then holds.
void Unregister();
bool IsRegistered();
// The class ID of the offset's class; valid while registered.
uint32 ClassID(ClassOffset offset);
const Replication::ROClass& Descriptor(ClassOffset offset);
}  // namespace GameClasses

// The module the layer's start-up runs: it registers the block the first
// time its use count goes up. Listing it more than once lists it once.
class GameClassModule : public Replication::ModuleInitializer {
public:
    void Initialize() override { GameClasses::Register(); }
    static GameClassModule& Get();
};

}  // namespace GameNet
