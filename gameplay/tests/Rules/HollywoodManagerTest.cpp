// The camera-target manager: scores by how directly the player looks, the
// viewers' visible lists kept round-robin, and the best of three.
#include "GameplayTestSupport.h"

#include "ai/Manager/EAIManager.h"
#include "ai/Manager/ViewScoringLink.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Rules/EHollywoodManager.h"

#include <cmath>

using gameplaytest::GameplayRoomTest;

// A room with a manager tied to its level information and a player at the origin looking along +X.
// The tests place targets around that point and call Update by hand, so that the effect of each
// single step can be checked.
class HollywoodManagerTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Manager = ::ConstructObject<UEHollywoodManager>(UEHollywoodManager::StaticClass(), GTransientPackage);
		Manager->Level = Patterns;
		// An AI manager takes its manager from this member of the level information, as the last
		// test shows.
		Patterns->HollywoodManager = Manager;
		// A factor of 0 makes GetBestTarget fail, so the tests start with 1.
		Patterns->HollywoodFactor = 1.f;
		Looker = Cast<APlayerController>(Place(APlayerController::StaticClass(), FVector(0, 0, 0)));
		Looker->Rotation = FRotator(0, 0, 0); // looking along +X
	}
	void TearDown() override
	{
		// The manager goes first, while the room it was tied to still stands.
		delete Manager;
		GameplayRoomTest::TearDown();
	}
	// Gives the object both things a real score needs, hit points left and the targetable flag.
	// With either one gone the score is -100.
	AGameplayTestObject* Target(const FVector& At)
	{
		AGameplayTestObject* O = Object(At);
		O->HitPoints = 10;
		O->ActorFlags3 |= HOLLYWOOD_TARGETABLE;
		return O;
	}
	// Yaw turns the pawn, not the controller. Health has to be above 0, since a viewer whose pawn
	// has none lists nothing. The viewer is registered here, so a test that adds viewers by
	// another way must first empty the list.
	AController* Viewer(const FVector& At, INT Yaw)
	{
		AController* C = Cast<AController>(Place(AController::StaticClass(), At));
		APawn* P = Cast<APawn>(Place(APawn::StaticClass(), At));
		P->Rotation = FRotator(0, Yaw, 0);
		P->Health = 100;
		C->Pawn = P;
		Manager->AddViewer(C);
		return C;
	}
	UEHollywoodManager* Manager = nullptr;
	APlayerController* Looker = nullptr;
};

TEST_F(HollywoodManagerTest, ATargetScoresByHowDirectlyThePlayerLooksAtIt)
{
	// Scores run from 10000 straight ahead through 0 at right angles to -10000 behind. Distance
	// does not weigh in up to and including 800 units: 500 and 800 ahead both give 10000. One unit
	// farther gives a flat -50, whatever the direction's worth.
	const struct { const char* What; FVector At; UBOOL bTargetable; INT HitPoints; FLOAT Score; } Cases[] = {
		{"straight ahead", FVector(500, 0, 0), 1, 10, 10000.f},
		{"behind", FVector(-500, 0, 0), 1, 10, -10000.f},
		{"to the side", FVector(0, 300, 0), 1, 10, 0.f},
		{"801 units ahead", FVector(801, 0, 0), 1, 10, -50.f},
		{"exactly 800 ahead", FVector(800, 0, 0), 1, 10, 10000.f},
		{"not targetable", FVector(500, 0, 0), 0, 10, -100.f},
		{"destroyed", FVector(500, 0, 0), 1, 0, -100.f},
	};
	for (const auto& C : Cases)
	{
		AGameplayTestObject* O = Target(C.At);
		if (!C.bTargetable) O->ActorFlags3 &= ~HOLLYWOOD_TARGETABLE;
		O->HitPoints = C.HitPoints;
		FHollywoodTarget Entry;
		Entry.Actor = O;
		// A value no row expects, so a score that was never written shows up.
		Entry.Score = 7.f;
		Manager->ScoreActorForView(Entry);
		EXPECT_NEAR(Entry.Score, C.Score, 1e-2f) << C.What;
	}
	// An entry given no actor scores like an unusable target.
	FHollywoodTarget Empty;
	Manager->ScoreActorForView(Empty);
	EXPECT_EQ(Empty.Score, -100.f);
}

TEST_F(HollywoodManagerTest, GameplayObjectsRegisterAtBeginPlayAndLeaveTheirPlaceWhenDestroyed)
{
	// Watched qualifies by its destructible flag and Always by its own flag alone; Plain has
	// neither and stays out, which is why two entries are expected from three objects.
	AGameplayTestObject* Watched = Target(FVector(50, 0, 0));
	Watched->DamageFlags = GDF_Destructible;
	AGameplayTestObject* Plain = Object(FVector(60, 0, 0));
	AGameplayTestObject* Always = Object(FVector(70, 0, 0));
	Always->ObjectFlags2 = GOF2_AlwaysHollywood;
	Watched->PostBeginPlay();
	Plain->PostBeginPlay();
	Always->PostBeginPlay();
	ASSERT_EQ(Manager->Targets.Num(), 2);
	EXPECT_EQ(Manager->Targets(0).Actor, Watched);
	EXPECT_EQ(Manager->Targets(1).Actor, Always);
	EXPECT_EQ(Manager->Targets(0).Score, -100.f);
	// Moved off 0 so that the cursor's reset on removal can be seen.
	Manager->TargetCursor = 1;
	Level->DestroyActor(Watched);
	// The entry is blanked, not taken out. The viewers' lists hold indices into Targets, so
	// closing the gap would make them point at other objects.
	EXPECT_EQ(Manager->Targets.Num(), 2);
	EXPECT_EQ(Manager->Targets(0).Actor, nullptr);
	EXPECT_EQ(Manager->TargetCursor, 0);
}

TEST_F(HollywoodManagerTest, ViewersListWhatTheySeeBestFirstAndDropWhatLeft)
{
	AController* Guard = Viewer(FVector(0, 0, 0), 0);
	AGameplayTestObject* Ahead = Target(FVector(80, 0, 0));
	AGameplayTestObject* Aside = Target(FVector(80, 20, 0));
	AGameplayTestObject* Behind = Target(FVector(-80, 0, 0));
	Manager->AddActor(Ahead);
	Manager->AddActor(Aside);
	Manager->AddActor(Behind);
	// Three targets: a stride of 127 visits 0, 1 and 2 in turn.
	for (INT i = 0; i < 3; ++i) Manager->Update();
	// Behind is at the guard's back and never gets listed. The two left are indices into Targets:
	// 0 is Ahead, on the line of sight, and 1 is Aside, 20 units off it at a distance of 80.
	ASSERT_EQ(Manager->Viewers(0).Visible.Num(), 2);
	EXPECT_EQ(Manager->Viewers(0).Visible(0), 0);
	EXPECT_EQ(Manager->Viewers(0).Visible(1), 1);
	AActor* Best = nullptr;
	EXPECT_TRUE(Manager->GetBestTarget(Guard, Best));
	EXPECT_EQ(Best, Ahead);
	// Removed: the index stays, and the next test of it drops it from the list.
	Manager->RemoveActor(Ahead);
	// With three entries a stride of 127 moves on by one (127 = 42 * 3 + 1), so the fourth update
	// is back at index 0, the entry just blanked.
	Manager->Update();
	ASSERT_EQ(Manager->Viewers(0).Visible.Num(), 1);
	EXPECT_TRUE(Manager->GetBestTarget(Guard, Best));
	EXPECT_EQ(Best, Aside);
	// Switched off or asked by a stranger: nothing.
	AController* Stranger = Cast<AController>(Place(AController::StaticClass(), FVector(0, 0, 0)));
	EXPECT_FALSE(Manager->GetBestTarget(Stranger, Best));
	// Best still held Aside from the call before; a query that fails clears it.
	EXPECT_EQ(Best, nullptr);
	Patterns->HollywoodFactor = 0.f;
	// The guard has Aside on his list at this point, so the factor alone makes the query fail.
	EXPECT_FALSE(Manager->GetBestTarget(Guard, Best));
}

TEST_F(HollywoodManagerTest, ScoresThatAreNotNumbersSortLast)
{
	Viewer(FVector(0, 0, 0), 0);
	for (INT i = 0; i < 3; ++i) Manager->AddActor(Target(FVector(80, static_cast<FLOAT>(i), 0)));
	// Put in by hand, since one update tests a single target and would list no more than that one.
	Manager->Viewers(0).Visible.AddItem(0);
	Manager->Viewers(0).Visible.AddItem(1);
	Manager->Viewers(0).Visible.AddItem(2);
	// Target 0 is the one the update scores; 1 carries a score that is no number.
	Manager->Targets(1).Score = std::nanf("");
	Manager->Targets(2).Score = 5.f;
	// Comparisons with a NaN are false both ways, so comparing scores alone gives no consistent
	// order. The expected order is 0, just scored from straight ahead, then 2 with its 5, then 1.
	Manager->Update();
	ASSERT_EQ(Manager->Viewers(0).Visible.Num(), 3);
	EXPECT_EQ(Manager->Viewers(0).Visible(0), 0);
	EXPECT_EQ(Manager->Viewers(0).Visible(1), 2);
	EXPECT_EQ(Manager->Viewers(0).Visible(2), 1);
}

TEST_F(HollywoodManagerTest, AViewerOutOfActionOrInAZoneThatCannotSeeTheTargetsListsNothing)
{
	AController* Guard = Viewer(FVector(0, 0, 0), 0);
	// With a single target each update tests the same one, so a change shows after one call.
	AGameplayTestObject* Ahead = Target(FVector(80, 0, 0));
	Manager->AddActor(Ahead);
	Manager->Update();
	ASSERT_EQ(Manager->Viewers(0).Visible.Num(), 1);

	// Out of action: what it saw leaves its list at the next test.
	Guard->Pawn->Health = 0;
	Manager->Update();
	EXPECT_EQ(Manager->Viewers(0).Visible.Num(), 0);
	Guard->Pawn->Health = 100;
	Manager->Update();
	ASSERT_EQ(Manager->Viewers(0).Visible.Num(), 1);

	// Two zones of the level that do not see each other.
	while (Level->Model->Zones.Num() < 3) Level->Model->Zones.Add();
	// The target is still straight ahead of a healthy guard, so from here on the zones alone
	// decide.
	Level->Model->Zones(1).Visibility = FZoneMask();
	Guard->Pawn->Region.ZoneNumber = 1;
	Ahead->Region.ZoneNumber = 2;
	Manager->Update();
	EXPECT_EQ(Manager->Viewers(0).Visible.Num(), 0) << "the guard's zone cannot see the target's";
	// Only the mask of the guard's own zone is changed; the mask of zone 2 is not touched.
	Level->Model->Zones(1).Visibility.Add(2);
	Manager->Update();
	EXPECT_EQ(Manager->Viewers(0).Visible.Num(), 1) << "a zone that sees the target's";
}

TEST_F(HollywoodManagerTest, TheAIManagersNativesAndTickReachItThroughTheLink)
{
	const FViewScoringLink* Link = appViewScoringLink();
	ASSERT_NE(Link, nullptr) << "the game rules install the link";
	AController* Guard = Viewer(FVector(0, 0, 0), 0);
	// The helper has already registered the guard. The list is emptied so that the link alone
	// brings him back.
	Manager->Viewers.Empty();
	Link->AddViewer(Manager, Guard);
	Link->AddViewer(Manager, Place(APawn::StaticClass(), FVector(0, 0, 0)));
	ASSERT_EQ(Manager->Viewers.Num(), 1) << "only controllers view";
	AController* Other = Viewer(FVector(0, 50, 0), 0);
	// Other came in through the helper too. He is taken out again so that ResetViewers has to add
	// him, and the cursor is moved to 1 so that its return to 0 shows.
	Manager->Viewers.Remove(1);
	Manager->ViewerCursor = 1;
	Link->ResetViewers(Manager, Other);
	EXPECT_EQ(Manager->ViewerCursor, 0);
	ASSERT_EQ(Manager->Viewers.Num(), 2);
	EXPECT_EQ(Manager->Viewers(1).Viewer, Other);
	Manager->Viewers.Remove(1);

	AGameplayTestObject* Ahead = Target(FVector(80, 0, 0));
	Link->AddTarget(Manager, Ahead);
	ASSERT_EQ(Manager->Targets.Num(), 1);
	// The AI manager's frame runs the manager's.
	AEAIManager* AI = Cast<AEAIManager>(Place(AEAIManager::StaticClass(), FVector(0, 0, 0)));
	AI->HollywoodManager = Manager;
	AI->Tick(0.1f, 0);
	ASSERT_EQ(Manager->Viewers(0).Visible.Num(), 1);
	EXPECT_EQ(Manager->Viewers(0).Visible(0), 0);
	Link->RemoveTarget(Manager, Ahead);
	EXPECT_EQ(Manager->Targets(0).Actor, nullptr);
}

TEST_F(HollywoodManagerTest, TheAIManagerTakesTheManagerItsLevelsInformationHolds)
{
	// A level whose first actor is the rules' level information, one whose
	// first actor is a bare one, and one without actors.
	struct FCase { const char* What; ALevelInfo* First; UEHollywoodManager* Expected; };
	const FCase Cases[] = {
		{"the rules' level information", Patterns, Manager},
		{"a level information without one", Info, nullptr},
		{"no level information", nullptr, nullptr},
	};
	for (const FCase& C : Cases)
	{
		// A bare level for each case, so the actor at index 0 is exactly the one the row names, or
		// there is none.
		ULevel* Other = static_cast<ULevel*>(UObject::ConstructObject(ULevel::StaticClass(), GTransientPackage));
		if (C.First) Other->Actors.AddItem(C.First);
		AEAIManager* AI = ::ConstructObject<AEAIManager>(AEAIManager::StaticClass(), GTransientPackage);
		AI->Level = Other;
		AI->EnsureSubManagers();
		EXPECT_EQ(AI->HollywoodManager, C.Expected) << C.What;
		// The level information belongs to the room and was only lent to this level.
		Other->Actors.Empty();
	}
}
