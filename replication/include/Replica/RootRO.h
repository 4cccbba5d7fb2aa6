// The methods every replicated object has: where it is duplicated. They
// travel as ACTION messages (no answer, no call ID): a replica forwards a
// request to add a station to its master, a station asks the master to take
// it out of the set, and the master tells its replicas that a station left.
#pragma once

#include "replication/Replica/ROHandle.h"

namespace Replication {

class Message;
class ReplicaProtocol;
class ReplicatedObject;

class RootRO {
public:
    // Generated once, before any class's own methods, so every station that
    // registers its classes in the same order agrees on them.
    static uint16 AddDuplicaLocationID();
    static uint16 DeleteDuplicaID();
    static uint16 RemoveFromCachedDuplicationSetID();
    static void GenerateMethodIDs();

    // The callee side of an ACTION: false for another method ID or
    // parameters the message does not hold. The source is the station the
    // ACTION came from.
    static bool CallSystemMethod(ReplicaProtocol& protocol, ReplicatedObject& object, uint16 methodID, Message& message,
                                 ROHandle source);

    // On the station's copy of the object: a replica forwards the request
    // to its master; the master adds the location (again, with force).
    static bool AddDuplicaLocation(ReplicaProtocol& protocol, ReplicatedObject& object, ROHandle origin, ROHandle location,
                                   bool force, ROHandle routing);
    // Sends the ACTION to the station.
    static bool SendAction(ReplicaProtocol& protocol, ROHandle station, ROHandle object, uint16 methodID,
                           const Message& parameters);
};

}  // namespace Replication
