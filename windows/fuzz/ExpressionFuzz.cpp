// Fuzz entry over the edit fields' calculator: each input is a typed field
// text (UTF-8). A field reads either as typed or as a finite number with six
// decimals, and a refused text names why.
#include "windows/ExpressionEval.h"

#include "platform/win32/Win32Layer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
	plat::BoxAnswer Quiet(const char16_t*, const char16_t*, plat::BoxType) { return plat::BoxAnswer::Ok; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	static const plat::DialogHook Installed = plat::SetDialogHook(Quiet);
	(void)Installed;
	const std::string Bytes(reinterpret_cast<const char*>(Data), Size);
	const FString Typed(plat::FromUtf8(Bytes.c_str()).c_str());
	FExpressionEvaluator Evaluator;
	const FString Read = Evaluator.ReadFieldText(Typed);
	if (Read == Typed)
	{
		// A text beginning with "=" that reads as typed was refused, with a reason.
		if (Typed.Len() > 0 && Typed[0] == '=' && Evaluator.LastError().IsEmpty()) std::abort();
		return 0;
	}
	if (Typed.Len() == 0 || Typed[0] != '=' || !Evaluator.LastError().IsEmpty()) std::abort();
	FLOAT Value = 0.f;
	if (!Evaluator.Eval(Typed.Mid(1), Value) || !std::isfinite(Value)) std::abort();
	return 0;
}
