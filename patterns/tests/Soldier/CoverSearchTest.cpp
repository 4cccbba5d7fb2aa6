// The soldier's cover search, run frame by frame as the level runs it: a
// floor of 16 x 10 squares with two waist-high pillars between a squad and
// its enemy. Each soldier asks from script (native 1497), the search polls
// once a frame through native 1492, and what it chose is read back.
#include "PatternFixture.h"
#include "SoldierWallLevel.h"

#include "patterns/Soldier/BaseSoldier.h"

#include "NavMesh/NavMeshGrid.h"
#include "ScriptTestSupport.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Goals/GoalList.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/NpcKnowledge.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	// Squares are 100 units wide, so the floor spans x 0 to 1600 and y 0 to 1000, with 17 x 11
	// vertices.
	constexpr INT GridX = 16, GridY = 10;
	// Low enough to look over from a raised point: the trace that starts 160 above a cover's
	// corner clears it, while a line between heights 80 and 90 does not.
	constexpr FLOAT PillarTop = 120.f;
	// Outline kind of the pillars' faces: a tall wall a soldier may stand along.
	constexpr INT PillarFaceKind = 0x8 | 0x4;

	// What one soldier's search left behind. Frames counts from 1, so 0 means the soldier was not
	// searching when the run began, and a VertexA of -1 means no end of a search was recorded.
	struct FOutcome
	{
		UBOOL bFound = 0;
		FVector Location{0.f, 0.f, 0.f}, FirePoint{0.f, 0.f, 0.f};
		INT VertexA = -1;
		INT Frames = 0;
	};

	// Tests build a scene in a fixed order: AddPillar for each pillar, FinishMesh, then
	// AddSoldier, which needs the finished mesh to find the soldier's triangle. AskForCover starts
	// a search through script, RunSearches drives the frames, and EnemySees checks the result
	// against the walls without using the soldier's own code.
	class CoverSearchTest : public patterntest::PatternTest
	{
	protected:
		void SetUp() override
		{
			PatternTest::SetUp();
			// Several tests call TearDown and SetUp again for each case, and the list must not
			// carry over soldiers of the scene before.
			Soldiers.clear();
			Wall = ::ConstructObject<USoldierWallLevel>(USoldierWallLevel::StaticClass(), GTransientPackage);
			// The root set keeps the level from garbage collection while the scene lasts; TearDown
			// takes it out again.
			Wall->AddToRootSet();
			// The same starting value as the fixture's Now, but a separate clock: SetTime does not
			// move it.
			Wall->TimeSeconds = 100.f;
			Group = ::ConstructObject<AEPattern>(AEPattern::StaticClass(), GTransientPackage);
			Group->GroupFlags = PGF_Active;
			Manager->GroupPatterns.AddItem(Group);
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			navtest::FillGrid(*Mesh, GridX, GridY);
			Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			// Soldiers start at low x, the pillars stand at x 800 to 900 and the enemy beyond
			// them, so cover from it lies on the pillars' low-x side.
			Enemy->Location = FVector(1400.f, 500.f, 40.f);
			Enemy->CollisionHeight = 40.f;
			Enemy->Health = 100;
		}
		void TearDown() override
		{
			// The manager lets go of the group before the group is destroyed, and the base
			// teardown comes last because the manager belongs to that fixture.
			Manager->GroupPatterns.Empty();
			Group->Destroy();
			Wall->RemoveFromRootSet();
			PatternTest::TearDown();
		}

		// A pillar over the square (i, j): its triangles leave the floor, its faces become walls.
		void AddPillar(INT i, INT j)
		{
			// Squares are numbered row by row with two triangles each: square (8, 3) is 3 * 16 + 8
			// = 56 and owns triangles 112 and 113.
			const INT s = j * GridX + i;
			for (INT t : {2 * s, 2 * s + 1})
			{
				Mesh->Triangles(t).bEnabled = 0;
				Mesh->Triangles(t).Flags |= 0x1;
			}
			const FLOAT X = 100.f * i, Y = 100.f * j;
			// The four faces run round the square corner to corner and close it. For (8, 3) they
			// enclose x 800 to 900 and y 300 to 400.
			for (const USoldierWallLevel::FWall& W : {USoldierWallLevel::FWall{X, Y, X + 100.f, Y, PillarTop},
					 USoldierWallLevel::FWall{X + 100.f, Y, X + 100.f, Y + 100.f, PillarTop},
					 USoldierWallLevel::FWall{X + 100.f, Y + 100.f, X, Y + 100.f, PillarTop}, USoldierWallLevel::FWall{X, Y + 100.f, X, Y, PillarTop}})
				Wall->Walls.push_back(W);
		}
		// The outline as the mesh build leaves it: both lists, each face of the kind the level gives it.
		void FinishMesh()
		{
			// Linking comes after the pillars' triangles are switched off, because the border
			// edges read below include the outline around those holes.
			Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
			// BorderEdges is a flat list of vertex pairs, hence the step of two; the bound also
			// keeps e + 1 inside the list.
			for (INT e = 0; e + 1 < Mesh->BorderEdges.Num(); e += 2)
			{
				const FVector A = Mesh->Vertices(Mesh->BorderEdges(e)), B = Mesh->Vertices(Mesh->BorderEdges(e + 1));
				// An edge belongs to the floor's rim when both ends lie on the same side of the
				// floor. The ends (0, 100) and (0, 200) share x 0 and count as rim; (800, 300) and
				// (800, 400) share no rim line, so that edge is a pillar face.
				const UBOOL bOuter = (A.X == 0.f && B.X == 0.f) || (A.Y == 0.f && B.Y == 0.f) || (A.X == 100.f * GridX && B.X == 100.f * GridX) ||
					(A.Y == 100.f * GridY && B.Y == 100.f * GridY);
				// Edges holds triples of two vertex indices and a kind, where BorderEdges holds
				// pairs. Rim edges get 6 and pillar faces 12, so bit 0x8 is what sets a pillar
				// face apart.
				for (INT X : {Mesh->BorderEdges(e), Mesh->BorderEdges(e + 1), bOuter ? 6 : PillarFaceKind}) Mesh->Edges.AddItem(X);
			}
			Mesh->AltEdges = Mesh->Edges;
		}

		// Makes a soldier that is ready to search: placed on the mesh, in the group, and with the
		// enemy sensed just now at its real position. The knowledge record and the controller each
		// hold the enemy and its index, and both are filled with the same values.
		ABaseSoldier* AddSoldier(const FVector& Where)
		{
			ABaseSoldier* S = AddPatternNpc<ABaseSoldier>(Where.X);
			S->Level = Wall;
			AEAIController* C = Npcs.back();
			C->NavMesh = Mesh;
			C->Host = new FEAIControllerHost(*C, nullptr);
			C->Pawn->Location = Where;
			C->Pawn->CollisionHeight = 50.f;
			FVector Dropped;
			// The triangle must be right before a search is asked for; with -1 the request is
			// refused, as a test below shows.
			C->PawnTriangle = ABaseSoldier::LocateOnMesh(Mesh, NAME_None, Where, Dropped);
			Group->AddGroupPawn(C->Pawn);
			FNpcKnowledge& K = *C->Knowledge();
			K.AddKnownActor(Enemy);
			K.Enemy = Enemy;
			K.EnemyIndex = K.FindKnownActor(Enemy);
			// The reference is taken after AddKnownActor, since adding to the array may move its
			// elements.
			FKnownActor& R = K.KnownActors(K.EnemyIndex);
			R.LastKnownLocation = Enemy->Location;
			R.LastSensedTime = static_cast<FLOAT>(Now);
			C->Enemy = Enemy;
			C->EnemyIndex = K.EnemyIndex;
			Soldiers.push_back(S);
			return S;
		}

		// Native 1497 as script calls it: the target, three zero points, side 0, no area.
		void AskForCover(ABaseSoldier* S)
		{
			FScriptAssembler Code;
			Code.Native(1497).Token(EX_ObjectConst).Int(static_cast<INT>(scripttest::H(Enemy)));
			for (INT k = 0; k < 3; ++k) Code.VectorConst(0.f, 0.f, 0.f);
			Code.Token(EX_IntZero).EndParms();
			FScriptFrame Frame(nullptr, S, Code.Data(), Code.Size(), 0, nullptr);
			// Step runs the one native call, which starts the search and leaves the rest to later
			// frames. No result buffer is passed.
			Frame.Step(S, nullptr);
		}

		// Frames until every search has ended; a soldier that has found cover reserves it, as its script does.
		// bPollOnly runs the search's poll alone, without the rest of the soldier's frame.
		std::vector<FOutcome> RunSearches(UBOOL bPollOnly = 0, INT FrameLimit = 400)
		{
			// Outcomes are in the order in which the soldiers were added.
			std::vector<FOutcome> Out(Soldiers.size());
			for (INT f = 0; f < FrameLimit; ++f)
			{
				UBOOL bBusy = 0;
				for (size_t k = 0; k < Soldiers.size(); ++k)
				{
					ABaseSoldier* S = Soldiers[k];
					// A soldier whose search has ended is not run again, so its outcome stays as
					// recorded. One that still waits for the slot has SLT_CoverSearch set as well
					// and goes on counting as busy.
					if (S->LatentAction != SLT_CoverSearch) continue;
					if (bPollOnly) S->PollCoverSearch();
					else S->Tick(patterntest::Dt, 0);
					Out[k].Frames = f + 1;
					if (S->LatentAction == SLT_CoverSearch)
					{
						bBusy = 1;
						continue;
					}
					// Read in the frame the search ends, before another tick can change the latent
					// flags or the cover fields.
					Out[k].bFound = (S->LatentFlags & PLT_Success) != 0;
					Out[k].Location = S->CoverSearch.CoverLocation;
					Out[k].FirePoint = S->CoverSearch.CoverFirePoint;
					Out[k].VertexA = S->ChosenCover.VertexA;
					// Set at once, so that a soldier searching later finds this place taken.
					if (Out[k].bFound) S->ReservedPoint = Out[k].Location;
				}
				EndFrame();
				// Just the patterns' clock moves. Wall->TimeSeconds stands still here, which lets
				// a test compare the time of a failure exactly.
				SetTime(Now + patterntest::Dt);
				// Reaching FrameLimit ends the run too; a search still going then is reported as
				// not found, with its frame count at the limit.
				if (!bBusy) break;
			}
			return Out;
		}

		// No wall stands between the enemy's eyes and a soldier standing at P.
		UBOOL EnemySees(const FVector& P) const
		{
			// The eye is 40 above the enemy's centre, at 80 for its usual place, and the head 90
			// above P. With P at height 0 the line stays between 80 and 90, under the pillars'
			// 120, so a pillar in between hides the soldier.
			const FVector Eye = Enemy->Location + FVector(0.f, 0.f, 40.f);
			const FVector Head = P + FVector(0.f, 0.f, 90.f);
			for (const USoldierWallLevel::FWall& W : Wall->Walls)
				if (USoldierWallLevel::Crosses(W, Eye, Head)) return 0;
			return 1;
		}

		USoldierWallLevel* Wall = nullptr;
		AEPattern* Group = nullptr;
		UENavMesh* Mesh = nullptr;
		AEAIPawn* Enemy = nullptr;
		std::vector<ABaseSoldier*> Soldiers;
	};

	TEST_F(CoverSearchTest, ASquadOfTwoTakesTwoDifferentCoversFacingTheEnemy)
	{
		struct FCase
		{
			const char* What;
			FVector First, Second;
		} const Cases[] = {
			{"each nearest its own pillar", {200.f, 300.f, 50.f}, {200.f, 700.f, 50.f}},
			{"both nearest the same pillar: the second leaves it to the first", {200.f, 250.f, 50.f}, {200.f, 450.f, 50.f}},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			// Each case is played twice from a fresh scene, and the second run is there to be
			// compared with the first.
			std::vector<FOutcome> Runs[2];
			for (std::vector<FOutcome>& Run : Runs)
			{
				// The test framework has already called SetUp once, so each round closes the open
				// scene and opens a new one; the last is left for the framework's own TearDown.
				TearDown();
				SetUp();
				AddPillar(8, 3);
				AddPillar(8, 6);
				FinishMesh();
				ABaseSoldier* First = AddSoldier(Case.First);
				ABaseSoldier* Second = AddSoldier(Case.Second);
				AskForCover(First);
				AskForCover(Second);
				ASSERT_EQ(First->LatentAction, SLT_CoverSearch);
				// The second soldier is in the latent action too, though the slot belongs to the
				// first: waiting for a turn is part of the search.
				ASSERT_EQ(Second->LatentAction, SLT_CoverSearch);
				EXPECT_EQ(Manager->SoldierSlotPawn, First->Controller->Pawn) << "the first to ask searches first";
				Run = RunSearches();
				EXPECT_EQ(Manager->SoldierSlotPawn, nullptr) << "the search slot is free again";
			}
			const std::vector<FOutcome>& Out = Runs[0];
			for (size_t k = 0; k < Out.size(); ++k)
			{
				SCOPED_TRACE(k);
				ASSERT_TRUE(Out[k].bFound);
				EXPECT_FALSE(EnemySees(Out[k].Location)) << "the cover hides the soldier";
				// The pillars' faces away from the enemy lie at x 800.
				EXPECT_LE(Out[k].Location.X, 800.f) << "it stands on the far side of a pillar";
				EXPECT_EQ(Out[k].FirePoint, Enemy->Location) << "and can fire over it at the enemy";
				EXPECT_EQ(Out[k].Location, Runs[1][k].Location) << "the same scene gives the same covers";
			}
			EXPECT_NE(Out[0].VertexA, Out[1].VertexA);
			// A pillar's face is 100 long, so two places more than 125 apart cannot both lie along
			// one face.
			EXPECT_GT((Out[0].Location - Out[1].Location).Size(), 125.f) << "two covers, not one";
			EXPECT_LT(Out[0].Frames, Out[1].Frames) << "one soldier searches at a time";
		}
	}

	// The fight as the soldier pattern plays it: armed soldiers told of their
	// enemy search for cover one at a time, walk there and fire from it. The
	// walk is a stand-in that sets a pawn down where its move goal ends.
	TEST_F(CoverSearchTest, AnArmedSquadToldOfItsEnemyTakesTwoCoversAndFiresFromThem)
	{
		AddPillar(8, 3);
		AddPillar(8, 6);
		FinishMesh();
		AActor* Rifle = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		for (const FVector& Where : {FVector(200.f, 250.f, 50.f), FVector(200.f, 450.f, 50.f)})
			Cast<AEAIPawn>(AddSoldier(Where)->Controller->Pawn)->ArmedItem = Rifle;
		// The events name the enemy and its place; from here the soldiers start their searches
		// themselves, with no request from the test.
		for (ABaseSoldier* S : Soldiers) Manager->SendAIEvent(S->Controller, Event(AIEVENT_AwarenessFull, Enemy->Location, Enemy));
		UBOOL bAllFiring = 0;
		// At 30 frames a second 600 frames give the squad 20 seconds, and the loop ends sooner
		// once every soldier fires in the same frame.
		for (INT f = 0; f < 600 && !bAllFiring; ++f)
		{
			bAllFiring = 1;
			for (ABaseSoldier* S : Soldiers)
			{
				AEAIController* C = S->Controller;
				// The enemy stays in sight.
				FKnownActor& R = C->Knowledge()->KnownActors(C->EnemyIndex);
				// Renewed each frame, because the level's clock runs in this test and the sighting
				// would otherwise grow old.
				R.LastSensedTime = static_cast<FLOAT>(Wall->TimeSeconds);
				R.Set(KF_Visible, 1);
				UEGoal* Head = C->GoalList ? C->GoalList->Head : nullptr;
				if (Head && Head->GoalType == GOAL_MoveTo)
				{
					// The pawn is put at the goal before the success is reported, so the soldier
					// that hears of its arrival is already standing there.
					C->Pawn->Location = Head->GoalLocation;
					Manager->SendAIEvent(C, Event(AIEVENT_GoalSucceeded));
				}
				S->Tick(patterntest::Dt, 0);
				bAllFiring &= S->SoldierBehaviour == SB_Firing;
			}
			EndFrame();
			SetTime(Now + patterntest::Dt);
			// Both clocks advance together here, unlike in RunSearches: the soldiers' whole
			// behaviour runs, not a search alone.
			Wall->TimeSeconds += patterntest::Dt;
		}
		ASSERT_TRUE(bAllFiring);
		for (size_t k = 0; k < Soldiers.size(); ++k)
		{
			SCOPED_TRACE(k);
			ABaseSoldier* S = Soldiers[k];
			const FVector At = S->Controller->Pawn->Location;
			EXPECT_TRUE(S->PatternFlags & PTF_Combat);
			EXPECT_TRUE(S->PatternFlags & PTF_EngagedInCover) << "it reached its cover";
			EXPECT_EQ(At, S->CoverSearch.CoverLocation);
			EXPECT_FALSE(EnemySees(At)) << "the cover hides it";
			EXPECT_EQ(S->CurrentCover.Location, S->ChosenCover.Location);
			// The soldier is still in its cover state while it fires; the shooting shows in the
			// goal at the head of its list.
			EXPECT_EQ(FName(TEXT("s_TakeCoverB")), S->GetBehaviourStateName());
			const UEGoal* Head = S->Controller->GoalList->Head;
			ASSERT_NE(Head, nullptr);
			EXPECT_EQ(GOAL_Shoot, Head->GoalType) << "it fires from the cover";
			EXPECT_EQ(static_cast<AActor*>(Enemy), Head->Target);
		}
		EXPECT_NE(Soldiers[0]->ChosenCover.VertexA, Soldiers[1]->ChosenCover.VertexA);
		EXPECT_GT((Soldiers[0]->Controller->Pawn->Location - Soldiers[1]->Controller->Pawn->Location).Size(), 125.f) << "two covers, not one";
	}

	// Nothing but the script's own request keeps the controller's triangle current while the NPC walks its
	// rounds: an alerted soldier's search must start from where it stands, or it finds no cover at all.
	TEST_F(CoverSearchTest, AnAlertedSoldierSearchesForCoverFromTheTriangleItStandsOnNow)
	{
		FinishMesh();
		AActor* Rifle = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		const FVector Where(200.f, 250.f, 50.f);
		FVector Dropped;
		// Found once on the first mesh. Every case builds the same bare floor again, so the index
		// holds for all of them.
		const INT Standing = ABaseSoldier::LocateOnMesh(Mesh, NAME_None, Where, Dropped);
		// Must be above 0, or it could not be told from the stale values -1 and 0 used below.
		ASSERT_GT(Standing, 0);
		struct FCase
		{
			const char* What;
			INT Stale;
		} const Cases[] = {
			{"never located since it began its rounds", -1},
			{"located where its rounds began", 0},
			{"already right", Standing},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			TearDown();
			SetUp();
			FinishMesh();
			ABaseSoldier* S = AddSoldier(Where);
			Cast<AEAIPawn>(S->Controller->Pawn)->ArmedItem = Rifle;
			// Overwrites the correct triangle that AddSoldier has just stored.
			S->Controller->PawnTriangle = Case.Stale;
			Manager->SendAIEvent(S->Controller, Event(AIEVENT_AwarenessFull, Enemy->Location, Enemy));
			// The delivery pass runs without a tick, so the event alone has to start the fight,
			// renew the triangle and begin the search.
			EndFrame();
			ASSERT_TRUE(S->IsFighting());
			EXPECT_EQ(Standing, S->Controller->PawnTriangle);
			EXPECT_EQ(SLT_CoverSearch, S->LatentAction) << "the search runs";
		}
	}

	TEST_F(CoverSearchTest, ASearchThatFindsNothingEndsWithZeroPointsAndNotesWhen)
	{
		enum EChange { NoPillars, TargetGone, SecondThreatInTheOpen };
		struct FCase
		{
			const char* What;
			EChange Change;
			DWORD FlagsAfter;
		} const Cases[] = {
			{"no wall hides from the enemy", NoPillars, 0},
			{"the target is destroyed while the search runs", TargetGone, 0},
			{"every cover lies open to a second threat", SecondThreatInTheOpen, SDF_SecondThreatSeesAll},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			TearDown();
			SetUp();
			// Without pillars the outline has rim edges alone and there is no wall to block the
			// enemy's view.
			if (Case.Change != NoPillars)
			{
				AddPillar(8, 3);
				AddPillar(8, 6);
			}
			FinishMesh();
			ABaseSoldier* S = AddSoldier(FVector(200.f, 300.f, 50.f));
			if (Case.Change == SecondThreatInTheOpen)
			{
				AEAIPawn* Second = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
				Second->Location = FVector(500.f, 500.f, 40.f);
				FNpcKnowledge& K = *S->Controller->Knowledge();
				K.AddKnownActor(Second);
				const INT Index = K.FindKnownActor(Second);
				// The record is put at (300, 500), on the soldier's side of the pillars, and
				// differs from the pawn's own (500, 500). From there the faces that hide from the
				// enemy lie open.
				K.KnownActors(Index).LastKnownLocation = FVector(300.f, 500.f, 40.f);
				S->Controller->SecondThreatIndex = Index;
				S->CivilianFlags |= CVF_SecondThreat;
			}
			// A leftover that is not zero, so the zero checked below shows that the failed search
			// cleared it.
			S->CoverSearch.CoverLocation = FVector(1.f, 2.f, 3.f);
			AskForCover(S);
			ASSERT_EQ(S->LatentAction, SLT_CoverSearch);
			if (Case.Change == TargetGone)
			{
				// One frame lets the search get under way before its target goes.
				S->Tick(patterntest::Dt, 0);
				EndFrame();
				// What the level's cleanup leaves of a destroyed actor's references.
				S->CoverSearch.Target = nullptr;
			}
			// The second-threat case runs the poll alone, so nothing else in the soldier's frame
			// acts on the threat index and flag set by hand above.
			RunSearches(Case.Change == SecondThreatInTheOpen);
			EXPECT_EQ(S->LatentAction, 0);
			// Neither success nor running: together with a latent action of 0 this is how script
			// tells a failed search from one that goes on.
			EXPECT_FALSE(S->LatentFlags & PLT_Success);
			EXPECT_FALSE(S->LatentFlags & PLT_Running);
			EXPECT_EQ(S->CoverSearch.CoverLocation, FVector(0.f, 0.f, 0.f));
			EXPECT_EQ(S->CoverSearch.CoverFirePoint, FVector(0.f, 0.f, 0.f));
			EXPECT_EQ(S->CoverSearchTime, Wall->TimeSeconds) << "the failure's time is kept";
			EXPECT_EQ(S->SoldierFlags & SDF_SecondThreatSeesAll, Case.FlagsAfter);
			EXPECT_EQ(Manager->SoldierSlotPawn, nullptr);
		}
	}

	TEST_F(CoverSearchTest, NoSearchStartsForAPawnOffTheMesh)
	{
		AddPillar(8, 3);
		FinishMesh();
		ABaseSoldier* S = AddSoldier(FVector(200.f, 300.f, 50.f));
		S->Controller->PawnTriangle = -1;
		// An earlier success is left standing, so the refused request has to clear it; otherwise
		// script would take the old result for a new cover.
		S->LatentFlags |= PLT_Success;
		AskForCover(S);
		EXPECT_EQ(S->LatentAction, 0);
		EXPECT_FALSE(S->LatentFlags & PLT_Success);
		EXPECT_EQ(Manager->SoldierSlotPawn, nullptr);
	}
}

namespace
{
	// Vertices run row by row, one more to a row than squares: (8, 4) is 4 * 17 + 8 = 76, and (8,
	// 3) is 59.
	constexpr INT GridVertex(INT i, INT j) { return j * (GridX + 1) + i; }

	TEST_F(CoverSearchTest, TheExposureTestFiresOverTheWallOrPastTheNearerEndOfTheEdgeInTheWay)
	{
		const FLOAT High = 1.0e9f;
		// The first pillar covers y 300 to 400 and the second y 600 to 700. The shot at (980, 900)
		// meets the second, whose nearer corner is (900, 600), and the expected fire point (900,
		// 570) lies 30 before it in y. The target at (1000, 420) is about 200 from the cover's
		// corner at (800, 400), the enemy at (1400, 500) about 600, so just the former is in
		// reach.
		struct FCase
		{
			const char* What;
			FVector Target;
			FLOAT Top;
			UBOOL bFires;
			FVector FirePoint;
			UBOOL bInReach;
			DWORD FlagsAfter;
		} const Cases[] = {
			{"over a waist-high pillar at the enemy", {1400.f, 500.f, 40.f}, PillarTop, 1, {1400.f, 500.f, 40.f}, 0, 0},
			{"a pillar as high as anything stops the shot over it", {1400.f, 500.f, 40.f}, High, 0, {0.f, 0.f, 0.f}, 0, 0},
			{"a low shot from within 250 is in reach", {1000.f, 420.f, 40.f}, PillarTop, 1, {1000.f, 420.f, 40.f}, 1, 0},
			{"the second pillar in the way: past its nearer corner, 30 on", {980.f, 900.f, 40.f}, PillarTop, 1, {900.f, 570.f, 135.f}, 0, 0},
			{"no corner of it to fire past: noted as high", {980.f, 900.f, 40.f}, High, 0, {0.f, 0.f, 0.f}, 0, SDF_ExposedHigh},
			{"a target 150 off the mesh is not located: the open way, which the pillar stops", {1000.f, 1150.f, 40.f}, PillarTop, 0,
				{0.f, 0.f, 0.f}, 0, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			TearDown();
			SetUp();
			AddPillar(8, 3);
			AddPillar(8, 6);
			FinishMesh();
			// Heights change after the mesh is finished, so the outline and its edge kinds are the
			// same in every case and the traces alone differ.
			for (USoldierWallLevel::FWall& W : Wall->Walls) W.Top = Case.Top;
			ABaseSoldier* S = AddSoldier(FVector(200.f, 300.f, 50.f));
			// Along the first pillar's face away from the enemy: a long-edge spot.
			FCoverSpot Spot;
			// A to B is the face at x 800, from (800, 400) to (800, 300); C at (900, 400) is the
			// next corner on the other side of A.
			Spot.VertexA = GridVertex(8, 4);
			Spot.VertexB = GridVertex(8, 3);
			Spot.VertexC = GridVertex(9, 4);
			Spot.EdgeKind = PillarFaceKind;
			// The spot must be prepared before it is tested: this call works out the flags, such
			// as the 0x04 checked next, from the vertices and the threat's position.
			ASSERT_TRUE(S->PrepareCoverSpot(Mesh, NAME_None, Spot, Enemy->Location));
			ASSERT_TRUE(Spot.SpotFlags & 0x04);
			// The 7s are values no case expects, so a refusal has to write the zero point and the
			// zero reach itself.
			FVector Fire(7.f, 7.f, 7.f);
			UBOOL bReach = 7;
			EXPECT_EQ(Case.bFires, S->TestCoverExposure(Mesh, NAME_None, Spot, Case.Target, Fire, bReach, 0, 0, 0, 0));
			EXPECT_TRUE(Fire.Equals(Case.FirePoint, 0.01f)) << Fire.X << ' ' << Fire.Y << ' ' << Fire.Z;
			EXPECT_EQ(Case.bInReach, bReach);
			EXPECT_EQ(Case.FlagsAfter, S->SoldierFlags & (SDF_ExposedHigh | SDF_ExposedLow));
		}
	}
}

namespace
{
	TEST_F(CoverSearchTest, TheSearchAroundAnActorNotesAnotherMeshBaseAndTakesTheAreaOnlyForAPlacedEnemy)
	{
		struct FCase
		{
			const char* What;
			UBOOL bOtherBase;
			INT Area;
			FLOAT KnownTriangleTime;
			UBOOL bOthersWaiting;
			DWORD BaseFlags;
			INT AreaAfter;
			UBOOL bTakesSlot;
		} const Cases[] = {
			{"on the soldier's own mesh base, no area", 0, -1, 1.f, 0, 0, -1, 1},
			{"on another mesh base", 1, -1, 1.f, 0, 1, -1, 1},
			{"an area while the enemy's triangle is known", 0, 3, 1.f, 0, 0, 3, 1},
			{"an area while it is not", 0, 3, 0.f, 0, 0, -1, 1},
			{"soldiers waiting for the slot keep it from a newcomer", 0, -1, 1.f, 1, 0, -1, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			TearDown();
			SetUp();
			AddPillar(8, 3);
			FinishMesh();
			ABaseSoldier* S = AddSoldier(FVector(200.f, 300.f, 50.f));
			// A time of 0 stands for a triangle that is not known, and then the area of 3 asked
			// for is dropped to -1.
			S->Controller->Knowledge()->KnownActors(S->Controller->EnemyIndex).KnownTriangleTime = Case.KnownTriangleTime;
			// Puts another pawn in the queue, so the slot, though free, does not go to the soldier
			// that asks now. Its search is still expected to start, as one that waits.
			if (Case.bOthersWaiting) Manager->TakeTurn(Enemy, Manager->SoldierTurns, 1);
			AActor* Anchor = Enemy;
			FScriptAssembler Code;
			Code.Native(1491).Token(EX_ObjectConst).Int(static_cast<INT>(scripttest::H(Enemy)));
			// Passing no base leaves bit 1 of BaseFlags clear; a base other than the soldier's own
			// sets it.
			if (Case.bOtherBase) Code.Token(EX_ObjectConst).Int(static_cast<INT>(scripttest::H(Anchor)));
			else Code.Token(EX_NoObject);
			for (INT k = 0; k < 3; ++k) Code.VectorConst(1.f, 2.f, 3.f);
			Code.IntConst(9).Token(EX_ObjectConst).Int(static_cast<INT>(scripttest::H(Anchor))).IntConst(Case.Area).EndParms();
			FScriptFrame Frame(nullptr, S, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(S, nullptr);
			EXPECT_EQ(S->LatentAction, SLT_CoverSearch);
			EXPECT_TRUE(S->LatentFlags & PLT_Running);
			EXPECT_EQ(S->CoverSearch.BaseFlags & 1u, Case.BaseFlags);
			EXPECT_EQ(S->CoverSearch.AreaTriangle, Case.AreaAfter);
			EXPECT_EQ(S->CoverSearch.Anchor, Anchor);
			EXPECT_FALSE(S->CoverSearch.SearchFlags & CSF_Advancing);
			EXPECT_EQ(Manager->SoldierSlotPawn == S->Controller->Pawn, Case.bTakesSlot);
		}
	}
}

namespace
{
	// The first pillar's face away from the enemy, as the soldier's current cover.
	void HoldFirstPillarFace(ABaseSoldier* S, UENavMesh* Mesh, const FVector& Threat)
	{
		// Starts from an empty spot so that nothing of an earlier cover stays, then names the face
		// by its vertices. PrepareCoverSpot comes last because it derives the rest from them, and
		// the mesh must be finished by then.
		S->CurrentCover = FCoverSpot();
		S->CurrentCover.VertexA = GridVertex(8, 4);
		S->CurrentCover.VertexB = GridVertex(8, 3);
		S->CurrentCover.VertexC = GridVertex(9, 4);
		S->CurrentCover.EdgeKind = PillarFaceKind;
		S->PrepareCoverSpot(Mesh, NAME_None, S->CurrentCover, Threat);
	}

	TEST_F(CoverSearchTest, TheCoverQuestionsFromScriptAnswerForTheCoverHeld)
	{
		AddPillar(8, 3);
		AddPillar(8, 6);
		FinishMesh();
		ABaseSoldier* S = AddSoldier(FVector(200.f, 300.f, 50.f));
		HoldFirstPillarFace(S, Mesh, Enemy->Location);
		auto Ask = [&](FScriptAssembler& Code, BYTE* Locals) {
			// Neither 0 nor 1, so a native that returns nothing fails the comparison.
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, S, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(S, &Answer);
			return Answer;
		};
		// Needed before any code with the Local token is stepped; that token names a byte offset
		// in Locals, where the native writes its out value.
		scripttest::RegisterTestTokens();
		struct FCase
		{
			const char* What;
			FVector Point;
			UBOOL bCovered;
		} const Covered[] = {
			{"the enemy across the pillar", {1400.f, 500.f, 40.f}, 1},
			{"a point on the soldier's own side", {300.f, 350.f, 40.f}, 0},
		};
		for (const FCase& Case : Covered)
		{
			SCOPED_TRACE(Case.What);
			FScriptAssembler Code;
			Code.Native(1493).VectorConst(Case.Point.X, Case.Point.Y, Case.Point.Z).EndParms();
			EXPECT_EQ(Case.bCovered, Ask(Code, nullptr));
		}

		struct FFire
		{
			const char* What;
			FLOAT Top;
			UBOOL bFires;
		} const Fire[] = {
			{"over the waist-high pillar at where the enemy was last known", PillarTop, 1},
			{"a pillar as high as anything", 1.0e9f, 0},
		};
		for (const FFire& Case : Fire)
		{
			SCOPED_TRACE(Case.What);
			for (USoldierWallLevel::FWall& W : Wall->Walls) W.Top = Case.Top;
			alignas(16) BYTE Locals[16] = {};
			FScriptAssembler Code;
			Code.Native(1564).Token(scripttest::Local).Byte(0).Token(EX_False).EndParms();
			EXPECT_EQ(Case.bFires, Ask(Code, Locals));
			// The fire point is where the enemy was last known, which AddSoldier set to its real
			// location, and zero when there is no shot.
			EXPECT_EQ(Case.bFires ? Enemy->Location : FVector(0.f, 0.f, 0.f), *reinterpret_cast<const FVector*>(Locals));
		}

		struct FOnMesh
		{
			const char* What;
			FVector Known;
			UBOOL bOnMesh, bOffMesh;
		} const OnMesh[] = {
			{"last known on the floor", {1400.f, 500.f, 40.f}, 1, 0},
			{"last known 500 beyond its edge", {1400.f, 1500.f, 40.f}, 0, 1},
		};
		for (const FOnMesh& Case : OnMesh)
		{
			SCOPED_TRACE(Case.What);
			FNpcKnowledge& K = *S->Controller->Knowledge();
			// Moves the memory and not the enemy: at y 1500 it lies 500 past the floor's edge at
			// 1000.
			K.KnownActors(K.EnemyIndex).LastKnownLocation = Case.Known;
			// The first byte starts as 7, so the out flag has to be written in both cases,
			// including the one that expects 0.
			alignas(16) BYTE Locals[16] = {7};
			FScriptAssembler Code;
			Code.Native(2107).Token(scripttest::Local).Byte(0).EndParms();
			EXPECT_EQ(Case.bOnMesh, Ask(Code, Locals));
			EXPECT_EQ(Case.bOffMesh, *reinterpret_cast<const UBOOL*>(Locals));
		}
	}

	TEST_F(CoverSearchTest, TheSideStepNeedsRoomOnThePeekSideAndTheKnownPlaceAClearLine)
	{
		AddPillar(8, 3);
		FinishMesh();
		ABaseSoldier* S = AddSoldier(FVector(500.f, 500.f, 50.f));
		APawn* Body = S->Controller->Pawn;
		Body->Rotation = FRotator(0, 0, 0);
		// The soldier stands at y 500 and the walls 65 to either side. Selector 0 tests the side
		// at 435 and selector 1 the side at 565; option 0x4 swaps the two, and 0x2 grants the step
		// even with the wall in place.
		struct FCase
		{
			const char* What;
			DWORD PeekOptions;
			INT Selector;
			FLOAT WallY;
			UBOOL bRoom;
		} const Cases[] = {
			{"nothing beside it", 0, 0, 0.f, 1},
			{"a wall 65 to its right, where its step ends", 0, 0, 435.f, 0},
			{"a wall 65 to its left: the right is free", 0, 0, 565.f, 1},
			{"the other selector steps left, into the wall", 0, 1, 565.f, 0},
			{"reversed, the other selector steps right again", 0x4, 1, 565.f, 1},
			{"side steps always allowed", 0x2, 0, 435.f, 1},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Wall->Walls.clear();
			// A WallY of 0 means no wall. The others run from x 300 to 700, well past the soldier
			// at 500 on both ends.
			if (Case.WallY > 0.f) Wall->Walls.push_back({300.f, Case.WallY, 700.f, Case.WallY});
			S->PeekOptions = Case.PeekOptions;
			S->GrenadeSideSelector = Case.Selector;
			FScriptAssembler Code;
			Code.Native(1567).EndParms();
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, S, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(S, &Answer);
			EXPECT_EQ(Case.bRoom, Answer);
		}

		struct FSight
		{
			const char* What;
			FVector Known;
			UBOOL bSeen;
		} const Sights[] = {
			{"known in the open", {500.f, 900.f, 40.f}, 1},
			{"known behind the pillar", {1000.f, 350.f, 40.f}, 0},
		};
		Wall->Walls.clear();
		// The side-step cases cleared the walls, so the pillar is added again for its faces; the
		// mesh was finished with its triangles off and needs no new linking.
		AddPillar(8, 3);
		for (const FSight& Case : Sights)
		{
			SCOPED_TRACE(Case.What);
			FNpcKnowledge& K = *S->Controller->Knowledge();
			// The sight line goes to the remembered place. From (500, 500) to (1000, 350) it meets
			// the pillar's face at y 400 near x 833 and is blocked.
			K.KnownActors(K.EnemyIndex).LastKnownLocation = Case.Known;
			FScriptAssembler Code;
			Code.Native(1596).EndParms();
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, S, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(S, &Answer);
			EXPECT_EQ(Case.bSeen, Answer);
			EXPECT_EQ(Body->Location + FVector(0.f, 0.f, 25.f), Wall->LastStart) << "from half its height above it";
		}
	}

	TEST_F(CoverSearchTest, ThePlaceAlongTheCoverWallIsWhereTheCornerHidesTheSoldier)
	{
		AddPillar(8, 3);
		FinishMesh();
		ABaseSoldier* S = AddSoldier(FVector(200.f, 300.f, 50.f));
		HoldFirstPillarFace(S, Mesh, Enemy->Location);
		S->CurrentCover.SpotFlags &= ~0x04u;
		// Where the half-angle offset puts the soldier along the face, seen from the enemy.
		const FVector A = Mesh->Vertices(GridVertex(8, 4));
		// The point 35 in from the corner (800, 400) along both axes, (835, 365), which is inside
		// the pillar's square.
		const FVector Inside = A + FVector(35.f, -35.f, 0.f);
		const FVector FromEnemy = FVector(Inside.X - Enemy->Location.X, Inside.Y - Enemy->Location.Y, 0.f).SafeNormal();
		// The direction (0, -1, 0) runs along the face from vertex A to vertex B, so the place
		// expected is at y 400 - Offset.
		const FLOAT Offset = ABaseSoldier::CornerOffset(FVector(0.f, -1.f, 0.f), FromEnemy, 0);
		ASSERT_GT(Offset, 35.f);
		// Pawns stand at x 795, 5 off the face, except the one at x 300, which is too far for a
		// step and sets the far flag instead. A difference of 50 along the face either way asks
		// for a step, and the out flag tells the two directions apart.
		struct FCase
		{
			const char* What;
			FVector Pawn;
			DWORD SpotFlags;
			UBOOL bResult, bFar, bOut;
		} const Cases[] = {
			{"standing at the place already", {795.f, 400.f - Offset, 50.f}, 0, 0, 0, 0},
			{"50 short of it along the face: step there", {795.f, 400.f - Offset + 50.f, 50.f}, 0, 1, 0, 0},
			{"50 beyond it: step back, standing farther out", {795.f, 400.f - Offset - 50.f, 50.f}, 0, 1, 0, 1},
			{"far off: it must move far", {300.f, 400.f - Offset, 50.f}, 0, 0, 1, 1},
			{"a corner spot has no place along a wall", {795.f, 350.f, 50.f}, 0x02, 0, 0, 0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			S->Controller->Pawn->Location = Case.Pawn;
			// Replaces whatever PrepareCoverSpot decided, so each case picks its own kind of spot.
			S->CurrentCover.SpotFlags = Case.SpotFlags;
			alignas(16) BYTE Locals[48] = {};
			scripttest::RegisterTestTokens();
			FScriptAssembler Code;
			Code.Native(1495);
			// Four out values: the place at 0, the look point at 16, the far flag at 32 and the
			// out flag at 36. The loop's Offset is a byte position and hides the distance of the
			// same name.
			for (BYTE Offset : {0, 16, 32, 36}) Code.Token(scripttest::Local).Byte(Offset);
			Code.Token(EX_False).EndParms();
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, S, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(S, &Answer);
			EXPECT_EQ(Case.bResult, Answer);
			EXPECT_EQ(Case.bFar, *reinterpret_cast<const UBOOL*>(Locals + 32));
			// The out flag is compared just for a spot along a wall within a step's range; for the
			// far case the table's value goes unchecked.
			if (!(Case.SpotFlags & 0x02) && !Case.bFar) EXPECT_EQ(Case.bOut, *reinterpret_cast<const UBOOL*>(Locals + 36));
			if (Case.bResult)
			{
				// From the corner along the face by Offset, then 5 away from the wall and 5 up,
				// which gives x 795 and height 5.
				const FVector Expected = A + Offset * FVector(0.f, -1.f, 0.f) - 5.f * FVector(1.f, 0.f, 0.f) + FVector(0.f, 0.f, 5.f);
				EXPECT_TRUE(reinterpret_cast<const FVector*>(Locals)->Equals(Expected, 0.01f));
				EXPECT_EQ(A + FVector(0.f, 0.f, 100.f), *reinterpret_cast<const FVector*>(Locals + 16)) << "looking over the corner";
			}
		}
	}
}

namespace
{
	TEST_F(CoverSearchTest, WhatTheEnemySeesOfTheCoverTopAndWhatAStandingSoldierWouldSee)
	{
		AddPillar(8, 3);
		FinishMesh();
		ABaseSoldier* S = AddSoldier(FVector(700.f, 350.f, 50.f));
		HoldFirstPillarFace(S, Mesh, Enemy->Location);
		auto Ask = [&](FScriptAssembler& Code) {
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, S, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(S, &Answer);
			return Answer;
		};
		// The trace falls from 160 at x 800 to 100 at x 1400, so it is still at 150 over the
		// pillar's far face and clears 120. In the last case the line must end at an enemy, and
		// the enemy stands at y 500, not at the 350 asked about.
		struct FTop
		{
			const char* What;
			FLOAT Top;
			UBOOL bTraceEnemy;
			UBOOL bSees;
		} const Tops[] = {
			{"over a waist-high pillar the top is in the open", PillarTop, 0, 1},
			{"a pillar as high as anything hides it", 1.0e9f, 0, 0},
			{"a line that reaches nobody is no line to the enemy", PillarTop, 1, 0},
		};
		for (const FTop& Case : Tops)
		{
			SCOPED_TRACE(Case.What);
			for (USoldierWallLevel::FWall& W : Wall->Walls) W.Top = Case.Top;
			FScriptAssembler Code;
			Code.Native(1521).VectorConst(1400.f, 350.f, 100.f).Token(EX_False).Token(Case.bTraceEnemy ? EX_True : EX_False).EndParms();
			EXPECT_EQ(Case.bSees, Ask(Code));
			EXPECT_EQ(FVector(800.f, 400.f, 160.f), Wall->LastStart) << "from 160 above the cover's corner";
		}

		struct FStanding
		{
			const char* What;
			UBOOL bCrouched;
			FVector Enemy;
			UBOOL bSees;
		} const Standing[] = {
			{"standing already: nothing to ask", 0, {1400.f, 350.f, 40.f}, 0},
			{"crouched, the enemy across the high pillar", 1, {1400.f, 350.f, 40.f}, 0},
			{"crouched, the enemy in the open", 1, {700.f, 900.f, 40.f}, 1},
		};
		for (USoldierWallLevel::FWall& W : Wall->Walls) W.Top = 1.0e9f;
		APawn* Body = S->Controller->Pawn;
		Body->StandHeight = 90.f;
		for (const FStanding& Case : Standing)
		{
			SCOPED_TRACE(Case.What);
			// Just the crouch bit changes; the pawn's other flags are kept.
			Body->PawnFlags = Case.bCrouched ? (Body->PawnFlags | PF_IsCrouched) : (Body->PawnFlags & ~PF_IsCrouched);
			// The pawn itself is moved here, where the known-place test above changed the record
			// instead.
			Enemy->Location = Case.Enemy;
			// Counted afresh for each case, so the 0 expected for a standing soldier shows that it
			// was answered without a trace.
			Wall->Traces = 0;
			FScriptAssembler Code;
			Code.Native(1671).EndParms();
			EXPECT_EQ(Case.bSees, Ask(Code));
			if (Case.bCrouched) EXPECT_EQ(Body->Location + FVector(0.f, 0.f, 90.f), Wall->LastStart) << "from its standing height";
			else EXPECT_EQ(0, Wall->Traces);
		}
	}
}
