/*
 * Reads and writes members that a controller's script class may or may not declare, found by name
 * and property kind. A missing member reads as null, zero or false and swallows a write, so
 * callers need no knowledge of the concrete controller class. Object getters also cast, so a
 * reference of another class reads as null. Where script has to decide or be told something, the
 * call is raised as an event on the controller, with a local struct holding its parameters and any
 * answer.
 */
#include "gameplay/Interactions/InteractionUsers.h"

#include "../ScriptMembers.h"
#include "core/Object/UnPropertyKinds.h"
#include "engine/Level/Controller.h"
#include "engine/Level/Level.h"
#include "engine/Level/PlayerController.h"
#include "gameplay/Interactions/CoopInteractDispatch.h"
#include "gameplay/Interactions/EInteractObject.h"
#include "gameplay/Interactions/EInteractionManager.h"

namespace
{
	// The slot of a reference member of the controller's class, when it has one of that name.
	UObject** ReferenceSlot(AController* C, const TCHAR* Name) { return appScriptMemberSlot<UObject*>(C, Name, UObjectProperty::StaticClass()); }
}

UEInteractionManager* appInteractionManagerOf(AController* C)
{
	// Two nulls are possible here: no such member, which gives a null slot, and a member that
	// currently refers to nothing.
	UObject** Slot = ReferenceSlot(C, TEXT("InteractionManager"));
	return Slot ? Cast<UEInteractionManager>(*Slot) : nullptr;
}

AEInteractObject* appCurrentInteractionOf(AController* C)
{
	UObject** Slot = ReferenceSlot(C, TEXT("CurrentInteraction"));
	return Slot ? Cast<AEInteractObject>(*Slot) : nullptr;
}

void appSetCurrentInteraction(AController* C, AEInteractObject* I)
{
	// The caller isn't told when the write is dropped. A later appCurrentInteractionOf on such a
	// controller still answers null.
	if (UObject** Slot = ReferenceSlot(C, TEXT("CurrentInteraction"))) *Slot = I;
}

AEInteractObject* appShareInteractionOf(AController* C)
{
	UObject** Slot = ReferenceSlot(C, TEXT("ShareEquipmentInteraction"));
	return Slot ? Cast<AEInteractObject>(*Slot) : nullptr;
}

AEInteractObject* appReviveInteractionOf(AController* C)
{
	UObject** Slot = ReferenceSlot(C, TEXT("ReviveInteraction"));
	return Slot ? Cast<AEInteractObject>(*Slot) : nullptr;
}

AECoopInteractDispatch* appDispatchInteractionOf(AController* C)
{
	UObject** Slot = ReferenceSlot(C, TEXT("DispatchInteraction"));
	return Slot ? Cast<AECoopInteractDispatch>(*Slot) : nullptr;
}

DWORD appCoopFlagsOf(AController* C)
{
	// The bits lie in a script int of the same 32-bit width, so they pass unchanged. A result of 0
	// means either that no bit is set or that there is no such member.
	const DWORD* Slot = appScriptMemberSlot<DWORD>(C, TEXT("CoopFlags"), UIntProperty::StaticClass());
	return Slot ? *Slot : 0;
}

void appSetCoopFlags(AController* C, DWORD Flags)
{
	if (DWORD* Slot = appScriptMemberSlot<DWORD>(C, TEXT("CoopFlags"), UIntProperty::StaticClass())) *Slot = Flags;
}

void appSetReturnState(AController* C, FName State)
{
	if (FName* Slot = appScriptMemberSlot<FName>(C, TEXT("ReturnState"), UNameProperty::StaticClass())) *Slot = State;
}

AActor* appGrabbedNpcOf(AController* C)
{
	UObject** Slot = ReferenceSlot(C, TEXT("GrabbedNpc"));
	return Slot ? Cast<AActor>(*Slot) : nullptr;
}

void appSetGrabbedNpc(AController* C, AActor* Npc)
{
	if (UObject** Slot = ReferenceSlot(C, TEXT("GrabbedNpc"))) *Slot = Npc;
}

void appSetGrabThrough(AController* C, AActor* First, AActor* Second)
{
	// Each slot is looked up on its own, so a class with just one of them still gets that one.
	// Nulls are stored too, which clears what an earlier grab left behind.
	if (UObject** Slot = ReferenceSlot(C, TEXT("GrabThrough1"))) *Slot = First;
	if (UObject** Slot = ReferenceSlot(C, TEXT("GrabThrough2"))) *Slot = Second;
}

DWORD appRopeGrabFlagsOf(AController* C)
{
	const DWORD* Slot = appScriptMemberSlot<DWORD>(C, TEXT("RopeGrabFlags"), UIntProperty::StaticClass());
	return Slot ? *Slot : 0;
}

void appSetRopeGrabFlags(AController* C, DWORD Flags)
{
	if (DWORD* Slot = appScriptMemberSlot<DWORD>(C, TEXT("RopeGrabFlags"), UIntProperty::StaticClass())) *Slot = Flags;
}

UBOOL appGetRappelLocation(AController* C, FVector& Out)
{
	const FVector* Slot = appScriptMemberSlot<FVector>(C, TEXT("RappelLocation"), UStructProperty::StaticClass());
	// Without the member, Out keeps whatever the caller put in it, so the return value must be
	// tested before Out is used.
	if (Slot) Out = *Slot;
	return Slot != nullptr;
}

void appSetInteractionTargetLocation(AController* C, const FVector& Location)
{
	if (FVector* Slot = appScriptMemberSlot<FVector>(C, TEXT("InteractionTargetLocation"), UStructProperty::StaticClass())) *Slot = Location;
}

DWORD appControllerFlags2Of(AController* C)
{
	const DWORD* Slot = appScriptMemberSlot<DWORD>(C, TEXT("ControllerFlags2"), UIntProperty::StaticClass());
	return Slot ? *Slot : 0;
}

DWORD appControllerFlags3Of(AController* C)
{
	const DWORD* Slot = appScriptMemberSlot<DWORD>(C, TEXT("ControllerFlags3"), UIntProperty::StaticClass());
	return Slot ? *Slot : 0;
}

UBOOL appCommJumpOf(AController* C)
{
	// The byte is reduced to a yes or no: 1 and 200 both count as true, while 0 or a missing
	// member counts as false.
	const BYTE* Slot = appScriptMemberSlot<BYTE>(C, TEXT("CommJump"), UByteProperty::StaticClass());
	return Slot && *Slot != 0;
}

UBOOL appCarryRangeOf(AController* C)
{
	const BYTE* Slot = appScriptMemberSlot<BYTE>(C, TEXT("CarryRange"), UByteProperty::StaticClass());
	return Slot && *Slot != 0;
}

UBOOL appCanPerformCloseInteraction(AController* C)
{
	if (!C) return 0;
	// The answer starts at 0, so an event that writes nothing back reads as a refusal.
	struct { UBOOL ReturnValue; } Parms{0};
	C->RaiseEvent(FName(TEXT("CanPerformCloseInteraction")), &Parms);
	return Parms.ReturnValue;
}

UBOOL appCanAddInteract(AController* C, AEInteractObject* I)
{
	if (!C) return 0;
	// The fields must stay in the order of the script event's parameters, with the return value
	// after them, because the event sees only this raw memory.
	struct { AEInteractObject* Interaction; UBOOL ReturnValue; } Parms{I, 0};
	C->RaiseEvent(FName(TEXT("CanAddInteract")), &Parms);
	return Parms.ReturnValue;
}

AController* appOtherPlayer(AController* C)
{
	ULevel* Level = C ? C->Level : nullptr;
	if (!Level) return nullptr;
	// The first match in actor order wins. With two players that is the partner; with more, the
	// result depends on the order of the list.
	for (INT i = 0; i < Level->Actors.Num(); ++i)
	{
		APlayerController* Other = Cast<APlayerController>(Level->Actors(i));
		// A controller marked for deletion can still be in the list, so it is passed over.
		if (Other && Other != C && !Other->IsPendingDelete()) return Other;
	}
	return nullptr;
}

void appSendHudEvent(AController* C, INT Code, INT Flag, UObject* Object)
{
	struct { INT Code; INT Flag; UObject* Object; } Parms{Code, Flag, Object};
	if (C) C->RaiseEvent(FName(TEXT("SendHudEvent")), &Parms);
}
