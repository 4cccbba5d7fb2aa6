// The local players of a travel from a running level: the game of the new map
// logs each one in, one-machine co-operative players learn whether they share
// the screen with a second viewport, and in a networked co-operative game the
// second player's pawn directs the scene when the program is asked to; keys
// held while the old map was left are let go of for every local player.
#include "engine/Session/GameEngine.h"
#include "engine/Session/LoadedLevel.h"
#include "engine/Session/EngineServices.h"

#include "engine/Client/ActorInputSelector.h"
#include "engine/Input/InputSeams.h"
#include "engine/Level/Info.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "TestMapFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace maptest;

namespace
{
	constexpr DWORD SplitViewBit = 0x2;
	constexpr DWORD DirectorBit = 0x80;
}

// Logs players in as a game's script would: a new controller possessing a new
// pawn, the controller already marked as sharing the screen so that a load
// that must clear the mark is seen to do it.
class ATravelLoginGame : public AGameInfo
{
	DECLARE_CLASS(ATravelLoginGame, AGameInfo, 0, EngineTest)
	void DeliverEvent(FName Event, void* Parms) override
	{
		if (Event != FName(TEXT("Login"))) return;
		struct FLogin { FString Portal; FString Options; FString Error; APlayerController* ReturnValue; };
		FLogin* Login = static_cast<FLogin*>(Parms);
		APlayerController* PC = Cast<APlayerController>(Level->SpawnActor(APlayerController::StaticClass(), FName(NAME_None), FVector(0, 0, 0), FRotator(0, 0, 0)));
		APawn* Pawn = Cast<APawn>(Level->SpawnActor(APawn::StaticClass(), FName(NAME_None), FVector(0, 0, 0), FRotator(0, 0, 0)));
		if (!PC || !Pawn)
		{
			Login->Error = TEXT("no room");
			return;
		}
		PC->LoginLink = 1;
		PC->ViewFlags |= SplitViewBit;
		PC->Pawn = Pawn;
		Pawn->Controller = PC;
		Login->ReturnValue = PC;
	}
};
IMPLEMENT_CLASS(ATravelLoginGame)

// A local player's input that counts how often it was let go of.
class UTravelResetInput : public UObject, public FEngineInput
{
	DECLARE_CLASS(UTravelResetInput, UObject, 0, EngineTest)
	std::vector<UBOOL> Resets;
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override { (void)Cmd; (void)Ar; return 0; }
	void ReadInput(FLOAT DeltaSeconds, FOutputDevice& Ar) override { (void)DeltaSeconds; (void)Ar; }
	void ResetInput(UBOOL KeepDevices) override { Resets.push_back(KeepDevices); }
};
IMPLEMENT_CLASS(UTravelResetInput)

namespace
{
	// A networked session's bridge whose lock-step start answers as told.
	class FSessionStartBridge : public FEngineNetworkBridge
	{
	public:
		explicit FSessionStartBridge(UBOOL InAnswer) : Answer(InAnswer) {}
		UBOOL StartSyncSession(INT Stations, INT TimeoutMs) override
		{
			Starts.push_back({Stations, TimeoutMs});
			return Answer;
		}
		void EndCoopSession() override { ++Ends; }
		UBOOL Answer;
		std::vector<std::pair<INT, INT>> Starts;
		INT Ends = 0;
	};

	class LoadMapPlayersTest : public LoadMapRoundTrip
	{
	protected:
		void SetUp() override
		{
			LoadMapRoundTrip::SetUp();
			ATravelLoginGame::StaticClass();
		}
		void TearDown() override
		{
			Engine->CoopSession = Engine->NetworkSession = 0;
			Engine->SessionRole = 0;
			LoadMapRoundTrip::TearDown();
		}
		// A first co-operative map, then a travel to another whose game logs the players in.
		FLoadedLevel* Travel(const TCHAR* Name)
		{
			return LoadFirst(Name) ? TravelOn(Name) : nullptr;
		}
		FEngineLevel* LoadFirst(const TCHAR* Name)
		{
			FString Error;
			FURL First;
			First.Map = Wide(WriteMap(*FString::Printf(TEXT("%sFirst"), Name), LIMAP_CoopMap)).c_str();
			return Engine->LoadMap(First, Error);
		}
		FLoadedLevel* TravelOn(const TCHAR* Name)
		{
			FString Error;
			FURL Next;
			Next.Map = Wide(WriteMap(Name, LIMAP_CoopMap)).c_str();
			Next.AddOption(TEXT("GAME=EngineTest.TravelLoginGame"));
			FLoadedLevel* Loaded = static_cast<FLoadedLevel*>(Engine->LoadMap(Next, Error));
			EXPECT_TRUE(Loaded && Loaded->GetActorInfo() && Loaded->GetActorInfo()->Game && Loaded->GetActorInfo()->Game->IsA(ATravelLoginGame::StaticClass()))
				<< Narrow(Error);
			return Loaded;
		}
	};
}

TEST_F(LoadMapPlayersTest, ALocalCoopPlayerSharesTheScreenOnlyWithASecondViewport)
{
	const struct { const char* What; UBOOL Coop; UBOOL Network; INT Viewports; bool WantSplit; } Cases[] = {
		{"one-machine co-op on two viewports", 1, 0, 2, true},
		{"one-machine co-op on one viewport", 1, 0, 1, false},
		// Outside one-machine co-op the mark is left as the game gave it.
		{"no co-op on two viewports", 0, 0, 2, true},
	};
	INT Round = 0;
	for (const auto& C : Cases)
	{
		FTestViewportClient Screen(Engine, C.Viewports);
		Engine->CoopSession = C.Coop;
		Engine->NetworkSession = C.Network;
		ASSERT_NE(nullptr, Travel(*FString::Printf(TEXT("SplitMap%i"), Round++))) << C.What;
		APlayerController* PC = Cast<APlayerController>(Screen.Viewport->LocalPlayers->GetController(0));
		ASSERT_NE(nullptr, PC) << C.What;
		EXPECT_EQ(Screen.Viewport, PC->Player) << C.What;
		EXPECT_EQ(PC, Screen.Viewport->Actor) << C.What;
		EXPECT_EQ(1, Screen.Viewport->LocalPlayers->GetEntryId(0)) << C.What;
		EXPECT_EQ(C.WantSplit, (PC->ViewFlags & SplitViewBit) != 0) << C.What;
		EXPECT_EQ(C.Coop, Engine->CoopSession) << C.What << ": a co-op map keeps the session";
	}
}

TEST_F(LoadMapPlayersTest, InNetworkedCoopTheSecondPlayersPawnDirectsOnlyInDirectorMode)
{
	const struct { const char* CmdLine; bool WantDirector; } Cases[] = {
		{"Courtyard -DIRECTORMODE", true},
		{"", false},
	};
	FSessionStartBridge Bridge(1);
	appSetNetworkBridge(&Bridge);
	INT Round = 0;
	for (const auto& C : Cases)
	{
		Env.SetCommandLine(C.CmdLine);
		FTestViewportClient Screen(Engine, 1, 2);
		Engine->CoopSession = Engine->NetworkSession = 1;
		ASSERT_NE(nullptr, Travel(*FString::Printf(TEXT("DirectorMap%i"), Round++))) << C.CmdLine;
		FActorInputSelector* Players = Screen.Viewport->LocalPlayers;
		APlayerController* One = Cast<APlayerController>(Players->FindController(1));
		APlayerController* Two = Cast<APlayerController>(Players->FindController(2));
		ASSERT_TRUE(One && Two && One != Two) << C.CmdLine;
		ASSERT_TRUE(One->Pawn && Two->Pawn) << C.CmdLine;
		EXPECT_EQ(C.WantDirector, (Two->Pawn->ActorFlags3 & DirectorBit) != 0) << C.CmdLine;
		EXPECT_EQ(0u, One->Pawn->ActorFlags3 & DirectorBit) << C.CmdLine;
		// Both play on the first viewport; the first player is the one selected.
		EXPECT_EQ(Screen.Viewport, One->Player) << C.CmdLine;
		EXPECT_EQ(Screen.Viewport, Two->Player) << C.CmdLine;
		EXPECT_EQ(One, Screen.Viewport->Actor) << C.CmdLine;
	}
	appSetNetworkBridge(nullptr);
	Env.SetCommandLine("");
}

// Every map of a networked co-operative game starts its lock-step game with
// the local list's entries; a start that fails ends the session before any
// player of it is spawned, and outside such a game nothing is started.
TEST_F(LoadMapPlayersTest, AMapOfANetworkedGameStartsItsLockStepGameOrEndsTheSession)
{
	const struct { const char* What; UBOOL Network; UBOOL Answer; size_t WantStarts; UBOOL WantActive; INT WantEnds; } Cases[] = {
		{"a started lock-step game", 1, 1, 2, 1, 0},
		{"no simulation set up", 1, 0, 1, 0, 1},
		{"one-machine co-op", 0, 1, 0, 0, 0},
	};
	INT Round = 0;
	for (const auto& C : Cases)
	{
		FSessionStartBridge Bridge(C.Answer);
		appSetNetworkBridge(&Bridge);
		FTestViewportClient Screen(Engine, 1, 2);
		Engine->CoopSession = 1;
		Engine->NetworkSession = C.Network;
		ASSERT_NE(nullptr, Travel(*FString::Printf(TEXT("SyncStartMap%i"), Round++))) << C.What;
		EXPECT_EQ(C.WantStarts, Bridge.Starts.size()) << C.What << ": the first map and the travel";
		for (const auto& Start : Bridge.Starts)
		{
			EXPECT_EQ(2, Start.first) << C.What;
			EXPECT_EQ(60000, Start.second) << C.What;
		}
		EXPECT_EQ(C.WantActive, Engine->IsSyncSessionActive()) << C.What;
		EXPECT_EQ(C.WantEnds, Bridge.Ends) << C.What;
		appSetNetworkBridge(nullptr);
	}
}

namespace
{
	// A networked session's bridge that tells what the engine asked of it, in
	// order, and whether a level was loaded when it asked.
	class FSessionOrderBridge : public FEngineNetworkBridge
	{
	public:
		explicit FSessionOrderBridge(UGameEngine* InEngine, UBOOL InSetUp) : Engine(InEngine), SetUp(InSetUp) {}
		UBOOL SetUpLockStepGame(INT TimeoutMs) override
		{
			Calls.push_back("set up " + std::to_string(TimeoutMs) + (Engine->GLevel ? " over a level" : ""));
			return SetUp;
		}
		UBOOL StartSyncSession(INT Stations, INT TimeoutMs) override
		{
			Calls.push_back("start " + std::to_string(Stations) + " " + std::to_string(TimeoutMs));
			return SetUp;
		}
		void EndCoopSession() override { Calls.push_back("end"); }
		UGameEngine* Engine;
		UBOOL SetUp;
		std::vector<std::string> Calls;
	};
}

// A game launched from the menus reaches its first networked map through the
// front end's screen of one player: the load sets the lock-step game up
// between the old level and the new (the shared random numbers then start
// with the map's load on both stations), gives the screen the partner's
// entry and starts the game of two stations; a set-up that fails ends the
// session.
TEST_F(LoadMapPlayersTest, AGameFromTheMenusSetsItsLockStepUpBeforeTheMapLoadsOnAScreenOfBothPlayers)
{
	const struct { const char* What; UBOOL SetUp; std::vector<std::string> WantCalls; UBOOL WantActive; } Cases[] = {
		{"both stations in", 1, {"set up 60000", "start 2 60000"}, 1},
		{"the partner never came", 0, {"set up 60000", "start 2 60000", "end"}, 0},
	};
	INT Round = 0;
	for (const auto& C : Cases)
	{
		FTestViewportClient Screen(Engine, 1, 1);
		ASSERT_NE(nullptr, LoadFirst(*FString::Printf(TEXT("FrontEndMap%i"), Round))) << C.What;
		FSessionOrderBridge Bridge(Engine, C.SetUp);
		appSetNetworkBridge(&Bridge);
		Engine->CoopSession = Engine->NetworkSession = 1;
		ASSERT_NE(nullptr, TravelOn(*FString::Printf(TEXT("LaunchedMap%i"), Round++))) << C.What;
		EXPECT_EQ(C.WantCalls, Bridge.Calls) << C.What;
		EXPECT_EQ(2, Screen.Viewport->LocalPlayers->Num()) << C.What;
		EXPECT_NE(nullptr, Screen.Viewport->LocalPlayers->GetInput(1)) << C.What << ": the partner's entry has its input";
		EXPECT_EQ(C.WantActive, Engine->IsSyncSessionActive()) << C.What;
		appSetNetworkBridge(nullptr);
		Engine->CoopSession = Engine->NetworkSession = 0;
	}
}

TEST_F(LoadMapPlayersTest, ATravelFromARunningLevelLetsGoOfEveryLocalPlayersKeys)
{
	UTravelResetInput::StaticClass();
	GConfig->SetString(TEXT("Engine.Engine"), TEXT("Input"), TEXT("EngineTest.TravelResetInput"));
	const struct { const char* What; UBOOL Coop; INT Players; } Cases[] = {
		{"one player", 0, 1},
		{"two players of a networked co-op game", 1, 2},
	};
	FSessionStartBridge Bridge(1);
	appSetNetworkBridge(&Bridge);
	INT Round = 0;
	for (const auto& C : Cases)
	{
		FTestViewportClient Screen(Engine, 1, C.Players);
		FActorInputSelector* Players = Screen.Viewport->LocalPlayers;
		std::vector<UTravelResetInput*> Inputs;
		for (BYTE i = 0; i < Players->Num(); ++i)
		{
			Inputs.push_back(Cast<UTravelResetInput>(Players->GetInput(i)));
			ASSERT_NE(nullptr, Inputs.back()) << C.What;
		}
		ASSERT_EQ(static_cast<size_t>(C.Players), Inputs.size()) << C.What;
		Engine->CoopSession = Engine->NetworkSession = C.Coop;
		const FString Name = FString::Printf(TEXT("ResetMap%i"), Round++);
		ASSERT_NE(nullptr, LoadFirst(*Name)) << C.What;
		// The engine's very first map had no level before it: nothing was held.
		if (Round == 1) { EXPECT_TRUE(Inputs[0]->Resets.empty()) << C.What; }
		for (UTravelResetInput* In : Inputs) In->Resets.clear();
		ASSERT_NE(nullptr, TravelOn(*Name)) << C.What;
		for (size_t i = 0; i < Inputs.size(); ++i)
			EXPECT_EQ(std::vector<UBOOL>{0}, Inputs[i]->Resets) << C.What << ": player " << i << ", once with the devices read again";
		EXPECT_EQ(Inputs[0], Screen.Viewport->Input) << C.What << ": the first player stays selected";
	}
	appSetNetworkBridge(nullptr);
	GConfig->SetString(TEXT("Engine.Engine"), TEXT("Input"), TEXT(""));
}

// A local player's input that keeps the network player it is given to play.
class UTravelNetInput : public UObject, public FEngineInput
{
	DECLARE_CLASS(UTravelNetInput, UObject, 0, EngineTest)
	UObject* NetPlayer = nullptr;
	UBOOL Exec(const TCHAR* Cmd, FOutputDevice& Ar) override { (void)Cmd; (void)Ar; return 0; }
	void ReadInput(FLOAT DeltaSeconds, FOutputDevice& Ar) override { (void)DeltaSeconds; (void)Ar; }
	void SetNetworkPlayer(UObject* Player) override { NetPlayer = Player; }
};
IMPLEMENT_CLASS(UTravelNetInput)

// A session's network player that keeps the list entry it is told it plays on.
class UTravelNetPlayer : public UObject, public FSharedInput
{
	DECLARE_CLASS(UTravelNetPlayer, UObject, 0, EngineTest)
	INT PlayerIndex = -1;
	UBOOL IsMasterCopy() override { return 0; }
	UBOOL SendButtonState(INT, UBOOL) override { return 0; }
	void SendImmediateEvent(INT, INT, FLOAT) override {}
	void SendQueuedKey(INT, INT) override {}
	void SendAxis(INT, FLOAT) override {}
	void SetPlayerIndex(INT Index) override { PlayerIndex = Index; }
};
IMPLEMENT_CLASS(UTravelNetPlayer)

// On every map of a networked game each session player is played by the
// input of the list entry its spawn chose: the player mastered here sits in
// entry 1 though on the host it is first in the session's list.
TEST_F(LoadMapPlayersTest, EveryMapOfANetworkedGameHandsEachSessionPlayerToTheInputOfItsOwnEntry)
{
	UTravelNetInput::StaticClass();
	GConfig->SetString(TEXT("Engine.Engine"), TEXT("Input"), TEXT("EngineTest.TravelNetInput"));
	FSessionStartBridge Bridge(1);
	appSetNetworkBridge(&Bridge);
	// The session's list is in slot order: the host's player, then the joiner's.
	const struct { const char* What; INT HostsId; INT JoinersId; } Cases[] = {
		{"on the host", 1, 0},
		{"on the joiner", 0, 1},
	};
	INT Round = 0;
	for (const auto& C : Cases)
	{
		FTestViewportClient Screen(Engine, 1, 2);
		FActorInputSelector* Players = Screen.Viewport->LocalPlayers;
		UTravelNetPlayer* Hosts = static_cast<UTravelNetPlayer*>(UObject::ConstructObject(UTravelNetPlayer::StaticClass(), GTransientPackage));
		UTravelNetPlayer* Joiners = static_cast<UTravelNetPlayer*>(UObject::ConstructObject(UTravelNetPlayer::StaticClass(), GTransientPackage));
		Engine->CoopSession = Engine->NetworkSession = 1;
		const FString Name = FString::Printf(TEXT("NetInputMap%i"), Round++);
		ASSERT_NE(nullptr, LoadFirst(*Name)) << C.What;
		GLocalNetPlayers[0] = {Hosts, C.HostsId, 1};
		GLocalNetPlayers[1] = {Joiners, C.JoinersId, 2};
		ASSERT_NE(nullptr, TravelOn(*Name)) << C.What;
		UTravelNetPlayer* Own = C.HostsId ? Hosts : Joiners;
		UTravelNetPlayer* Partners = C.HostsId ? Joiners : Hosts;
		UTravelNetInput* Entry0 = Cast<UTravelNetInput>(Players->GetInput(0));
		UTravelNetInput* Entry1 = Cast<UTravelNetInput>(Players->GetInput(1));
		ASSERT_TRUE(Entry0 && Entry1) << C.What;
		EXPECT_EQ(Partners, Entry0->NetPlayer) << C.What;
		EXPECT_EQ(Own, Entry1->NetPlayer) << C.What;
		EXPECT_EQ(0, Partners->PlayerIndex) << C.What;
		EXPECT_EQ(1, Own->PlayerIndex) << C.What;
		EXPECT_EQ(2, Players->GetEntryId(C.HostsId ? 0 : 1)) << C.What << ": the joiner's player's entry";
		GLocalNetPlayers[0] = GLocalNetPlayers[1] = FLocalNetPlayer();
	}
	appSetNetworkBridge(nullptr);
	GConfig->SetString(TEXT("Engine.Engine"), TEXT("Input"), TEXT(""));
}

namespace
{
	// A bridge whose network is up, counting what a save and a load ask of its session.
	class FUpNetworkBridge : public FEngineNetworkBridge
	{
	public:
		UBOOL IsNetworkInitialized() override { return 1; }
		void ResetStepWait() override { ++StepWaitResets; }
		void DropSyncReferences() override { ++SyncDrops; }
		INT StepWaitResets = 0;
		INT SyncDrops = 0;
	};
}

TEST_F(LoadMapPlayersTest, AGameLoadInALockStepGameStartsTheLocalPlayersAgainTogether)
{
	UTravelResetInput::StaticClass();
	GConfig->SetString(TEXT("Engine.Engine"), TEXT("Input"), TEXT("EngineTest.TravelResetInput"));
	FUpNetworkBridge Bridge;
	appSetNetworkBridge(&Bridge);
	const struct { const char* What; UBOOL Sync; } Cases[] = {
		{"in a lock-step game", 1},
		{"alone", 0},
	};
	INT Round = 0;
	for (const auto& C : Cases)
	{
		FTestViewportClient Screen(Engine, 1, 1);
		FLoadedLevel* Loaded = LoadNewMap(*FString::Printf(TEXT("LockStepLoad%i"), Round++));
		ASSERT_NE(nullptr, Loaded) << C.What;
		ULevel* Level = Loaded->GetLevel();
		APlayerController* Local = Cast<APlayerController>(Level->SpawnActor(APlayerController::StaticClass(), FName(NAME_None), FVector(0, 0, 0), FRotator(0, 0, 0)));
		ASSERT_NE(nullptr, Local) << C.What;
		Local->Player = Screen.Viewport;
		Screen.Viewport->Actor = Local;
		Screen.Viewport->LocalPlayers->SetController(0, Local);
		UTravelResetInput* Input = Cast<UTravelResetInput>(Screen.Viewport->LocalPlayers->GetInput(0));
		ASSERT_NE(nullptr, Input) << C.What;
		GFrameCounter = 500;
		const FString Save = FString(Wide(Env.Dir / "LockStep.sav").c_str());
		Bridge.StepWaitResets = Bridge.SyncDrops = 0;
		ASSERT_TRUE(Engine->SaveGame(*Save)) << C.What;
		EXPECT_EQ(1, Bridge.StepWaitResets) << C.What << ": a save";
		GFrameCounter = 9;
		Input->Resets.clear();
		Engine->CoopSession = Engine->NetworkSession = C.Sync;
		ASSERT_TRUE(Engine->LoadGame(*Save)) << C.What;
		Engine->CoopSession = Engine->NetworkSession = 0;
		EXPECT_EQ(2, Bridge.StepWaitResets) << C.What << ": a save and a load";
		EXPECT_EQ(C.Sync ? 1 : 0, Bridge.SyncDrops) << C.What;

		APlayerController* Restored = Cast<APlayerController>(Screen.Viewport->LocalPlayers->GetController(0));
		ASSERT_NE(nullptr, Restored) << C.What;
		EXPECT_EQ(500u, GFrameCounter) << C.What;
		EXPECT_EQ(C.Sync ? 530u : 0u, Restored->StartFrame) << C.What;
		EXPECT_EQ(C.Sync ? std::vector<UBOOL>{1} : std::vector<UBOOL>{}, Input->Resets) << C.What << ": the devices are kept";
	}
	appSetNetworkBridge(nullptr);
	GConfig->SetString(TEXT("Engine.Engine"), TEXT("Input"), TEXT(""));
}
