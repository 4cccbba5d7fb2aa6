#include "windows/ExpressionEval.h"

#include "core/System/Shell.h"

#include <cmath>

namespace
{
	// The next character that is not a blank (only the space counts), taken
	// off the front; 0 when nothing is left.
	TCHAR ReadToken(FString& Expression)
	{
		INT i = 0;
		while (i < Expression.Len() && Expression[i] == ' ') ++i;
		if (i >= Expression.Len()) { Expression = FString(); return 0; }
		const TCHAR Token = Expression[i];
		Expression = Expression.Mid(i + 1);
		return Token;
	}

	void PutBack(FString& Expression, TCHAR Token)
	{
		if (!Token) return;
		const TCHAR Text[2] = { Token, 0 };
		Expression = FString(Text) + Expression;
	}

	bool IsDigit(TCHAR C) { return C >= '0' && C <= '9'; }
}

UBOOL FExpressionEvaluator::Fail(const TCHAR* Message)
{
	// Only the first error is shown: it is the one that names the cause.
	if (Error.IsEmpty())
	{
		Error = Message;
		ShowError(Message);
	}
	return 0;
}

void FExpressionEvaluator::ShowError(const TCHAR* Message)
{
	appMsgf(0, TEXT("%s"), Message);
}

FString FExpressionEvaluator::ReadFieldText(const FString& Text)
{
	if (Text.Len() == 0 || Text[0] != '=')
		return Text;
	FLOAT Value = 0.f;
	if (!Eval(Text.Mid(1), Value))
		return Text;
	return FString::Printf(TEXT("%f"), Value);
}

UBOOL FExpressionEvaluator::Eval(const FString& Expression, FLOAT& Value)
{
	Value = 0.f;
	Error = FString();
	Depth = 0;
	if (Expression.Len() > MaxLength)
		return Fail(TEXT("Expression too long."));

	// A closing bracket before its opening one is as wrong as a missing one.
	INT Open = 0;
	for (INT i = 0; i < Expression.Len() && Open >= 0; ++i)
		Open += Expression[i] == '(' ? 1 : Expression[i] == ')' ? -1 : 0;
	if (Open != 0)
		return Fail(TEXT("Mismatched brackets."));

	FString Rest = Expression;
	FLOAT Result = 0.f;
	if (!SubEval(Rest, Result, 0))
		return Fail(TEXT("Error in expression."));
	if (ReadToken(Rest))
		return Fail(TEXT("Error in expression."));
	Value = Result;
	return 1;
}

UBOOL FExpressionEvaluator::SubEval(FString& Expression, FLOAT& Value, INT Precedence)
{
	struct FDepthGuard
	{
		INT& D;
		explicit FDepthGuard(INT& In) : D(In) { ++D; }
		~FDepthGuard() { --D; }
	} Guard(Depth);
	if (Depth > MaxNesting)
		return Fail(TEXT("Expression nested too deeply."));

	FLOAT V = 0.f;
	TCHAR Token = ReadToken(Expression);
	if (IsDigit(Token) || Token == '.')
	{
		while (IsDigit(Token))
		{
			V = V * 10.f + static_cast<FLOAT>(Token - '0');
			Token = ReadToken(Expression);
		}
		if (Token == '.')
		{
			Token = ReadToken(Expression);
			FLOAT Factor = 0.1f;
			while (IsDigit(Token))
			{
				V += static_cast<FLOAT>(Token - '0') * Factor;
				Factor *= 0.1f;
				Token = ReadToken(Expression);
			}
		}
	}
	else if (Token == '(')
	{
		if (!SubEval(Expression, V, 0)) return 0;
		// The bracket's own ")" ends it; what follows belongs to this level.
		if (ReadToken(Expression) != ')') return Fail(TEXT("Mismatched brackets."));
		Token = ReadToken(Expression);
	}
	else if (Token == '-' || Token == '+' || Token == '@')
	{
		const TCHAR Unary = Token;
		if (!SubEval(Expression, V, 1000)) return 0;
		if (Unary == '-') V = -V;
		else if (Unary == '@')
		{
			if (V < 0.f) return Fail(TEXT("Can't take square root of negative number"));
			V = std::sqrt(V);
		}
		Token = ReadToken(Expression);
	}
	else
		return Fail(TEXT("No value recognized"));
	if (!std::isfinite(V)) return Fail(TEXT("Number out of range."));

	for (;;)
	{
		INT Level = 0;
		switch (Token)
		{
		case 0:
			Value = V;
			return 1;
		case ')':
			PutBack(Expression, Token);
			Value = V;
			return 1;
		case '+': case '-': Level = 1; break;
		case '/': case '%': Level = 2; break;
		case '*': Level = 3; break;
		default:
			return Fail(TEXT("Unrecognized Operator"));
		}
		if (Precedence > Level)
		{
			PutBack(Expression, Token);
			Value = V;
			return 1;
		}
		// A right operand that cannot be read fails the whole operation.
		FLOAT W = 0.f;
		if (!SubEval(Expression, W, Level + 1)) return 0;
		switch (Token)
		{
		case '+': V = V + W; break;
		case '-': V = V - W; break;
		case '*': V = V * W; break;
		case '/':
			if (W == 0.f) return Fail(TEXT("Division by zero isn't allowed"));
			V = V / W;
			break;
		case '%':
		{
			// Whole parts, truncated toward zero; the remainder takes the sign
			// of the left side. fmod keeps this defined for values no integer holds.
			const double L = std::trunc(static_cast<double>(V)), R = std::trunc(static_cast<double>(W));
			if (R == 0.0) return Fail(TEXT("Modulo zero isn't allowed"));
			V = static_cast<FLOAT>(std::fmod(L, R));
			break;
		}
		}
		if (!std::isfinite(V)) return Fail(TEXT("Number out of range."));
		Token = ReadToken(Expression);
	}
}
