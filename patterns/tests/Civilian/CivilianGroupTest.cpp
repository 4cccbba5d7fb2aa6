// The civilian's word to the others of its group, reached from bytecode: the
// enemy's place told to a guard, the call to team mates in combat, whether an
// able NPC is left on a pawn's team, the warning passed to one member a turn,
// the members near a point, the watch edges searchers share out, the spot to
// search that sees the enemy away from the members' goals, and whether someone
// of a group and team can be reached.
#include "CivilianFixture.h"
#include "ScriptTestSupport.h"

#include "NavMesh/NavMeshGrid.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "ai/Manager/AIManagerGroups.h"
#include "ai/Manager/EAIManager.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/NavMesh/NavMeshRecords.h"
#include "engine/Level/LevelInfo.h"

#include <algorithm>
#include <utility>
#include <vector>

using namespace patterntest;

namespace
{
	class CivilianGroupTest : public civtest::CivilianNativesTest
	{
	protected:
		void SetUp() override
		{
			CivilianNativesTest::SetUp();
			Group = ::ConstructObject<AEPattern>(AEPattern::StaticClass(), GTransientPackage);
			Group->GroupFlags = PGF_Active;
			Manager->GroupPatterns.AddItem(Group);
			Group->AddGroupPawn(Npcs[0]->Pawn);
		}
		void TearDown() override
		{
			Manager->GroupPatterns.Empty();
			Group->Destroy();
			CivilianNativesTest::TearDown();
		}
		ABaseCivilian* Member(FLOAT X, BYTE Team)
		{
			ABaseCivilian* P = AddPatternNpc<ABaseCivilian>(X);
			Group->AddGroupPawn(Npcs.back()->Pawn);
			Cast<AEAIPawn>(Npcs.back()->Pawn)->TeamByte = Team;
			return P;
		}
		AEPattern* Group = nullptr;
	};

	TEST_F(CivilianGroupTest, AGuardHearsWhereTheEnemyIsAndNothingElseIsTold)
	{
		AEAIController* Guard = AddNpc(600.f);
		AEAIPawn* Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Enemy->Location = FVector(10.f, 20.f, 30.f);
		Npcs[0]->Enemy = Enemy;
		FScriptAssembler Code;
		Object(Code.Native(1683), Guard);
		Ask(Code);
		EXPECT_EQ(132, Guard->EventRecord.Code);
		EXPECT_EQ(Enemy->Location, Guard->EventRecord.Location);
		EndFrame();
		const std::vector<BYTE> Heard = Codes();
		EXPECT_NE(Heard.end(), std::find(Heard.begin(), Heard.end(), 132)) << "delivered";
		const size_t Before = Log.size();
		FScriptAssembler NotAController;
		Object(NotAController.Native(1683), Enemy);
		Ask(NotAController);
		Npcs[0]->Enemy = nullptr;
		FScriptAssembler NoEnemy;
		Object(NoEnemy.Native(1683), Guard);
		Ask(NoEnemy);
		EndFrame();
		EXPECT_EQ(Before, Log.size()) << "neither a pawn nor a civilian without an enemy tells anything";
	}

	TEST_F(CivilianGroupTest, TeamMatesInCombatAreCalledAndAnAbleOneIsFoundOnTheTeam)
	{
		Cast<AEAIPawn>(Npcs[0]->Pawn)->TeamByte = 1;
		ABaseCivilian* Fighting = Member(300.f, 1);
		ABaseCivilian* Idle = Member(400.f, 1);
		ABaseCivilian* OtherTeam = Member(500.f, 2);
		Fighting->PatternFlags |= PTF_Combat;
		OtherTeam->PatternFlags |= PTF_Combat;
		// Every event sent passes the manager's global pattern first.
		aitest::FRecordingPattern Sent;
		std::vector<aitest::FDelivered> Seen;
		Sent.Log = &Seen;
		Manager->GlobalPattern = &Sent;
		FScriptAssembler Code;
		Code.Native(1682);
		Ask(Code);
		Manager->GlobalPattern = nullptr;
		EXPECT_EQ(142, Npcs[0]->EventRecord.Code);
		EXPECT_EQ(Npcs[0]->Pawn, Npcs[0]->EventRecord.Subject);
		ASSERT_EQ(1u, Seen.size()) << "not the idle one, not the other team's";
		EXPECT_EQ(142, Seen[0].Code);
		EXPECT_EQ(Fighting->Controller, Seen[0].Receiver);
		(void)Idle;

		struct FCase
		{
			const char* Name;
			BYTE Team;
			UBOOL bHeld;
			UBOOL bExpected;
		} const Cases[] = {
			{"a team of its own", 1, 0, 1},
			{"the other team's only member, held by the player", 2, 1, 0},
			{"the other team's, free", 2, 0, 1},
		};
		for (const FCase& C : Cases)
		{
			AEAIController* Mind = C.Team == 1 ? Npcs[0] : Npcs[3];
			Mind->AIControllerFlags = C.bHeld ? (Mind->AIControllerFlags | ACF_Grabbed) : (Mind->AIControllerFlags & ~ACF_Grabbed);
			FScriptAssembler Q;
			Object(Q.Native(2282), Mind->Pawn);
			EXPECT_EQ(C.bExpected, Ask(Q) & 0xff) << C.Name;
		}
		FScriptAssembler NoPawn;
		Object(NoPawn.Native(2282), nullptr);
		EXPECT_EQ(0, Ask(NoPawn) & 0xff);
	}

	TEST_F(CivilianGroupTest, AnAreaIsClearWhenNoMemberInItStandsNear)
	{
		ABaseCivilian* Near = Member(300.f, 0);
		ABaseCivilian* Far = Member(900.f, 0);
		Near->RegionIndex = 4;
		Far->RegionIndex = 5;
		const struct
		{
			INT Region;
			UBOOL bClear;
		} Cases[] = {{4, 0}, {5, 1}, {6, 1}};
		for (const auto& C : Cases)
		{
			FScriptAssembler Code;
			Code.Native(3483).IntConst(C.Region);
			EXPECT_EQ(C.bClear, Ask(Code) & 0xff) << C.Region;
		}
	}

	TEST_F(CivilianGroupTest, OneMemberAGrantedTurnIsWarnedWhereTheThreatIsNearOnesAtOnceFarOnesOnlyWhileShooting)
	{
		AEAIPawn* Player = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Player->ActorFlags2 |= AF2_IsPlayerPawn;
		ABaseCivilian* Near = Member(500.f, 0);
		ABaseCivilian* Far = Member(700.f, 0);
		Civilian->AlertLevel = 5;
		Civilian->PatternFlags |= PTF_TimedBehaviour;
		Civilian->CurrentEvent = Event(57, FVector(0, 0, 0), Player);
		auto Turn = [&]() {
			for (AEAIController* C : {Near->Controller, Far->Controller}) C->EventRecord = FAIEvent();
			FScriptAssembler Code;
			Code.Native(3475);
			Ask(Code);
			EndFrame();
		};
		struct FStep
		{
			const char* Name;
			UBOOL bShooting;
			UBOOL bNearWarned, bFarWarned;
		} const Steps[] = {
			{"the member 500 away: at once", 0, 1, 0},
			{"the member 700 away: skipped", 0, 0, 0},
			{"round again to the near one", 0, 1, 0},
			{"the far one while we shoot", 1, 0, 1},
		};
		for (const FStep& S : Steps)
		{
			Npcs[0]->GetDefaultGoal()->GoalName = FName(S.bShooting ? TEXT("ONMShoot") : TEXT("Idle"));
			Turn();
			EXPECT_EQ(S.bNearWarned ? 156 : 0, Near->Controller->EventRecord.Code) << S.Name;
			EXPECT_EQ(S.bFarWarned ? 156 : 0, Far->Controller->EventRecord.Code) << S.Name;
			if (S.bNearWarned) EXPECT_EQ(Player, Near->Controller->EventRecord.Subject) << S.Name;
		}
		// Not a player the behaviour is about, or no behaviour running: nobody is warned.
		Civilian->CurrentEvent.Subject = Far->GetPawn();
		Turn();
		Turn();
		EXPECT_EQ(0, Near->Controller->EventRecord.Code);
		EXPECT_EQ(0, Far->Controller->EventRecord.Code);
		// A member of another mesh area is skipped.
		Civilian->CurrentEvent.Subject = Player;
		Near->RegionIndex = 3;
		Turn();
		Turn();
		EXPECT_EQ(0, Near->Controller->EventRecord.Code);
	}

	TEST_F(CivilianGroupTest, APointIsNearAMemberThatStandsStillBesideItOrHeadsThere)
	{
		ABaseCivilian* Mate = Member(300.f, 0);
		struct FCase
		{
			const char* Name;
			FVector P;
			FVector Velocity;
			FVector Headed;
			UBOOL bNear;
		} const Cases[] = {
			{"beside it", FVector(340, 0, 500), FVector(0, 0, 0), FVector(0, 0, 0), 1},
			{"75 away", FVector(375, 0, 0), FVector(0, 0, 0), FVector(0, 0, 0), 0},
			{"beside it while it walks", FVector(340, 0, 0), FVector(10, 0, 0), FVector(0, 0, 0), 0},
			{"where it heads", FVector(900, 900, 0), FVector(0, 0, 0), FVector(900, 930, 0), 1},
			{"above where it heads", FVector(900, 900, 100), FVector(0, 0, 0), FVector(900, 900, 0), 0},
		};
		for (const FCase& C : Cases)
		{
			Mate->GetPawn()->Velocity = C.Velocity;
			Mate->Destination = C.Headed;
			FScriptAssembler Code;
			Code.Native(3492).VectorConst(C.P.X, C.P.Y, C.P.Z);
			EXPECT_EQ(C.bNear, Ask(Code) & 0xff) << C.Name;
		}
	}

	TEST_F(CivilianGroupTest, AnEventGoesToTheTeamsPatternsAndAPointIsTakenWhereABusyMemberSearches)
	{
		ABaseCivilian* Mate = Member(300.f, 0);
		ABaseCivilian* Rival = Member(400.f, 1);
		alignas(16) BYTE Locals[sizeof(FAIEvent)] = {};
		FAIEvent& E = *new (Locals) FAIEvent();
		E.Code = 77;
		scripttest::RegisterTestTokens();
		FScriptAssembler Code;
		Code.Native(2285).Token(scripttest::Local).Byte(0).EndParms();
		FScriptFrame Frame(nullptr, Civilian, Code.Data(), Code.Size(), 0, Locals);
		Frame.Step(Civilian, nullptr);
		EXPECT_EQ(77, Mate->CurrentEvent.Code) << "a team mate hears it";
		EXPECT_EQ(0, Rival->CurrentEvent.Code) << "another team's does not";
		EXPECT_EQ(0, Civilian->CurrentEvent.Code) << "nor the sender";

		struct FCase
		{
			const char* Name;
			DWORD Flags;
			FVector Searched;
			FVector P;
			UBOOL bTaken;
		} const Cases[] = {
			{"a busy member searches near it", PTF_TimedBehaviour, FVector(900, 900, 0), FVector(900, 1090, 0), 1},
			{"200 away", PTF_TimedBehaviour, FVector(900, 900, 0), FVector(900, 1100, 0), 0},
			{"the member is not busy", 0, FVector(900, 900, 0), FVector(900, 950, 0), 0},
		};
		for (const FCase& C : Cases)
		{
			Mate->PatternFlags = C.Flags;
			Mate->Destination = C.Searched;
			FScriptAssembler Q;
			Q.Native(3476).VectorConst(C.P.X, C.P.Y, C.P.Z);
			EXPECT_EQ(C.bTaken, Ask(Q) & 0xff) << C.Name;
		}
	}

	class CivilianWatchEdgeTest : public CivilianGroupTest
	{
	protected:
		void SetUp() override
		{
			CivilianGroupTest::SetUp();
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			navtest::FillGrid(*Mesh, 10, 8);
			// Openings of the floor, each with the floor to its left: a straight border of
			// three pieces along y 600, and one piece on x 800.
			auto V = [](INT x, INT y) { return y * 11 + x; };
			const INT Openings[][2] = {{V(4, 6), V(5, 6)}, {V(5, 6), V(6, 6)}, {V(6, 6), V(7, 6)}, {V(8, 3), V(8, 2)}};
			for (const auto& O : Openings)
			{
				Mesh->Edges.AddItem(O[0]);
				Mesh->Edges.AddItem(O[1]);
				Mesh->Edges.AddItem(0);
			}
			// An inner edge is never an opening.
			Mesh->Edges.AddItem(V(5, 5));
			Mesh->Edges.AddItem(V(6, 5));
			Mesh->Edges.AddItem(1);
			Player = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Player->ActorFlags2 |= AF2_IsPlayerPawn;
			Manager->Groups().Knowledge.Sightings[0].Enemy = Player;
			Second = Member(0.f, 0);
			for (ABaseCivilian* C : {Civilian, Second}) Searcher(C, FVector(C == Civilian ? 500.f : 300.f, 100.f, 0.f));
		}
		void Searcher(ABaseCivilian* C, const FVector& At)
		{
			AEAIController* Mind = C->Controller;
			if (!Mind->Host) Mind->Host = new FEAIControllerHost(*Mind, nullptr);
			Mind->NavMesh = Mesh;
			Mind->Pawn->Location = At;
			Mind->Pawn->CollisionHeight = 40.f;
			FNpcKnowledge& K = *Mind->Knowledge();
			K.KnownActors.Empty();
			const INT i = K.KnownActors.AddZeroed();
			K.KnownActors(i).Actor = Player;
			K.KnownActors(i).LastKnownLocation = FVector(500.f, 400.f, 0.f);
			Mind->Enemy = Player;
			Mind->EnemyIndex = i;
		}
		FEnemySighting& Sighting() { return Manager->Groups().Knowledge.Sightings[0]; }
		static FVector Known(ABaseCivilian* C) { return C->Controller->Knowledge()->KnownActors(0).LastKnownLocation; }
		UENavMesh* Mesh = nullptr;
		AEAIPawn* Player = nullptr;
		ABaseCivilian* Second = nullptr;
	};

	TEST_F(CivilianWatchEdgeTest, SearchersClaimDifferentOpeningsAStraightBorderAsAWholeAndNoMoreThanTheLimit)
	{
		auto V = [](INT x, INT y) { return y * 11 + x; };
		FScriptAssembler First;
		Object(First.Native(1520), nullptr);
		Ask(First);
		const INT Border[] = {V(4, 6), V(5, 6), V(5, 6), V(6, 6), V(6, 6), V(7, 6)};
		ASSERT_EQ(6, Sighting().WatchEdges.Num()) << "the nearest piece and the two in line with it, the inner edge never";
		for (INT i = 0; i < 6; ++i) EXPECT_EQ(Border[i], Sighting().WatchEdges(i)) << i;
		EXPECT_EQ(FVector(500, 400, 0), Sighting().WatchPoint);
		EXPECT_EQ(FVector(450, 600, 40), Known(Civilian)) << "the searcher heads for the claimed opening";
		EXPECT_EQ(FVector(450, 600, 40), Known(Second)) << "and tells the group";
		// The list is full for searchers without a viewer: the second claims nothing.
		Second->ClaimWatchEdge(nullptr);
		EXPECT_EQ(6, Sighting().WatchEdges.Num());

		// A border that bends: the second searcher takes the other opening.
		Sighting().WatchEdges.Empty();
		Sighting().WatchPoint = FVector(0, 0, 0);
		Mesh->Edges.Remove(3, 6);
		for (ABaseCivilian* C : {Civilian, Second}) Searcher(C, C->GetPawn()->Location);
		Civilian->ClaimWatchEdge(nullptr);
		Second->ClaimWatchEdge(nullptr);
		const INT Claimed[] = {V(4, 6), V(5, 6), V(8, 3), V(8, 2)};
		ASSERT_EQ(4, Sighting().WatchEdges.Num());
		for (INT i = 0; i < 4; ++i) EXPECT_EQ(Claimed[i], Sighting().WatchEdges(i)) << i;
		EXPECT_EQ(FVector(800, 250, 40), Known(Second));
		Civilian->ClaimWatchEdge(nullptr);
		EXPECT_EQ(4, Sighting().WatchEdges.Num()) << "two edges at most without a viewer";
	}

	TEST_F(CivilianWatchEdgeTest, NothingIsClaimedInFrontOfTheViewerWithoutARecordOrWhileTheLevelHoldsSearchesBack)
	{
		AEAIPawn* Viewer = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Viewer->Location = FVector(900, 700, 0);
		Civilian->ClaimWatchEdge(Viewer);
		EXPECT_EQ(0, Sighting().WatchEdges.Num()) << "the viewer stands before every opening";
		EXPECT_EQ(FVector(500, 400, 0), Known(Civilian)) << "the record stays where it was";
		Viewer->Location = FVector(500, -300, 0);
		Civilian->ClaimWatchEdge(Viewer);
		EXPECT_EQ(6, Sighting().WatchEdges.Num()) << "from behind the searchers every opening is one to watch";

		Sighting().WatchEdges.Empty();
		Sighting().Enemy = nullptr;
		Civilian->ClaimWatchEdge(nullptr);
		EXPECT_EQ(0, Sighting().WatchEdges.Num()) << "an enemy nobody tracks has no record";
		Sighting().Enemy = Player;
		ALevelInfo* Info = ::ConstructObject<ALevelInfo>(ALevelInfo::StaticClass(), GTransientPackage);
		ULevel* Level = ::ConstructObject<ULevel>(ULevel::StaticClass(), GTransientPackage);
		Level->Actors.AddItem(Info);
		Info->LevelFlags |= 0x1;
		Civilian->Level = Level;
		Civilian->ClaimWatchEdge(nullptr);
		EXPECT_EQ(0, Sighting().WatchEdges.Num());
		Civilian->Level = nullptr;
	}

	class CivilianGroupMeshTest : public CivilianGroupTest
	{
	protected:
		void SetUp() override
		{
			CivilianGroupTest::SetUp();
			Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
			navtest::FillGrid(*Mesh, 10, 8);
			Npcs[0]->NavMesh = Mesh;
			Npcs[0]->Pawn->Location = FVector(50, 50, 0);
		}
		static INT Lower(INT i, INT j) { return 2 * (j * 10 + i); }
		FVector CentreOf(INT T) const { return Mesh->Triangles(T).Centroid; }
		UENavMesh* Mesh = nullptr;
	};

	TEST_F(CivilianGroupMeshTest, ASearchSpotIsTheNearestTriangleSeeingTheEnemyAwayFromTheMembersGoalsTheNearOnesFirst)
	{
		AEAIPawn* Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Enemy->Location = FVector(900, 700, 40);
		Enemy->Health = 100;
		Manager->SetGlobalEnemy(Enemy);
		ABaseCivilian* Mate = Member(0.f, 0);
		UEGoal* MateGoal = Mate->Controller->GoalList->Head;
		ASSERT_NE(nullptr, MateGoal);
		const FVector Centre(800, 600, 0), Away(5000, 5000, 0), Zero(0, 0, 0);
		const INT A = Lower(2, 2), B = Lower(7, 5); // centres about (267, 233) and (767, 533)
		struct FCase
		{
			const char* Name;
			std::vector<std::pair<INT, FVector>> Seen; // triangle, where the enemy was seen from it
			FLOAT MaxDistance;
			FVector MateGoalAt, MateAt;
			INT Expected; // the triangle whose centre is chosen, -1 for none
		} const Cases[] = {
			{"the nearer of two near ones", {{A, Centre}, {B, Centre}}, 10000.f, Zero, Away, A},
			{"one seen from elsewhere is left out", {{A, FVector(300, 300, 0)}, {B, Centre}}, 10000.f, Zero, Away, B},
			{"a near one before a nearer far one", {{A, Centre}, {B, Centre}}, 300.f, Zero, Away, B},
			{"only far ones: the nearest", {{A, Centre}, {B, Centre}}, 10.f, Zero, Away, A},
			{"one within 300 of a member's goal", {{A, Centre}, {B, Centre}}, 10000.f, FVector(300, 250, 0), Away, B},
			{"a member without a goal place: its pawn's place", {{A, Centre}, {B, Centre}}, 10000.f, Zero, FVector(700, 500, 0), A},
			{"every one taken", {{A, Centre}, {B, Centre}}, 10000.f, FVector(500, 400, 0), Away, -1},
			{"nothing seen", {}, 10000.f, Zero, Away, -1},
		};
		for (const FCase& C : Cases)
		{
			FMeshExposure Record;
			Record.Mesh = Mesh;
			for (const auto& S : C.Seen)
			{
				FExposureEntry E;
				E.Triangle = S.first;
				E.EnemyLocation = S.second;
				Record.ExposedTriangles.AddItem(E);
			}
			Manager->Exposure[0].Empty();
			Manager->Exposure[0].AddItem(Record);
			MateGoal->GoalLocation = C.MateGoalAt;
			Mate->Controller->Pawn->Location = C.MateAt;
			FVector Spot(1, 1, 1);
			EXPECT_EQ(C.Expected >= 0, Civilian->FindSearchSpot(Enemy, Centre, Spot, C.MaxDistance)) << C.Name;
			const FVector Want = C.Expected >= 0 ? CentreOf(C.Expected) : Zero;
			EXPECT_NEAR(Want.X, Spot.X, 0.01f) << C.Name;
			EXPECT_NEAR(Want.Y, Spot.Y, 0.01f) << C.Name;
		}
		FScriptAssembler Code;
		Object(Code.Native(3477), Enemy).VectorConst(Centre.X, Centre.Y, Centre.Z).VectorConst(0, 0, 0).Token(EX_Nothing);
		EXPECT_EQ(0, Ask(Code) & 0xff) << "every one still taken, asked from bytecode with the reach left out";
	}

	TEST_F(CivilianGroupMeshTest, SomeoneIsReachableWhenAMemberOfTheirGroupOnTheirTeamStandsInOurArea)
	{
		FNavArea Left, Right;
		for (INT j = 0; j < 8; ++j)
			for (INT i = 0; i < 10; ++i)
			{
				(i < 5 ? Left : Right).Triangles.AddItem(Lower(i, j));
				(i < 5 ? Left : Right).Triangles.AddItem(Lower(i, j) + 1);
			}
		Mesh->Areas.AddItem(Left);
		Mesh->Areas.AddItem(Right);
		ABaseCivilian* Asked = Member(0.f, 1);
		ABaseCivilian* Other = Member(0.f, 1);
		for (ABaseCivilian* M : {Asked, Other}) M->Controller->NavMesh = Mesh;
		struct FCase
		{
			const char* Name;
			INT AskedTriangle;
			INT OtherTriangle;
			BYTE OtherTeam;
			UBOOL bReachable;
		} const Cases[] = {
			{"standing in our area", Lower(2, 2), Lower(7, 2), 1, 1},
			{"beyond, a team mate in our area", Lower(7, 2), Lower(2, 2), 1, 1},
			{"beyond, only another team's member in our area", Lower(7, 2), Lower(2, 2), 2, 0},
			{"beyond with everyone else", Lower(7, 2), Lower(8, 2), 1, 0},
		};
		for (const FCase& C : Cases)
		{
			Asked->Controller->PawnTriangle = C.AskedTriangle;
			Other->Controller->PawnTriangle = C.OtherTriangle;
			Cast<AEAIPawn>(Other->Controller->Pawn)->TeamByte = C.OtherTeam;
			FScriptAssembler Code;
			Object(Code.Native(2283), Asked->Controller->Pawn).VectorConst(0, 0, 0);
			EXPECT_EQ(C.bReachable, Ask(Code) & 0xff) << C.Name;
		}
	}
}

namespace
{
	TEST_F(CivilianGroupMeshTest, TheFriendToJoinIsTheBestScoredAwakeMemberOnBothMeshesWithinReach)
	{
		scripttest::RegisterTestTokens();
		SetTime(10.0);
		ABaseCivilian* First = Member(0.f, 0);
		ABaseCivilian* Second = Member(0.f, 0);
		struct FMate
		{
			FVector At;
			BYTE Team;
			INT ActiveCount;
			const TCHAR* State;
			UBOOL bSeenLately;
			UBOOL bOwnMesh;
		};
		const FMate Plain{FVector(450, 50, 0), 0, 1, nullptr, 0, 1};
		auto With = [](FMate M, auto Change) { Change(M); return M; };
		struct FCase
		{
			const char* Name;
			FMate A, B;
			INT Expected; // 0 the first, 1 the second, -1 none
		} const Cases[] = {
			{"a tie goes to the first", Plain, Plain, 0},
			{"the same team counts most", With(Plain, [](FMate& M) { M.Team = 3; }), Plain, 1},
			{"nearer than 500 before nearer than 1000", Plain, With(Plain, [](FMate& M) { M.At = FVector(750, 50, 0); }), 0},
			{"seen by the player lately outweighs the distance", Plain,
				With(Plain, [](FMate& M) { M.At = FVector(750, 50, 0); M.bSeenLately = 1; }), 1},
			{"no active count", With(Plain, [](FMate& M) { M.ActiveCount = 0; }), With(Plain, [](FMate& M) { M.Team = 3; }), 1},
			{"unconscious", With(Plain, [](FMate& M) { M.State = TEXT("s_Unconscious"); }), With(Plain, [](FMate& M) { M.Team = 3; }), 1},
			{"dead", With(Plain, [](FMate& M) { M.State = TEXT("s_Dead"); }), With(Plain, [](FMate& M) { M.Team = 3; }), 1},
			{"standing off our mesh", With(Plain, [](FMate& M) { M.At = FVector(1200, 50, 0); }), With(Plain, [](FMate& M) { M.Team = 3; }), 1},
			{"the point off his mesh", With(Plain, [](FMate& M) { M.bOwnMesh = 0; }), With(Plain, [](FMate& M) { M.Team = 3; }), 1},
			{"no one fit", With(Plain, [](FMate& M) { M.ActiveCount = 0; }), With(Plain, [](FMate& M) { M.State = TEXT("s_Dead"); }), -1},
		};
		for (const FCase& C : Cases)
		{
			ABaseCivilian* Mates[2] = {First, Second};
			const FMate* Setup[2] = {&C.A, &C.B};
			for (INT i = 0; i < 2; ++i)
			{
				AEAIController* Mind = Mates[i]->Controller;
				AEAIPawn* Body = Cast<AEAIPawn>(Mind->Pawn);
				Mates[i]->PatternFlags |= PTF_GroupWork;
				Body->Location = Setup[i]->At;
				Body->TeamByte = Setup[i]->Team;
				Body->ActiveCount = Setup[i]->ActiveCount;
				Body->LastRenderTime = Setup[i]->bSeenLately ? 9.5f : 0.f;
				Mind->NavMesh = Setup[i]->bOwnMesh ? Mesh : nullptr;
				Mind->FriendFlags = 0;
				Mind->CreateStateFrame();
				Mind->GetStateFrame()->StateNode = Setup[i]->State
					? static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(Setup[i]->State)))
					: nullptr;
			}
			alignas(16) BYTE Locals[16] = {};
			FScriptAssembler Code;
			Code.Native(1460).Token(scripttest::Local).Byte(0).VectorConst(550, 350, 0).EndParms();
			UBOOL bFound = 7;
			FScriptFrame Frame(nullptr, Civilian, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(Civilian, &bFound);
			AActor* Friend = *reinterpret_cast<AActor**>(Locals);
			EXPECT_EQ(C.Expected >= 0, bFound) << C.Name;
			AActor* Want = C.Expected >= 0 ? Mates[C.Expected]->Controller->Pawn : nullptr;
			EXPECT_EQ(Want, Friend) << C.Name;
			for (INT i = 0; i < 2; ++i) EXPECT_EQ(i == C.Expected ? 1u : 0u, Mates[i]->Controller->FriendFlags) << C.Name << " " << i;
		}
		Second->Controller->GetStateFrame()->StateNode = nullptr;
		Npcs[0]->Pawn->Location = FVector(-1100, 50, 0);
		APawn* Friend = nullptr;
		EXPECT_FALSE(Civilian->FindFriendToJoin(Friend, FVector(550, 350, 0))) << "both 1550 away";
		Npcs[0]->Pawn->Location = FVector(-1000, 50, 0);
		EXPECT_TRUE(Civilian->FindFriendToJoin(Friend, FVector(550, 350, 0))) << "the second 1450 away";
		EXPECT_EQ(Second->Controller->Pawn, Friend);
	}

	TEST_F(CivilianGroupMeshTest, AnNpcNobodyHasTakenOutOfPlayIsAFriendToJoin)
	{
		SetTime(10.0);
		ABaseCivilian* Mate = Member(0.f, 0);
		Mate->PatternFlags |= PTF_GroupWork;
		Mate->Controller->Pawn->Location = FVector(450, 50, 0);
		Mate->Controller->NavMesh = Mesh;
		APawn* Friend = nullptr;
		EXPECT_TRUE(Civilian->FindFriendToJoin(Friend, FVector(550, 350, 0)));
		EXPECT_EQ(Mate->Controller->Pawn, Friend);
	}
}
