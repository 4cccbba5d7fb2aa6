// Two players at the detonator pair, each through his own detonator
// interaction: the start with the close-up copy, the selection by stick and
// keys, the confirmation with headsets and through the readiness handshake
// without them, the end of a use, and where the user stands.
#include "GameplayTestSupport.h"

#include "CoopDeviceTestPlayer.h"

#include "core/Base/Hashes.h"
#include "core/Object/NativeMembers.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/UnEngine.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/DetonatorInteraction.h"
#include "gameplay/Objects/Detonator.h"

#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

// A detonator interaction that records where it sends actors and where it places its user.
class ADetonatorUseTestInteraction : public AEDetonatorInteraction
{
	DECLARE_CLASS(ADetonatorUseTestInteraction, AEDetonatorInteraction, 0, GameplayTest)
	gameplaytest::FStateLog States;
	// Gets one entry for each AdjustPawnPosition event that carries parameters, so its size tells
	// whether a placement was sent as well as where to.
	std::vector<FVector> Adjusted;
	void DeliverEvent(FName Event, void* Parms) override
	{
		// The override hands nothing on to the base class, so state changes and placements are
		// recorded instead of carried out. The tests call each later step themselves.
		gameplaytest::LogGotoState(States, Event, Parms);
		// Parms is untyped, so this struct has to match the sender's parameter block: the pawn
		// pointer first, then the location. If that order changes, the cast reads a wrong location
		// without any error.
		struct FAdjust { APawn* Pawn; FVector Location; };
		if (Event == FName(TEXT("AdjustPawnPosition")) && Parms) Adjusted.push_back(static_cast<FAdjust*>(Parms)->Location);
	}
};
IMPLEMENT_CLASS(ADetonatorUseTestInteraction)

class DetonatorInteractionTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		// Seeded before anything is placed, so whatever the actors draw from the generator repeats
		// from run to run. TearDown takes the random functions out again.
		gameplaytest::UseSeededGenerator(11);
		ListenIn();
		// The bridge points at a member of this fixture, so TearDown has to unset it before the
		// fixture goes away.
		appSetNetworkBridge(&Voices);
		for (INT i = 0; i < 2; ++i)
		{
			Det[i] = static_cast<AEDetonator*>(Place(AEDetonator::StaticClass(), FVector(100.f * i, 0, 0)));
			Det[i]->LevelInfo = Patterns;
			Det[i]->OnTime = 1.f;
			Det[i]->OffTime = 0.5f;
			Det[i]->GraceTime = 2.f;
			Det[i]->Countdown = 10.f;
			Det[i]->LitButton = 2;
			Use[i] = static_cast<ADetonatorUseTestInteraction*>(Place(ADetonatorUseTestInteraction::StaticClass(), Det[i]->Location));
			// The interaction finds its detonator through its owner, so the owner is set before
			// PostBeginPlay and before a use starts. With a plain actor as owner, Detonator stays
			// null, as the first test shows.
			Use[i]->SetOwner(Det[i]);
			Use[i]->PostBeginPlay();
			Det[i]->InteractionZone = Use[i];
			Players[i] = static_cast<ACoopDeviceTestPlayer*>(Place(ACoopDeviceTestPlayer::StaticClass(), FVector(0, 50.f * i, 0)));
			Players[i]->LevelInfo = Patterns;
			Players[i]->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0, 50.f * i, 0)));
			Players[i]->Pawn->Controller = Players[i];
			Copies[i] = static_cast<AEDetonator*>(Place(AEDetonator::StaticClass(), FVector(0, 0, 0)));
			// The close-up copy waits in the player's GUI slot until a use starts. Nothing else
			// here links it to the detonator; InitInteract is expected to fetch it from the slot.
			Players[i]->InteractionGUIs[DetonatorGui - 1] = Copies[i];
		}
		// Linked after the loop because both detonators must exist first. Each needs the other:
		// the countdown starts on both and a failure reaches both.
		Det[0]->Partner = Det[1];
		Det[1]->Partner = Det[0];
	}
	void TearDown() override
	{
		// The slots are emptied while the players still exist, which is why the base TearDown
		// comes last. The lock-step test also calls TearDown directly, so it must leave everything
		// ready for another SetUp.
		for (ACoopDeviceTestPlayer* P : Players) P->InteractionGUIs[DetonatorGui - 1] = nullptr;
		GTheEngine->CoopSession = GTheEngine->NetworkSession = 0;
		appSetNetworkBridge(nullptr);
		appRemoveRandomFunctions();
		GameplayRoomTest::TearDown();
	}
	void Headsets(UBOOL bEvery) { Voices.Networked(bEvery); }
	// Sends a press without any key code and returns what InteractInput answers. Moving the
	// selection answers 0, while the Escape press in the selection test answers 1.
	INT Press(INT i, const TCHAR* Action) { return Use[i]->InteractInput(FString(Action), PIN_Press, 0, 0, 0); }
	// Steps player i's selection onto button B with the stick.
	void SelectOnto(INT i, INT B)
	{
		// Does nothing if B is already selected. From 0 to 2 it presses twice. The bound on n ends
		// the loop even if the selection never reaches B, so a caller learns of that from its own
		// later checks.
		for (INT n = 0; n < DETONATOR_ButtonCount && Det[i]->SelectedButton != B; ++n) Press(i, TEXT("StrafeRight"));
	}

	// Counted from one, while InteractionGUIs is indexed from zero: GUI 5 lives in slot 4.
	static constexpr INT DetonatorGui = 5;
	FCoopDeviceTestVoices Voices;
	AEDetonator* Det[2] = {};
	AEDetonator* Copies[2] = {};
	ADetonatorUseTestInteraction* Use[2] = {};
	ACoopDeviceTestPlayer* Players[2] = {};
};

TEST_F(DetonatorInteractionTest, AStartBringsTheCloseUpCopyAndSendsPlayerAndDetonatorToTheirStates)
{
	TArray<FInteractionText> Lines;
	Use[0]->AddInteractItems(Lines, Players[0]);
	ASSERT_EQ(Lines.Num(), 1);
	EXPECT_EQ(Lines(0).Kind, 0) << "the line is chosen by its own position";

	// Set by hand so that the start has a readiness to forget. The exact comparison of the log
	// below also rules out any further handshake call during the start.
	Players[0]->ControllerFlags3 = CF3_AltComReady;
	Use[0]->InitInteract(Players[0], 0);
	EXPECT_EQ(Use[0]->Detonator, Det[0]);
	EXPECT_EQ(Det[0]->User, Players[0]);
	EXPECT_EQ(Det[0]->CloseUpDetonator, Copies[0]);
	EXPECT_TRUE(Copies[0]->IsCopy());
	EXPECT_EQ(Use[0]->PopObject, Copies[0]);
	EXPECT_EQ(Players[0]->CurrentInteraction, Use[0]);
	EXPECT_EQ(Players[0]->Handshake, (std::vector<std::string>{"AltComCancel:0"})) << "a start forgets a readiness told before";
	// Both changes land in the interaction's own log, as pairs of state and label. Their order
	// counts, and an extra change would fail the comparison too.
	const gameplaytest::FStateLog Expected{{"s_KeyPadInteract", "None"}, {"s_Use", "None"}};
	EXPECT_EQ(Use[0]->States, Expected);

	// A detonator interaction on something else starts the pop-up without a detonator and does not crash.
	ADetonatorUseTestInteraction* Stray = static_cast<ADetonatorUseTestInteraction*>(Place(ADetonatorUseTestInteraction::StaticClass(), FVector(0, 0, 0)));
	Stray->SetOwner(Place(AActor::StaticClass(), FVector(0, 0, 0)));
	Stray->InitInteract(Players[1], 0);
	EXPECT_EQ(Stray->Detonator, nullptr);
	// Without a detonator the confirmation is answered with 0. The StopInteract that follows takes
	// the same null detonator through the end of a use.
	EXPECT_EQ(Stray->InteractInput(FString(TEXT("Interaction")), PIN_Press, 0, 0, 0), 0);
	Stray->StopInteract(Players[1]);
}

TEST_F(DetonatorInteractionTest, TheStickAndKeysMoveTheSelectionOnPressesOnly)
{
	struct FCase
	{
		const char* What;
		const TCHAR* Action;
		BYTE Event;
		INT Selected;
	};
	const FCase Cases[] = {
		{"left on the stick", TEXT("AnalogLeft"), PIN_Press, 3},
		{"left on the keys", TEXT("StrafeLeft"), PIN_Press, 3},
		{"right on the stick", TEXT("AnalogRight"), PIN_Press, 1},
		{"right on the keys", TEXT("StrafeRight"), PIN_Press, 1},
		{"up does nothing", TEXT("AnalogUp"), PIN_Press, 0},
		{"forward does nothing", TEXT("MoveForward"), PIN_Press, 0},
		{"down does nothing", TEXT("AnalogDown"), PIN_Press, 0},
		{"backward does nothing", TEXT("MoveBackward"), PIN_Press, 0},
		{"a release does nothing", TEXT("StrafeRight"), PIN_Release, 0},
	};
	Use[0]->InitInteract(Players[0], 0);
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// Both are reset because a case that does nothing would otherwise see the last one's
		// result: "up" runs after "right", which left 1 on the detonator and on its copy.
		Det[0]->SelectedButton = Copies[0]->SelectedButton = 0;
		EXPECT_EQ(Use[0]->InteractInput(FString(C.Action), C.Event, 0, 0, 0), 0);
		EXPECT_EQ(Det[0]->SelectedButton, C.Selected);
		EXPECT_EQ(Copies[0]->SelectedButton, C.Selected) << "the copy shows the selection";
		// Moving the selection must not count as pressing the button, so the phase stays lit.
		EXPECT_EQ(Det[0]->Phase, DETPHASE_Lit);
	}
	// Escape ends the use: the selection stays where it was from then on.
	EXPECT_EQ(Use[0]->InteractInput(FString(TEXT("StrafeRight")), PIN_Press, 0, PKEY_Escape, 0), 1);
	EXPECT_EQ(Det[0]->User, nullptr);
	EXPECT_EQ(Det[0]->CloseUpDetonator, nullptr);
	EXPECT_EQ(Press(0, TEXT("StrafeRight")), 0);
	// The last case left the selection at 0, and the Escape call also carried StrafeRight. A 0
	// here shows that the key won over the action, and that the later press found no use to act
	// on.
	EXPECT_EQ(Det[0]->SelectedButton, 0);
}

TEST_F(DetonatorInteractionTest, WithHeadsetsEachSideConfirmsOnItsOwn)
{
	for (INT i = 0; i < 2; ++i) Use[i]->InitInteract(Players[i], 0);
	// Set after both uses have started: the confirmation goes by the voice state at the time of
	// the press, not by the one at the start.
	Headsets(1);
	SelectOnto(0, Det[0]->LitButton);
	Press(0, TEXT("Interaction"));
	EXPECT_TRUE(Det[0]->IsReady());
	EXPECT_FALSE(Det[1]->IsReady()) << "the partner's side waits for his own press";
	SelectOnto(1, Det[1]->LitButton);
	Press(1, TEXT("Interaction"));
	EXPECT_TRUE(Det[0]->IsCountdownRunning());
	EXPECT_TRUE(Det[1]->IsCountdownRunning());
	// rfind with position 0 is a prefix test, so it catches "AltComReady:0" and "AltComReady:1"
	// alike. The "AltComCancel:0" logged by each start is allowed.
	for (ACoopDeviceTestPlayer* P : Players)
		for (const std::string& E : P->Handshake) EXPECT_NE(E.rfind("AltComReady", 0), 0u) << "no handshake with headsets";

	// A wrong button pressed with headsets fails the pair at once.
	SelectOnto(0, (Det[0]->LitButton + 1) % DETONATOR_ButtonCount);
	// The button has to be wrong without being the locked one. With LitButton 1 and LockedButton
	// 2, the first choice lands on 2, so the selection moves on to 3.
	if (Det[0]->SelectedButton == Det[0]->LockedButton) SelectOnto(0, (Det[0]->LitButton + 2) % DETONATOR_ButtonCount);
	Press(0, TEXT("Interaction"));
	EXPECT_EQ(Det[0]->Phase, DETPHASE_Failed);
	EXPECT_EQ(Det[1]->Phase, DETPHASE_Failed);
}

TEST_F(DetonatorInteractionTest, WithoutHeadsetsTheFirstConfirmationOnlyTellsReadinessAndTheSecondPressesBoth)
{
	for (INT i = 0; i < 2; ++i) Use[i]->InitInteract(Players[i], 0);
	// Starting a use logs "AltComCancel:0", which would spoil the exact comparisons below.
	for (ACoopDeviceTestPlayer* P : Players) P->Handshake.clear();
	Headsets(0);

	// A wrong selection tells nothing and fails nothing.
	SelectOnto(0, (Det[0]->LitButton + 1) % DETONATOR_ButtonCount);
	// Cleared after the selection has moved, so the check sees just what the confirmation logs,
	// whatever the steps wrote.
	Players[0]->Handshake.clear();
	Press(0, TEXT("Interaction"));
	EXPECT_TRUE(Players[0]->Handshake.empty());
	EXPECT_EQ(Det[0]->Phase, DETPHASE_Lit);

	SelectOnto(0, Det[0]->LitButton);
	Players[0]->Handshake.clear();
	Press(0, TEXT("Interaction"));
	// The number tells whether the partner is still waiting: 1 here because player 1 has told
	// nothing yet, and 0 further down when player 1 confirms after player 0.
	EXPECT_EQ(Players[0]->Handshake, (std::vector<std::string>{"AltComReady:1"})) << "the partner is still waiting";
	EXPECT_FALSE(Det[0]->IsReady()) << "telling is not pressing";
	// Told once, a second confirmation tells nothing again.
	Press(0, TEXT("Interaction"));
	EXPECT_EQ(Players[0]->Handshake.size(), 1u);

	SelectOnto(1, Det[1]->LitButton);
	Players[1]->Handshake.clear();
	Press(1, TEXT("Interaction"));
	// An ASSERT because the two lines below index the log. It asks for at least two entries, so
	// more may follow the go signal.
	ASSERT_GE(Players[1]->Handshake.size(), 2u);
	EXPECT_EQ(Players[1]->Handshake[0], "AltComReady:0");
	EXPECT_EQ(Players[1]->Handshake[1], "PlayAltComGo");
	EXPECT_TRUE(Det[0]->IsCountdownRunning()) << "both sides were pressed together";
	EXPECT_TRUE(Det[1]->IsCountdownRunning());
	EXPECT_FALSE(Players[0]->ControllerFlags3 & CF3_AltComReady) << "the presses start the next round of telling";
	EXPECT_FALSE(Players[1]->ControllerFlags3 & CF3_AltComReady);
}

TEST_F(DetonatorInteractionTest, EndingAUseCancelsReadinessOnlyBeforeThePairIsDone)
{
	struct FCase
	{
		const char* What;
		BYTE Phase;
		UBOOL bCancelled;
	};
	const FCase Cases[] = {
		{"lit", DETPHASE_Lit, 1},
		{"dark", DETPHASE_Dark, 1},
		{"completed", DETPHASE_Completed, 0},
		{"failed", DETPHASE_Failed, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// Each pass starts a new use on the same detonator, so a start after a completed pair is
		// covered as well.
		Use[0]->InitInteract(Players[0], 0);
		// Forced after the start, so each phase is reached without playing the pair through.
		Det[0]->Phase = C.Phase;
		Players[0]->Handshake.clear();
		Use[0]->StopInteract(Players[0]);
		// The emptiness test must come first, since back() on an empty vector is undefined and a
		// finished pair may log nothing. The ending's "AltComCancel:1" differs from the start's
		// "AltComCancel:0".
		const UBOOL bCancelled = !Players[0]->Handshake.empty() && Players[0]->Handshake.back() == "AltComCancel:1";
		EXPECT_EQ(bCancelled, C.bCancelled);
		EXPECT_EQ(Det[0]->User, nullptr);
		EXPECT_EQ(Det[0]->CloseUpDetonator, nullptr);
		EXPECT_EQ(Copies[0]->InteractionZone, nullptr) << "the copy no longer leads to the interaction";
		EXPECT_EQ(Players[0]->CurrentInteraction, nullptr);
	}
}

TEST_F(DetonatorInteractionTest, TheUserStandsBeforeTheDetonatorFacingIt)
{
	// A full turn is 65536 units, so 16384 faces the detonator along +Y, and the expected offset
	// shows up in Y alone.
	Det[0]->SetRotation(FRotator(0, 16384, 0));
	Players[0]->Pawn->SetCollisionSize(20.f, 40.f);
	Use[0]->InitInteract(Players[0], 0);
	Use[0]->SetPawnPosition(Players[0]->Pawn);
	ASSERT_EQ(Use[0]->Adjusted.size(), 1u);
	const FVector Target = Use[0]->Adjusted[0];
	EXPECT_NEAR(Target.X, Det[0]->Location.X, 0.01f);
	// 26 is 6 more than the pawn's radius of 20. The height is the detonator's own, with nothing
	// added for the pawn's 40.
	EXPECT_NEAR(Target.Y, Det[0]->Location.Y + 26.f, 0.01f);
	EXPECT_NEAR(Target.Z, Det[0]->Location.Z, 0.01f);
	// A null pawn must send no placement at all, so the count stays at 1.
	Use[0]->SetPawnPosition(nullptr);
	EXPECT_EQ(Use[0]->Adjusted.size(), 1u);
}

TEST_F(DetonatorInteractionTest, APartnersReadinessOlderThanHisSelectionPressesNothing)
{
	for (INT i = 0; i < 2; ++i) Use[i]->InitInteract(Players[i], 0);
	Headsets(0);
	// The partner told he was ready, then his selection moved on before the flag caught up.
	Players[1]->ControllerFlags3 = CF3_AltComReady;
	SelectOnto(1, (Det[1]->LitButton + 1) % DETONATOR_ButtonCount);
	// Set again after the move, so the outdated readiness is in place whatever the selection steps
	// did to the flag.
	Players[1]->ControllerFlags3 = CF3_AltComReady;
	SelectOnto(0, Det[0]->LitButton);
	Players[0]->Handshake.clear();
	Press(0, TEXT("Interaction"));
	// The flag makes player 0 see a ready partner, hence the 0, but no "PlayAltComGo" follows: the
	// partner's selection is checked as well as his flag.
	EXPECT_EQ(Players[0]->Handshake, (std::vector<std::string>{"AltComReady:0"}));
	EXPECT_EQ(Det[0]->Phase, DETPHASE_Lit);
	EXPECT_EQ(Det[1]->Phase, DETPHASE_Lit) << "the partner's wrong button was not pressed for him";
	EXPECT_FALSE(Det[0]->IsReady());
	EXPECT_FALSE(Det[1]->IsReady());
	// Once his selection is right again, the next confirmation presses both.
	SelectOnto(1, Det[1]->LitButton);
	Players[1]->ControllerFlags3 = CF3_AltComReady;
	// Player 0 has already told his readiness, yet confirming again is not lost: with the partner
	// ready and on his lit button it presses both sides.
	Press(0, TEXT("Interaction"));
	EXPECT_TRUE(Det[0]->IsCountdownRunning());
	EXPECT_TRUE(Det[1]->IsCountdownRunning());
}

// Two stations fed one seed and the same two players' inputs through their
// interactions, with headsets and through the readiness handshake: each
// player steps onto his lit button and confirms; both stations keep equal
// state every frame and end with the pair done.
TEST_F(DetonatorInteractionTest, TwoPlayersAtTheirUsesSolveThePairInLockStepWithEqualStateHashes)
{
	auto Play = [&](DWORD Seed, UBOOL bHeadsets, std::vector<DWORD>& Hashes) {
		// The framework has already run SetUp once, so each run first takes that fixture down. The
		// last one built is left for the framework's own TearDown, which keeps the calls paired.
		TearDown();
		SetUp();
		// SetUp has just seeded with 11, so the run's own seed must come after it and before the
		// uses start.
		gameplaytest::UseSeededGenerator(Seed);
		Headsets(bHeadsets);
		for (INT i = 0; i < 2; ++i) Use[i]->InitInteract(Players[i], 0);
		// 600 frames of 1/30 second make 20 seconds, enough for the 10 second countdown and the
		// solving before it. A run that never finishes stops here and fails on the returned phase.
		for (INT Frame = 0; Frame < 600 && !Det[0]->IsFinished(); ++Frame)
		{
			for (INT i = 0; i < 2; ++i) Det[i]->Tick(1.f / 30.f, 0);
			if (Frame % 10 == 0)
			{
				// The players take turns: player 0 at frame 0, player 1 at frame 10, player 0
				// again at frame 20. Both detonators have already ticked when an input arrives.
				const INT Who = (Frame / 10) % 2;
				SelectOnto(Who, Det[Who]->LitButton);
				if (Det[Who]->SelectedButton != Det[Who]->LockedButton) Press(Who, TEXT("Interaction"));
			}
			DWORD Crc = 0;
			for (AEDetonator* D : Det)
			{
				// The values are copied into plain arrays, so no pointers or padding enter the
				// hash. Those could differ between runs whose play is equal.
				const INT Words[] = {D->Phase, static_cast<INT>(D->DetonatorFlags), D->LitButton, D->SelectedButton, D->LockedButton};
				const FLOAT Times[] = {D->PhaseTimer, D->Countdown};
				// The inner call runs first and its result seeds the outer one, then the second
				// detonator continues from the first. One number thus covers both sides, and the
				// floats must agree bit for bit.
				Crc = appCrcBytes(Times, sizeof(Times), appCrcBytes(Words, sizeof(Words), Crc));
			}
			Hashes.push_back(Crc);
		}
		return Det[0]->Phase;
	};
	for (UBOOL bHeadsets : {1, 0})
	{
		SCOPED_TRACE(bHeadsets ? "with headsets" : "through the handshake");
		std::vector<DWORD> Host, Joiner, Other;
		EXPECT_EQ(Play(31, bHeadsets, Host), DETPHASE_Completed);
		EXPECT_EQ(Play(31, bHeadsets, Joiner), DETPHASE_Completed);
		EXPECT_EQ(Host, Joiner);
		// Reads the detonator left by the Joiner run, so it has to come before the next Play
		// rebuilds the fixture.
		EXPECT_EQ(Det[1]->Phase, DETPHASE_Completed) << "the partner's side is done with it";
		Play(32, bHeadsets, Other);
		EXPECT_NE(Host, Other) << "another seed lights other buttons";
	}
}
