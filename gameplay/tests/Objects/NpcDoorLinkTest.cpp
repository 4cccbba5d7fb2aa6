// An NPC may open a door only when the game lets the door be opened; the door
// link the doors install tells the controller so.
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
}
