// The subsystems built above the engine as the game engine reaches them: the
// multiplayer bridge, the voice chat, the online client and the UI library. Each library installs its own service when it starts;
// until then a stand-in answers "not available" and logs once what it does
// not do.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/DynamicArray.h"

class FString;
class UEngine;
class UObject;

// The lock-step multiplayer bridge.
class FEngineNetworkBridge
{
public:
	virtual ~FEngineNetworkBridge() = default;
	virtual UBOOL IsNetworkInitialized();
	virtual UBOOL IsInSession() { return 0; }
	virtual UBOOL IsSessionMaster() { return 0; }
	virtual void Tick() {}
	virtual void ReleaseNetworkPlayers() {}
	// A new network player object with its player id and index; none on failure.
	virtual UObject* CreateNetworkPlayer();
	virtual INT GetPlayerIndex(UObject* Player) { (void)Player; return 0; }
	virtual UBOOL IsPlayerMastered(UObject* Player) { (void)Player; return 1; }
	virtual void EndCoopSession() {}
	virtual void PostSyncEvent3(INT Value) { (void)Value; }
	// Queues a lock-step event of the kind for every peer (the level's deferred actor deletion among them).
	virtual void PostSyncEvent(INT Kind) { (void)Kind; }
	virtual UBOOL IsLocalPlayerReady() { return 0; }
	virtual void SetReady(UBOOL Ready, UBOOL Publish) { (void)Ready; (void)Publish; }
	virtual void ResetNetwork(UBOOL Flag) { (void)Flag; }
	virtual void PumpSyncSim() {}
	virtual void ShutdownNetwork(UBOOL Full) { (void)Full; }
	virtual BYTE GetLocalPlayerSlot() { return 0; }
	// The voice flag of every player of the networked game; false when the list could not be had.
	virtual UBOOL GetPlayerVoiceFlags(TArray<UBOOL>& OutVoice) { (void)OutVoice; return 0; }
	// The name in the session's record of this station's player, or of the partner's;
	// false (and Name untouched) without a session or that record.
	virtual UBOOL GetSessionPlayerName(UBOOL Remote, FString& Name);
	// What an actor's tick feeds the lock-step game's state check: every
	// station must add the same actors at the same places in a step. The
	// property names the value in the check's trace.
	virtual void AddActorChecksum(const TCHAR* Actor, FLOAT X, FLOAT Y, FLOAT Z, const TCHAR* Property = TEXT("Location"))
	{
		(void)Actor; (void)X; (void)Y; (void)Z; (void)Property;
	}
	// Brings this station into the lock-step game of two players once both
	// stations of the session are in, waiting at most TimeoutMs; true at once
	// when it is already set up. False leaves no simulation set up, which the
	// map's start then answers by ending the session.
	virtual UBOOL SetUpLockStepGame(INT TimeoutMs) { (void)TimeoutMs; return 0; }
	// Starts the lock-step game of a map just loaded in a networked co-operative
	// session (the session's players made, the simulation started); false
	// when no simulation was set up for it, which ends the session.
	virtual UBOOL StartSyncSession(INT Stations, INT TimeoutMs) { (void)Stations; (void)TimeoutMs; return 0; }
	// The lock-step simulation the main loop steps once per frame.
	virtual UBOOL CreateLockStep() { return 0; }
	// The simulation fixes each frame's delta: LockStepDelta replaces the measured one.
	virtual UBOOL HasLockStepDelta() { return 0; }
	virtual FLOAT LockStepDelta() { return 0.0f; }
	virtual void BeginLockStep() {}
	// False when the session cannot go on.
	virtual UBOOL WaitLockStep() { return 1; }
	// A map of a co-operative session starts with nothing synchronised from the last one.
	virtual void ClearSyncGlobals() {}
	// A save or a load starts with no step of the simulation half waited for.
	virtual void ResetStepWait() {}
	// A loaded game holds none of the objects the session synchronised before.
	virtual void DropSyncReferences() {}
	// The chat lines the session's other player sent: whether one waits, and the one
	// the queue gives (false and Line untouched for none).
	virtual UBOOL HasQueuedChatMessage() { return 0; }
	virtual UBOOL PopQueuedChatMessage(FString& Line) { (void)Line; return 0; }
	// A line for the session's other players; false when it was not sent.
	virtual UBOOL SendChatMessage(const TCHAR* Line) { (void)Line; return 0; }
};

// The voice chat manager.
class FEngineVoiceChat
{
public:
	virtual ~FEngineVoiceChat() = default;
	// Result codes: negative on failure.
	virtual INT Init(UEngine* Engine);
	virtual void Shutdown() {}
	virtual void Pump() {}
	virtual INT Start(UBOOL Host, INT Parameter) { (void)Host; (void)Parameter; return -1; }
	virtual void Stop() {}
	virtual INT QueryState() { return -1; }
	virtual void SetVolume(FLOAT A, FLOAT B) { (void)A; (void)B; }
};

// The game's online service client.
class FEngineOnlineClient
{
public:
	virtual ~FEngineOnlineClient() = default;
	virtual void Tick() {}
	virtual void Logout() {}
	virtual void Shutdown() {}
};

// The UI library and its package manager.
class FEngineUILibrary
{
public:
	virtual ~FEngineUILibrary() = default;
	virtual void Start(UEngine* Engine);
	virtual UBOOL IsStarted() { return 0; }
	virtual void Shutdown() {}
};

struct FEngineServices
{
	FEngineNetworkBridge* Network;
	FEngineVoiceChat* Voice;
	FEngineOnlineClient* Online;
	FEngineUILibrary* UILibrary;
};

// The services in use; a library replaces its entry when it starts and
// restores the stand-in (nullptr) when it shuts down.
FEngineServices& appEngineServices();
void appSetNetworkBridge(FEngineNetworkBridge* Bridge);
void appSetVoiceChat(FEngineVoiceChat* Voice);
void appSetOnlineClient(FEngineOnlineClient* Online);
void appSetUILibrary(FEngineUILibrary* Library);
