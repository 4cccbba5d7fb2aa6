// How dark a civilian finds a point, its own spot and the way ahead, asked
// from bytecode: concealed points, the dark way to an event, stopping in a
// shadow, the way towards the enemy and the sampled way along its walk; and
// the leader's point and ladder questions of a civilian that follows.
#include "CivilianWalledFixture.h"

#include "ai/Controller/EAIControllerHost.h"
#include "engine/Level/Info.h"
#include "engine/Level/LevelInfo.h"

using namespace patterntest;

namespace
{
	// The tests count anything from 25 up as light for a standing civilian, so a band of 100 is
	// lit beyond doubt and X alone decides which side of its edge a point is on.
	constexpr FLOAT Bright = 100.f;

	// The pawn starts at X 100, Y 400 on a laid floor, and the tests put light, walls and enemies
	// at distances measured from there. A point's light comes from the wall level's boxes, while
	// the pawn's own light is its CachedVisibility, so a test can set the two apart.
	class CivilianDarknessTest : public civtest::CivilianWalledTest
	{
	protected:
		void SetUp() override
		{
			CivilianWalledTest::SetUp();
			LayFloor();
			Stand(FVector(100, 400, 0));
		}
		// Light Bright over X in [X0, X1], dark elsewhere.
		void LightBand(FLOAT X0, FLOAT X1) { Walls->Lights = {{FVector(X0, -1e4f, -1e4f), FVector(X1, 1e4f, 1e4f), Bright}}; }
		// With 1 the way towards the known enemy is judged in one call; with 0 each call takes a
		// further step along the walk to WaitFocus, so repeated calls can give different answers.
		// The cases read 1 as dark, 0 as lit and 2 as not decided yet.
		INT FleeRoute(UBOOL bEnemy) { return Civilian->FindFleeRoute(bEnemy); }
	};

	// Either shadow or a wall is enough. The line from the pawn at (100, 400) to (800, 100)
	// crosses X 700 at Y 143, inside the wall's 0 to 300, so that bright point is hidden. The line
	// to (800, 500) crosses at Y 486 and passes the wall's end.
	TEST_F(CivilianDarknessTest, APointIsConcealedInShadowOrBehindAWallAndNeverOffTheMesh)
	{
		LightBand(500.f, 1000.f);
		Walls->Walls = {{700.f, 0.f, 700.f, 300.f}};
		struct FCase
		{
			const char* Name;
			FVector P;
			UBOOL bConcealed;
		} const Cases[] = {
			{"a dark point in sight", FVector(300, 400, 0), 1},
			{"a bright point behind a wall", FVector(800, 100, 0), 1},
			{"a bright point in sight", FVector(800, 500, 0), 0},
			{"off the mesh", FVector(300, 1400, 0), 0},
		};
		for (const FCase& C : Cases)
		{
			// A concealed point clears this flag, so it has to be raised again for each case;
			// otherwise a refused point could not show that it leaves the flag alone.
			Civilian->CivilianFlags = CVF_ChoosePoint;
			// The odd start value shows whether the point was written: a refusal must leave it at
			// -1, -1, -1, and a success must copy the asked point.
			FVector Out(-1, -1, -1);
			FScriptAssembler Code;
			// The zero vector fills the native's second argument, the resulting point. Its value
			// is checked through the direct call below, not through bytecode.
			Code.Native(2287).VectorConst(C.P.X, C.P.Y, C.P.Z).VectorConst(0, 0, 0);
			// Ask's word starts as -7, so the comparison is limited to the low byte, which is
			// where the truth value is read.
			EXPECT_EQ(C.bConcealed, Ask(Code) & 0xff) << C.Name;
			EXPECT_EQ(C.bConcealed, Civilian->IsConcealedPoint(C.P, Out)) << C.Name;
			EXPECT_EQ(C.bConcealed ? C.P : FVector(-1, -1, -1), Out) << C.Name;
			EXPECT_EQ(C.bConcealed ? 0u : DWORD(CVF_ChoosePoint), Civilian->CivilianFlags & CVF_ChoosePoint) << C.Name;
		}
	}

	// Two natives share this test. The first weighs the light at the event's end together with the
	// pawn's own; the second decides whether to stop, from the pawn's light or a given point's,
	// and also wants a free activity, no weapon stance and room ahead.
	TEST_F(CivilianDarknessTest, TheWayToTheEventIsDarkWhenItsEndAndThePawnAreAndAShadowToStopInIsBelowTheMiddleLight)
	{
		struct FCase
		{
			const char* Name;
			FLOAT LitFrom;
			FLOAT PawnLight;
			UBOOL bDark;
		} const Cases[] = {
			{"a dark way of 550 ending in light", 600.f, 0.f, 0},
			{"a dark way ending in the dark", 700.f, 0.f, 1},
			{"the pawn itself in light", 700.f, 50.f, 0},
		};
		for (const FCase& C : Cases)
		{
			LightBand(C.LitFrom, 1000.f);
			Body->CachedVisibility = C.PawnLight;
			// The end lies 550 ahead of the pawn at X 100. A band from 600 therefore covers it,
			// while one from 700 leaves it dark, and the third case then fails on the pawn's own
			// light of 50 alone.
			Civilian->CurrentEvent.SecondLocation = FVector(650, 400, 0);
			FScriptAssembler Code;
			Code.Native(1594);
			EXPECT_EQ(C.bDark, Ask(Code) & 0xff) << C.Name;
		}

		// The band now splits the two points given below: X 300 is dark and X 800 is lit.
		LightBand(500.f, 1000.f);
		// The middle light is 20 and must be undercut: 19 stops, 20 does not. A zero point means
		// that no point is given. It lies outside the band and would otherwise pass as dark, yet
		// the case at 20 expects no stop. Activity 8 still allows a stop, as 0 does, but 3 forbids
		// it.
		struct FStop
		{
			const char* Name;
			FLOAT PawnLight;
			FVector P;
			DWORD Stance;
			INT Activity;
			UBOOL bFree;
			UBOOL bStop;
		} const Stops[] = {
			{"the pawn below the middle of shadow and light", 19.f, FVector(0, 0, 0), 0, 0, 1, 1},
			{"the pawn at the middle", 20.f, FVector(0, 0, 0), 0, 0, 1, 0},
			{"the pawn lit, the point dark", 50.f, FVector(300, 400, 0), 0, 8, 1, 1},
			{"the pawn lit, the point lit", 50.f, FVector(800, 400, 0), 0, 0, 1, 0},
			{"in the weapon stance", 0.f, FVector(0, 0, 0), 1, 0, 1, 0},
			{"busy with something else", 0.f, FVector(0, 0, 0), 0, 3, 1, 0},
			{"no room ahead", 0.f, FVector(0, 0, 0), 0, 0, 0, 0},
		};
		// All four conditions are written for every case, because they live on the pawn, the
		// controller, the civilian and the level and would carry over to the next one.
		for (const FStop& S : Stops)
		{
			Body->CachedVisibility = S.PawnLight;
			Npcs[0]->StanceFlags = S.Stance;
			Civilian->ActivityCode = S.Activity;
			Walls->bPointsFree = S.bFree;
			FScriptAssembler Code;
			Code.Native(3490).VectorConst(S.P.X, S.P.Y, S.P.Z);
			EXPECT_EQ(S.bStop, Ask(Code) & 0xff) << S.Name;
		}
	}

	// Crouching widens both limits. Standing, the reach ends just below 650 and a light of 25 is
	// too much; crouched, 700 is still within reach, 750 is not, and 25 passes as dark.
	TEST_F(CivilianDarknessTest, TheWayTowardsTheEnemyIsJudgedByItsLightOnlyWithinReach)
	{
		AEAIPawn* Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		// One box covers the whole level, so the place of a sample does not matter and each case
		// just changes the box's light.
		Walls->Lights = {{FVector(-1e4f, -1e4f, -1e4f), FVector(1e4f, 1e4f, 1e4f), 25.f}};
		struct FCase
		{
			const char* Name;
			FLOAT Distance;
			UBOOL bCrouched;
			FLOAT Light;
			INT Expected;
		} const Cases[] = {
			{"standing, 649 away, dark", 649.f, 0, 10.f, 1},
			{"standing, 650 away, dark", 650.f, 0, 10.f, 0},
			{"standing, near, in half light", 300.f, 0, 25.f, 0},
			{"crouched the half light counts as dark", 300.f, 1, 25.f, 1},
			{"crouched, 700 away, dark", 700.f, 1, 10.f, 1},
			{"crouched, 750 away, dark", 750.f, 1, 10.f, 0},
		};
		for (const FCase& C : Cases)
		{
			// The list is emptied so that the new record gets index 0, which is what EnemyIndex
			// names below.
			Npcs[0]->Knowledge()->KnownActors.Empty();
			// The distance is put into the record and not into the enemy's own Location, so it is
			// the last known place that the reach is measured to.
			Know(Enemy, Body->Location + FVector(C.Distance, 0, 0));
			Npcs[0]->Enemy = Enemy;
			Npcs[0]->EnemyIndex = 0;
			Npcs[0]->PostureFlags = C.bCrouched ? 1 : 0;
			Walls->Lights[0].Light = C.Light;
			EXPECT_EQ(C.Expected, FleeRoute(1)) << C.Name;
		}
		// Enemy and EnemyIndex stay set. Without a record behind them the answer is undecided, not
		// lit.
		Npcs[0]->Knowledge()->KnownActors.Empty();
		EXPECT_EQ(FRA_Undecided, FleeRoute(1)) << "no enemy known";
	}

	// The long way runs from X 100 to 900, so samples 300, 400 and 500 along it fall on X 400, 500
	// and 600. The band from 450 to 550 hits just the second, which leaves two dark samples in a
	// row after four calls, one short of an answer. The short way is 200 long and its end at X 300
	// decides at once.
	TEST_F(CivilianDarknessTest, TheWayAheadNeedsThreeSamplesInARowAndAShortWayAnswersFromItsEnd)
	{
		struct FCase
		{
			const char* Name;
			FVector Focus;
			FLOAT LitFrom, LitTo;
			std::vector<INT> Answers;
		} const Cases[] = {
			{"a long dark way: dark on the third sample", FVector(900, 400, 0), 5000.f, 6000.f, {2, 2, 1}},
			{"a long lit way", FVector(900, 400, 0), 0.f, 6000.f, {2, 2, 0}},
			// Samples at 300, 400 and 500 along the way: the lit one at 400 starts the count again.
			{"a lit sample between dark ones", FVector(900, 400, 0), 450.f, 550.f, {2, 2, 2, 2}},
			{"a short way: at once, from its end", FVector(300, 400, 0), 250.f, 6000.f, {0, 0}},
			{"a short dark way", FVector(300, 400, 0), 5000.f, 6000.f, {1}},
		};
		for (const FCase& C : Cases)
		{
			// The route and its count outlive a call, so without the reset a case would go on from
			// the samples of the one before.
			Civilian->ResetFleeRoute();
			Stand(FVector(100, 400, 0));
			Npcs[0]->WaitFocus = C.Focus;
			LightBand(C.LitFrom, C.LitTo);
			for (size_t i = 0; i < C.Answers.size(); ++i) EXPECT_EQ(C.Answers[i], FleeRoute(0)) << C.Name << ", call " << i + 1;
		}
		// Nowhere to go: undecided.
		Npcs[0]->WaitFocus = FVector(0, 0, 0);
		EXPECT_EQ(FRA_Undecided, FleeRoute(0));
		// The pawn walked off the route: it is built again and the count starts over.
		Civilian->ResetFleeRoute();
		Npcs[0]->WaitFocus = FVector(900, 400, 0);
		LightBand(5000.f, 6000.f);
		EXPECT_EQ(2, FleeRoute(0));
		EXPECT_EQ(2, FleeRoute(0));
		// The step of 150 aside leaves the built route. Had the count gone on, this would be the
		// third dark sample in a row and the next call would answer 1.
		Stand(FVector(100, 250, 0));
		EXPECT_EQ(2, FleeRoute(0)) << "a fresh route: its first sample";
		EXPECT_EQ(2, FleeRoute(0));
		EXPECT_EQ(1, FleeRoute(0));
	}

	TEST_F(CivilianDarknessTest, AFollowerKnowsWhetherItIsNearerTheLeadersPointOnceAPointAndWhetherTheyMeetOnALadder)
	{
		ABaseCivilian* LeaderPattern = AddPatternNpc<ABaseCivilian>(0.f);
		AEAIController* Mind = Npcs.back();
		// The fixture gives a host to the first NPC alone. The leader needs one too, since his
		// path is kept in its Mover.
		Mind->Host = new FEAIControllerHost(*Mind, nullptr);
		Mind->NavMesh = Mesh;
		Civilian->Leader = Mind->Pawn;
		auto TriangleAt = [&](const FVector& P) {
			INT T = -1;
			FVector Dropped;
			Mesh->FindTriangle(NAME_None, P, T, Dropped, -1, 0, 0, NAV_EXCLUDE_USUAL);
			return T;
		};
		// The second case depends on the first and on their order: at 110 against the leader's 190
		// we are still nearer, but the point has moved just 60 from the one already answered, so
		// the answer is 0. In the third the leader is 50 away and we are over 700.
		struct FCase
		{
			const char* Name;
			FVector Mine, Theirs, Q;
			UBOOL bNearer;
		} const Cases[] = {
			{"we stand by the point", FVector(650, 450, 0), FVector(950, 450, 0), FVector(700, 450, 0), 1},
			{"the same point again", FVector(650, 450, 0), FVector(950, 450, 0), FVector(760, 450, 0), 0},
			{"the leader stands by it", FVector(150, 450, 0), FVector(950, 350, 0), FVector(900, 350, 0), 0},
		};
		for (const FCase& C : Cases)
		{
			Stand(C.Mine);
			Mind->Pawn->Location = C.Theirs;
			LeaderPattern->CurrentEvent.SecondLocation = C.Q;
			// The leader gets a real path from his place to the point. The assert after it keeps
			// an empty path from passing for a plain "not nearer".
			Mesh->FindCoverPath(NAME_None, TriangleAt(C.Theirs), TriangleAt(C.Q), Mind->Host->Mover.PathTriangles, NSM_AvoidListed, 0, nullptr, nullptr);
			ASSERT_GT(Mind->Host->Mover.PathTriangles.Num(), 0) << C.Name;
			FScriptAssembler Code;
			Code.Native(3493);
			EXPECT_EQ(C.bNearer, Ask(Code) & 0xff) << C.Name;
		}

		// Flag 0x1 makes triangles 5 and 6 the ladder.
		Mesh->Triangles(5).Flags |= 0x1;
		Mesh->Triangles(6).Flags |= 0x1;
		Npcs[0]->Host->Mover.PathTriangles.Empty();
		// Our own way takes the ladder from 5 to 6. A leader's path with 6 before 5 comes against
		// us and we meet; 5 before 6 goes the same way, and a path with neither never touches the
		// ladder.
		for (INT T : {3, 5, 6, 8}) Npcs[0]->Host->Mover.PathTriangles.AddItem(T);
		struct FLadder
		{
			const char* Name;
			std::vector<INT> Theirs;
			UBOOL bMeet;
		} const Ladders[] = {
			{"the leader comes down the same ladder", {9, 6, 5, 2}, 1},
			{"the leader goes up it the same way", {5, 6, 9}, 0},
			{"the leader takes another way", {9, 7, 2}, 0},
		};
		for (const FLadder& L : Ladders)
		{
			Mind->Host->Mover.PathTriangles.Empty();
			for (INT T : L.Theirs) Mind->Host->Mover.PathTriangles.AddItem(T);
			FScriptAssembler Code;
			Code.Native(3491);
			EXPECT_EQ(L.bMeet, Ask(Code) & 0xff) << L.Name;
		}
		Civilian->PatternFlags |= PTF_LeadsJoint;
		FScriptAssembler Leading;
		Leading.Native(3491);
		EXPECT_EQ(0, Ask(Leading) & 0xff) << "a leader meets nobody";
	}
}

namespace
{
	// A light of 25 lies everywhere, and the enemy is known 300 away, well within a standing
	// reach. The position thus never decides, and each answer turns on how 25 compares with the
	// limit in force.
	TEST_F(CivilianDarknessTest, TheGameRulesLightLevelsDecideWhatIsDarkAndWhatIsShadow)
	{
		AEAIPawn* Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Know(Enemy, Body->Location + FVector(300, 0, 0));
		Npcs[0]->Enemy = Enemy;
		Npcs[0]->EnemyIndex = 0;
		Walls->Lights = {{FVector(-1e4f, -1e4f, -1e4f), FVector(1e4f, 1e4f, 1e4f), 25.f}};
		ALevelInfo* Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
		AGameInfo* Game = ::ConstructObject<AGameInfo>(AGameInfo::StaticClass(), GTransientPackage);
		Civilian->LevelInfo = Info;
		FVector Out;
		EXPECT_EQ(FRA_Lit, FleeRoute(1)) << "no game rules: 25 is above the default threshold";
		EXPECT_FALSE(Civilian->IsConcealedPoint(FVector(300, 400, 0), Out)) << "nor below the default shadow";
		// Up to here the level info had no game, which gives the defaults. With the game attached
		// its limits of 30 and 26 both lie above 25, so the same light turns dark and the same
		// point becomes concealed.
		Info->Game = Game;
		Game->DarknessThreshold = 30.f;
		Game->ShadowLightLevel = 26.f;
		EXPECT_EQ(FRA_Dark, FleeRoute(1)) << "the rules' threshold";
		EXPECT_TRUE(Civilian->IsConcealedPoint(FVector(300, 400, 0), Out)) << "the rules' shadow";
		Civilian->LevelInfo = nullptr;
	}
}
