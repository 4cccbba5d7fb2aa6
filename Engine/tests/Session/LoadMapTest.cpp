// Map loading on the real level: the actor order with its three boundaries,
// play begun in separate passes, the mission options, and a small map saved
// with the package saver and loaded back through the engine's map load.
#include "engine/Session/GameEngine.h"
#include "engine/Session/LevelActorOrder.h"
#include "engine/Session/LevelBeginPlay.h"
#include "core/System/IniSeeding.h"
#include "engine/Session/LoadedLevel.h"
#include "engine/Session/EngineEvents.h"
#include "engine/Session/EngineServices.h"

#include "engine/Level/Brush.h"
#include "engine/Level/Info.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/Light.h"
#include "engine/Level/NavigationPoint.h"

#include "core/Object/UnObjectTable.h"
#include "core/Package/UnLinker.h"
#include "../EngineTestSupport.h"
#include "../Level/ActorTestFixtures.h"
#include "TestMapFixture.h"

#include <gtest/gtest.h>

#include <map>

using enginetest::Narrow;
using enginetest::Wide;
using namespace maptest;

// Covers the grouping, the three boundaries and the pairs that must stay in order. Eleven actors
// are expected from a list of twelve slots, because the sort drops the null entry added at the
// end.
TEST_F(LoadMapTest, ActorsSortIntoGroupsWithOwnersAndControllersFirst)
{
	FTestMap Map(TEXT("SortMap"));
	ATestEventActor* Late = Map.Add<ATestEventActor>();          // owned by Owner, listed before it
	APathNode* Path = Map.Add<APathNode>(StaticBit);               // static placement kind
	ATestEventActor* StaticProp = Map.Add<ATestEventActor>(StaticBit);
	ALight* DynLight = Map.Add<ALight>(AF1_IsLight);
	ALight* StaticLight = Map.Add<ALight>(StaticBit | AF1_IsLight);
	ATestEventPawn* Pawn = Map.Add<ATestEventPawn>();
	ATestEventActor* Owner = Map.Add<ATestEventActor>();
	ATestEventController* Controller = Map.Add<ATestEventController>();
	AInfo* InfoActor = Map.Add<AInfo>(StaticBit);
	Map.Level->Actors.AddItem(nullptr);
	Late->Owner = Owner;
	Owner->Owner = StaticProp; // a static owner ends the chain
	// The pawn is listed before its controller, yet the controller must come out ahead of it, just
	// as Owner must come out ahead of Late.
	Pawn->ActorFlags2 |= AF2_IsPawn;
	Pawn->Controller = Controller;

	const FLevelActorBoundaries B = appSortLevelActors(Map.Level, 1);
	// Static actors fill slots 0 to 5, with the static light last among them. The dynamic part
	// opens with the dynamic light, although Late was listed before it; Late then brings Owner in
	// front of itself, and Pawn brings Controller.
	const std::vector<AActor*> Expected = {Map.Info, Map.Level->Actors(1), Path, InfoActor, StaticProp, StaticLight,
		DynLight, Owner, Late, Controller, Pawn};
	ASSERT_EQ(Expected.size(), static_cast<size_t>(Map.Level->Actors.Num()));
	for (size_t i = 0; i < Expected.size(); ++i) EXPECT_EQ(Expected[i], Map.Level->Actors(static_cast<INT>(i))) << i;
	// Each end is one past its group: the static placement kinds hold slots 0 to 3, the other
	// static actor slot 4, and the static light slot 5, so dynamic actors begin at 6.
	EXPECT_EQ(4, B.StaticKindsEnd);
	EXPECT_EQ(5, B.StaticOthersEnd);
	EXPECT_EQ(6, B.FirstDynamicActor);
	EXPECT_EQ(6, Map.Level->FirstDynamicActor);

	// After a load the dynamic part keeps its order.
	AActor* Seventh = Map.Level->Actors(7);
	// Owner in slot 7 and Pawn in slot 10 change places, which puts Pawn ahead of its controller
	// and Late ahead of its owner. A full sort would undo that, so finding both where they were
	// put shows that the dynamic part was left alone.
	Map.Level->Actors(7) = Map.Level->Actors(10);
	Map.Level->Actors(10) = Seventh;
	appSortLevelActors(Map.Level, ACTORSORT_KeepDynamicOrder);
	EXPECT_EQ(Pawn, Map.Level->Actors(7));
	EXPECT_EQ(Owner, Map.Level->Actors(10));
}

// A pass runs over all the actors before the next one starts, so B has its PreBeginPlay before A
// has its BeginPlay. Doomed marks itself destroyed during the first pass and is left out of the
// other three.
TEST_F(LoadMapTest, PlayBeginsInSeparatePassesAndSkipsTheDestroyed)
{
	FTestMap Map(TEXT("PassMap"));
	ATestEventActor* A = Map.Add<ATestEventActor>();
	ATestEventActor* B = Map.Add<ATestEventActor>();
	ATestEventActor* Doomed = Map.Add<ATestEventActor>();
	Doomed->Script = [](ATestEventActor* Self, const std::string& Event, AActor*) {
		if (Event == "PreBeginPlay") Self->ActorFlags1 |= AF1_PendingDestroy;
	};
	// A time other than zero, so that the zero read after play has begun proves a reset.
	Map.Level->TimeSeconds = 40.0;
	ASSERT_TRUE(appBeginLevelPlay(Map.Level));

	std::vector<std::pair<std::string, AActor*>> Got;
	// Other actors of the map may record events too; only the three under test are compared.
	for (const FRecordedEvent& E : RecordedEvents())
		if (E.Receiver == A || E.Receiver == B || E.Receiver == Doomed) Got.emplace_back(E.Name, E.Receiver);
	const std::vector<std::pair<std::string, AActor*>> Want = {
		{"PreBeginPlay", A}, {"PreBeginPlay", B}, {"PreBeginPlay", Doomed},
		{"BeginPlay", A}, {"BeginPlay", B},
		{"PostBeginPlay", A}, {"PostBeginPlay", B},
		{"SetInitialState", A}, {"SetInitialState", B},
	};
	EXPECT_EQ(Want, Got);
	EXPECT_TRUE(Map.Info->HasBegunPlay());
	EXPECT_EQ(0.0, Map.Level->TimeSeconds);
	EXPECT_NE(nullptr, A->GetStateFrame());

	// A level restored from a save takes its time back and begins nothing.
	RecordedEvents().clear();
	// Play has already begun on this level through the first call, which is the state a restored
	// level is in. The value 12.5 is exact in a float, so it can be compared with the double
	// without a tolerance.
	Map.Info->LevelTime = 12.5f;
	EXPECT_FALSE(appBeginLevelPlay(Map.Level));
	EXPECT_EQ(12.5, Map.Level->TimeSeconds);
	EXPECT_TRUE(RecordedEvents().empty());
}

// An option that is empty, not a number or out of range leaves its setting as it was. Mode 0 and
// mode 4 are both refused, as are difficulties -1 and 4, while friendly fire looks only at bit 0,
// so 3 turns it on and 2 does not.
TEST(MissionOptions, OnlyValuesInRangeReplaceTheMissionSettings)
{
	const struct { const char16_t* Mode; const char16_t* Diff; const char16_t* FFire; int WantMode, WantDiff; bool WantFire; } Cases[] = {
		{u"2", u"3", u"1", 2, 3, true},
		{u"0", u"4", u"", 1, 1, false},
		{u"4", u"-1", u"2", 1, 1, false}, // FFIRE=2 has bit 0 clear
		{u"", u"", u"3", 1, 1, true},
		{u"x", u"2", u"0", 1, 2, false},
	};
	for (const auto& C : Cases)
	{
		// Fresh settings for each case: the 1 expected after a refused value is the default, not
		// something left by the case before.
		FMissionSettings S;
		appReadMissionOptions(reinterpret_cast<const TCHAR*>(C.Mode), reinterpret_cast<const TCHAR*>(C.Diff), reinterpret_cast<const TCHAR*>(C.FFire), S);
		EXPECT_EQ(C.WantMode, S.Mode) << Narrow(reinterpret_cast<const TCHAR*>(C.Mode));
		EXPECT_EQ(C.WantDiff, S.Difficulty) << Narrow(reinterpret_cast<const TCHAR*>(C.Diff));
		EXPECT_EQ(C.WantFire, S.FriendlyFire != 0) << Narrow(reinterpret_cast<const TCHAR*>(C.FFire));
	}
}

// A refused name comes back as empty text, so the length alone tells whether it was allowed. The
// last two cases fail on form: one has no class after the package, the other has a space in the
// class name.
TEST(GameRulesClass, OnlyLoadedCodePackagesOtherThanTheMapMayNameTheGame)
{
	enginetest::StartObjectSystem();
	// Native classes register on first use: asking for one puts the "Engine" package in memory.
	ASSERT_NE(AGameInfo::StaticClass(), nullptr);
	const struct { const char* Text; bool Allowed; } Cases[] = {
		{"Engine.GameInfo", true},
		{"LoadMapGame.GameInfo", false},       // the map's own package
		{"NoSuchPackage.Game", false},         // would open a file found on the search paths
		{"..\\Evil.Game", false},
		{"Engine", false},
		{"Engine.Game Info", false},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(C.Allowed, UGameEngine::MissionGameClassText(Wide(C.Text).c_str(), TEXT("LoadMapGame")).Len() > 0) << C.Text;
}

TEST_F(LoadMapRoundTrip, AStoredMapLoadsWithGameRulesBegunPlayAndStarts)
{
	const std::string File = WriteMap(TEXT("LoadMapA"));
	FURL URL;
	URL.Map = Wide(File).c_str();
	URL.AddOption(TEXT("MISSIONMODE=3"));
	// Out of range on purpose: the difficulty must stay at its default of 1 while the valid mode 3
	// is taken.
	URL.AddOption(TEXT("MISSIONDIFF=7"));
	FString Error;
	FEngineLevel* Got = Engine->LoadMap(URL, Error);
	ASSERT_NE(nullptr, Got) << Narrow(Error);
	EXPECT_EQ(Got, Engine->GLevel);
	FLoadedLevel* Loaded = static_cast<FLoadedLevel*>(Got);
	ULevel* Level = Loaded->GetLevel();
	ASSERT_NE(nullptr, Level);
	EXPECT_EQ(Engine, Level->Engine);
	EXPECT_EQ(Narrow(URL.Map), Narrow(Got->GetMapName()));

	ALevelInfo* Info = Level->GetLevelInfo();
	ASSERT_NE(nullptr, Info);
	EXPECT_TRUE(Info->HasBegunPlay());
	ASSERT_NE(nullptr, Info->Game);
	EXPECT_EQ(Info->Game, Got->GetGameRules());
	EXPECT_EQ(3, Got->GetLevelInfo().MissionMode);
	EXPECT_EQ(1, Got->GetLevelInfo().MissionDifficulty);
	ASSERT_EQ(1, Loaded->PlayerStarts.Num());
	EXPECT_EQ(Loaded->PlayerStarts(0), Loaded->GetActorInfo()->PlayerStartList);
	EXPECT_EQ(URL.ToString(), Engine->LastURL.ToString());

	// Each loaded event actor had its passes in order; the game rules actor sits in the dynamic part.
	std::map<AActor*, std::vector<std::string>> PerActor;
	// Passes interleave the events of different actors, so they are split by receiver before the
	// order within each actor is checked.
	for (const FRecordedEvent& E : RecordedEvents()) PerActor[E.Receiver].push_back(E.Name);
	INT EventActors = 0;
	for (INT i = 0; i < Level->Actors.Num(); ++i)
		if (Level->Actors(i)->IsA(ATestEventActor::StaticClass()))
		{
			++EventActors;
			const std::vector<std::string> Want = {"PreBeginPlay", "BeginPlay", "PostBeginPlay", "SetInitialState"};
			EXPECT_EQ(Want, PerActor[Level->Actors(i)]);
		}
	// The count keeps the loop honest: had no event actor been loaded, none of its comparisons
	// would have run.
	EXPECT_EQ(3, EventActors);
	EXPECT_GE(Level->FindActorIndex(Info->Game), Level->FirstDynamicActor);
}

// The session's end and the host mark are separate results. On the co-op map with one start the
// session is ended, yet the game rules still carry the host mark; on the one-player map both are
// off.
TEST_F(LoadMapRoundTrip, TheCooperativeHostRuleAndTheLevelInformationOfALoad)
{
	// A co-operative session lasts only on a co-operative map, and as host only with two starts (the map has one).
	const struct { const char* What; DWORD MapFlags; UBOOL Coop; INT Role; UBOOL CoopAfter; UBOOL HostBit; } Cases[] = {
		{"host on a co-op map of one start", LIMAP_CoopMap, 1, SESSION_Host, 0, 1},
		{"host on a one-player map", 0, 1, SESSION_Host, 0, 0},
		{"guest on a co-op map", LIMAP_CoopMap, 1, 0, 1, 0},
		{"no session", LIMAP_CoopMap, 0, SESSION_Host, 0, 0},
	};
	// Every map of a co-operative session starts with nothing synchronised from the one before.
	struct FSyncBridge : FEngineNetworkBridge
	{
		void ClearSyncGlobals() override { ++Clears; }
		INT Clears = 0;
	} Bridge;
	// The engine is handed a pointer to a local object, so it must be cleared before this function
	// returns.
	appSetNetworkBridge(&Bridge);
	INT Round = 0;
	for (const auto& C : Cases)
	{
		Engine->CoopSession = C.Coop;
		Engine->NetworkSession = 0;
		Engine->SessionRole = C.Role;
		Bridge.Clears = 0;
		FURL URL;
		URL.Map = Wide(WriteMap(*FString::Printf(TEXT("LoadMapCoop%i"), Round++), C.MapFlags)).c_str();
		URL.AddOption(TEXT("FFIRE=3"));
		FString Error;
		FLoadedLevel* Loaded = static_cast<FLoadedLevel*>(Engine->LoadMap(URL, Error));
		ASSERT_NE(nullptr, Loaded) << C.What;
		ALevelInfo* Info = Loaded->GetActorInfo();
		ASSERT_TRUE(Info && Info->Game) << C.What;
		EXPECT_EQ(C.CoopAfter, Engine->CoopSession) << C.What;
		EXPECT_EQ(C.HostBit, Info->Game->HostsGame()) << C.What;
		EXPECT_EQ(C.MapFlags, Loaded->GetLevelInfo().MapFlags) << C.What;
		EXPECT_TRUE(Info->HasFriendlyFire()) << C.What;
		EXPECT_EQ("829", Narrow(Info->EngineVersion)) << C.What;
		EXPECT_EQ("600", Narrow(Info->MinNetVersion)) << C.What;
		EXPECT_FALSE(Info->ComputerName.IsEmpty()) << C.What;
		// The clearing follows the session as it stood when the load began: the two host cases
		// lose their session during the load and are still counted once.
		EXPECT_EQ(C.Coop ? 1 : 0, Bridge.Clears) << C.What;
	}
	appSetNetworkBridge(nullptr);
	Engine->CoopSession = Engine->NetworkSession = 0;
	Engine->SessionRole = 0;
}

TEST_F(LoadMapRoundTrip, ThePlayersOptionsButNoClassesAreKeptInTheUserIni)
{
	// Stored beforehand so that a Class taken from the URL would show up as Other.Pawn in place of
	// this value.
	GConfig->SetString(TEXT("DefaultPlayer"), TEXT("Class"), TEXT("Engine.Pawn"), appGetUserIniName());
	FURL URL;
	URL.Map = Wide(WriteMap(TEXT("LoadMapOptions"))).c_str();
	for (const TCHAR* Option : {TEXT("Name=Zed"), TEXT("Team=2"), TEXT("Voice=Low"), TEXT("Class=Other.Pawn"), TEXT("OverrideClass=Other.Thing")})
		URL.AddOption(Option);
	FString Error;
	ASSERT_NE(nullptr, Engine->LoadMap(URL, Error)) << Narrow(Error);
	const struct { const TCHAR* Key; const char* Want; } Cases[] = {
		{TEXT("Name"), "Zed"}, {TEXT("Team"), "2"}, {TEXT("Voice"), "Low"},
		{TEXT("Class"), "Engine.Pawn"}, // as it was
		{TEXT("OverrideClass"), "<none>"},
	};
	for (const auto& C : Cases)
	{
		FString Value;
		// The marker separates a key that was never written from one written with an empty value.
		const std::string Got = GConfig->GetFString(TEXT("DefaultPlayer"), C.Key, Value, appGetUserIniName()) ? Narrow(Value) : "<none>";
		EXPECT_EQ(C.Want, Got) << Narrow(C.Key);
	}
}

// Without this option the level is named after the URL it was asked for; with it the name comes
// from the URL saved inside the map, so the file name given here does not appear.
TEST_F(LoadMapRoundTrip, ALoadWithTheLoadOptionKeepsTheStoredURL)
{
	const std::string File = WriteMap(TEXT("LoadMapB"));
	FURL URL;
	URL.Map = Wide(File).c_str();
	URL.AddOption(TEXT("load"));
	FString Error;
	FEngineLevel* Got = Engine->LoadMap(URL, Error);
	ASSERT_NE(nullptr, Got);
	EXPECT_EQ("Stored.gh3", Narrow(Got->GetMapName()));
}

TEST_F(LoadMapRoundTrip, AMissingMapGivesNoLevelAndAnEmptyError)
{
	FURL URL;
	URL.Map = Wide(Env.Dir / "Nowhere.gh3").c_str();
	// Filled in advance, so that an empty text afterwards shows the load cleared it.
	FString Error(TEXT("stale"));
	EXPECT_EQ(nullptr, Engine->LoadMap(URL, Error));
	EXPECT_TRUE(Error.IsEmpty());
	EXPECT_EQ(nullptr, Engine->GLevel);
}

// The name is what follows the last slash, backslash or drive colon, without extension or URL
// options, and then the slot. In the last case the options hold a dot of their own: cutting at the
// last dot alone would leave "Lvl_D.gh3?Game=X".
TEST(NumberedSave, TheMapsFolderAndExtensionAreDropped)
{
	const struct { const char* Map; int Slot; const char* Want; } Cases[] = {
		{"..\\Maps\\Lvl_A.vtm", 3, "Lvl_A_3.sav"},
		{"Maps/Lvl_B.gh3", 0, "Lvl_B_0.sav"},
		{"Lvl_C", 255, "Lvl_C_255.sav"},
		{"C:Lvl_D.gh3?Game=X.Y", 1, "Lvl_D_1.sav"},
	};
	for (const auto& C : Cases)
		EXPECT_EQ(C.Want, Narrow(UGameEngine::NumberedSaveName(Wide(C.Map).c_str(), C.Slot))) << C.Map;
}

// The network flag picks the ini section and the session sets Multi. The player index does not
// affect the section: player 2 of the second case is still read from DefaultPlayer.
TEST_F(LoadMapRoundTrip, TheLoginURLCarriesThePlayerSectionPlayerIdAndMulti)
{
	GConfig->SetString(TEXT("DefaultPlayer"), TEXT("Name"), TEXT("Ann"), appGetUserIniName());
	// A stored id that differs from every index used below, so a login that kept it would be
	// noticed.
	GConfig->SetString(TEXT("DefaultPlayer"), TEXT("PlayerID"), TEXT("9"), appGetUserIniName());
	GConfig->SetString(TEXT("NetPlayer"), TEXT("Name"), TEXT("Remote"), appGetUserIniName());
	const struct { bool Network; bool Coop; int Index; const char* Name; const char* Multi; } Cases[] = {
		{false, false, 1, "Ann", "Multi=False"},
		{false, true, 2, "Ann", "Multi=True"},
		{true, true, 2, "Remote", "Multi=True"},
	};
	for (const auto& C : Cases)
	{
		Engine->CoopSession = C.Coop;
		const FURL Login = Engine->LoginURLFor(C.Network, C.Index);
		EXPECT_EQ(C.Name, Narrow(Login.FindOptionValue(TEXT("Name="), TEXT("")))) << C.Name;
		EXPECT_EQ(std::to_string(C.Index), Narrow(Login.FindOptionValue(TEXT("PlayerID="), TEXT("")))) << C.Name;
		EXPECT_TRUE(Login.HasOption(Wide(C.Multi).c_str())) << C.Name;
		INT Ids = 0;
		// A lookup by key yields one value even if the option is there twice, so the entries are
		// counted. The search from position 0 matches only at the start of an option, and each
		// match adds one.
		for (INT i = 0; i < Login.Op.Num(); ++i) Ids += Narrow(Login.Op(i)).rfind("PlayerID=", 0) == 0;
		EXPECT_EQ(1, Ids) << C.Name;
	}
	Engine->CoopSession = 0;
}
