// The cryo tank's formula puzzle: the formula drawn, colours paired as the
// two players inject them, wrong colours, a partner too slow, the cool-down
// and its reset, the last attempt lost, and two players solving it in
// lock-step.
#include "GameplayTestSupport.h"

#include "core/Base/Hashes.h"
#include "core/System/Localization.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Rules/EMissionManager.h"
#include "gameplay/Objects/CryoTank.h"

#include <string>
#include <vector>

using gameplaytest::GameplayRoomTest;

// A side's interaction that counts how it was ended.
class ACryoTestSideUse : public AEInteractObject
{
	DECLARE_CLASS(ACryoTestSideUse, AEInteractObject, 0, GameplayTest)
	INT Interacted = 0, Stopped = 0;
	// Only counts and leaves out the base class's work, so a test sees how often the tank ended a
	// side's use and nothing else happens. Both counters start at 0 with each newly placed object.
	void Interact(AController*) override { ++Interacted; }
	void StopInteract(AController*) override { ++Stopped; }
};
IMPLEMENT_CLASS(ACryoTestSideUse)

class CryoTankTest : public GameplayRoomTest
{
protected:
	void SetUp() override
	{
		GameplayRoomTest::SetUp();
		Tank = static_cast<AECryoTank*>(Place(AECryoTank::StaticClass(), FVector(0, 0, 0)));
		// The tank reports to Patterns, whose Sent list the tests read to see which failure
		// patterns went out. The test of the notes puts Info here instead.
		Tank->LevelInfo = Patterns;
		Tank->PairCount = 2;
		// Attempts counts the mistakes that may still be made. With 1, the first wrong pair uses
		// it up and brings the cool-down; a mistake at 0 is final.
		Tank->Attempts = 1;
		// The three times differ on purpose: a tick of 3 seconds ends the partner's wait but not
		// the 5 second cool-down, and the gauges drain at their own rate of 2 seconds.
		Tank->PartnerWindow = 3.f;
		Tank->ResetTime = 5.f;
		Tank->DrainTime = 2.f;
		Tank->FailPatternName = FName(TEXT("CryoPattern"));
		Tank->FailPatternLabel = FName(TEXT("Failed"));
		// Only side A's colours are listed here. The test that needs side B's colours adds them
		// itself before it calls InitSide.
		for (BYTE C : {CRYO_Green, CRYO_Red, CRYO_Violet}) Tank->SideAColors.AddItem(C);
		// Green with blue, then violet with aqua.
		Tank->Formula.AddItem(FCryoColorPair{CRYO_Green, CRYO_Blue});
		Tank->Formula.AddItem(FCryoColorPair{CRYO_Violet, CRYO_Aqua});
		SideA = static_cast<AECryoTankSide*>(Place(AECryoTankSide::StaticClass(), FVector(0, 0, 0)));
		SideB = static_cast<AECryoTankSide*>(Place(AECryoTankSide::StaticClass(), FVector(0, 0, 0)));
		// Slots are numbered through both sides, a colour's slot being its value minus one. Side A
		// starts at slot 0 and side B at slot 3, where blue lies.
		SideB->MinSlot = 3;
		Tank->SideA = SideA;
		Tank->SideB = SideB;
		for (AECryoTankSide* S : {SideA, SideB})
		{
			// The link runs both ways: the tank reaches its sides to stop, use or reset them, and
			// a side's InjectSelected ends up in the tank's EnteredPairs.
			S->Tank = Tank;
			S->InteractionZone = Place(ACryoTestSideUse::StaticClass(), FVector(0, 0, 0));
		}
	}
	// The cast is unchecked and holds because SetUp puts an ACryoTestSideUse into both zones. A
	// test that sets another kind of zone must not use this.
	ACryoTestSideUse* UseOf(AECryoTankSide* S) const { return static_cast<ACryoTestSideUse*>(S->InteractionZone); }
	AECryoTank* Tank = nullptr;
	AECryoTankSide* SideA = nullptr;
	AECryoTankSide* SideB = nullptr;
};

// Runs a table of input sequences, each on a newly built tank, and compares the whole visible
// result: solved or cooling down, pairs entered, attempts left, the partner's clock and what both
// sides' uses were told.
TEST_F(CryoTankTest, ColoursArePairedAndComparedWithTheFormula)
{
	// A step is a colour injected, or (0, seconds) a tick.
	struct FCase
	{
		const char* What;
		// The colour decides what a step is: any value but 0 is injected and its seconds are
		// ignored, while 0 means a tick of that many seconds.
		std::vector<std::pair<BYTE, FLOAT>> Steps;
		UBOOL bSolved, bCoolDown;
		// A half pair counts as an entry too, so one injected colour already gives 1. A failed
		// pair stays in the list until the cool-down ends, which empties it.
		INT EnteredPairs, Attempts;
		FLOAT PartnerTimer;
	};
	// In the case where a right pair stops the clock, green makes one entry and sets the clock to
	// 3. Blue arrives a second later and sets it to 0, so five more seconds cost nothing: one
	// entry and one attempt remain. Without blue, a wait of exactly 3 seconds already fails.
	const FCase Cases[] = {
		{"the formula entered", {{CRYO_Green, 0}, {CRYO_Blue, 0}, {CRYO_Violet, 0}, {CRYO_Aqua, 0}}, 1, 0, 2, 1, 0.f},
		{"B first, A completing", {{CRYO_Blue, 0}, {CRYO_Green, 0}, {CRYO_Aqua, 0}, {CRYO_Violet, 0}}, 1, 0, 2, 1, 0.f},
		{"half a pair starts the partner's clock", {{CRYO_Green, 0}}, 0, 0, 1, 1, 3.f},
		{"a complete right pair stops it", {{CRYO_Green, 0}, {0, 1.f}, {CRYO_Blue, 0}, {0, 5.f}}, 0, 0, 1, 1, 0.f},
		{"a wrong pair", {{CRYO_Red, 0}, {CRYO_Blue, 0}}, 0, 1, 1, 0, 0.f},
		{"A twice into a half pair", {{CRYO_Green, 0}, {CRYO_Red, 0}}, 0, 1, 1, 0, 0.f},
		{"B twice into a half pair", {{CRYO_Blue, 0}, {CRYO_Aqua, 0}}, 0, 1, 1, 0, 0.f},
		{"the partner too slow", {{CRYO_Green, 0}, {0, 3.f}}, 0, 1, 1, 0, 0.f},
		{"colours during the cool-down are ignored", {{CRYO_Red, 0}, {CRYO_Blue, 0}, {CRYO_Green, 0}}, 0, 1, 1, 0, 0.f},
		{"the cool-down ends in a fresh start", {{CRYO_Red, 0}, {CRYO_Blue, 0}, {0, 5.f}}, 0, 0, 0, 0, 0.f},
		{"solved after a fresh start", {{CRYO_Red, 0}, {CRYO_Blue, 0}, {0, 5.f}, {CRYO_Green, 0}, {CRYO_Blue, 0}, {CRYO_Violet, 0}, {CRYO_Aqua, 0}},
			1, 0, 2, 0, 0.f},
	};
	for (const FCase& C : Cases)
	{
		// The framework has run SetUp once before the test body, so that fixture is torn down
		// first. The last case leaves a built one for the framework's own TearDown.
		TearDown();
		SetUp();
		for (const auto& [Color, Seconds] : C.Steps)
		{
			if (Color) Tank->AddColor(Color);
			else Tank->Tick(Seconds, 0);
		}
		EXPECT_EQ(Tank->IsSolved(), C.bSolved) << C.What;
		EXPECT_EQ(Tank->IsCoolingDown(), C.bCoolDown) << C.What;
		EXPECT_EQ(Tank->EnteredPairs.Num(), C.EnteredPairs) << C.What;
		EXPECT_EQ(Tank->Attempts, C.Attempts) << C.What;
		EXPECT_NEAR(Tank->PartnerTimer, C.PartnerTimer, 1e-5f) << C.What;
		for (AECryoTankSide* S : {SideA, SideB})
		{
			// Exactly one use per side is wanted, so a tank that carried out the solution again on
			// a later tick or colour would show here.
			EXPECT_EQ(UseOf(S)->Interacted, C.bSolved ? 1 : 0) << C.What << ": solved, each side's use is carried out";
			EXPECT_EQ(UseOf(S)->Stopped, 0) << C.What;
		}
		EXPECT_TRUE(Patterns->Sent.empty()) << C.What << ": an attempt was left";
	}
}

TEST_F(CryoTankTest, TheLastAttemptLostStopsBothSidesAndTellsTheLevel)
{
	// No attempt in hand makes the next wrong pair final. Red with blue differs from the first
	// formula pair, green with blue, in side A's half.
	Tank->Attempts = 0;
	SideA->SelectedSlot = 1;
	Tank->AddColor(CRYO_Red);
	Tank->AddColor(CRYO_Blue);
	EXPECT_FALSE(Tank->IsCoolingDown()) << "no cool-down without an attempt";
	// Stops the test here if nothing was sent, as the next line reads the first entry.
	ASSERT_EQ(Patterns->Sent.size(), 1u);
	EXPECT_EQ(Patterns->Sent[0].Pattern, FName(TEXT("CryoPattern")));
	EXPECT_EQ(UseOf(SideA)->Stopped, 1);
	EXPECT_EQ(UseOf(SideB)->Stopped, 1);
	// With an attempt the sides lose their selection and the gauges drain in the cool-down.
	TearDown();
	// Tank, SideA and SideB now point to new objects with one attempt again, so the selections
	// have to be made anew.
	SetUp();
	SideA->SelectedSlot = 1;
	SideB->SelectedSlot = 4;
	Tank->AddColor(CRYO_Green);
	// The formula has two pairs, so a pair is worth 1/2 of the gauge and a single dose 1/4. Side
	// A's dose raises side B's gauge as well.
	EXPECT_NEAR(SideA->GaugeScale, 0.25f, 1e-5f) << "every dose fills both gauges by half a pair's share";
	Tank->AddColor(CRYO_Aqua);
	ASSERT_TRUE(Tank->IsCoolingDown());
	// -1 stands for no selection. It holds through the cool-down, so neither side can inject its
	// old slot meanwhile.
	EXPECT_EQ(SideA->SelectedSlot, -1);
	EXPECT_EQ(SideB->SelectedSlot, -1);
	Tank->Tick(0.5f, 0);
	// Two doses had filled the gauge to 0.5. Half a second of the 2 second drain time takes off
	// 0.25 of a full gauge, not a quarter of what is left, which would give 0.375.
	EXPECT_NEAR(SideA->GaugeScale, 0.25f, 1e-5f) << "0.5 drained by a quarter of its drain time";
	// With the half second before it this makes 5.5 seconds, past the reset time of 5, so the
	// cool-down ends within this tick.
	Tank->Tick(5.f, 0);
	EXPECT_EQ(SideA->SelectedSlot, 0);
	EXPECT_EQ(SideB->SelectedSlot, 3) << "each side starts again at its own first slot";
}

TEST_F(CryoTankTest, TheFormulaGivesEachPlayerOnlyHisOwnColours)
{
	// A fixed seed makes the draw the same on every run. The check that all six colours turn up in
	// 40 pairs depends on that; a free generator could miss one by chance.
	gameplaytest::UseSeededGenerator(5);
	Tank->PairCount = 40;
	Tank->RandomizeFormula();
	appRemoveRandomFunctions();
	ASSERT_EQ(Tank->Formula.Num(), 40);
	// Indexed by the colour's own value, green to aqua, so entry 0 is left over for no colour.
	INT Seen[7] = {};
	for (INT i = 0; i < Tank->Formula.Num(); ++i)
	{
		EXPECT_TRUE(Tank->Formula(i).A >= CRYO_Green && Tank->Formula(i).A <= CRYO_Violet);
		EXPECT_TRUE(Tank->Formula(i).B >= CRYO_Blue && Tank->Formula(i).B <= CRYO_Aqua);
		++Seen[Tank->Formula(i).A];
		++Seen[Tank->Formula(i).B];
	}
	for (INT C = CRYO_Green; C <= CRYO_Aqua; ++C) EXPECT_GT(Seen[C], 0) << "colour " << C;
	// Blood types run from 0 to 2, one for each of the three texts A, B and O.
	EXPECT_LE(Tank->BloodType, 2);
}

// Two machines draw the formula from the same seed and take the same inputs:
// the players read the formula and solve it with equal state on both.
TEST_F(CryoTankTest, TwoPlayersSolveTheTankInLockStepWithEqualStateHashes)
{
	// Builds a new tank, draws a formula of three pairs from the seed and plays it through, adding
	// a hash after every half pair. Two calls with one seed act as the two machines.
	auto Play = [&](DWORD Seed, std::vector<DWORD>& Hashes) {
		TearDown();
		SetUp();
		gameplaytest::UseSeededGenerator(Seed);
		// Has to be set before the draw, because RandomizeFormula makes as many pairs as PairCount
		// says.
		Tank->PairCount = 3;
		Tank->RandomizeFormula();
		appRemoveRandomFunctions();
		auto Hash = [&] {
			// Each CRC is fed into the next, so the order of the fields is part of the hash.
			// Flags, clock and blood type come first, then both pair lists.
			DWORD Crc = appCrcBytes(&Tank->TankFlags, sizeof(DWORD));
			Crc = appCrcBytes(&Tank->PartnerTimer, sizeof(FLOAT), Crc);
			Crc = appCrcBytes(&Tank->BloodType, 1, Crc);
			for (INT i = 0; i < Tank->Formula.Num(); ++i) Crc = appCrcBytes(&Tank->Formula(i), sizeof(FCryoColorPair), Crc);
			for (INT i = 0; i < Tank->EnteredPairs.Num(); ++i) Crc = appCrcBytes(&Tank->EnteredPairs(i), sizeof(FCryoColorPair), Crc);
			return Crc;
		};
		for (INT i = 0; i < Tank->Formula.Num(); ++i)
		{
			// Player B leads on odd pairs.
			const FCryoColorPair Pair = Tank->Formula(i);
			// Pair 0 goes in as A then B, pair 1 as B then A, pair 2 as A then B, so both kinds of
			// half pair get hashed.
			Tank->AddColor(i % 2 ? Pair.B : Pair.A);
			Tank->Tick(1.f / 30.f, 0);
			// Taken while the pair is half entered and the partner's clock is running, so a
			// difference in timing shows as well as one in the result.
			Hashes.push_back(Hash());
			Tank->AddColor(i % 2 ? Pair.A : Pair.B);
			Tank->Tick(1.f / 30.f, 0);
			Hashes.push_back(Hash());
		}
		return Tank->IsSolved();
	};
	std::vector<DWORD> First, Second, Other;
	EXPECT_TRUE(Play(21, First));
	EXPECT_TRUE(Play(21, Second));
	EXPECT_EQ(First, Second);
	Play(22, Other);
	EXPECT_NE(First, Other) << "another seed draws another formula";
}

TEST_F(CryoTankTest, TheFormulaIsNotedToEveryPlayerAsBloodTypeAndEachPlayersColours)
{
	// Expected texts come from the same localization keys the tank should use, so the test holds
	// in any language and fails only on a wrong key or order.
	auto Text = [](const TCHAR* Key) { return FString(Localize(TEXT("CRYOTANK"), Key, TEXT("HUD"))); };
	struct FCase { const char* What; std::vector<FCryoColorPair> Pairs; BYTE Blood; const TCHAR* BloodKey; std::vector<const TCHAR*> A, B; };
	// In the last case neither 9 nor no colour has a name, so both read as the error text, and
	// blood type 7 falls back to type A.
	const FCase Cases[] = {
		{"three pairs", {{CRYO_Green, CRYO_Blue}, {CRYO_Red, CRYO_Yellow}, {CRYO_Violet, CRYO_Aqua}}, 2, TEXT("BloodTypeO"),
			{TEXT("CryoColorGreen"), TEXT("CryoColorRed"), TEXT("CryoColorViolet")}, {TEXT("CryoColorBlue"), TEXT("CryoColorYellow"), TEXT("CryoColorAqua")}},
		{"one pair", {{CRYO_Red, CRYO_Aqua}}, 1, TEXT("BloodTypeB"), {TEXT("CryoColorRed")}, {TEXT("CryoColorAqua")}},
		{"a stored colour and blood type out of range", {{9, CRYO_None}}, 7, TEXT("BloodTypeA"), {TEXT("CryoColorError")}, {TEXT("CryoColorError")}},
	};
	for (const FCase& C : Cases)
	{
		Tank->Formula.Empty();
		for (const FCryoColorPair& P : C.Pairs) Tank->Formula.AddItem(P);
		Tank->BloodType = C.Blood;
		FString Blood, TextA, TextB;
		Tank->FormulaTexts(Blood, TextA, TextB);
		FString WantA = Text(TEXT("FormulaPlayerA")), WantB = Text(TEXT("FormulaPlayerB"));
		for (size_t i = 0; i < C.A.size(); ++i)
		{
			// The label is followed by a space and later colours by a comma, as in "label green,
			// red, violet". The loop counts A's list and reads B's with the same index, so a case
			// must give both the same length.
			WantA += i ? TEXT(", ") : TEXT(" ");
			WantA += Text(C.A[i]);
			WantB += i ? TEXT(", ") : TEXT(" ");
			WantB += Text(C.B[i]);
		}
		EXPECT_EQ(coretest::Narrow(*Blood), coretest::Narrow(*Text(C.BloodKey))) << C.What;
		EXPECT_EQ(coretest::Narrow(*TextA), coretest::Narrow(*WantA)) << C.What;
		EXPECT_EQ(coretest::Narrow(*TextB), coretest::Narrow(*WantB)) << C.What;
	}
	// A logged-in player gets the three notes, in order.
	APlayerController* Player = LogInPlayerAt(FVector(0, 0, 0));
	ASSERT_NE(Player, nullptr);
	UEMissionManager* Manager = appMissionManagerOf(Player) ? appMissionManagerOf(Player) : appCreateMissionManager(Player);
	ASSERT_NE(Manager, nullptr);
	Tank->LevelInfo = Info;
	// The manager may already hold notes, so the three new ones are counted and found from this
	// point on.
	const INT Before = Manager->Notes.Num();
	Tank->ShowFormula();
	ASSERT_EQ(Manager->Notes.Num(), Before + 3);
	FString Blood, TextA, TextB;
	Tank->FormulaTexts(Blood, TextA, TextB);
	EXPECT_EQ(coretest::Narrow(*Manager->Notes(Before).Text), coretest::Narrow(*Blood));
	EXPECT_EQ(coretest::Narrow(*Manager->Notes(Before + 2).Text), coretest::Narrow(*TextB));
}

TEST_F(CryoTankTest, ASideInjectsOnlyWhileItsSlotHasDosesAndKnowsTheNextFormulaColours)
{
	// Doses and side B's colours must be in place before InitSide, which works out the slot ranges
	// from them: three colours a side give slots 0 to 2 and 3 to 5.
	Tank->Doses = 1;
	for (BYTE C : {CRYO_Blue, CRYO_Yellow, CRYO_Aqua}) Tank->SideBColors.AddItem(C);
	for (AECryoTankSide* S : {SideA, SideB}) S->InitSide();
	EXPECT_EQ(SideA->MinSlot, 0);
	EXPECT_EQ(SideA->MaxSlot, 2);
	EXPECT_EQ(SideB->MinSlot, 3);
	EXPECT_EQ(SideB->MaxSlot, 5);

	struct FCase
	{
		const char* What;
		AECryoTankSide* Side;
		INT Slot;
		UBOOL bNext;
	};
	const FCase Cases[] = {
		{"A's green is the first pair's", SideA, CRYO_Green - 1, 1},
		{"A's violet is the second pair's", SideA, CRYO_Violet - 1, 0},
		{"B's blue is the first pair's", SideB, CRYO_Blue - 1, 1},
		{"B's aqua is the second pair's", SideB, CRYO_Aqua - 1, 0},
		{"no selection", SideA, -1, 0},
		{"a stored slot past the last", SideA, CRYO_SlotCount, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		C.Side->SelectedSlot = C.Slot;
		EXPECT_EQ(Tank->IsNextFormulaColor(C.Side), C.bNext);
	}
	// These are the values just below the first slot and just past the last, the two places where
	// an unchecked index would leave SlotDoses.
	for (INT Slot : {-1, CRYO_SlotCount})
	{
		SideA->SelectedSlot = Slot;
		SideA->InjectSelected();
		EXPECT_EQ(Tank->EnteredPairs.Num(), 0) << "a selection outside the slots injects nothing";
	}
	SideA->SelectedSlot = CRYO_Green - 1;
	SideA->InjectSelected();
	ASSERT_EQ(Tank->EnteredPairs.Num(), 1);
	EXPECT_EQ(SideA->SlotDoses[CRYO_Green - 1], 0);
	// The empty slot gives nothing more: the half pair stays as it was, nothing fails.
	SideA->InjectSelected();
	EXPECT_EQ(Tank->EnteredPairs.Num(), 1);
	// Had the empty slot still given green, side A would have injected twice into its half pair,
	// which costs the attempt and starts the cool-down.
	EXPECT_EQ(Tank->Attempts, 1);
	EXPECT_FALSE(Tank->IsCoolingDown());
	SideB->SelectedSlot = CRYO_Blue - 1;
	// Blue is just what the open pair still lacks, but an entry counts as soon as it is begun, so
	// the answer already looks at violet with aqua.
	EXPECT_FALSE(Tank->IsNextFormulaColor(SideB)) << "past a half pair the next pair is the second";
	EXPECT_FALSE(Tank->IsNextFormulaColor(nullptr));
}
