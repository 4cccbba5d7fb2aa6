// The script natives of the doors and the door opener.
#include "gameplay/Objects/EBaseDoor.h"
#include "gameplay/Objects/ESwingingDoor.h"

#include "../GameplayNatives.h"
#include "engine/Level/Pawn.h"
#include "gameplay/Interactions/EInteractObject.h"

// The natives here share one shape: read the parameters in order, close the list with P_FINISH,
// then resolve Self and forward the call. P_FINISH comes before the test of Self, so the
// parameters are consumed even when there is no door to act on.
static void intAEBaseDoorexecStartOpening(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEBaseDoor* D = GameplayNativeSelf<AEBaseDoor>(Self, Stack)) D->StartOpening();
}
IMPLEMENT_NATIVE_FUNCTION(intAEBaseDoorexecStartOpening, 1084)

static void intAEBaseDoorexecNotifyOpened(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEBaseDoor* D = GameplayNativeSelf<AEBaseDoor>(Self, Stack)) D->NotifyOpened();
}
IMPLEMENT_NATIVE_FUNCTION(intAEBaseDoorexecNotifyOpened, 1085)

static void intAEBaseDoorexecStartClosing(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEBaseDoor* D = GameplayNativeSelf<AEBaseDoor>(Self, Stack)) D->StartClosing();
}
IMPLEMENT_NATIVE_FUNCTION(intAEBaseDoorexecStartClosing, 1086)

static void intAEBaseDoorexecNotifyClosed(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEBaseDoor* D = GameplayNativeSelf<AEBaseDoor>(Self, Stack)) D->NotifyClosed();
}
IMPLEMENT_NATIVE_FUNCTION(intAEBaseDoorexecNotifyClosed, 1087)

static void intAEBaseDoorexecGetSide(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FVector, Point)
	P_FINISH
	AEBaseDoor* D = GameplayNativeSelf<AEBaseDoor>(Self, Stack);
	// GetSide itself answers 1 or 2, so 0 can only mean that no door was resolved. The second
	// argument asks about the door's present pose, not its closed one.
	P_RESULT(BYTE, D ? D->GetSide(Point, 0) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEBaseDoorexecGetSide, 1088)

static void intAEBaseDoorexecGetInteractionFor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Objects are read as plain UObject pointers and cast afterwards, so an object of the wrong
	// class arrives as null.
	P_GET(UObject*, A)
	P_FINISH
	AEBaseDoor* D = GameplayNativeSelf<AEBaseDoor>(Self, Stack);
	// The cast gives both branches the UObject pointer type that is written to the result.
	P_RESULT(UObject*, D ? static_cast<UObject*>(D->GetInteractionFor(Cast<AActor>(A))) : nullptr)
}
IMPLEMENT_NATIVE_FUNCTION(intAEBaseDoorexecGetInteractionFor, 1089)

static void intAEBaseDoorexecCanBeOpenedBy(UObject* Self, FScriptFrame& Stack, void* Result)
{
	// Parameters are read in sequence, so swapping these two reads would swap the arguments.
	P_GET(UObject*, A)
	P_GET(UObject*, B)
	P_FINISH
	AEBaseDoor* D = GameplayNativeSelf<AEBaseDoor>(Self, Stack);
	P_RESULT(INT, D ? D->CanBeOpenedBy(Cast<AActor>(A), Cast<AActor>(B)) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEBaseDoorexecCanBeOpenedBy, 1090)

static void intAEDoorOpenerexecOpenFor(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// A null pawn still opens: the opener passes it on, and TriggerDoor tests it before use.
	P_GET(UObject*, Pawn)
	P_FINISH
	if (AEDoorOpener* O = GameplayNativeSelf<AEDoorOpener>(Self, Stack)) O->OpenFor(Cast<APawn>(Pawn));
}
IMPLEMENT_NATIVE_FUNCTION(intAEDoorOpenerexecOpenFor, 2020)

static void intAESwingingDoorexecHasOpener(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AESwingingDoor* D = GameplayNativeSelf<AESwingingDoor>(Self, Stack);
	// Without a door the answer is the same 0 as for a door that has no opener.
	P_RESULT(INT, D ? D->HasOpener() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAESwingingDoorexecHasOpener, 1095)

static void intAESwingingDoorexecPawnContact(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Other)
	P_FINISH
	AESwingingDoor* D = GameplayNativeSelf<AESwingingDoor>(Self, Stack);
	P_RESULT(INT, D ? D->PawnContact(Cast<AActor>(Other)) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAESwingingDoorexecPawnContact, 1096)
