// The soldier's line of fire (native 1589), asked from script: a soldier at
// (100, 100) facing its enemy at (700, 100), in a level of thin walls. Each
// case gives the enemy's record one way it was last seen and puts a wall
// where it matters.
#include "PatternFixture.h"
#include "SoldierWallLevel.h"

#include "patterns/Soldier/BaseSoldier.h"

#include "ScriptTestSupport.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Goals/NpcWeapon.h"
#include "ai/Perception/NpcKnowledge.h"
#include "game/Pawns/EAIPawn.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	// Reads every item as a weapon of the given length whose muzzle is at Muzzle.
	class FLengthWeaponLink : public FNpcWeaponLink
	{
	public:
		UBOOL Read(AActor* Item, FLOAT, FNpcWeaponView& Out) override
		{
			if (!Item) return 0;
			Out.Length = Length;
			Out.Muzzle = Muzzle;
			return 1;
		}
		void RefillClip(AActor*) override {}
		void SetFireMode(AActor*, BYTE) override {}
		FLOAT Length = 0.f;
		FVector Muzzle{0.f, 0.f, 0.f};
	};

	class LineOfFireTest : public patterntest::PatternTest
	{
	protected:
		void SetUp() override
		{
			PatternTest::SetUp();
			Wall = ::ConstructObject<USoldierWallLevel>(USoldierWallLevel::StaticClass(), GTransientPackage);
			Wall->AddToRootSet();
			Soldier = AddPatternNpc<ABaseSoldier>(100.f);
			Soldier->Level = Wall;
			Mind = Npcs.back();
			Mind->Host = new FEAIControllerHost(*Mind, nullptr);
			Body = Mind->Pawn;
			Body->Location = FVector(100.f, 100.f, 40.f);
			Body->CollisionHeight = 50.f;
			Body->BaseEyeHeight = 30.f;
			Enemy = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
			Enemy->Location = FVector(700.f, 100.f, 40.f);
			Enemy->CollisionHeight = 40.f;
			Enemy->Health = 100;
			FNpcKnowledge& K = *Mind->Knowledge();
			K.AddKnownActor(Enemy);
			Mind->EnemyIndex = K.FindKnownActor(Enemy);
		}
		void TearDown() override
		{
			Wall->RemoveFromRootSet();
			PatternTest::TearDown();
		}
		// Native 1589 as script calls it: the aim point, and the record unless it is left to default.
		UBOOL Ask(const FVector& AimPoint, const INT* Record)
		{
			FScriptAssembler Code;
			Code.Native(1589).VectorConst(AimPoint.X, AimPoint.Y, AimPoint.Z);
			if (Record) Code.Token(EX_IntConst).Int(*Record);
			Code.EndParms();
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, Soldier, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(Soldier, &Answer);
			return Answer;
		}

		USoldierWallLevel* Wall = nullptr;
		ABaseSoldier* Soldier = nullptr;
		AEAIController* Mind = nullptr;
		APawn* Body = nullptr;
		AEAIPawn* Enemy = nullptr;
	};

	TEST_F(LineOfFireTest, TheLineItLastSawTheEnemyAlongAndRoomTowardTheAimMustBeClear)
	{
		enum ESeen { NotSeen, LastKnownInSight, SeenThisCycle };
		struct FCase
		{
			const char* What;
			ESeen Seen;
			INT SamplePoint;
			std::vector<USoldierWallLevel::FWall> Walls;
			UBOOL bWallIsEnemy;
			UBOOL bAnswer;
			INT Traces;
		} const Cases[] = {
			{"not seen, room ahead", NotSeen, 0, {}, 0, 1, 1},
			{"not seen, a wall 100 ahead", NotSeen, 0, {{200.f, 0.f, 200.f, 300.f}}, 0, 0, 1},
			{"not seen, the enemy itself 100 ahead", NotSeen, 0, {{200.f, 0.f, 200.f, 300.f}}, 1, 1, 1},
			{"last known in sight, clear", LastKnownInSight, 0, {}, 0, 1, 2},
			{"last known in sight, a wall between beyond the room probe", LastKnownInSight, 0, {{400.f, 0.f, 400.f, 300.f}}, 0, 0, 1},
			{"last known in sight, the line meets the enemy", LastKnownInSight, 0, {{400.f, 0.f, 400.f, 300.f}}, 1, 1, 2},
			{"seen this cycle, clear", SeenThisCycle, 0, {}, 0, 1, 2},
			{"seen this cycle, a wall between", SeenThisCycle, 0, {{400.f, 0.f, 400.f, 300.f}}, 0, 0, 1},
			{"seen this cycle at a sample point the enemy has not", SeenThisCycle, 1000, {}, 0, 0, 0},
		};
		const FVector Aim(700.f, 100.f, 40.f);
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			Wall->Walls = Case.Walls;
			Wall->WallActor = Case.bWallIsEnemy ? Enemy : nullptr;
			Wall->Traces = 0;
			FKnownActor& R = Mind->Knowledge()->KnownActors(Mind->EnemyIndex);
			R.KnownFlags = 0;
			R.Set(KF_LastKnownInSight, Case.Seen == LastKnownInSight);
			R.Set(KF_SeenThisCycle, Case.Seen == SeenThisCycle);
			R.SamplePoint = Case.SamplePoint;
			R.LastKnownLocation = Enemy->Location;
			EXPECT_EQ(Case.bAnswer, Ask(Aim, nullptr));
			EXPECT_EQ(Case.Traces, Wall->Traces);
			if (Case.bAnswer)
			{
				// The last trace is the room probe: a box of 30 from the pawn, 250 toward the aim.
				EXPECT_EQ(Body->Location, Wall->LastStart);
				EXPECT_EQ(Body->Location + FVector(250.f, 0.f, 0.f), Wall->LastEnd);
				EXPECT_EQ(FVector(30.f, 30.f, 30.f), Wall->LastExtent);
				EXPECT_EQ(262151u, Wall->LastFlags);
				EXPECT_EQ(static_cast<AActor*>(Body), Wall->LastSource);
			}
		}
		// The sight line of an unarmed soldier starts at its eyes.
		Wall->Walls = {{400.f, 0.f, 400.f, 300.f}};
		Wall->WallActor = nullptr;
		Wall->Traces = 0;
		Mind->Knowledge()->KnownActors(Mind->EnemyIndex).SamplePoint = 0;
		EXPECT_FALSE(Ask(Aim, nullptr));
		EXPECT_EQ(1, Wall->Traces);
		EXPECT_EQ(Body->Location + FVector(0.f, 0.f, 30.f), Wall->LastStart);
		EXPECT_EQ(262176u, Wall->LastFlags);
	}

	TEST_F(LineOfFireTest, ARecordThatIsNotThereHasNoLineOfFireAndNoTrace)
	{
		for (INT Record : {-1, 1, 1000})
		{
			SCOPED_TRACE(Record);
			Wall->Traces = 0;
			EXPECT_FALSE(Ask(FVector(700.f, 100.f, 40.f), &Record));
			EXPECT_EQ(0, Wall->Traces);
		}
		const INT Own = Mind->EnemyIndex;
		EXPECT_TRUE(Ask(FVector(700.f, 100.f, 40.f), &Own));
	}

	TEST_F(LineOfFireTest, TheWeaponIsBlockedWhenItsSwingTowardThePointRunsIntoSomething)
	{
		struct FCase
		{
			const char* What;
			UBOOL bWeapon;
			UBOOL bLink;
			FLOAT WallX;
			UBOOL bBlocked;
		} const Cases[] = {
			{"no weapon: never blocked, the flag cleared", 0, 0, 150.f, 0},
			{"a weapon no reader knows reaches 55: a wall 50 ahead", 1, 0, 150.f, 1},
			{"a weapon no reader knows reaches 55: a wall 60 ahead", 1, 0, 160.f, 0},
			{"a weapon 10 long reaches 65: a wall 60 ahead", 1, 1, 160.f, 1},
			{"a weapon 10 long reaches 65: a wall 70 ahead", 1, 1, 170.f, 0},
		};
		FLengthWeaponLink Link;
		Link.Length = 10.f;
		AActor* Rifle = ::ConstructObject<AActor>(AActor::StaticClass(), GTransientPackage);
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.What);
			appSetNpcWeaponLink(Case.bLink ? &Link : nullptr);
			Cast<AEAIPawn>(Body)->PrimaryWeapon = Case.bWeapon ? Rifle : nullptr;
			// Across the way ahead, but not across the pawn's own left-hand side.
			Wall->Walls = {{Case.WallX, 110.f, Case.WallX, 300.f}};
			Soldier->SoldierFlags2 |= SDF2_WeaponBlocked;
			EXPECT_EQ(Case.bBlocked, Soldier->IsWeaponBlocked(FVector(700.f, 100.f, 500.f)));
			EXPECT_EQ(Case.bBlocked, (Soldier->SoldierFlags2 & SDF2_WeaponBlocked) != 0);
			if (!Case.bWeapon) continue;
			// From a hand's breadth to its left at shoulder height, level whatever the point's height.
			EXPECT_EQ(FVector(100.f, 115.f, 70.f), Wall->LastStart);
			EXPECT_EQ(0x20008u, Wall->LastFlags);
		}
		// Its shots start at the weapon's muzzle when a reader knows the weapon.
		Link.Muzzle = FVector(120.f, 110.f, 80.f);
		appSetNpcWeaponLink(&Link);
		EXPECT_EQ(Link.Muzzle, Soldier->GetFireStart());
		appSetNpcWeaponLink(nullptr);
		EXPECT_EQ(Body->Location + FVector(0.f, 0.f, 30.f), Soldier->GetFireStart());
	}
}
