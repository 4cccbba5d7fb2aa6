#include "audio/MusicScript.h"
#include "audio/EMusic.h"

#include "core/Object/NativeRegistry.h"
#include "core/Object/ScriptMembers.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnFunction.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Audio/ActorSound.h"
#include "engine/Audio/Sound.h"
#include "engine/Level/Level.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Rules/ScriptClassBuilder.h"

namespace
{
	const TCHAR* const IdleState = TEXT("Idle");
	const TCHAR* const FightState = TEXT("s_FightA");
	const TCHAR* const EmptyState = TEXT("s_Empty");
	constexpr BYTE MusicKind = 4;

	UBOOL IsAnyNpcAlerted(const AEMusic& Music)
	{
		for (INT i = 0; i < Music.Pawns.Num(); ++i)
		{
			// The list is gathered once: a pawn the level no longer holds is not read at all.
			AEAIPawn* P = Music.Pawns(i);
			if (!P || !Music.Level || Music.Level->Actors.FindItemIndex(static_cast<AActor*>(P)) == INDEX_NONE) continue;
			if (!P->IsPendingDelete() && P->ControllerLink && Music.IsPawnAvailable(P) && P->ControllerLink->IsPatternAlerted())
				return 1;
		}
		return 0;
	}

	void intAGHMusicexecTick(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Stack;
		(void)Result;
		AEMusic* Music = Cast<AEMusic>(Self);
		FName* Playing = Music ? appScriptMemberSlot<FName>(Music, TEXT("PlayingState"), UNameProperty::StaticClass()) : nullptr;
		if (!Playing || Music->IsPendingDelete()) return;
		// Whatever played was stopped with the rest: the next state starts its music again.
		if (Music->IsInState(FName(EmptyState)))
		{
			*Playing = NAME_None;
			return;
		}
		const UBOOL bFight = IsAnyNpcAlerted(*Music);
		const FName Wanted(bFight ? FightState : IdleState);
		if (!Music->IsInState(Wanted)) Music->GotoState(Wanted);
		if (*Playing == Wanted) return;
		// The music that played is not stopped: the new theme takes over on its channel at a part boundary.
		USound* const* Sound = appScriptMemberSlot<USound*>(Music, bFight ? TEXT("FightMusic") : TEXT("IdleMusic"), UObjectProperty::StaticClass());
		if (Sound && *Sound && appActorPlaySound(Music, *Sound, MusicKind)) *Playing = Wanted;
	}

	FNativeSymbol GMusicSymbols[] = {
		{TEXT("intAGHMusicexecTick"), &intAGHMusicexecTick},
		{nullptr, nullptr},
	};

	void* FindMusicSymbol(const TCHAR* Symbol) { return appFindNativeSymbolIn(GMusicSymbols, Symbol); }

	const UBOOL GMusicSymbolsInstalled = appInstallNativeSymbolLookup(&FindMusicSymbol);
}

UClass* appBuildLevelMusicClass(UObject* Package, FString& Error)
{
	UClass* Class = appNewGameScriptClass(Package, {LEVEL_MUSIC_CLASS, TEXT("AEMusic")}, Error);
	if (!Class) return nullptr;
	FScriptClassBuilder B(Package, Class);
	B.ObjectProperty(Class, TEXT("FightMusic"), USound::StaticClass(), CPF_Edit);
	B.ObjectProperty(Class, TEXT("IdleMusic"), USound::StaticClass(), CPF_Edit);
	// The state whose music was last started; none after a restore.
	B.Property<UNameProperty>(Class, TEXT("PlayingState"), 0);
	B.Property<UFloatProperty>(B.Event(TEXT("Tick")), TEXT("DeltaTime"), SCRIPTPARM_In);
	for (const TCHAR* State : {IdleState, FightState, EmptyState}) B.State(State);
	B.Finish();
	return Class;
}
