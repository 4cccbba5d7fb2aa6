// The bytecode writer: the forms it writes are the forms the interpreter reads,
// and an operand it cannot encode fails the whole assembly instead of writing
// something that decodes differently.
#include "ScriptTestSupport.h"
#include "core/Script/ScriptAssembler.h"

#include <functional>
#include <vector>

using namespace scripttest;

namespace
{
	// Assembles short pieces of bytecode and checks the exact bytes, one run through the
	// interpreter, and the state after an operand that cannot be encoded. Written returns the
	// bytes of one successful assembly for the comparison with literal ones. A failure is sticky:
	// the assembler keeps its first reason, ignores later writes, and Finish then leaves the
	// target script alone. After a success Finish appends to what the script already holds.
	std::vector<BYTE> Written(const std::function<void(FScriptAssembler&)>& Write)
	{
		FScriptAssembler A;
		Write(A);
		EXPECT_FALSE(A.HasError()) << coretest::Narrow(*A.GetError());
		return A.Bytes;
	}
}

TEST(ScriptAssembler, WritesEachOperandInTheFormTheMachineReads)
{
	struct FCase
	{
		const char* What;
		std::function<void(FScriptAssembler&)> Write;
		std::vector<BYTE> Expected;
	};
	// Native indices from 0x70 to 0xFF are their own token. Others take two bytes, 0x60 plus the
	// index divided by 256 and then the low byte: 0x63 gives 60 63, and 256 gives 61 00. The
	// 16-bit text ends in a two-byte zero.
	const FCase Cases[] = {
		{"first one-byte native", [](FScriptAssembler& A) { A.Native(EX_FirstNative); }, {0x70}},
		{"last one-byte native", [](FScriptAssembler& A) { A.Native(255); }, {0xFF}},
		{"below the one-byte natives", [](FScriptAssembler& A) { A.Native(0x63); }, {0x60, 0x63}},
		{"first extended group", [](FScriptAssembler& A) { A.Native(256); }, {0x61, 0x00}},
		{"highest extended index", [](FScriptAssembler& A) { A.Native(FScriptAssembler::MaxNativeIndex); }, {0x6F, 0xFF}},
		{"negative word keeps its pattern", [](FScriptAssembler& A) { A.Word(-1); }, {0xFF, 0xFF}},
		{"word little-endian", [](FScriptAssembler& A) { A.Word(0x1234); }, {0x34, 0x12}},
		{"int constant", [](FScriptAssembler& A) { A.IntConst(-2); }, {EX_IntConst, 0xFE, 0xFF, 0xFF, 0xFF}},
		{"8-bit text", [](FScriptAssembler& A) { A.StringConst("ab"); }, {EX_StringConst, 'a', 'b', 0}},
		{"16-bit text", [](FScriptAssembler& A) { A.Text16(u"\u00e9"); }, {0xE9, 0x00, 0x00, 0x00}},
		{"patched slot", [](FScriptAssembler& A) { const INT S = A.Token(EX_Jump).WordSlot(); A.Patch(S, 0xBEEF); }, {EX_Jump, 0xEF, 0xBE}},
	};
	for (const FCase& C : Cases) EXPECT_EQ(Written(C.Write), C.Expected) << C.What;
}

TEST(ScriptAssembler, APatchedForwardJumpSkipsTheCodeItJumpsOver)
{
	RegisterTestTokens();
	Recorded().clear();
	FScriptAssembler A;
	// The target is not known yet, so the slot's position is kept and filled in later. The jump
	// takes bytes 0 to 2 and the skipped record bytes 3 to 8, so the patch writes 9.
	const INT Over = A.Token(EX_Jump).WordSlot();
	A.Token(Record).IntConst(1);
	A.Patch(Over, A.Here());
	A.Token(Record).IntConst(2);
	A.Token(EX_Return).Token(EX_Nothing);
	ASSERT_FALSE(A.HasError());
	// The recorder's parameter list has no end token, so the run counts as halted after 2 has been
	// recorded.
	EXPECT_TRUE(RunBody(A, nullptr, nullptr));
	EXPECT_EQ(Recorded(), std::vector<INT>({2}));
}

TEST(ScriptAssembler, AnOperandWithNoFormFailsTheAssemblyAndWritesNothingMore)
{
	struct FCase
	{
		const char* What;
		std::function<void(FScriptAssembler&)> Bad;
	};
	// A word may be given signed or unsigned, from -32768 to 65535, while a patched value is a
	// code offset and may not be negative: -1 is good for Word but not for Patch.
	const FCase Cases[] = {
		{"byte above 255", [](FScriptAssembler& A) { A.Byte(256); }},
		{"negative byte", [](FScriptAssembler& A) { A.ByteConst(-1); }},
		{"word above 65535", [](FScriptAssembler& A) { A.Word(0x10000); }},
		{"word below -32768", [](FScriptAssembler& A) { A.Word(-0x8001); }},
		{"negative native", [](FScriptAssembler& A) { A.Native(-1); }},
		{"native past the extended groups", [](FScriptAssembler& A) { A.Native(FScriptAssembler::MaxNativeIndex + 1); }},
		{"no text", [](FScriptAssembler& A) { A.StringConst(nullptr); }},
		{"no marker text", [](FScriptAssembler& A) { A.DebugMarker(SCRIPT_DEBUG_MARKER_VERSION, 1, 1, nullptr); }},
		{"terminator inside 16-bit text", [](FScriptAssembler& A) { A.Text16(std::u16string(u"a\0b", 3)); }},
		{"patch past the end", [](FScriptAssembler& A) { A.Patch(A.Here() - 1, 0); }},
		{"patch before the start", [](FScriptAssembler& A) { A.Patch(-1, 0); }},
		{"offset beyond a word", [](FScriptAssembler& A) { A.Patch(A.WordSlot(), 0x10000); }},
		{"negative offset", [](FScriptAssembler& A) { A.Patch(A.WordSlot(), -1); }},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.What);
		FScriptAssembler A;
		// Three good bytes come first, so the failure has something to preserve. A patch at Here()
		// - 1 is at byte 2 and would need byte 3, which does not exist.
		A.Token(EX_Nothing).Word(7);
		// Where the bad operand started: what its token and checks wrote stays, nothing after.
		C.Bad(A);
		ASSERT_TRUE(A.HasError());
		EXPECT_FALSE(A.GetError().IsEmpty());
		const std::vector<BYTE> AtFailure = A.Bytes;
		A.IntConst(5).Native(200).Text8("x");
		EXPECT_EQ(A.Bytes, AtFailure) << "writes after the failure are ignored";
		const FString First = A.GetError();
		A.Byte(999);
		EXPECT_EQ(A.GetError(), First) << "the first reason is kept";

		TArray<BYTE> Script;
		// A byte already in the script shows whether a refused Finish cleared it or added to it.
		Script.AddItem(0x42);
		FString Why;
		EXPECT_FALSE(A.Finish(Script, Why));
		EXPECT_EQ(Why, First);
		ASSERT_EQ(Script.Num(), 1) << "a failed assembly leaves the script as it was";
		EXPECT_EQ(Script(0), 0x42);
	}
}

TEST(ScriptAssembler, FinishAppendsTheWholeCode)
{
	FScriptAssembler A;
	A.Token(EX_Return).IntConst(3);
	TArray<BYTE> Script;
	Script.AddItem(EX_Nothing);
	FString Why;
	ASSERT_TRUE(A.Finish(Script, Why)) << coretest::Narrow(*Why);
	// One byte was there before, and the return token and int constant add 1 + 5, so the script
	// holds 7 and the new code starts at index 1.
	ASSERT_EQ(Script.Num(), 1 + A.Size());
	for (INT i = 0; i < A.Size(); ++i) EXPECT_EQ(Script(i + 1), A.Bytes[static_cast<size_t>(i)]) << i;
}
