// Two stations of one process, each with its object store and RO protocol,
// joined by reliable end points over the manual-clock wire of the transport
// rig (each holding the other's station object), with the counter class registered.
#pragma once

#include "Replica/CounterClass.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/StationManager.h"
#include "Transport/RUDPTestRig.h"

#include <vector>

namespace ReplicationTest {

using namespace Replication;

class TwoStationRig {
public:
    static constexpr uint32 StationClass = 3;
    TwoStationRig() : storeA(), storeB(), a(storeA), b(storeB) {
        CoreClasses::Register();
        ROClassesTable::Register(counter);
        storeA.SetLocalStation(stationA);
        storeB.SetLocalStation(stationB);
        rig.b.listener.installInstead = &b;
        endPointA = rig.a.rudp->GetEndPoint(rig.b.URL());
        if (endPointA) {
            endPointA->SetListener(&a);
            endPointA->Connect(nullptr, nullptr, &Rig::Ignore, nullptr, 5000);
            rig.TickUntil([&] { return endPointA->IsConnected(); }, 1000);
        }
        if (!rig.b.listener.accepted.empty()) endPointB = rig.b.listener.accepted[0];
        // The accepting side finishes the handshake on the end point it was given.
        if (endPointB) {
            endPointB->Connect(nullptr, nullptr, &Rig::Ignore, nullptr, 5000);
            rig.TickUntil([&] { return endPointB->IsConnected(); }, 1000);
        }
        connected = endPointA && endPointB && endPointA->IsConnected() && endPointB->IsConnected();
        if (connected) {
            // What a completed connection leaves: each side's object of the
            // other station holds its end point (a use of its own).
            endPointA->Acquire();
            endPointB->Acquire();
            connected = a.GetStationManager().AttachConnectedStation(stationB, endPointA) &&
                        b.GetStationManager().AttachConnectedStation(stationA, endPointB);
        }
    }
    ~TwoStationRig() {
        Clear(storeA);
        Clear(storeB);
        rig.core.Scheduler()->ClearQueues();
        if (endPointA) rig.a.rudp->ReleaseEndPoint(endPointA);
        ROClassesTable::Unregister(counter);
    }
    // Each millisecond: the wire and both transports, then one scheduler pass.
    void Run(uint32 ms) {
        for (uint32 i = 0; i < ms; ++i) {
            rig.Tick();
            rig.core.Scheduler()->Dispatch(-1, true);
        }
    }
    template <typename Done>
    bool RunUntil(Done done, uint32 limitMs) {
        for (uint32 i = 0; i < limitMs && !done(); ++i) Run(1);
        return done();
    }
    // A master counter published on a with the given state.
    CounterObject* MakeCounter(uint32 label, int32 value) {
        auto* object = static_cast<CounterObject*>(ReplicatedObject::CreateImpl(counter.GetClassID(), 0, storeA));
        if (!object) return nullptr;
        object->label = label;
        object->value = value;
        if (!object->Publish(storeA)) {
            object->ReleaseMainReference();
            return nullptr;
        }
        return object;
    }
    CounterObject* Find(ObjectStore& store, ROHandle handle) const {
        return store.Contains(handle) ? static_cast<CounterObject*>(store.Find(handle)) : nullptr;
    }
    static void Clear(ObjectStore& store) { store.RemoveAndReleaseAll(); }

    Rig rig;
    CounterClass counter;
    const ROHandle stationA{StationClass, 1};
    const ROHandle stationB{StationClass, 2};
    ObjectStore storeA;
    ObjectStore storeB;
    ReplicaProtocol a;
    ReplicaProtocol b;
    RUDPEndPoint* endPointA = nullptr;
    RUDPEndPoint* endPointB = nullptr;
    bool connected = false;
};

}  // namespace ReplicationTest
