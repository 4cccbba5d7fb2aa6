// The small calculator behind every edit field: a field whose text begins
// with "=" reads as the value of the arithmetic after it. The typed text is
// outside input, so the evaluator is bounded in length and nesting, refuses
// anything it does not fully understand, and never runs anything.
#pragma once

#include "core/Base/CoreTypes.h"
#include "core/Base/Strings.h"

class FExpressionEvaluator
{
public:
	// Longest expression read (characters after the "="); longer ones are refused.
	static constexpr INT MaxLength = 256;
	// Deepest chain of brackets and unary operators.
	static constexpr INT MaxNesting = 32;

	virtual ~FExpressionEvaluator() = default;

	// What a field with this text reads as: for "=expression" the value with
	// six decimals, for any other text the text itself. A bad expression shows
	// one message and reads as the text typed, so nothing is silently replaced
	// by a made-up number.
	FString ReadFieldText(const FString& Text);

	// Whole expression; false (with Value 0 and the message shown) on any error.
	virtual UBOOL Eval(const FString& Expression, FLOAT& Value);
	// Reads from the front of Expression what binds at least as tightly as
	// Precedence, leaving the rest (the next operator or ")") in Expression.
	virtual UBOOL SubEval(FString& Expression, FLOAT& Value, INT Precedence);

	// The message of the last failed Eval, empty after a good one.
	const FString& LastError() const { return Error; }

protected:
	// Shows a message to the user; a message box with an OK button.
	virtual void ShowError(const TCHAR* Message);

private:
	UBOOL Fail(const TCHAR* Message);
	FString Error;
	INT Depth = 0;
};
