// One station of a session in a process of its own, for the tests that run
// a session across processes over the loopback interface. It reads
// commands on its standard input, one a line, and reports on its standard
// output what changes in its store, one event a line:
//   url <text>                       its reliable transport's URL (first line)
//   station <id> state <s> connected <0|1>
//   have <handle> master <id> value <v>
//   session role <1 master, 2 replica> name <text>
//   gone <handle>
//   made <handle>, added <handle> <result> <outcome>
//   joined <id> (the station ID the session master gave), join failed <code>
//   welcome <id>, participant <id> (on the session master: a join it
//   welcomed, then saw through to the joiner's taking part)
//   sim ready, sim running, step <n> hash <h> (every 1000 steps),
//   reached <n> hash <h>, sim failed <result> at <step>, sim ended <step>,
//   sim terminated
// Commands: "join <url>" (the session of the master at the URL), "connect <id>",
// "make <label> <value>" (a counter, which goes to every station),
// "add <handle> <amount>" (a remote call on the object's master),
// "password <p>" (joins whose token is not p are denied), "token <t>" (what
// this station's joins carry), "stats" (link lost <n> reordered <m>: what the emulation did so far),
// "lossy <loss> <reorder>" (what arrives from now on is lost or reordered
// with these probabilities), "sim <stations> <steps>" (a lock-step run:
// each station sets a seeded input per step, and every executed step folds
// every station's input and the simulation's random draw into a state hash
// that the simulation's checksum compares on every station; once a remote
// station is gone, the run stops, ends and is terminated), "quit".
// Everything runs on this thread: the loop pumps the transport and the
// scheduler and waits for input at most a millisecond at a time.
#include "replication/Core/Core.h"
#include "replication/Core/Message.h"
#include "replication/Core/Scheduler.h"
#include "replication/Replica/IDGenerator.h"
#include "replication/Replica/ObjectStore.h"
#include "replication/Replica/ReplicaProtocol.h"
#include "replication/Replica/Session.h"
#include "replication/Replica/JoinSessionOperation.h"
#include "replication/Replica/SessionClock.h"
#include "replication/Replica/SessionContext.h"
#include "replication/Replica/SimStation.h"
#include "replication/Replica/Station.h"
#include "replication/Replica/StationConnectionManager.h"
#include "replication/Replica/StationManager.h"
#include "replication/Replica/SyncSim.h"
#include "replication/Replica/SyncSimModule.h"
#include "replication/Core/LocalClock.h"
#include "replication/Core/RandomGenerator.h"
#include "replication/Transport/EmulationDevice.h"
#include "replication/Replica/VersionInfo.h"
#include "replication/Replica/WellKnownHandle.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/RUDPTransport.h"
#include "replication/Transport/RootTransport.h"
#include "Replica/CounterClass.h"
#include "Replica/LockStepInput.h"

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace Replication;
using ReplicationTest::CounterClass;
using ReplicationTest::CounterObject;

namespace {

std::string Narrow(const WChar* text) {
    std::string out;
    for (; text && *text; ++text) out += static_cast<char>(*text);
    return out;
}

String Wide(const std::string& text) { return String(text.c_str()); }

void Emit(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class StationHost {
public:
    // Station 1 creates the session: its objects, its own station object and
    // the classes' ID generators, so every station names its objects from
    // blocks its master hands out. The others join it.
    explicit StationHost(uint32 id) : m_id(id), m_protocol(m_store), m_connections(&m_protocol), m_clock(m_protocol), m_lockStep(m_protocol) {
        CoreClasses::Register();
        ROClassesTable::Register(m_counter);
        SessionClock::RegisterClass();
        LockStepClasses::Register();
        m_inputClass = std::make_unique<ReplicationTest::LockStepInputClass>();
        ROClassesTable::Register(*m_inputClass);
        VersionInfo::SetApplicationName(u"replication_station_process");
        m_rudp = new RUDPTransport(1, nullptr);
        // A station that falls silent is given up on after 1.5 s.
        const uint32 silence = 1500, keepAlive = 100;
        m_rudp->SetOption(RUDPTransport::SilenceTimeout, &silence);
        m_rudp->SetOption(RUDPTransport::KeepAliveInterval, &keepAlive);
        m_rudp->SetLocalStreamID(1);
        m_ok = m_rudp->Start().IsSuccess();
        m_connections.AddTransport(m_rudp);
        m_protocol.GetStationManager().SetConnectionManager(&m_connections, m_rudp);

        StationURL url(u"rudp:/address=127.0.0.1");
        url.SetPort(m_rudp->GetDefaultPort());
        url.SetSID(m_rudp->GetLocalStreamID());
        m_url = Narrow(url.GetURL());
        if (id == 1) {
            m_ok = m_ok && Session::CreateSession(m_protocol, u"Three stations", false);
            Station* self = Station::Find(m_store, m_protocol.GetLocalStation());
            m_ok = m_ok && self;
            if (self) self->AddURL(url.GetURL());
            m_protocol.GetSessionContext().SetJoinBeginHook(&StationHost::ReportJoin, const_cast<char*>("welcome "));
            m_protocol.GetSessionContext().SetJoinEndHook(&StationHost::ReportJoin, const_cast<char*>("participant "));
        }
    }
    ~StationHost() {
        Scheduler::GetCurrent()->ClearQueues();
        if (m_join) m_join->Release();
        if (m_simCall) m_simCall->Release();
        m_store.RemoveAndReleaseAll();
        // The end point this station joined through goes with the transport.
        m_protocol.GetStationManager().ClearInitialEndPoint();
        delete m_rudp;
        WellKnownHandle::ResetAll();
        ROClassesTable::Unregister(*m_inputClass);
        LockStepClasses::Unregister();
        SessionClock::UnregisterClass();
    }
    bool IsOK() const { return m_ok; }
    const std::string& URL() const { return m_url; }

    void Pump() {
        Scheduler::KickPerPassJobs();
        Scheduler::GetCurrent()->Dispatch(-1, true);
        PublishChanges();
        RunSimulation();
        Report();
    }

    bool Command(const std::string& line) {
        std::istringstream in(line);
        std::string verb;
        in >> verb;
        if (verb == "quit") return false;
        if (verb == "join") {
            std::string text;
            in >> text;
            StationURLList urls;
            urls.emplace_back(Wide(text));
            if (m_join) m_join->Release();
            m_join = new CallContext;
            if (!Session::JoinSession(m_protocol, m_join, urls)) Emit("join refused");
        }
        else if (verb == "connect") {
            uint32 id = 0;
            in >> id;
            m_protocol.GetStationManager().ConnectStation(Station::MakeHandle(id));
        } else if (verb == "make") {
            uint32 label = 0;
            int32 value = 0;
            in >> label >> value;
            auto* object = static_cast<CounterObject*>(ReplicatedObject::CreateImpl(m_counter.GetClassID(), 0, m_store));
            if (object) {
                object->label = label;
                object->value = value;
                if (object->Publish(m_store)) Emit("made " + std::to_string(object->GetHandle().GetValue()));
                else object->ReleaseMainReference();
            }
        } else if (verb == "lossy") {
            float loss = 0, reorder = 0;
            in >> loss >> reorder;
            InputEmulationDevice* device = m_rudp->GetUnderlying() ? m_rudp->GetUnderlying()->GetInputDevice() : nullptr;
            if (device) {
                device->Initialize();
                device->SetLossProbability(loss);
                device->SetReorderProbability(reorder);
            }
        } else if (verb == "password") {
            in >> m_password;
            m_protocol.GetSessionContext().SetJoinHook(&StationHost::CheckPassword, this);
        } else if (verb == "token") {
            std::string token;
            in >> token;
            Station::SetLocalIdentificationToken(m_protocol, Wide(token).Text());
        } else if (verb == "stats") {
            InputEmulationDevice* device = m_rudp->GetUnderlying() ? m_rudp->GetUnderlying()->GetInputDevice() : nullptr;
            if (device)
                Emit("link lost " + std::to_string(device->GetLostCount()) + " reordered " +
                     std::to_string(device->GetReorderedCount()));
        } else if (verb == "sim") {
            in >> m_simStations >> m_simTarget;
            m_inputs.Seed(1000 + m_id);
            SyncSim* sim = SyncSim::GetInstance(m_store);
            m_simCall = new CallContext;
            if (!sim || !sim->Create(m_protocol, *m_simCall, m_simStations)) Emit("sim refused");
            else m_sim = Sim::Creating;
        } else if (verb == "add") {
            uint32 handle = 0;
            int32 amount = 0;
            in >> handle >> amount;
            auto* call = ReplicationTest::PrepareAdd(m_protocol, ROHandle(handle), m_counter.addID, amount, &m_result);
            call->SetTimeout(20000);
            if (call->Call()) m_calls.push_back(call);
            else call->Release();
        }
        return true;
    }

private:
    enum class Sim { None, Creating, Starting, Running, Stopping, Terminating, Done };

    // The join hook of "password": a joiner whose token is not the password is denied.
    // The session master's word on each join it welcomes and on its end.
    static void ReportJoin(JoinSessionOperation& join, void* what) {
        Emit(static_cast<const char*>(what) + std::to_string(join.GetTargetHandle().GetObjectID()));
    }

    static void CheckPassword(JoinSessionOperation& join, void* context) {
        auto* host = static_cast<StationHost*>(context);
        const std::string token = Narrow(join.GetIdentification().token.Text());
        if (token == host->m_password) join.Accept();
        else join.Deny();
    }

    // Folds a value into the state hash (FNV-1a over its four bytes).
    static uint32 Fold(uint32 hash, uint32 value) {
        for (int i = 0; i < 4; ++i) hash = (hash ^ ((value >> (8 * i)) & 0xFF)) * 16777619u;
        return hash;
    }

    void RunSimulation() {
        SyncSim* sim = SyncSim::GetInstance(m_store);
        if (m_sim == Sim::None || m_sim == Sim::Done || !sim) return;
        const Time now = LocalClock::GetInstance()->GetTime();
        if (m_sim == Sim::Creating) {
            if (!m_simCall->IsComplete()) return;
            if (m_simCall->GetState() != CallContext::CallSuccess) {
                Emit("sim failed create");
                m_sim = Sim::Done;
                return;
            }
            sim->SetAdaptive(false);
            sim->SetRedundancy(2);
            sim->SetMinLatency(150);
            sim->SetMaxLatency(200);
            // One input object per station, in station order: every station
            // makes the same calls, so all agree on the handles.
            for (uint32 i = 0; i < m_simStations; ++i) {
                const ROHandle h = sim->CreateSyncObject(m_protocol, m_inputClass->GetClassID(), SyncSim::GetStationAt(m_store, i));
                if (SyncSim::GetStationAt(m_store, i) == m_store.GetLocalStation()) m_localInput = h;
            }
            Emit("sim ready");
            m_sim = Sim::Starting;
        }
        if (m_sim == Sim::Starting) {
            if (!sim->Start(m_protocol, now)) return;
            sim->SetSimulationTime(Time(0));
            Emit("sim running");
            m_sim = Sim::Running;
        }
        if (m_sim == Sim::Running && m_sawPeers && SimStation::All(m_store).size() < m_simStations) {
            // A station of the run is gone: this one ends its run.
            Emit("sim stopping " + std::to_string(sim->GetCurrentStep()));
            sim->Stop();
            m_sim = Sim::Stopping;
        }
        if (m_sim == Sim::Running || m_sim == Sim::Stopping) {
            if (SimStation::All(m_store).size() == m_simStations) m_sawPeers = true;
            for (int burst = 0; burst < 32; ++burst) {
                SetInput(*sim);
                const StepResult result = sim->Step(m_protocol, now);
                if (result == StepResult::Stepped || (result == StepResult::Ended && sim->GetState() == SyncSimState::Ended &&
                                                      m_sim == Sim::Stopping && !m_endSeen)) {
                    ExecuteStep(*sim);
                }
                if (result == StepResult::Stepped) continue;
                if (result == StepResult::Ended && sim->GetState() == SyncSimState::Ended) {
                    m_endSeen = true;
                    Emit("sim ended " + std::to_string(sim->GetCurrentStep()));
                    m_sim = Sim::Terminating;
                } else if (result != StepResult::Waiting && result != StepResult::TooEarly) {
                    Emit("sim failed " + std::to_string(static_cast<int>(result)) + " at " + std::to_string(sim->GetCurrentStep()));
                    m_sim = Sim::Terminating;
                }
                break;
            }
        }
        if (m_sim == Sim::Terminating) {
            sim->DeleteSyncObject(m_protocol, m_localInput);
            if (sim->Terminate(m_protocol)) {
                Emit("sim terminated");
                m_sim = Sim::Done;
            }
        }
    }

    // The input of the simulation's input step, once per input step; small
    // values, so that a value often repeats the one before.
    void SetInput(SyncSim& sim) {
        if (sim.GetInputStep() == m_inputSetFor) return;
        m_inputSetFor = sim.GetInputStep();
        auto* input = static_cast<ReplicationTest::LockStepInput*>(SyncObject::Find(m_store, m_localInput));
        if (input) input->values.SetValue(0, m_inputs.Next(4), sim.GetInputStep());
    }

    void ExecuteStep(SyncSim& sim) {
        const uint32 step = sim.GetCurrentStep();
        uint32 state = Fold(m_hash, step);
        std::vector<ReplicationTest::LockStepInput*> inputs;
        {
            const ObjectMap& all = m_store.GetAll();
            for (uint32 key = all.GetFirstKey(); key != 0; key = all.GetNextKey(key))
                if (ROHandle(key).GetClassID() == m_inputClass->GetClassID())
                    state = Fold(state, static_cast<ReplicationTest::LockStepInput*>(all.Find(key))->Current());
        }
        state = Fold(state, sim.GetRandom(1u << 30));
        m_hash = state;
        // The state travels in the simulation's checksum and is compared on
        // every station before each step.
        sim.AddUserChecksum(m_protocol, 0, state);
        char text[16];
        std::snprintf(text, sizeof text, "%08x", state);
        if (step % 1000 == 0) Emit("step " + std::to_string(step) + " hash " + text);
        if (step == m_simTarget) Emit("reached " + std::to_string(step) + " hash " + text);
    }

    std::vector<ReplicatedObject*> Counters() const {
        std::vector<ReplicatedObject*> out;
        const ObjectMap& all = m_store.GetAll();
        for (uint32 key = all.GetFirstKey(); key != 0; key = all.GetNextKey(key))
            if (ROHandle(key).GetClassID() == m_counter.GetClassID()) out.push_back(all.Find(key));
        return out;
    }

    // A master tells its replicas whenever a call changed its counter.
    void PublishChanges() {
        for (ReplicatedObject* object : Counters()) {
            auto* counter = static_cast<CounterObject*>(object);
            if (!counter->IsADuplicationMaster(m_store.GetLocalStation())) continue;
            auto it = m_published.find(counter->GetHandle().GetValue());
            if (it != m_published.end() && it->second == counter->value) continue;
            m_published[counter->GetHandle().GetValue()] = counter->value;
            m_protocol.UpdateDataSet(*counter, CounterClass::CounterData);
        }
    }

    void Report() {
        std::map<uint32, std::string> now;
        for (Station* station : Station::All(m_store)) {
            if (station->GetHandle() == m_store.GetLocalStation()) continue;
            now[station->GetHandle().GetValue()] = "station " + std::to_string(station->GetHandle().GetObjectID()) + " state " +
                                                   std::to_string(station->GetState()) + " connected " +
                                                   std::to_string(station->IsConnected() ? 1 : 0);
        }
        if (const Session* session = Session::GetInstance(m_store))
            now[0] = "session role " + std::to_string(Session::GetLocalRole(m_store)) + " name " +
                     Narrow(session->GetSessionName().Text());
        for (ReplicatedObject* object : Counters()) {
            if (object->GetFlags() & ReplicatedObject::AwaitingState) continue;
            now[object->GetHandle().GetValue()] = "have " + std::to_string(object->GetHandle().GetValue()) + " master " +
                                                  std::to_string(object->GetMasterStation().GetObjectID()) + " value " +
                                                  std::to_string(static_cast<CounterObject*>(object)->value);
        }
        for (const auto& entry : now) {
            auto it = m_reported.find(entry.first);
            if (it == m_reported.end() || it->second != entry.second) Emit(entry.second);
        }
        for (const auto& entry : m_reported)
            if (!now.count(entry.first)) Emit("gone " + std::to_string(entry.first));
        m_reported.swap(now);
        if (m_join && m_join->IsComplete()) {
            if (m_join->GetState() == CallContext::CallSuccess)
                Emit("joined " + std::to_string(m_protocol.GetLocalStation().GetObjectID()));
            else
                Emit("join failed " + std::to_string(m_join->GetOutcome().GetCode()));
            m_join->Release();
            m_join = nullptr;
        }
        for (auto it = m_calls.begin(); it != m_calls.end();) {
            RMCContext* call = *it;
            if (!call->IsComplete()) {
                ++it;
                continue;
            }
            char outcome[16];
            std::snprintf(outcome, sizeof outcome, "%08x", call->GetOutcomeCode());
            Emit("added " + std::to_string(call->GetTargetObject().GetValue()) + " " + std::to_string(m_result) + " " + outcome);
            call->Release();
            it = m_calls.erase(it);
        }
    }

    uint32 m_id;
    CounterClass m_counter;
    std::unique_ptr<ReplicationTest::LockStepInputClass> m_inputClass;
    ObjectStore m_store;
    ReplicaProtocol m_protocol;
    StationConnectionManager m_connections;
    RUDPTransport* m_rudp = nullptr;
    bool m_ok = false;
    std::string m_url;
    std::map<uint32, std::string> m_reported;
    std::map<uint32, int32> m_published;
    std::vector<RMCContext*> m_calls;
    CallContext* m_join = nullptr;
    int32 m_result = 0;
    SessionClockExtension m_clock;
    SyncSimExtension m_lockStep;
    Sim m_sim = Sim::None;
    CallContext* m_simCall = nullptr;
    uint32 m_simStations = 0;
    uint32 m_simTarget = 0;
    ROHandle m_localInput;
    uint32 m_inputSetFor = 0;
    uint32 m_hash = 2166136261u;
    bool m_sawPeers = false;
    bool m_endSeen = false;
    RandomGenerator m_inputs;
    std::string m_password;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const uint32 id = static_cast<uint32>(std::atoi(argv[1]));
    RootTransport::SetThreadsInUse(false);
    Network::SetDefaultPort(0);
    Core::Acquire();
    int status = 0;
    {
        StationHost host(id);
        if (!host.IsOK()) {
            Emit("error start");
            status = 1;
        } else {
            Emit("url " + host.URL());
            std::string pending;
            bool running = true;
            while (running) {
                host.Pump();
                pollfd input{0, POLLIN, 0};
                if (poll(&input, 1, 1) <= 0) continue;
                char chunk[512];
                const ssize_t n = read(0, chunk, sizeof chunk);
                // The driver went away: so does the station.
                if (n <= 0) break;
                pending.append(chunk, static_cast<std::size_t>(n));
                for (std::size_t end; running && (end = pending.find('\n')) != std::string::npos;) {
                    running = host.Command(pending.substr(0, end));
                    pending.erase(0, end + 1);
                }
            }
        }
    }
    Core::ReleaseCore();
    return status;
}
