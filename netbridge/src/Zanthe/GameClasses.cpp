/*
 * Owns the single descriptor of each game class and enters them in the class table as one block of
 * consecutive IDs. Register takes the table's current count as the base, and each class gets that
 * base plus its offset. Class IDs asked for elsewhere come from these descriptors, so they are
 * meaningful only after Register has succeeded. Unregister undoes the block, and the registered
 * flag makes repeated calls of either harmless.
 */
#include "netbridge/Zanthe/GameClasses.h"

#include "GameClassDescriptors.h"
#include "replication/Replica/MethodIDGenerator.h"
#include "replication/Replica/ROHandle.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/SyncSimModule.h"

namespace GameNet {

using namespace Replication;

namespace {

struct GameClassSet {
    GameClassSet(const ROClass* root, const ROClass* syncObject)
        : syncEvent(syncObject), playerInput(syncObject), playerInformation(root), gameInformation(root),
          chatMessageQueue(root), bindingArray(root) {}
    SyncEventClass syncEvent;
    PlayerInputClass playerInput;
    PlayerInformationClass playerInformation;
    GameInformationClass gameInformation;
    ChatMessageQueueClass chatMessageQueue;
    BindingArrayClass bindingArray;
    bool registered = false;

    // BindingArrayOffset has no case of its own and arrives at the default, as would an offset
    // added without a case.
    ROClass& ByOffset(ClassOffset offset) {
        switch (offset) {
        case SyncEventOffset: return syncEvent;
        case PlayerInputOffset: return playerInput;
        case PlayerInformationOffset: return playerInformation;
        case GameInformationOffset: return gameInformation;
        case ChatMessageQueueOffset: return chatMessageQueue;
        default: return bindingArray;
        }
    }
};

// The set is built on the first call, from whichever function makes it, so the core root class
// must be in the table by then.
GameClassSet& TheSet() {
    // The class table and the lock-step classes first, so that they outlive
    // the classes that name them.
    ROClassesTable::GetCount();
    const ROClass& syncObject = LockStepClasses::SyncObjectBase();
    static GameClassSet set(ROClassesTable::GetClass(CoreClasses::RootROClassID), &syncObject);
    return set;
}

// Registered from the last of the block to the first.
constexpr ClassOffset RegistrationOrder[] = {BindingArrayOffset,      ChatMessageQueueOffset, GameInformationOffset,
                                             PlayerInformationOffset, PlayerInputOffset,      SyncEventOffset};

}  // namespace

namespace GameClasses {

bool Register() {
    GameClassSet& set = TheSet();
    if (set.registered) return true;
    const uint32 base = ROClassesTable::GetCount();
    // Checks the last ID of the block before anything is entered, so a refusal leaves the table as
    // it was.
    if (base + ClassBlockSize - 1 > ROHandle::MaxClassID) return false;
    for (ClassOffset offset : RegistrationOrder) {
        // With a base of 30, the class at offset 2 gets ID 32, whatever its place in the
        // registration order.
        ROClassesTable::RegisterAt(set.ByOffset(offset), base + offset);
        set.ByOffset(offset).InitializeIDGenerator();
        // The method ID is drawn right after this class's own generator set-up and before the next
        // class is entered; moving it changes the order of generation.
        if (offset == PlayerInformationOffset) set.playerInformation.SetKickID(MethodIDGenerator::GenerateID(u"Kick"));
    }
    set.registered = true;
    return true;
}

void Unregister() {
    GameClassSet& set = TheSet();
    if (!set.registered) return;
    // Walks the order backwards, so the class entered last leaves first.
    for (auto it = std::rbegin(RegistrationOrder); it != std::rend(RegistrationOrder); ++it)
        ROClassesTable::Unregister(set.ByOffset(*it));
    set.registered = false;
}

bool IsRegistered() { return TheSet().registered; }

uint32 ClassID(ClassOffset offset) { return TheSet().ByOffset(offset).GetClassID(); }

const ROClass& Descriptor(ClassOffset offset) { return TheSet().ByOffset(offset); }

}  // namespace GameClasses

GameClassModule& GameClassModule::Get() {
    static GameClassModule module;
    return module;
}

}  // namespace GameNet
