#include "replication/Replica/ChangeDupSet.h"

#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/StationManager.h"
#include "replication/Replica/StationJob.h"
#include "replication/Replica/Station.h"

#include "replication/Core/Message.h"
#include "replication/Replica/ROClass.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/ReplicatedObject.h"
#include "replication/Replica/RootRO.h"

namespace Replication {

ChangeDupSet::ChangeDupSet(ReplicaProtocol& protocol, ROHandle origin, ROHandle target, ROHandle location, bool add,
                           bool notify)
    : Operation(origin.GetValue() ? origin : protocol.GetLocalStation(), target), m_protocol(protocol), m_location(location),
      m_add(add), m_notify(notify), m_promotionCallID(0) {
    SetStore(protocol.GetStore());
}

bool ChangeDupSet::ExecuteOn(ReplicatedObject& target) {
    if (!m_add) {
        if (!target.RemoveFromDuplicationSet(m_location)) return false;
        if (m_notify) {
            Message parameters;
            parameters.AddUInt32(m_location.GetValue());
            for (uint32 station : target.GetDuplicationSet())
                RootRO::SendAction(m_protocol, ROHandle(station), target.GetHandle(), RootRO::RemoveFromCachedDuplicationSetID(),
                                   parameters);
        }
        return true;
    }
    if (target.IsInDuplicationSet(m_location)) return target.AddToDuplicationSet(m_location);

    const ROClass* cls = ROClassesTable::GetClass(target.GetHandle().GetClassID());
    Message content;
    if (cls) cls->WriteDataSets(target, m_location, content);
    Buffer* bytes = content.GetBuffer();
    const uint32 size = bytes && bytes->GetSize() >= Message::HeaderSize ? bytes->GetSize() - Message::HeaderSize : 0;

    Message* request = ReplicaProtocol::CreateDOProtocolMessage();
    // A migration hands the object over in the same request that creates
    // it; otherwise no caller waits for the replica: call ID 0.
    const uint32 method = m_promotionCallID ? ROProtocolMethod::CreateAndPromoteDuplica : ROProtocolMethod::CreateDuplica;
    request->AddUInt32(m_promotionCallID).AddUInt32(method);
    if (m_promotionCallID) request->AddUInt16(m_promotionCallID);
    request->AddUInt32(target.GetHandle().GetValue())
        .AddUInt32(target.GetMasterStation().GetValue())
        .AddByte(target.GetMasterVersion())
        .AddUInt32(size);
    if (size) request->AddBytes(bytes->GetData() + Message::HeaderSize, size);
    if (m_promotionCallID) {
        const auto& set = target.GetDuplicationSet();
        request->AddUInt32(static_cast<uint32>(set.size()));
        for (uint32 station : set) request->AddUInt32(station);
    }
    m_protocol.Send(m_location, *request, ReplicaProtocol::Reliable);
    ReplicaProtocol::ReleaseMessage(request);
    target.AddToDuplicationSet(m_location);
    return true;
}

bool ReplicaProtocol::AddDuplicaLocation(ReplicatedObject& object, ROHandle station) {
    if (!object.IsADuplicationMaster(GetLocalStation()) || station == GetLocalStation()) return false;
    if (object.IsInDuplicationSet(station)) return true;
    // A station this one is not connected to yet but knows how to reach
    // (one the session master paired it with, named in its welcome's URL
    // table) gets the replica once the connection is made: the operation
    // waits for it. One it knows nothing of gets none.
    StationURLList urls;
    if (!IsReachable(station) && (station.GetClassID() != Station::GetClassID() ||
                                  (!Station::Find(m_store, station) && !GetStationManager().GetStationURLs(station, urls))))
        return false;
    ChangeDupSet operation(*this, GetLocalStation(), object.GetHandle(), station, true, true);
    return object.ApplyOperation(operation);
}

bool ReplicaProtocol::ResendDuplica(ReplicatedObject& object, ROHandle station) {
    if (!object.IsADuplicationMaster(GetLocalStation()) || station == GetLocalStation() || !IsReachable(station)) return false;
    if (object.IsInDuplicationSet(station)) object.RemoveFromDuplicationSet(station);
    return AddDuplicaLocation(object, station);
}

}  // namespace Replication
