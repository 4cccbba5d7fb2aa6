// The first map's gate worked by the player: it is the game's sliding door
// with its own interaction, and a player standing at the shut gate is
// offered its opening and, using it, raises it, its script answering the
// use's trigger, which is script calling the door's natives.
#include "FirstMapPlay.h"
#include "MapDoor.h"
#include "MapLayout.h"

#include "gameplay/Interactions/DoorInteractions.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Objects/ESlidingDoor.h"
#include "gameplay/Objects/SlidingDoorScript.h"

#include <gtest/gtest.h>

namespace
{
	class FirstMapGateUseTest : public firstmapplay::FirstMapPlayerTest
	{
	protected:
		void SetUp() override
		{
			// The base goes first because the search below needs its Level. A failed ASSERT there
			// returns from the base's SetUp alone, so this one has to ask for the failure itself
			// and stop.
			firstmapplay::FirstMapPlayerTest::SetUp();
			if (HasFatalFailure()) return;
			Gate = firstmapplay::FindActor<AESlidingDoor>(Level);
			ASSERT_NE(Gate, nullptr);
			Use = Cast<AESlidingDoorInteraction>(Gate->InteractionZone);
			ASSERT_NE(Use, nullptr);
			// Doors and interaction are begun by hand here, so each test starts with both ready
			// for use.
			appBeginFirstMapDoors(Level);
			Use->PostBeginPlay();
		}
		// Moves the gate alone, frame by frame. The division is cut to whole frames, and two more
		// make sure the move ends: were Dt 0.04, half a second would give 12 frames, or 0.48
		// seconds, and the two extra bring it to 0.56.
		void Run(FLOAT Seconds)
		{
			for (INT i = 0; i < static_cast<INT>(Seconds / firstmapplay::Dt) + 2; ++i) Gate->PerformPhysics(firstmapplay::Dt);
		}
		AESlidingDoor* Gate = nullptr;
		AESlidingDoorInteraction* Use = nullptr;
	};
}

TEST_F(FirstMapGateUseTest, APlayerAtTheShutGateIsOfferedItsOpeningAndUsingItRaisesIt)
{
	EXPECT_EQ(Gate->GetClass()->GetFName(), FName(SLIDING_DOOR_SCRIPT_CLASS));
	EXPECT_EQ(firstmapplay::FindActor<AEBaseDoor>(Level), Gate) << "the gate is the map's one door";
	EXPECT_EQ(Use->Door, Gate);
	EXPECT_EQ(Gate->DoorState, DS_Open) << "it begins open, as the corridor's way through needs";
	// ClosedLocation is compared and not Location, because the gate begins open and stands raised.
	EXPECT_EQ(Gate->ClosedLocation, FirstMap::CorridorGate);

	// The gate begins open, so it has to be shut before an opening can be offered.
	Gate->StartClosing();
	Run(FirstMap::CorridorGateMoveTime);
	ASSERT_EQ(Gate->DoorState, DS_Closed);

	// The player walks up to the gate from room A.
	P->Location = FVector(FirstMap::CorridorGate.X - 60.f, 0.f, FirstMap::CorridorFloor + P->CollisionHeight);
	// The user is set by hand before the interaction is asked whether it can be reached and what
	// it offers.
	Use->UserController = C;
	EXPECT_TRUE(Use->IsReachable()) << "the gate's interaction stands at the player's hands";
	TArray<FInteractionText> Lines;
	Use->AddInteractItems(Lines, C);
	ASSERT_EQ(Lines.Num(), 1);
	EXPECT_EQ(Lines(0).Kind, DIK_SlideOpen);

	// The kind comes from the offered line, so the use carries out what the player was shown.
	Use->InitInteract(C, Lines(0).Kind);
	EXPECT_EQ(appCurrentInteractionOf(C), Use);
	Use->SetPawnPosition(P);
	Use->Interact(C);
	// Interact does no more than start the move; the gate reaches DS_Open through the frames run
	// below.
	EXPECT_EQ(Gate->DoorState, DS_Opening) << "the gate's script started it on the use's trigger";
	Run(Gate->MoveTime);
	EXPECT_EQ(Gate->DoorState, DS_Open);
	EXPECT_NEAR(Gate->Location.Z, FirstMap::CorridorGate.Z + Gate->SlideOffset.Z, 0.01f) << "raised into the ceiling";
	Use->StopInteract(C);
	EXPECT_EQ(appCurrentInteractionOf(C), nullptr);

	// Open, it offers to close, and closing reaches its script too.
	Lines.Empty();
	// The list was emptied beforehand, so the count and the first line speak of this offer and not
	// of the earlier DIK_SlideOpen.
	Use->AddInteractItems(Lines, C);
	ASSERT_EQ(Lines.Num(), 1);
	EXPECT_EQ(Lines(0).Kind, DIK_SlideClose);
	Use->InitInteract(C, DIK_SlideClose);
	Use->Interact(C);
	EXPECT_EQ(Gate->DoorState, DS_Closing);
	Use->StopInteract(C);
}

TEST_F(FirstMapGateUseTest, ALockedGateStaysShutForThePlayer)
{
	Gate->StartClosing();
	Run(FirstMap::CorridorGateMoveTime);
	// The lock is set once the gate is down, so it has no part in the closing.
	Gate->LockSide = 3;
	Use->UserController = C;
	// The opening is asked for directly, without going through the offered lines, so it is the use
	// itself that must be refused.
	Use->InitInteract(C, DIK_SlideOpen);
	Use->Interact(C);
	// A full move time is allowed to pass, so a gate that had wrongly started would by now stand
	// open.
	Run(Gate->MoveTime);
	EXPECT_EQ(Gate->DoorState, DS_Closed);
	Use->StopInteract(C);
}

// First both events are shown to have script bodies, then each is raised and judged by the state
// it leaves the gate in.
TEST_F(FirstMapGateUseTest, TheGatesEventsAreScriptCallingItsNatives)
{
	for (const TCHAR* Event : {TEXT("Trigger"), TEXT("Close")})
	{
		UFunction* F = Gate->FindFunction(FName(Event));
		ASSERT_NE(F, nullptr) << enginetest::Narrow(Event);
		EXPECT_EQ(F->FunctionFlags & FUNC_Native, 0u) << "a script body";
		EXPECT_GT(F->Script.Num(), 0);
	}
	ASSERT_EQ(Gate->DoorState, DS_Open);
	// Close comes first because the gate begins open; the frames run after it bring the gate down,
	// so that Trigger meets it shut.
	Gate->CloseDoor(nullptr);
	EXPECT_EQ(Gate->DoorState, DS_Closing) << "the script shuts it on Close";
	Run(FirstMap::CorridorGateMoveTime);
	ASSERT_EQ(Gate->DoorState, DS_Closed);
	Gate->eventTrigger(nullptr, nullptr);
	EXPECT_EQ(Gate->DoorState, DS_Opening) << "and opens it on Trigger";
}
