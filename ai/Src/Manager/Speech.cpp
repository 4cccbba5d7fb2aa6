#include "ai/Manager/Speech.h"

#include "ai/Perception/ReferenceWalk.h"
#include "core/Base/OutputDevice.h"
#include "engine/Level/Pawn.h"

IMPLEMENT_CLASS(AESpeechDispatcher)

namespace
{
	UBOOL IsFree(const FSpeechLine& L) { return !(L.LineFlags & SPEECHLINE_Used) && L.LineName != NAME_None; }
}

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
		L.LineFlags |= SPEECHLINE_Used;
		bTaken = true;
	}
	for (INT i = 0; i < Speakers.Num(); ++i)
		if (Speakers(i) && Speakers(i) != Excluded)
			World.ResetInteraction(Speakers(i));
	return bTaken;
}

INT AESpeechDispatcher::ReplaceActorReference(AActor* Old, AActor* New)
{
	APawn* NewPawn = Cast<APawn>(New);
	for (INT i = 0; i < Speakers.Num(); ++i)
		if (Speakers(i) == Old)
			Speakers(i) = NewPawn;
	return Speakers.Num();
}

void AESpeechDispatcher::Serialize(FArchive& Ar)
{
	AActor::Serialize(Ar);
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
