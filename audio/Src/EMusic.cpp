/*
 * Gathers a level's AI pawns when play begins and answers whether one of them is free to count
 * towards the level's music. The music tick walks that list and asks IsPawnAvailable about its
 * pawns, and scripts reach the same test through native 1667. Static initialisers hook the class
 * and its flag reader into the engine while the module loads.
 */
#include "audio/EMusic.h"

#include "core/Object/NativeMembers.h"
#include "core/Object/ScriptMembers.h"
#include "core/Object/NativeRegistry.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/Level.h"
#include "engine/Level/PlayerController.h"
#include "engine/Session/UnEngine.h"
#include "game/Pawns/EAIPawn.h"
#include "engine/Audio/MusicLink.h"
#include "engine/Level/LevelInfo.h"

IMPLEMENT_CLASS(AEMusic)

namespace
{
	const UBOOL GMusicInstalled = appInstallStaticClassAccessor(TEXT("AEMusic"), &AEMusic::StaticClass);

	UBOOL ReadMusicFlags(const AActor* Actor, DWORD& Flags)
	{
		const AEMusic* Music = Cast<AEMusic>(const_cast<AActor*>(Actor));
		if (!Music) return 0;
		Flags = Music->MusicFlags;
		return 1;
	}

	const FMusicFlagsReader GMusicReaderInstalled = appInstallMusicFlagsReader(&ReadMusicFlags);
}

void AEMusic::StaticConstructor()
{
	const FNativeMember Members[] = {
		{TEXT("MusicFlags"), CPP_PROPERTY_OFFSET(MusicFlags), NMK_Int},
	};
	appRegisterNativeMembers(GetClass(), Members, appNativeMemberCount(Members));
}

AEMusic* appLevelMusicActor(ALevelInfo* Info)
{
	UObject* const* Slot = appScriptMemberSlot<UObject*>(Info, TEXT("MusicActor"), UObjectProperty::StaticClass());
	return Slot ? Cast<AEMusic>(*Slot) : nullptr;
}

void AEMusic::PostBeginPlay()
{
	AActor::PostBeginPlay();
	ActorFlags3 |= AF3_NeverDormant;
	if (!Level) return;
	// Taken once: pawns spawned later are not added and entries are not removed here, so a reader
	// must check that a pawn is still in the level before touching it.
	for (INT i = 0; i < Level->Actors.Num(); ++i)
		if (AEAIPawn* P = Cast<AEAIPawn>(Level->Actors(i))) Pawns.AddItem(P);
}

UBOOL AEMusic::IsPawnAvailable(AEAIPawn* Pawn) const
{
	if (!Pawn) return 0;
	// Busy: the NPC's second state bit with its controller's pattern answering
	// for it (the pawn's own state query).
	DWORD PatternFlags = 0;
	const UBOOL Busy = (Pawn->AIPawnFlags & AIPF_SkipCrowd) && Pawn->GetControllerPatternFlags(PatternFlags);
	const UEngine* Engine = GTheEngine;
	if (!Engine || !Engine->IsSyncSessionActive()) return !Busy;
	APawn* Local = nullptr;
	// A player's controller without a pawn leaves Local null, so the search goes on to the next
	// one.
	for (INT i = 0; Level && i < Level->Actors.Num() && !Local; ++i)
		if (APlayerController* C = Cast<APlayerController>(Level->Actors(i)); C && C->Player) Local = C->Pawn;
	const TArray<UObject*> Listed = Pawn->GetListedActors();
	// In a sync session a pawn that isn't busy still counts only if it lists the local player's
	// pawn; with no such pawn the answer is 0.
	return Local && Listed.FindItemIndex(Local) != INDEX_NONE && !Busy;
}

static void intAEMusicexecIsPawnAvailable(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(UObject*, Target)
	P_FINISH
	const AEMusic* Music = Cast<AEMusic>(Self);
	const UBOOL Available = Music && Music->IsPawnAvailable(Cast<AEAIPawn>(Target));
	if (Result) *static_cast<UBOOL*>(Result) = Available;
}
IMPLEMENT_NATIVE_FUNCTION(intAEMusicexecIsPawnAvailable, 1667)
