// What a civilian reads of the objects it uses: where to stand at an
// interactive object (the nearer side of a two-sided one) and which way to
// face there, and the next entry of a list actor.
#include "patterns/Civilian/BaseCivilian.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/ActorRecords.h"
#include "engine/Level/Pawn.h"

namespace
{
	constexpr FLOAT FacingReach = 100.f;
}

// The world point to stand at. For a two-sided object it also records on the object which side was
// chosen, and GetInteractionFacingPoint reads that, so this call has to come first. Without a
// record the answer is the zero vector.
FVector ABaseCivilian::GetInteractionPoint(AActor* Obj)
{
	FInteractionRecord* Record = Obj ? Obj->GetInteractionRecord() : nullptr;
	const APawn* Pawn = GetPawn();
	if (!Record) return FVector(0.f, 0.f, 0.f);
	const FVector First = Obj->LocalToWorld(Record->LocalPoint);
	if (!Record->bTwoSided || !Pawn) return First;
	// The second side is the local point mirrored through the object's origin, before any rotation
	// is applied.
	const FVector Mirrored = Obj->LocalToWorld(-Record->LocalPoint);
	// Squared distances suffice for comparing. A tie goes to the first side. The record belongs to
	// the object, so the last civilian to ask sets the side.
	Record->bOtherSide = (Pawn->Location - First).SizeSquared() > (Pawn->Location - Mirrored).SizeSquared();
	return Record->bOtherSide ? Mirrored : First;
}

FVector ABaseCivilian::GetInteractionFacingPoint(AActor* Obj) const
{
	const FInteractionRecord* Record = Obj ? Obj->GetInteractionRecord() : nullptr;
	const APawn* Pawn = GetPawn();
	if (!Record || !Pawn) return FVector(0.f, 0.f, 0.f);
	const FVector Local = (Record->bTwoSided && Record->bOtherSide) ? -Record->LocalDirection : Record->LocalDirection;
	// Measured from the pawn and not the object, so the pawn faces parallel to the recorded
	// direction even when it stands a little off the point.
	return Pawn->Location + Obj->RotateToWorld(Local) * FacingReach;
}

// Steps through a list by value. Entry 0 asks for the first one; the result is 1 for an entry, 2
// past the end and 0 for no list, an empty one or an unknown value. With values 4 and 9, Entry
// goes 0, 4, 9 and then back to 0 with result 2.
INT ABaseCivilian::GetNextListEntry(AActor* List, INT& Entry, UBOOL& bEntryFlag)
{
	const TArray<FListPair>* Pairs = List ? List->GetListPairs() : nullptr;
	if (!Pairs) return 0;
	INT Next = 0;
	if (Entry != 0)
	{
		Next = -1;
		// The first match counts, so values in a list have to differ for the walk to move on.
		for (INT i = 0; i < Pairs->Num() && Next < 0; ++i)
			if ((*Pairs)(i).Value == Entry) Next = i + 1;
		if (Next < 0)
		{
			Entry = 0;
			return 0;
		}
		if (Next >= Pairs->Num())
		{
			Entry = 0;
			return 2;
		}
	}
	else if (Pairs->Num() == 0)
		return 0;
	Entry = (*Pairs)(Next).Value;
	bEntryFlag = ((*Pairs)(Next).Flags & 0x1) != 0;
	return 1;
}

// --- Script natives -----------------------------------------------------------------------

static void intABaseCivilianexecGetInteractionPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(AActor*, Obj)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(FVector, C ? C->GetInteractionPoint(Obj) : FVector(0.f, 0.f, 0.f))
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecGetInteractionPoint, 2288)

static void intABaseCivilianexecGetInteractionFacingPoint(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(AActor*, Obj)
	P_FINISH
	const ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(FVector, C ? C->GetInteractionFacingPoint(Obj) : FVector(0.f, 0.f, 0.f))
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecGetInteractionFacingPoint, 2289)

static void intABaseCivilianexecGetNextListEntry(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(AActor*, List)
	P_GET_REF(INT, Entry)
	P_GET_REF(UBOOL, bEntryFlag)
	P_FINISH
	ABaseCivilian* C = ABaseCivilian::FromScript(Self, Stack);
	P_RESULT(INT, C ? C->GetNextListEntry(List, Entry, bEntryFlag) : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intABaseCivilianexecGetNextListEntry, 2322)
