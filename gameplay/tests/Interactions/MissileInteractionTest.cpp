// Two players at the cruise missile, each through the interaction of his
// side: the start with the head panel (mirrored on the second side), the
// selection by stick and keys, the confirmation with headsets and through the
// readiness handshake without them, the end of a use, and who is offered a side.
#include "GameplayTestSupport.h"

#include "CoopDeviceTestPlayer.h"

#include "core/Base/Hashes.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/UnEngine.h"
#include "gameplay/Interactions/MissileInteraction.h"
#include "gameplay/Objects/CruiseMissile.h"
#include "gameplay/Objects/CruiseMissileHead.h"

#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

// Index 0 is the first side and index 1 the second: Use, Players and Heads at one index belong
// together. SetUp only places and links them; a test starts a side itself with InitInteract, and
// until then no head is attached to the missile.
class MissileInteractionTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		// The generator is seeded before the missile begins play, so that whatever the missile
		// draws from here on is the same in each run.
		gameplaytest::UseSeededGenerator(5);
		ListenIn();
		appSetNetworkBridge(&Voices);
		Missile = static_cast<AECruiseMissile*>(Place(AECruiseMissile::StaticClass(), FVector(0, 0, 0)));
		Missile->LevelInfo = Patterns;
		Missile->Countdown = 5.f;
		Missile->PostBeginPlay();
		Missile->SetMissileState(MISSILE_Open);
		// The interactions are read after PostBeginPlay. Use keeps these pointers even when a
		// finished missile sets its own Interaction1 to null.
		Use[0] = Missile->Interaction1;
		Use[1] = Missile->Interaction2;
		for (INT i = 0; i < 2; ++i)
		{
			Players[i] = static_cast<ACoopDeviceTestPlayer*>(Place(ACoopDeviceTestPlayer::StaticClass(), FVector(0, 50.f * i, 0)));
			Players[i]->LevelInfo = Patterns;
			Players[i]->Pawn = static_cast<APawn*>(Place(APawn::StaticClass(), FVector(0, 50.f * i, 0)));
			Players[i]->Pawn->Controller = Players[i];
			Heads[i] = static_cast<AECruiseMissileHead*>(Place(AECruiseMissileHead::StaticClass(), FVector(0, 0, 0)));
			// The head panel has number 7 but lies in slot 6, as the numbers start at one.
			// InitInteract has to find the head through this slot; nothing else hands it over.
			Players[i]->InteractionGUIs[HeadGui - 1] = Heads[i];
		}
	}
	void TearDown() override
	{
		for (ACoopDeviceTestPlayer* P : Players) P->InteractionGUIs[HeadGui - 1] = nullptr;
		// Sessions, bridge and random functions are global and would reach into the next test. The
		// bridge also points at Voices, a member of this fixture, so it must be gone before the
		// fixture is. The lock-step test calls TearDown in mid-test, so it has to work more than
		// once, each time after a SetUp.
		GTheEngine->CoopSession = GTheEngine->NetworkSession = 0;
		appSetNetworkBridge(nullptr);
		appRemoveRandomFunctions();
		GameplayRoomTest::TearDown();
	}
	INT Press(INT i, const TCHAR* Action) { return Use[i]->InteractInput(FString(Action), PIN_Press, 0, 0, 0); }
	// Steps down until the head shows Choice. The count of presses is bounded, so a selection that
	// doesn't move ends the loop instead of hanging the test; the confirmation that follows then
	// fails its check. From choice 0, reaching 3 takes three presses.
	void SelectOnto(INT i, INT Choice)
	{
		for (INT n = 0; n < MISSILE_ChoiceCount && Heads[i]->CurrentChoice != Choice; ++n) Press(i, TEXT("MoveBackward"));
	}
	// Asks the missile which choice this head must show. The tests call it after InitInteract,
	// when the head already belongs to a side.
	INT Required(INT i) const { return Missile->GetHeadChoice(Heads[i]); }

	static constexpr INT HeadGui = 7;
	FCoopDeviceTestVoices Voices;
	AECruiseMissile* Missile = nullptr;
	AEMissileInteraction* Use[2] = {};
	ACoopDeviceTestPlayer* Players[2] = {};
	AECruiseMissileHead* Heads[2] = {};
};

TEST_F(MissileInteractionTest, AStartBringsTheHeadPanelMirroredOnTheSecondSide)
{
	TArray<FInteractionText> Lines;
	Use[0]->AddInteractItems(Lines, Players[0]);
	EXPECT_EQ(Lines.Num(), 1);

	// Set before the start, so that the cancel in the log can be put down to InitInteract clearing
	// an old readiness.
	Players[0]->ControllerFlags3 = CF3_AltComReady;
	Use[0]->InitInteract(Players[0], 0);
	EXPECT_EQ(Use[0]->MissileHead, Heads[0]);
	EXPECT_EQ(Use[0]->PopObject, Heads[0]);
	EXPECT_EQ(Heads[0]->HeadUser, Players[0]);
	EXPECT_EQ(Missile->Head1, Heads[0]);
	EXPECT_EQ(Heads[0]->Side(), 0);
	EXPECT_EQ(Players[0]->CurrentInteraction, Use[0]);
	EXPECT_EQ(Players[0]->Handshake, (std::vector<std::string>{"AltComCancel:0"})) << "a start forgets a readiness told before";

	Heads[1]->SetRelativeLocation(FVector(0, 0, 0));
	// Both sides get the same pop location, and the second head starts at the origin, so a
	// different sign in Y can come only from the mirroring in InitInteract.
	Use[0]->PopLocation = Use[1]->PopLocation = FVector(180, 20, -5);
	Use[1]->PopRotation = FRotator(400, 100, 7);
	Use[1]->InitInteract(Players[1], 0);
	EXPECT_EQ(Missile->Head2, Heads[1]);
	EXPECT_EQ(Heads[1]->Side(), 1);
	EXPECT_EQ(Heads[1]->RelativeLocation, FVector(180, -20, -5)) << "the mirrored side's head is mirrored in Y";
	// The pitch changes its sign and the roll stays. The yaw is not merely negated: 100 becomes
	// 3000.
	EXPECT_EQ(Heads[1]->RelativeRotation, FRotator(-400, 3000, 7));
}

TEST_F(MissileInteractionTest, UpAndDownStepTheChoiceOnPressesOnly)
{
	Use[0]->InitInteract(Players[0], 0);
	// Every case starts at choice 0. Up therefore has to wrap round to 3, the last choice, while
	// down goes to 1; sideways actions and the release of a key leave 0.
	const struct { const TCHAR* Action; BYTE Event; INT Choice; } Cases[] = {
		{TEXT("AnalogUp"), PIN_Press, 3},   {TEXT("MoveForward"), PIN_Press, 3}, {TEXT("AnalogDown"), PIN_Press, 1},
		{TEXT("MoveBackward"), PIN_Press, 1}, {TEXT("StrafeLeft"), PIN_Press, 0}, {TEXT("AnalogRight"), PIN_Press, 0},
		{TEXT("MoveBackward"), PIN_Release, 0},
	};
	for (const auto& C : Cases)
	{
		Heads[0]->CurrentChoice = 0;
		Use[0]->InteractInput(FString(C.Action), C.Event, 0, 0, 0);
		EXPECT_EQ(Heads[0]->CurrentChoice, C.Choice) << coretest::Narrow(C.Action);
	}
}

TEST_F(MissileInteractionTest, WithHeadsetsEachSideConfirmsOnItsOwn)
{
	for (INT i = 0; i < 2; ++i) Use[i]->InitInteract(Players[i], 0);
	// The tests use Networked(1) for players with headsets. Each confirmation then counts by
	// itself: the first sets the one-confirmed flag, and the second finishes the missile.
	Voices.Networked(1);
	SelectOnto(0, Required(0));
	Press(0, TEXT("Interaction"));
	EXPECT_TRUE(Missile->ConfirmFlags & MISSILECF_OneConfirmed);
	SelectOnto(1, Required(1));
	Press(1, TEXT("Interaction"));
	EXPECT_TRUE(Missile->IsDone());
	EXPECT_EQ(Missile->MissileState, MISSILE_PayloadRising);
	EXPECT_EQ(Missile->Interaction1, nullptr) << "both sides are taken away";
	EXPECT_EQ(Missile->Head1, nullptr);
	EXPECT_EQ(Heads[0]->HeadUser, nullptr);
}

TEST_F(MissileInteractionTest, WithoutHeadsetsTheFirstConfirmationTellsReadinessAndTheSecondConfirmsBoth)
{
	for (INT i = 0; i < 2; ++i) Use[i]->InitInteract(Players[i], 0);
	for (ACoopDeviceTestPlayer* P : Players) P->Handshake.clear();
	Voices.Networked(0);

	// One past the required choice, wrapped by the count, is a wrong choice whatever the generator
	// drew.
	SelectOnto(0, (Required(0) + 1) % MISSILE_ChoiceCount);
	// Starting and selecting may have written to the log. It is cleared right before the press, so
	// that what it holds afterwards comes from the confirmation.
	Players[0]->Handshake.clear();
	Press(0, TEXT("Interaction"));
	EXPECT_TRUE(Players[0]->Handshake.empty()) << "a wrong choice tells nothing";
	EXPECT_EQ(Missile->MissileState, MISSILE_Open) << "and ends nothing";

	SelectOnto(0, Required(0));
	Players[0]->Handshake.clear();
	Press(0, TEXT("Interaction"));
	EXPECT_EQ(Players[0]->Handshake, (std::vector<std::string>{"AltComReady:1"}));
	EXPECT_FALSE(Missile->ConfirmFlags & MISSILECF_OneConfirmed) << "telling is not confirming";

	SelectOnto(1, Required(1));
	Players[1]->Handshake.clear();
	Press(1, TEXT("Interaction"));
	// This stops the test before the two entries are read by index. More entries may follow; what
	// counts is that the readiness comes first and the go second.
	ASSERT_GE(Players[1]->Handshake.size(), 2u);
	EXPECT_EQ(Players[1]->Handshake[0], "AltComReady:0");
	EXPECT_EQ(Players[1]->Handshake[1], "PlayAltComGo");
	EXPECT_TRUE(Missile->IsDone()) << "both heads were confirmed together";
	EXPECT_EQ(Missile->MissileState, MISSILE_PayloadRising);
}

TEST_F(MissileInteractionTest, EndingAUseCancelsReadinessOnlyBeforeTheMissileIsDone)
{
	Use[0]->InitInteract(Players[0], 0);
	Players[0]->Handshake.clear();
	Use[0]->StopInteract(Players[0]);
	EXPECT_EQ(Players[0]->Handshake, (std::vector<std::string>{"AltComCancel:1"}));
	EXPECT_EQ(Missile->Head1, nullptr);
	EXPECT_EQ(Heads[0]->HeadUser, nullptr);
	EXPECT_EQ(Players[0]->CurrentInteraction, nullptr);

	// The first stop took the head off the missile, so the side has to be started again before its
	// end can be tested once more.
	Use[0]->InitInteract(Players[0], 0);
	// The missile is marked as done by hand, without playing it through, so the second stop
	// differs from the first in this flag alone.
	Missile->DoneFlags = MISSILEDF_BothConfirmed;
	Players[0]->Handshake.clear();
	Use[0]->StopInteract(Players[0]);
	EXPECT_TRUE(Players[0]->Handshake.empty());
}

TEST_F(MissileInteractionTest, ASideIsOfferedOnlyToAPawnBeforeIt)
{
	// The first side faces −Y of the missile's frame: its front is the interaction's X.
	const FVector Front = FVector(1, 0, 0).TransformVectorBy(FCoords(FVector(0, 0, 0)) * Use[0]->Rotation);
	// The sideways offset is the front turned by a quarter in the plane, so it has no part along
	// the front. Height doesn't matter: 300 up is still before the side. A pawn exactly on the
	// interaction has no direction from it and is refused.
	const struct { const char* What; FVector At; UBOOL bReachable; } Cases[] = {
		{"straight before it", Front * 100.f, 1},
		{"before it and above", Front * 100.f + FVector(0, 0, 300), 1},
		{"beside it", FVector(Front.Y, -Front.X, 0) * 100.f, 0},
		{"behind it", Front * -100.f, 0},
		{"on it", FVector(0, 0, 0), 0},
	};
	for (const auto& C : Cases)
	{
		Players[0]->Pawn->Location = Use[0]->Location + C.At;
		Use[0]->UserController = Players[0];
		EXPECT_EQ(Use[0]->IsReachable(), C.bReachable) << C.What;
	}
}

namespace
{
	DWORD MissileHash(const AECruiseMissile* M, AECruiseMissileHead* const* Heads)
	{
		// The floats are hashed by their bytes, so two runs must agree to the last bit and not
		// just nearly. Pointers are left out, since they may differ between runs that are
		// otherwise equal.
		const FLOAT Floats[] = {M->Countdown, M->Progress};
		const INT Ints[] = {M->MissileState, static_cast<INT>(M->ConfirmFlags), static_cast<INT>(M->DoneFlags), M->RequiredChoice1,
			M->RequiredChoice2, Heads[0]->CurrentChoice, Heads[1]->CurrentChoice};
		return appCrcBytes(Ints, sizeof(Ints), appCrcBytes(Floats, sizeof(Floats), 0));
	}
}

// Two players work the missile on two machines fed the same seed and the same
// inputs: each frame leaves both with equal state, and the payload rises.
TEST_F(MissileInteractionTest, TwoPlayersSolveTheMissileInLockStepWithEqualStateHashes)
{
	// Builds the whole fixture anew for each run. SetUp seeds with its own number, so the run's
	// seed is set after it, and the missile has to begin play again to draw from that seed.
	auto Play = [&](DWORD Seed, std::vector<DWORD>& Hashes) {
		TearDown();
		SetUp();
		gameplaytest::UseSeededGenerator(Seed);
		Missile->PostBeginPlay();
		Missile->SetMissileState(MISSILE_Open);
		for (INT i = 0; i < 2; ++i) Use[i]->InitInteract(Players[i], 0);
		Voices.Networked(1);
		// Each player steps one choice a frame toward his own, and confirms on it.
		for (INT Frame = 0; Frame < 120; ++Frame)
		{
			Missile->Tick(1.f / 30.f, 0);
			// The players take turns: the first acts on even frames, the second on odd ones.
			const INT Who = Frame % 2;
			// A finished missile releases its heads, so HeadUser becomes null and the remaining
			// frames send no more input.
			if (Use[Who] && Use[Who]->MissileHead && Use[Who]->MissileHead->HeadUser)
			{
				// Selecting needs at most three of a player's turns, so both stand on their choice
				// by frame 5. The confirmations wait longer and come apart: the first player's at
				// frame 12, the first even frame above 10, and the second's at frame 21, the first
				// odd one above 20.
				if (Heads[Who]->CurrentChoice != Required(Who)) Press(Who, TEXT("MoveBackward"));
				else if (Frame > 10 * (Who + 1)) Press(Who, TEXT("Interaction"));
			}
			// A hash is taken in all 120 frames, also after the missile is done, so two runs
			// compare equal only if they stay in step throughout and not just at the end.
			Hashes.push_back(MissileHash(Missile, Heads));
		}
		return Missile->IsDone();
	};
	std::vector<DWORD> First, Second, Other;
	EXPECT_TRUE(Play(17, First));
	EXPECT_TRUE(Play(17, Second));
	EXPECT_EQ(First, Second);
	Play(18, Other);
	EXPECT_NE(First, Other) << "another seed draws other choices";
}
