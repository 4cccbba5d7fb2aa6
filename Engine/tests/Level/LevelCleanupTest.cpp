// Destroyed actors leaving memory: references to them cleared first, batches
// held back in lock-step play until the peers synchronise; and the fix-ups
// after a level or a save game was read.
#include "LevelPlayerFixture.h"

#include "engine/Level/SaveGameMode.h"
#include "engine/Level/SmallActors.h"

using namespace playertest;

namespace
{
	using LevelCleanupTest = LevelPlayerTest;

	// An actor that counts its after-load restore.
	class ARestoringActor : public AActor
	{
		DECLARE_CLASS(ARestoringActor, AActor, 0, EngineTest)
		INT Restores = 0;
		void PostLoadGame() override { ++Restores; }
	};
	IMPLEMENT_CLASS(ARestoringActor)
}

TEST_F(LevelCleanupTest, SurvivorsForgetTheActorsThatAreDeleted)
{
	ATestPlayer* PC = AddPlayer(0);
	APawn* Pawn = Add<APawn>();
	AActor* Shot = Add<AActor>();
	PC->Pawn = Pawn;
	PC->ViewTarget = Pawn;
	Pawn->Controller = PC;
	Shot->Instigator = Pawn;
	ASSERT_TRUE(Level->DestroyActor(Pawn));
	// Still queued: the survivors keep their links until the batch goes.
	EXPECT_EQ(Pawn, PC->Pawn);
	EXPECT_TRUE(Level->CleanupDestroyed(1));
	EXPECT_EQ(nullptr, Level->FirstDeleted);
	EXPECT_EQ(nullptr, PC->Pawn);
	EXPECT_EQ(nullptr, PC->ViewTarget);
	EXPECT_EQ(nullptr, Shot->Instigator);
}

TEST_F(LevelCleanupTest, AHUDForgetsAnOwnerThatIsDeleted)
{
	ATestPlayer* Kept = AddPlayer(0);
	ATestPlayer* Gone = AddPlayer(0);
	AHUD* KeptHUD = Add<AHUD>();
	AHUD* LostHUD = Add<AHUD>();
	KeptHUD->PlayerOwner = Kept;
	LostHUD->PlayerOwner = Gone;
	ASSERT_TRUE(Level->DestroyActor(Gone));
	EXPECT_TRUE(Level->CleanupDestroyed(1));
	EXPECT_EQ(nullptr, LostHUD->PlayerOwner) << "its line would otherwise reach a freed controller";
	EXPECT_EQ(Kept, KeptHUD->PlayerOwner);
}

TEST_F(LevelCleanupTest, LockStepBatchWaitsForOneSynchronisation)
{
	Services.bLockStep = 1;
	for (INT i = 0; i < 64; ++i) ASSERT_TRUE(Level->DestroyActor(Add<AActor>()));
	struct FCase { UBOOL bRunning; UBOOL bForce; INT SyncEvents; UBOOL bDeleted; };
	// Not running: nothing posted; running: one event however often asked; a forced call deletes.
	const FCase Cases[] = { {0, 0, 0, 0}, {1, 0, 1, 0}, {1, 0, 1, 0}, {1, 1, 1, 1} };
	for (const FCase& C : Cases)
	{
		Services.bRunning = C.bRunning;
		EXPECT_EQ(C.bDeleted, Level->CleanupDestroyed(C.bForce));
		EXPECT_EQ(C.SyncEvents, Services.SyncEvents);
		EXPECT_EQ(C.bDeleted, Level->FirstDeleted == nullptr);
	}
	EXPECT_EQ(std::vector<std::string>{"Sync 10"}, Log());
	EXPECT_FALSE(Level->bCleanupSyncPending);

	// Outside lock-step play the 64th destruction lets the next cleanup delete the batch.
	Services.bLockStep = 0;
	for (INT i = 0; i < 63; ++i) Level->DestroyActor(Add<AActor>());
	EXPECT_FALSE(Level->CleanupDestroyed(0));
	Level->DestroyActor(Add<AActor>());
	EXPECT_TRUE(Level->CleanupDestroyed(0));
	EXPECT_EQ(nullptr, Level->FirstDeleted);
}

TEST_F(LevelCleanupTest, PostLoadGivesActorsTheirLevelUnlessAPlayerKeepsItsOwn)
{
	ULevel* Other = static_cast<ULevel*>(UObject::ConstructObject(ULevel::StaticClass(), GTransientPackage, NAME_None));
	AActor* Plain = Add<AActor>();
	ATestPlayer* Keeper = AddPlayer(0);
	ATestPlayer* Mover = AddPlayer(0);
	Plain->Level = Keeper->Level = Mover->Level = Other;
	Keeper->ShowFlags |= SHOW_KeepLevelOnLoad;
	Level->PostLoad();
	EXPECT_EQ(Level, Plain->Level);
	EXPECT_EQ(Level, Mover->Level);
	EXPECT_EQ(Other, Keeper->Level);
	Keeper->Level = Level;
	delete Other;
}

TEST_F(LevelCleanupTest, PostLoadGameRestoresDynamicActorsOnly)
{
	ARestoringActor* Static = Add<ARestoringActor>();
	Level->FirstDynamicActor = Level->Actors.Num();
	ARestoringActor* Dynamic = Add<ARestoringActor>();
	Level->Actors.AddItem(nullptr);
	Level->PostLoadGame();
	EXPECT_EQ(0, Static->Restores);
	EXPECT_EQ(1, Dynamic->Restores);
}

TEST_F(LevelCleanupTest, EveryFrameCopiesTheDateIntoTheLevelInformation)
{
	Info->Year = 0;
	Info->Month = 0;
	Level->Tick(2, 0.1f);
	EXPECT_GE(Info->Year, 2000);
	EXPECT_GE(Info->Month, 1);
	EXPECT_LE(Info->Month, 12);
	EXPECT_GE(Info->DayOfWeek, 0);
	EXPECT_LE(Info->DayOfWeek, 6);
}
