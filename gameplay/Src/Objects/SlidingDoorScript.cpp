// The sliding door's script events as bytecode calling the door's natives.
#include "gameplay/Objects/SlidingDoorScript.h"

#include "core/Object/UnClass.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Script/ScriptAssembler.h"
#include "core/Script/ScriptTokens.h"
#include "engine/Level/Actor.h"
#include "engine/Level/Pawn.h"
#include "game/Rules/ScriptClassBuilder.h"

namespace
{
	// The door's natives its events call.
	constexpr INT NATIVE_START_OPENING = 1084;
	constexpr INT NATIVE_START_CLOSING = 1086;

	// An event whose body is script: a call of one native of the door, then the end.
	UFunction* ScriptEvent(FScriptClassBuilder& B, const TCHAR* Name, INT Native)
	{
		UFunction* F = B.Event(Name);
		F->FunctionFlags &= ~FUNC_Native;
		FScriptAssembler Code;
		Code.Native(Native).EndParms();
		Code.Token(EX_Return).Token(EX_Nothing);
		F->Script.Empty();
		for (BYTE Byte : Code.Bytes) F->Script.AddItem(Byte);
		return F;
	}
}

UBOOL appBuildSlidingDoorClass(UObject* Package, FString& Error)
{
	UClass* Class = appNewGameScriptClass(Package, {SLIDING_DOOR_SCRIPT_CLASS, TEXT("AESlidingDoor")}, Error);
	if (!Class) return 0;
	FScriptClassBuilder B(Package, Class);
	// Trigger(Other, EventInstigator, Kind): parameters are declared last first.
	UFunction* Trigger = ScriptEvent(B, TEXT("Trigger"), NATIVE_START_OPENING);
	B.Property<UNameProperty>(Trigger, TEXT("Kind"), SCRIPTPARM_In);
	B.ObjectProperty(Trigger, TEXT("EventInstigator"), APawn::StaticClass(), SCRIPTPARM_In);
	B.ObjectProperty(Trigger, TEXT("Other"), AActor::StaticClass(), SCRIPTPARM_In);
	ScriptEvent(B, TEXT("Close"), NATIVE_START_CLOSING);
	B.Finish();
	return 1;
}
