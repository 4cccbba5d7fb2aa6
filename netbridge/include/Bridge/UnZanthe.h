// The engine's bridge to the replication layer: one process-wide state that
// owns the layer's facade, the lock-step extension and play, the station's
// player information, chat queue and bindings, the session record the menus
// read and write, the found sessions and the menu listeners. The engine and
// the menus never reach the layer but through these operations, all of
// which run on the engine's thread (the layer's completions take the locks).
#pragma once

#include "netbridge/Bridge/BridgeState.h"
#include "netbridge/Bridge/SessionInfo.h"
#include "platform/dplay/DirectPlay.h"

#include <string>
#include <vector>

namespace Replication {
class ReplicaProtocol;
}

namespace GameNet {

class LockStepPlay;
class NetBridgeHost;
class NetPlayerInput;
class FVoiceChatGlue;

class UnZanthe {
public:
    static constexpr uint32 RUDPSilenceOption = 259;
    static constexpr uint32 RUDPSilenceMs = 10000;
    static constexpr uint32 SearchTimeoutMs = 1000;
    static constexpr uint32 SyncObjectTimeoutMs = 20000;
    static constexpr uint32 SessionSetupTimeoutMs = 60000;
    static constexpr double NoiseDecayPeriod = 0.033;

    // --- Life cycle ---------------------------------------------------------
    // Starts the layer for the engine; online 1 serves the online service,
    // 0 LAN play. Failures are recorded and later operations find the
    // network uninitialised.
    static void InitNetwork(NetBridgeHost* engine, int32 online);
    static bool IsNetworkInitialized();
    static bool IsInSession();
    static bool IsSessionMaster();
    // The online service's UDP network, apart from the facade's lifetime.
    static void StartNetwork();
    static void StopNetwork();
    static int GetNetworkSocket();
    // Once per engine frame, before the level ticks.
    static void Tick();
    // One pass of the layer's work without the rest of the pump.
    static void PumpSyncSim();
    // Leaves the session; with reinitialise a fresh facade follows.
    static int32 ResetNetwork(bool reinitialise);
    // With full the packet compression goes too.
    static void ShutdownNetwork(bool full);
    static void AddListener(FNetSessionListener* listener);
    static void RemoveListener(FNetSessionListener* listener);
    static NetBridgeState GetBridgeState();
    // The layer's protocol while the network is initialised, else null.
    static Replication::ReplicaProtocol* GetProtocol();
    // The build's version text as the session's version number: its digits
    // up to the second '.', the first '.' left out ("1.05.157" is 105).
    static uint32 VersionFromText(const char* text);
    // The version text the build reports.
    static void SetBuildVersion(const char* text);

    // --- Sessions -----------------------------------------------------------
    static bool FindSessions();
    static int32 GetFoundSessions(std::vector<const FNetSessionInfo*>& out);
    static int32 ClearFoundSessions();
    static bool HostSession(const FNetSessionInfo& record);
    static bool JoinSessionAsync(const FNetSessionInfo& record);
    static int32 SetJoinPassword(const char16_t* text);
    static int32 IsOnline();
    // The online flag alone, before a session of that network is looked for;
    // the network's start sets it too.
    static void SetOnlineMode(int32 online);
    static bool IsSessionLost();
    static void SetSessionLost(bool lost);
    // The session record of the current description.
    static bool GetSessionInfo(FNetSessionInfo& record);
    static bool UpdateSessionDescription(const FNetSessionInfo& record);
    static bool IsSessionInfoSet();
    static const FNetSessionInfo& GetSessionInfoRecord();
    static void ResetSessionInfo();
    // The session kept across a travel and the code that says who kept it.
    static void SetChosenSession(const FNetSessionInfo& record, int32 code);
    static int32 GetChosenSessionCode();

    // --- Lock-step play -----------------------------------------------------
    static bool SetupSyncSim(uint32 stations, uint32 timeoutMs);
    static bool StartSyncSession(uint32 stations, uint32 timeoutMs);
    static NetPlayerInput* CreateSessionSyncObjects();
    static bool SyncSimCreate();
    static float SyncSimFixedDelta();
    static void SyncSimBeginStep();
    // 0 the session is lost, 1 a step ran, 2 the run has ended.
    static int32 SyncSimWaitStep();
    static bool StopSyncSim();
    static void ReleaseSyncObjects();
    static void AddActorChecksum(const char* actor, const float location[3], bool primary, const char* property = "Location");
    static void AddActorChecksumInt(const char* actor, const int32 location[3], bool primary);
    static void ClearSyncReferences();
    static uint8 GetLocalPlayerSlot();
    static bool IsMultiPlayerLockStep();
    static void SetSyncRunning(bool on);
    static LockStepPlay* GetLockStepPlay();

    // --- Voice chat ------------------------------------------------------------
    // The voice glue and its manager, whose DirectPlay objects the factory
    // makes, for the engine whose window and player it uses (none: no
    // window, no noise).
    static FVoiceChatGlue* CreateVoiceChat(plat::dplay::IFactory& factory, NetBridgeHost* engine);
    static void DestroyVoiceChat();
    static FVoiceChatGlue* GetVoiceChat();
    static int32 CheckVoiceSetup(bool allowWizard);
    // Result codes are negative on failure.
    static int32 HostVoice(const char16_t* sessionName, int32 voiceId, const plat::dplay::GUID& compression);
    static int32 JoinVoice(const std::u16string& url, int32 voiceId);
    static void DisconnectVoice();
    // Hosting voice, or joining or joined the host's: until it is disconnected.
    static bool IsVoiceStarted();
    // Runs the voice objects' work, the host's token offer to a partner who
    // has come and a partner's join once the token is here, then the glue.
    static void TickVoice();
    static void SetVoiceNoise(bool enabled, float volume);

    // --- Game events ---------------------------------------------------------
    static bool PostSyncEvent(uint8 kind, const void* payload);
    static int32 PostPauseEvent(bool paused);
    static bool RecordSoundFinished(uint32 soundHandle);

    // --- Players, bindings and chat -------------------------------------------
    static int32 SetPlayerName(const char16_t* text, bool publish);
    static int32 SetHasVoice(bool value, bool publish);
    static int32 SetReady(bool value, bool publish);
    static int32 SetHost(bool value, bool publish);
    static int32 SetPlayerID(uint8 value, bool publish);
    static int32 SetInvertLook(bool value, bool apply, bool publish);
    static int32 SetAimingSensitivity(uint8 value, bool publish);
    static int32 SetLaunchGame(bool value, bool publish);
    static int32 SetLoadOut(const int32* entries, uint32 count, bool publish);
    static int32 SetViewportRes(int32 width, int32 height, bool publish);
    static int32 SetShaderPreCaching(int32 value, bool publish);
    static int32 UpdatePing(bool publish);
    static bool PublishLocalPlayerInfo(bool publish);
    static int32 GetLocalPlayerInfo(FNetPlayerInfo& info);
    static int32 GetRemotePlayerInfo(FNetPlayerInfo& info);
    static int32 GetPlayerList(std::vector<FNetPlayerInfo>& list);
    static int32 GetNumPlayers(bool fromDescription);
    static bool IsPlayerReady(bool remote);
    static int32 GetRemoteShaderPreCaching();
    static void SetLocalBinding(uint32 index, const char16_t* text);
    static bool PublishLocalBindings();
    static bool GetRemoteBindings(std::u16string (&texts)[255]);
    static bool HasRemoteChatMessage();
    static std::u16string PopQueuedChatMessage();
    static int32 SendChatMessage(const char16_t* text);
    // Read and cleared by the menus to refresh their pages.
    static bool TakeLocalInfoChanged();
};

}  // namespace GameNet
