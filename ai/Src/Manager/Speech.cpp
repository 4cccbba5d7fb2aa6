/*
 * Hands out speech lines to a group of pawns; a line that was taken carries a used flag and is
 * passed over from then on. FindFor gives the first dispatcher in the actor list that has the pawn
 * among its speakers, HasLine tells whether a free line fits a wish, and TakeLine uses one up,
 * looks up its conversation by name and resets the other speakers. A line without a name never
 * counts as free.
 */
#include "ai/Manager/Speech.h"

#include "ai/Perception/ReferenceWalk.h"
#include "core/Base/OutputDevice.h"
#include "core/Object/NativeMembers.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnProperty.h"
#include "engine/Level/Pawn.h"

#include <cstddef>

IMPLEMENT_CLASS(AESpeechDispatcher)

namespace
{
	UBOOL IsFree(const FSpeechLine& L) { return !(L.LineFlags & SPEECHLINE_Used) && L.LineName != NAME_None; }
}

void AESpeechDispatcher::StaticConstructor()
{
	// A dispatcher a designer placed keeps its lines and speakers in the map and in saved games.
	const FNativeMember LineMembers[] = {
		{TEXT("LineName"), static_cast<INT>(offsetof(FSpeechLine, LineName)), NMK_Name},
		{TEXT("LineKind"), static_cast<INT>(offsetof(FSpeechLine, LineKind)), NMK_Byte},
		{TEXT("LineFlags"), static_cast<INT>(offsetof(FSpeechLine, LineFlags)), NMK_Int},
	};
	// The struct has to exist before the array property, because the element property, at offset 0
	// of each entry, is built on it.
	UStruct* Line = appMakeNativeMemberStruct(GetClass(), TEXT("SpeechLine"), LineMembers, appNativeMemberCount(LineMembers),
		static_cast<INT>(sizeof(FSpeechLine)));
	UArrayProperty* LineList = appRegisterNativeProperty<UArrayProperty>(GetClass(), TEXT("Lines"), CPP_PROPERTY_OFFSET(Lines), TEXT(""), CPF_Edit);
	appRegisterStructProperty(LineList, TEXT("LinesElement"), 0, Line, TEXT(""), CPF_Edit);
	const FNativeMember Members[] = {
		{TEXT("Speakers"), CPP_PROPERTY_OFFSET(Speakers), NMK_ObjectArray, 1, APawn::StaticClass()},
		{TEXT("DispatcherFlags"), CPP_PROPERTY_OFFSET(DispatcherFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

// Unlike TakeLine, this answers false while bit 0 of DispatcherFlags is clear, and a wish for any
// kind accepts every free line. True for such a wish therefore does not promise that TakeLine will
// find one.
UBOOL AESpeechDispatcher::HasLine(BYTE& WantedKind) const
{
	if (!(DispatcherFlags & 1u))
		return false;
	for (INT i = 0; i < Lines.Num(); ++i)
	{
		const FSpeechLine& L = Lines(i);
		if (IsFree(L) && (WantedKind == SPEECHKIND_Any || L.LineKind == SPEECHKIND_Any || L.LineKind == WantedKind))
			return true;
	}
	return false;
}

UBOOL AESpeechDispatcher::TakeLine(FSpeechWorld& World, APawn* Excluded, BYTE& WantedKind, UObject*& Out)
{
	UBOOL bTaken = false;
	for (INT i = 0; i < Lines.Num() && !bTaken; ++i)
	{
		FSpeechLine& L = Lines(i);
		// A wish for any kind is served only by a line of the any kind.
		if (!IsFree(L) || (L.LineKind != SPEECHKIND_Any && L.LineKind != WantedKind))
			continue;
		if (UObject* Found = World.FindConversation(L.LineName))
			Out = Found;
		// The line is used up even when no conversation was found: Out then keeps the caller's
		// value and the result is still true.
		L.LineFlags |= SPEECHLINE_Used;
		bTaken = true;
	}
	// Runs whether or not a line was taken.
	for (INT i = 0; i < Speakers.Num(); ++i)
		if (Speakers(i) && Speakers(i) != Excluded)
			World.ResetInteraction(Speakers(i));
	return bTaken;
}

INT AESpeechDispatcher::ReplaceActorReference(AActor* Old, AActor* New)
{
	// A null or non-pawn New leaves null in the slot, which TakeLine skips.
	APawn* NewPawn = Cast<APawn>(New);
	for (INT i = 0; i < Speakers.Num(); ++i)
		if (Speakers(i) == Old)
			Speakers(i) = NewPawn;
	return Speakers.Num();
}

void AESpeechDispatcher::Serialize(FArchive& Ar)
{
	AActor::Serialize(Ar);
	// Stored through its members; the walk is for the collector's passes.
	if (Ar.IsLoading() || Ar.IsSaving()) return;
	for (INT i = 0; i < Speakers.Num(); ++i)
		appWalkReference(Ar, Speakers(i));
}

AESpeechDispatcher* AESpeechDispatcher::FindFor(const TArray<AActor*>& Actors, const APawn* Pawn)
{
	if (!Pawn)
		return nullptr;
	for (INT i = 0; i < Actors.Num(); ++i)
		if (AESpeechDispatcher* D = Cast<AESpeechDispatcher>(Actors(i)))
			if (D->Speakers.ContainsItem(const_cast<APawn*>(Pawn)))
				return D;
	return nullptr;
}
