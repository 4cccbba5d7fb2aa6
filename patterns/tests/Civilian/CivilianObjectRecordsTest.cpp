// What a civilian reads of the objects it uses, asked from bytecode: where it
// stands at an interactive object and which way it faces there, a two-sided
// object being used from the nearer side, and the walk through a list actor.
#include "CivilianFixture.h"

#include "ScriptTestSupport.h"
#include "engine/Level/ActorRecords.h"

using namespace patterntest;

// An object as the gameplay objects make them: an interaction record, or a list of pairs.
class ACivilianTestObject : public AActor
{
	DECLARE_CLASS(ACivilianTestObject, AActor, 0, PatternTest)

public:
	FInteractionRecord Record;
	TArray<FListPair> Pairs;
	// Both switches start off, so a fresh object answers null to both lookups until a test turns
	// one on.
	UBOOL bInteractive = 0;
	UBOOL bList = 0;
	// Hands out the member itself, so the side a native writes to bOtherSide can be read back from
	// Record.
	FInteractionRecord* GetInteractionRecord() override { return bInteractive ? &Record : nullptr; }
	const TArray<FListPair>* GetListPairs() const override { return bList ? &Pairs : nullptr; }
};
IMPLEMENT_CLASS(ACivilianTestObject)

namespace
{
	class CivilianObjectRecordsTest : public civtest::CivilianNativesTest
	{
	protected:
		void SetUp() override
		{
			CivilianNativesTest::SetUp();
			// The list walk emits scripttest::Local, so the test tokens must be registered before
			// its bytecode runs.
			scripttest::RegisterTestTokens();
			Obj = ::ConstructObject<ACivilianTestObject>(ACivilianTestObject::StaticClass(), GTransientPackage);
			Obj->Location = FVector(500, 0, 0);
			// 16384 is a quarter of a 65536 turn, so local +X points along world +Y and the local
			// point (100, 0, 0) lands at (500, 100, 0).
			Obj->Rotation = FRotator(0, 16384, 0);
			Obj->Record.LocalPoint = FVector(100, 0, 0);
			Obj->Record.LocalDirection = FVector(1, 0, 0);
		}
		FVector AskVector(INT Native, AActor* A)
		{
			FScriptAssembler Code;
			Code.Native(Native);
			Object(Code, A);
			// No case expects (-1, -1, -1), so a native that writes nothing fails even where the
			// zero vector is wanted.
			FVector Out(-1, -1, -1);
			Ask(Code, &Out);
			return Out;
		}
		static void ExpectNear(const FVector& Want, const FVector& Got, const char* Name)
		{
			EXPECT_NEAR(Want.X, Got.X, 0.05f) << Name;
			EXPECT_NEAR(Want.Y, Got.Y, 0.05f) << Name;
			EXPECT_NEAR(Want.Z, Got.Z, 0.05f) << Name;
		}
		ACivilianTestObject* Obj = nullptr;
	};

	// The mirrored place lies across the object's location: (500, 100, 0) becomes (500, -100, 0).
	// A pawn at y -300 is 400 from the first and 200 from the second, so it takes the second. The
	// facing is a point 100 from the pawn along the record's direction, reversed on the mirrored
	// side: -300 - 100 = -400.
	TEST_F(CivilianObjectRecordsTest, TheUsersPlaceIsTheRecordsPointInTheWorldOnTheNearerSideOfATwoSidedObject)
	{
		struct FCase
		{
			const char* Name;
			UBOOL bInteractive;
			UBOOL bTwoSided;
			FVector PawnAt;
			FVector Point;
			BYTE bOtherSide;
			FVector Facing;
		} const Cases[] = {
			{"one-sided, whatever side the pawn is on", 1, 0, FVector(500, -300, 0), FVector(500, 100, 0), 0, FVector(500, -200, 0)},
			{"two-sided, the pawn nearer the first", 1, 1, FVector(500, 300, 0), FVector(500, 100, 0), 0, FVector(500, 400, 0)},
			{"two-sided, the pawn nearer the mirrored", 1, 1, FVector(500, -300, 0), FVector(500, -100, 0), 1, FVector(500, -400, 0)},
			{"no record", 0, 0, FVector(0, 0, 0), FVector(0, 0, 0), 1, FVector(0, 0, 0)},
		};
		for (const FCase& C : Cases)
		{
			Obj->bInteractive = C.bInteractive;
			Obj->Record.bTwoSided = C.bTwoSided;
			// Starts as the opposite of the table's side, so a two-sided object must have it
			// written. The one-sided case starts at 1 and must keep that 1 while its point stays
			// unmirrored.
			Obj->Record.bOtherSide = 1 - C.bOtherSide;
			Npcs[0]->Pawn->Location = C.PawnAt;
			// The place is asked first, so the side it settles already stands in the record when
			// the facing is asked.
			ExpectNear(C.Point, AskVector(2288, Obj), C.Name);
			if (C.bInteractive) EXPECT_EQ(C.bTwoSided ? C.bOtherSide : 1 - C.bOtherSide, Obj->Record.bOtherSide) << C.Name;
			ExpectNear(C.Facing, AskVector(2289, Obj), C.Name);
		}
		ExpectNear(FVector(0, 0, 0), AskVector(2288, nullptr), "no object");
	}

	TEST_F(CivilianObjectRecordsTest, AListIsWalkedEntryByEntryAndEndsWithTwo)
	{
		Obj->bList = 1;
		Obj->Pairs.AddItem(FListPair{5, 1});
		Obj->Pairs.AddItem(FListPair{7, 0});
		Obj->Pairs.AddItem(FListPair{9, 3});
		auto Next = [&](AActor* List, INT& Entry, UBOOL& bFlag) {
			// The entry lives at byte 0 and the flag at byte 8, the two offsets the bytecode
			// names. The flag starts at 7, neither 0 nor 1, to show when the native leaves it
			// alone.
			alignas(16) BYTE Locals[16] = {};
			*reinterpret_cast<INT*>(Locals) = Entry;
			*reinterpret_cast<UBOOL*>(Locals + 8) = 7;
			FScriptAssembler Code;
			Code.Native(2322);
			Object(Code, List).Token(scripttest::Local).Byte(0).Token(scripttest::Local).Byte(8).EndParms();
			INT Answer = -7;
			FScriptFrame Frame(nullptr, Civilian, Code.Data(), Code.Size(), 0, Locals);
			Frame.Step(Civilian, &Answer);
			Entry = *reinterpret_cast<INT*>(Locals);
			bFlag = *reinterpret_cast<UBOOL*>(Locals + 8);
			return Answer;
		};
		struct FStep
		{
			INT Result;
			INT Entry;
			UBOOL bFlag;
		} const Walk[] = {{1, 5, 1}, {1, 7, 0}, {1, 9, 1}, {2, 0, 7}};
		INT Entry = 0;
		// Entry carries over between steps, since the walk finds its place by the entry passed in:
		// 0 gives 5, 5 gives 7, 7 gives 9, and 9 gives the answer 2 with entry 0. A pair's second
		// number comes back as 0 or 1, so 3 reads as 1.
		for (const FStep& S : Walk)
		{
			UBOOL bFlag = 7;
			EXPECT_EQ(S.Result, Next(Obj, Entry, bFlag)) << "after " << S.Entry;
			EXPECT_EQ(S.Entry, Entry);
			EXPECT_EQ(S.bFlag, bFlag) << S.Entry;
		}
		UBOOL bFlag = 0;
		Entry = 42;
		EXPECT_EQ(0, Next(Obj, Entry, bFlag)) << "an entry the list does not hold";
		EXPECT_EQ(0, Entry);
		// Asked from entry 0, an empty list answers 0, not the 2 of a finished walk.
		Obj->Pairs.Empty();
		EXPECT_EQ(0, Next(Obj, Entry, bFlag)) << "an empty list";
		EXPECT_EQ(0, Entry);
		Entry = 5;
		EXPECT_EQ(0, Next(nullptr, Entry, bFlag)) << "no list";
		Obj->bList = 0;
		EXPECT_EQ(0, Next(Obj, Entry, bFlag)) << "an actor that is no list";
	}
}
