// The civilian's script questions, each asked through its native index from
// bytecode: the event-time bookkeeping, the way and angle checks of points,
// the movement directions, the known actors and the enemy record, and the
// stubs the script keeps.
#include "CivilianFixture.h"

#include "NavMesh/NavMeshGrid.h"
#include "ScriptTestSupport.h"
#include "ai/Goals/NpcWeapon.h"
#include "ai/NavMesh/NavMesh.h"

#include <functional>

using namespace patterntest;

namespace
{
	class CivilianQueriesTest : public civtest::CivilianNativesTest
	{
	protected:
		void SetUp() override
		{
			CivilianNativesTest::SetUp();
			Npcs[0]->Pawn->CollisionHeight = 50.f;
			// A plain pawn that the tests place, turn and move as they need; it also serves as a
			// door and as a marked actor.
			Other = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		}
		AEAIPawn* Other = nullptr;
	};

	// The level does not grow with the count: no event gives 0, one gives 1, two give 3, and three
	// or more give 2. Five slots hold the times, and a slot at 0 counts as empty.
	TEST_F(CivilianQueriesTest, EventTimesFillTheEmptySlotsThenReplaceTheOldestAndMapToALevel)
	{
		auto Level = [&]() {
			FScriptAssembler Code;
			Code.Native(2324);
			return Ask(Code) & 0xff;
		};
		EXPECT_EQ(0, Level());
		const INT Expected[] = {1, 3, 2, 2, 2};
		for (INT i = 0; i < 5; ++i)
		{
			// The clock starts at 1 because an event at time 0 would look like an empty slot.
			SetTime(1.0 + i);
			FScriptAssembler Code;
			Code.Native(2326);
			Ask(Code);
			EXPECT_EQ(Expected[i], Level()) << "after " << i + 1;
		}
		// All five slots are full, so the sixth event overwrites the oldest time, the 1 in slot 0,
		// and the others stay where they are.
		SetTime(6.0);
		FScriptAssembler Code;
		Code.Native(2326);
		Ask(Code);
		const FLOAT After[] = {6.f, 2.f, 3.f, 4.f, 5.f};
		for (INT i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(After[i], Civilian->EventTimes[i]) << i;
		for (FLOAT& T : Civilian->EventTimes) T = 0.f;
		// The two times sit in the last slots, newer first, to show that neither position nor
		// order matters to the level.
		Civilian->EventTimes[3] = 9.f;
		Civilian->EventTimes[4] = 8.f;
		EXPECT_EQ(3, Level()) << "any two slots";
	}

	TEST_F(CivilianQueriesTest, PointAndMovementQuestionsAnswerFromThePawnsPlace)
	{
		struct FCase
		{
			const char* Name;
			// Writes the question's bytecode. It runs after Prepare and into a fresh assembler for
			// each row.
			std::function<void(FScriptAssembler&)> Emit;
			std::function<void()> Prepare;
			UBOOL bExpected;
		};
		auto Nothing = []() {};
		AEAIPawn* Body = Cast<AEAIPawn>(Npcs[0]->Pawn);
		// For 1569 the answer 1 means the way to the destination is clear, so a blocking point
		// expects 0: 50 aside blocks, 150 aside does not. The heights of the 3480 rows count from
		// z 45, so z 145 is 100 up and z 65 is 20 up. An actor given to 1560 replaces the point:
		// (0, 300, 0) alone would be off to the side, but Other at (500, 0, 0) is ahead.
		const FCase Cases[] = {
			{"a point 50 beside the way blocks it", [](FScriptAssembler& C) { C.Native(1569).VectorConst(400, 0, 0).VectorConst(200, 50, 0); }, Nothing, 0},
			{"a point beyond the destination does not", [](FScriptAssembler& C) { C.Native(1569).VectorConst(400, 0, 0).VectorConst(550, 0, 0); }, Nothing, 1},
			{"a point behind the pawn does not", [](FScriptAssembler& C) { C.Native(1569).VectorConst(400, 0, 0).VectorConst(-150, 0, 0); }, Nothing, 1},
			{"a point 150 aside does not", [](FScriptAssembler& C) { C.Native(1569).VectorConst(400, 0, 0).VectorConst(200, 150, 0); }, Nothing, 1},
			{"100 up and 50 across is steep", [](FScriptAssembler& C) { C.Native(3480).VectorConst(50, 0, 145); }, Nothing, 0},
			{"20 up and 200 across is low", [](FScriptAssembler& C) { C.Native(3480).VectorConst(200, 0, 65); }, Nothing, 1},
			{"not above the pawn is no low point", [](FScriptAssembler& C) { C.Native(3480).VectorConst(200, 0, 0); }, Nothing, 0},
			{"straight overhead is no low point", [](FScriptAssembler& C) { C.Native(3480).VectorConst(0, 0, 300); }, Nothing, 0},
			{"a point along the velocity is ahead", [&](FScriptAssembler& C) { C.Native(1560); Object(C, nullptr).VectorConst(300, 50, 0); },
				[&]() { Body->Velocity = FVector(100, 0, 0); }, 1},
			{"a point to the side is not", [&](FScriptAssembler& C) { C.Native(1560); Object(C, nullptr).VectorConst(0, 300, 0); },
				[&]() { Body->Velocity = FVector(100, 0, 0); }, 0},
			{"standing still nothing is ahead", [&](FScriptAssembler& C) { C.Native(1560); Object(C, nullptr).VectorConst(300, 0, 0); },
				[&]() { Body->Velocity = FVector(0, 0, 0); }, 0},
			{"an actor given is the point", [&](FScriptAssembler& C) { C.Native(1560); Object(C, Other).VectorConst(0, 300, 0); },
				[&]() { Body->Velocity = FVector(100, 0, 0); Other->Location = FVector(500, 0, 0); }, 1},
			{"running at me", [&](FScriptAssembler& C) { C.Native(1481); Object(C, Other); },
				[&]() { Other->Location = FVector(500, 0, 0); Other->Velocity = FVector(-200, 50, 0); Other->Physics = 1; }, 1},
			{"running past me", [&](FScriptAssembler& C) { C.Native(1481); Object(C, Other); },
				[&]() { Other->Location = FVector(500, 0, 0); Other->Velocity = FVector(0, 200, 0); }, 0},
			{"moved by its animation", [&](FScriptAssembler& C) { C.Native(1481); Object(C, Other); },
				[&]() { Other->Location = FVector(500, 0, 0); Other->Velocity = FVector(-200, 0, 0); Other->Physics = 7; }, 0},
			{"nobody is coming", [&](FScriptAssembler& C) { C.Native(1481); Object(C, nullptr); }, Nothing, 0},
			{"a marked actor", [&](FScriptAssembler& C) { C.Native(3473); Object(C, Other); }, [&]() { Civilian->MarkedActors.AddItem(Other); }, 1},
			{"no actor is marked", [&](FScriptAssembler& C) { C.Native(3473); Object(C, nullptr); }, Nothing, 0},
			{"the true stub", [](FScriptAssembler& C) { C.Native(1466).VectorConst(1, 2, 3); }, Nothing, 1},
			{"the false stub", [](FScriptAssembler& C) { C.Native(1464).IntConst(1); }, Nothing, 0},
		};
		// Rows run in order on shared pawns and some lean on earlier ones: "running past me" sets
		// no Physics and relies on the 1 from the row before. The row that asks about no actor
		// runs while Other is still marked, so it shows that null is not found even in a filled
		// list.
		for (const FCase& C : Cases)
		{
			C.Prepare();
			FScriptAssembler Code;
			C.Emit(Code);
			EXPECT_EQ(C.bExpected, Ask(Code) & 0xff) << C.Name;
		}
		FScriptAssembler Code;
		Code.Native(2242).RotationConst(0, 16384, 0);
		// Starts at zero, so the 200 along +Y has to be written by the native: yaw 16384 is a
		// quarter turn away from +X.
		FVector Ahead(0.f, 0.f, 0.f);
		Ask(Code, &Ahead);
		EXPECT_NEAR(0.f, Ahead.X, 0.1f);
		EXPECT_NEAR(200.f, Ahead.Y, 0.1f) << "a quarter turn of yaw";
		FScriptAssembler None;
		None.Native(1468);
		// Starts at a real object, so the null checked below must have been written by the native.
		UObject* Found = Other;
		Ask(None, &Found);
		EXPECT_EQ(nullptr, Found);
	}

	TEST_F(CivilianQueriesTest, TheKnownActorsAndTheEnemyRecordDecideTheirQuestions)
	{
		// From script the index goes to a constant, whose copy nobody reads: the distance is the answer.
		auto Nearest = [&](UBOOL bLastKnown) {
			FScriptAssembler Code;
			Code.Native(1494).VectorConst(0, 0, 0).IntConst(0).IntConst(bLastKnown);
			// 0 is not among the expected distances, so an answer that was never written shows up.
			FLOAT D = 0.f;
			Ask(Code, &D);
			return D;
		};
		EXPECT_FLOAT_EQ(-1.f, Nearest(1)) << "nobody known";
		// Set to 0, a valid index, so that the -1 for "nobody" must be written.
		INT Index = 0;
		EXPECT_FLOAT_EQ(-1.f, Civilian->FindNearestKnownActor(FVector(0, 0, 0), Index, 1));
		EXPECT_EQ(-1, Index);

		Other->Location = FVector(900.f, 0.f, 0.f);
		// The two places are chosen to disagree: Other is remembered at 300 but stands at 900,
		// Third is remembered at 600 but stands at 400. By memory Other is nearer, by present
		// place Third is.
		Know(Other, FVector(300.f, 0.f, 0.f));
		AEAIPawn* Third = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Third->Location = FVector(400.f, 0.f, 0.f);
		Know(Third, FVector(600.f, 0.f, 0.f), KF_LastKnownInSight);
		EXPECT_FLOAT_EQ(300.f, Civilian->FindNearestKnownActor(FVector(0, 0, 0), Index, 1));
		EXPECT_EQ(0, Index) << "by the last known places";
		EXPECT_FLOAT_EQ(400.f, Civilian->FindNearestKnownActor(FVector(0, 0, 0), Index, 0));
		EXPECT_EQ(1, Index) << "by where they are now";
		EXPECT_FLOAT_EQ(300.f, Nearest(1)) << "the same from script";

		// Answers whether the known actors seen are far enough off: a place in sight 600 away
		// passes, one 200 away does not.
		auto Away = [&]() {
			FScriptAssembler Code;
			Code.Native(3506);
			return Ask(Code) & 0xff;
		};
		EXPECT_EQ(1, Away()) << "the one seen is 600 away";
		Npcs[0]->Knowledge()->KnownActors(1).LastKnownLocation = FVector(200.f, 0.f, 0.f);
		EXPECT_EQ(0, Away());
		// The place is still 200 away, but without the in-sight flag it no longer counts and the
		// answer turns back to 1.
		Npcs[0]->Knowledge()->KnownActors(1).KnownFlags = 0;
		EXPECT_EQ(1, Away()) << "only a place in sight counts";

		struct FCase
		{
			const char* Name;
			INT Native;
			INT EnemyYaw;
			UBOOL bWithRecord;
			UBOOL bExpected;
		} const Cases[] = {
			// The pawn faces +X; its enemy's record says (300, 0, 0).
			{"ahead is not behind", 1573, 0, 1, 0},
			{"facing it, the enemy is not turned away", 2378, 32768, 1, 0},
			{"turned the same way, it faces away", 2378, 0, 1, 1},
			{"no record, nothing behind", 1573, 0, 0, 0},
			{"no record, nobody facing away", 2378, 0, 0, 0},
		};
		for (const FCase& C : Cases)
		{
			Npcs[0]->Enemy = Other;
			// Two actors are known, so index 7 points past the list and means no record. Enemy
			// stays set in those rows as well, which shows that the record is needed and the enemy
			// pointer is not enough.
			Npcs[0]->EnemyIndex = C.bWithRecord ? 0 : 7;
			Npcs[0]->Pawn->Rotation = FRotator(0, 0, 0);
			// 32768 is half a turn. With the enemy ahead on +X, yaw 0 turns its back to the pawn
			// and 32768 turns its face to it.
			Other->Rotation = FRotator(0, C.EnemyYaw, 0);
			FScriptAssembler Code;
			Code.Native(C.Native);
			EXPECT_EQ(C.bExpected, Ask(Code) & 0xff) << C.Name;
		}
		Npcs[0]->EnemyIndex = 0;
		// Turning the pawn half round puts the unmoved record at (300, 0, 0) behind it.
		Npcs[0]->Pawn->Rotation = FRotator(0, 32768, 0);
		FScriptAssembler Behind;
		Behind.Native(1573);
		EXPECT_EQ(1, Ask(Behind) & 0xff) << "turned round, the enemy is behind";
		// The stretch runs from the pawn to the recorded place at x 300. x 400 is outside although
		// Other really stands at 900, so the record counts and not the actor. The pawn still faces
		// away here, so its facing plays no part.
		const struct
		{
			FVector P;
			UBOOL bBetween;
		} Between[] = {{FVector(150, 20, 0), 1}, {FVector(-50, 0, 0), 0}, {FVector(400, 0, 0), 0}};
		for (const auto& B : Between)
		{
			FScriptAssembler Code;
			Code.Native(1574).VectorConst(B.P.X, B.P.Y, B.P.Z);
			EXPECT_EQ(B.bBetween, Ask(Code) & 0xff) << B.P.X;
		}
		// A negative index also means no record, so the point at 150 that would lie between no
		// longer does.
		Npcs[0]->EnemyIndex = -1;
		FScriptAssembler Code;
		Code.Native(1574).VectorConst(150, 0, 0);
		EXPECT_EQ(0, Ask(Code) & 0xff) << "no record, nothing between";
	}

	TEST_F(CivilianQueriesTest, OnlyAHeldDoorwayGivesTheDoorInUseAndItsPoint)
	{
		// This fixture's SetUp does not register the tokens, and the bytecode below uses
		// scripttest::Local.
		scripttest::RegisterTestTokens();
		AEAIController* Me = Npcs[0];
		// Door and point stay set through all rows, so the edge's flags alone decide whether they
		// are given out.
		Me->DoorUse.Door = Other;
		Me->DoorUse.Point = FVector(10, 20, 30);
		struct FCase
		{
			const char* Name;
			DWORD EdgeFlags;
			UBOOL bInUse;
		} const Cases[] = {
			{"a held doorway", EUB_DoorInUse, 1},
			{"nothing held", 0, 0},
			{"a held doorway with a ladder claim beside it", EUB_DoorInUse | EUB_LadderClaimed, 0},
			{"a ladder", EUB_Ladder, 0},
		};
		for (const FCase& C : Cases)
		{
			Me->MarkedEdge.Flags = C.EdgeFlags;
			struct
			{
				AActor* Door;
				FVector Point;
			} Out = {nullptr, FVector(0, 0, 0)};
			// The out parameters live here: the door at byte 0 and the point at byte 16, the two
			// offsets the bytecode names.
			alignas(16) BYTE Locals[32] = {};
			FScriptAssembler Code;
			Code.Native(2295).Token(scripttest::Local).Byte(0).Token(scripttest::Local).Byte(16).EndParms();
			// 7 is neither answer, so a native that returns nothing fails in every row.
			UBOOL Answer = 7;
			FScriptFrame Frame(nullptr, Civilian, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(Civilian, &Answer);
			// Read only after Step has run, since the native writes into Locals and not into Out.
			Out.Door = *reinterpret_cast<AActor**>(Locals);
			Out.Point = *reinterpret_cast<const FVector*>(Locals + 16);
			EXPECT_EQ(C.bInUse, Answer) << C.Name;
			EXPECT_EQ(C.bInUse ? static_cast<AActor*>(Other) : nullptr, Out.Door) << C.Name;
			EXPECT_EQ(C.bInUse ? FVector(10, 20, 30) : FVector(0, 0, 0), Out.Point) << C.Name;
		}
	}

	TEST_F(CivilianQueriesTest, TheTrackedPointTakesTheTriangleUnderItOrTheNearestAndIsClearedOtherwise)
	{
		UENavMesh* Mesh = ::ConstructObject<UENavMesh>(UENavMesh::StaticClass(), GTransientPackage);
		navtest::FillGrid(*Mesh, 4, 4);
		Npcs[0]->NavMesh = Mesh;
		// Square (1, 2): its lower triangle lies below the diagonal from (100, 200) to (200, 300).
		const INT Lower12 = 2 * (2 * 4 + 1);
		struct FCase
		{
			const char* Name;
			UBOOL bSet;
			FVector P;
			INT Expected;
		} const Cases[] = {
			{"over a triangle", 1, FVector(180, 210, 50), Lower12},
			// Beside the mesh's left edge: the upper triangle of square (0, 0) holds that edge.
			{"off the mesh: the nearest triangle", 1, FVector(-50, 10, 0), 1},
			{"the zero vector clears", 1, FVector(0, 0, 0), -1},
			{"not set clears", 0, FVector(180, 210, 50), -1},
		};
		for (const FCase& C : Cases)
		{
			// The grid has 32 triangles, so 99 cannot be a real result, and a call that leaves the
			// old value fails. It is set anew in each case because the call overwrites it.
			Civilian->PointTriangle = 99;
			FScriptAssembler Code;
			// The "not set" row passes the same good point as the first, so the switch alone
			// clears the triangle.
			Code.Native(1482).IntConst(C.bSet).VectorConst(C.P.X, C.P.Y, C.P.Z);
			Ask(Code);
			EXPECT_EQ(C.Expected, Civilian->PointTriangle) << C.Name;
		}
		Npcs[0]->NavMesh = nullptr;
		// Even a set point over what was the floor must clear the old triangle when there is no
		// mesh to look in.
		Civilian->PointTriangle = 99;
		FScriptAssembler Code;
		Code.Native(1482).IntConst(1).VectorConst(180, 210, 50);
		Ask(Code);
		EXPECT_EQ(-1, Civilian->PointTriangle) << "no mesh: nothing to track";
	}

	// Reads the clip of one weapon only, as the game's reader reads only its own weapons.
	struct FOneWeaponReader : FNpcWeaponLink
	{
		AActor* Weapon = nullptr;
		INT ClipAmmo = 0;
		UBOOL Read(AActor* Item, FLOAT, FNpcWeaponView& Out) override
		{
			// For any other item the answer is 0 and Out is left untouched; the knife in hand
			// relies on this.
			if (Item != Weapon) return 0;
			Out.ClipAmmo = ClipAmmo;
			return 1;
		}
		// A refill changes nothing here, as the test sets ClipAmmo itself for each case.
		void RefillClip(AActor*) override {}
		void SetFireMode(AActor*, BYTE) override {}
	};

	// Hand first, then primary weapon: a knife in hand hides an empty gun behind it. The chosen
	// weapon counts as reloading when its state is s_Reloading, even with 6 rounds in the clip, or
	// when the reader reports 0 rounds. With no reader, or one that does not know the item, the
	// clip says nothing and the state decides.
	TEST_F(CivilianQueriesTest, TheWeaponCountsAsReloadingInItsReloadStateOrWithAnEmptyClip)
	{
		AEAIPawn* Body = Cast<AEAIPawn>(Npcs[0]->Pawn);
		AEAIPawn* Gun = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		AEAIPawn* Knife = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		FOneWeaponReader Reader;
		Reader.Weapon = Gun;
		struct FCase
		{
			const char* Name;
			AActor* Hand;
			AActor* Primary;
			const TCHAR* State;
			INT ClipAmmo;
			UBOOL bReader;
			UBOOL bReloading;
		} const Cases[] = {
			{"a loaded gun in hand", Gun, nullptr, nullptr, 6, 1, 0},
			{"an empty gun in hand", Gun, nullptr, nullptr, 0, 1, 1},
			{"a loaded gun being reloaded", Gun, nullptr, TEXT("s_Reloading"), 6, 1, 1},
			{"a loaded gun firing", Gun, nullptr, TEXT("s_Firing"), 6, 1, 0},
			{"the primary weapon when the hand is empty", nullptr, Gun, nullptr, 0, 1, 1},
			{"the hand's item before the primary weapon", Knife, Gun, nullptr, 0, 1, 0},
			{"no weapon at all", nullptr, nullptr, nullptr, 0, 1, 0},
			{"no reader of clips: only the state tells", Gun, nullptr, nullptr, 0, 0, 0},
		};
		for (const FCase& C : Cases)
		{
			// The link is shared by the whole program, so each case sets it again, to null where
			// clips cannot be read.
			appSetNpcWeaponLink(C.bReader ? &Reader : nullptr);
			Body->HandItem = C.Hand;
			Body->PrimaryWeapon = C.Primary;
			Reader.ClipAmmo = C.ClipAmmo;
			Gun->CreateStateFrame();
			// States are made on the spot and carry just a name, which is what tells s_Reloading
			// from s_Firing. A row without a state writes null, so the state of an earlier row
			// does not linger on the gun.
			Gun->GetStateFrame()->StateNode =
				C.State ? static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(C.State))) : nullptr;
			FScriptAssembler Code;
			Code.Native(1570);
			EXPECT_EQ(C.bReloading, Ask(Code) & 0xff) << C.Name;
		}
		// Reader is a local of this test, so the shared link must be cleared before it goes out of
		// scope or later code would call through a dangling pointer.
		appSetNpcWeaponLink(nullptr);
		Body->HandItem = nullptr;
		Body->PrimaryWeapon = nullptr;
	}
}
