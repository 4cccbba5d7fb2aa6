/*
 * Checks the scene token stream, its recovery search and the import report on bytes held in
 * memory. In the reading tests, literal text or the output of SceneFileWriter goes into a
 * SceneMemorySource, and a SceneTokenStream reads from that. Reads advance the stream, so the
 * order of the expectations inside a test matters, and a read after the tested one often proves
 * how much was consumed. Kit messages land in one shared list, which FMessageCatcher clears and
 * then fills for as long as it lives. The report tests need no stream.
 */
#include "SceneFileWriter.h"

#include "physics/Scene/SceneImportReport.h"
#include "physics/Scene/SceneTokenStream.h"
#include "platform/physicskit/KitDiagnostics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
	// Static storage, because the message handler below captures nothing and still has to reach
	// the list.
	std::vector<std::string>& Messages()
	{
		static std::vector<std::string> Lines;
		return Lines;
	}

	// Catches what the stream sends to the kit's message output.
	struct FMessageCatcher
	{
		// Clearing first lets a case count its messages from zero. There is one handler at a time,
		// so a second catcher would take over from the first, and its destructor would leave none
		// installed.
		FMessageCatcher()
		{
			Messages().clear();
			KitSetMessageOutput([](const char* Text) { Messages().push_back(Text); });
		}
		~FMessageCatcher() { KitSetMessageOutput(nullptr); }
	};

	// The braces still choose the iterator-pair constructor, since string iterators cannot turn
	// into bytes.
	std::vector<uint8_t> Bytes(const std::string& Text) { return {Text.begin(), Text.end()}; }

	// Gives the four raw bytes of V, lowest first, not hex digits. For 65 that is 0x41 followed by
	// three zero bytes, and push_back keeps those zeros in the string.
	std::string Hex(uint32_t V)
	{
		std::string S;
		for (int i = 0; i < 4; ++i) S.push_back(static_cast<char>(V >> (8 * i)));
		return S;
	}
}

TEST(SceneTokenStream, KeywordIdsAreTheElfHashOfSignExtendedBytes)
{
	struct FCase { std::string Word; uint32_t Id; };
	// In the last word 0xE9 is added as 0xFFFFFFE9. After the first byte the top four bits are
	// folded back and cleared, leaving 0x0FFFFF19; after "t" it is 0x0FFFF2F4 and at the end
	// 0x0FFF2FD9, which is 268382169. The escape \xe9 ends before the "t" because that is no hex
	// digit.
	const FCase Cases[] = {
		{"A", 65u},
		{"BEGIN_WORLD", 68083428u},
		{"END_GEOMETRY", 245566153u},
		{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 4729450u},
		// Unsigned bytes would give 61737.
		{"\xe9t\xe9", 268382169u},
	};
	for (const FCase& C : Cases) EXPECT_EQ(C.Id, SceneKeywordId(C.Word.c_str())) << C.Word;
}

TEST(SceneTokenStream, FirstByteChoosesTheEncoding)
{
	struct FCase { std::string File; bool bBinary; bool bError; };
	// A wrong first byte and an empty file behave alike: one message, and the stream goes on as
	// text.
	const FCase Cases[] = {
		{"A BEGIN_WORLD", false, false},
		{"B" + Hex(SceneKeywordId("BEGIN_WORLD")), true, false},
		{"C BEGIN_WORLD", false, true},
		{"", false, true},
	};
	for (const FCase& C : Cases)
	{
		// Installed before the stream is built, so that a message from its constructor is caught
		// too.
		FMessageCatcher Catch;
		SceneMemorySource Source(Bytes(C.File));
		SceneTokenStream Stream(Source);
		EXPECT_EQ(C.bBinary, Stream.IsBinary()) << C.File;
		EXPECT_EQ(SceneTokenStream::DefaultVersion, Stream.GetVersion());
		ASSERT_EQ(C.bError ? 1u : 0u, Messages().size()) << C.File;
		if (C.bError) EXPECT_EQ("Unknown stream/file type (neither Ascii nor Bin?)", Messages()[0]);
	}
}

TEST(SceneTokenStream, ExpectTakesPlainAndMarkedKeywordsInBothEncodings)
{
	const SceneToken World = SceneToken::Keyword("BEGIN_WORLD");
	for (bool bBinary : {false, true})
		for (bool bMarked : {false, true})
		{
			FMessageCatcher Catch;
			SceneFileWriter W(bBinary);
			// Three keywords serve four Expect calls: a match, a refusal that uses up END_WORLD, a
			// match again, and one past the end.
			W.Key("BEGIN_WORLD", bMarked).Key("END_WORLD").Key("BEGIN_WORLD");
			SceneMemorySource Source(W.Get());
			SceneTokenStream Stream(Source);
			EXPECT_TRUE(Stream.Expect(World)) << bBinary << bMarked;
			EXPECT_TRUE(Messages().empty());
			EXPECT_FALSE(Stream.Expect(World)) << "another keyword is refused";
			ASSERT_EQ(1u, Messages().size());
			// A binary file holds ids instead of words, so its message cannot name the keywords as
			// the text one does.
			EXPECT_EQ(bBinary ? "UNEXPECTED TOKEN" : "UNEXPECTED TOKEN. Token \"BEGIN_WORLD\" was expected, but \"END_WORLD\" was found",
				Messages()[0]);
			EXPECT_TRUE(Stream.Expect(World)) << "the wrong keyword stayed consumed";
			EXPECT_FALSE(Stream.Expect(World)) << "past the end nothing matches";
			EXPECT_TRUE(Stream.AtEnd());
		}
}

TEST(SceneTokenStream, TextValuesAndWhatTheyConsume)
{
	enum EKind { Int, Float, Bool };
	// Next is the token left after the read, empty at the end of the file. It shows how much of
	// the input the read took.
	struct FCase { const char* Text; EKind Kind; double Value; const char* Next; };
	// Integers keep their low 32 bits: 99999999999 less 23 times 4294967296 is 1215752191, and
	// 18446744073709551617 is 2 to the 64th plus 1, so 1. A word that starts no number gives -1
	// and stays unread, while a lone sign gives 0 and is used up.
	const FCase Cases[] = {
		{"42 X", Int, 42, "X"},
		{"+12x", Int, 12, "x"},
		{"-7", Int, -7, ""},
		{"- X", Int, 0, "X"},
		{"abc", Int, -1, "abc"},
		{"99999999999", Int, 1215752191, ""},
		{"18446744073709551617", Int, 1, ""},
		{"1,5 X", Float, 1.0, "X"},
		{"-2.5e1 X", Float, -25.0, "X"},
		{".5", Float, 0.5, ""},
		{"+.25", Float, 0.25, ""},
		{"3.5.5", Float, 3.5, ""},
		{". X", Float, 0.0, "X"},
		{"word", Float, -1.0, "word"},
		{"1e-999", Float, 0.0, ""},
		{"TRUE X", Bool, 1, "X"},
		{"true", Bool, 0, ""},
		{"1", Bool, 0, ""},
		{"TRUEX", Bool, 0, ""},
	};
	for (const FCase& C : Cases)
	{
		SceneMemorySource Source(Bytes(std::string("A ") + C.Text));
		SceneTokenStream Stream(Source);
		// The kinds differ in what they leave behind. An integer stops at the first non-digit, so
		// "+12x" leaves "x". A float takes the rest of its word with it, so "1,5" gives 1 and
		// leaves nothing of ",5". A bool takes the whole word and is true for exactly TRUE.
		switch (C.Kind)
		{
		case Int: EXPECT_EQ(static_cast<int32_t>(C.Value), Stream.ReadInt()) << C.Text; break;
		case Float: EXPECT_FLOAT_EQ(static_cast<float>(C.Value), Stream.ReadFloat()) << C.Text; break;
		case Bool: EXPECT_EQ(C.Value != 0, Stream.ReadBool()) << C.Text; break;
		}
		EXPECT_EQ(C.Next, Stream.ReadToken().Text) << C.Text;
	}
}

TEST(SceneTokenStream, TextWordsAndNames)
{
	const std::string Long(150, 'K');
	SceneImportReport Report;
	SceneFileWriter W(false);
	W.Raw(" " + Long).Str("crate lid").Raw(" " + std::string(250, 'n'));
	SceneMemorySource Source(W.Get());
	SceneTokenStream Stream(Source);
	const SceneToken Token = Stream.ReadToken();
	// A word is cut to 99 characters and the other 51 are dropped, or the name read next would
	// start with them. The id is that of the cut word.
	EXPECT_EQ(std::string(99, 'K'), Token.Text);
	EXPECT_EQ(SceneKeywordId(std::string(99, 'K').c_str()), Token.Id);
	EXPECT_EQ("crate lid", Stream.ReadName(Report));
	EXPECT_TRUE(Report.GetLines().empty());
	EXPECT_EQ(std::string(SceneMaxName, 'n'), Stream.ReadName(Report)) << "a name field holds 199 characters";
	ASSERT_EQ(1u, Report.GetLines().size());
	// Just the start of the line is fixed; what follows it may change.
	EXPECT_EQ(0u, Report.GetLines()[0].find("Name cut to 199 characters"));
}

TEST(SceneTokenStream, BinaryValuesAndTheirEnd)
{
	SceneFileWriter W(true);
	W.Int(-5).Float(2.25f).Bool(true).Bool(false).Raw(" \t").Str("door hinge").Vec(1.f, 2.f, 3.f).Raw("\x01\x02");
	SceneMemorySource Source(W.Get());
	SceneTokenStream Stream(Source);
	EXPECT_EQ(-5, Stream.ReadInt());
	EXPECT_EQ(2.25f, Stream.ReadFloat());
	EXPECT_TRUE(Stream.ReadBool());
	EXPECT_FALSE(Stream.ReadBool());
	EXPECT_EQ("door hinge", Stream.ReadString()) << "whitespace before a binary string is skipped";
	const KitVector V = Stream.ReadVector();
	EXPECT_EQ(KitVector(1.f, 2.f, 3.f), V);
	// The two bytes are used up by the failed read, which is why the stream is at its end
	// afterwards. From there numbers read as -1, bools as false and strings as empty, without a
	// crash or a wait.
	EXPECT_EQ(-1, Stream.ReadInt()) << "two bytes are no integer";
	EXPECT_TRUE(Stream.AtEnd());
	EXPECT_EQ(-1.f, Stream.ReadFloat());
	EXPECT_FALSE(Stream.ReadBool());
	EXPECT_EQ("", Stream.ReadString());
}

TEST(SceneTokenStream, BinaryStringsStopAtTheirLimit)
{
	SceneFileWriter W(true);
	W.Raw(std::string(SceneMaxString + 10, 'q'));
	SceneMemorySource Source(W.Get());
	SceneTokenStream Stream(Source);
	// The limit ends the string but drops nothing: the 10 characters beyond it come back from the
	// next read, unlike the tail of an overlong text word.
	EXPECT_EQ(SceneMaxString, Stream.ReadString().size());
	EXPECT_EQ(std::string(10, 'q'), Stream.ReadString());
}

TEST(SceneTokenStream, RotationsFromAngleAndAxis)
{
	const float Pi = 3.14159265f;
	struct FCase { float Angle, X, Y, Z; KitQuaternion Q; };
	// The result is the axis times sin(angle / 2), with cos(angle / 2) as W. Pi about Z gives sin
	// 1 and cos 0, so (0, 0, 1, 0). An axis only 0.005 long counts as no turn; otherwise angle 1
	// would leave W near 0.88 instead of 1.
	const FCase Cases[] = {
		{0.000009f, 0.f, 0.f, 1.f, {0.f, 0.f, 0.f, 1.f}},
		{1.f, 0.f, 0.005f, 0.f, {0.f, 0.f, 0.f, 1.f}},
		{Pi, 0.f, 0.f, 1.f, {0.f, 0.f, 1.f, 0.f}},
		{-Pi, 1.f, 0.f, 0.f, {-1.f, 0.f, 0.f, 0.f}},
		// The axis is taken as written.
		{Pi, 0.f, 2.f, 0.f, {0.f, 2.f, 0.f, 0.f}},
		{Pi / 2.f, 0.f, 0.f, 1.f, {0.f, 0.f, std::sqrt(0.5f), std::sqrt(0.5f)}},
	};
	for (bool bBinary : {false, true})
		for (const FCase& C : Cases)
		{
			SceneFileWriter W(bBinary);
			W.Float(C.Angle).Vec(C.X, C.Y, C.Z);
			SceneMemorySource Source(W.Get());
			SceneTokenStream Stream(Source);
			const KitQuaternion Q = Stream.ReadRotation();
			EXPECT_NEAR(C.Q.X, Q.X, 1e-5f) << C.Angle;
			EXPECT_NEAR(C.Q.Y, Q.Y, 1e-5f) << C.Angle;
			EXPECT_NEAR(C.Q.Z, Q.Z, 1e-5f) << C.Angle;
			EXPECT_NEAR(C.Q.W, Q.W, 1e-5f) << C.Angle;
		}
}

TEST(SceneTokenStream, BinaryRecoverySearch)
{
	const uint32_t Id = SceneKeywordId("END_GEOMETRY");
	const std::string Plain = Hex(Id);
	// In binary a marked keyword is the marker id followed by the keyword's own id, eight bytes
	// together.
	const std::string Marked = Hex(SceneKeywordMarker) + Plain;
	struct FCase { std::string Before; bool bMarked; int32_t Jumped; };
	// Jumped is the number of bytes before the match, or -1 if there is none. For "ab" and a
	// marked keyword the plain search passes 2 + 4 = 6 bytes, the marked one 2.
	const FCase Cases[] = {
		{"\x01" + Plain, false, 1},
		{Plain, false, 0},
		// Two bytes matched, then a miss: all three count.
		{Plain.substr(0, 2) + "X" + Plain, false, 3},
		// The marker itself is passed over by the plain search.
		{"ab" + Marked, false, 6},
		{"ab" + Marked, true, 2},
		{"ab" + Plain, true, -1},
		{"no such bytes", false, -1},
		// A missed byte is never tried as the pattern's start: the second first byte is lost.
		{Plain.substr(0, 1) + Plain, false, -1},
	};
	for (const FCase& C : Cases)
	{
		SceneFileWriter W(true);
		// The 77 stands right behind the keyword, so it reads back correctly only if the search
		// stopped at the exact byte.
		W.Raw(C.Before).Int(77);
		SceneMemorySource Source(W.Get());
		SceneTokenStream Stream(Source);
		EXPECT_EQ(C.Jumped, Stream.SkipTo(SceneToken::Keyword("END_GEOMETRY", C.bMarked))) << C.Jumped;
		if (C.Jumped >= 0) EXPECT_EQ(77, Stream.ReadInt()) << "the keyword is consumed, no more";
	}
}

TEST(SceneTokenStream, RecoveryReportsWhatItJumpedOrLost)
{
	struct FCase { std::string Text; std::vector<std::string> Lines; size_t Errors; };
	// A found keyword adds its jump count to the report. A lost one adds a line that also goes to
	// the kit's messages, word for word.
	const FCase Cases[] = {
		{"A 1 2 three END_SUBSPACE next", {"   bad subspace", "   3 lines/bytes jumped"}, 0},
		{"A 1 2 three", {"   bad subspace", "   Couldn't recover from error: END_SUBSPACE was not found"}, 1},
	};
	for (const FCase& C : Cases)
	{
		FMessageCatcher Catch;
		SceneImportReport Report;
		Report.PushContext("SUBSPACE");
		SceneMemorySource Source(Bytes(C.Text));
		SceneTokenStream Stream(Source);
		EXPECT_EQ(C.Errors == 0, SceneRecover(Stream, Report, "bad subspace", "END_SUBSPACE", false));
		std::vector<std::string> Expected = {"SUBSPACE"};
		Expected.insert(Expected.end(), C.Lines.begin(), C.Lines.end());
		EXPECT_EQ(Expected, Report.GetLines());
		ASSERT_EQ(C.Errors, Messages().size());
		if (C.Errors) EXPECT_EQ("Couldn't recover from error: END_SUBSPACE was not found", Messages()[0]);
		if (C.Errors == 0) EXPECT_EQ("next", Stream.ReadToken().Text);
	}
}

TEST(SceneImportReport, LabelsAppearOnlyAboveLines)
{
	SceneImportReport Report;
	Report.PushContext("RIGIDBODY", "crate");
	Report.AddLine("mass is 0");
	Report.PushContext("PRIMITIVE", "lid");
	// PopContext tells whether the label was printed, which happens when a line is added inside
	// the context or inside one nested in it.
	EXPECT_FALSE(Report.PopContext()) << "a quiet context leaves no trace";
	Report.PushContext("PRIMITIVE", "base");
	Report.AddLine("no geometry");
	EXPECT_TRUE(Report.PopContext());
	EXPECT_TRUE(Report.PopContext());
	EXPECT_FALSE(Report.PopContext()) << "an empty stack";
	Report.AddLine("done");
	const std::vector<std::string> Expected = {
		"RIGIDBODY : crate", "   mass is 0", "   PRIMITIVE : base", "      no geometry", "done"};
	EXPECT_EQ(Expected, Report.GetLines());
}

TEST(SceneImportReport, LongNamesAndDeepNesting)
{
	SceneImportReport Report;
	// With its name this label would have 9 + 3 + 185 = 197 characters, and it loses the whole
	// name instead of being cut. The next one comes to 193 and keeps its name.
	Report.PushContext("RIGIDBODY", std::string(185, 'x').c_str());
	Report.PushContext("PRIMITIVE", std::string(181, 'y').c_str());
	Report.AddLine("one");
	EXPECT_EQ((std::vector<std::string>{"RIGIDBODY", "   PRIMITIVE : " + std::string(181, 'y'), "      one"}), Report.GetLines());

	SceneImportReport Deep;
	for (int i = 0; i < 14; ++i) Deep.PushContext("LEVEL", std::to_string(i).c_str());
	EXPECT_EQ(SceneImportReport::MaxDepth - 1, Deep.GetDepth()) << "labels past the tenth are not kept";
	// Ten labels are kept and four pushes were merely counted. Those four pops use up the count,
	// so callers can pair pushes and pops without knowing the limit.
	for (int i = 0; i < 4; ++i) EXPECT_FALSE(Deep.PopContext());
	EXPECT_EQ(SceneImportReport::MaxDepth - 1, Deep.GetDepth()) << "the extra pushes pair with the first pops";
	Deep.AddLine("bottom");
	// Ten labels and the line itself. The innermost label is number 9, indented by 9 times 3
	// spaces.
	ASSERT_EQ(11u, Deep.GetLines().size());
	EXPECT_EQ(std::string(27, ' ') + "LEVEL : 9", Deep.GetLines()[9]);
	for (int i = 0; i < 10; ++i) EXPECT_TRUE(Deep.PopContext());
	EXPECT_EQ(-1, Deep.GetDepth());
}

TEST(SceneTokenStream, TextRecoverySearchCountsTokens)
{
	struct FCase { const char* Text; int32_t Jumped; };
	const FCase Cases[] = {{"A END_ACTION", 0}, {"A a b c END_ACTION", 3}, {"A a END_ACTIONS b", -1}, {"A   ", -1}};
	for (const FCase& C : Cases)
	{
		SceneMemorySource Source(Bytes(C.Text));
		SceneTokenStream Stream(Source);
		// The marked form is asked for, yet plain words match: the mark makes no difference in
		// text. Whole words are compared, so END_ACTIONS is passed over.
		EXPECT_EQ(C.Jumped, Stream.SkipTo(SceneToken::Keyword("END_ACTION", true))) << C.Text;
	}
}
