// The bodies of the script-side classes' events, bound by name: each reads
// its parameter block as the event's caller laid it out and hands over to the
// native class's own code.
#include "game/Rules/GameScriptClasses.h"

#include "core/Object/NativeRegistry.h"
#include "core/Object/UnClass.h"
#include "core/Object/UnProperty.h"
#include "core/Package/StaticClassRegistry.h"
#include "core/Script/ScriptFrame.h"
#include "game/Pawns/EPawn.h"
#include "game/Pawns/EPlayerController.h"
#include "game/Rules/TesseraGameInfo.h"

namespace
{
	// The parameter blocks, as the engine's callers of these events pass them.
	struct FLoginParms
	{
		FString Portal;
		FString Options;
		FString Error;
		APlayerController* ReturnValue;
	};
	struct FPlayerTickParms { FLOAT DeltaTime; };
	struct FCalcViewParms
	{
		AActor* ViewActor;
		FVector CameraLocation;
		FRotator CameraRotation;
	};

	struct FChangeHandParms { AActor* Object; INT bNotAnItem; };
	struct FHudEventParms { INT Code; INT Flag; UObject* Object; };

	template <class T> T* ParmsOf(FScriptFrame& Stack) { return reinterpret_cast<T*>(Stack.Locals); }

	void intAGHGameInfoexecLogin(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		ATesseraGameInfo* Game = Cast<ATesseraGameInfo>(Self);
		FLoginParms* P = ParmsOf<FLoginParms>(Stack);
		if (!Game || !P) return;
		P->ReturnValue = Game->Login(P->Portal, P->Options, P->Error);
	}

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

	// The pawn has no skeletal mesh whose step damping could fade: the view
	// follows the pawn's eyes at once, so there is nothing left to fade out.
	void intAGHPlayerControllerexecStepDampingFadeOut(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Self;
		(void)Stack;
		(void)Result;
	}

	void intAGHPlayerControllerexecChangeHandObject(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		AEPlayerController* C = Cast<AEPlayerController>(Self);
		FChangeHandParms* P = ParmsOf<FChangeHandParms>(Stack);
		AEPawn* Pawn = C ? (C->PlayerPawn ? C->PlayerPawn : Cast<AEPawn>(C->Pawn)) : nullptr;
		if (Pawn && P) Pawn->HandItem = P->Object;
	}

	// The HUD is one of the player's menus: the code reaches it as a menu event.
	void intAGHPlayerControllerexecSendHudEvent(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		AEPlayerController* C = Cast<AEPlayerController>(Self);
		FHudEventParms* P = ParmsOf<FHudEventParms>(Stack);
		if (C && P) C->SendMenuEvent(P->Code, P->Flag, nullptr);
	}

	void intAGHMoverexecGetBasePos(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Stack;
		if (!Result || !Self) return;
		UProperty* BasePos = Self->GetClass()->FindProperty(TEXT("BasePos"));
		FVector Base(0, 0, 0);
		if (BasePos && BasePos->Offset + static_cast<INT>(sizeof(FVector)) <= Self->GetClass()->GetInstanceSize())
			std::memcpy(&Base, reinterpret_cast<BYTE*>(Self) + BasePos->Offset, sizeof(FVector));
		std::memcpy(Result, &Base, sizeof(FVector));
	}

#define GAME_EVENT(Class, Event) {TEXT("intA") TEXT(#Class) TEXT("exec") TEXT(#Event), &intA##Class##exec##Event}
	FNativeSymbol GGameNativeSymbols[] = {
		GAME_EVENT(GHGameInfo, Login),
		GAME_EVENT(GHPlayerController, InitInputSystem),
		GAME_EVENT(GHPlayerController, PlayerTick),
		GAME_EVENT(GHPlayerController, PlayerCalcView),
		GAME_EVENT(GHPlayerController, StepDampingFadeOut),
		GAME_EVENT(GHPlayerController, ChangeHandObject),
		GAME_EVENT(GHPlayerController, SendHudEvent),
		GAME_EVENT(GHMover, GetBasePos),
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
