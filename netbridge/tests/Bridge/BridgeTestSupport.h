// What the bridge's two-station tests share: both stations' own station
// objects published and each station's view of the other participating,
// so objects duplicated onto every station reach the other.
#pragma once

#include "Replica/TwoStationRig.h"

#include <gtest/gtest.h>

namespace BridgeTest {

inline void AddParticipatingStations(ReplicationTest::TwoStationRig& rig) {
    using namespace Replication;
    for (ObjectStore* store : {&rig.storeA, &rig.storeB}) {
        Replication::Station* self = Replication::Station::Create(*store, store->GetLocalStation().GetObjectID());
        ASSERT_NE(self, nullptr);
        self->SetMasterStation(store->GetLocalStation(), ReplicatedObject::FirstMasterVersion);
        self->SetStateQuietly(StationState::Participating);
        ASSERT_TRUE(self->Publish(*store));
    }
    Replication::Station::Find(rig.storeA, rig.stationB)->SetStateQuietly(StationState::Participating);
    Replication::Station::Find(rig.storeB, rig.stationA)->SetStateQuietly(StationState::Participating);
}

}  // namespace BridgeTest
