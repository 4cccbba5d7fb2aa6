// The script natives of AEGameplayObject.
#include "gameplay/Objects/EGameplayObject.h"

#include "../GameplayNatives.h"
#include "engine/Level/Pawn.h"

// The natives here share one order: arguments are read, P_FINISH closes the list, and only then is
// Self resolved and tested. The script stream therefore stays in step even when no object of the
// right class answers.
static void intAEGameplayObjectexecExplode(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	if (AEGameplayObject* O = GameplayNativeSelf<AEGameplayObject>(Self, Stack)) O->Explode();
}
// Compiled script calls a native by this number, so it must stay unique and agree with the
// script's declaration.
IMPLEMENT_NATIVE_FUNCTION(intAEGameplayObjectexecExplode, 1252)

static void intAEGameplayObjectexecProcessDamage(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Arguments are taken in the order the script wrote them. Swapping two of these lines would
	// hand the wrong values on.
	P_GET(INT, Damage)
	P_GET(BYTE, DamageKind)
	P_GET(FVector, HitLocation)
	P_GET(FVector, Momentum)
	P_FINISH
	if (AEGameplayObject* O = GameplayNativeSelf<AEGameplayObject>(Self, Stack)) O->ProcessDamage(Damage, DamageKind, HitLocation, Momentum);
}
IMPLEMENT_NATIVE_FUNCTION(intAEGameplayObjectexecProcessDamage, 1253)

// Script wakes a physics-kit object by pushing it: the same road as an impulse from native code.
static void intAEGameplayObjectexecPhyskitWakeAt(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FVector, Impulse)
	P_GET(FVector, Position)
	P_FINISH
	if (AEGameplayObject* O = GameplayNativeSelf<AEGameplayObject>(Self, Stack)) O->ApplyImpulse(0, 0, Impulse, Position, 0, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEGameplayObjectexecPhyskitWakeAt, 1255)

static void intAEGameplayObjectexecPhyskitWake(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Script gives no position here, so ApplyImpulse receives the zero vector where the native
	// above passes the caller's point.
	P_GET(FVector, Impulse)
	P_FINISH
	if (AEGameplayObject* O = GameplayNativeSelf<AEGameplayObject>(Self, Stack)) O->ApplyImpulse(0, 0, Impulse, FVector(0, 0, 0), 0, 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEGameplayObjectexecPhyskitWake, 1256)

static void intAEGameplayObjectexecPushBase(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FVector, Force)
	P_FINISH
	if (AEGameplayObject* O = GameplayNativeSelf<AEGameplayObject>(Self, Stack)) O->PushBase(Force);
}
IMPLEMENT_NATIVE_FUNCTION(intAEGameplayObjectexecPushBase, 1257)

static void intAEGameplayObjectexecNotifyObjectEvent(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// The user arrives as a plain object. One that is not a pawn becomes null, and the event is
	// still sent with its code.
	P_GET(BYTE, Code)
	P_GET(UObject*, User)
	P_FINISH
	if (AEGameplayObject* O = GameplayNativeSelf<AEGameplayObject>(Self, Stack)) O->NotifyObjectEvent(Code, Cast<APawn>(User));
}
IMPLEMENT_NATIVE_FUNCTION(intAEGameplayObjectexecNotifyObjectEvent, 1258)

static void intAEGameplayObjectexecSetDisabled(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Script passes a whole number, so any nonzero value, such as 2, is brought down to 1.
	P_GET(INT, bDisable)
	P_FINISH
	if (AEGameplayObject* O = GameplayNativeSelf<AEGameplayObject>(Self, Stack)) O->SetDisabled(bDisable != 0);
}
IMPLEMENT_NATIVE_FUNCTION(intAEGameplayObjectexecSetDisabled, 1259)

static void intAEGameplayObjectexecSendMessageToOwner(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// Sender may be left out by the script and is then null; an object that is no actor ends up
	// the same way.
	P_GET(BYTE, Code)
	P_GET_OPT(UObject*, Sender, nullptr)
	P_FINISH
	if (AEGameplayObject* O = GameplayNativeSelf<AEGameplayObject>(Self, Stack)) O->SendMessageToOwner(Code, Cast<AActor>(Sender));
}
IMPLEMENT_NATIVE_FUNCTION(intAEGameplayObjectexecSendMessageToOwner, 1281)

static void intAEGameplayObjectexecIsPowered(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEGameplayObject* O = GameplayNativeSelf<AEGameplayObject>(Self, Stack);
	// A result is written even without an object, since the script will read the slot in either
	// case.
	P_RESULT(INT, O ? O->IsPowered() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intAEGameplayObjectexecIsPowered, 1282)

static void intAEGameplayObjectexecGetControlledObject(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	AEGameplayObject* O = GameplayNativeSelf<AEGameplayObject>(Self, Stack);
	// Null covers both a missing object and one that reports nothing under its control.
	P_RESULT(UObject*, O ? O->GetControlledObject() : nullptr)
}
IMPLEMENT_NATIVE_FUNCTION(intAEGameplayObjectexecGetControlledObject, 1283)
