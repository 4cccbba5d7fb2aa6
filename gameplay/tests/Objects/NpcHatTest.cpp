// The NPC's hat: put on its bone from the gameplay hat class, worn without
// collision, and knocked off once, falling free while any second hat among
// the NPC's accessories goes.
#include "GameplayTestSupport.h"
#include "Pawns/PawnAnimFixture.h"

#include "engine/Level/Level.h"
#include "engine/Mesh/StaticMesh.h"
#include "game/Pawns/EAIPawn.h"
#include "gameplay/Objects/SmallGameplayClasses.h"

namespace
{
	// Builds a rig around an AEAIPawn, ties it to the room's level and gives it the head bone and
	// mesh that AttachHat looks for. The tests then call AttachHat and KnockOffHat directly on
	// that NPC, changing one precondition at a time, and read the outcome from HatActor, the hat's
	// own flags, the accessory list and a count over the level's actors.
	class NpcHatTest : public gameplaytest::GameplayRoomTest
	{
	protected:
		pawntest::FPawnRig Rig;
		UStaticMesh* HatMesh = nullptr;

		void SetUp() override
		{
			gameplaytest::GameplayRoomTest::SetUp();
			// A fatal failure here keeps the test bodies from running, so none of them works with
			// a hat class that cannot be looked up by name.
			ASSERT_NE(appGetStaticClass(TEXT("AEHat")), nullptr);
			Rig.Build(AEAIPawn::StaticClass());
			Npc()->Level = Level;
			Npc()->LevelInfo = Info;
			Npc()->Location = FVector(100, 0, 40);
			Npc()->Health = 100;
			Level->Actors.AddItem(Npc());
			Rig.PlaceBones({{TEXT("B Head"), FVector(0, 0, 30)}});
			HatMesh = static_cast<UStaticMesh*>(UObject::ConstructObject(UStaticMesh::StaticClass(), GTransientPackage));
			Npc()->HatMesh = HatMesh;
			Npc()->HatBone = FName(TEXT("B Head"));
		}
		// The unchecked cast holds because SetUp builds the rig from AEAIPawn's own class.
		AEAIPawn* Npc() { return static_cast<AEAIPawn*>(Rig.Pawn); }
		// Counts over the whole level instead of reading HatActor, so a hat that was spawned but
		// never linked to the NPC would still show.
		INT Hats()
		{
			INT N = 0;
			for (INT i = 0; i < Level->Actors.Num(); ++i) N += Cast<AEHat>(Level->Actors(i)) != nullptr;
			return N;
		}
	};

	TEST_F(NpcHatTest, TheHatGoesOnItsBoneWornWithoutCollision)
	{
		Npc()->AttachHat();
		AEHat* Hat = Cast<AEHat>(Npc()->HatActor);
		ASSERT_NE(Hat, nullptr);
		EXPECT_EQ(Hat->StaticMesh, HatMesh);
		EXPECT_EQ(Hat->Owner, Npc());
		EXPECT_EQ(Hat->Base, Npc());
		EXPECT_EQ(Hat->AttachBoneName, FName(TEXT("B Head")));
		// The same bit is read again after a knock: set while the hat is worn, clear once it has
		// come off.
		EXPECT_TRUE(Hat->ActorFlags2 & 0x80);
		EXPECT_FALSE(Hat->IsCollidingActors());
		EXPECT_EQ(Hat->HatState, 3);
		EXPECT_FLOAT_EQ(Hat->HatBounce, 0.8f);
		EXPECT_EQ(Hat->HatSpin, 0.f);
	}

	TEST_F(NpcHatTest, NoHatWithoutItsMeshItsBoneOrASkeleton)
	{
		const struct
		{
			const char* What;
			UBOOL bMesh, bBone, bInstance;
		} Cases[] = {
			{"no hat mesh", 0, 1, 1},
			{"a bone the skeleton lacks", 1, 0, 1},
			{"no mesh instance", 1, 1, 0},
		};
		// Each row takes away one of the three things AttachHat needs and sets all three afresh,
		// so no row leans on the one before.
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Npc()->HatMesh = C.bMesh ? HatMesh : nullptr;
			Npc()->HatBone = FName(C.bBone ? TEXT("B Head") : TEXT("B Hat"));
			Npc()->MeshInstance = C.bInstance ? Rig.Inst : nullptr;
			Npc()->AttachHat();
			EXPECT_EQ(Npc()->HatActor, nullptr);
			EXPECT_EQ(Hats(), 0);
		}
	}

	TEST_F(NpcHatTest, AKnockTakesTheHatOffOnceAndOnlyFromTheLiving)
	{
		const struct
		{
			const char* What;
			INT Health;
			DWORD FlagsA;
			UBOOL bOff;
		} Cases[] = {
			{"a living NPC loses it", 100, 0, 1},
			{"a dead NPC keeps it", 0, 0, 0},
			{"a downed NPC keeps it", 100, PAFA_DownedLoop, 0},
		};
		for (const auto& C : Cases)
		{
			SCOPED_TRACE(C.What);
			// The rows share one NPC. The first row leaves PF_NpcBit6 set, and the later rows
			// expect it clear, so it must be reset before each attach.
			Npc()->PawnFlags &= ~PF_NpcBit6;
			Npc()->HatActor = nullptr;
			Npc()->AttachHat();
			AActor* Hat = Npc()->HatActor;
			ASSERT_NE(Hat, nullptr);
			// Health changes only after the hat is on. The third row therefore attaches while
			// Health is still 0 from the second, which means AttachHat must not depend on it.
			Npc()->Health = C.Health;
			Npc()->PawnFlagsA = C.FlagsA;
			Npc()->KnockOffHat();
			EXPECT_EQ((Npc()->PawnFlags & PF_NpcBit6) != 0, C.bOff != 0);
			EXPECT_EQ((Hat->ActorFlags2 & 0x80) == 0, C.bOff != 0);
			EXPECT_EQ(Hat->IsCollidingActors() != 0, C.bOff != 0);
			// The fallen hat stays in the level.
			EXPECT_FALSE(Hat->IsPendingDelete());
		}
	}

	TEST_F(NpcHatTest, TheKnockRemovesAHatWornAsAnAccessoryAndKeepsTheOthers)
	{
		Npc()->AttachHat();
		AActor* Extra = Level->SpawnActor(appGetStaticClass(TEXT("AEHat")), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0));
		AActor* Other = Level->SpawnActor(appGetStaticClass(TEXT("AEAccessory")), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0));
		ASSERT_NE(Extra, nullptr);
		ASSERT_NE(Other, nullptr);
		// Slot 0 stays zeroed, so the walk over the accessories also has to pass an entry with
		// nothing in use. Removing slot 2 leaves two entries, with the other accessory still at
		// index 1.
		Npc()->Attachments.AddZeroed(3);
		Npc()->Attachments(1).InUse = Other;
		Npc()->Attachments(2).InUse = Extra;
		Npc()->KnockOffHat();
		EXPECT_TRUE(Extra->IsPendingDelete());
		EXPECT_FALSE(Other->IsPendingDelete());
		ASSERT_EQ(Npc()->Attachments.Num(), 2);
		EXPECT_EQ(Npc()->Attachments(1).InUse, Other);
		// Hatless now: a second knock changes nothing.
		Npc()->Attachments.AddZeroed();
		// Another hat that the first knock would have removed. The count stays at 2 + 1 = 3
		// because the NPC has no hat left to lose.
		Npc()->Attachments(2).InUse = Level->SpawnActor(appGetStaticClass(TEXT("AEHat")), NAME_None, FVector(0, 0, 0), FRotator(0, 0, 0));
		Npc()->KnockOffHat();
		EXPECT_EQ(Npc()->Attachments.Num(), 3);
	}
}
