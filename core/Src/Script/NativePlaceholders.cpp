// Stand-ins for the exec functions of modules that are not linked yet. The
// compiled script in the packages already calls them by index, so each one
// must read exactly what a real native would read: every parameter expression
// up to the end-of-parameters token, which keeps the caller's code in step.
#include "core/Object/NativeTables.h"

#include "core/Base/CharFunctions.h"
#include "core/Base/Strings.h"
#include "core/Script/ScriptFrame.h"
#include "core/Script/ScriptTokens.h"
#include "Script/ScriptSkippedParms.h"

#include <cstring>

extern FNativeHandler GNativePlaceholderHandlers[];

namespace
{
	// Wide text against "int" + class + exec name, all exact.
	UBOOL MatchesSymbol(const TCHAR* Symbol, const FNativeRegistrationRow& Row)
	{
		const ANSICHAR* Parts[3] = {"int", Row.ClassName, Row.NativeName};
		const TCHAR* S = Symbol;
		for (const ANSICHAR* Part : Parts)
			for (const ANSICHAR* C = Part; *C; ++C, ++S)
				if (*S != static_cast<TCHAR>(static_cast<BYTE>(*C))) return 0;
		return *S == 0;
	}

	// A fixed-index row whose slot no module's native has taken over.
	UBOOL IsStanding(INT Row)
	{
		const FNativeRegistrationRow& R = *appNativeRegistrationAt(Row);
		return R.Index >= 0 && R.Index < NATIVE_FUNCTION_COUNT && GNativeFunctions[R.Index] == GNativePlaceholderHandlers[Row];
	}

	const ANSICHAR* OwnerOf(INT Row)
	{
		const FNativeRegistrationRow& R = *appNativeRegistrationAt(Row);
		return R.ClassName ? R.ClassName : (R.Group ? R.Group : "an unknown class");
	}
}

FNativeHandler appNativePlaceholderHandler(INT Row)
{
	return Row >= 0 && Row < appNativeRegistrationCount() ? GNativePlaceholderHandlers[Row] : nullptr;
}

INT appNativePlaceholderRow(FNativeHandler Handler)
{
	if (!Handler) return -1;
	for (INT Row = 0; Row < appNativeRegistrationCount(); ++Row)
		if (GNativePlaceholderHandlers[Row] == Handler) return Row;
	return -1;
}

INT appRegisterNativePlaceholders()
{
	// The first registration fills the table with execBadToken; make sure that
	// happened before reading slots (index -1 changes nothing else).
	appRegisterNative(-1, &execBadToken);
	INT Bound = 0;
	for (INT Row = 0; Row < appNativeRegistrationCount(); ++Row)
	{
		const FNativeRegistrationRow& R = *appNativeRegistrationAt(Row);
		if (R.Index < 0 || R.Index >= NATIVE_FUNCTION_COUNT) continue;
		if (GNativeFunctions[R.Index] != &execBadToken) continue;
		appRegisterNative(R.Index, GNativePlaceholderHandlers[Row]);
		++Bound;
	}
	return Bound;
}

INT appCountNativePlaceholders(FString* ByClass)
{
	const INT Rows = appNativeRegistrationCount();
	INT Total = 0;
	for (INT Row = 0; Row < Rows; ++Row) Total += IsStanding(Row);
	if (!ByClass) return Total;
	*ByClass = FString();
	for (INT Row = 0; Row < Rows; ++Row)
	{
		if (!IsStanding(Row)) continue;
		const ANSICHAR* Owner = OwnerOf(Row);
		UBOOL bCounted = 0;
		for (INT Earlier = 0; Earlier < Row && !bCounted; ++Earlier)
			bCounted = IsStanding(Earlier) && std::strcmp(OwnerOf(Earlier), Owner) == 0;
		if (bCounted) continue;
		INT Count = 0;
		for (INT Later = Row; Later < Rows; ++Later) Count += IsStanding(Later) && std::strcmp(OwnerOf(Later), Owner) == 0;
		if (ByClass->Len()) *ByClass += TEXT(", ");
		*ByClass += FString::Printf(TEXT("%hs %i"), Owner, Count);
	}
	return Total;
}

FNativeHandler* appFindPlaceholderNativeSymbol(const TCHAR* Symbol)
{
	if (!Symbol) return nullptr;
	for (INT Row = 0; Row < appNativeRegistrationCount(); ++Row)
	{
		const FNativeRegistrationRow& R = *appNativeRegistrationAt(Row);
		if (R.Index == INDEX_NONE && R.ClassName && R.NativeName && MatchesSymbol(Symbol, R))
			return &GNativePlaceholderHandlers[Row];
	}
	return nullptr;
}

void appRunNativePlaceholder(INT Row, UObject*, FScriptFrame& Stack, void* Result)
{
	(void)Result; // the return value's type is unknown here; the caller's cleared scratch stays
	const FNativeRegistrationRow* R = appNativeRegistrationAt(Row);
	if (!R)
	{
		Stack.Logf(NAME_Error, TEXT("Missing native function (bad placeholder row %i)"), Row);
		Stack.Halt();
		return;
	}
	if (R->ClassName && R->NativeName)
	{
		if (R->Index >= 0)
			Stack.Logf(NAME_Error, TEXT("Missing native function %hs::%hs (native %i)"), R->ClassName, R->NativeName, R->Index);
		else
			Stack.Logf(NAME_Error, TEXT("Missing native function %hs::%hs"), R->ClassName, R->NativeName);
	}
	else
	{
		// Only the index is known, and the class when its group has one.
		const ANSICHAR* Owner = R->ClassName ? R->ClassName : R->Group;
		Stack.Logf(NAME_Error, TEXT("Missing native function %i of %hs"), R->Index, Owner ? Owner : "an unknown class");
	}

	appSkipScriptParms(Stack);
}
