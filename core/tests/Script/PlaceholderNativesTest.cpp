// Placeholder natives: the table's fixed indices reach a handler that names
// the missing native and steps past its parameters; real natives stay.
#include "core/Object/NativeTables.h"
#include "ScriptTestSupport.h"
#include "core/Package/StaticClassRegistry.h"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace scripttest;

namespace
{
	// Checks that natives missing from the build are answered by placeholder handlers that report
	// the call and leave the script able to go on. The fixture saves the global native table
	// before a test and copies it back afterwards, so a test may bind into it freely. Tests that
	// go by index bind the placeholders first, then either inspect the table or run assembled code
	// and compare the messages with the numbers the test token recorded. RealTestNative stands for
	// a native that must win over a placeholder, and the tests look for its address in the table.
	void RealTestNative(UObject*, FScriptFrame& Stack, void* Result)
	{
		Stack.FinishParms();
		if (Result) *static_cast<INT*>(Result) = 77;
	}

	class PlaceholderNatives : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// This comes before the copy below, so whatever it puts in the native table belongs to
			// the saved state and survives TearDown.
			RegisterTestTokens();
			Recorded().clear();
			std::memcpy(Saved, GNativeFunctions, sizeof(Saved));
		}
		// Runs even when an ASSERT has ended the test early, so bindings such as the one at 3001
		// do not reach the next test.
		void TearDown() override { std::memcpy(GNativeFunctions, Saved, sizeof(Saved)); }
		FNativeHandler Saved[NATIVE_FUNCTION_COUNT];
		FMessageRecorder Messages;
	};
}

TEST_F(PlaceholderNatives, FixedIndicesBindToTheirRowAndRealNativesStay)
{
	// A real handler already at one of the table's indices, and the core's own.
	appRegisterNative(3001, &RealTestNative);
	// Read before the placeholders are bound, to be compared afterwards. Slot 112 must already
	// hold a native of the core, or finding it unchanged would prove nothing.
	const FNativeHandler CoreConcat = GNativeFunctions[112];
	const FNativeHandler CoreIntConst = GNativeFunctions[EX_IntConst];
	ASSERT_NE(CoreConcat, &execBadToken);

	// Rows with a negative index are found by name and take no slot, so they are not counted. One
	// fixed slot, 3001, is already taken, hence Fixed - 1 below.
	INT Fixed = 0;
	for (INT Row = 0; Row < appNativeRegistrationCount(); ++Row)
		if (appNativeRegistrationAt(Row)->Index >= 0) ++Fixed;
	EXPECT_EQ(appRegisterNativePlaceholders(), Fixed - 1);
	EXPECT_EQ(appRegisterNativePlaceholders(), 0) << "a second pass binds nothing";

	for (INT Row = 0; Row < appNativeRegistrationCount(); ++Row)
	{
		const INT Index = appNativeRegistrationAt(Row)->Index;
		if (Index < 0 || Index == 3001) continue;
		// Each row has a handler of its own, which the reverse lookup turns back into the row. Two
		// rows with the same index would therefore fail here, as one slot cannot hold both
		// handlers.
		EXPECT_EQ(GNativeFunctions[Index], appNativePlaceholderHandler(Row)) << Index;
		EXPECT_EQ(appNativePlaceholderRow(GNativeFunctions[Index]), Row);
	}
	EXPECT_EQ(GNativeFunctions[3001], &RealTestNative);
	EXPECT_EQ(GNativeFunctions[112], CoreConcat);
	EXPECT_EQ(GNativeFunctions[EX_IntConst], CoreIntConst);
	// Slots outside the table keep the bad-token handler.
	for (INT Index : {90, 95, 1099, 3973, 4095})
		EXPECT_EQ(GNativeFunctions[Index], &execBadToken) << Index;
	EXPECT_EQ(appNativePlaceholderRow(&execBadToken), -1);
}

TEST_F(PlaceholderNatives, CallsReportTheMissingNativeAndKeepTheScriptInStep)
{
	appRegisterNativePlaceholders();
	struct FCase
	{
		const char* Label;
		// A plain function pointer, so these lambdas cannot capture anything.
		void (*Emit)(FScriptAssembler&);
		std::vector<std::string> Expected;
	} Cases[] = {
		{"named, one string parameter", [](FScriptAssembler& A) { A.Native(233).StringConst("boom").EndParms(); },
			{"Missing native function AActor::execError (native 233)"}},
		{"named, no parameters, extended form", [](FScriptAssembler& A) { A.Native(256).EndParms(); },
			{"Missing native function AActor::execSleep (native 256)"}},
		{"index only with one class", [](FScriptAssembler& A) { A.Native(1100).IntConst(5).FloatConst(2.5f).EndParms(); },
			{"Missing native function 1100 of AActor"}},
		{"index only with its group", [](FScriptAssembler& A) { A.Native(2000).VectorConst(1, 2, 3).EndParms(); },
			{"Missing native function 2000 of UGlobalInteractionManager, UEInteractionManager, AEInteractObject, AEGameplayColl"}},
		{"a placeholder inside a placeholder's parameters",
			[](FScriptAssembler& A) { A.Native(259).Native(3970).ByteConst(2).EndParms().StringConst("x").EndParms(); },
			{"Missing native function AActor::execPlayAnim (native 259)", "Missing native function AActor::execSetPhysics (native 3970)"}},
	};
	for (const FCase& C : Cases)
	{
		Messages.Lines.clear();
		Recorded().clear();
		FScriptAssembler A;
		// The records of 1 and 2 enclose the missing call. A handler that stopped short would
		// leave parameter bytes to run as tokens, and one that went too far would swallow the
		// record of 2.
		A.Token(static_cast<EScriptToken>(EX_TestRecord)).IntConst(1).EndParms();
		C.Emit(A);
		A.Token(static_cast<EScriptToken>(EX_TestRecord)).IntConst(2).EndParms();
		A.Token(EX_Return).Token(EX_Nothing);
		EXPECT_FALSE(RunBody(A, nullptr, nullptr)) << C.Label;
		// The order counts in the nested case: 259 is reported before 3970, because a handler
		// writes its message before it steps through its parameters, and the inner native runs
		// during that stepping.
		EXPECT_EQ(Messages.Lines, C.Expected) << C.Label;
		EXPECT_EQ(Recorded(), std::vector<INT>({1, 2})) << C.Label;
	}
}

TEST_F(PlaceholderNatives, NameOnlyNativesAreFoundByTheirExactSymbol)
{
	// The test binds nothing by index first, so the lookup by name does not depend on that pass.
	// The near misses below differ in case, by one letter too many, and by a missing tail.
	FNativeHandler* Found = appFindPlaceholderNativeSymbol(TEXT("intAActorexecConsoleCommand"));
	ASSERT_NE(Found, nullptr);
	EXPECT_GE(appNativePlaceholderRow(*Found), 0);
	EXPECT_EQ(appFindPlaceholderNativeSymbol(TEXT("intAActorexecconsolecommand")), nullptr);
	EXPECT_EQ(appFindPlaceholderNativeSymbol(TEXT("intAActorexecConsoleCommandX")), nullptr);
	EXPECT_EQ(appFindPlaceholderNativeSymbol(TEXT("intAActorexecConsole")), nullptr);
	// Natives with a fixed index are reached by index, not by name.
	EXPECT_EQ(appFindPlaceholderNativeSymbol(TEXT("intAActorexecError")), nullptr);
	EXPECT_NE(appFindPlaceholderNativeSymbol(TEXT("intUGHTarskInteractionSPGameexecStaticInit")), nullptr);

	// Called the way a bound native function is: on the caller's frame.
	FScriptAssembler A;
	A.StringConst("say hi").EndParms().Token(static_cast<EScriptToken>(EX_TestRecord)).IntConst(9).EndParms();
	// The code starts at the first parameter, with no native token before it, since the handler is
	// called directly.
	FScriptFrame Frame(nullptr, nullptr, A.Data(), A.Size(), 0, nullptr);
	(*Found)(nullptr, Frame, nullptr);
	EXPECT_EQ(Messages.Lines, std::vector<std::string>({"Missing native function AActor::execConsoleCommand"}));
	// One step runs the token after the parameter list. It records 9 only if the handler consumed
	// the end token as well.
	Frame.Step(nullptr, nullptr);
	EXPECT_FALSE(Frame.Halted);
	EXPECT_EQ(Recorded(), std::vector<INT>({9}));
}

TEST_F(PlaceholderNatives, RunawayParametersHaltInsteadOfReadingPastTheCode)
{
	appRegisterNativePlaceholders();
	FScriptAssembler A;
	A.Native(233);
	const INT FirstParm = A.Size();
	// 70 well-formed constants with a proper end after them, so it is the limit of 64 that halts
	// the run and not a damaged operand. Native 233 takes one byte, so FirstParm is 1 and the
	// refused parameter starts at 1 + 64 * 5 = 321.
	for (INT i = 0; i < 70; ++i) A.IntConst(i);
	A.EndParms().Token(EX_Return).Token(EX_Nothing);
	EXPECT_TRUE(RunBody(A, nullptr, nullptr));
	ASSERT_FALSE(Messages.Lines.empty());
	EXPECT_EQ(Messages.Lines.front(), "Missing native function AActor::execError (native 233)");
	// The 65th parameter is refused before it is read (five bytes per int constant).
	EXPECT_TRUE(Messages.Has("Too many parameters at offset " + std::to_string(FirstParm + 64 * 5))) << Messages.Lines.back();
}

namespace
{
	// The number the by-class text gives Owner, or -1 when it names no such owner.
	INT CountOf(const FString& ByClass, const std::string& Owner)
	{
		const std::string Text = coretest::Narrow(*ByClass);
		for (size_t At = 0; At < Text.size();)
		{
			const size_t End = Text.find(", ", At);
			const std::string Entry = Text.substr(At, End == std::string::npos ? std::string::npos : End - At);
			// The space is part of the match, so an owner is not taken for a longer name that
			// begins the same way. In "AActor 12, UObject 3" the search for UObject passes the
			// entry ending at 9, goes on at 11 and returns 3.
			if (Entry.compare(0, Owner.size() + 1, Owner + " ") == 0) return std::atoi(Entry.c_str() + Owner.size() + 1);
			if (End == std::string::npos) break;
			At = End + 2;
		}
		return -1;
	}
}

// A module's native registered after the placeholders takes its slot back:
// the count of those still standing, in all and by class, goes down by one.
TEST_F(PlaceholderNatives, TheStandingCountLeavesOutNativesRegisteredAfterThePlaceholders)
{
	appRegisterNativePlaceholders();
	FString Before;
	const INT Standing = appCountNativePlaceholders(&Before);
	ASSERT_GT(Standing, 0);
	EXPECT_EQ(appCountNativePlaceholders(), Standing);
	const FNativeRegistrationRow* Taken = nullptr;
	// Takes the first row that has a slot, names a class and still has its own placeholder
	// standing there, so that replacing it must change both counts.
	for (INT Row = 0; Row < appNativeRegistrationCount() && !Taken; ++Row)
		if (const FNativeRegistrationRow* R = appNativeRegistrationAt(Row); R->Index >= 0 && R->ClassName && GNativeFunctions[R->Index] == appNativePlaceholderHandler(Row))
			Taken = R;
	ASSERT_NE(Taken, nullptr);
	const INT OwnerBefore = CountOf(Before, Taken->ClassName);
	ASSERT_GT(OwnerBefore, 0) << coretest::Narrow(*Before);

	appRegisterNative(Taken->Index, &RealTestNative);
	FString After;
	EXPECT_EQ(appCountNativePlaceholders(&After), Standing - 1);
	// An owner whose last placeholder is gone drops out of the text instead of being listed with
	// 0: 12 becomes 11, but 1 becomes -1.
	EXPECT_EQ(CountOf(After, Taken->ClassName), OwnerBefore > 1 ? OwnerBefore - 1 : -1) << coretest::Narrow(*After);
}
