// The native function and cast tables and their registration.
#include "core/Object/NativeRegistry.h"
#include "core/Base/CharFunctions.h"

// Zero-initialised before any dynamic initialiser runs, so the first
// registration can fill them whatever the link order.
FNativeHandler GNativeFunctions[NATIVE_FUNCTION_COUNT];
FNativeHandler GCastFunctions[CAST_FUNCTION_COUNT];
// The handler each poll was registered with; a slot taken over by another native is no poll.
static FNativeHandler GLatentPolls[NATIVE_FUNCTION_COUNT];

namespace
{
	bool GNativesFilled = false;
	bool GCastsFilled = false;
	INT GRefusedRegistrations = 0;

	void FillTable(FNativeHandler* Table, INT Count)
	{
		for (INT i = 0; i < Count; ++i) Table[i] = &execBadToken;
	}
}

BYTE appRegisterNative(INT Index, FNativeHandler Handler)
{
	if (!GNativesFilled)
	{
		FillTable(GNativeFunctions, NATIVE_FUNCTION_COUNT);
		GNativesFilled = true;
	}
	if (Index == -1) return 0;
	if (Index < -1 || Index >= NATIVE_FUNCTION_COUNT || !Handler)
	{
		++GRefusedRegistrations;
		return 0;
	}
	GNativeFunctions[Index] = Handler;
	return 0;
}

BYTE appRegisterCast(INT Code, FNativeHandler Handler)
{
	if (!GCastsFilled)
	{
		FillTable(GCastFunctions, CAST_FUNCTION_COUNT);
		GCastsFilled = true;
	}
	if (Code == -1) return 0;
	if (Code < -1 || Code >= CAST_FUNCTION_COUNT || !Handler)
	{
		++GRefusedRegistrations;
		return 0;
	}
	GCastFunctions[Code] = Handler;
	return 0;
}

BYTE appRegisterLatentPoll(INT Index, FNativeHandler Handler)
{
	appRegisterNative(Index, Handler);
	if (Index > 0 && Index < NATIVE_FUNCTION_COUNT && Handler) GLatentPolls[Index] = Handler;
	return 0;
}

UBOOL appIsLatentPoll(INT Index)
{
	return Index > 0 && Index < NATIVE_FUNCTION_COUNT && GLatentPolls[Index] && GLatentPolls[Index] == GNativeFunctions[Index];
}

INT appRefusedNativeRegistrations()
{
	return GRefusedRegistrations;
}

FNativeHandler* appFindNativeSymbolIn(FNativeSymbol* Table, const TCHAR* Symbol)
{
	if (!Table || !Symbol) return nullptr;
	for (FNativeSymbol* Entry = Table; Entry->Name; ++Entry)
		if (appStrcmp(Entry->Name, Symbol) == 0) return &Entry->Handler;
	return nullptr;
}
