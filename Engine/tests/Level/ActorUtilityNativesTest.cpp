// The actor's utility natives from bytecode: colour arithmetic that wraps,
// the bit operations, rotator and line math, Error destroying its actor, the
// hooks, and the noise that AI pawns hear.
#include "ActorNativeTestSupport.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "core/Math/Color.h"
#include "../World/WorldTestSupport.h"

using namespace nativetest;

// A level that records what is destroyed instead of destroying it.
class UUtilityRecordLevel : public ULevel
{
	DECLARE_CLASS(UUtilityRecordLevel, ULevel, 0, EngineTest)
	std::vector<AActor*> Destroyed;
	// Keeps the actor alive and answers success, so one actor can be "destroyed" again in the next
	// round of a test and the fixture still frees it at the end.
	UBOOL DestroyActor(AActor* Actor, UBOOL) override
	{
		Destroyed.push_back(Actor);
		return 1;
	}
};
IMPLEMENT_CLASS(UUtilityRecordLevel)

// An actor that records its hooks.
class AHookTestActor : public AActor
{
	DECLARE_CLASS(AHookTestActor, AActor, 0, EngineTest)
	INT Resets = 0;
	INT Reactions = 0;
	FVector ReactionDir;
	// Starts at -1 so that a 0 handed over by the native can be told from a hook that never ran.
	INT ReactionExtra = -1;
	void ResetHook() override { ++Resets; }
	void ApplyHitReaction(BYTE Kind, INT Type, const FVector& Dir, const FVector& Other, INT Flag, INT Extra) override
	{
		(void)Kind; (void)Type; (void)Other; (void)Flag;
		++Reactions;
		ReactionDir = Dir;
		ReactionExtra = Extra;
	}
};
IMPLEMENT_CLASS(AHookTestActor)

// A listener: hears as far as its radius beyond a noise's loudness.
class AHearingTestController : public AController
{
	DECLARE_CLASS(AHearingTestController, AController, 0, EngineTest)
	FLOAT Radius = 0.f;
	std::vector<BYTE> Heard;
	FLOAT GetHearingRadius() override { return Radius; }
	// One entry per call, so the size of the list also shows a noise that was reported twice.
	void HearNoise(AActor*, BYTE NoiseType, const FVector&, const FVector&, INT, FLOAT) override { Heard.push_back(NoiseType); }
};
IMPLEMENT_CLASS(AHearingTestController)

class ADeafTestPawn : public APawn
{
	DECLARE_CLASS(ADeafTestPawn, APawn, 0, EngineTest)
	UBOOL bDeaf = 0;
	UBOOL IsDeaf() override { return bDeaf; }
};
IMPLEMENT_CLASS(ADeafTestPawn)

namespace
{
	enum
	{
		NATIVE_Subtract_ColorColor = 549,
		NATIVE_Multiply_FloatColor = 550,
		NATIVE_Add_ColorColor = 551,
		NATIVE_Multiply_ColorFloat = 552,
		NATIVE_Error = 233,
		NATIVE_MakeNoise = 512,
		NATIVE_ControllerHook = 1102,
		NATIVE_InterpolateRotator = 1125,
		NATIVE_ScreenLog = 1180,
		NATIVE_ApplyHitReaction = 1190,
		NATIVE_ResetHook = 1199,
		NATIVE_InterpolateRotatorValue = 1501,
		NATIVE_DistancePointToLine = 1616,
		NATIVE_BitOperation = 2514,
	};

	// Builds a small level for each test. Bytecode is assembled by hand and stepped on Self or
	// another adopted actor, and the recording classes above show what the native did.
	class ActorUtilityNatives : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			enginetest::StartObjectSystem();
			Level = worldtest::NewObject<UUtilityRecordLevel>();
			// The order counts: Adopt copies the Level and Info members into the actor, so the
			// level must exist before the first call and the level info before any other actor.
			// The info's own LevelInfo stays null, as Info is not yet set while it is adopted.
			Info = Adopt(worldtest::NewObject<ALevelInfo>());
			Self = Adopt(worldtest::NewObject<AHookTestActor>());
		}
		void TearDown() override
		{
			// Actors go before the level they point to. The level itself is not in Owned and is
			// deleted by hand.
			for (UObject* O : Owned) worldtest::DeleteObject(O);
			worldtest::DeleteObject(Level);
		}
		// Ties an actor to the level in both directions and takes over its deletion, so an adopted
		// actor must not be deleted by the test as well.
		template <class T> T* Adopt(T* Actor)
		{
			Actor->Level = Level;
			Actor->LevelInfo = Info;
			Level->Actors.AddItem(Actor);
			Owned.push_back(Actor);
			return Actor;
		}
		// Start is what the result holds before the native runs. A test that expects 0 can pass
		// another value to prove that the native really wrote its answer.
		template <class T> T Run(UObject* On, FScriptAssembler& Code, T Start = T{})
		{
			T Result = Start;
			EXPECT_FALSE(StepOn(On, Code, &Result).Halted);
			return Result;
		}
		// A listening AI pawn Distance units from the origin.
		AHearingTestController* Listener(FLOAT Distance, FLOAT Radius, UBOOL bAI = 1)
		{
			ADeafTestPawn* Pawn = Adopt(worldtest::NewObject<ADeafTestPawn>());
			// Without bAI the pawn still counts as a pawn but lacks the AI flag, which makes it a
			// control that should stay silent.
			Pawn->ActorFlags2 |= AF2_IsPawn | (bAI ? AF2_IsAIPawn : 0);
			Pawn->Location = FVector(Distance, 0, 0);
			AHearingTestController* C = Adopt(worldtest::NewObject<AHearingTestController>());
			C->Pawn = Pawn;
			C->Radius = Radius;
			// Pawn and controller are linked both ways, so each can be reached from the other.
			Pawn->Controller = C;
			return C;
		}
		// Runs the noise native on On. Maker is a separate operand and may be null, which is
		// encoded as EX_NoObject; the object form needs a real actor to make a handle from.
		void MakeNoise(AActor* On, FLOAT Loudness, BYTE Type, AActor* Maker)
		{
			FScriptAssembler Code;
			Code.Native(NATIVE_MakeNoise).FloatConst(Loudness).ByteConst(Type).VectorConst(0, 0, 0);
			if (Maker) Code.Token(EX_ObjectConst).Int(H(Maker));
			else Code.Token(EX_NoObject);
			Code.Token(EX_Nothing).IntConst(0).EndParms();
			EXPECT_FALSE(StepOn(On, Code, nullptr).Halted);
		}
		UUtilityRecordLevel* Level = nullptr;
		ALevelInfo* Info = nullptr;
		AHookTestActor* Self = nullptr;
		std::vector<UObject*> Owned;
	};

	TEST_F(ActorUtilityNatives, ColourArithmeticWrapsAndKeepsTheFirstAlpha)
	{
		// A is the colour whose alpha must survive. F serves the products and B the sums and
		// differences; the unused one is just filler.
		struct FCase { const char* What; INT Native; FColor A; FLOAT F; FColor B; FColor Expected; };
		// Fractions are cut off: 255 * 0.5 = 127.5 gives 127, and 1 * 0.5 gives 0. Past 255 the
		// low byte stays: 200 * 2 = 400 gives 400 - 256 = 144, and 200 + 100 = 300 gives 44. Below
		// zero it wraps from the top: 0 - 1 gives 255. The fourth channel is the first colour's in
		// each row, so the alpha of 99 in B must not show up.
		const FCase Cases[] = {
			{"half of each channel", NATIVE_Multiply_ColorFloat, FColor(255, 1, 0, 128), 0.5f, {}, FColor(127, 0, 0, 128)},
			{"a product past 255 keeps its low byte", NATIVE_Multiply_ColorFloat, FColor(200, 10, 3, 7), 2.f, {}, FColor(144, 20, 6, 7)},
			{"float first", NATIVE_Multiply_FloatColor, FColor(200, 10, 3, 7), 2.f, {}, FColor(144, 20, 6, 7)},
			{"a huge factor is no undefined conversion", NATIVE_Multiply_ColorFloat, FColor(1, 0, 2, 9), 1e30f, {}, FColor(0xFF, 0, 0xFF, 9)},
			{"sums wrap", NATIVE_Add_ColorColor, FColor(200, 1, 255, 50), 0.f, FColor(100, 2, 1, 99), FColor(44, 3, 0, 50)},
			{"differences wrap", NATIVE_Subtract_ColorColor, FColor(0, 5, 9, 50), 0.f, FColor(1, 2, 10, 99), FColor(255, 3, 255, 50)},
		};
		for (const FCase& C : Cases)
		{
			FScriptAssembler Code;
			Code.Native(C.Native);
			// Operands must be written in the order the native reads them, so the float goes first
			// here and second in the next branch. Colours travel as the integer form of their
			// packed value.
			if (C.Native == NATIVE_Multiply_FloatColor) Code.FloatConst(C.F).IntConst(static_cast<INT>(C.A.DWColor()));
			else if (C.Native == NATIVE_Multiply_ColorFloat) Code.IntConst(static_cast<INT>(C.A.DWColor())).FloatConst(C.F);
			else Code.IntConst(static_cast<INT>(C.A.DWColor())).IntConst(static_cast<INT>(C.B.DWColor()));
			Code.EndParms();
			const FColor Got = Run<FColor>(Self, Code);
			// Comparing the packed values checks all four channels at once.
			EXPECT_EQ(Got.DWColor(), C.Expected.DWColor()) << C.What;
		}
	}

	TEST_F(ActorUtilityNatives, BitOperationsFollowTheirOperationNumber)
	{
		struct FCase { INT A, B, Op, Expected; };
		// With 6 and 3, operation 1 gives the exclusive or (5), 2 and 4 both give the or (7) and 3
		// gives the and (2). The rows for 5 fit a subtraction made only if A and B share a bit: 5
		// and 3 share bit 0 and give 2, while 4 and 3 share none and leave 4. Numbers without an
		// operation, 9 and 0, return A.
		const FCase Cases[] = {
			{6, 3, 1, 5}, {6, 3, 2, 7}, {6, 3, 4, 7}, {6, 3, 3, 2},
			{6, 2, 5, 4}, {5, 3, 5, 2}, {4, 3, 5, 4}, {5, 3, 9, 5}, {5, 3, 0, 5},
			// A subtraction that wraps instead of overflowing.
			{INT_MIN | 1, 3, 5, 0x7ffffffe},
		};
		for (const FCase& C : Cases)
		{
			FScriptAssembler Code;
			Code.Native(NATIVE_BitOperation).IntConst(C.A).IntConst(C.B).IntConst(C.Op).EndParms();
			EXPECT_EQ(Run<INT>(Self, Code), C.Expected) << C.A << " " << C.B << " " << C.Op;
		}
	}

	TEST_F(ActorUtilityNatives, RotatorAndLineMathReachTheCoreHelpers)
	{
		struct FCase { FLOAT Step; INT Current, Desired, Expected; };
		// The turn takes the shorter way round: from 0 to 65000 it is 536 units down, so a step of
		// 100 ends at -100, which is 65436. A step larger than the distance left, 5000 for 10
		// units, stops at the target.
		for (const FCase& C : {FCase{100.f, 0, 1000, 100}, FCase{100.f, 0, 65000, 65436 - 65536}, FCase{5000.f, 10, 20, 20}})
		{
			FScriptAssembler Code;
			Code.Native(NATIVE_InterpolateRotatorValue).FloatConst(C.Step).IntConst(C.Current).IntConst(C.Desired).EndParms();
			// Angles repeat every 65536 units, so both sides are cut to 16 bits; -100 and 65436
			// then compare equal.
			EXPECT_EQ(Run<INT>(Self, Code) & 0xFFFF, C.Expected & 0xFFFF) << C.Current << " to " << C.Desired;
		}
		// The fraction 0 yields the first rotator, 1 the second and 0.5 a yaw halfway, 8192. The
		// tolerance of 2 units leaves room for rounding.
		for (const auto& C : {std::pair<FLOAT, INT>{0.f, 0}, {1.f, 16384}, {0.5f, 8192}})
		{
			FScriptAssembler Code;
			Code.Native(NATIVE_InterpolateRotator).FloatConst(C.first).RotationConst(0, 0, 0).RotationConst(0, 16384, 0).EndParms();
			const FRotator Got = Run<FRotator>(Self, Code);
			EXPECT_NEAR(Got.Yaw & 0xFFFF, C.second, 2) << C.first;
		}
		FScriptAssembler Line;
		// The point lies above the middle of the segment, so the distance is the plain offset of
		// 3.
		Line.Native(NATIVE_DistancePointToLine).VectorConst(5, 3, 0).VectorConst(0, 0, 0).VectorConst(10, 0, 0).EndParms();
		EXPECT_FLOAT_EQ(Run<FLOAT>(Self, Line), 3.f);
		FScriptAssembler Beyond;
		// The nearest point is the end (10, 0, 0), an offset of 3 and 4 and so a distance of 5. An
		// endless line would give 4, so this row tells the two apart.
		Beyond.Native(NATIVE_DistancePointToLine).VectorConst(13, 4, 0).VectorConst(0, 0, 0).VectorConst(10, 0, 0).EndParms();
		EXPECT_FLOAT_EQ(Run<FLOAT>(Self, Beyond), 5.f) << "past its end the segment's end point is nearest";
	}

	TEST_F(ActorUtilityNatives, ErrorDestroysItsActorEvenWithNothingToSayAndScreenLogOnlyReads)
	{
		// The empty text shows that the destruction does not hang on there being a message.
		for (const char* Text : {"something went wrong", ""})
		{
			Level->Destroyed.clear();
			FScriptAssembler Code;
			Code.Native(NATIVE_Error).StringConst(Text).EndParms();
			const FStepOutcome Out = StepOn(Self, Code, nullptr);
			EXPECT_FALSE(Out.Halted);
			// The code position must be at the end, which proves that the native read its operands
			// and the closing token even though it gave up its own actor.
			EXPECT_EQ(Out.CodeAt, Code.Size());
			// Stops the test here on a mismatch, because the next line reads element 0.
			ASSERT_EQ(Level->Destroyed.size(), 1u) << Text;
			EXPECT_EQ(Level->Destroyed[0], Self);
		}
		Level->Destroyed.clear();
		FScriptAssembler Log;
		Log.Native(NATIVE_ScreenLog).StringConst("shown nowhere").EndParms();
		const FStepOutcome Out = StepOn(Self, Log, nullptr);
		EXPECT_EQ(Out.CodeAt, Log.Size());
		EXPECT_TRUE(Level->Destroyed.empty());
	}

	TEST_F(ActorUtilityNatives, HooksReachTheVirtualOperations)
	{
		FScriptAssembler Reset;
		Reset.Native(NATIVE_ResetHook).EndParms();
		StepOn(Self, Reset, nullptr);
		EXPECT_EQ(Self->Resets, 1);
		FScriptAssembler Hit;
		// The bytecode carries five operands while the virtual operation takes six. The last one,
		// Extra, must arrive as 0, and the hook's starting value of -1 makes that visible.
		Hit.Native(NATIVE_ApplyHitReaction).ByteConst(2).IntConst(7).VectorConst(0, 1, 0).VectorConst(4, 5, 6).IntConst(1).EndParms();
		StepOn(Self, Hit, nullptr);
		EXPECT_EQ(Self->Reactions, 1);
		EXPECT_EQ(Self->ReactionDir, FVector(0, 1, 0));
		EXPECT_EQ(Self->ReactionExtra, 0);
		AController* Controller = Adopt(worldtest::NewObject<AController>());
		FScriptAssembler Hook;
		Hook.Native(NATIVE_ControllerHook).IntConst(5).EndParms();
		// The result starts as 99, so a native that wrote nothing would fail here.
		EXPECT_EQ(Run<INT>(Controller, Hook, 99), 0) << "a plain controller answers 0";
	}

	TEST_F(ActorUtilityNatives, NoiseReachesTheAIPawnsWhoseHearingCoversIt)
	{
		// Listeners 100 units away: hearing radii 40 (needs loudness > 60) and 160.
		AHearingTestController* Near = Listener(100.f, 40.f);
		AHearingTestController* Far = Listener(100.f, 160.f);
		// Both controls stand at the noise with a huge radius, so distance cannot be what keeps
		// them silent: the first lacks the AI flag and the second is deaf.
		AHearingTestController* NotAI = Listener(0.f, 1000.f, 0);
		AHearingTestController* Deaf = Listener(0.f, 1000.f);
		static_cast<ADeafTestPawn*>(Deaf->Pawn)->bDeaf = 1;
		struct FCase { const char* What; BYTE Adjust; FLOAT Loudness; BYTE Type; UBOOL bNear, bFar; };
		// A listener hears when loudness plus radius exceeds the distance of 100. 70 + 40 = 110
		// reaches the near ear, 50 + 40 = 90 does not, but 50 + 160 = 210 reaches the far one. A
		// loudness of 0 is a case of its own, since 0 + 160 would be enough. A negative one is not
		// cut off: -50 + 160 = 110 is still heard. The last row needs a raise of more than 190 to
		// get from -130 past the 60 that the near ear asks for.
		const FCase Cases[] = {
			{"a loudness of 0 reaches nobody", 0, 0.f, 10, 0, 0},
			{"a loud noise reaches both", 0, 70.f, 10, 1, 1},
			{"a soft one the keener ear only", 0, 50.f, 10, 0, 1},
			{"setting 3 makes a type-59 noise of 150 into -50", 3, 150.f, 59, 0, 1},
			{"setting 3 leaves other types alone", 3, 150.f, 10, 1, 1},
			{"setting 1 raises a type-108 noise", 1, -130.f, 108, 1, 1},
		};
		for (const FCase& C : Cases)
		{
			// The setting lives on the level info shared by all actors, so each case sets it anew,
			// also back to 0.
			Info->NoiseAdjust = C.Adjust;
			for (AHearingTestController* L : {Near, Far, NotAI, Deaf}) L->Heard.clear();
			MakeNoise(Self, C.Loudness, C.Type, nullptr);
			EXPECT_EQ(Near->Heard.size(), C.bNear ? 1u : 0u) << C.What;
			EXPECT_EQ(Far->Heard.size(), C.bFar ? 1u : 0u) << C.What;
			EXPECT_TRUE(NotAI->Heard.empty()) << C.What;
			EXPECT_TRUE(Deaf->Heard.empty()) << C.What;
		}
	}

	TEST_F(ActorUtilityNatives, APlayersNoiseCountsOnlyWhileHeKeepsUnderHisLimit)
	{
		// A loudness of 10 covers this distance with ease, so the limit alone decides whether the
		// noise is heard.
		AHearingTestController* Ear = Listener(10.f, 100.f);
		APawn* Player = Adopt(worldtest::NewObject<APawn>());
		Player->ActorFlags2 |= AF2_IsPawn | AF2_IsPlayerPawn;
		AController* PlayerController = Adopt(worldtest::NewObject<AController>());
		Player->Controller = PlayerController;
		PlayerController->NoiseLimit = 5.f;
		struct FCase { const char* What; AActor* Maker; BYTE Type; FLOAT Level; UBOOL bHeard; };
		// The limit itself still counts as under it: level 5 is heard and 6 is not. In the third
		// row the player's level stays at 6, but the maker is Self, so it does not matter. In the
		// last row the level is 0 and the noise is silent all the same.
		const FCase Cases[] = {
			{"under his limit", Player, 10, 5.f, 1},
			{"over his limit", Player, 10, 6.f, 0},
			{"another maker is not judged", Self, 10, 6.f, 1},
			// Type 118 judges the actor making the noise: a plain actor has no controller.
			{"type 118 judges the one who makes it", Self, 118, 0.f, 0},
		};
		for (const FCase& C : Cases)
		{
			PlayerController->NoiseLevel = C.Level;
			Ear->Heard.clear();
			MakeNoise(Self, 10.f, C.Type, C.Maker);
			EXPECT_EQ(Ear->Heard.size(), C.bHeard ? 1u : 0u) << C.What;
		}
		Ear->Heard.clear();
		// With no maker given, the pawn that the native runs on counts as the maker, and its own
		// controller must not be told.
		MakeNoise(Ear->Pawn, 10.f, 10, nullptr);
		EXPECT_TRUE(Ear->Heard.empty()) << "the maker never hears himself";
	}
}
