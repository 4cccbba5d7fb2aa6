// How the master role of an object moves between stations: the operation
// every station holding the object applies when the role moves (by
// migration, or by the fault recovery that names a new master when the
// master station faults), and the call context of a migration.
#pragma once

#include "replication/Replica/Operation.h"
#include "replication/Replica/ROCallContext.h"

#include <vector>

namespace Replication {

class ReplicaProtocol;

class ChangeMasterStationOperation : public Operation {
public:
    // A change that comes from a migration (its call's outcome, or a
    // MigrateObject or CreateAndPromoteDuplica request); 0 for fault recovery.
    static constexpr uint32 FromMigration = 4;

    ChangeMasterStationOperation(ReplicaProtocol& protocol, ROHandle origin, ROHandle target, ROHandle oldMaster,
                                 ROHandle newMaster, uint8 version, const std::vector<uint32>* stations, uint32 flag);

    uint32 GetType() const override { return OperationType::ChangeMasterStation; }
    const WChar* GetName() const override { return u"ChangeMasterStation"; }
    bool HasDataSetHooks() const override { return true; }
    bool ConcernsDataSet(uint8) const override { return true; }
    ROHandle GetRequiredStation() const override;
    Operation* Clone() const override { return new ChangeMasterStationOperation(*this); }
    bool ExecuteOn(ReplicatedObject& target) override;

    ROHandle GetOldMaster() const { return m_oldMaster; }
    ROHandle GetNewMaster() const { return m_newMaster; }
    ReplicaProtocol& GetProtocol() const { return m_protocol; }

private:
    ChangeMasterStationOperation(const ChangeMasterStationOperation&) = default;
    void TakeRole(ReplicatedObject& target, uint8 version);

    ReplicaProtocol& m_protocol;
    ROHandle m_oldMaster;
    ROHandle m_newMaster;
    uint8 m_version;
    bool m_hasStations;
    std::vector<uint32> m_stations;
    uint32 m_flag;
};

// The decision of a master station's fault processing for one object.
class FaultRecoveryOperation : public Operation {
public:
    FaultRecoveryOperation(ReplicaProtocol& protocol, ROHandle target, ROHandle newMaster, uint8 version,
                           const std::vector<uint32>& stations);
    uint32 GetType() const override { return OperationType::FaultRecovery; }
    const WChar* GetName() const override { return u"FaultRecovery"; }
    bool ExecuteOn(ReplicatedObject& target) override;
    ROHandle GetNewMaster() const { return m_newMaster; }
    ReplicaProtocol& GetProtocol() const { return m_protocol; }

private:
    ReplicaProtocol& m_protocol;
    ROHandle m_newMaster;
    uint8 m_version;
    std::vector<uint32> m_stations;
};

// A migration in progress: it cannot be cancelled; on Success from the new
// master every station that took part learns the change.
class MigrationContext : public ROCallContext {
public:
    MigrationContext(ReplicaProtocol& protocol, bool synchronous);
    uint32 GetKind() const override { return MigrationKind; }
    uint8 GetProposedVersion() const { return m_version; }
    // Starts the call for the object and sends the request to the station.
    bool Emigrate(ReplicatedObject& object, ROHandle station);
    void ProcessResponse(Message* response, uint32 answer, uint32& state, uint32& outcome) override;
    void OnCallOutcome(ROHandle source, uint32 outcome) override;

private:
    bool SendRequest(ReplicatedObject& object);
    uint8 m_version;
};

// A fetch whose object, when the state never came, leaves the store here.
class RemovingFetchContext : public FetchContext {
public:
    RemovingFetchContext(ReplicaProtocol& protocol, ROHandle object, ROHandle masterStation, bool removeOnFailure);

protected:
    void OnCompletion() override;

private:
    bool m_remove;
};

// What a completed master change or fault recovery did: where it ran and
// who gave and took the object (a fault recovery names no old master).
struct MasterMove {
    ReplicaProtocol* protocol = nullptr;
    ROHandle oldMaster;
    ROHandle newMaster;
};
// False for an operation of any other kind.
bool ReadMasterMove(const Operation& operation, MasterMove& move);

}  // namespace Replication
