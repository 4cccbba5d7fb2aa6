// The soldier pattern: its frame in and out of combat, its hooks, and the
// road from its orders to a search: an alarm alerts it, it walks to the
// level's search points nearest by path to its enemy first, looks round at
// each, and goes back to its orders when none is left, the same way every run.
#include "PatternFixture.h"

#include "patterns/Soldier/BaseSoldier.h"

#include "NavMesh/NavMeshGrid.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Perception/NpcKnowledge.h"
#include "ai/Goals/GoalList.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Search/ESearchPoint.h"
#include "core/Base/Archive.h"
#include "core/Base/CoreGlobals.h"
#include "CoreTestSupport.h"
#include "ScriptTestSupport.h"
#include "game/Pawns/EPawn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

using namespace patterntest;

namespace
{
	// Drives a soldier by hand, frame by frame, on a 10 by 10 grid mesh with a player as its
	// enemy, and checks states, flags, goals and script answers along the way. Events go in
	// through the manager or straight into EventCallBack, PatternFrame runs the pattern, and
	// WalkHeadGoal moves the pawn where a walk is meant to end. RunTheRoad joins these into a
	// whole search and returns a text log by which two runs can be compared. The tests lean on the
	// fixture's shared objects, so one taken away is put back before a later step needs it.
	class SoldierPatternTest : public PatternTest
	{
	protected:
		void SetUp() override
		{
			PatternTest::SetUp();
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			navtest::FillGrid(*Mesh, 10, 10);
			Soldier = AddPatternNpc<ABaseSoldier>(50.f);
			Mind = Npcs[0];
			Mind->NavMesh = Mesh;
			Mind->Pawn->Location = FVector(50.f, 50.f, 40.f);
			Player = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Player->Location = FVector(900.f, 900.f, 40.f);
			Mind->Enemy = Player;
		}

		AESearchPoint* AddPoint(FLOAT X, FLOAT Y)
		{
			AESearchPoint* P = ::ConstructObject<AESearchPoint>(AESearchPoint::StaticClass(), GTransientPackage);
			P->Location = FVector(X, Y, 40.f);
			Soldier->SearchPointsOutsideLevel.AddItem(P);
			return P;
		}

		// The walking goals' stand-in: the head goal's pawn walks straight at
		// 200 units a second and reports the goal done on arrival.
		void WalkHeadGoal()
		{
			UEGoal* Head = Mind->GoalList->Head;
			if (!Head || Head->GoalType != GOAL_MoveTo) return;
			FVector To = Head->GoalLocation - Mind->Pawn->Location;
			// Height is left out of the distance and the walk, so a goal at another height is
			// still reached and the pawn keeps its own Z.
			To.Z = 0.f;
			const FLOAT Step = 200.f * Dt;
			// Within one step of the goal the pawn is put exactly on it, so it can't overshoot and
			// turn back, and the log shows the points' own coordinates.
			if (To.Size() <= Step)
			{
				Mind->Pawn->Location = FVector(Head->GoalLocation.X, Head->GoalLocation.Y, Mind->Pawn->Location.Z);
				FAIEvent Done;
				Done.Code = AIEVENT_GoalSucceeded;
				Manager->SendAIEvent(Mind, Done);
				return;
			}
			Mind->Pawn->Location += To.SafeNormal() * Step;
		}

		// Runs the road: some frames at its orders, then an alarm, then the
		// search to its end. Returns the log of states and places.
		std::string RunTheRoad(std::vector<AESearchPoint*>& Visits)
		{
			std::ostringstream Log;
			FName LastState = Soldier->GetBehaviourStateName();
			BYTE LastStep = 255;
			for (INT Frame = 0; Frame < 2000; ++Frame)
			{
				if (Frame == 30)
				{
					FAIEvent Seen = Event(122, Player->Location, Player);
					Manager->SendAIEvent(Mind, Seen);
				}
				// Walks before the pattern's frame, so the success event has been sent when the
				// pattern runs and the new step is logged under the arrival frame: the walk logged
				// at frame 43 takes 96 steps and ends at 139.
				WalkHeadGoal();
				PatternFrame();
				// Catches the frame on which a walk begins. It has to come before the logging
				// block, which sets LastStep to the current step; after it the two would be equal
				// and no visit would be kept.
				if (Soldier->SoldierBehaviour == SB_WalkingToPoint && LastStep != SB_WalkingToPoint)
				{
					Visits.push_back(Soldier->SearchResultPoint);
					// Picked a frame or two ago: searched for a minute from then.
					EXPECT_NEAR(Soldier->GetTime() + 60.f - 1.5f * Dt, Soldier->SearchResultPoint->SearchedUntil, Dt);
				}
				if (Soldier->GetBehaviourStateName() != LastState || Soldier->SoldierBehaviour != LastStep)
				{
					const FVector& At = Mind->Pawn->Location;
					Log << Frame << ' ' << Soldier->GetBehaviourStateName().GetAnsiText() << ' ' << INT(Soldier->SoldierBehaviour) << ' '
						<< INT(Soldier->AlertLevel) << ' ' << std::lround(At.X) << ',' << std::lround(At.Y) << '\n';
					LastState = Soldier->GetBehaviourStateName();
					LastStep = Soldier->SoldierBehaviour;
				}
				// Before the alarm the soldier isn't searching either, so the end is looked for
				// only after frame 30. The change back to its orders is logged first, and the
				// limit of 2000 frames stops a search that never ends.
				if (Frame > 30 && !Soldier->IsSearching()) break;
			}
			return Log.str();
		}

		UENavMesh* Mesh = nullptr;
		ABaseSoldier* Soldier = nullptr;
		AEAIController* Mind = nullptr;
		AEAIPawn* Player = nullptr;
	};

	// The points are placed so that the order tells whose distance counts. In a straight line to
	// the player, Near is about 566 units away, Far 806 and Farther 825. From the soldier's start
	// Farther (652) is closer than Far (752), and from Near it is too (447 against 500), so a
	// search ordered by the soldier's own distance would swap the last two.
	TEST_F(SoldierPatternTest, AnAlarmTurnsTheSoldierFromItsOrdersToASearchOfTheNearestPointsFirst)
	{
		AESearchPoint* Far = AddPoint(800.f, 100.f);
		AESearchPoint* Farther = AddPoint(100.f, 700.f);
		AESearchPoint* Near = AddPoint(500.f, 500.f);
		std::vector<AESearchPoint*> Visits;
		const std::string Log = RunTheRoad(Visits);
		EXPECT_EQ((std::vector<AESearchPoint*>{Near, Far, Farther}), Visits) << Log;
		EXPECT_EQ(1, Soldier->TimesAlerted);
		EXPECT_FALSE(Soldier->IsSearching()) << Log;
		EXPECT_EQ(PatternAlertedLevel - 1, Soldier->AlertLevel) << "nobody found: wary, no longer alerted";
		EXPECT_EQ(1, Mind->GoalList->Num()) << "only its orders are left";
		EXPECT_TRUE(Mind->Pawn->Location.Equals(FVector(100.f, 700.f, 40.f), 1.f)) << "it ends at the last point it searched";
		EXPECT_EQ(3, Soldier->GetSearchManager()->VisitedPoints.Num());
	}

	TEST_F(SoldierPatternTest, TheRoadTakesTheSameStatesAndPlacesOnEveryRun)
	{
		std::string Logs[2];
		for (std::string& Log : Logs)
		{
			// The second run needs new points: the first marked its own as searched for about 60
			// seconds, and with the clock set back to 100 those marks would still lie ahead.
			Soldier->SearchPointsOutsideLevel.Empty();
			AddPoint(800.f, 100.f);
			AddPoint(100.f, 700.f);
			AddPoint(500.f, 500.f);
			Mind->Pawn->Location = FVector(50.f, 50.f, 40.f);
			Soldier->AlertLevel = 0;
			Soldier->AlertFlags = 0;
			Manager->FrameOverride = 100;
			Manager->FramePhase = 0;
			SetTime(100.0);
			std::vector<AESearchPoint*> Visits;
			Log = RunTheRoad(Visits);
		}
		EXPECT_EQ(Logs[0], Logs[1]);
		// Frame, state, search step, alert level, where the NPC stands.
		const char* Expected =
			"0 s_Default 0 0 50,50\n"
			"30 s_Search 1 4 50,50\n"
			"43 s_Search 2 4 50,50\n"
			"139 s_Search 3 4 500,500\n"
			"199 s_Search 1 4 500,500\n"
			"208 s_Search 2 4 500,500\n"
			"283 s_Search 3 4 800,100\n"
			"343 s_Search 1 4 800,100\n"
			"349 s_Search 2 4 800,100\n"
			"488 s_Search 3 4 100,700\n"
			"548 s_Search 1 4 100,700\n"
			"555 s_Default 0 3 100,700\n";
		// Comparing the runs with each other would miss a change that hits both, so one is also
		// held to fixed text. Its numbers can be worked out: from (500,500) to (800,100) is 500
		// units, walked from frame 208 to 283, 75 frames at about 6.67 units, and each look round
		// lasts 60 frames, such as 139 to 199.
		EXPECT_EQ(Expected, Logs[0]);
	}

	// The guard's own perception, not a sent event: a lit player standing in
	// front of it is seen through the NPC pawn's sight test, the awareness
	// reaches the pattern, the guard is alerted and searches, and the log
	// names each change of state; twice alike.
	TEST_F(SoldierPatternTest, ALitPlayerInTheGuardsViewRaisesTheAlarmTheSameWayEveryRun)
	{
		AEPawn* Lit = ::ConstructObject<AEPawn>(AEPawn::StaticClass(), GTransientPackage);
		Lit->ActorFlags2 |= AF2_IsPawn | AF2_IsPlayerPawn;
		Lit->PawnFlags |= PF_LocalPlayerActive;
		Lit->Health = 100;
		Lit->CollisionHeight = 84.f;
		Lit->CachedVisibility = 200.f;
		std::vector<std::string> Runs[2];
		for (std::vector<std::string>& Lines : Runs)
		{
			coretest::FCaptureLog Capture;
			FOutputDevice* const Saved = GLog;
			GLog = &Capture;
			Soldier->AlertLevel = 0;
			Soldier->AlertFlags = 0;
			Soldier->SearchPointsOutsideLevel.Empty();
			AddPoint(500.f, 500.f);
			// With the enemy cleared and the host deleted, what the last run learned is gone, so
			// the alarm has to come from this run's own perception. Host is set to null after the
			// delete so that the next Tick doesn't meet a dangling pointer.
			Mind->Enemy = nullptr;
			delete Mind->Host;
			Mind->Host = nullptr;
			Mind->Pawn->Location = FVector(50.f, 50.f, 40.f);
			// The guard waits facing -Y (its orders' facing); the player stands 600 units in front of it.
			Mind->Pawn->Rotation = FRotator(0, -16384, 0);
			Lit->Location = FVector(50.f, -550.f, 40.f);
			Manager->FrameOverride = 100;
			Manager->FramePhase = 0;
			SetTime(100.0);
			// Outside a level the NPC knows the pawns it is told of: the player is met on the first frame.
			Mind->Tick(Dt, 0);
			ASSERT_NE(Mind->Knowledge(), nullptr);
			Mind->Knowledge()->AddKnownActor(Lit);
			PatternFrame();
			// The first frame was run by hand above, to make the player known between the mind's
			// tick and the pattern's frame, so the count starts at 1.
			for (INT Frame = 1; Frame < 60 && !Soldier->IsSearching(); ++Frame)
			{
				Mind->Tick(Dt, 0);
				PatternFrame();
			}
			GLog = Saved;
			Lines = Capture.Lines;
			EXPECT_TRUE(Soldier->IsSearching()) << "the alarm is raised and the guard searches";
			// The second run must start from the soldier's orders; if it were still searching, the
			// loop above would not run at all.
			if (Soldier->IsSearching()) Soldier->EndSearch();
		}
		EXPECT_EQ(Runs[0], Runs[1]);
		std::string All;
		for (const std::string& L : Runs[0]) All += L + "\n";
		EXPECT_NE(All.find(" is alerted at "), std::string::npos) << All;
		EXPECT_NE(All.find(" searches at "), std::string::npos) << All;
		EXPECT_EQ(All.rfind("The NPC: ", 0), 0u) << All;
		delete Lit;
	}

	// WalkHeadGoal is not called here, so the pawn stays put and no arrival is reported; the walk
	// limit has to end the walk. The cap of 200 frames keeps a limit that fails from hanging the
	// test.
	TEST_F(SoldierPatternTest, AWalkThatNeverEndsIsGivenUpAndTheSearchGoesOn)
	{
		AESearchPoint* Only = AddPoint(500.f, 500.f);
		Soldier->SearchWalkLimit = 1.f;
		FAIEvent Seen = Event(122, Player->Location, Player);
		Soldier->EventCallBack(Seen, Mind);
		ASSERT_TRUE(Soldier->IsSearching());
		INT Frames = 0;
		while (Soldier->SoldierBehaviour != SB_LookingRound && Frames < 200)
		{
			PatternFrame();
			++Frames;
		}
		EXPECT_EQ(SB_LookingRound, Soldier->SoldierBehaviour);
		ASSERT_EQ(2, Mind->GoalList->Num()) << "the walk's goal was taken back";
		EXPECT_EQ(GOAL_Wait, Mind->GoalList->Head->GoalType) << "it stands and looks round where it got to";
		EXPECT_FLOAT_EQ(Soldier->GetTime() - Dt + 60.f, Only->SearchedUntil) << "marked searched when the walk was given up";
	}

	TEST_F(SoldierPatternTest, OutOfCombatNothingOfAFightIsKeptAndInCombatTheTimeAddsUp)
	{
		Soldier->EnemyPathTriangles.AddItem(3);
		Soldier->ActiveTime = 4.f;
		Soldier->CivilianFlags = CVF_SecondThreat;
		PatternFrame();
		EXPECT_EQ(0, Soldier->EnemyPathTriangles.Num());
		EXPECT_EQ(0.f, Soldier->ActiveTime);
		EXPECT_EQ(0u, Soldier->CivilianFlags & CVF_SecondThreat);

		Soldier->PatternFlags = PTF_Combat;
		Soldier->Partner = Player;
		Soldier->PartnerFlags = 0x3;
		// Two uneven frames, 0.5 and 0.25, tell adding up the frame times (0.75) from counting
		// frames or keeping the last one. Of PartnerFlags 0x3 only the low bit goes with the
		// partner, which leaves 0x2.
		PatternFrame(0.5f);
		PatternFrame(0.25f);
		EXPECT_FLOAT_EQ(0.75f, Soldier->ActiveTime);
		EXPECT_EQ(nullptr, Soldier->Partner);
		EXPECT_EQ(0x2u, Soldier->PartnerFlags);
		EXPECT_TRUE(Soldier->CivilianFlags & CVF_InCombat);

		Mind->NavMesh = nullptr;
		PatternFrame(0.5f);
		EXPECT_FLOAT_EQ(0.75f, Soldier->ActiveTime) << "without a mesh the soldier's own part does nothing";
	}

	TEST_F(SoldierPatternTest, InterruptingAndResettingTheCoverSearchClearTheirFlags)
	{
		Manager->SoldierSlotPawn = Mind->Pawn;
		Manager->CivilianSlotPawn = Mind->Pawn;
		// Each flag word holds a bit that must outlive the interrupt, SDF_NoPeek and 0x40, beside
		// those that must go, so clearing the whole word fails as surely as clearing nothing.
		Soldier->SoldierFlags = SDF_FromSearchStart | SDF_LatentA | SDF_NoPeek;
		Soldier->SoldierFlags2 = SDF2_CoverSearchReset | 0x40;
		Soldier->LatentFlags = PLT_Running;
		Soldier->LatentAction = CLT_PickNextSearchPoint;
		Soldier->Interrupt();
		EXPECT_EQ(SDF_NoPeek, Soldier->SoldierFlags);
		EXPECT_EQ(0x40u, Soldier->SoldierFlags2);
		EXPECT_EQ(nullptr, Manager->SoldierSlotPawn);
		EXPECT_EQ(nullptr, Manager->CivilianSlotPawn);
		EXPECT_EQ(0, Soldier->LatentAction);
		EXPECT_EQ(0u, Soldier->LatentFlags & PLT_Running);

		Soldier->CoverSearch.Step = 9;
		for (INT i = 0; i < 3; ++i) Soldier->CoverSearch.Candidates.AddItem(FCoverSpot());
		Soldier->CoverSearch.Ranked.AddItem(FCoverSpot());
		Soldier->CoverSearch.Anchor = Player;
		Soldier->CoverSearch.SearchFlags = CSF_Advancing | 0x4;
		Soldier->CoverSearch.AreaTriangle = 12;
		Soldier->ResetCoverSearch();
		EXPECT_TRUE(Soldier->SoldierFlags2 & SDF2_CoverSearchReset);
		EXPECT_EQ(0, Soldier->CoverSearch.Step);
		EXPECT_EQ(0, Soldier->CoverSearch.Candidates.Num());
		EXPECT_EQ(0, Soldier->CoverSearch.Ranked.Num());
		EXPECT_EQ(nullptr, Soldier->CoverSearch.Anchor);
		EXPECT_EQ(0x4u, Soldier->CoverSearch.SearchFlags);
		// The empty value is -1 because 0 is a real triangle index, as LocateOnMesh shows in the
		// last test.
		EXPECT_EQ(-1, Soldier->CoverSearch.AreaTriangle);
		EXPECT_FALSE(Soldier->IsReadyToPeek()) << "no peek state: never ready";
	}

	TEST_F(SoldierPatternTest, TheActorsOfItsSearchesAndCoversAreForgottenWhenTheyAreDestroyed)
	{
		class FForgetDying : public FArchive
		{
		public:
			// Object comes by reference, so a null written here reaches the very field that was
			// handed over. A field that Serialize leaves out would keep pointing at Gone and fail
			// the loop below.
			FArchive& SerializeObject(UObject*& Object) override
			{
				if (AActor* A = Cast<AActor>(Object); A && A->IsPendingDestroy()) Object = nullptr;
				return *this;
			}
		};
		AActor* Gone = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		Soldier->StepCoverActor = Soldier->LastCoverAnchor = Gone;
		Soldier->CoverSearch.Target = Soldier->CoverSearch.Anchor = Soldier->CoverSearch.NavMeshBase = Gone;
		Soldier->CurrentCover.CoverObject = Soldier->ChosenCover.CoverObject = Gone;
		Soldier->MoveThreat = Gone;
		Soldier->CoverSearch.Target = Player;
		Gone->ActorFlags1 |= AF1_PendingDestroy;
		FForgetDying Cleanup;
		Soldier->Serialize(Cleanup);
		Gone->ActorFlags1 &= ~AF1_PendingDestroy;
		for (AActor* A : {Soldier->StepCoverActor, Soldier->LastCoverAnchor, Soldier->CoverSearch.Anchor, Soldier->CoverSearch.NavMeshBase,
				 Soldier->CurrentCover.CoverObject, Soldier->ChosenCover.CoverObject, Soldier->MoveThreat})
			EXPECT_EQ(nullptr, A);
		EXPECT_EQ(static_cast<AActor*>(Player), Soldier->CoverSearch.Target) << "an actor that stays is kept";
	}

	TEST_F(SoldierPatternTest, TheWaitForTheFollowedPawnEndsWhenItIsFreeAndCloseWithAWayBetween)
	{
		ABaseSoldier* Leader = AddPatternNpc<ABaseSoldier>(600.f);
		APawn* Followed = Npcs[1]->Pawn;
		Followed->Location = FVector(650.f, 50.f, 40.f);
		Mind->Host = new FEAIControllerHost(*Mind, nullptr);
		auto Waiting = [&]() { return Soldier->LatentAction == SLT_WaitForFollowedPawn; };

		Soldier->FollowWaitTime = -1.f;
		// Success is raised beforehand, so the check below shows that the failed wait clears it,
		// not just that it was never set.
		Soldier->LatentFlags |= PLT_Success;
		Soldier->StartWaitForFollowedPawn(0);
		EXPECT_TRUE(Waiting());
		PatternFrame();
		EXPECT_FALSE(Waiting()) << "a wait time below 0 fails the wait";
		EXPECT_FALSE(Soldier->LatentFlags & PLT_Success);

		// A wait time of 0 does not fail as -1 does: the wait goes on until its conditions are
		// met. Started with 1 it asks that the followed pawn is free; started with 0 it asks for
		// closeness too.
		Soldier->FollowWaitTime = 0.f;
		Soldier->StartWaitForFollowedPawn(1);
		PatternFrame();
		EXPECT_TRUE(Waiting()) << "nobody to follow yet";
		Mind->Host->Mover.FollowedPawn = Followed;
		Leader->ActivityCode = -1;
		PatternFrame();
		EXPECT_TRUE(Waiting()) << "the followed pawn's behaviour holds back";
		Leader->ActivityCode = 0;
		PatternFrame();
		EXPECT_FALSE(Waiting()) << "at once: free is enough, however far";
		EXPECT_TRUE(Soldier->LatentFlags & PLT_Success);

		Soldier->StartWaitForFollowedPawn(0);
		EXPECT_FALSE(Soldier->SoldierFlags2 & SDF2_WaitEndsAtOnce);
		for (INT i = 0; i < 3; ++i) PatternFrame();
		EXPECT_TRUE(Waiting()) << "600 units away";
		// Both pawns share Y 50 and Z 40, so the distance is the gap in X: 300 - 50 = 250 still
		// waits, 299 - 50 = 249 ends it. The limit is strictly below 250.
		Followed->Location = FVector(300.f, 50.f, 40.f);
		PatternFrame();
		EXPECT_TRUE(Waiting()) << "250 units is not close";
		Followed->Location = FVector(299.f, 50.f, 40.f);
		PatternFrame();
		EXPECT_FALSE(Waiting());
		EXPECT_TRUE(Soldier->LatentFlags & PLT_Success);
	}

	TEST_F(SoldierPatternTest, ThePlaceQuestionsAnswerFromTheMeshTheEnemyPawnAndTheCorridor)
	{
		FVector Eye;
		Player->ActorFlags2 &= ~AF2_IsPawn;
		EXPECT_FALSE(Soldier->GetEnemyEyePoint(Eye)) << "an actor not flagged as a pawn has no eyes to ask";
		Player->ActorFlags2 |= AF2_IsPawn;
		ASSERT_TRUE(Soldier->GetEnemyEyePoint(Eye));
		EXPECT_EQ(Player->Location, Eye) << "a pawn without a mesh sees from where it stands";
		Mind->Enemy = nullptr;
		EXPECT_FALSE(Soldier->GetEnemyEyePoint(Eye));

		// The floor is 1000 units square at height 0: a point above it stays, one beside it comes to its edge.
		const FVector Above(450.f, 450.f, 40.f);
		EXPECT_EQ(Above, Soldier->DropPointToMesh(Above));
		const FVector Beside = Soldier->DropPointToMesh(FVector(1300.f, 450.f, 40.f));
		EXPECT_NEAR(1000.f, Beside.X, 5.f);
		EXPECT_NEAR(450.f, Beside.Y, 5.f);
		Mind->NavMesh = nullptr;
		EXPECT_EQ(Mind->Pawn->Location, Soldier->DropPointToMesh(Above)) << "no mesh: where the pawn stands";
		Mind->NavMesh = Mesh;

		// Facing along X at the floor's edge: the right-hand side is off the mesh, whatever the draw says.
		Mind->Pawn->Rotation = FRotator(0, 0, 0);
		// The pawn is at (50,50), so a step towards -Y soon leaves the floor at Y 0, while +Y
		// stays on it. The answer is still the -Y axis, with bFlipped saying that the step goes
		// the opposite way.
		for (INT Draw = 0; Draw < 8; ++Draw)
		{
			FVector Side;
			UBOOL bFlipped = 0;
			EXPECT_TRUE(Soldier->GetSideStepPoint(Side, bFlipped));
			EXPECT_TRUE(bFlipped) << "the left-hand side, flipped from the right";
			EXPECT_TRUE(Side.Equals(FVector(0.f, -1.f, 0.f), 1e-4f)) << "always the right-hand axis";
		}
		Mind->Pawn->Location = FVector(-500.f, -500.f, 40.f);
		FVector Side;
		UBOOL bFlipped = 0;
		EXPECT_FALSE(Soldier->GetSideStepPoint(Side, bFlipped)) << "off the mesh on both sides";

		TArray<INT> Corridor;
		for (INT T : {3, 4, 5, 1000, -2}) Corridor.AddItem(T);
		EXPECT_FALSE(Soldier->HasLadderTriangle(Corridor)) << "indices off the mesh are passed over";
		Mesh->Triangles(4).Flags |= 0x1;
		EXPECT_TRUE(Soldier->HasLadderTriangle(Corridor));
		// On the same triangle the ladder bit 0x1 is swapped for 0x4, so the answer has to follow
		// that one bit and not just any flag.
		Mesh->Triangles(4).Flags |= 0x4;
		Mesh->Triangles(4).Flags &= ~0x1;
		EXPECT_FALSE(Soldier->HasLadderTriangle(Corridor)) << "a door triangle is no ladder";
	}

	TEST_F(SoldierPatternTest, ThePawnValueIsReadFromThePawnForScript)
	{
		// Native 1677 as script calls it: the value into a local.
		auto Ask = [&](INT& Value) {
			// The token for a local has to be registered before the frame steps over it. Value
			// goes in through Locals and comes back out, so a native that writes nothing hands
			// back the 7 it was given.
			scripttest::RegisterTestTokens();
			alignas(16) BYTE Locals[16] = {};
			*reinterpret_cast<INT*>(Locals) = Value;
			FScriptAssembler Code;
			Code.Native(1677).Token(scripttest::Local).Byte(0).EndParms();
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, Soldier, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(Soldier, &Answer);
			Value = *reinterpret_cast<const INT*>(Locals);
			return Answer;
		};
		Cast<AEPawn>(Mind->Pawn)->PawnValue = 42;
		INT Value = 7;
		EXPECT_TRUE(Ask(Value));
		EXPECT_EQ(42, Value);
		Soldier->Controller = nullptr;
		Value = 7;
		EXPECT_FALSE(Ask(Value)) << "no pawn, no value";
		EXPECT_EQ(7, Value);
		Soldier->Controller = Mind;
	}

	TEST_F(SoldierPatternTest, TheSearchPointIsTheEnemysPlaceOnTheMeshElseOneOfTheSearchRecord)
	{
		// Native 1584 as script calls it: the point into a local, then Nearest.
		auto Ask = [&](FVector Start, UBOOL bNearest) {
			scripttest::RegisterTestTokens();
			alignas(16) BYTE Locals[16] = {};
			*reinterpret_cast<FVector*>(Locals) = Start;
			FScriptAssembler Code;
			Code.Native(1584).Token(scripttest::Local).Byte(0).Token(bNearest ? EX_True : EX_False).EndParms();
			FScriptFrame Frame(nullptr, Soldier, Code.Data(), Code.Size(), 0, Locals);
			// No answer is asked for, as the point in the local is the result. If nothing is
			// written it comes back equal to Start, which is what the checks against Kept rely on.
			Frame.Step(Soldier, nullptr);
			return *reinterpret_cast<const FVector*>(Locals);
		};
		Mind->Host = new FEAIControllerHost(*Mind, nullptr);
		FNpcKnowledge& K = *Mind->Knowledge();
		K.AddKnownActor(Player);
		K.Enemy = Player;
		K.EnemyIndex = K.FindKnownActor(Player);
		Mind->EnemyIndex = K.EnemyIndex;
		FKnownActor& R = K.KnownActors(K.EnemyIndex);
		AEAIPawn* Body = Cast<AEAIPawn>(Mind->Pawn);
		AActor* Near = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		AActor* Far = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		Near->Location = FVector(1300.f, 200.f, 40.f);
		Far->Location = FVector(300.f, 300.f, 40.f);
		const FVector Kept(1.f, 2.f, 3.f);
		const FVector OffMesh(1500.f, 200.f, 40.f);

		// On the mesh, even on its first triangle, the enemy's place is the answer.
		R.LastKnownLocation = FVector(10.f, 10.f, 40.f);
		FVector Dropped;
		// Index 0 is a valid hit. This makes sure the place really lies on triangle 0, so code
		// that took 0 for "not found" would go on to the record and answer Near.
		ASSERT_EQ(0, ABaseSoldier::LocateOnMesh(Mesh, NAME_None, R.LastKnownLocation, Dropped));
		Body->SearchActors.AddItem(Near);
		EXPECT_EQ(R.LastKnownLocation, Ask(Kept, 1));
		R.LastKnownLocation = OffMesh;
		Body->SearchActors.Empty();
		EXPECT_EQ(OffMesh, Ask(Kept, 0)) << "an empty record: the enemy's place";

		Body->SearchActors.AddItem(Far);
		// The null entry stands between the two actors and must be passed over. From the enemy's
		// place at (1500,200) Near is 200 units away and Far about 1204, so the one listed last
		// wins.
		Body->SearchActors.AddItem(nullptr);
		Body->SearchActors.AddItem(Near);
		EXPECT_EQ(Near->Location, Ask(Kept, 1)) << "the listed actor nearest the enemy's place";
		Near->Location = OffMesh;
		EXPECT_EQ(Kept, Ask(Kept, 1)) << "one standing right there is not written";
		Near->Location = FVector(1300.f, 200.f, 40.f);

		// With one listed actor, the draw never answers the last point searched.
		Body->SearchActors.Empty();
		Body->SearchActors.AddItem(Far);
		// The draw is between the enemy's place and Far, so ruling out the last point leaves one
		// answer: last at Far gives OffMesh, last at OffMesh gives Far. Sixteen asks make a lucky
		// pass unlikely.
		for (const FVector& Last : {Far->Location, OffMesh})
		{
			Soldier->LastSearchPoint = Last;
			const FVector Other = Last == OffMesh ? Far->Location : OffMesh;
			for (INT Draw = 0; Draw < 16; ++Draw) EXPECT_EQ(Other, Ask(Kept, 0));
		}
		// Every candidate is the last point searched: no draw can end, the enemy's place is answered.
		Far->Location = OffMesh;
		Soldier->LastSearchPoint = OffMesh;
		EXPECT_EQ(OffMesh, Ask(Kept, 0));
	}

}
