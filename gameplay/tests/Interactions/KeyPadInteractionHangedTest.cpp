// The keypad worked from the co-operative hack rope: when it is in reach (the
// partner not on it nor busy with an object, and on the rope only at the
// keypad's height, strictly between the two bounds), and how its start and
// end keep the rope's state going around it.
#include "GameplayTestSupport.h"

#include "engine/Level/ActorFlags.h"
#include "engine/Level/Pawn.h"
#include "game/Pawns/EPlayerController.h"
#include "core/Object/UnClass.h"
#include "core/Script/ScriptFrame.h"
#include "gameplay/Interactions/InteractionUsers.h"
#include "gameplay/Interactions/PickupInteractions.h"
#include "gameplay/Interactions/PopObjectInteractions.h"
#include "gameplay/Objects/EKeyPad.h"

#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

namespace
{
	// Puts Object in the state Name, as its running script would be.
	void EnterState(UObject* Object, const TCHAR* Name)
	{
		// A state of that name is made once and found again later, so all objects put into it
		// share one node.
		UState* State = FindObject<UState>(GTransientPackage, Name);
		if (!State) State = static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(Name)));
		// The state frame holds the current state, so it has to exist before the node can be set.
		// Only the node changes, and none of the state's script is run by this.
		if (!Object->GetStateFrame()) Object->CreateStateFrame();
		Object->GetStateFrame()->StateNode = State;
	}
}

class AGameplayTestHangedUse : public AEKeyPadInteractionHanged
{
	DECLARE_CLASS(AGameplayTestHangedUse, AEKeyPadInteractionHanged, 0, GameplayTest)
	gameplaytest::FStateLog States;
	// Logs the state and label the interaction asks for without carrying out the change, so the
	// user stays in whatever state EnterState gave it.
	void DeliverEvent(FName Event, void* Parms) override { gameplaytest::LogGotoState(States, Event, Parms); }
};
IMPLEMENT_CLASS(AGameplayTestHangedUse)

class KeyPadInteractionHangedTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		UClass* Controller = gametest::ScriptClass(TEXT("GHPlayerController"));
		ASSERT_NE(Controller, nullptr);
		// The keypad's height of 100 is what the heights of the reach test are measured against.
		KeyPad = static_cast<AEKeyPad*>(Place(AEKeyPad::StaticClass(), FVector(0.f, 0.f, 100.f)));
		EnterState(KeyPad, TEXT("s_Idle"));
		Use = static_cast<AGameplayTestHangedUse*>(Place(AGameplayTestHangedUse::StaticClass(), FVector(0.f, 0.f, 100.f)));
		Use->Owner = KeyPad;
		// The owner is in place first, as the interaction is expected to know its keypad from here
		// on.
		Use->PostBeginPlay();
		User = NewPlayer(Controller, FVector(-60.f, 0.f, 150.f));
		Partner = NewPlayer(Controller, FVector(-60.f, 80.f, 0.f));
		Use->UserController = User;
	}
	// Makes a controller and a pawn that point at each other, since code may come from either
	// side. The flags mark the pawn as a player's, and with its collision switched off the tests
	// can set its position freely.
	AEPlayerController* NewPlayer(UClass* Class, const FVector& At)
	{
		AEPlayerController* C = static_cast<AEPlayerController*>(Place(Class, At));
		APawn* P = static_cast<APawn*>(Place(APawn::StaticClass(), At));
		P->ActorFlags2 |= AF2_IsPawn | AF2_IsPlayerPawn;
		P->ActorFlags3 &= ~(AF3_CollideActors | AF3_CollideWorld);
		C->Pawn = P;
		P->Controller = C;
		return C;
	}
	AEKeyPad* KeyPad = nullptr;
	AGameplayTestHangedUse* Use = nullptr;
	AEPlayerController* User = nullptr;
	AEPlayerController* Partner = nullptr;
};

TEST_F(KeyPadInteractionHangedTest, OnTheRopeTheKeypadIsInReachOnlyStrictlyBetweenTheBounds)
{
	ASSERT_EQ(Use->KeyPad, KeyPad);
	// On the rope the distance in height must be more than 45 and less than 55, either way. With
	// the keypad at 100, heights 150 and 50 are both 50 away and pass; 145 and 155 lie exactly on
	// the bounds and fail, as does 160. The last case is off the rope, so only the partner's state
	// can refuse it.
	struct FCase { const char* What; UBOOL bRope; FLOAT Height; const TCHAR* PartnerState; UBOOL bExpected; } const Cases[] = {
		{"off the rope, at any height", 0, 150.f, nullptr, 1},
		{"on the rope, 50 above", 1, 150.f, nullptr, 1},
		{"on the rope, 50 below", 1, 50.f, nullptr, 1},
		{"on the rope, exactly 45 above", 1, 145.f, nullptr, 0},
		{"on the rope, exactly 55 above", 1, 155.f, nullptr, 0},
		{"on the rope, 60 above", 1, 160.f, nullptr, 0},
		{"the partner busy with an object", 0, 150.f, TEXT("s_InteractWithObject"), 0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		// Both states are set anew in each case, so that neither the rope nor a busy partner
		// carries over to the next.
		EnterState(User, Case.bRope ? TEXT("s_CoopHackRopePrimary") : TEXT("s_KeyPadInteract"));
		EnterState(Partner, Case.PartnerState ? Case.PartnerState : TEXT("s_KeyPadInteract"));
		User->Pawn->Location.Z = Case.Height;
		EXPECT_EQ(Use->IsReachable(), Case.bExpected);
	}
}

TEST_F(KeyPadInteractionHangedTest, NotWhileThePartnerWorksTheSameKeypadNorWithoutAPartner)
{
	EnterState(User, TEXT("s_KeyPadInteract"));
	EnterState(Partner, TEXT("s_KeyPadInteract"));
	// The partner gets an interaction of its own on the same keypad. Since it is a different
	// object from Use, the check has to compare the keypads and not the interactions.
	AGameplayTestHangedUse* Theirs = static_cast<AGameplayTestHangedUse*>(Place(AGameplayTestHangedUse::StaticClass(), FVector(0.f, 0.f, 100.f)));
	Theirs->Owner = KeyPad;
	Theirs->PostBeginPlay();
	appSetCurrentInteraction(Partner, Theirs);
	EXPECT_FALSE(Use->IsReachable()) << "the partner works this keypad from the rope";
	AEKeyPad* Other = static_cast<AEKeyPad*>(Place(KeyPad->GetClass(), FVector(0.f, 0.f, 100.f)));
	// Only the keypad it points to changes, while the partner stays in the same state and the same
	// interaction, so the keypad alone decides.
	Theirs->KeyPad = Other;
	EXPECT_TRUE(Use->IsReachable()) << "another keypad is no matter";
	appSetCurrentInteraction(Partner, nullptr);
	// The partner is found among the level's actors, so taking it off that list is enough to leave
	// the user without one.
	Level->Actors.RemoveItem(Partner);
	EXPECT_FALSE(Use->IsReachable()) << "no partner";
	Use->UserController = nullptr;
	EXPECT_FALSE(Use->IsReachable());
}

TEST_F(KeyPadInteractionHangedTest, OnTheRopeTheUseRidesBesideTheRopeAndEndsBackOnIt)
{
	EnterState(User, TEXT("s_CoopHackRopePrimary"));
	AEInteractObject* Rope = static_cast<AEInteractObject*>(Place(AEInteractObject::StaticClass(), FVector(0.f, 0.f, 0.f)));
	// The rope must be the current interaction before the keypad is started, so that the start
	// finds it there and takes the secondary place instead.
	appSetCurrentInteraction(User, Rope);
	Use->InitInteract(User, 0);
	EXPECT_EQ(appCurrentInteractionOf(User), Rope) << "the rope stays the player's interaction";
	EXPECT_EQ(appSecondaryInteractionOf(User), Use);
	ASSERT_FALSE(Use->States.empty());
	// The state is the one the user is already in. Only the label differs, so the rope's state
	// goes on at another point instead of being left.
	EXPECT_EQ(Use->States.back(), std::make_pair(std::string("s_CoopHackRopePrimary"), std::string("KeypadStart")));
	Use->StopInteract(User);
	EXPECT_EQ(appSecondaryInteractionOf(User), nullptr);
	EXPECT_EQ(Use->States.back(), std::make_pair(std::string("s_CoopHackRopePrimary"), std::string("KeypadStop")));
	// The end lets go of the user but keeps the keypad, so the same interaction can be started
	// again, as it is below.
	EXPECT_EQ(Use->PopUser, nullptr);
	EXPECT_EQ(Use->KeyPad, KeyPad) << "the keypad on the wall again";

	// Off the rope it is a keypad use of its own, ended without the base's end.
	EnterState(User, TEXT("s_KeyPadInteract"));
	Use->InitInteract(User, 0);
	// Here the state is the keypad's own and the label is None, meaning no particular point in it.
	EXPECT_EQ(Use->States.back(), std::make_pair(std::string("s_KeyPadInteract"), std::string("None")));
	Use->StopInteract(User);
	// Off the rope the use held the player's main place, so after its end no current interaction
	// is left.
	EXPECT_EQ(appCurrentInteractionOf(User), nullptr);
}
