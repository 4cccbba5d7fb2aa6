/*
 * Translates between action names and byte codes through one table, for C++ callers and for two
 * script natives that wrap the same lookups. Both directions walk the rows in order, and the first
 * match wins. A code of 0 and an empty name stand for no match.
 */
#include "gameplay/Rules/ActionTable.h"

#include "core/Base/CharFunctions.h"
#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "gameplay/Rules/TesseraGameInfo.h"

namespace
{
	struct FActionRow
	{
		BYTE Code;
		const TCHAR* Name; // the name the code gives back
		// Rows with fewer than three names leave null in the rest, which the lookup has to step
		// over.
		const TCHAR* Accepted[3];
	};

	// "Reload" reaches 19, whose name is "WorldInteract"; "WorldInteract" itself is no action name.
	const FActionRow GActions[] = {
		{1, TEXT("AnalogUp"), {TEXT("DPadUp"), TEXT("AnalogUp"), TEXT("MoveForward")}},
		{2, TEXT("AnalogDown"), {TEXT("DPadDown"), TEXT("AnalogDown"), TEXT("MoveBackward")}},
		{3, TEXT("AnalogLeft"), {TEXT("DPadLeft"), TEXT("AnalogLeft"), TEXT("StrafeLeft")}},
		{4, TEXT("AnalogRight"), {TEXT("DPadRight"), TEXT("AnalogRight"), TEXT("StrafeRight")}},
		{9, TEXT("Interaction"), {TEXT("Interaction")}},
		{10, TEXT("Scope"), {TEXT("Scope")}},
		{11, TEXT("Jump"), {TEXT("Jump")}},
		{12, TEXT("Duck"), {TEXT("Duck")}},
		{13, TEXT("Fire"), {TEXT("Fire")}},
		{14, TEXT("AltFire"), {TEXT("AltFire")}},
		{15, TEXT("ChangeROF"), {TEXT("ChangeROF")}},
		{16, TEXT("QuickInventory"), {TEXT("QuickInventory")}},
		{17, TEXT("FullInventory"), {TEXT("FullInventory")}},
		{18, TEXT("ResetCamera"), {TEXT("ResetCamera")}},
		{19, TEXT("WorldInteract"), {TEXT("Reload")}},
		{20, TEXT("SwitchROF"), {TEXT("SwitchROF")}},
		{21, TEXT("BackButton"), {TEXT("BackButton")}},
	};
}

// Several names share a code, so the way back may give another name: "MoveForward" gives 1, and 1
// gives "AnalogUp".
BYTE appGetActionCode(const TCHAR* Name)
{
	if (!Name || !*Name) return 0;
	for (const FActionRow& Row : GActions)
		for (const TCHAR* Accepted : Row.Accepted)
			if (Accepted && appStrcmp(Accepted, Name) == 0) return Row.Code;
	return 0;
}

// Codes without a row, such as 0 or 5 to 8, give an empty string rather than null, so the native
// can build its FString from it directly.
const TCHAR* appGetActionName(BYTE Code)
{
	for (const FActionRow& Row : GActions)
		if (Row.Code == Code) return Row.Name;
	return TEXT("");
}

static void intATesseraGameInfoexecGetActionName(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	P_GET(BYTE, Code)
	P_FINISH
	P_RESULT(FString, FString(appGetActionName(Code)))
}
IMPLEMENT_NATIVE_FUNCTION(intATesseraGameInfoexecGetActionName, 2345)

static void intATesseraGameInfoexecGetActionCode(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	P_GET(FString, Name)
	P_FINISH
	P_RESULT(BYTE, appGetActionCode(*Name))
}
IMPLEMENT_NATIVE_FUNCTION(intATesseraGameInfoexecGetActionCode, 2346)
