// What the NPCs' controllers ask of the game's doors through the link the
// doors install: whether they may open one, and to open and shut it.
#include "GameplayTestSupport.h"

#include "ai/Controller/EAIController.h"
#include "ai/Skills/NpcDoorLink.h"
#include "gameplay/Interactions/DoorInteractions.h"
#include "gameplay/Objects/EBaseDoor.h"
#include "gameplay/Objects/ESlidingDoor.h"
#include "game/Pawns/EAIPawn.h"

namespace
{
	// Drives doors the way NPC code does, through the link returned by appNpcDoorLink or through
	// the controller's CanOpenDoor. The link takes plain actors and has to sort out for itself
	// what is a door, so the tests also pass it pawns, controllers and null. Opening and closing
	// are followed in DoorState, and a started interaction in the fields of the door's own
	// interaction zone.
	class NpcDoorLinkTest : public gameplaytest::GameplayRoomTest
	{
	};

	TEST_F(NpcDoorLinkTest, AnNpcMayOpenADoorThatCanBeOpenedAndNothingElse)
	{
		ASSERT_NE(appNpcDoorLink(), nullptr) << "the doors install their link";
		AEAIController* Npc = static_cast<AEAIController*>(Place(AEAIController::StaticClass(), FVector(0, 0, 0)));
		AEBaseDoor* Door = static_cast<AEBaseDoor*>(Place(AEBaseDoor::StaticClass(), FVector(50.f, 0.f, 0.f)));
		// DoorOptions alone changes between the two answers: DO_CanOpen allows it, and DO_Ambience
		// without that flag does not.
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
		// Clears both collision flags so that the room and the pawn placed nearby have no say in
		// the door's movement.
		Door->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
		Door->PostBeginPlay();
		// DoorOptions has not been touched yet, so this checks that a door refuses until
		// DO_CanOpen is set.
		EXPECT_FALSE(Link->Open(Door, Npc)) << "a door that may not be opened stays shut";
		EXPECT_EQ(Door->DoorState, DS_Closed);
		Door->DoorOptions = DO_CanOpen;
		ASSERT_TRUE(Link->Open(Door, Npc));
		EXPECT_EQ(Door->DoorState, DS_Opening);
		EXPECT_EQ(Door->Instigator, Npc) << "the door knows who opened it";
		EXPECT_FALSE(Link->IsOpen(Door)) << "not open until it has swung";
		// Sets the end state by hand instead of ticking through the one second of MoveTime.
		Door->SetDoorState(DS_Open, 0);
		EXPECT_TRUE(Link->IsOpen(Door));
		Link->Close(Door, Npc);
		EXPECT_EQ(Door->DoorState, DS_Closing);
		EXPECT_FALSE(Link->IsOpen(Door));
		EXPECT_FALSE(Link->IsOpen(Npc)) << "a pawn is no door";
		EXPECT_FALSE(Link->Open(Npc, Npc));
	}

	TEST_F(NpcDoorLinkTest, TheLinkTellsTheDoorsKindWhetherItRefusesAPawnAndHandsAnNpcItsInteraction)
	{
		FNpcDoorLink* Link = appNpcDoorLink();
		ASSERT_NE(Link, nullptr);
		AESlidingDoor* Door = static_cast<AESlidingDoor*>(Place(AESlidingDoor::StaticClass(), FVector(50.f, 0.f, 0.f)));
		Door->SlideOffset = FVector(0.f, 100.f, 0.f);
		Door->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
		Door->PostBeginPlay();
		AEDoorInteraction* Own = static_cast<AEDoorInteraction*>(Place(AEDoorInteraction::StaticClass(), FVector(50.f, 0.f, 0.f)));
		// Door and interaction have to point at each other: the link gets from the door to the
		// interaction, and the interaction acts on its door.
		Door->InteractionZone = Own;
		Own->Door = Door;
		AEAIController* Npc = static_cast<AEAIController*>(Place(AEAIController::StaticClass(), FVector(0, 0, 0)));
		AEAIPawn* Body = static_cast<AEAIPawn*>(Place(AEAIPawn::StaticClass(), FVector(0.f, 80.f, 0.f)));
		// Refuses is asked about the pawn while StartInteraction is given the controller, so the
		// two are joined first.
		Npc->Possess(Body);

		Door->DoorKind = 3;
		EXPECT_EQ(Link->Kind(Door), 3);
		EXPECT_EQ(Link->Kind(Body), -1) << "a pawn is no door";

		Door->DoorOptions = 0;
		EXPECT_TRUE(Link->Refuses(Door, Body)) << "a door that may not be opened";
		Door->DoorOptions = DO_CanOpen;
		EXPECT_FALSE(Link->Refuses(Door, Body));
		Door->LockSide = 3;
		EXPECT_FALSE(Link->Refuses(Door, Body)) << "a lock keeps players out, never an NPC";
		// Unlocked again, so the interactions below start from a plain door.
		Door->LockSide = 0;
		EXPECT_TRUE(Link->Refuses(Body, Body)) << "no door at all";

		const struct
		{
			const char* What;
			BYTE State;
			BYTE Kind;
		} Cases[] = {
			{"a shut door slides open", DS_Closed, DIK_SlideOpen},
			{"an open door slides shut", DS_Open, DIK_SlideClose},
		};
		for (const auto& Case : Cases)
		{
			// Cleared each round; otherwise the user left from the first case would satisfy the
			// check in the second.
			Own->CurrentUser = nullptr;
			// Written straight into the field, so no movement starts and the state alone picks the
			// kind of interaction.
			Door->DoorState = Case.State;
			Link->StartInteraction(Door, Npc);
			EXPECT_EQ(Own->CurrentUser, Npc) << Case.What;
			EXPECT_EQ(Own->InteractKind, Case.Kind) << Case.What;
		}
		// A pawn has no door interaction to start, so the call has to return without doing harm.
		Link->StartInteraction(Body, Npc);
	}
}
