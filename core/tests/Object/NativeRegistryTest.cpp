/*
 * Checks the two global handler tables, GNativeFunctions and GCastFunctions, and the look-up of
 * core handlers by symbol text. The tests write to the live tables, so a test that stores a
 * handler puts execBadToken back at its end, and a test that expects no change compares byte
 * copies of both tables taken beforehand. One test also runs assembled script code, to show that
 * an index too large for one byte reaches its slot and that an unknown one stops the function. The
 * symbol tests tie names to handlers by comparing the pointer found with the one in the table.
 */
#include "ScriptTestSupport.h"

using namespace scripttest;

namespace
{
	// The two handlers store different numbers, so the result of a run tells which of them was
	// called.
	void FirstHandler(UObject*, FScriptFrame&, void* Result) { *static_cast<INT*>(Result) = 1; }
	void SecondHandler(UObject*, FScriptFrame&, void* Result) { *static_cast<INT*>(Result) = 2; }
}

// This reads the live tables, so it holds only while no other test leaves a handler behind in one
// of these slots.
TEST(NativeRegistry, UnregisteredSlotsHoldTheBadTokenHandler)
{
	// Indices that no registration of the core uses, in each range (67-69 hold test tokens).
	for (INT Index : {3, 21, 43, 53, 58, 63, 90, 95, 256, 2000, 4095})
		EXPECT_EQ(GNativeFunctions[Index], &execBadToken) << Index;
	// Slots 0 and 255 are the two ends of the cast table; 256 is refused further down.
	EXPECT_EQ(GCastFunctions[0], &execBadToken);
	EXPECT_EQ(GCastFunctions[255], &execBadToken);
}

TEST(NativeRegistry, LaterRegistrationReplacesEarlierAndMinusOneChangesNothing)
{
	const INT Index = 3000;
	appRegisterNative(Index, &FirstHandler);
	appRegisterNative(Index, &SecondHandler);
	EXPECT_EQ(GNativeFunctions[Index], &SecondHandler);

	FNativeHandler Natives[NATIVE_FUNCTION_COUNT];
	FNativeHandler Casts[CAST_FUNCTION_COUNT];
	std::memcpy(Natives, GNativeFunctions, sizeof(Natives));
	std::memcpy(Casts, GCastFunctions, sizeof(Casts));
	// The result is 0 here and for a refused index alike, so the return value alone proves little.
	// The comparison of the whole tables shows that nothing was stored.
	EXPECT_EQ(appRegisterNative(-1, &FirstHandler), 0);
	EXPECT_EQ(appRegisterCast(-1, &FirstHandler), 0);
	EXPECT_EQ(std::memcmp(Natives, GNativeFunctions, sizeof(Natives)), 0);
	EXPECT_EQ(std::memcmp(Casts, GCastFunctions, sizeof(Casts)), 0);
	appRegisterNative(Index, &execBadToken);
}

TEST(NativeRegistry, IndicesOutsideTheTablesAreRefused)
{
	struct FCase
	{
		bool Cast;
		INT Index;
	};
	// 4096 and 256 are the first indices past the native and the cast table. 4095 is a valid
	// native slot but far outside the casts, so it shows that each table is checked against its
	// own size.
	const FCase Cases[] = {{false, -2}, {false, 4096}, {false, 1 << 20}, {true, -2}, {true, 256}, {true, 4095}};
	FNativeHandler Natives[NATIVE_FUNCTION_COUNT];
	FNativeHandler Casts[CAST_FUNCTION_COUNT];
	std::memcpy(Natives, GNativeFunctions, sizeof(Natives));
	std::memcpy(Casts, GCastFunctions, sizeof(Casts));
	for (const FCase& C : Cases)
	{
		// The counter runs on for the whole process, so it is read anew before each call and just
		// the difference of one is checked.
		const INT Before = appRefusedNativeRegistrations();
		EXPECT_EQ(C.Cast ? appRegisterCast(C.Index, &FirstHandler) : appRegisterNative(C.Index, &FirstHandler), 0);
		EXPECT_EQ(appRefusedNativeRegistrations(), Before + 1) << C.Index;
	}
	EXPECT_EQ(std::memcmp(Natives, GNativeFunctions, sizeof(Natives)), 0);
	EXPECT_EQ(std::memcmp(Casts, GCastFunctions, sizeof(Casts)), 0);
}

TEST(NativeRegistry, ExtendedFormReachesHighIndicesAndUnknownOnesEndTheFunction)
{
	// The test tokens must be registered before EX_TestRecord is run below, and the record is
	// shared between tests, so it is emptied first.
	RegisterTestTokens();
	Recorded().clear();
	appRegisterNative(1000, &SecondHandler);
	FScriptAssembler A;
	A.Native(1000); // 0x63 0xE8
	// 1000 is 0x3E8. The first byte, 0x63, carries the high part 3 and the second byte is the low
	// part, E8.
	EXPECT_EQ(A.Bytes[0], 0x63);
	EXPECT_EQ(Eval<INT>(A), 2);
	// Besides cleaning up, this makes 1000 an unknown index for the second half of the test.
	appRegisterNative(1000, &execBadToken);

	FMessageRecorder Messages;
	FScriptAssembler B;
	// Had the code run on past the fault, the test token would have recorded the 5.
	B.Native(1000).Token(static_cast<EScriptToken>(EX_TestRecord)).IntConst(5).EndParms();
	B.Token(EX_Return).Token(EX_Nothing);
	EXPECT_TRUE(RunBody(B, nullptr, nullptr));
	// The message names the last byte read, E8, and not the full index 1000.
	EXPECT_TRUE(Messages.Has("Unknown code token E8"));
	EXPECT_TRUE(Recorded().empty()); // the statement after the fault did not run
}

TEST(NativeSymbols, LookupIsExactAndTheSecondTableHoldsOnlyTheCommandlet)
{
	// The look-up returns the address of an entry that holds a handler, so there are two things to
	// check: that the symbol was found and that its entry is filled.
	FNativeHandler* Found = appFindCoreNativeSymbol(TEXT("intUObjectexecIntConst"));
	ASSERT_NE(Found, nullptr);
	EXPECT_NE(*Found, nullptr);
	FNativeHandler* Add = appFindCoreNativeSymbol(TEXT("intUObjectexecAdd_IntInt"));
	ASSERT_NE(Add, nullptr);
	// Slot 146 holds the handler of the same operator, so the symbol and the index must lead to
	// one function.
	EXPECT_EQ(*Add, GNativeFunctions[146]);
	// The misses are a difference in case, a name one letter short, and a symbol that belongs to
	// the other table.
	EXPECT_EQ(appFindCoreNativeSymbol(TEXT("intuobjectexecAdd_IntInt")), nullptr);
	EXPECT_EQ(appFindCoreNativeSymbol(TEXT("intUObjectexecAdd_IntIn")), nullptr);
	EXPECT_EQ(appFindCoreNativeSymbol(TEXT("intUCommandletexecMain")), nullptr);
	ASSERT_NE(appFindCoreCommandletSymbol(TEXT("intUCommandletexecMain")), nullptr);
	EXPECT_EQ(appFindCoreCommandletSymbol(TEXT("intUObjectexecAdd_IntInt")), nullptr);
	EXPECT_EQ(appFindCoreCommandletSymbol(TEXT("intUCommandletexecmain")), nullptr);
}

TEST(NativeSymbols, TheVariableCallStateAndExtendedTokensAreFoundByName)
{
	// Each symbol is paired with the token whose slot must hold the same handler, so a name bound
	// to the wrong function fails even though it is found.
	const struct { const TCHAR* Symbol; INT Token; } ByToken[] = {
		{TEXT("intUObjectexecLocalVariable"), EX_LocalVariable}, {TEXT("intUObjectexecInstanceVariable"), EX_InstanceVariable},
		{TEXT("intUObjectexecDefaultVariable"), EX_DefaultVariable}, {TEXT("intUObjectexecArrayElement"), EX_ArrayElement},
		{TEXT("intUObjectexecDynArrayElement"), EX_DynArrayElement}, {TEXT("intUObjectexecBoolVariable"), EX_BoolVariable},
		{TEXT("intUObjectexecLet"), EX_Let}, {TEXT("intUObjectexecLetBool"), EX_LetBool},
		{TEXT("intUObjectexecStructMember"), EX_StructMember}, {TEXT("intUObjectexecStructCmpEq"), EX_StructCmpEq},
		{TEXT("intUObjectexecStructCmpNe"), EX_StructCmpNe}, {TEXT("intUObjectexecVirtualFunction"), EX_VirtualFunction},
		{TEXT("intUObjectexecFinalFunction"), EX_FinalFunction}, {TEXT("intUObjectexecGlobalFunction"), EX_GlobalFunction},
		{TEXT("intUObjectexecNativeParm"), EX_NativeParm}, {TEXT("intUObjectexecDynArrayLength"), EX_DynArrayLength},
		{TEXT("intUObjectexecDynArrayInsert"), EX_DynArrayInsert}, {TEXT("intUObjectexecDynArrayRemove"), EX_DynArrayRemove},
	};
	for (const auto& E : ByToken)
	{
		FNativeHandler* Found = appFindCoreNativeSymbol(E.Symbol);
		ASSERT_NE(Found, nullptr) << coretest::Narrow(E.Symbol);
		EXPECT_EQ(*Found, GNativeFunctions[E.Token]) << coretest::Narrow(E.Symbol);
	}
	// These symbols are checked just for having a handler, with no slot to compare against.
	for (const TCHAR* Symbol : {TEXT("intUObjectexecGotoState"), TEXT("intUObjectexecGotoLabel"), TEXT("intUObjectexecIsInState"),
			 TEXT("intUObjectexecGetStateName"), TEXT("intUObjectexecEnable"), TEXT("intUObjectexecDisable"),
			 TEXT("intUObjectexecHighNative1"), TEXT("intUObjectexecHighNative15")})
	{
		FNativeHandler* Found = appFindCoreNativeSymbol(Symbol);
		// The assertion has to end the test on a miss, because the next line reads through the
		// pointer.
		ASSERT_NE(Found, nullptr) << coretest::Narrow(Symbol);
		EXPECT_NE(*Found, nullptr);
	}
}
