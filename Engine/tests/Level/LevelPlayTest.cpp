// The main road through the level: a player logs in, possesses a pawn standing
// in a room, and the level's own frames move the pawn the way its input asks.
#include "PhysicsTestWorld.h"
#include "LevelPlayerFixture.h"
#include "engine/Level/ActiveZones.h"

using namespace playertest;

TEST(LevelPlay, LoggedInPlayersPawnWalksThroughTheLevelTick)
{
	FPhysicsWorld W;
	FRecordingServices Services;
	W.Level->Services = &Services;
	Log().clear();

	ATestGame* Game = W.Spawn<ATestGame>(FVector(0, 0, 0));
	W.Info->Game = Game;
	ATestPlayer* PC = W.Spawn<ATestPlayer>(FVector(0, 0, 0));
	PC->LoginLink = 1;
	Game->Answer = PC;
	UViewport* Viewport = static_cast<UViewport*>(UObject::ConstructObject(UViewport::StaticClass(), GTransientPackage, NAME_None));
	UTestPlayerInput* Input = static_cast<UTestPlayerInput*>(UObject::ConstructObject(UTestPlayerInput::StaticClass(), GTransientPackage, NAME_None));

	FString Error;
	ASSERT_EQ(PC, W.Level->SpawnPlayActor(Viewport, FLevelURL(), Error, 0, 0));
	PC->PlayerInput = Input;
	ATestEventPawn* Pawn = W.AddPawn(FVector(0.f, 0.f, FPhysicsWorld::StandZ), 1);
	PC->Pawn = Pawn;
	Pawn->Controller = PC;
	// What the player's script does with a held forward key.
	PC->OnPlayerTick = [](ATestPlayer* Self) { Self->Pawn->Acceleration = FVector(2048.f, 0.f, 0.f); };

	// Dormancy is recomputed on the first frame whatever earlier levels left: the player keeps its pawn awake.
	appMarkActiveZonesDirty();
	for (INT Frame = 0; Frame < 20; ++Frame) W.Level->Tick(2, 0.05f);
	EXPECT_FALSE(Pawn->ActorFlags1 & AF1_DormantWhenUnseen);
	EXPECT_FALSE(PC->ActorFlags1 & AF1_DormantWhenUnseen);
	EXPECT_FLOAT_EQ(0.05f, W.Info->FrameDeltaTime);
	EXPECT_GT(Pawn->Location.X, 100.f);
	EXPECT_NEAR(0.f, Pawn->Location.Y, 1e-3f);
	EXPECT_NEAR(FPhysicsWorld::StandZ, Pawn->Location.Z, 1.f);
	EXPECT_EQ(PM_Walking, Pawn->Physics);
	EXPECT_EQ(Pawn, PC->ViewTarget);

	delete Input;
	delete Viewport;
	W.Level->Services = nullptr;
}
