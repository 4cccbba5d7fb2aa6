/*
 * Replicates the two load-out lists of a game, each as a count and then its 32-bit entries. Both
 * lists are read in full before the object is touched, so it never holds one new list beside one
 * old one.
 */
#include "netbridge/Zanthe/GameInformation.h"

#include "GameClassDescriptors.h"
#include "netbridge/Zanthe/GameClasses.h"
#include "replication/Core/Message.h"
#include "replication/Replica/DataSet.h"

namespace GameNet {

using namespace Replication;

namespace {

void WriteVector(const std::vector<int32>& v, Message& message) {
    message.AddUInt32(static_cast<uint32>(v.size()));
    for (int32 x : v) message.AddInt32(x);
}

// On failure v may be partly filled, so callers pass a scratch vector and not the object's own.
bool ReadVector(std::vector<int32>& v, Message& message) {
    uint32 count = 0;
    // Each entry takes 4 bytes: with 12 bytes left a count of 4 is refused. Checking before the
    // assign keeps a bad count from causing a large allocation.
    if (!message.ExtractUInt32(count) || count > GameInformation::MaxLoadOutEntries || count > message.GetRemaining() / 4)
        return false;
    v.assign(count, 0);
    for (int32& x : v)
        if (!message.ExtractInt32(x)) return false;
    return true;
}

class GameDataProtocol : public DataSetUpdateProtocol {
public:
    // By name: the client's list, then the host's.
    void WriteMembers(const ReplicatedObject& object, uint8, uint64, Message& message, bool) const override {
        const auto& info = static_cast<const GameInformation&>(object);
        WriteVector(info.m_iLoadOutClient, message);
        WriteVector(info.m_iLoadOutHost, message);
    }
    bool ReadMembers(ReplicatedObject& object, uint8, Message& message, bool) const override {
        std::vector<int32> client, host;
        if (!ReadVector(client, message) || !ReadVector(host, message)) return false;
        auto& info = static_cast<GameInformation&>(object);
        // The client's list comes first here as in WriteMembers; swapping either side would
        // exchange the two players' lists.
        info.m_iLoadOutClient = std::move(client);
        info.m_iLoadOutHost = std::move(host);
        return true;
    }
};

}  // namespace

uint32 GameInformation::GetClassID() { return GameClasses::ClassID(GameInformationOffset); }

GameInformationClass::GameInformationClass(const ROClass* base) : ROClass(u"GameInformation", base) {
    RegisterDataSet(GameInformation::RepDataID)->SetUpdateProtocol(new GameDataProtocol);
}

ReplicatedObject* GameInformationClass::CreateDO(ROHandle handle) const { return new GameInformation(handle); }

}  // namespace GameNet
