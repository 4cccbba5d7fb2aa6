// One player's game of a co-operative session in a process of its own, for
// the tests that play two of them over the loopback interface through the
// bridge, as the engine would. Station 1 hosts, station 2 joins. It reads
// commands on its standard input, one a line, and reports one event a line:
//   port <n>                        the host's session is up on that port
//   joined, join failed             the join's end
//   step <n> hash <h>               each executed step and its state checksum
//   trace <n> <actor> <property> <x> <y> <z>   what a traced step fed the checksum
//   applied <n> <kind> <byte>       a game event applied in that step
//   finished <handle>               a sound notice of the host played back
//   played <n>, lost at <n>, left at <n>   the end of a game
//   link lost <n>                   what the emulation dropped so far
//   voice started, voice failed <code>   the engine's voice chat start
//   voice active                    this station's voice connection is up
//   voice heard <player>            the partner's speech began to play here
//   found <n> [<port> ...]          a LAN search's end: the rooms found and their ports
// The host's session asks for the password GH_COOP_SESSION_PASSWORD names.
// Commands: "join <port>", "join found" (the first room the last search found),
// "password <text>" (what the next join presents),
// "lossy <loss>" (what arrives is lost with that
// probability), "stats", "play <steps> <traced> <desync step>" (a lock-step game of
// two players with a seeded input per frame; with traced set every step's
// checksum entries are reported; the joiner adds a unit to its partner's
// pawn at the desync step, 0 for none; "play ... <leave step>" has the
// joiner leave the session at that step), "voice" (the engine's voice chat
// started as the engine starts it in a session: hosted on station 1,
// joined on station 2, pumped every pass after), "search" (a LAN search
// for rooms), "quit". With "menus" after the station's number both stations
// start their network on the well-known port, as the front end's pages do.
#include "Bridge/CoopWorld.h"
#include "engine/Session/EngineServices.h"
#include "game/Voice/PCVoiceManager.h"
#include "netbridge/Bridge/LockStepPlay.h"
#include "netbridge/Bridge/NetBridgeHost.h"
#include "netbridge/Bridge/NetPlayerInput.h"
#include "netbridge/Bridge/SyncEventKinds.h"
#include "netbridge/Bridge/UnZanthe.h"
#include "netbridge/Bridge/VoiceChatGlue.h"
#include "replication/Core/RandomGenerator.h"
#include "replication/Core/SystemError.h"
#include "replication/Replica/ProductFacade.h"
#include "replication/Replica/SyncSim.h"
#include "replication/Transport/EmulationDevice.h"
#include "replication/Transport/Network.h"
#include "replication/Transport/RUDPTransport.h"
#include "replication/Transport/RootTransport.h"
#include "replication/Transport/TransportProtocol.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace GameNet;

namespace {

void Emit(const std::string& line) {
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

class StationEngine : public NetBridgeHost {
public:
    bool HasViewport() override { return true; }
    uint8 GetLocalPlayerSlot() override { return slot; }
    void SetLocalPlayerSlot(uint8 s) override { slot = s; }
    double GetEngineTime() override { return GetSeconds(); }
    // The process runs without the engine's start-up, which measures the
    // CPU counter; the wait limits only end a hung run.
    double GetSeconds() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    bool IsMenuLevel() override { return true; }
    void SetSyncSession(bool) override {}
    bool CreateSessionPlayers() override { return true; }
    uint32 GetLocalPlayerCount() override { return 1; }
    void DecayNoiseLevels(float (*)(float)) override {}
    bool IsNoiseBlocked() override { return false; }
    bool HasAudio() override { return true; }
    void FinishSound(uint32 handle) override { Emit("finished " + std::to_string(handle)); }
    void ApplySyncEvent(const EventInfo& event) override {
        const Replication::SyncSim* sim = UnZanthe::GetLockStepPlay() ? UnZanthe::GetLockStepPlay()->GetSimulation() : nullptr;
        Emit("applied " + std::to_string(sim ? sim->GetCurrentStep() : 0) + " " + std::to_string(event.ID) + " " +
             std::to_string(event.Data[4]));
    }
    void PostSessionLostMessage() override {}
    void ShowError(const char* text) override { Emit(std::string("error ") + text); }
    uint8 slot = 0;
};

// What the station reports of its voice chat.
class VoiceWatch : public FVoiceChatListener {
public:
    void OnPlayerVoiceStart(DWORD player) override {
        if (heard) return;
        heard = true;
        Emit("voice heard " + std::to_string(player));
    }
    void Pump() {
        FVoiceChatGlue* glue = UnZanthe::GetVoiceChat();
        if (!glue) return;
        appEngineServices().Voice->Pump();
        if (glue->IsActive() && !active) {
            active = true;
            Emit("voice active");
        }
    }
    bool heard = false;
    bool active = false;
};

void StartVoice(int id, VoiceWatch& watch) {
    FEngineVoiceChat& voice = *appEngineServices().Voice;
    if (voice.Init(nullptr) < 0 || !GetVoiceManager()) {
        Emit("voice failed init");
        return;
    }
    GetVoiceManager()->AddListener(&watch);
    const INT result = voice.Start(id == 1, 15);
    Emit(result < 0 ? "voice failed " + std::to_string(result) : std::string("voice started"));
}

void StopVoice(VoiceWatch& watch) {
    if (PCVoiceManager* manager = GetVoiceManager()) manager->RemoveListener(&watch);
    appEngineServices().Voice->Stop();
    appEngineServices().Voice->Shutdown();
}

Replication::RUDPTransport* Reliable() {
    Replication::TransportProtocol* transports = Replication::ProductFacade::GetTransportProtocol();
    return transports ? dynamic_cast<Replication::RUDPTransport*>(transports->GetTransport(u"rudp")) : nullptr;
}

// The world and the recorded input of a game, frame by frame, until it has
// run the steps or the session ended.
void Play(int id, Replication::uint32 steps, bool traced, Replication::uint32 desyncStep, Replication::uint32 leaveStep) {
    const char* failed = nullptr;
    const bool setUp = UnZanthe::SetupSyncSim(2, UnZanthe::SessionSetupTimeoutMs);
    if (!setUp) failed = "set-up";
    else if (!UnZanthe::CreateSessionSyncObjects() || !UnZanthe::CreateSessionSyncObjects()) failed = "players";
    else if (!UnZanthe::SyncSimCreate()) failed = "start";
    if (failed) {
        Emit(std::string("lost at 0 in ") + failed);
        return;
    }
    // Each player's input is played on its own list entry.
    for (Replication::uint32 p = 0; p < 2; ++p)
        if (NetPlayerInput* input = UnZanthe::GetLockStepPlay()->FindPlayerInput(p))
            input->playerIndex = static_cast<Replication::int32>(p);
    BridgeTest::CoopWorld world;
    Replication::uint32 frame = 0, last = 0;
    Replication::RandomGenerator script;
    script.Seed(id == 1 ? 11 : 22);
    for (;;) {
        UnZanthe::SyncSimFixedDelta();
        // The pump takes the network down once the partner has left.
        UnZanthe::Tick();
        LockStepPlay* running = UnZanthe::GetLockStepPlay();
        Replication::SyncSim* sim = running ? running->GetSimulation() : nullptr;
        if (!sim) break;
        LockStepPlay& play = *running;
        world.Advance(play);
        const Replication::uint32 step = sim->GetCurrentStep();
        if (id == 2 && leaveStep && step >= leaveStep) {
            UnZanthe::ResetNetwork(false);
            Emit("left at " + std::to_string(step));
            return;
        }
        for (Replication::uint32 p = 0; p < 2; ++p) {
            float at[3] = {world.location[p][0], world.location[p][1], world.location[p][2]};
            if (id == 2 && p == 1 && desyncStep && step == desyncStep) at[0] += 1.0f;
            const char* actor = p == 0 ? "Player0" : "Player1";
            UnZanthe::AddActorChecksum(actor, at, true);
            if (traced)
                Emit("trace " + std::to_string(step) + " " + actor + " Location " + std::to_string(static_cast<int>(at[0])) +
                     " " + std::to_string(static_cast<int>(at[1])) + " " + std::to_string(static_cast<int>(at[2])));
        }
        const Replication::uint32 r = script.Next(100);
        if (NetPlayerInput* own = play.FindPlayerInput(static_cast<Replication::uint32>(id - 1)))
            BridgeTest::RecordScriptedInput(*own, r);
        if (r % 13 == 0) {
            const Replication::int32 payload[2] = {0, static_cast<Replication::int32>(r)};
            UnZanthe::PostSyncEvent(SyncGameValue8, payload);
        }
        // The host's sounds end now and then, and it pauses the game once.
        if (frame % 50 == 7) UnZanthe::RecordSoundFinished(1000 + frame);
        if (id == 1 && (frame == 100 || frame == 130)) UnZanthe::PostPauseEvent(frame == 100);
        ++frame;
        UnZanthe::SyncSimBeginStep();
        const Replication::int32 w = UnZanthe::SyncSimWaitStep();
        if (w != 1) {
            Emit("lost at " + std::to_string(step));
            return;
        }
        last = sim->GetCurrentStep();
        Emit("step " + std::to_string(last) + " hash " + std::to_string(play.GetActorChecksum()));
        if (sim->GetCurrentStep() >= steps) {
            Emit("played " + std::to_string(sim->GetCurrentStep()));
            return;
        }
    }
    Emit("lost at " + std::to_string(last));
}

}  // namespace

int main(int argc, char** argv) {
    const int id = argc > 1 ? std::atoi(argv[1]) : 1;
    const bool menus = argc > 2 && std::string(argv[2]) == "menus";
    StationEngine engine;
    if (!menus) Replication::Network::SetDefaultPort(0);
    UnZanthe::InitNetwork(&engine, 0);
    if (!UnZanthe::IsNetworkInitialized() || !Reliable()) {
        Emit("no network");
        return 1;
    }
    if (id == 1) {
        // The station's own port is the session's, so no fixed port is taken.
        Replication::Network::SetDefaultPort(Reliable()->GetUnderlying()->GetMainPort());
        FNetSessionInfo record;
        const char16_t name[] = u"Loopback";
        for (int i = 0; name[i]; ++i) record.Name[i] = name[i];
        const char* password = std::getenv("GH_COOP_SESSION_PASSWORD");
        for (int i = 0; password && password[i] && i < 15; ++i) record.Password[i] = static_cast<unsigned char>(password[i]);
        if (!UnZanthe::HostSession(record)) {
            Emit("host failed");
            return 1;
        }
        Emit("port " + std::to_string(Reliable()->GetUnderlying()->GetMainPort()));
    }
    std::string pending;
    bool joining = false, searching = false;
    std::vector<FNetSessionInfo> rooms;
    VoiceWatch voice;
    for (;;) {
        UnZanthe::Tick();
        voice.Pump();
        if (joining && UnZanthe::GetBridgeState() == NetBridgeState::Joined) {
            joining = false;
            Emit(UnZanthe::IsInSession() ? "joined" : "join failed");
        }
        if (searching && UnZanthe::GetBridgeState() == NetBridgeState::SearchFinished) {
            searching = false;
            std::vector<const FNetSessionInfo*> found;
            UnZanthe::GetFoundSessions(found);
            rooms.clear();
            std::string report = "found " + std::to_string(found.size());
            for (const FNetSessionInfo* room : found) {
                rooms.push_back(*room);
                report += " " + std::to_string(room->Port);
            }
            Emit(report);
        }
        pollfd in{0, POLLIN, 0};
        if (poll(&in, 1, 1) <= 0) continue;
        char chunk[256];
        const ssize_t n = read(0, chunk, sizeof chunk);
        if (n <= 0) break;
        pending.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            std::istringstream line(pending.substr(0, end));
            pending.erase(0, end + 1);
            std::string verb;
            line >> verb;
            if (verb == "quit") {
                StopVoice(voice);
                UnZanthe::ShutdownNetwork(true);
                return 0;
            }
            if (verb == "join") {
                std::string port;
                line >> port;
                FNetSessionInfo record;
                if (port == "found" && !rooms.empty()) {
                    record = rooms.front();
                } else {
                    const char16_t address[] = u"127.0.0.1";
                    for (int i = 0; address[i]; ++i) record.Address[i] = address[i];
                    record.Port = static_cast<unsigned>(std::atoi(port.c_str()));
                }
                joining = UnZanthe::JoinSessionAsync(record);
                if (!joining) Emit("join failed " + std::to_string(Replication::SystemError::GetLastError()));
            } else if (verb == "password") {
                std::string text;
                line >> text;
                UnZanthe::SetJoinPassword(std::u16string(text.begin(), text.end()).c_str());
            } else if (verb == "lossy") {
                float loss = 0;
                line >> loss;
                Replication::InputEmulationDevice* device = Reliable()->GetUnderlying()->GetInputDevice();
                if (device) {
                    device->Initialize();
                    device->SetLossProbability(loss);
                }
            } else if (verb == "stats") {
                Replication::InputEmulationDevice* device = Reliable()->GetUnderlying()->GetInputDevice();
                Emit("link lost " + std::to_string(device ? device->GetLostCount() : 0));
            } else if (verb == "search") {
                searching = UnZanthe::FindSessions();
                if (!searching) Emit("found 0");
            } else if (verb == "voice") {
                StartVoice(id, voice);
            } else if (verb == "play") {
                Replication::uint32 steps = 0, desync = 0, leave = 0;
                int traced = 0;
                line >> steps >> traced >> desync >> leave;
                Play(id, steps, traced != 0, desync, leave);
            }
        }
    }
    StopVoice(voice);
    UnZanthe::ShutdownNetwork(true);
    return 0;
}
