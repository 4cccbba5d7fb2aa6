// The partner's comm: offered while walking and, in use, only to leave; a
// second start ends the use; each move pressed reaches the user's script on
// its own, the jump only on its release and only when the script allows it.
#include "GameplayTestSupport.h"

#include "core/Object/NativeMembers.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/CommInteraction.h"
#include "gameplay/Interactions/PopObjectInteractions.h"

#include <array>
#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

// A player with the members the comm reads, recording the moves shown and the returns.
class ACommTestPlayer : public APlayerController
{
	// The comm finds CurrentInteraction and CommJump by these registered names. Each entry ties a
	// name to the field's offset and kind, so a name, a field and its kind must change together.
	DECLARE_CLASS(ACommTestPlayer, APlayerController, 0, GameplayTest)
	void StaticConstructor()
	{
		const FNativeMember Members[] = {
			{TEXT("CurrentInteraction"), CPP_PROPERTY_OFFSET(CurrentInteraction), NMK_Object, 0, AActor::StaticClass()},
			{TEXT("CommJump"), CPP_PROPERTY_OFFSET(CommJump), NMK_Byte},
		};
		appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
	}
	AActor* CurrentInteraction = nullptr;
	BYTE CommJump = 0;
	std::vector<std::array<UBOOL, 7>> Moves;
	INT Returns = 0;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// Parms is read as seven UBOOLs in a row, one for each move, and copied out so that the
		// record outlives the caller's parameter block. An event without parameters is left out.
		if (Event == FName(TEXT("PlayAltComMove")) && Parms)
		{
			std::array<UBOOL, 7> M{};
			for (INT i = 0; i < 7; ++i) M[i] = static_cast<UBOOL*>(Parms)[i];
			Moves.push_back(M);
		}
		// The comparison adds 1 for a return and 0 for any other event.
		Returns += Event == FName(TEXT("ReturnFromInteraction"));
	}
};
IMPLEMENT_CLASS(ACommTestPlayer)

class ACommTestInteraction : public AECommInteraction
{
	DECLARE_CLASS(ACommTestInteraction, AECommInteraction, 0, GameplayTest)
	gameplaytest::FStateLog States;
	// Every event goes to the log helper and not on to the base class, so the comm's order to
	// change state is recorded and the player's state stays as the test set it.
	void DeliverEvent(FName Event, void* Parms) override { gameplaytest::LogGotoState(States, Event, Parms); }
};
IMPLEMENT_CLASS(ACommTestInteraction)

class CommInteractionTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		A = static_cast<ACommTestPlayer*>(Place(ACommTestPlayer::StaticClass(), FVector(0, 0, 0)));
		B = static_cast<ACommTestPlayer*>(Place(ACommTestPlayer::StaticClass(), FVector(0, 50, 0)));
		Comm = static_cast<ACommTestInteraction*>(Place(ACommTestInteraction::StaticClass(), FVector(0, 0, 0)));
	}
	// Gives P a new, empty state that has nothing but its name, which is enough for code that asks
	// which state a controller is in. The frame is created first because StateNode is written
	// through it.
	static void PutInState(AController* P, const char* State)
	{
		P->CreateStateFrame();
		P->GetStateFrame()->StateNode =
			static_cast<UState*>(UObject::ConstructObject(UState::StaticClass(), GTransientPackage, FName(coretest::Wide(State).c_str())));
	}
	ACommTestPlayer* A = nullptr;
	ACommTestPlayer* B = nullptr;
	ACommTestInteraction* Comm = nullptr;
};

TEST_F(CommInteractionTest, ItIsOfferedWhileWalkingAndInUseOnlyToLeave)
{
	EXPECT_FALSE(Comm->IsReachable()) << "no user, no offer";
	struct FCase
	{
		const char* What;
		const char* State;
		UBOOL bInUse;
		UBOOL bReachable;
	};
	const FCase Cases[] = {
		{"free, walking", "s_PlayerWalking", 0, 1},
		{"free, in the comm's state", "s_AltComm", 0, 0},
		{"free, on a ledge", "s_Ledge", 0, 0},
		{"in use, in the comm's state", "s_AltComm", 1, 1},
		{"in use, walking", "s_PlayerWalking", 1, 0},
	};
	// IsReachable takes no argument, so the player it judges has to be set here.
	Comm->UserController = A;
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		PutInState(A, C.State);
		// B stands in as the user while the state tested is A's. The answer therefore turns on
		// whether the comm is in use and on A's state, not on A being the user.
		Comm->CommUser = C.bInUse ? B : nullptr;
		EXPECT_EQ(Comm->IsReachable(), C.bReachable);
	}
	// The last row left B as the user; the idle line can only be read from a free comm.
	Comm->CommUser = nullptr;
	TArray<FInteractionText> Idle;
	Comm->AddInteractItems(Idle, A);
	ASSERT_EQ(Idle.Num(), 1);
	EXPECT_EQ(Idle(0).Kind, 0) << "the line is chosen by its own position";

	Comm->InitInteract(A, 0);
	EXPECT_EQ(Comm->CommUser, A);
	EXPECT_EQ(A->CurrentInteraction, Comm);
	ASSERT_EQ(Comm->States.size(), 1u);
	EXPECT_EQ(Comm->States[0].first, "s_AltComm");
	TArray<FInteractionText> InUse;
	Comm->AddInteractItems(InUse, A);
	ASSERT_EQ(InUse.Num(), 1);
	EXPECT_NE(InUse(0).Text, Idle(0).Text) << "in use the line leaves the comm";
}

TEST_F(CommInteractionTest, ASecondStartEndsTheUse)
{
	Comm->InitInteract(A, 0);
	// The comm is taken by A, so this start ends A's use and gives B nothing.
	Comm->InitInteract(B, 0);
	EXPECT_EQ(Comm->CommUser, nullptr);
	EXPECT_EQ(A->Returns, 1) << "the user in the comm is sent back";
	EXPECT_EQ(B->CurrentInteraction, nullptr);
	// The one entry is A's own start; a second entry would mean that B was sent too.
	EXPECT_EQ(Comm->States.size(), 1u) << "the second player is not sent into the comm";
	// Free again, the comm takes the next user.
	Comm->InitInteract(B, 0);
	EXPECT_EQ(Comm->CommUser, B);
	EXPECT_EQ(B->CurrentInteraction, Comm);
}

TEST_F(CommInteractionTest, EachMovePressedReachesTheUserOnItsOwn)
{
	struct FCase
	{
		const char* What;
		const TCHAR* Action;
		BYTE Event;
		BYTE CommJump;
		INT Parm; // -1: nothing shown
	};
	const FCase Cases[] = {
		{"forward", TEXT("MoveForward"), PIN_Press, 0, 0},
		{"backward", TEXT("MoveBackward"), PIN_Press, 0, 1},
		{"left", TEXT("StrafeLeft"), PIN_Press, 0, 2},
		{"right", TEXT("StrafeRight"), PIN_Press, 0, 3},
		{"alt fire", TEXT("AltFire"), PIN_Press, 0, 4},
		{"fire", TEXT("Fire"), PIN_Press, 0, 5},
		{"a released move shows nothing", TEXT("Fire"), PIN_Release, 0, -1},
		{"the jump on its release", TEXT("Jump"), PIN_Release, 1, 6},
		{"the jump not when script forbids it", TEXT("Jump"), PIN_Release, 0, -1},
		{"the jump not on its press", TEXT("Jump"), PIN_Press, 1, -1},
		{"another action shows nothing", TEXT("Duck"), PIN_Press, 1, -1},
	};
	// Makes A the comm's user, and so the one who is shown the moves.
	Comm->InitInteract(A, 0);
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// Cleared for each row, so that one recorded move can only come from this row's input.
		A->Moves.clear();
		A->CommJump = C.CommJump;
		EXPECT_EQ(Comm->InteractInput(FString(C.Action), C.Event, 0, 0, 0), 0) << "nothing is consumed";
		if (C.Parm < 0)
		{
			EXPECT_TRUE(A->Moves.empty());
			continue;
		}
		ASSERT_EQ(A->Moves.size(), 1u);
		// Exactly one flag may be set. For "left" Parm is 2, so the seven values must read 0, 0,
		// 1, 0, 0, 0, 0.
		for (INT i = 0; i < 7; ++i) EXPECT_EQ(A->Moves[0][i], i == C.Parm ? 1u : 0u) << "parameter " << i;
	}
	// Without a user the moves go nowhere.
	Comm->StopInteract(A);
	A->Moves.clear();
	// The same press gave move 5 in the table above; with the use stopped it must give none.
	EXPECT_EQ(Comm->InteractInput(FString(TEXT("Fire")), PIN_Press, 0, 0, 0), 0);
	EXPECT_TRUE(A->Moves.empty());
}
