// The edit fields' calculator: what a field reads as for a table of typed
// texts, the one message each bad text shows, and the limits on outside input.
#include "windows/ExpressionEval.h"

#include "platform/win32/Win32Layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	std::vector<std::u16string> GShown;

	// Takes the place of the real message box, so a bad expression does not stop the run to wait
	// for a user.
	plat::BoxAnswer Record(const char16_t*, const char16_t* Text, plat::BoxType)
	{
		GShown.push_back(Text);
		return plat::BoxAnswer::Ok;
	}

	class ExpressionEvalTest : public ::testing::Test
	{
	protected:
		// The hook is global while Evaluator is a member, so each test gets a fresh evaluator but
		// has to put the earlier hook back itself.
		void SetUp() override { GShown.clear(); Previous = plat::SetDialogHook(Record); }
		void TearDown() override { plat::SetDialogHook(Previous); }
		// Goes through the same entry as an edit field: a text with a leading "=" is evaluated,
		// any other comes back unchanged.
		std::u16string Read(const std::u16string& Text)
		{
			return std::u16string(*Evaluator.ReadFieldText(FString(Text.c_str())));
		}
		FExpressionEvaluator Evaluator;
		plat::DialogHook Previous = nullptr;
	};

	// Reads equals Typed for the bad expressions, because a failed evaluation must not destroy
	// what the user wrote.
	struct FCase
	{
		const char16_t* Typed;
		const char16_t* Reads;
		const char16_t* Message; // nullptr: none shown
	};

	TEST_F(ExpressionEvalTest, ATableOfTypedTextsReadsAsTheirValuesOrAsTypedWithOneMessage)
	{
		// Since "*" goes before "/", 8/2*2 is 8/(2*2) = 2, while 1-2-3 is (1-2)-3 = -4. Modulo
		// works on whole numbers: 7.9%3.2 becomes 7%3 = 1, and 7%0.5 becomes 7%0, which is why it
		// reports modulo zero. The sign follows the left side, so -7%3 is -1. Spaces are skipped,
		// but a tab counts as an unknown operator.
		const FCase Cases[] = {
			{ u"=1+2*3", u"7.000000", nullptr },
			{ u"=  1 +  2 * 3 ", u"7.000000", nullptr },
			{ u"=2*(1+2)", u"6.000000", nullptr },
			// What follows a closing bracket is evaluated too.
			{ u"=(1+2)*3", u"9.000000", nullptr },
			{ u"=((2))", u"2.000000", nullptr },
			{ u"=.5", u"0.500000", nullptr },
			{ u"=12.25", u"12.250000", nullptr },
			{ u"=@16", u"4.000000", nullptr },
			{ u"=-@4", u"-2.000000", nullptr },
			{ u"=+3", u"3.000000", nullptr },
			{ u"=-2*3", u"-6.000000", nullptr },
			// "*" binds tighter than "/" and "%"; one level groups to the left.
			{ u"=8/2*2", u"2.000000", nullptr },
			{ u"=8/4/2", u"1.000000", nullptr },
			{ u"=1-2-3", u"-4.000000", nullptr },
			{ u"=-7%3", u"-1.000000", nullptr },
			{ u"=7.9%3.2", u"1.000000", nullptr },
			// Bad expressions show their cause once and leave the text as typed.
			{ u"=7%0.5", u"=7%0.5", u"Modulo zero isn't allowed" },
			{ u"=1/0", u"=1/0", u"Division by zero isn't allowed" },
			{ u"=1+2/0", u"=1+2/0", u"Division by zero isn't allowed" },
			{ u"=(1+2", u"=(1+2", u"Mismatched brackets." },
			{ u"=)1+2(", u"=)1+2(", u"Mismatched brackets." },
			{ u"=3+", u"=3+", u"No value recognized" },
			{ u"=", u"=", u"No value recognized" },
			{ u"=   ", u"=   ", u"No value recognized" },
			{ u"=()", u"=()", u"No value recognized" },
			{ u"=3x2", u"=3x2", u"Unrecognized Operator" },
			{ u"=(1)2", u"=(1)2", u"Unrecognized Operator" },
			{ u"=3\t+1", u"=3\t+1", u"Unrecognized Operator" },
			{ u"=@-4", u"=@-4", u"Can't take square root of negative number" },
			// Larger than a float holds, and what such a number turns into.
			{ u"=99999999999999999999999999999999999999999", u"=99999999999999999999999999999999999999999", u"Number out of range." },
			{ u"=9999999999999999999*9999999999999999999*9999999", u"=9999999999999999999*9999999999999999999*9999999", u"Number out of range." },
			// Texts without a leading "=" are returned exactly.
			{ u"", u"", nullptr },
			{ u"12 + 3", u"12 + 3", nullptr },
			{ u" =1+1", u" =1+1", nullptr },
		};
		for (const FCase& C : Cases)
		{
			// Cleared for each case, so the count below covers one reading only.
			GShown.clear();
			EXPECT_EQ(Read(C.Typed), std::u16string(C.Reads)) << plat::ToUtf8(C.Typed);
			if (C.Message)
			{
				ASSERT_EQ(GShown.size(), 1u) << plat::ToUtf8(C.Typed);
				EXPECT_EQ(GShown[0], std::u16string(C.Message)) << plat::ToUtf8(C.Typed);
				// The evaluator keeps the same text that it showed, for callers that ask
				// afterwards.
				EXPECT_EQ(std::u16string(*Evaluator.LastError()), std::u16string(C.Message));
			}
			else
			{
				EXPECT_TRUE(GShown.empty()) << plat::ToUtf8(C.Typed);
			}
		}
	}

	TEST_F(ExpressionEvalTest, EvalGivesZeroAndFalseOnErrorAndLeavesNoErrorAfterAGoodOne)
	{
		// Starts at a value that is not zero, so the zero checked below must have been written by
		// Eval.
		FLOAT Value = 5.f;
		EXPECT_FALSE(Evaluator.Eval(FString(TEXT("1/0")), Value));
		EXPECT_EQ(Value, 0.f);
		// Uses the evaluator that has just failed, so the earlier error has to be cleared for
		// LastError to be empty.
		EXPECT_TRUE(Evaluator.Eval(FString(TEXT("2+2")), Value));
		EXPECT_EQ(Value, 4.f);
		EXPECT_TRUE(Evaluator.LastError().IsEmpty());
	}

	TEST_F(ExpressionEvalTest, SubEvalStopsAtALooserOperatorOrBracketAndLeavesItInPlace)
	{
		// Precedence is the lowest level the call may consume. At 2, "2*3+4" takes the product and
		// leaves "+4"; at 3, even "/" is too loose, so "2/3" gives 2 and leaves "/3". At 0 all
		// operators are taken, but a closing bracket still stops the call, for the caller to deal
		// with.
		struct { const char16_t* Text; INT Precedence; FLOAT Value; const char16_t* Left; } Cases[] = {
			{ u"2*3+4", 2, 6.f, u"+4" },
			{ u"2+3", 2, 2.f, u"+3" },
			{ u"2/3", 3, 2.f, u"/3" },
			{ u"5)*2", 0, 5.f, u")*2" },
			{ u"-2*3", 0, -6.f, u"" },
		};
		for (const auto& C : Cases)
		{
			// SubEval removes what it has read from the string passed in, so each case needs its
			// own copy.
			FString Rest(C.Text);
			FLOAT Value = 0.f;
			ASSERT_TRUE(Evaluator.SubEval(Rest, Value, C.Precedence)) << plat::ToUtf8(C.Text);
			EXPECT_EQ(Value, C.Value) << plat::ToUtf8(C.Text);
			EXPECT_EQ(std::u16string(*Rest), std::u16string(C.Left)) << plat::ToUtf8(C.Text);
		}
	}

	TEST_F(ExpressionEvalTest, LengthAndNestingAreBoundedWithAClearMessage)
	{
		// At the limits the expressions still read.
		const std::u16string Deep = std::u16string(FExpressionEvaluator::MaxNesting - 1, u'(') + u"1" + std::u16string(FExpressionEvaluator::MaxNesting - 1, u')');
		EXPECT_EQ(Read(u"=" + Deep), u"1.000000");
		std::u16string Long = u"1";
		while (Long.size() + 2 <= static_cast<size_t>(FExpressionEvaluator::MaxLength)) Long += u"+1";
		// Long is a "1" followed by "+1" pairs, so its value is the number of ones: "1+1+1" has 5
		// characters and (5+1)/2 = 3 ones.
		EXPECT_EQ(Read(u"=" + Long), FString::Printf(TEXT("%f"), static_cast<FLOAT>((Long.size() + 1) / 2)).operator*());
		EXPECT_TRUE(GShown.empty());

		// A chain of minus signs counts as nesting just like brackets. Long stopped where one more
		// "+1" would pass MaxLength, so adding that pair must be refused. The last case breaks
		// both limits and reports the length, so the length is checked before any nesting is
		// followed.
		struct { std::u16string Text; const char16_t* Message; } Cases[] = {
			{ u"=" + std::u16string(FExpressionEvaluator::MaxNesting + 1, u'(') + u"1" + std::u16string(FExpressionEvaluator::MaxNesting + 1, u')'), u"Expression nested too deeply." },
			{ u"=" + std::u16string(FExpressionEvaluator::MaxNesting + 1, u'-') + u"1", u"Expression nested too deeply." },
			{ u"=" + Long + u"+1", u"Expression too long." },
			{ u"=" + std::u16string(100000, u'('), u"Expression too long." },
		};
		for (const auto& C : Cases)
		{
			GShown.clear();
			EXPECT_EQ(Read(C.Text), C.Text);
			ASSERT_EQ(GShown.size(), 1u);
			EXPECT_EQ(GShown[0], std::u16string(C.Message));
		}
	}
}
