/*
 * Reads a trap door's settings from members declared in script, looking each up by name and type
 * on every call rather than binding it to a C++ field. A class that lacks a member gets a neutral
 * answer: 0, NAME_None, a zero vector or a null slot.
 */
#include "gameplay/Objects/TrapMover.h"

#include "core/Base/OutputDevice.h"
#include "core/Object/ScriptMembers.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnProperty.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"

IMPLEMENT_CLASS(AETrapMover)

namespace
{
	const UBOOL GTrapMoverInstalled = appInstallStaticClassAccessor(TEXT("AETrapMover"), &AETrapMover::StaticClass);

	// A missing member reads as 0, so every flag taken from it counts as unset.
	DWORD IntMember(AActor* A, const TCHAR* Name)
	{
		const INT* Slot = appScriptMemberSlot<INT>(A, Name, UIntProperty::StaticClass());
		return Slot ? static_cast<DWORD>(*Slot) : 0u;
	}
	FName NameMember(AActor* A, const TCHAR* Name)
	{
		const FName* Slot = appScriptMemberSlot<FName>(A, Name, UNameProperty::StaticClass());
		return Slot ? *Slot : NAME_None;
	}
}

DWORD AETrapMover::TrapFlags() { return IntMember(this, TEXT("TrapFlags")); }

// Writes through the slot into the actor's own member, leaving the other flags alone. Without the
// member nothing happens.
void AETrapMover::ClearLocked()
{
	if (INT* Slot = appScriptMemberSlot<INT>(this, TEXT("TrapFlags"), UIntProperty::StaticClass())) *Slot &= ~static_cast<INT>(TRAPF_Locked);
}

UBOOL AETrapMover::IsUsable() { return (IntMember(this, TEXT("TrapUseFlags")) & TRAP_UsableBit) != 0; }

UBOOL AETrapMover::IsOneUse() { return (IntMember(this, TEXT("TrapOnceFlags")) & TRAP_OneUseBit) != 0; }

FVector AETrapMover::OpeningSize()
{
	const FVector* Slot = appScriptMemberSlot<FVector>(this, TEXT("OpeningSize"), UStructProperty::StaticClass());
	return Slot ? *Slot : FVector(0.f, 0.f, 0.f);
}

// Out is cleared first, so each early return leaves it usable.
void AETrapMover::LockPins(INT (&Out)[TRAP_LockPinCount])
{
	for (INT& V : Out) V = 0;
	// Only the pins the member holds are read: a shorter member leaves the rest at 0.
	const UProperty* P = GetClass()->FindProperty(TEXT("LockPins"));
	const INT* First = appScriptMemberSlot<INT>(this, TEXT("LockPins"), UIntProperty::StaticClass());
	if (!P || !First) return;
	const INT Held = P->ElementCount < TRAP_LockPinCount ? P->ElementCount : TRAP_LockPinCount;
	// Makes sure the last pin lies inside the object before reading. Three pins at offset 400 end
	// at 412, so an instance of 408 bytes is refused and all pins stay 0.
	if (P->Offset + Held * static_cast<INT>(sizeof(INT)) > GetClass()->GetInstanceSize()) return;
	for (INT i = 0; i < Held; ++i) Out[i] = First[i];
}

FName AETrapMover::PatternName() { return NameMember(this, TEXT("AIPatternName")); }

FName AETrapMover::PatternLabel() { return NameMember(this, TEXT("AIPatternLabel")); }

// Gives the address of the member, so the caller can change the time as well as read it. It is
// null when the class has no such member and must not be kept longer than the actor.
FLOAT* AETrapMover::MoveTimeSlot() { return appScriptMemberSlot<FLOAT>(this, TEXT("MoveTime"), UFloatProperty::StaticClass()); }
