// What the level information hands on: the AI events of its timed actions,
// the enemy an action assigns, the replanning of a pawn's AI controllers and
// the statistics of every player.
#include "GameplayTestSupport.h"

#include "ai/Controller/EAIController.h"
#include "engine/Anim/MeshAnimation.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/ZoneInfo.h"
#include "gameplay/Rules/EHollywoodManager.h"
#include "gameplay/Rules/EMissionManager.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Rules/LevelMapLink.h"
#include "game/Rules/TesseraLevelGameplay.h"

#include <map>
#include <set>
#include <vector>

namespace
{
	// One recorded SendAIEvent call. Location is held by value, so it can be compared after the
	// call has returned; the pointers are borrowed from the room.
	struct FSentEvent { APawn* To; BYTE Code; AActor* Subject; FVector Location; };

	// Takes the place of the game's hooks: each override records its arguments or answers from the
	// tables below instead of acting, so a test sees exactly what the level information passed on.
	// Nothing is cleared between calls; a test that loops over cases has to clear the lists
	// itself.
	class FRecordingLevelGameplay : public FTesseraLevelGameplay
	{
	public:
		std::vector<FSentEvent> Events;
		std::vector<std::pair<APawn*, AActor*>> Enemies;
		std::vector<AController*> Flagged;
		std::vector<std::pair<APlayerController*, BYTE>> Stats;
		void SendAIEvent(ATesseraLevelInfo*, APawn* Pawn, BYTE Code, AActor* Subject, const FVector& Location) override
		{
			Events.push_back({Pawn, Code, Subject, Location});
		}
		void MakeEnemy(APawn* Pawn, AActor* Target) override { Enemies.push_back({Pawn, Target}); }
		void FlagAIController(AController* C, APawn*) override { Flagged.push_back(C); }
		void AddStatistic(APlayerController* P, BYTE Kind, UObject*) override { Stats.push_back({P, Kind}); }
		// Doors: their linked objects, which of them are open, and each object's flag.
		std::map<AActor*, AActor*> Links;
		// A door that is not in this set counts as closed, so an empty set means every door is
		// closed.
		std::set<AActor*> Open;
		std::map<AActor*, UBOOL> Flag;
		// The count comes first because operator[] would add a null entry for a door that was
		// merely asked about.
		AActor* DoorLinkedObject(AActor* Door) override { return Links.count(Door) ? Links[Door] : nullptr; }
		UBOOL IsDoorClosed(AActor* Door) override { return !Open.count(Door); }
		// Only the last value for each object is kept, so a test reads the outcome of the latest
		// UpdateDoorLinks.
		void SetDoorLinkFlag(AActor* Object, UBOOL bOn) override { Flag[Object] = bOn; }
		// Records are pointed to, not copied: a change made after the call shows through the
		// pointer, which is good only while the record stays where it is.
		std::vector<FHackRecord*> Hacks;
		// Answering Extra + 1 tells a passed-on answer from an echoed argument and from the 0 of a
		// refused hack: 6 comes back as 7.
		INT StartHacking(APlayerController*, UObject*, FHackRecord& Record, INT Extra) override
		{
			Hacks.push_back(&Record);
			return Extra + 1;
		}
	};
}

class TesseraLevelNotices : public gameplaytest::GameplayRoomTest
{
protected:
	// The installed gameplay is one pointer for the whole program, so it is read before the
	// recorder replaces it.
	void SetUp() override
	{
		gameplaytest::GameplayRoomTest::SetUp();
		Saved = &appTesseraLevelGameplay();
		appInstallTesseraLevelGameplay(&Recorder);
	}
	// The saved gameplay goes back before the room is torn down. Recorder is a member of the
	// fixture, and the global pointer would outlive it otherwise.
	void TearDown() override
	{
		appInstallTesseraLevelGameplay(Saved);
		gameplaytest::GameplayRoomTest::TearDown();
	}
	// Builds a pawn and its AI controller at one place and links them in both directions, since
	// the level can come to the pair from either side.
	APawn* Npc(const FVector& At)
	{
		APawn* P = static_cast<APawn*>(Place(APawn::StaticClass(), At));
		AController* C = static_cast<AController*>(Place(AEAIController::StaticClass(), At));
		C->Pawn = P;
		P->Controller = C;
		return P;
	}
	// Appends one action for a later Tick to take. Fields not set here keep what FTimedLevelAction
	// gives them. The pawn list may be empty or hold nulls, and the tests use both.
	void Queue(BYTE Kind, AActor* Target, std::initializer_list<APawn*> Pawns)
	{
		FTimedLevelAction A;
		A.Kind = Kind;
		A.Target = Target;
		for (APawn* P : Pawns) A.Pawns.AddItem(P);
		Patterns->TimedActions.AddItem(A);
	}
	FRecordingLevelGameplay Recorder;
	FTesseraLevelGameplay* Saved = nullptr;
};

// Each row queues one action and runs one tick, which must use it up before the next row. All rows
// share one level information, so what it holds from one row reaches the next.
TEST_F(TesseraLevelNotices, TimedActionsSendTheirAIEventToEveryPawnAboutThePlayerOrTheTarget)
{
	APlayerController* Player = Cast<APlayerController>(Place(gametest::ScriptClass(TEXT("GHPlayerController")), FVector(0, 0, 0)));
	APawn* Hero = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0, 0, 0)));
	Player->Pawn = Hero;
	APawn* A = Npc(FVector(100, 0, 0));
	APawn* B = Npc(FVector(200, 0, 0));
	AGameplayTestObject* Lamp = Object(FVector(5, 6, 7));
	struct FCase { BYTE Kind; BYTE Code; AActor* Subject; };
	// The order of the rows matters. Kind 9 sends 0x72 about the lamp, and the three rows after it
	// expect that same event again; moved to the front, they would have another event to repeat.
	const FCase Cases[] = {
		{2, 0x48, Hero}, {3, 0x5A, Hero}, {4, 0x65, Hero}, {5, 0x39, Hero}, {6, 0x59, Hero},
		{7, 0x4E, Lamp}, {9, 0x72, Lamp},
		// The held event goes again for kind 10, unknown kinds, and damage to what takes none.
		{10, 0x72, Lamp}, {40, 0x72, Lamp}, {TLA_Damage, 0x72, Lamp},
	};
	for (const FCase& C : Cases)
	{
		Recorder.Events.clear();
		// The null between the two pawns must be passed over without ending the walk: two events
		// are expected, to A and then to B.
		Queue(C.Kind, Lamp, {A, nullptr, B});
		Patterns->Tick(0.1f, 0);
		// An ASSERT, because the next lines index the first two events.
		ASSERT_EQ(Recorder.Events.size(), 2u) << static_cast<INT>(C.Kind);
		EXPECT_EQ(Recorder.Events[0].To, A);
		EXPECT_EQ(Recorder.Events[1].To, B);
		for (const FSentEvent& E : Recorder.Events)
		{
			EXPECT_EQ(E.Code, C.Code) << static_cast<INT>(C.Kind);
			EXPECT_EQ(E.Subject, C.Subject) << static_cast<INT>(C.Kind);
			// The place sent is the target's even when the subject is the player: the hero stands
			// at (0, 0, 0), yet the event says (5, 6, 7).
			EXPECT_EQ(E.Location, FVector(5, 6, 7)) << static_cast<INT>(C.Kind);
		}
	}
}

TEST_F(TesseraLevelNotices, AnEnemyGoesToTheFirstPawnOfTheActionAndNowhereWithoutOne)
{
	APawn* A = Npc(FVector(100, 0, 0));
	APawn* B = Npc(FVector(200, 0, 0));
	AGameplayTestObject* Intruder = Object();
	// The action without pawns is queued first, to show that it neither assigns an enemy nor
	// blocks the one behind it.
	Queue(TLA_MakeEnemy, Intruder, {});
	Queue(TLA_MakeEnemy, Intruder, {A, B});
	Patterns->Tick(0.1f, 0);
	// One tick takes one action. After the first tick the empty action is gone and the one with A
	// and B still waits, so no enemy has been assigned yet.
	EXPECT_TRUE(Recorder.Enemies.empty());
	EXPECT_EQ(Patterns->TimedActions.Num(), 1) << "the empty action still left the queue";
	Patterns->Tick(0.1f, 0);
	ASSERT_EQ(Recorder.Enemies.size(), 1u);
	// Of the two pawns A and B, the first alone is given the enemy; the size of 1 above rules out
	// a second call for B.
	EXPECT_EQ(Recorder.Enemies[0].first, A);
	EXPECT_EQ(Recorder.Enemies[0].second, Intruder);
}

TEST_F(TesseraLevelNotices, OnlyTheAIControllersOfThePawnReplanAndEveryPlayerCountsTheStatistic)
{
	APawn* A = Npc(FVector(100, 0, 0));
	// A second pawn with an AI controller of its own, which must not be flagged when the level is
	// asked about A.
	Npc(FVector(200, 0, 0));
	APlayerController* P1 = Cast<APlayerController>(Place(gametest::ScriptClass(TEXT("GHPlayerController")), FVector(0, 0, 0)));
	APlayerController* P2 = Cast<APlayerController>(Place(gametest::ScriptClass(TEXT("GHPlayerController")), FVector(0, 0, 0)));
	// Now two controllers hold A, its AI controller and this player. Pointing at the pawn is
	// therefore not enough to be flagged; the controller must be an AI one as well.
	P1->Pawn = A;
	Patterns->FlagControllersOfPawn(A);
	ASSERT_EQ(Recorder.Flagged.size(), 1u);
	EXPECT_EQ(Recorder.Flagged[0], A->Controller);
	Patterns->AddStatisticForAllPlayers(4, nullptr);
	ASSERT_EQ(Recorder.Stats.size(), 2u);
	// The players are told in the order they were placed, and the kind 4 arrives unchanged.
	EXPECT_EQ(Recorder.Stats[0].first, P1);
	EXPECT_EQ(Recorder.Stats[1].first, P2);
	EXPECT_EQ(Recorder.Stats[1].second, 4);
}

// Adds nothing to the room. Unlike the fixture above it installs no recorder, so these tests run
// with the level gameplay that is already in place.
class TesseraLevelBeginPlay : public gameplaytest::GameplayRoomTest
{
};

TEST_F(TesseraLevelBeginPlay, AnimationSetsFollowTheInteractionsTheMapHoldsAndAMissingSetStaysAsNone)
{
	struct FCase { const char* What; const TCHAR* Name; DWORD Flags3; UBOOL bCoop; INT Sets; };
	// The slash row differs from the first one only in the actor's name, the fence row also sets a
	// bit in ActorFlags3. In the last row both the map and the object ask for the rappel set, and
	// one entry is still the answer.
	const FCase Cases[] = {
		{"nothing special", TEXT("Crate"), 0, 0, 0},
		{"a slash interaction", TEXT("ESBSlashInteraction7"), 0, 0, 1},
		{"a fence", TEXT("Fence"), 0x10000000, 0, 1},
		{"a co-operative map rappels", TEXT("Crate"), 0, 1, 1},
		{"a rappel object on a co-operative map counts once", TEXT("ERappellingObject0"), 0, 1, 1},
	};
	for (const FCase& C : Cases)
	{
		// The actor is constructed and added to the list by hand, so it gets exactly the name that
		// the row asks for.
		AActor* A = static_cast<AActor*>(UObject::ConstructObject(AActor::StaticClass(), GTransientPackage, FName(C.Name)));
		A->ActorFlags3 |= C.Flags3;
		Level->Actors.AddItem(A);
		Patterns->MapFlags = C.bCoop ? static_cast<DWORD>(LIMAP_CoopMap) : 0;
		// The list must be built afresh on each call: four rows in a row expect 1, where adding to
		// the old list would give 1, 2, 3, 4.
		Patterns->ChooseAnimationSets();
		EXPECT_EQ(Patterns->AnimationSets.Num(), C.Sets) << C.What;
		// A set that cannot be found keeps its place as a null entry, so the count still tells how
		// many were chosen. Code that walks AnimationSets has to expect nulls.
		for (UMeshAnimation* Set : Patterns->AnimationSets) EXPECT_EQ(Set, nullptr) << "no character package here";
		// Taken out again so that the next row sees its own actor and not this one.
		Level->Actors.RemoveItem(A);
	}
}

TEST_F(TesseraLevelBeginPlay, BeginPlayMakesTheViewScoringManagerOfTheLevelOnce)
{
	// Cleared first, so that the manager found below must come from this PostBeginPlay.
	Patterns->HollywoodManager = nullptr;
	Patterns->PostBeginPlay();
	UEHollywoodManager* M = Cast<UEHollywoodManager>(Patterns->HollywoodManager);
	ASSERT_NE(M, nullptr);
	EXPECT_EQ(M->Level, Patterns);
	// A second call must keep the manager that is there; a new one would drop whatever the first
	// had gathered.
	Patterns->PostBeginPlay();
	EXPECT_EQ(Patterns->HollywoodManager, M);
	UObject* Global = Patterns->CreateGlobalMissionManager();
	ASSERT_NE(Cast<UEGlobalMissionManager>(Global), nullptr);
	EXPECT_EQ(Patterns->GlobalMissionManager, Global);
	EXPECT_EQ(Global->GetOuter(), Patterns->GetOuter()) << "made in the level's package";
}

TEST_F(TesseraLevelNotices, ALinkedObjectIsUsableExactlyWhileItsDoorIsClosedAndNobodyIsInControlModeTwo)
{
	AActor* DoorA = Place(AActor::StaticClass(), FVector(0, 0, 0));
	AActor* DoorB = Place(AActor::StaticClass(), FVector(0, 0, 0));
	AActor* DoorC = Place(AActor::StaticClass(), FVector(0, 0, 0));
	// An actor without a link: the recorder answers null for it, and it must stay out of
	// LinkedDoors.
	Place(AActor::StaticClass(), FVector(0, 0, 0));
	AActor* Shared = Place(AActor::StaticClass(), FVector(0, 0, 0));
	AActor* Own = Place(AActor::StaticClass(), FVector(0, 0, 0));
	// Two doors lead to Shared and one to Own, which gives three linked doors but two linked
	// objects.
	Recorder.Links = {{DoorA, Shared}, {DoorB, Shared}, {DoorC, Own}};
	Patterns->GatherDoorLinks();
	EXPECT_EQ(Patterns->LinkedDoors.Num(), 3);
	EXPECT_EQ(Patterns->DoorLinkedObjects.Num(), 2) << "each object once";
	AEPlayerController* Player = Cast<AEPlayerController>(Place(gametest::ScriptClass(TEXT("GHPlayerController")), FVector(0, 0, 0)));
	ASSERT_NE(Player, nullptr);
	// With DoorB open, Shared is off although DoorA is closed: every door of an object has to be
	// closed. Own hangs on DoorC alone and stays usable.
	Recorder.Open = {DoorB};
	Patterns->UpdateDoorLinks();
	EXPECT_FALSE(Recorder.Flag[Shared]) << "one of its doors is open";
	EXPECT_TRUE(Recorder.Flag[Own]);
	Recorder.Open.clear();
	Patterns->UpdateDoorLinks();
	EXPECT_TRUE(Recorder.Flag[Shared]);
	// No door is open here, so the control mode by itself turns both objects off.
	Player->ControlMode = 2;
	Patterns->UpdateDoorLinks();
	EXPECT_FALSE(Recorder.Flag[Shared]);
	EXPECT_FALSE(Recorder.Flag[Own]);
}

TEST_F(TesseraLevelNotices, AHackStartsOnTheObjectsOneRecordAndItsFailuresRaiseTheCount)
{
	APlayerController* Player = Cast<APlayerController>(Place(gametest::ScriptClass(TEXT("GHPlayerController")), FVector(0, 0, 0)));
	AGameplayTestObject* Safe = Object();
	EXPECT_EQ(Patterns->StartHacking(Player, Safe, 6), 7) << "what the game answers";
	// Without a player the call answers 0 and does not reach the game: three calls are made in
	// this test, yet the recorder holds two.
	EXPECT_EQ(Patterns->StartHacking(nullptr, Safe, 6), 0) << "nobody to play it";
	ASSERT_EQ(Patterns->HackRecords.Num(), 1);
	EXPECT_EQ(Patterns->CountHackAttempt(Safe), 1);
	// The second hack on the same object finds its existing record, so the list stays at 1 and the
	// attempt counted in between is still there.
	Patterns->StartHacking(Player, Safe, 0);
	EXPECT_EQ(Patterns->HackRecords.Num(), 1);
	ASSERT_EQ(Recorder.Hacks.size(), 2u);
	EXPECT_EQ(Recorder.Hacks[1]->AttemptCount, 1) << "the count is kept for the next hack";
	EXPECT_EQ(Recorder.Hacks[1]->Object, Safe);
}

namespace
{
	// The zones the map was told of, in order, and the map each went to.
	std::vector<std::pair<AActor*, UObject*>> GPlayerZones;
	// The hook is a lambda without captures, so it writes to a list outside the test. The first
	// three hooks are null; the test may not lead the level to use them.
	const FLevelMapLink GZoneRecordingMapLink = {
		nullptr, nullptr, nullptr,
		[](AActor* Map, UObject* Zone) { GPlayerZones.push_back({Map, Zone}); },
	};
}

TEST_F(TesseraLevelNotices, TheMapHearsOfTheFirstPlayersZoneOnceForEachChange)
{
	// The link is shared by the whole program, so the one in place is kept and put back at the
	// end.
	const FLevelMapLink* Before = appInstallLevelMapLink(&GZoneRecordingMapLink);
	AActor* Map = Place(AActor::StaticClass(), FVector(0, 0, 0));
	AActor* Hall = Place(AZoneInfo::StaticClass(), FVector(0, 0, 0));
	AActor* Vault = Place(AZoneInfo::StaticClass(), FVector(0, 0, 0));
	APlayerController* First = Cast<APlayerController>(Place(gametest::ScriptClass(TEXT("GHPlayerController")), FVector(0, 0, 0)));
	APlayerController* Second = Cast<APlayerController>(Place(gametest::ScriptClass(TEXT("GHPlayerController")), FVector(0, 0, 0)));
	APawn* Hero = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0, 0, 0)));
	APawn* Partner = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0, 0, 0)));
	Second->Pawn = Partner;
	// The second player stands in the vault throughout. A report of the vault in the early steps
	// would mean the wrong player was followed.
	Partner->Region.Zone = static_cast<AZoneInfo*>(Vault);
	struct FStep
	{
		const char* What;
		AActor* MapSystem;
		APawn* Pawn;
		AActor* Zone;
		std::vector<std::pair<AActor*, UObject*>> Told;
	};
	// The steps are one story, each judged against the zone told last. Nothing counts as told
	// while there is no map: the hall is reported in the second step although the player was
	// already there in the first.
	const FStep Steps[] = {
		{"no map: nobody is told", nullptr, Hero, Hall, {}},
		{"a map hears the zone the player is in", Map, Hero, Hall, {{Map, Hall}}},
		{"the same zone again is no change", Map, Hero, Hall, {}},
		{"a new zone", Map, Hero, Vault, {{Map, Vault}}},
		{"without a pawn the player is in no room", Map, nullptr, Vault, {{Map, nullptr}}},
		{"the pawn back in the hall", Map, Hero, Hall, {{Map, Hall}}},
	};
	for (const FStep& S : Steps)
	{
		GPlayerZones.clear();
		Patterns->MapSystem = S.MapSystem;
		First->Pawn = S.Pawn;
		// The hero keeps a zone even in the step where the player has no pawn. The null expected
		// there shows that the zone is reached through the player's pawn.
		Hero->Region.Zone = static_cast<AZoneInfo*>(S.Zone);
		Patterns->Tick(0.1f, 0);
		EXPECT_EQ(GPlayerZones, S.Told) << S.What;
	}
	Patterns->MapSystem = nullptr;
	appInstallLevelMapLink(Before);
}
