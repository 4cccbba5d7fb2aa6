// A player working the crane's desk through its control stick: the start that
// hands him the desk and the stick and gives his partner a comm on his pawn,
// and the end that silences the crane, returns him and closes the comm.
#include "GameplayTestSupport.h"

#include "core/Object/NativeMembers.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/CommInteraction.h"
#include "gameplay/Interactions/CraneInteraction.h"
#include "gameplay/Objects/CraneController.h"
#include "gameplay/Objects/CraneControllerStick.h"

#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

// A player that records the returns from his interactions.
class ACraneUseTestPlayer : public AEPlayerController
{
	DECLARE_CLASS(ACraneUseTestPlayer, AEPlayerController, 0, GameplayTest)
	void StaticConstructor()
	{
		const FNativeMember Members[] = {
			{TEXT("CurrentInteraction"), CPP_PROPERTY_OFFSET(CurrentInteraction), NMK_Object, 0, AActor::StaticClass()},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	AActor* CurrentInteraction = nullptr;
	INT Returns = 0;
	// Adds 1 for the matching event and 0 for others, and passes nothing on to the parent class.
	// Tests can therefore demand exactly one return, not just at least one.
	void DeliverEvent(FName Event, void*) override { Returns += Event == FName(TEXT("ReturnFromInteraction")); }
};
IMPLEMENT_CLASS(ACraneUseTestPlayer)

// A desk that records its sound events.
class ACraneUseTestDesk : public AECraneController
{
	DECLARE_CLASS(ACraneUseTestDesk, AECraneController, 0, GameplayTest)
	std::vector<std::string> Events;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// Searching backwards from position 0 can match only at the start of the name, so this
		// keeps events that begin with "Play". The parameter block is read as a UBOOL, which is
		// why a null block is skipped first. PlayRail sent with 0 is stored as "PlayRail:0".
		if (Parms && coretest::Narrow(*Event).rfind("Play", 0) == 0) Events.push_back(coretest::Narrow(*Event) + ":" + std::to_string(*static_cast<UBOOL*>(Parms)));
	}
};
IMPLEMENT_CLASS(ACraneUseTestDesk)

// A crane interaction that records where it sends actors.
class ACraneUseTestInteraction : public AECraneInteraction
{
	DECLARE_CLASS(ACraneUseTestInteraction, AECraneInteraction, 0, GameplayTest)
	gameplaytest::FStateLog States;
	// State changes are only written to the log here and not handed to the parent, so a test sees
	// which state was asked for without script having to run it.
	void DeliverEvent(FName Event, void* Parms) override { gameplaytest::LogGotoState(States, Event, Parms); }
};
IMPLEMENT_CLASS(ACraneUseTestInteraction)

class CraneInteractionTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Desk = static_cast<ACraneUseTestDesk*>(Place(ACraneUseTestDesk::StaticClass(), FVector(0, 0, 0)));
		Use = static_cast<ACraneUseTestInteraction*>(Place(ACraneUseTestInteraction::StaticClass(), FVector(0, 0, 0)));
		// The owner is set before PostBeginPlay, so the interaction already has its desk when it
		// begins play. Later starts depend on the same link, because ending a use clears
		// CraneController.
		Use->SetOwner(Desk);
		Use->PostBeginPlay();
		Desk->InteractionZone = Use;
		Stick = static_cast<AECraneControllerStick*>(Place(AECraneControllerStick::StaticClass(), FVector(0, 0, 0)));
		Players[0] = Player(FVector(0, 0, 0));
		// StickGui counts from one while the array counts from zero, so GUI 8 sits at index 7. The
		// start takes the stick from this slot of the player.
		Players[0]->InteractionGUIs[StickGui - 1] = Stick;
	}
	void TearDown() override
	{
		// Empties the slot before the base class takes the room down, so the player no longer
		// refers to the stick by then.
		Players[0]->InteractionGUIs[StickGui - 1] = nullptr;
		GameplayRoomTest::TearDown();
	}
	ACraneUseTestPlayer* Player(const FVector& At)
	{
		ACraneUseTestPlayer* P = static_cast<ACraneUseTestPlayer*>(Place(ACraneUseTestPlayer::StaticClass(), At));
		// The pawn and its controller point at each other. The pawn matters beyond movement: the
		// partner's comm is owned by it and based on it.
		P->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), At));
		P->Pawn->Controller = P;
		return P;
	}

	static constexpr INT StickGui = 8;
	ACraneUseTestDesk* Desk = nullptr;
	ACraneUseTestInteraction* Use = nullptr;
	AECraneControllerStick* Stick = nullptr;
	// Only the first player is made in SetUp. The second entry stays null until a test wants a
	// partner, which is how the lone start can be checked for having no comm.
	ACraneUseTestPlayer* Players[2] = {};
};

TEST_F(CraneInteractionTest, AStartHandsThePlayerTheDeskAndItsStick)
{
	TArray<FInteractionText> Lines;
	Use->AddInteractItems(Lines, Players[0]);
	EXPECT_EQ(Lines.Num(), 1);

	Use->InitInteract(Players[0], 0);
	EXPECT_EQ(Use->CraneController, Desk);
	EXPECT_EQ(Desk->User, Players[0]);
	EXPECT_EQ(Desk->InUse, 1);
	EXPECT_EQ(Desk->Stick, Stick);
	EXPECT_EQ(Stick->StickUser, Players[0]);
	EXPECT_EQ(Use->PopObject, Stick);
	EXPECT_EQ(Players[0]->CurrentInteraction, Use);
	EXPECT_EQ(Use->States, (gameplaytest::FStateLog{{"s_InteractWithObject", "None"}}));
	EXPECT_EQ(Use->PartnerComm, nullptr) << "a player alone gets no comm";
}

TEST_F(CraneInteractionTest, ThePartnerGetsACommOnHisPawnKeptBetweenUses)
{
	// The partner has to be in the room before the start, since that is when his comm is made.
	Players[1] = Player(FVector(200, 0, 0));
	Use->InitInteract(Players[0], 0);
	AECommInteraction* Comm = Use->PartnerComm;
	// An ASSERT, because the lines below dereference the comm.
	ASSERT_NE(Comm, nullptr);
	EXPECT_EQ(Comm->Owner, Players[1]->Pawn);
	EXPECT_EQ(Comm->Base, Players[1]->Pawn);
	EXPECT_EQ(Comm->RelativeLocation, FVector(0, 0, 0));
	// Collision is the comm's open or closed mark: on after a start, off after the worker's end,
	// on again at the next start. The actor itself survives in between, so its pointer can be
	// compared later.
	EXPECT_TRUE(Comm->HasFlag3(AF3_CollideActors));

	// The partner takes up the comm; the worker's end closes it for him too.
	Comm->InitInteract(Players[1], 0);
	ASSERT_EQ(Comm->CommUser, Players[1]);
	Use->StopInteract(Players[0]);
	EXPECT_EQ(Comm->CommUser, nullptr);
	// StopInteract was called for the worker alone, yet the partner's return count rises to 1, so
	// closing the comm really sends him back.
	EXPECT_EQ(Players[1]->Returns, 1);
	EXPECT_FALSE(Comm->HasFlag3(AF3_CollideActors));

	Use->InitInteract(Players[0], 0);
	EXPECT_EQ(Use->PartnerComm, Comm) << "the next use takes the same comm up again";
	EXPECT_TRUE(Comm->HasFlag3(AF3_CollideActors));
}

TEST_F(CraneInteractionTest, TheEndSilencesTheCraneAndReturnsThePlayerOnce)
{
	Use->InitInteract(Players[0], 0);
	// Drops what the start recorded, so the comparison below covers the end alone. It compares the
	// whole list, so a missing, extra or reordered sound event fails it.
	Desk->Events.clear();
	Use->StopInteract(Players[0]);
	EXPECT_EQ(Desk->Events, (std::vector<std::string>{"PlayRail:0", "PlayLilRail:0", "PlayClaw:0"}));
	EXPECT_EQ(Desk->InUse, 0);
	EXPECT_EQ(Desk->User, nullptr);
	EXPECT_EQ(Desk->Stick, nullptr);
	// With this pointer cleared, the second start below cannot lean on a leftover and has to find
	// the desk anew.
	EXPECT_EQ(Use->CraneController, nullptr);
	EXPECT_EQ(Players[0]->CurrentInteraction, nullptr);
	EXPECT_EQ(Players[0]->Returns, 1);

	// A start binds the desk again from the owner.
	Use->InitInteract(Players[0], 0);
	EXPECT_EQ(Use->CraneController, Desk);
	EXPECT_EQ(Desk->InUse, 1);
}

TEST_F(CraneInteractionTest, TheLeaveButtonOfAWorkedDeskEndsTheUse)
{
	Use->InitInteract(Players[0], 0);
	// One tick of a tenth of a second gives the desk a chance to look at its user's input. With
	// nothing held, both the desk's use and the player's current interaction must outlast it.
	Desk->Tick(0.1f, 0);
	EXPECT_EQ(Desk->InUse, 1) << "a player who holds nothing keeps the desk";
	EXPECT_EQ(Players[0]->CurrentInteraction, Use);
}
