// The emotion object: settings per emotion, slots in priority order, the
// delay before an emotion counts its duration, and the queue shown one after
// the other.
#include "ObjectSystemFixture.h"

#include "ai/Emotion/Emotion.h"
#include "engine/Mesh/EmotionAnimTable.h"
#include "core/Object/CoreClasses.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Pawns/PawnAnimChannels.h"
#include "../Anim/NpcTestBody.h"
#include "core/Object/NativeTables.h"
#include "core/Object/UnObjectTable.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptFrame.h"

#include <gtest/gtest.h>

namespace
{
	// Gives each test one emotion object with neither owner nor table. Tests that lend it a local
	// table or a body must set those pointers back to null before they end, because TearDown
	// destroys the emotion after the test's locals are gone.
	class EmotionTest : public coretest::ObjectSystemTest
	{
	protected:
		void SetUp() override
		{
			coretest::ObjectSystemTest::SetUp();
			Emotion = ::ConstructObject<UEEmotion>(UEEmotion::StaticClass(), GTransientPackage);
		}
		void TearDown() override
		{
			Emotion->Destroy();
			coretest::ObjectSystemTest::TearDown();
		}
		UEEmotion* Emotion = nullptr;
	};

	TEST_F(EmotionTest, EmotionsPast27AreIgnoredAndALaterOneOfEqualPriorityIsShown)
	{
		// The arguments run emotion, intensity, delay, blend time, duration, a further number and
		// the slot's name. 28 is the first number past the range; neither the slots nor the queue
		// may grow from it or from 40, and a pick for it answers 0.
		Emotion->SetEmotion(28, 255, 0.f, 0.2f, 1.f, 0, NAME_None);
		Emotion->QueueEmotion(40, 1.f);
		EXPECT_EQ(0, Emotion->SlotEmotion.Num());
		EXPECT_EQ(0, Emotion->EmotionQueue.Num());
		EXPECT_EQ(0, Emotion->PickAnim(28));

		Emotion->SetEmotion(4, 200, 0.f, 0.2f, 1.5f, 1, FName(TEXT("Startle")));
		// Without a table the two emotions rank equally, so the newcomer goes behind emotion 4 and
		// becomes the last slot.
		Emotion->SetEmotion(1, 255, 0.f, 0.2f, -1.f, 1, NAME_None);
		ASSERT_EQ(2, Emotion->SlotEmotion.Num());
		EXPECT_EQ(1, Emotion->SlotEmotion(1)) << "the last slot is the one shown";
		EXPECT_EQ(0, Emotion->FindSlotByName(FName(TEXT("Startle"))));
		// Set again: the slot keeps its place and name, the settings are the new ones.
		Emotion->SlotTime(0) = 0.7f;
		// The slot's time was moved to 0.7 beforehand, so reading 0 afterwards proves that setting
		// an emotion again restarts it. NAME_None does not wipe the name given earlier.
		Emotion->SetEmotion(4, 90, 0.f, 0.4f, 3.f, 0, NAME_None);
		EXPECT_EQ(4, Emotion->SlotEmotion(0));
		EXPECT_EQ(FName(TEXT("Startle")), Emotion->SlotName(0));
		EXPECT_EQ(0.f, Emotion->SlotTime(0));
		EXPECT_EQ(90, Emotion->Intensity(4));
		EXPECT_FLOAT_EQ(0.4f, Emotion->BlendTime(4));
		EXPECT_FLOAT_EQ(3.f, Emotion->Duration(4));

		Emotion->RemoveSlot(0, 1);
		EXPECT_FALSE(Emotion->IsActive(4));
		EXPECT_EQ(0, Emotion->Intensity(4)) << "cleared with its slot";
		// Settings return to their defaults, which for the blend time is 0.3 and not 0. ClearAll
		// below is the call that drops the slots too.
		Emotion->ResetSettings();
		EXPECT_FLOAT_EQ(0.3f, Emotion->BlendTime(4));
		EXPECT_TRUE(Emotion->IsActive(1)) << "a reset keeps the slots";
		Emotion->ClearAll();
		EXPECT_FALSE(Emotion->IsActive(1));
	}

	// The row index is the emotion's number. In an entry the second value is the weight and the
	// last the priority. Scowl's priority of 2 differs from Frown's 5, so a test can tell that the
	// first entry decides for the row. The emotion object keeps a bare pointer to a table, so a
	// caller must keep the returned copy alive while it is in use.
	FEmotionAnimTable MakeTable()
	{
		// Emotion 1: priority 5, weights 1, 3; emotion 2: priority 9, one entry;
		// emotion 3: weights adding to nothing; emotion 4: an empty row.
		FEmotionAnimTable T;
		for (INT i = 0; i < 5; ++i) T.Rows.AddItem(TArray<FEmotionAnimEntry>());
		T.Rows(1).AddItem({ FName(TEXT("Frown")), 1.f, 0.f, 5 });
		T.Rows(1).AddItem({ FName(TEXT("Scowl")), 3.f, 0.f, 2 });
		T.Rows(2).AddItem({ FName(TEXT("Gasp")), 1.f, 0.f, 9 });
		T.Rows(3).AddItem({ FName(TEXT("Blank")), 0.f, 0.f, 1 });
		T.Rows(3).AddItem({ FName(TEXT("Stare")), -1.f, 0.f, 1 });
		return T;
	}

	TEST(EmotionAnimTableTest, PicksByRunningWeightAndTakesThePriorityOfTheFirstEntry)
	{
		const FEmotionAnimTable T = MakeTable();
		// Row 1 has weights 1 and 3, so the first entry owns the range up to 1/4. At 0.24 the
		// running point is 0.96, still inside Frown's weight of 1; at 0.26 it is 1.04 and falls to
		// Scowl. Rows that cannot be weighed fall back to pick 0, which need not be an entry that
		// exists.
		struct FCase { INT Emotion; FLOAT Uniform; INT Pick; } const Cases[] = {
			{ 1, 0.f, 0 }, { 1, 0.24f, 0 }, { 1, 0.26f, 1 }, { 1, 0.999f, 1 },
			{ 2, 0.5f, 0 },
			{ 3, 0.5f, 0 },   // weights adding to nothing
			{ 4, 0.5f, 0 },   // an empty row
			{ 7, 0.5f, 0 },   // past the rows
			{ -1, 0.5f, 0 },
		};
		for (const FCase& C : Cases)
			EXPECT_EQ(C.Pick, T.Pick(C.Emotion, C.Uniform)) << "emotion " << C.Emotion << " at " << C.Uniform;
		// A priority of -1 marks a missing or empty row and ranks below every priority in this
		// table.
		struct FPriority { INT Emotion; INT Priority; } const Priorities[] = { { 1, 5 }, { 2, 9 }, { 4, -1 }, { 7, -1 }, { -1, -1 } };
		for (const FPriority& P : Priorities) EXPECT_EQ(P.Priority, T.Priority(P.Emotion)) << "emotion " << P.Emotion;
		EXPECT_EQ(nullptr, T.Find(1, 2));
		EXPECT_EQ(nullptr, T.Find(4, 0));
		ASSERT_NE(nullptr, T.Find(1, 1));
		EXPECT_EQ(FName(TEXT("Scowl")), T.Find(1, 1)->Anim);
	}

	TEST_F(EmotionTest, SlotsFollowTheMeshPrioritiesAndPicksStayInTheRow)
	{
		const FEmotionAnimTable T = MakeTable();
		Emotion->AnimTable = &T;
		// The calls come in the order 2, 1, 4, with priorities 9, 5 and -1. The slots must end up
		// ascending as 4, 1, 2, so the order of the calls plays no part here.
		Emotion->SetEmotion(2, 255, 0.f, 0.2f, 1.f, 0, NAME_None);
		Emotion->SetEmotion(1, 255, 0.f, 0.2f, 1.f, 0, NAME_None);
		Emotion->SetEmotion(4, 255, 0.f, 0.2f, 1.f, 0, NAME_None);
		ASSERT_EQ(3, Emotion->SlotEmotion.Num());
		EXPECT_EQ(4, Emotion->SlotEmotion(0)) << "no row: lowest priority";
		EXPECT_EQ(1, Emotion->SlotEmotion(1));
		EXPECT_EQ(2, Emotion->SlotEmotion(2)) << "set first, yet the highest priority stays the one shown";
		EXPECT_EQ(9, Emotion->SlotPriority(2));

		// With weights 1 and 3, about 50 and 150 of the 200 picks are expected. The checks ask
		// only for the order and for both being seen, so they do not hang on exact counts.
		INT Seen[2] = { 0, 0 };
		for (INT i = 0; i < 200; ++i)
		{
			const INT Pick = Emotion->PickAnim(1);
			ASSERT_TRUE(Pick == 0 || Pick == 1);
			++Seen[Pick];
		}
		EXPECT_GT(Seen[1], Seen[0]) << "the heavier animation is picked more often";
		EXPECT_GT(Seen[0], 0);

		// The same seed picks the same animations again.
		UEEmotion* Other = ::ConstructObject<UEEmotion>(UEEmotion::StaticClass(), GTransientPackage);
		Other->AnimTable = &T;
		// The seed belongs to the emotion object, so two objects with equal seeds must agree over
		// a run of picks and not just on the first.
		Emotion->PickSeed = Other->PickSeed = 77;
		for (INT i = 0; i < 20; ++i) EXPECT_EQ(Emotion->PickAnim(1), Other->PickAnim(1));
		Other->Destroy();
		Emotion->AnimTable = nullptr;
	}

	TEST_F(EmotionTest, ThePawnsStateShowsItsSpeedAndItsDeath)
	{
		struct FCase
		{
			const char* What;
			INT Health;
			FLOAT Average;
			UBOOL bRestless, bStirred, bAlreadyActive;
			// The intensity is the share of the top speed scaled to 255 and cut to a whole number.
			// The cases fit a top speed of 400: an average of 200 gives 127.5, stored as 127, and
			// 1000 is held at 255.
			INT Intensity3;     // -1: emotion 3 not (re)set
			FLOAT Delay3;
			UBOOL bDead;
		} const Cases[] = {
			{ "slow: a tenth or less of the top speed shows nothing", 100, 40.f, 0, 0, 0, -1, 0.f, 0 },
			{ "moving: emotion 3 after half a second", 100, 200.f, 0, 0, 0, 127, 0.5f, 0 },
			{ "past the top speed counts as the top", 100, 1000.f, 0, 0, 0, 255, 0.5f, 0 },
			{ "already shown: not set again", 100, 200.f, 0, 0, 1, -1, 0.f, 0 },
			{ "restless: set anew, silent unless stirred", 100, 200.f, 1, 0, 1, 0, 0.f, 0 },
			{ "restless and stirred", 100, 200.f, 1, 1, 0, 127, 0.f, 0 },
			{ "dead: emotion 12 until removed, no emotion 3", 0, 200.f, 0, 0, 0, -1, 0.f, 1 },
			{ "dead and still: emotion 12", -5, 0.f, 0, 0, 0, -1, 0.f, 1 },
		};
		for (const FCase& C : Cases)
		{
			SCOPED_TRACE(C.What);
			Emotion->ClearAll();
			// The odd intensity 9 is a marker: if ShowPawnState set the emotion again, the 9 would
			// be replaced.
			if (C.bAlreadyActive) Emotion->SetEmotion(EMO_PawnState, 9, 0.f, 0.2f, 0.5f, 0, NAME_None);
			Emotion->ShowPawnState(C.Health, C.Average, C.bRestless, C.bStirred);
			if (C.Intensity3 < 0)
				EXPECT_EQ(C.bAlreadyActive ? 9 : 0, Emotion->Intensity(EMO_PawnState));
			else
			{
				// The slot must exist even where the expected intensity is 0: restless but not
				// stirred is a silent emotion, not an absent one.
				ASSERT_TRUE(Emotion->IsActive(EMO_PawnState));
				EXPECT_EQ(C.Intensity3, Emotion->Intensity(EMO_PawnState));
				EXPECT_FLOAT_EQ(C.Delay3, Emotion->Delay(EMO_PawnState));
				EXPECT_FLOAT_EQ(0.5f, Emotion->Duration(EMO_PawnState));
			}
			EXPECT_EQ(C.bDead, Emotion->IsActive(EMO_Dead));
			if (C.bDead) EXPECT_FLOAT_EQ(-1.f, Emotion->GetTimeLeft(EMO_Dead));
		}
		// Emotion 12 set once stays as it is while the health stays gone.
		Emotion->ClearAll();
		Emotion->ShowPawnState(0, 0.f, 0, 0);
		// The time is moved to 3 as a marker. Setting emotion 12 a second time would put it back
		// to 0.
		Emotion->SlotTime(Emotion->FindSlot(EMO_Dead)) = 3.f;
		Emotion->ShowPawnState(0, 0.f, 0, 0);
		EXPECT_FLOAT_EQ(3.f, Emotion->SlotTime(Emotion->FindSlot(EMO_Dead)));
	}

	TEST_F(EmotionTest, TheTickReadsTheOwnersSpeedAndHealth)
	{
		// MakeTable ends at row 4, so empty rows are added until EMO_Dead is a valid index.
		FEmotionAnimTable T = MakeTable();
		while (T.Rows.Num() <= EMO_Dead) T.Rows.AddItem(TArray<FEmotionAnimEntry>());
		// Row 3 already holds Blank and Stare, so Pant is appended behind them and the row's
		// priority remains Blank's 1. That is still well under the 20 given to EMO_Dead.
		T.Rows(EMO_PawnState).AddItem({ FName(TEXT("Pant")), 1.f, 0.f, 3 });
		T.Rows(EMO_Dead).AddItem({ FName(TEXT("Slack")), 1.f, 0.f, 20 });
		AEAIPawn* Body = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Emotion->Owner = Body;
		Emotion->AnimTable = &T;

		Body->Health = 100;
		// All samples are equal, so the average is 300 however they are weighed: 300/400 of 255 is
		// 191.25, stored as 191.
		for (FLOAT& S : Body->SpeedSamples) S = 300.f;
		Emotion->Tick(0.1f);
		ASSERT_TRUE(Emotion->IsActive(EMO_PawnState)) << "a running pawn shows it";
		EXPECT_EQ(191, Emotion->Intensity(EMO_PawnState));
		EXPECT_FALSE(Emotion->IsActive(EMO_Dead));

		Body->Health = 0;
		for (FLOAT& S : Body->SpeedSamples) S = 0.f;
		Emotion->Tick(0.1f);
		ASSERT_TRUE(Emotion->IsActive(EMO_Dead));
		EXPECT_EQ(EMO_Dead, Emotion->SlotEmotion(Emotion->SlotEmotion.Num() - 1)) << "the highest priority is shown";
		// Forty ticks make 4 s, well past the half second of delay plus half second of duration.
		// The speed is 0 by now, so nothing sets emotion 3 again.
		for (INT i = 0; i < 40; ++i) Emotion->Tick(0.1f);
		EXPECT_TRUE(Emotion->IsActive(EMO_Dead)) << "lasts until removed";
		EXPECT_FALSE(Emotion->IsActive(EMO_PawnState)) << "ran out after its half second";

		Emotion->Owner = nullptr;
		Emotion->AnimTable = nullptr;
		Body->Destroy();
	}

	TEST_F(EmotionTest, AnEmotionWaitsOutItsDelayThenLastsItsDuration)
	{
		Emotion->SetEmotion(4, 255, 0.5f, 0.2f, 2.f, 0, NAME_None);
		Emotion->SetEmotion(12, 255, 0.f, 0.1f, -1.f, 0, NAME_None);
		INT Ticks = 0;
		// The limit of 100 ends the loop if the emotion is never removed. The step of 0.25 is
		// exact in binary, so 0.5 s of delay plus 2 s of duration comes to exactly 10 ticks, with
		// no rounding.
		while (Emotion->IsActive(4) && Ticks < 100)
		{
			Emotion->Tick(0.25f);
			++Ticks;
		}
		EXPECT_EQ(10, Ticks) << "removed 2.5 s after it was set";
		EXPECT_TRUE(Emotion->IsActive(12)) << "a duration below 0 lasts until it is removed";
	}

	TEST_F(EmotionTest, QueuedEmotionsAreShownOneAfterTheOther)
	{
		Emotion->QueueEmotion(6, 1.f);
		Emotion->QueueEmotion(7, 2.f);
		Emotion->QueueEmotion(8, 0.5f);
		std::vector<INT> StartedAt;
		BYTE Last = 255;
		for (INT Tick = 0; Tick < 50; ++Tick)
		{
			// The look comes before the tick, so tick 0 shows that the first queued emotion starts
			// without waiting for one. A slot time of exactly 0 means it has not aged yet, and
			// Last keeps one start from being recorded twice.
			for (BYTE E : {BYTE(6), BYTE(7), BYTE(8)})
				if (Emotion->IsActive(E) && E != Last && Emotion->SlotTime(Emotion->FindSlot(E)) == 0.f)
				{
					StartedAt.push_back(Tick);
					Last = E;
				}
			Emotion->Tick(0.25f);
		}
		// At 0.25 s a tick, emotion 6 takes 4 ticks for its 1 s and emotion 7 takes 8 for its 2 s,
		// so the starts fall at 0, 4 and 12.
		EXPECT_EQ((std::vector<INT>{0, 4, 12}), StartedAt);
		EXPECT_EQ(0, Emotion->EmotionQueue.Num());
		// The entries go straight into the array, past QueueEmotion, to bring it over its limit in
		// one go.
		for (INT i = 0; i < 60; ++i) Emotion->EmotionQueue.AddItem(FQueuedEmotion());
		Emotion->Tick(0.1f);
		EXPECT_EQ(0, Emotion->EmotionQueue.Num()) << "more than 50 waiting: the queue is emptied";
	}

	// Script reaches the emotion object by native index, its optional arguments left out or given.
	class EmotionNativesTest : public EmotionTest
	{
	protected:
		void SetUp() override
		{
			EmotionTest::SetUp();
			// The native table must be filled before a test steps a script call, because the calls
			// below are made by index alone.
			appRegisterNativePlaceholders();
		}
		// Runs one native call of Code's on the emotion object; Result takes its answer.
		void Run(FScriptAssembler& Code, void* Result = nullptr)
		{
			// Closing the parameter list here lets a caller stop after any argument; those left
			// out take the script's defaults. It also finishes the code, so each call is built in
			// an assembler of its own.
			Code.EndParms();
			// Gives Step a place to write when the caller wants no answer.
			BYTE Scratch[16] = {};
			FScriptFrame Frame(nullptr, Emotion, Code.Data(), Code.Size(), 0, nullptr);
			Frame.Step(Emotion, Result ? Result : Scratch);
			// A failed ASSERT leaves this helper only; the calling test goes on.
			ASSERT_FALSE(Frame.Halted);
		}
		FLOAT TimeLeft(INT Id)
		{
			FScriptAssembler Code;
			FLOAT Out = 0.f;
			Run(Code.Native(1237).ByteConst(Id), &Out);
			return Out;
		}
		UBOOL Active(INT Id)
		{
			FScriptAssembler Code;
			UBOOL Out = 0;
			Run(Code.Native(1235).ByteConst(Id), &Out);
			return Out;
		}
	};

	TEST_F(EmotionNativesTest, SetRemoveAndAskAnEmotionByIndexWithTheScriptsDefaults)
	{
		FScriptAssembler Set;
		Run(Set.Native(1197).ByteConst(4));
		EXPECT_TRUE(Active(4));
		EXPECT_EQ(255, Emotion->Intensity(4)) << "the defaults of the script's call";
		EXPECT_FLOAT_EQ(0.5f, Emotion->Delay(4));
		EXPECT_FLOAT_EQ(0.5f, Emotion->BlendTime(4));
		EXPECT_FLOAT_EQ(2.f, Emotion->Duration(4));
		EXPECT_EQ(FName(NAME_None), Emotion->SlotName(Emotion->FindSlot(4)));
		EXPECT_FLOAT_EQ(2.f, TimeLeft(4));
		Emotion->Tick(1.f);
		// One second has passed, of which the first 0.5 was delay, so 0.5 of the 2 s is used and
		// 1.5 is left.
		EXPECT_FLOAT_EQ(1.5f, TimeLeft(4)) << "the delay does not count";

		FScriptAssembler Given;
		Run(Given.Native(1197).ByteConst(12).ByteConst(100).FloatConst(0.f).FloatConst(0.1f).FloatConst(-1.f).IntConst(1));
		EXPECT_EQ(100, Emotion->Intensity(12));
		EXPECT_FLOAT_EQ(-1.f, TimeLeft(12)) << "until removed";
		// -1 stands both for lasting until removed and for having no slot, so a caller must ask
		// Active to tell them apart.
		EXPECT_FLOAT_EQ(-1.f, TimeLeft(7)) << "no slot";

		FScriptAssembler Remove;
		Run(Remove.Native(1230).ByteConst(4));
		EXPECT_FALSE(Active(4));
		EXPECT_EQ(0, Emotion->Intensity(4)) << "removed with its settings";
		FScriptAssembler RemoveAgain;
		// Removing an emotion that has no slot must still run through without halting the frame.
		Run(RemoveAgain.Native(1230).ByteConst(4));
		FScriptAssembler NewAnim;
		Run(NewAnim.Native(1238).ByteConst(12));
		EXPECT_TRUE(Active(12));

		FScriptAssembler Reset;
		Run(Reset.Native(1198));
		EXPECT_EQ(0, Emotion->Intensity(12)) << "the settings go back";
		EXPECT_FLOAT_EQ(0.3f, Emotion->BlendTime(12));
		EXPECT_TRUE(Active(12)) << "the slots stay";
		FScriptAssembler Clear;
		Run(Clear.Native(1239));
		EXPECT_EQ(0, Emotion->SlotEmotion.Num());
	}
}

namespace
{
	// What the owner's flags make of its pace: a restless owner has emotion 3 set anew every
	// tick, at full strength only when stirred; a calm one shows it after half a second, once.
	TEST_F(EmotionTest, TheOwnersRestlessAndStirredFlagsDecideHowItsPaceShows)
	{
		FEmotionAnimTable T = MakeTable();
		T.Rows(EMO_PawnState).AddItem({ FName(TEXT("Pant")), 1.f, 0.f, 3 });
		AEAIPawn* Body = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		Emotion->Owner = Body;
		Emotion->AnimTable = &T;
		Body->Health = 100;
		for (FLOAT& S : Body->SpeedSamples) S = 300.f;
		// The first case is stirred but not restless, which shows that the stirred flag alone
		// changes nothing. The last sets every bit except the tested one in both fields, so a
		// check on the wrong bit would show.
		const struct { const char* Name; DWORD Extra; DWORD Status; BYTE Intensity; FLOAT Delay; UBOOL bRestartsEachTick; } Cases[] = {
			{"calm", 0, PST_Stirred, 191, 0.5f, 0},
			{"restless and stirred", PXF_Restless, PST_Stirred, 191, 0.f, 1},
			{"restless, not stirred", PXF_Restless, 0, 0, 0.f, 1},
			{"other bits are no flags", ~DWORD(PXF_Restless), ~DWORD(PST_Stirred), 191, 0.5f, 0},
		};
		for (const auto& Case : Cases)
		{
			SCOPED_TRACE(Case.Name);
			Emotion->ClearAll();
			Body->ActorExtraFlags = Case.Extra;
			Body->PawnStatus = Case.Status;
			Emotion->Tick(0.1f);
			ASSERT_TRUE(Emotion->IsActive(EMO_PawnState));
			EXPECT_EQ(Emotion->Intensity(EMO_PawnState), Case.Intensity);
			EXPECT_FLOAT_EQ(Emotion->Delay(EMO_PawnState), Case.Delay > 0.f ? Case.Delay : 0.f);
			Emotion->Tick(0.1f);
			// After two ticks of 0.1 s a slot left alone stands near 0.2, delay included, while
			// one set anew in the second tick stands near 0.1. The bound of 0.15 lies between
			// them.
			const INT Slot = Emotion->FindSlot(EMO_PawnState);
			ASSERT_GE(Slot, 0);
			// Set anew, the slot's time starts over at every tick's own ageing.
			EXPECT_EQ(Emotion->SlotTime(Slot) < 0.15f, Case.bRestartsEachTick);
		}
		Emotion->Owner = nullptr;
		Emotion->AnimTable = nullptr;
		Body->Destroy();
	}

	// The shown emotion reaches the owner's face: its animation on the first emotion channel at
	// its intensity and blend time; no emotion left stops it, and so does clearing them all.
	TEST_F(EmotionTest, TheShownEmotionPlaysOnTheOwnersFaceAndStopsWhenNoneIsLeft)
	{
		AEAIPawn* Body = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		USkeletalMeshInstance* Inst = aitest::GiveTestBody(Body, {TEXT("Frown"), TEXT("Scowl"), TEXT("Gasp")}, nullptr);
		Body->Health = 100;
		const FEmotionAnimTable T = MakeTable();
		Emotion->Owner = Body;
		Emotion->AnimTable = &T;
		const FPawnAnimChannels Face(Inst);

		// Intensity 204 of 255 is the fade target 0.8. The full 0.25 s of fade is still left after
		// the tick, because that tick only starts it.
		Emotion->SetEmotion(2, 204, 0.f, 0.25f, 1.f, 0, NAME_None);
		Emotion->Tick(0.1f);
		EXPECT_EQ(Face.Sequence(PAC_EmotionA), FName(TEXT("Gasp")));
		EXPECT_FLOAT_EQ(Face.FadeTarget(PAC_EmotionA), 0.8f);
		EXPECT_FLOAT_EQ(Face.FadeLeft(PAC_EmotionA), 0.25f);
		// With the first tick this makes 1.3 s, past the duration of 1 s.
		for (INT i = 0; i < 12; ++i) Emotion->Tick(0.1f);
		EXPECT_FALSE(Emotion->IsActive(2));
		EXPECT_FLOAT_EQ(Face.Alpha(PAC_EmotionA), 0.f) << "nothing left to show";

		// A blend time of 0 brings the channel to full strength at once, so the alpha can be read
		// without running a fade.
		Emotion->SetEmotion(1, 255, 0.f, 0.f, -1.f, 0, NAME_None);
		Emotion->Tick(0.1f);
		EXPECT_FLOAT_EQ(Face.Alpha(PAC_EmotionA), 1.f);
		// No tick follows: clearing must reach the face by itself.
		Emotion->ClearAll();
		EXPECT_FLOAT_EQ(Face.Alpha(PAC_EmotionA), 0.f);

		Emotion->Owner = nullptr;
		Emotion->AnimTable = nullptr;
		Body->Destroy();
	}
}

namespace
{
	// Without a table of its own the emotion takes the owner's skeletal mesh's: its priorities
	// order the slots and its animations play; an owner without a skeletal mesh shows none.
	TEST_F(EmotionTest, TheOwnersMeshGivesTheAnimationsAndPriorities)
	{
		AEAIPawn* Body = ::ConstructObject<AEAIPawn>(AEAIPawn::StaticClass(), GTransientPackage);
		USkeletalMeshInstance* Inst = aitest::GiveTestBody(Body, {TEXT("Frown"), TEXT("Scowl"), TEXT("Gasp")}, nullptr);
		USkeletalMesh* Mesh = Cast<USkeletalMesh>(Body->Mesh);
		ASSERT_NE(nullptr, Mesh);
		// The table is copied into the mesh and AnimTable stays null, so the emotion has to find
		// it through its owner.
		Mesh->EmotionAnims = MakeTable();
		Body->Health = 100;
		Emotion->Owner = Body;
		const FPawnAnimChannels Face(Inst);

		// Emotion 2 is set first. With equal priorities the later emotion 1 would end up last, so
		// finding 2 there proves that the mesh's priorities were used.
		Emotion->SetEmotion(2, 255, 0.f, 0.25f, -1.f, 0, NAME_None);
		Emotion->SetEmotion(1, 255, 0.f, 0.25f, -1.f, 0, NAME_None);
		ASSERT_EQ(2, Emotion->SlotEmotion.Num());
		EXPECT_EQ(2, Emotion->SlotEmotion(1)) << "the mesh's priority 9 stays on top";
		EXPECT_EQ(9, Emotion->SlotPriority(1));
		Emotion->Tick(0.1f);
		EXPECT_EQ(Face.Sequence(PAC_EmotionA), FName(TEXT("Gasp")));

		UMesh* Saved = Body->Mesh;
		// Emotion 2 lasts until removed, so its end after this tick can come only from the missing
		// mesh. The mesh is put back before the body is destroyed.
		Body->Mesh = nullptr;
		Emotion->Tick(0.1f);
		EXPECT_FALSE(Emotion->IsActive(2)) << "no mesh, nothing to show it with";
		Body->Mesh = Saved;

		Emotion->Owner = nullptr;
		Body->Destroy();
	}
}
