#include "replication/Replica/RootRO.h"

#include "replication/Core/CallContext.h"
#include "replication/Core/Message.h"
#include "replication/Replica/ChangeDupSet.h"
#include "replication/Replica/MethodIDGenerator.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/ReplicatedObject.h"

namespace Replication {

// Looked up each time, not kept: after a teardown empties the method
// table, the next registration numbers them again.
uint16 RootRO::AddDuplicaLocationID() { return MethodIDGenerator::GenerateID(u"AddDuplicaLocation"); }
uint16 RootRO::DeleteDuplicaID() { return MethodIDGenerator::GenerateID(u"DeleteDuplica"); }
uint16 RootRO::RemoveFromCachedDuplicationSetID() { return MethodIDGenerator::GenerateID(u"RemoveFromCachedDuplicationSet"); }

void RootRO::GenerateMethodIDs() {
    AddDuplicaLocationID();
    DeleteDuplicaID();
    RemoveFromCachedDuplicationSetID();
}

bool RootRO::SendAction(ReplicaProtocol& protocol, ROHandle station, ROHandle object, uint16 methodID,
                        const Message& parameters) {
    Message* action = ReplicaProtocol::CreateActionMessage(object, methodID);
    const Buffer* bytes = parameters.GetBuffer();
    if (bytes && bytes->GetSize() > Message::HeaderSize)
        action->AddBytes(bytes->GetData() + Message::HeaderSize, bytes->GetSize() - Message::HeaderSize);
    const bool sent = protocol.Send(station, *action, ReplicaProtocol::Reliable);
    ReplicaProtocol::ReleaseMessage(action);
    return sent;
}

bool RootRO::AddDuplicaLocation(ReplicaProtocol& protocol, ReplicatedObject& object, ROHandle origin, ROHandle location,
                                bool force, ROHandle routing) {
    (void)routing;
    const ROHandle local = protocol.GetLocalStation();
    if (object.IsADuplica(local)) {
        Message parameters;
        parameters.AddUInt32(origin.GetValue()).AddUInt32(location.GetValue()).AddBool(force).AddUInt32(local.GetValue());
        SendAction(protocol, object.GetMasterStation(), object.GetHandle(), AddDuplicaLocationID(), parameters);
        return true;
    }
    if (!object.IsADuplicationMaster(local) || protocol.GetCallRegister().IsCallOutstanding(object.GetHandle(), ROHandle()))
        return false;
    if (location == local) return false;
    return force ? protocol.ResendDuplica(object, location) : protocol.AddDuplicaLocation(object, location);
}

bool RootRO::CallSystemMethod(ReplicaProtocol& protocol, ReplicatedObject& object, uint16 methodID, Message& message,
                              ROHandle source) {
    const ROHandle local = protocol.GetLocalStation();
    if (methodID == AddDuplicaLocationID()) {
        uint32 origin = 0, location = 0, routing = 0;
        bool force = false;
        if (!message.ExtractUInt32(origin) || !message.ExtractUInt32(location) || !message.ExtractBool(force) ||
            !message.ExtractUInt32(routing))
            return false;
        // A station may ask for a copy for itself; a copy for another
        // station is passed on only by a station that holds one itself.
        const bool forItself = location == source.GetValue();
        const bool passedOn = routing == source.GetValue() && object.IsInDuplicationSet(source);
        if (!(source == local) && !forItself && !passedOn) return false;
        return AddDuplicaLocation(protocol, object, ROHandle(origin), ROHandle(location), force, ROHandle(routing));
    }
    if (methodID == DeleteDuplicaID()) {
        uint32 location = 0;
        if (!message.ExtractUInt32(location)) return false;
        // A station takes only itself out of a set.
        if (location != source.GetValue() || !object.IsADuplicationMaster(local) ||
            protocol.GetCallRegister().IsCallOutstanding(object.GetHandle(), ROHandle()) ||
            !object.IsInDuplicationSet(ROHandle(location)))
            return false;
        ChangeDupSet operation(protocol, ROHandle(location), object.GetHandle(), ROHandle(location), false, true);
        return object.ApplyOperation(operation);
    }
    if (methodID == RemoveFromCachedDuplicationSetID()) {
        uint32 location = 0;
        if (!message.ExtractUInt32(location)) return false;
        // Only the master tells its replicas who holds one.
        if (!object.IsADuplica(local) || object.GetMasterStation() != source) return false;
        ScopedLock guard(CallContext::GetStoreLock());
        return object.RemoveFromDuplicationSet(ROHandle(location));
    }
    return false;
}

}  // namespace Replication
