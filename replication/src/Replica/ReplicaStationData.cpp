// Data a station's product hands to one other station's product: written
// whole and read whole, so a size that does not match what came is no data.
#include "replication/Core/Message.h"
#include "replication/Replica/ReplicaProtocol.h"

namespace Replication {

bool ReplicaProtocol::SendStationData(ROHandle station, const uint8* data, uint32 size) {
    if (size > MaxStationData || (size && !data) || station == GetLocalStation()) return false;
    Message* message = CreateMessage(STATION_DATA);
    message->AddUInt32(size);
    if (size) message->AddBytes(data, size);
    const bool sent = Send(station, *message, Reliable);
    ReleaseMessage(message);
    return sent;
}

bool ReplicaProtocol::ReadStationData(Message& message, std::vector<uint8>& data) {
    uint32 size = 0;
    if (!message.ExtractUInt32(size) || size > MaxStationData || size != message.GetRemaining()) return false;
    data.resize(size);
    return size == 0 || message.ExtractBytes(data.data(), size);
}

bool ReplicaProtocol::HandleStationData(Message& message) {
    std::vector<uint8> data;
    const ROHandle source(message.GetSourceStation());
    // Only another station's own connection carries it; a station does not
    // write to itself through here.
    if (source.GetValue() == 0 || source == GetLocalStation() || !ReadStationData(message, data) || !m_stationData) {
        ++m_dropped;
        return true;
    }
    m_stationData(source, data.data(), static_cast<uint32>(data.size()));
    return true;
}

}  // namespace Replication
