// The bodies of the script-side classes' events, bound by name: each reads
// its parameter block as the event's caller laid it out and hands over to the
// native class's own code.
#include "game/Rules/GameScriptClasses.h"

#include "core/Object/NativeRegistry.h"
#include "core/Object/ScriptMembers.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnProperty.h"
#include "core/Object/UnPropertyKinds.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/ActorFlags.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/PhysicsMover.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"

#include <cstring>

namespace
{
	// The parameter blocks, as the engine's callers of these events pass them.
	struct FPlayerTickParms { FLOAT DeltaTime; };
	struct FCalcViewParms
	{
		AActor* ViewActor;
		FVector CameraLocation;
		FRotator CameraRotation;
	};

	struct FChangeHandParms { AActor* Object; INT bNotAnItem; };
	struct FHudEventParms { INT Code; INT Flag; UObject* Object; };
	// The menu event that has the HUD choose its reticle again.
	const INT GHudEventHandObjectChanged = 4;

	template <class T> T* ParmsOf(FScriptFrame& Stack) { return reinterpret_cast<T*>(Stack.Locals); }

	void intAGHPlayerControllerexecInitInputSystem(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Stack;
		(void)Result;
		if (AEPlayerController* C = Cast<AEPlayerController>(Self)) C->InitInputSystem();
	}

	void intAGHPlayerControllerexecPlayerTick(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		AEPlayerController* C = Cast<AEPlayerController>(Self);
		FPlayerTickParms* P = ParmsOf<FPlayerTickParms>(Stack);
		if (C && P) C->PlayerTick(P->DeltaTime);
	}

	void intAGHPlayerControllerexecPlayerCalcView(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		AEPlayerController* C = Cast<AEPlayerController>(Self);
		FCalcViewParms* P = ParmsOf<FCalcViewParms>(Stack);
		if (C && P) C->CalcView(P->ViewActor, P->CameraLocation, P->CameraRotation);
	}

	// The player's mesh, left behind when the pawn steps up or down, sinks
	// back onto it fast enough that a stair's step is gone in a third of a second.
	constexpr FLOAT PlayerStepDampingFadeRate = 100.f;
	struct FStepDampingFadeParms { FLOAT ReturnValue; };

	void intAGHPlayerControllerexecStepDampingFadeOut(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Self;
		(void)Result;
		if (FStepDampingFadeParms* P = ParmsOf<FStepDampingFadeParms>(Stack)) P->ReturnValue = PlayerStepDampingFadeRate;
	}

	void intAGHPlayerControllerexecChangeHandObject(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		AEPlayerController* C = Cast<AEPlayerController>(Self);
		FChangeHandParms* P = ParmsOf<FChangeHandParms>(Stack);
		AEPawn* Pawn = C ? (C->PlayerPawn ? C->PlayerPawn : Cast<AEPawn>(C->Pawn)) : nullptr;
		if (!Pawn || !P) return;
		Pawn->HandItem = P->Object;
		// The HUD's reticle is the one of what the hands hold now.
		C->SendMenuEvent(GHudEventHandObjectChanged, 0, nullptr);
	}

	// The HUD is one of the player's menus: the code reaches it as a menu event.
	void intAGHPlayerControllerexecSendHudEvent(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		AEPlayerController* C = Cast<AEPlayerController>(Self);
		FHudEventParms* P = ParmsOf<FHudEventParms>(Stack);
		if (C && P) C->SendMenuEvent(P->Code, P->Flag, nullptr);
	}

	// Paused, the level stops: its clock, its actors and the mission's rules
	// wait (the level ticks nothing but the players' input while its pauser is set).
	void SetLevelPaused(UObject* Self, INT bPause)
	{
		AEPlayerController* C = Cast<AEPlayerController>(Self);
		if (C && C->LevelInfo) C->LevelInfo->Pauser = bPause ? 1 : 0;
	}

	struct FPauseParms { INT bPause; INT bNoSound; INT ReturnValue; };
	struct FPauseNotSoundParms { INT bPause; };
	struct FFlowPauseParms { INT bPause; INT ReturnValue; };
	struct FPausedParms { INT ReturnValue; };

	void intAGHPlayerControllerexecPauseGame(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		FPauseParms* P = ParmsOf<FPauseParms>(Stack);
		if (!P) return;
		SetLevelPaused(Self, P->bPause);
		P->ReturnValue = 1;
	}

	void intAGHPlayerControllerexecPauseGameNotSound(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		if (FPauseNotSoundParms* P = ParmsOf<FPauseNotSoundParms>(Stack)) SetLevelPaused(Self, P->bPause);
	}

	// The engine resumes through the same event when its answer is false, so it answers false.
	void intAGHPlayerControllerexecGameFlowSetPause(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		FFlowPauseParms* P = ParmsOf<FFlowPauseParms>(Stack);
		if (!P) return;
		SetLevelPaused(Self, P->bPause);
		P->ReturnValue = 0;
	}

	void intAGHPlayerControllerexecIsGamePaused(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		AEPlayerController* C = Cast<AEPlayerController>(Self);
		if (FPausedParms* P = ParmsOf<FPausedParms>(Stack)) P->ReturnValue = C && C->LevelInfo && C->LevelInfo->Pauser != 0;
	}

	void intAGHMoverexecGetBasePos(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Stack;
		AMover* M = Cast<AMover>(Self);
		if (!Result || !M) return;
		std::memcpy(Result, &M->BasePos, sizeof(FVector));
	}

	struct FActorEventParms { AActor* Other; };

	// The lift's seconds per key move, as the map set it (a second when unset or not positive).
	FLOAT LiftMoveTime(AMover* M)
	{
		const FLOAT* Seconds = appScriptMemberSlot<FLOAT>(M, TEXT("MoveTime"), UFloatProperty::StaticClass());
		return Seconds && *Seconds > 0.f ? *Seconds : 1.f;
	}

	// A key move from where the lift is now, so a move turned back half way
	// goes back from there.
	void StartLiftMove(AMover* M, BYTE Key)
	{
		if (M->KeyNum == Key && !M->HasFlag2(AF2_NoPhysicsRotation)) return;
		M->KeyNum = Key;
		M->OldPos = M->Location;
		M->OldRot = M->Rotation;
		M->PhysAlpha = 0.f;
		M->PhysRate = 1.f / LiftMoveTime(M);
		M->ActorFlags2 |= AF2_NoPhysicsRotation;
	}

	bool CarriesAPawn(const AMover* M)
	{
		for (INT i = 0; i < M->Attached.Num(); ++i)
			if (Cast<APawn>(M->Attached(i))) return true;
		return false;
	}

	void intAGHMoverexecAttach(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		AMover* M = Cast<AMover>(Self);
		FActorEventParms* P = ParmsOf<FActorEventParms>(Stack);
		if (M && P && Cast<APawn>(P->Other)) StartLiftMove(M, 1);
	}

	void intAGHMoverexecDetach(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		AMover* M = Cast<AMover>(Self);
		FActorEventParms* P = ParmsOf<FActorEventParms>(Stack);
		if (M && P && Cast<APawn>(P->Other) && !CarriesAPawn(M)) StartLiftMove(M, 0);
	}

	struct FEncroachingParms { AActor* Other; INT ReturnValue; };

	void intAGHMoverexecEncroachingOn(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Self;
		(void)Result;
		if (FEncroachingParms* P = ParmsOf<FEncroachingParms>(Stack)) P->ReturnValue = P->Other ? 1 : 0;
	}

#define GAME_EVENT(Class, Event) {TEXT("intA") TEXT(#Class) TEXT("exec") TEXT(#Event), &intA##Class##exec##Event}
	FNativeSymbol GGameNativeSymbols[] = {
		GAME_EVENT(GHPlayerController, InitInputSystem),
		GAME_EVENT(GHPlayerController, PlayerTick),
		GAME_EVENT(GHPlayerController, PlayerCalcView),
		GAME_EVENT(GHPlayerController, StepDampingFadeOut),
		GAME_EVENT(GHPlayerController, ChangeHandObject),
		GAME_EVENT(GHPlayerController, SendHudEvent),
		GAME_EVENT(GHPlayerController, PauseGame),
		GAME_EVENT(GHPlayerController, PauseGameNotSound),
		GAME_EVENT(GHPlayerController, GameFlowSetPause),
		GAME_EVENT(GHPlayerController, IsGamePaused),
		GAME_EVENT(GHMover, GetBasePos),
		GAME_EVENT(GHMover, Attach),
		GAME_EVENT(GHMover, Detach),
		GAME_EVENT(GHMover, EncroachingOn),
		{nullptr, nullptr},
	};
#undef GAME_EVENT
}

void* appFindGameNativeSymbol(const TCHAR* Symbol)
{
	return appFindNativeSymbolIn(GGameNativeSymbols, Symbol);
}

namespace
{
	// Binding by name asks every installed look-up; the game's goes in with the program.
	const UBOOL GGameSymbolsInstalled = appInstallNativeSymbolLookup(&appFindGameNativeSymbol);
}
