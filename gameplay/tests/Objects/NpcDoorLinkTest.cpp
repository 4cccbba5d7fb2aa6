// What the NPCs' controllers ask of the game's doors through the link the
// doors install: whether they may open one, and to open and shut it.
#include "GameplayTestSupport.h"

#include "ai/Controller/EAIController.h"
#include "ai/Skills/NpcDoorLink.h"
#include "gameplay/Objects/EBaseDoor.h"

namespace
{
	class NpcDoorLinkTest : public gameplaytest::GameplayRoomTest
	{
	};

	TEST_F(NpcDoorLinkTest, AnNpcMayOpenADoorThatCanBeOpenedAndNothingElse)
	{
		ASSERT_NE(appNpcDoorLink(), nullptr) << "the doors install their link";
		AEAIController* Npc = static_cast<AEAIController*>(Place(AEAIController::StaticClass(), FVector(0, 0, 0)));
		AEBaseDoor* Door = static_cast<AEBaseDoor*>(Place(AEBaseDoor::StaticClass(), FVector(50.f, 0.f, 0.f)));
		Door->DoorOptions = DO_CanOpen;
		EXPECT_TRUE(Npc->CanOpenDoor(Door));
		Door->DoorOptions = DO_Ambience;
		EXPECT_FALSE(Npc->CanOpenDoor(Door)) << "a door that may not be opened";
		EXPECT_FALSE(Npc->CanOpenDoor(Npc)) << "an actor that is no door";
		EXPECT_FALSE(Npc->CanOpenDoor(nullptr));
	}

	TEST_F(NpcDoorLinkTest, AnNpcOpensADoorThatLetsItselfBeOpenedAndShutsItAgain)
	{
		FNpcDoorLink* Link = appNpcDoorLink();
		ASSERT_NE(Link, nullptr);
		APawn* Npc = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0, 0, 0)));
		AEBaseDoor* Door = static_cast<AEBaseDoor*>(Place(AEBaseDoor::StaticClass(), FVector(50.f, 0.f, 0.f)));
		Door->OpenOffset = FVector(100.f, 0.f, 0.f);
		Door->MoveTime = 1.f;
		Door->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
		Door->PostBeginPlay();
		EXPECT_FALSE(Link->Open(Door, Npc)) << "a door that may not be opened stays shut";
		EXPECT_EQ(Door->DoorState, DS_Closed);
		Door->DoorOptions = DO_CanOpen;
		ASSERT_TRUE(Link->Open(Door, Npc));
		EXPECT_EQ(Door->DoorState, DS_Opening);
		EXPECT_EQ(Door->Instigator, Npc) << "the door knows who opened it";
		EXPECT_FALSE(Link->IsOpen(Door)) << "not open until it has swung";
		Door->SetDoorState(DS_Open, 0);
		EXPECT_TRUE(Link->IsOpen(Door));
		Link->Close(Door, Npc);
		EXPECT_EQ(Door->DoorState, DS_Closing);
		EXPECT_FALSE(Link->IsOpen(Door));
		EXPECT_FALSE(Link->IsOpen(Npc)) << "a pawn is no door";
		EXPECT_FALSE(Link->Open(Npc, Npc));
	}
}
