// The engine's multiplayer bridge: the engine's seam answered by the bridge,
// installed as the library starts in place of the engine's stand-in, and
// the engine as the bridge sees it, read through the running game engine.
#include "core/Base/CoreGlobals.h"
#include "core/Base/Strings.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnObjectTable.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/System/Clock.h"
#include "engine/Audio/AudioSubsystem.h"
#include "engine/Audio/VoiceEndLink.h"
#include "engine/Client/ActorInputSelector.h"
#include "engine/Client/UnClient.h"
#include "engine/Client/UnViewport.h"
#include "engine/Input/LockStepCommands.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/EngineLevel.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/GameEngine.h"
#include "netbridge/Bridge/CommandLineSession.h"
#include "netbridge/Bridge/EngineNetworkLink.h"
#include "netbridge/Bridge/LockStepGameSetup.h"
#include "netbridge/Bridge/LockStepPlay.h"
#include "netbridge/Bridge/NetBridgeHost.h"
#include "netbridge/Bridge/NetPlayerInput.h"
#include "netbridge/Bridge/NetworkPlayer.h"
#include "netbridge/Bridge/SyncEventKinds.h"
#include "netbridge/Bridge/UnZanthe.h"

#include "replication/Replica/SyncSim.h"

#include <vector>

namespace
{
	using GameNet::UnZanthe;

	// Null when no engine runs, and also when the running engine is not a game engine. The callers
	// below take null as nothing to do.
	UGameEngine* GameEngine() { return dynamic_cast<UGameEngine*>(GTheEngine); }

	// The trace keeps names as ASCII, cut to the buffer; other characters read '?'.
	template <size_t Size>
	void AsciiCopy(const TCHAR* Text, char (&Out)[Size])
	{
		// Stops at one character short of the buffer and writes no terminator, so Out must come in
		// zero-filled. A buffer of 32 takes at most 31 characters, and a null Text leaves it as it
		// was.
		for (size_t i = 0; Text && Text[i] && i + 1 < Size; ++i) Out[i] = Text[i] < 128 ? static_cast<char>(Text[i]) : '?';
	}

	// Null while the engine or its client is absent, so a run without a window passes through the
	// callers' null checks.
	UViewport* FirstViewport()
	{
		UEngine* Engine = GTheEngine;
		return Engine && Engine->Client ? Engine->Client->GetFirstViewport() : nullptr;
	}

	// Each game event of a step as the running game engine applies it.
	class FEngineSyncEvents : public GameNet::SyncEventSink
	{
	public:
		void Noise(GameNet::uint16 Slot, float Loudness, const GameNet::NoiseLevel& Level, const float (&At)[3]) override
		{
			if (UGameEngine* Engine = GameEngine()) Engine->ApplyLockStepNoise(Slot, Loudness, Level.band, Level.volume, FVector(At[0], At[1], At[2]));
		}
		void ConsoleCommand(const GameNet::uint8* Text, GameNet::uint32 Size) override
		{
			// A command runs in the context of a viewport; without one it is dropped.
			if (UViewport* First = FirstViewport()) appRunLockStepCommand(Text, static_cast<INT>(Size), *First, *GLog);
		}
		void Pause(bool Paused, const GameNet::uint8* Payload) override
		{
			if (UGameEngine* Engine = GameEngine()) Engine->ApplyLockStepPause(Paused, Payload);
		}
		void FirstPlayerEvent(GameNet::uint8 Kind, const GameNet::uint8* Payload) override
		{
			if (UGameEngine* Engine = GameEngine()) Engine->SendLockStepEventToFirstPlayer(Kind, Payload);
		}
		void PlayerEvent(GameNet::int32 PlayerId, GameNet::uint8 Kind, const GameNet::uint8* Payload) override
		{
			if (UGameEngine* Engine = GameEngine()) Engine->SendLockStepEvent(PlayerId, Kind, Payload);
		}
		void CleanUpActors() override
		{
			UGameEngine* Engine = GameEngine();
			// Cast gives null for a level object of another class, so the clean-up then does
			// nothing.
			ULevel* Level = Engine && Engine->GLevel ? Cast<ULevel>(Engine->GLevel->GetLevelObject()) : nullptr;
			if (Level) Level->CleanupDestroyed(1);
		}
	};

	// The way from the bridge to the engine, opposite to FEngineNetworkLink below. Engine objects
	// are looked up when asked for and never stored, so a call made before the engine exists or
	// after it is gone gets a neutral answer. The player slot is the one value kept here.
	class FEngineBridgeHost : public GameNet::NetBridgeHost
	{
	public:
		bool HasViewport() override { return FirstViewport() != nullptr; }
		GameNet::uint8 GetLocalPlayerSlot() override { return Slot; }
		void SetLocalPlayerSlot(GameNet::uint8 InSlot) override { Slot = InSlot; }
		double GetEngineTime() override { return GTheEngine ? GTheEngine->GetCurrentTime() : 0.0; }
		double GetSeconds() override { return appSeconds(); }
		bool IsMenuLevel() override { return GTheEngine && GTheEngine->IsMenuLevel(); }
		// The engine's setter marks the session lost through the seam's EndCoopSession.
		void SetSyncSession(bool Active) override
		{
			// With a game engine the flag goes through its setter. Without one there is no setter
			// to mark the loss, so switching off marks the session lost directly, and switching on
			// does nothing.
			if (UGameEngine* Engine = GameEngine()) Engine->SetSyncSession(Active);
			else if (!Active) UnZanthe::SetSessionLost(true);
		}
		bool CreateSessionPlayers() override
		{
			UGameEngine* Engine = GameEngine();
			return Engine && Engine->CreateSessionPlayers();
		}
		GameNet::uint32 GetLocalPlayerCount() override
		{
			UViewport* First = FirstViewport();
			// Zero stands for no viewport and for no player list as well as for an empty list.
			return First && First->LocalPlayers ? First->LocalPlayers->Num() : 0;
		}
		void DecayNoiseLevels(float (*Rule)(float)) override
		{
			if (UGameEngine* Engine = GameEngine()) Engine->DecayLockStepNoise(Rule);
		}
		bool IsNoiseBlocked() override
		{
			UGameEngine* Engine = GameEngine();
			return Engine && Engine->IsLockStepNoiseBlocked();
		}
		bool HasAudio() override { return GTheEngine && GTheEngine->Audio; }
		void* GetViewportWindow() override
		{
			UViewport* First = FirstViewport();
			return First ? First->GetWindow() : nullptr;
		}
		bool GetLivingPlayerLocation(float (&Location)[3]) override
		{
			UViewport* First = FirstViewport();
			AController* Controller = First ? Cast<AController>(First->Actor) : nullptr;
			APawn* Pawn = Controller ? Controller->Pawn : nullptr;
			// A dead pawn counts as no player. Location is left untouched on this path, so the
			// caller must look at the result before reading it.
			if (!Pawn || Pawn->Health <= 0) return false;
			Location[0] = Pawn->Location.X;
			Location[1] = Pawn->Location.Y;
			Location[2] = Pawn->Location.Z;
			return true;
		}
		void FinishSound(GameNet::uint32 SoundHandle) override
		{
			// HasAudio tests both the engine and its audio, which makes the two pointers here
			// valid.
			if (HasAudio()) GTheEngine->Audio->FinishSound(SoundHandle);
		}
		void ApplySyncEvent(const GameNet::EventInfo& Event) override
		{
			// The sink has no state of its own, so a fresh one on the stack serves each event;
			// DispatchSyncEvent decides which of its methods is called.
			FEngineSyncEvents Sink;
			GameNet::DispatchSyncEvent(Event, Sink);
		}
		// The menus' message that the lock-step session is lost.
		void PostSessionLostMessage() override
		{
			if (UGameEngine* Engine = GameEngine()) Engine->ForwardToAllMenus(SessionLostMessage, 0, 0);
		}
		enum { SessionLostMessage = 28 };
		void ShowError(const char* Text) override
		{
			if (UGameEngine* Engine = GameEngine()) Engine->ShowEngineError(*FString(Text));
		}

	private:
		GameNet::uint8 Slot = 0;
	};

	// One object with two faces: the engine's network seam and the channel for console commands.
	// Nearly all of it forwards to the static functions of UnZanthe, turning UBOOL and INT into
	// the bridge's types. Its own state is the list of network players and the last step logged.
	class FEngineNetworkLink : public FEngineNetworkBridge, public FLockStepCommandChannel
	{
	public:
		// --- The engine's seam -----------------------------------------------------
		UBOOL IsNetworkInitialized() override { return UnZanthe::IsNetworkInitialized(); }
		UBOOL IsInSession() override { return UnZanthe::IsInSession(); }
		UBOOL IsSessionMaster() override { return UnZanthe::IsSessionMaster(); }
		void Tick() override { UnZanthe::Tick(); }
		void ReleaseNetworkPlayers() override
		{
			for (UNetworkPlayer* Player : Players)
			{
				// The handle is emptied first because the player object can live on until the
				// garbage collector takes it, and must not name a released input meanwhile.
				// Leaving the root set is what lets the collector take it.
				Player->Input = Replication::ROHandle();
				Player->RemoveFromRootSet();
			}
			Players.clear();
			// The sync objects go last, when no player in the list refers to them any more.
			UnZanthe::ReleaseSyncObjects();
		}
		UObject* CreateNetworkPlayer() override
		{
			// The replicated input comes first: without it there is no player to make, and the
			// engine gets null.
			GameNet::NetPlayerInput* Input = UnZanthe::CreateSessionSyncObjects();
			if (!Input) return nullptr;
			UNetworkPlayer* Player = ConstructObject<UNetworkPlayer>(UNetworkPlayer::StaticClass(), GTransientPackage, FName(NAME_None), OF_Transient);
			if (!Player) return nullptr;
			// The player keeps a handle and not the pointer, so the input has to be looked up
			// again at each use.
			Player->Input = Input->GetHandle();
			// The engine plays each player's input on the viewport of its list entry.
			Input->playerIndex = static_cast<Replication::int32>(Players.size());
			// The collector does not see the plain vector below, so the root set is what keeps the
			// player alive. ReleaseNetworkPlayers undoes this. The index above was taken before
			// the push, so the first player has 0 and the second 1.
			Player->AddToRootSet();
			Players.push_back(Player);
			return Player;
		}
		INT GetPlayerIndex(UObject* Player) override
		{
			UNetworkPlayer* Net = Cast<UNetworkPlayer>(Player);
			GameNet::NetPlayerInput* Input = Net ? Net->GetInput() : nullptr;
			// This is the player's slot, not its place in the list. Zero means the object is no
			// network player or has no input at the moment.
			return Input ? Input->playerSlot : 0;
		}
		UBOOL IsPlayerMastered(UObject* Player) override
		{
			UNetworkPlayer* Net = Cast<UNetworkPlayer>(Player);
			return Net && Net->IsMasterCopy();
		}
		void EndCoopSession() override { UnZanthe::SetSessionLost(true); }
		void PostSyncEvent3(INT Value) override { UnZanthe::PostPauseEvent(Value != 0); }
		void PostSyncEvent(INT Kind) override { UnZanthe::PostSyncEvent(static_cast<BYTE>(Kind), nullptr); }
		UBOOL IsLocalPlayerReady() override
		{
			GameNet::FNetPlayerInfo Info;
			// A local player without a record counts as not ready.
			return UnZanthe::GetLocalPlayerInfo(Info) && Info.Ready;
		}
		void SetReady(UBOOL Ready, UBOOL Publish) override { UnZanthe::SetReady(Ready != 0, Publish != 0); }
		void ResetNetwork(UBOOL Flag) override { UnZanthe::ResetNetwork(Flag != 0); }
		void PumpSyncSim() override { UnZanthe::PumpSyncSim(); }
		void ShutdownNetwork(UBOOL Full) override
		{
			appLogLinkLoss();
			UnZanthe::ShutdownNetwork(Full != 0);
		}
		BYTE GetLocalPlayerSlot() override { return UnZanthe::GetLocalPlayerSlot(); }
		UBOOL GetSessionPlayerName(UBOOL Remote, FString& Name) override
		{
			GameNet::FNetPlayerInfo Info;
			// On failure Name keeps its old value.
			if (!(Remote ? UnZanthe::GetRemotePlayerInfo(Info) : UnZanthe::GetLocalPlayerInfo(Info))) return 0;
			// The record's name field need not be terminated.
			FString Text;
			for (const auto C : Info.Name)
			{
				if (!C) break;
				Text += static_cast<TCHAR>(C);
			}
			Name = Text;
			return 1;
		}
		UBOOL HasQueuedChatMessage() override { return UnZanthe::HasRemoteChatMessage(); }
		UBOOL PopQueuedChatMessage(FString& Line) override
		{
			// Asked first so that an empty queue is told apart from an empty line; Line is
			// unchanged when nothing waits.
			if (!UnZanthe::HasRemoteChatMessage()) return 0;
			Line = FString(UnZanthe::PopQueuedChatMessage().c_str());
			return 1;
		}
		// Only a positive result counts as sent; a null line is refused before the call.
		UBOOL SendChatMessage(const TCHAR* Line) override { return Line && UnZanthe::SendChatMessage(Line) > 0; }
		void AddActorChecksum(const TCHAR* Actor, FLOAT X, FLOAT Y, FLOAT Z, const TCHAR* Property) override
		{
			// Outside a lock-step game there is nothing to compare, so the text copies are spared.
			if (!UnZanthe::GetLockStepPlay()) return;
			// The zero fill supplies the terminators that AsciiCopy does not write. Actor names
			// are cut to 63 characters and property names to 31.
			char Name[64] = {};
			char What[32] = {};
			AsciiCopy(Actor, Name);
			AsciiCopy(Property ? Property : TEXT("Location"), What);
			const float At[3] = {X, Y, Z};
			// The third argument marks the entry as primary; LockStepPlay::AddActorChecksum
			// ignores entries that are not.
			UnZanthe::AddActorChecksum(Name, At, true, What);
		}
		UBOOL SetUpLockStepGame(INT TimeoutMs) override
		{
			// A set-up needs a network and a session already joined; a negative wait is refused as
			// well.
			if (TimeoutMs < 0 || !UnZanthe::IsNetworkInitialized() || !UnZanthe::IsInSession()) return 0;
			// The seam counts milliseconds and the set-up counts seconds: 1500 becomes 1.5.
			const ELockStepSetup Setup = appSetUpLockStepGame(TimeoutMs / 1000.0);
			if (Setup == ELockStepSetup::Ready) return 1;
			if (GLog)
				GLog->Logf(TEXT("The lock-step game of the map does not start: %s"),
				    Setup == ELockStepSetup::NoPartner ? TEXT("the partner's player did not arrive") : TEXT("the simulation could not be set up"));
			return 0;
		}
		UBOOL StartSyncSession(INT Stations, INT TimeoutMs) override
		{
			// The signs are checked before the casts, as -1 would turn into 4294967295 stations or
			// milliseconds.
			return Stations > 0 && TimeoutMs >= 0 && UnZanthe::StartSyncSession(static_cast<GameNet::uint32>(Stations), static_cast<GameNet::uint32>(TimeoutMs));
		}
		UBOOL CreateLockStep() override { return UnZanthe::SyncSimCreate(); }
		UBOOL HasLockStepDelta() override { return 1; }
		FLOAT LockStepDelta() override { return UnZanthe::SyncSimFixedDelta(); }
		void BeginLockStep() override { UnZanthe::SyncSimBeginStep(); }
		UBOOL WaitLockStep() override
		{
			GameNet::LockStepPlay* Play = UnZanthe::GetLockStepPlay();
			const Replication::SyncSim* Sim = Play ? Play->GetSimulation() : nullptr;
			// Read before the wait, because the wait can bring the simulation down. Afterwards Sim
			// is only compared with null and never read through.
			const Replication::uint32 Before = Sim ? Sim->GetCurrentStep() : 0;
			const GameNet::int32 Result = UnZanthe::SyncSimWaitStep();
			// Zero is the lost result; any other value lets the engine go on.
			if (Result == 0 && Sim && GLog) GLog->Logf(TEXT("The lock-step game is lost after step %u"), Before);
			LogStep();
			return Result != 0;
		}
		void ClearSyncGlobals() override { UnZanthe::ClearSyncReferences(); }
		void ResetStepWait() override { UnZanthe::SetSyncRunning(false); }
		void DropSyncReferences() override { UnZanthe::ClearSyncReferences(); }

		// --- Console commands of a lock-step game -----------------------------------
		UBOOL IsLockStepActive() override { return UnZanthe::IsMultiPlayerLockStep(); }
		void PostEvent(INT Kind, const BYTE* Payload, INT Size) override
		{
			// The event gets a full block whatever the caller passes: missing bytes stay zero,
			// bytes beyond DataSize are cut off, and a null payload sends zeros only. A Size of 3
			// fills Data[0] to Data[2].
			BYTE Data[GameNet::EventInfo::DataSize] = {};
			for (INT i = 0; Payload && i < Size && i < static_cast<INT>(sizeof(Data)); ++i) Data[i] = Payload[i];
			UnZanthe::PostSyncEvent(static_cast<BYTE>(Kind), Data);
		}

	private:
		// Now and then the step reached and its state hash, which both
		// stations of a game log alike.
		void LogStep()
		{
			// Fetched anew, since the wait just before this call may have ended the game.
			GameNet::LockStepPlay* Play = UnZanthe::GetLockStepPlay();
			const Replication::SyncSim* Sim = Play ? Play->GetSimulation() : nullptr;
			const Replication::uint32 Step = Sim ? Sim->GetCurrentStep() : 0;
			// Steps 100 and 200 are logged and 150 is not. The comparison with LoggedStep keeps a
			// step from being logged twice when a wait did not advance it, and as LoggedStep
			// begins at 0, step 0 is not logged either. A simulation implies a play object, so
			// Play is valid below.
			if (!Sim || Step == LoggedStep || Step % StepLogPeriod != 0) return;
			LoggedStep = Step;
			if (GLog) GLog->Logf(TEXT("Lock-step step %u has the state hash %08X"), Step, Play->GetActorChecksum());
		}
		static constexpr Replication::uint32 StepLogPeriod = 100;
		Replication::uint32 LoggedStep = 0;
		// In the order of creation, which is also each input's playerIndex. The pointers stay
		// valid through the root set.
		std::vector<UNetworkPlayer*> Players;
	};

	// Both objects are handed out by address, so they need static storage.
	FEngineBridgeHost GEngineBridgeHost;
	FEngineNetworkLink GEngineNetworkLink;
	// The value matters less than its initialiser, which registers the class accessor as the
	// library starts.
	const UBOOL GNetworkPlayerInstalled = appInstallStaticClassAccessor(TEXT("UNetworkPlayer"), &UNetworkPlayer::StaticClass);
	// The audio reports its numbered lines' ends here; the host records them into the lock-step game.
	const FVoiceEndLink GSoundEndLink = {[](INT Sequence) -> UBOOL { return UnZanthe::RecordSoundFinished(static_cast<GameNet::uint32>(Sequence)); }};
	// The comma operator runs the three installations in order and yields 1. Statics of one file
	// are initialised from top to bottom, so this has to stay below the link objects it hands out.
	const UBOOL GEngineNetworkLinkInstalled =
		(appSetNetworkBridge(&GEngineNetworkLink), appInstallVoiceEndLink(&GSoundEndLink), GLockStepCommands = &GEngineNetworkLink, 1);
}

// Gives other sources the one host object; the voice link passes the same one to the voice chat.
GameNet::NetBridgeHost& appEngineNetBridgeHost()
{
	return GEngineBridgeHost;
}
