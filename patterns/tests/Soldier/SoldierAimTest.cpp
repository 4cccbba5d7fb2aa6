// What soldier script asks before it raises its weapon (natives 1496, 1678
// and 1583) and whether it stands exposed to a shooter (1559), asked from script: a soldier at (500, 500) facing +X on a grid
// mesh, its enemy known at (1300, 500), in a level of thin walls.
#include "PatternFixture.h"
#include "SoldierWallLevel.h"

#include "patterns/Soldier/BaseSoldier.h"

#include "ScriptTestSupport.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Goals/Goal.h"
#include "ai/Goals/GoalList.h"
#include "ai/Goals/NpcWeapon.h"
#include "ai/NavMesh/NavMesh.h"
#include "ai/Perception/NpcKnowledge.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/EPlayerController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
	// Reads one item as a weapon with the given muzzle and aim point.
	class FAimWeaponLink : public FNpcWeaponLink
	{
	public:
		UBOOL Read(AActor* Item, FLOAT, FNpcWeaponView& Out) override
		{
			// Anything but the one weapon is refused, which lets a test hand the soldier an actor
			// that no reader knows.
			if (!Item || Item != Weapon) return 0;
			Out.Muzzle = Muzzle;
			Out.AimPoint = AimPoint;
			return 1;
		}
		void RefillClip(AActor*) override {}
		void SetFireMode(AActor*, BYTE) override {}
		AActor* Weapon = nullptr;
		FVector Muzzle{0.f, 0.f, 0.f};
		FVector AimPoint{0.f, 0.f, 0.f};
	};

	// Puts the soldier, its controller and its enemy into a level whose walls each case sets, with
	// the soldier's weapon read through Link. The tests change the pawns, the knowledge records or
	// the walls, ask a native by its bytecode and compare the answer, at times also the last trace
	// the level noted.
	class SoldierAimTest : public patterntest::PatternTest
	{
	protected:
		void SetUp() override
		{
			PatternTest::SetUp();
			Wall = ::ConstructObject<USoldierWallLevel>(USoldierWallLevel::StaticClass(), GTransientPackage);
			Wall->AddToRootSet();
			Mesh = static_cast<UENavMesh*>(UObject::ConstructObject(UENavMesh::StaticClass(), GTransientPackage));
			Mesh->AddToRootSet();
			// Ten squares a side make 11 vertices in a row, so vertex 5 * 11 + 6 = 61 is the
			// corner at (600, 500) that the cover cases use.
			navtest::FillGrid(*Mesh, 10, 10);
			Mesh->LinkTriangles(Mesh->Triangles, 1, 0, 0);
			Soldier = AddPatternNpc<ABaseSoldier>(500.f);
			Soldier->Level = Wall;
			Mind = Npcs.back();
			Mind->Host = new FEAIControllerHost(*Mind, Wall);
			Mind->NavMesh = Mesh;
			Body = Cast<AEAIPawn>(Mind->Pawn);
			Body->Location = FVector(500.f, 500.f, 40.f);
			Body->Rotation = FRotator(0, 0, 0);
			Body->CollisionHeight = 40.f;
			// The soldier is told its triangle here instead of having it looked up from its
			// position, and the aim test sets its triangle flags on number 0 for this reason. The
			// two must be changed together.
			Mind->PawnTriangle = 0;
			Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Enemy->Location = FVector(1300.f, 500.f, 40.f);
			Enemy->Health = 100;
			FNpcKnowledge& K = *Mind->Knowledge();
			K.AddKnownActor(Enemy);
			Mind->EnemyIndex = K.FindKnownActor(Enemy);
			K.KnownActors(Mind->EnemyIndex).LastKnownLocation = Enemy->Location;
			Gun = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
			Link.Weapon = Gun;
			// The link is global and Link dies with the fixture, so the previous one is kept here
			// and put back first thing in TearDown.
			Saved = appNpcWeaponLink();
			appSetNpcWeaponLink(&Link);
		}
		void TearDown() override
		{
			appSetNpcWeaponLink(Saved);
			Mesh->RemoveFromRootSet();
			Wall->RemoveFromRootSet();
			PatternTest::TearDown();
		}
		// A native taking one vector (or none), as script calls it.
		UBOOL Ask(INT Native, const FVector* Point)
		{
			FScriptAssembler Code;
			Code.Native(Native);
			if (Point) Code.VectorConst(Point->X, Point->Y, Point->Z);
			Code.EndParms();
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, Soldier, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(Soldier, &Answer);
			return Answer;
		}

		USoldierWallLevel* Wall = nullptr;
		UENavMesh* Mesh = nullptr;
		ABaseSoldier* Soldier = nullptr;
		AEAIController* Mind = nullptr;
		AEAIPawn* Body = nullptr;
		AEAIPawn* Enemy = nullptr;
		AActor* Gun = nullptr;
		FAimWeaponLink Link;
		FNpcWeaponLink* Saved = nullptr;
	};

	TEST_F(SoldierAimTest, TheWeaponLineCheckTellsWhetherSomethingStandsBetweenTheWeaponAndItsMuzzle)
	{
		// The weapon's own place and its muzzle are 60 apart along x, and the wall at x = 530
		// crosses halfway between them. An unarmed soldier has no such line, so the same wall does
		// not count against it.
		Gun->Location = FVector(500.f, 500.f, 60.f);
		Link.Muzzle = FVector(560.f, 500.f, 60.f);
		Wall->Walls = {{530.f, 0.f, 530.f, 1000.f}};
		const struct
		{
			const char* What;
			UBOOL bArmed, bWall, bBlocked;
		} Cases[] = {
			{"a wall between weapon and muzzle", 1, 1, 1},
			{"nothing between", 1, 0, 0},
			{"no weapon", 0, 1, 0},
		};
		for (const auto& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Body->PrimaryWeapon = Case.bArmed ? Gun : nullptr;
			Wall->Walls.clear();
			if (Case.bWall) Wall->Walls.push_back({530.f, 0.f, 530.f, 1000.f});
			EXPECT_EQ(Case.bBlocked, Ask(1496, nullptr));
		}
	}

	TEST_F(SoldierAimTest, APointIsFarFromTheWeaponsAimOnlyWhenTheWeaponWasAimedAndItLiesBeyond150)
	{
		// The answer is 1 for near. From this aim point (900, 650, 40) is exactly 150 off and
		// still near, while y = 651 is not. The third case has its 151 in height alone, 191 - 40,
		// so the distance must take in all three axes. With no weapon, no reader for it or no aim,
		// the answer is also 1.
		Link.AimPoint = FVector(900.f, 500.f, 40.f);
		const struct
		{
			const char* What;
			UBOOL bArmed, bKnownWeapon, bAimed;
			FVector Point;
			UBOOL bNear;
		} Cases[] = {
			{"aimed, 150 away", 1, 1, 1, FVector(900.f, 650.f, 40.f), 1},
			{"aimed, 151 away", 1, 1, 1, FVector(900.f, 651.f, 40.f), 0},
			{"aimed, 151 away in height", 1, 1, 1, FVector(900.f, 500.f, 191.f), 0},
			{"not aimed, far", 1, 1, 0, FVector(0.f, 0.f, 0.f), 1},
			{"no weapon, aimed, far", 0, 1, 1, FVector(0.f, 0.f, 0.f), 1},
			{"a weapon no reader knows, aimed, far", 1, 0, 1, FVector(0.f, 0.f, 0.f), 1},
		};
		AActor* Stick = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		for (const auto& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Body->PrimaryWeapon = Case.bArmed ? (Case.bKnownWeapon ? Gun : Stick) : nullptr;
			Mind->AimFlags = Case.bAimed ? AIMF_WeaponAimed : 0u;
			EXPECT_EQ(Case.bNear, Ask(1678, &Case.Point));
		}
	}

	TEST_F(SoldierAimTest, TheEnemyCanBeAimedAtOnlyWhenEveryTestPasses)
	{
		AEAIPawn* Other = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Other->Health = 100;
		const FVector Ahead(1300.f, 500.f, 40.f);
		// 45 degrees and 60 degrees off its facing.
		const FVector Diagonal(800.f, 800.f, 40.f);
		// 300 away at 60 degrees: cos 60 = 0.5 and sin 60 = sqrt(3) / 2 give about (650, 760).
		const FVector Steep(500.f + 300.f * 0.5f, 500.f + 300.f * std::sqrt(3.f) * 0.5f, 40.f);
		enum EOther { NoOther, OtherNear, OtherRecordNearOnly, EnemyNear };
		// The view cone is 0.85 of the pawn's half angle, with 45 used when that is 0: 0.85 * 45 =
		// 38.25 and 0.85 * 60 = 51. A target 45 degrees off is outside the first and inside the
		// second, and one 60 degrees off is outside both.
		struct FCase
		{
			const char* What;
			FVector Target;
			FLOAT HalfView;
			INT TriangleFlags;
			EOther Crowd;
			std::vector<USoldierWallLevel::FWall> Walls;
			UBOOL bWallIsEnemy;
			UBOOL bAnswer;
		} const Cases[] = {
			{"all clear, straight ahead", Ahead, 0.f, 0, NoOther, {}, 0, 1},
			{"on a no-aim triangle", Ahead, 0.f, 0x200, NoOther, {}, 0, 0},
			{"another flag on the triangle", Ahead, 0.f, 0x100, NoOther, {}, 0, 1},
			{"someone known within 700", Ahead, 0.f, 0, OtherNear, {}, 0, 0},
			{"someone known last within 700 but gone", Ahead, 0.f, 0, OtherRecordNearOnly, {}, 0, 1},
			{"the enemy itself within 700", Ahead, 0.f, 0, EnemyNear, {}, 0, 0},
			{"45 degrees off with no view of its own (45): outside 38.25 degrees", Diagonal, 0.f, 0, NoOther, {}, 0, 0},
			{"45 degrees off with a view of 60: inside 51 degrees", Diagonal, 60.f, 0, NoOther, {}, 0, 1},
			{"60 degrees off with a view of 60", Steep, 60.f, 0, NoOther, {}, 0, 0},
			{"no room to sway back", Ahead, 0.f, 0, NoOther, {{450.f, 0.f, 450.f, 1000.f}}, 0, 0},
			{"no room to sway forward", Ahead, 0.f, 0, NoOther, {{550.f, 0.f, 550.f, 1000.f}}, 0, 0},
			{"a wall before the enemy", Ahead, 0.f, 0, NoOther, {{700.f, 0.f, 700.f, 1000.f}}, 0, 0},
			{"the line meets the enemy", Ahead, 0.f, 0, NoOther, {{700.f, 0.f, 700.f, 1000.f}}, 1, 1},
		};
		FNpcKnowledge& K = *Mind->Knowledge();
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Body->NPCSightHalfAngleH = Case.HalfView;
			Mesh->Triangles(0).Flags = Case.TriangleFlags;
			const INT Index = K.FindKnownActor(Other);
			// Removing a record moves those after it down, so indices are looked up again after
			// this, and EnemyIndex is set only once the records are final.
			if (Index >= 0) K.KnownActors.Remove(Index);
			Enemy->Location = Case.Crowd == EnemyNear ? FVector(900.f, 500.f, 40.f) : FVector(1300.f, 500.f, 40.f);
			K.KnownActors(K.FindKnownActor(Enemy)).LastKnownLocation = Enemy->Location;
			// In both cases the record says (600, 600), about 141 from the soldier. Only the place
			// where the pawn itself stands differs, so a stale record alone must not count as
			// someone near.
			if (Case.Crowd == OtherNear || Case.Crowd == OtherRecordNearOnly)
			{
				K.AddKnownActor(Other);
				K.KnownActors(K.FindKnownActor(Other)).LastKnownLocation = FVector(600.f, 600.f, 40.f);
				Other->Location = Case.Crowd == OtherNear ? FVector(600.f, 600.f, 40.f) : FVector(5000.f, 600.f, 40.f);
			}
			Mind->EnemyIndex = K.FindKnownActor(Enemy);
			Wall->Walls = Case.Walls;
			// A wall that stands for the enemy counts as a clear line, since the trace has then
			// reached what it was aimed at.
			Wall->WallActor = Case.bWallIsEnemy ? Enemy : nullptr;
			EXPECT_EQ(Case.bAnswer, Ask(1583, &Case.Target));
			// The start is 0.85 of the collision height below the pawn's centre: 40 - 34 = 6, just
			// above the floor. It is compared only for a yes, since a no can be settled before
			// this trace.
			if (Case.bAnswer)
			{
				// The last trace runs low from the pawn to where its enemy was last known.
				EXPECT_EQ(FVector(500.f, 500.f, 40.f - 0.85f * 40.f), Wall->LastStart);
				EXPECT_EQ(Enemy->Location, Wall->LastEnd);
				EXPECT_EQ(23u, Wall->LastFlags);
			}
		}
	}

	// A native with an optional bool and an optional actor, as script calls it.
	UBOOL AskExposed(ABaseSoldier* Soldier, const UBOOL* bFromCover, UObject* Target)
	{
		FScriptAssembler Code;
		Code.Native(1559);
		// An optional parameter left out before a given one needs EX_Nothing to hold its place;
		// with both left out the list ends at once.
		if (bFromCover) Code.IntConst(*bFromCover);
		else if (Target) Code.Token(EX_Nothing);
		if (Target) Code.Token(EX_ObjectConst).Int(static_cast<INT>(appObjectToScriptHandle(Target)));
		Code.EndParms();
		UBOOL Answer = 7;
		FScriptFrame Frame(nullptr, Soldier, Code.Data(), Code.Size(), 0, nullptr);
		Frame.Step(Soldier, &Answer);
		return Answer;
	}

	TEST_F(SoldierAimTest, APlayerLookingAlongHisWeaponExposesTheSoldierByHisLineToTheCoverOrHisAim)
	{
		AEAIPawn* Player = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		// Marks him as a player pawn and takes off the AI mark, so that he is not also taken for
		// an NPC, which the next test judges by its goal.
		Player->ActorFlags2 = (Player->ActorFlags2 | AF2_IsPlayerPawn | AF2_IsPawn) & ~AF2_IsAIPawn;
		Player->Location = FVector(1300.f, 500.f, 40.f);
		Player->BaseEyeHeight = 60.f;
		AEPlayerController* Pc = ::ConstructObject<AEPlayerController>(AEPlayerController::StaticClass(), GTransientPackage);
		Player->Controller = Pc;
		FNpcKnowledge& K = *Mind->Knowledge();
		K.AddKnownActor(Player);
		const INT Record = K.FindKnownActor(Player);
		Mind->Enemy = Player;
		// The cover's corner at (600, 500).
		Soldier->CurrentCover.VertexA = 5 * 11 + 6;
		// From cover his aim does not matter: the first case answers 1 with his aim elsewhere, and
		// the fourth 0 with it on the soldier. In the open his aim has to be on the soldier, he
		// has to be known close to where he stands, and a visibility of 0.5 is too little unless
		// the soldier is lit or exposed. Either way he must be looking along his weapon.
		struct FCase
		{
			const char* What;
			UBOOL bFromCover;
			DWORD ViewState;
			FVector Known;
			FLOAT Visibility;
			UBOOL bLit, bExposed;
			UBOOL bAimedAtUs;
			std::vector<USoldierWallLevel::FWall> Walls;
			UBOOL bExposedAnswer;
		} const Cases[] = {
			{"from cover, a clear line to its top", 1, 1, Player->Location, 50.f, 0, 0, 0, {}, 1},
			{"from cover, a wall before its top", 1, 1, Player->Location, 50.f, 0, 0, 0, {{1000.f, 0.f, 1000.f, 1000.f}}, 0},
			{"from cover, not looking along his weapon", 1, 0, Player->Location, 50.f, 0, 0, 1, {}, 0},
			{"from cover, never placed", 1, 1, FVector(0.f, 0.f, 0.f), 50.f, 0, 0, 1, {}, 0},
			{"in the open, his aim on us", 0, 1, Player->Location, 50.f, 0, 0, 1, {}, 1},
			{"in the open, his aim elsewhere", 0, 1, Player->Location, 50.f, 0, 0, 0, {}, 0},
			{"in the open, not looking along his weapon", 0, 0, Player->Location, 50.f, 0, 0, 1, {}, 0},
			{"in the open, known 250 from where he stands", 0, 1, Player->Location + FVector(0.f, 250.f, 0.f), 50.f, 0, 0, 1, {}, 0},
			{"in the open, hardly visible", 0, 1, Player->Location, 0.5f, 0, 0, 1, {}, 0},
			{"in the open, hardly visible, we are lit", 0, 1, Player->Location, 0.5f, 1, 0, 1, {}, 1},
			{"in the open, hardly visible, we stand in the open", 0, 1, Player->Location, 0.5f, 0, 1, 1, {}, 1},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			K.KnownActors(Record).LastKnownLocation = Case.Known;
			Pc->ViewState = Case.ViewState;
			Pc->AimTarget = Case.bAimedAtUs ? static_cast<AActor*>(Body) : Enemy;
			Player->CachedVisibility = Case.Visibility;
			Body->bLit = Case.bLit;
			Body->bExposed = Case.bExposed;
			Wall->Walls = Case.Walls;
			Wall->Traces = 0;
			EXPECT_EQ(Case.bExposedAnswer, AskExposed(Soldier, &Case.bFromCover, nullptr));
			// The trace is compared only where the answer from cover hangs on it, which takes a
			// player looking along his weapon and a last known place other than zero. The line
			// then runs level at a height of 100: his eyes are at 40 + 60, and the cover's corner
			// on the floor is raised by 100.
			if (Case.bFromCover && Case.ViewState && !Case.Known.IsZero())
			{
				// From his eyes (no script names another fire start) to 100 above the cover's corner.
				EXPECT_EQ(1, Wall->Traces);
				EXPECT_EQ(FVector(1300.f, 500.f, 100.f), Wall->LastStart);
				EXPECT_EQ(FVector(600.f, 500.f, 100.f), Wall->LastEnd);
				EXPECT_EQ(0x40000u, Wall->LastFlags);
				EXPECT_EQ(static_cast<AActor*>(Player), Wall->LastSource);
			}
		}
		// Left to default, the answer is from cover about the enemy; an actor that is no pawn counts as none.
		Pc->ViewState = 1;
		K.KnownActors(Record).LastKnownLocation = Player->Location;
		Wall->Walls.clear();
		EXPECT_TRUE(AskExposed(Soldier, nullptr, nullptr));
		EXPECT_TRUE(AskExposed(Soldier, nullptr, Gun));
		Wall->Walls = {{1000.f, 0.f, 1000.f, 1000.f}};
		EXPECT_FALSE(AskExposed(Soldier, nullptr, Player));
		K.KnownActors.Remove(Record);
		EXPECT_FALSE(AskExposed(Soldier, nullptr, Player)) << "a player it does not know";
	}

	TEST_F(SoldierAimTest, AnNpcExposesTheSoldierWhileItsShootGoalAimsAtItAndItKnowsTheSoldierIsThere)
	{
		AEAIController* Shooter = AddNpc(2000.f, 0);
		Shooter->Host = new FEAIControllerHost(*Shooter, nullptr);
		if (!Shooter->GoalList) Shooter->GoalList = ::ConstructObject<UEGoalList>(UEGoalList::StaticClass(), GTransientPackage);
		UEGoal* Goal = ::ConstructObject<UEGoal>(UEGoal::StaticClass(), GTransientPackage);
		Shooter->Knowledge()->AddKnownActor(Body);
		// The awareness that counts is the shooter's of the soldier. This is a reference into the
		// shooter's array of records, so nothing may be added to or removed from that array while
		// the cases run.
		FKnownActor& Theirs = Shooter->Knowledge()->KnownActors(Shooter->Knowledge()->FindKnownActor(Body));
		// The first case meets all three conditions: a shoot goal, the soldier as its target and
		// an awareness other than none. The others each break one of them, so full awareness does
		// not make up for another kind of goal or another target.
		const struct
		{
			const char* What;
			BYTE GoalType;
			UBOOL bAtUs;
			BYTE Awareness;
			UBOOL bExposed;
		} Cases[] = {
			{"shooting at us, aware of us", GOAL_Shoot, 1, AWARE_Low, 1},
			{"shooting at us, noticed nothing", GOAL_Shoot, 1, AWARE_None, 0},
			{"shooting at someone else", GOAL_Shoot, 0, AWARE_Full, 0},
			{"walking toward us", GOAL_MoveTo, 1, AWARE_Full, 0},
		};
		UEGoal* Saved = Shooter->GoalList->Head;
		const UBOOL bFromCover = 0;
		for (const auto& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Goal->GoalType = Case.GoalType;
			Goal->Target = Case.bAtUs ? static_cast<AActor*>(Body) : Enemy;
			Shooter->GoalList->Head = Goal;
			Theirs.Awareness = Case.Awareness;
			EXPECT_EQ(Case.bExposed, AskExposed(Soldier, &bFromCover, Shooter->Pawn));
		}
		Shooter->GoalList->Head = nullptr;
		EXPECT_FALSE(AskExposed(Soldier, &bFromCover, Shooter->Pawn)) << "no goal at all";
		Shooter->GoalList->Head = Saved;
	}
}
