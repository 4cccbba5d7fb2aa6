// Two players at a cryo tank, each through his own cryo tank interaction: the
// blood vial first, the side brought up close, the selection over his own
// colours, the injection with headsets and through the readiness handshake
// without them, and the end of a use.
#include "GameplayTestSupport.h"

#include "CoopDeviceTestPlayer.h"

#include "core/Base/Hashes.h"
#include "core/Object/NativeMembers.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/UnEngine.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "gameplay/Interactions/CryoTankInteraction.h"
#include "gameplay/Inventory/CryoBloodVial.h"
#include "gameplay/Inventory/EInventory.h"
#include "gameplay/Objects/CryoTank.h"

#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

// Logs requested state changes instead of acting on them, so an empty log proves that a refused
// use never sent the player anywhere.
class ACryoUseTestInteraction : public AECryoTankInteraction
{
	DECLARE_CLASS(ACryoUseTestInteraction, AECryoTankInteraction, 0, GameplayTest)
	gameplaytest::FStateLog States;
	void DeliverEvent(FName Event, void* Parms) override { gameplaytest::LogGotoState(States, Event, Parms); }
};
IMPLEMENT_CLASS(ACryoUseTestInteraction)

class CryoTankInteractionTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		ListenIn();
		// The bridge is global but Voices belongs to this fixture, so TearDown must unhook it
		// before the fixture is destroyed.
		appSetNetworkBridge(&Voices);
		Tank = static_cast<AECryoTank*>(Place(AECryoTank::StaticClass(), FVector(0, 0, 0)));
		Tank->LevelInfo = Patterns;
		// One pair, set by hand below, lets most tests solve the tank with a single red and aqua
		// injection. The lock-step test raises the count and draws its own formula.
		Tank->PairCount = 1;
		Tank->Attempts = 1;
		Tank->Doses = 2;
		Tank->PartnerWindow = 3.f;
		Tank->ResetTime = 5.f;
		Tank->DrainTime = 2.f;
		Tank->BloodType = 1;
		// The two sides' colours do not overlap. A colour's slot is its value minus one, with side
		// A on slots 0 to 2 and side B on slots 3 to 5.
		for (BYTE C : {CRYO_Green, CRYO_Red, CRYO_Violet}) Tank->SideAColors.AddItem(C);
		for (BYTE C : {CRYO_Blue, CRYO_Yellow, CRYO_Aqua}) Tank->SideBColors.AddItem(C);
		// Red with aqua.
		Tank->Formula.AddItem(FCryoColorPair{CRYO_Red, CRYO_Aqua});
		Holder = Place(AActor::StaticClass(), FVector(0, 0, 20));
		for (INT i = 0; i < 2; ++i)
		{
			Players[i] = static_cast<ACoopDeviceTestPlayer*>(Place(ACoopDeviceTestPlayer::StaticClass(), FVector(0, 50.f * i, 0)));
			Players[i]->LevelInfo = Patterns;
			Players[i]->Pawn = static_cast<APawn*>(Place(AEPawn::StaticClass(), FVector(0, 50.f * i, 0)));
			Players[i]->Pawn->Controller = Players[i];
			Sides[i] = static_cast<AECryoTankSide*>(Place(AECryoTankSide::StaticClass(), FVector(0, 0, 0)));
			Players[i]->InteractionGUIs[SideGui - 1] = Sides[i];
			// Player 0's interaction stands at x = 40 and player 1's at x = -40, on opposite sides
			// of the tank at the origin.
			Use[i] = static_cast<ACryoUseTestInteraction*>(Place(ACryoUseTestInteraction::StaticClass(), FVector(40.f - 80.f * i, 0, 0)));
			Use[i]->CryoTank = Tank;
			Use[i]->VialHolder = Holder;
		}
	}
	void TearDown() override
	{
		for (ACoopDeviceTestPlayer* P : Players) P->InteractionGUIs[SideGui - 1] = nullptr;
		// The engine object outlives the test, so its session values are put back to zero and the
		// next test starts without a session.
		GTheEngine->CoopSession = GTheEngine->NetworkSession = 0;
		appSetNetworkBridge(nullptr);
		GameplayRoomTest::TearDown();
	}
	// The blood type decides what the vial does at this tank, whose own type is 1. A vial of type
	// 1 starts the use, while one of type 2 only ends up in the holder.
	AECryoBloodVial* GiveVial(INT i, BYTE BloodType)
	{
		AECryoBloodVial* Vial = static_cast<AECryoBloodVial*>(Place(AECryoBloodVial::StaticClass(), Players[i]->Pawn->Location));
		Vial->BloodType = BloodType;
		appInventoryOf(Players[i]->Pawn, 1)->AddItem(Vial);
		return Vial;
	}
	// Switches between the two ways of confirming: with 1 each side injects on its own, with 0 the
	// first confirmation only announces readiness.
	void Headsets(UBOOL bEvery) { Voices.Networked(bEvery); }
	INT Press(INT i, const TCHAR* Action) { return Use[i]->InteractInput(FString(Action), PIN_Press, 0, 0, 0); }
	// Only player 0 gets a vial, so he must start first. Once it is inserted, player 1 can start
	// empty-handed.
	void BothAtTheTank()
	{
		GiveVial(0, Tank->BloodType);
		for (INT i = 0; i < 2; ++i) Use[i]->InitInteract(Players[i], 0);
	}
	// Steps right until the wanted slot is selected. Side A going from slot 2 to slot 1 takes two
	// presses, 2 to 0 to 1. Moves wrap within a side's own colours, so a slot of the other side is
	// never reached, and the bound of CRYO_SlotCount presses ends the loop without reporting it.
	void SelectOnto(INT i, INT Slot)
	{
		for (INT n = 0; n < CRYO_SlotCount && Sides[i]->SelectedSlot != Slot; ++n) Press(i, TEXT("StrafeRight"));
	}

	static constexpr INT SideGui = 6;
	FCoopDeviceTestVoices Voices;
	AECryoTank* Tank = nullptr;
	AActor* Holder = nullptr;
	AECryoTankSide* Sides[2] = {};
	ACryoUseTestInteraction* Use[2] = {};
	ACoopDeviceTestPlayer* Players[2] = {};
};

TEST_F(CryoTankInteractionTest, TheTankTakesOnlyAVialOfItsOwnBloodType)
{
	TArray<FInteractionText> Lines;
	Use[0]->AddInteractItems(Lines, Players[0]);
	EXPECT_EQ(Lines.Num(), 1);
	Use[0]->CryoTank = nullptr;
	Lines.Empty();
	Use[0]->AddInteractItems(Lines, Players[0]);
	EXPECT_EQ(Lines.Num(), 0) << "without a tank nothing is offered";
	// The tank is put back because the remaining steps start real uses on it.
	Use[0]->CryoTank = Tank;

	// Without a vial nothing starts.
	Use[0]->InitInteract(Players[0], 0);
	EXPECT_FALSE(Tank->TankFlags & CTF_VialInserted);
	EXPECT_EQ(Use[0]->TankSide, nullptr);
	EXPECT_TRUE(Use[0]->States.empty());

	// Another tank's vial goes into the holder, but the use does not start.
	AECryoBloodVial* Wrong = GiveVial(0, 2);
	Use[0]->InitInteract(Players[0], 0);
	// The holder accepts the vial before its type matters, so a wrong one leaves the player's
	// hands although the tank stays unclaimed.
	EXPECT_EQ(Wrong->Base, Holder);
	EXPECT_FALSE(Tank->TankFlags & CTF_VialInserted);
	EXPECT_EQ(Use[0]->TankSide, nullptr);
	EXPECT_EQ(Tank->SideA, nullptr);
}

TEST_F(CryoTankInteractionTest, EachPlayerTakesHisOwnSideAndColours)
{
	AECryoBloodVial* Vial = GiveVial(0, Tank->BloodType);
	Use[0]->InitInteract(Players[0], 0);
	EXPECT_TRUE(Tank->TankFlags & CTF_VialInserted);
	EXPECT_EQ(Vial->Base, Holder);
	EXPECT_EQ(Tank->SideA, Sides[0]);
	EXPECT_EQ(Sides[0]->User, Players[0]);
	EXPECT_EQ(Sides[0]->Tank, Tank);
	EXPECT_EQ(Sides[0]->InteractionZone, Use[0]);
	EXPECT_EQ(Use[0]->PopObject, Sides[0]);
	EXPECT_EQ(Players[0]->CurrentInteraction, Use[0]);
	// The size is asserted first because the next line indexes the log.
	ASSERT_EQ(Use[0]->States.size(), 1u);
	EXPECT_EQ(Use[0]->States[0].first, "s_InteractWithObject");

	// The second player needs no vial of his own: the tank has it.
	Use[1]->InitInteract(Players[1], 0);
	EXPECT_EQ(Tank->SideB, Sides[1]);
	// A full turn is 65536 units, so the mask brings each yaw into 0 to 65535. Adding 65536 keeps
	// the difference positive when B's yaw is the smaller: 7231 against 40000 gives 32767. The
	// expected value is one unit short of the exact half turn, 32768.
	const INT YawA = Sides[0]->RelativeRotation.Yaw & 65535, YawB = Sides[1]->RelativeRotation.Yaw & 65535;
	EXPECT_EQ((YawB - YawA + 65536) & 65535, 32767) << "side B's close-up is turned half round";

	// One row is a single input to one player's interaction, with the selected slot before it and
	// the slot expected after it.
	struct FCase
	{
		const char* What;
		INT Player;
		const TCHAR* Action;
		BYTE Event;
		INT From;
		INT To;
	};
	const FCase Cases[] = {
		{"A right", 0, TEXT("StrafeRight"), PIN_Press, 0, 1},
		{"A right wraps to its first colour", 0, TEXT("AnalogRight"), PIN_Press, 2, 0},
		{"A left wraps to its last colour", 0, TEXT("AnalogLeft"), PIN_Press, 0, 2},
		{"B starts at its own first colour and wraps", 1, TEXT("StrafeLeft"), PIN_Press, 3, 5},
		{"B right wraps", 1, TEXT("StrafeRight"), PIN_Press, 5, 3},
		{"up does nothing", 0, TEXT("AnalogUp"), PIN_Press, 1, 1},
		{"backward does nothing", 1, TEXT("MoveBackward"), PIN_Press, 4, 4},
		{"a release does nothing", 0, TEXT("StrafeRight"), PIN_Release, 1, 1},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		// Each row writes its starting slot directly, so rows do not depend on the ones before
		// them and can be added or reordered freely.
		Sides[C.Player]->SelectedSlot = C.From;
		EXPECT_EQ(Use[C.Player]->InteractInput(FString(C.Action), C.Event, 0, 0, 0), 0);
		EXPECT_EQ(Sides[C.Player]->SelectedSlot, C.To);
	}
	// During the cool-down the tank takes no input.
	Tank->TankFlags |= CTF_CoolDown;
	Sides[0]->SelectedSlot = 1;
	Press(0, TEXT("StrafeRight"));
	Press(0, TEXT("Interaction"));
	EXPECT_EQ(Sides[0]->SelectedSlot, 1);
	// The confirmation was ignored as well as the move: the slot still has the full 2 doses it was
	// given when the side was taken.
	EXPECT_EQ(Sides[0]->SlotDoses[1], Tank->Doses);
}

TEST_F(CryoTankInteractionTest, WithHeadsetsEachSideInjectsOnItsOwnAndTheSolvedTankEndsBothUses)
{
	BothAtTheTank();
	Headsets(1);
	SelectOnto(0, CRYO_Red - 1);
	Press(0, TEXT("Interaction"));
	ASSERT_EQ(Tank->EnteredPairs.Num(), 1);
	EXPECT_EQ(Tank->EnteredPairs(0).A, CRYO_Red);
	// An injection uses up one dose of the chosen slot at once, here 2 down to 1, although the
	// partner has not confirmed yet.
	EXPECT_EQ(Sides[0]->SlotDoses[CRYO_Red - 1], Tank->Doses - 1);
	SelectOnto(1, CRYO_Aqua - 1);
	// Forgets everything recorded so far, so the cancel check below sees only what solving the
	// tank caused.
	for (ACoopDeviceTestPlayer* P : Players) P->Handshake.clear();
	Press(1, TEXT("Interaction"));
	EXPECT_TRUE(Tank->IsSolved());
	for (INT i = 0; i < 2; ++i)
	{
		// Solving ends the use for both players, though only player 1 pressed last, and removes
		// both interactions from the room.
		EXPECT_TRUE(Use[i]->IsPendingDelete()) << "a solved tank has nothing more to offer";
		EXPECT_EQ(Players[i]->CurrentInteraction, nullptr);
		for (const std::string& E : Players[i]->Handshake) EXPECT_NE(E, "AltComCancel:1") << "a solved tank cancels nobody";
	}
	EXPECT_EQ(Tank->SideA, nullptr);
	EXPECT_EQ(Tank->SideB, nullptr);
}

TEST_F(CryoTankInteractionTest, WithoutHeadsetsTheFirstConfirmationOnlyTellsReadinessAndTheSecondInjectsBoth)
{
	BothAtTheTank();
	Headsets(0);
	// A colour not in the formula's next pair tells nothing and injects nothing.
	SelectOnto(0, CRYO_Green - 1);
	// Taking a side and moving the selection may already have recorded events, so the record is
	// emptied right before the press under test.
	Players[0]->Handshake.clear();
	Press(0, TEXT("Interaction"));
	EXPECT_TRUE(Players[0]->Handshake.empty());
	EXPECT_EQ(Tank->EnteredPairs.Num(), 0);

	SelectOnto(0, CRYO_Red - 1);
	Players[0]->Handshake.clear();
	Press(0, TEXT("Interaction"));
	EXPECT_EQ(Players[0]->Handshake, (std::vector<std::string>{"AltComReady:1"}));
	EXPECT_EQ(Tank->EnteredPairs.Num(), 0) << "telling is not injecting";

	SelectOnto(1, CRYO_Aqua - 1);
	Players[1]->Handshake.clear();
	Press(1, TEXT("Interaction"));
	// Guards the two index reads below. More events may follow, so only the first two are fixed:
	// readiness is withdrawn before the go is played.
	ASSERT_GE(Players[1]->Handshake.size(), 2u);
	EXPECT_EQ(Players[1]->Handshake[0], "AltComReady:0");
	EXPECT_EQ(Players[1]->Handshake[1], "PlayAltComGo");
	EXPECT_TRUE(Tank->IsSolved()) << "both colours were injected together";
}

TEST_F(CryoTankInteractionTest, EndingAnUnsolvedUseFreesTheSideAndCancelsReadiness)
{
	BothAtTheTank();
	Players[0]->Handshake.clear();
	Use[0]->StopInteract(Players[0]);
	// Only the leaving player's side is released, so the partner can keep working while this one
	// comes back.
	EXPECT_EQ(Tank->SideA, nullptr);
	EXPECT_EQ(Tank->SideB, Sides[1]) << "the partner's side stays";
	EXPECT_EQ(Players[0]->Handshake, (std::vector<std::string>{"AltComCancel:1"}));
	EXPECT_EQ(Players[0]->CurrentInteraction, nullptr);
	EXPECT_FALSE(Use[0]->IsPendingDelete()) << "the tank can be used again";
	// The vial is in: the next start needs none.
	Use[0]->InitInteract(Players[0], 0);
	EXPECT_EQ(Tank->SideA, Sides[0]);
}

// Two stations draw the formula from one seed and take the same two players'
// inputs through their uses, with headsets and through the readiness
// handshake: each pair's leader (player B on odd pairs) confirms his colour
// first; both stations keep equal state after every step and end solved.
TEST_F(CryoTankInteractionTest, TwoPlayersAtTheirSidesSolveTheTankInLockStepWithEqualStateHashes)
{
	// Plays one whole run and collects a hash after every confirmation. It rebuilds the fixture by
	// hand, so no run inherits tank, players or selection from the one before. The last run's room
	// is left for the framework's own TearDown.
	auto Play = [&](DWORD Seed, UBOOL bHeadsets, std::vector<DWORD>& Hashes) {
		TearDown();
		SetUp();
		// The generator is seeded after the rebuild and just before the formula is drawn, so the
		// draw depends on the seed and not on numbers used earlier.
		gameplaytest::UseSeededGenerator(Seed);
		Tank->PairCount = 3;
		// With three pairs a side may need the same colour three times, so three doses per slot
		// are enough for whatever formula is drawn. The value is set before the sides are taken.
		Tank->Doses = 3;
		Tank->RandomizeFormula();
		BothAtTheTank();
		Headsets(bHeadsets);
		auto Hash = [&] {
			// Each result is fed into the next call, so one number covers flags, blood type,
			// formula, entered pairs and both sides. The order is part of the value: changing it
			// alters every hash, but equally for all runs.
			DWORD Crc = appCrcBytes(&Tank->TankFlags, sizeof(DWORD));
			Crc = appCrcBytes(&Tank->BloodType, 1, Crc);
			for (const FCryoColorPair& P : Tank->Formula) Crc = appCrcBytes(&P, sizeof(P), Crc);
			for (const FCryoColorPair& P : Tank->EnteredPairs) Crc = appCrcBytes(&P, sizeof(P), Crc);
			for (AECryoTankSide* S : Sides) Crc = appCrcBytes(S->SlotDoses, sizeof(S->SlotDoses), appCrcBytes(&S->SelectedSlot, sizeof(INT), Crc));
			return Crc;
		};
		// Works from a copy, so the colours to press stay fixed whatever the tank does to its own
		// formula while it is being solved.
		const TArray<FCryoColorPair> Formula = Tank->Formula;
		for (INT i = 0; i < Formula.Num() && !Tank->IsSolved(); ++i)
		{
			const BYTE Colors[2] = {Formula(i).A, Formula(i).B};
			for (INT Turn = 0; Turn < 2; ++Turn)
			{
				// The leader alternates: pair 0 is confirmed by player 0 then 1, pair 1 by player
				// 1 then 0, and pair 2 by player 0 then 1.
				const INT Who = (i + Turn) % 2;
				SelectOnto(Who, Colors[Who] - 1);
				Press(Who, TEXT("Interaction"));
				// Time advances by a thirtieth of a second after each confirmation, so all six
				// together take 0.2 seconds, far less than the 3 second partner window.
				Tank->Tick(1.f / 30.f, 0);
				Hashes.push_back(Hash());
			}
		}
		return Tank->IsSolved();
	};
	for (UBOOL bHeadsets : {1, 0})
	{
		SCOPED_TRACE(bHeadsets ? "with headsets" : "through the handshake");
		std::vector<DWORD> Host, Joiner, Other;
		// The two stations are two runs in a row from seed 41, compared step by step, so anything
		// outside the seed and the inputs that affected the state would show up as a difference.
		EXPECT_TRUE(Play(41, bHeadsets, Host));
		EXPECT_TRUE(Play(41, bHeadsets, Joiner));
		EXPECT_EQ(Host, Joiner);
		EXPECT_EQ(Host.size(), 6u) << "three pairs, two confirmations each";
		// Only the hashes matter here. The formula is part of each one, so a different draw
		// already shows in the first entry.
		Play(44, bHeadsets, Other);
		EXPECT_NE(Host, Other) << "another seed draws another formula";
	}
}
