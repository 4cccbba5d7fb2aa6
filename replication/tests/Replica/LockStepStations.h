// Two stations of one process running a lock-step simulation over the
// manual-clock wire: the set-up shared by the simulation's tests.
#pragma once

#include "Replica/LockStepInput.h"
#include "Replica/TwoStationRig.h"
#include "replication/Core/CallContext.h"
#include "replication/Replica/SimStation.h"
#include "replication/Replica/SyncSim.h"
#include "replication/Replica/SyncSimModule.h"
#include "replication/Replica/WellKnownHandle.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace ReplicationTest {

// Two stations, each with its station objects, the simulation (mastered by
// a, replicated on b) and one input object each.
class LockStepStations {
public:
    TwoStationRig rig;
    // Held by pointer because its constructor takes the base class from LockStepClasses, which
    // Open registers first.
    std::unique_ptr<LockStepInputClass> inputClass;
    SyncSim* simA = nullptr;
    SyncSim* simB = nullptr;
    // One array serves both stores, so index i has to name the same handle on a and on b.
    ROHandle inputs[2];

    void Open() {
        ASSERT_TRUE(rig.connected);
        LockStepClasses::Register();
        inputClass = std::make_unique<LockStepInputClass>();
        ROClassesTable::Register(*inputClass);
        // Each station is the master of its own station object, and already participating when it
        // is published.
        for (ObjectStore* store : {&rig.storeA, &rig.storeB}) {
            Replication::Station* self = Replication::Station::Create(*store, store->GetLocalStation().GetObjectID());
            ASSERT_NE(self, nullptr);
            self->SetMasterStation(store->GetLocalStation(), ReplicatedObject::FirstMasterVersion);
            self->SetStateQuietly(StationState::Participating);
            ASSERT_TRUE(self->Publish(*store));
        }
        // The peer's object in each store is set directly, so both stores show two participating
        // stations before the simulation exists.
        Replication::Station::Find(rig.storeA, rig.stationB)->SetStateQuietly(StationState::Participating);
        Replication::Station::Find(rig.storeB, rig.stationA)->SetStateQuietly(StationState::Participating);
        simA = static_cast<SyncSim*>(LockStepClasses::SyncSimHandle().CreateAndPublish(rig.storeA));
        ASSERT_NE(simA, nullptr);
        rig.a.DuplicateOnEveryStation(*simA);
        // b only gets a replica of the simulation, so simB can be looked up only once that has
        // arrived.
        ASSERT_TRUE(rig.RunUntil([&] { return SyncSim::GetInstance(rig.storeB) != nullptr; }, 500));
        simB = SyncSim::GetInstance(rig.storeB);
    }
    // Undoes Open backwards: objects go before their classes, and the input class before the base
    // it derives from.
    void Close() {
        TwoStationRig::Clear(rig.storeA);
        TwoStationRig::Clear(rig.storeB);
        WellKnownHandle::ResetAll();
        CoreClasses::Register();
        ROClassesTable::Unregister(*inputClass);
        LockStepClasses::Unregister();
    }
    // Read from the wire's manual clock, so both stations step by the same time, whatever the
    // machine's speed.
    Time Now() const { return Time(rig.rig.clock.Get()); }

    // Both create the run, then each names the two input objects.
    void Prepare() {
        // Both calls are under way before the rig runs: simA is still Initialising after its own,
        // and the contexts complete only inside RunUntil.
        CallContext* calls[2] = {new CallContext, new CallContext};
        ASSERT_TRUE(simA->Create(rig.a, *calls[0], 2));
        ASSERT_TRUE(simB->Create(rig.b, *calls[1], 2));
        EXPECT_EQ(simA->GetState(), SyncSimState::Initialising);
        ASSERT_TRUE(rig.RunUntil([&] { return calls[0]->IsComplete() && calls[1]->IsComplete(); }, 2000));
        EXPECT_EQ(calls[0]->GetState(), CallContext::CallSuccess);
        EXPECT_EQ(calls[1]->GetState(), CallContext::CallSuccess);
        calls[0]->Release();
        calls[1]->Release();
        ASSERT_EQ(simA->GetState(), SyncSimState::Ready);
        ASSERT_EQ(simA->GetSimulationID(), 1u);
        ASSERT_EQ(simB->GetSimulationID(), 1u);
        for (auto [sim, protocol] : {std::pair{simA, &rig.a}, std::pair{simB, &rig.b}}) {
            // Has to stand between the wait and StartBoth, as the simulation refuses such settings
            // outside Ready.
            sim->SetAdaptive(false);
            sim->SetRedundancy(2);
            // Both stations create both objects in the same order, index 0 for a and 1 for b. The
            // second pass writes its handles over the first's.
            for (uint32 i = 0; i < 2; ++i)
                inputs[i] = sim->CreateSyncObject(*protocol, inputClass->GetClassID(), SyncSim::GetStationAt(protocol->GetStore(), i));
        }
    }
    // Meant for use after StartBoth: right after Prepare, b's object has not yet reached a's
    // store. The cast is unchecked and relies on inputs naming nothing but LockStepInput objects.
    LockStepInput* Input(ObjectStore& store, uint32 i) {
        return static_cast<LockStepInput*>(SyncObject::Find(store, inputs[i]));
    }
    // Start returns false and leaves the state at Ready until every object has arrived, so it is
    // tried again as the rig runs.
    bool StartBoth() {
        return rig.RunUntil([&] {
            // A side already Running is not started again while the other still waits. Two
            // separate variables let b try even when a's attempt fails; a single && chain would
            // skip it.
            const bool a = simA->GetState() == SyncSimState::Running || simA->Start(rig.a, Now());
            const bool b = simB->GetState() == SyncSimState::Running || simB->Start(rig.b, Now());
            return a && b;
        }, 2000);
    }
};

}  // namespace ReplicationTest
