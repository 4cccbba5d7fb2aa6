// The player controller's script natives that reach outside the level: the
// view target, the entry level, key bindings, the engine's URL options and
// the saved default player's, console commands with their output, travel
// and the clipboard; and the actor's own console command.
#include "engine/Level/PlayerController.h"

#include "../Level/ActorNativeSupport.h"
#include "engine/Client/UnViewport.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Session/EngineLevel.h"
#include "engine/Session/GameEngine.h"
#include "engine/Session/SessionNatives.h"
#include "engine/Session/URL.h"

#include "core/Package/UnExporter.h"
#include "core/System/Shell.h"

namespace
{
	// A missing actor or level gives null, so callers need to test only the result.
	UEngine* EngineOf(AActor* Actor) { return Actor && Actor->Level ? Actor->Level->Engine : nullptr; }
	// An engine that is not a UGameEngine also comes out as null, and the natives that need one
	// then do nothing or return null.
	UGameEngine* GameEngineOf(AActor* Actor) { return Cast<UGameEngine>(EngineOf(Actor)); }
	// Section and file of the saved default player's options.
	const TCHAR* const DefaultPlayerSection = TEXT("DefaultPlayer");
	const TCHAR* const UserFile = TEXT("User");
}

// Never returns null: without a given target or a living pawn, the controller views from itself.
AActor* appPickViewTarget(APlayerController& Controller, AActor* Given)
{
	if (Given) return Given;
	if (Controller.Pawn && !Controller.Pawn->IsPendingDestroy()) return Controller.Pawn;
	return &Controller;
}

FString appDefaultPlayerOption(const TCHAR* Name)
{
	FURL URL;
	// Drops any options the constructor put in, so that only the saved section can answer.
	URL.Op.Empty();
	URL.AddOptionsFromIni(DefaultPlayerSection, UserFile);
	// Options are stored as "Name=value", so a query for "Team" looks for "Team=". An option that
	// is not there gives an empty string.
	return FString(URL.FindOptionValue(*(FString(Name) + TEXT("=")), TEXT("")));
}

static void intAPlayerControllerexecSetViewTarget(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	// A script call that leaves the target out arrives as null, which sends the view back to the
	// pawn or the controller.
	P_GET_OPT(AActor*, Target, nullptr)
	P_FINISH
	if (APlayerController* PC = NativeSelf<APlayerController>(Self, Stack)) PC->ViewTarget = appPickViewTarget(*PC, Target);
}

static void intAPlayerControllerexecGetEntryLevel(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	APlayerController* PC = NativeSelf<APlayerController>(Self, Stack);
	UGameEngine* Engine = GameEngineOf(PC);
	ULevel* Entry = Engine && Engine->GEntry ? Cast<ULevel>(Engine->GEntry->GetLevelObject()) : nullptr;
	// The script receives the actor in slot 0 of the entry level, or null when there is no entry
	// level or its list is empty.
	P_RESULT(AActor*, Entry && Entry->Actors.Num() ? Entry->Actors(0) : nullptr)
}

static void intAPlayerControllerexecResetKeyboard(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_FINISH
	APlayerController* PC = NativeSelf<APlayerController>(Self, Stack);
	// The player may be absent or something other than a viewport; the cast then gives null and no
	// bindings are reset.
	UViewport* Viewport = PC ? Cast<UViewport>(PC->Player) : nullptr;
	if (Viewport && Viewport->Input) UObject::ResetConfig(Viewport->Input->GetClass(), nullptr, 1);
}
IMPLEMENT_NATIVE_FUNCTION(intAPlayerControllerexecResetKeyboard, 544)

static void intAPlayerControllerexecUpdateURL(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FString, Name)
	P_GET(FString, Value)
	P_GET_OPT(UBOOL, bSave, 0)
	P_FINISH
	UGameEngine* Engine = GameEngineOf(NativeSelf<APlayerController>(Self, Stack));
	// The arguments have already been read, so returning here leaves the script frame complete.
	if (!Engine) return;
	// Name "Team" and Value "1" add the option "Team=1". Browse takes LastURL up again for a
	// "restart", so the change lasts without being saved.
	Engine->LastURL.AddOption(*(Name + TEXT("=") + Value));
	// Only the name is passed, so the option has to be in LastURL before this call. The section
	// and file are the ones appDefaultPlayerOption reads.
	if (bSave) Engine->LastURL.SaveOptionToIni(*Name, DefaultPlayerSection, UserFile);
}
IMPLEMENT_NATIVE_FUNCTION(intAPlayerControllerexecUpdateURL, 546)

static void intAPlayerControllerexecGetDefaultURL(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	P_GET(FString, Name)
	P_FINISH
	P_RESULT(FString, appDefaultPlayerOption(*Name))
}

static void intAPlayerControllerexecConsoleCommand(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FString, Command)
	P_FINISH
	FStringOutputDevice Output;
	APlayerController* PC = NativeSelf<APlayerController>(Self, Stack);
	// A controller with a player sends the command there and the engine is not tried afterwards,
	// since the result of Exec is not looked at. The engine is the choice only without a player.
	if (PC && PC->Player) PC->Player->Exec(*Command, Output);
	else if (UEngine* Engine = EngineOf(PC)) Engine->Exec(*Command, Output);
	// The script gets whatever the command wrote to Output; when nobody took the command, the text
	// is empty.
	P_RESULT(FString, Output.Text)
}

static void intAActorexecConsoleCommand(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_GET(FString, Command)
	P_FINISH
	FStringOutputDevice Output;
	// A plain actor has no player to ask, so the command goes straight to the engine.
	if (UEngine* Engine = EngineOf(NativeSelf<AActor>(Self, Stack))) Engine->Exec(*Command, Output);
	P_RESULT(FString, Output.Text)
}

static void intAPlayerControllerexecClientTravel(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FString, URL)
	P_GET(BYTE, TravelType)
	P_GET(UBOOL, bItems)
	P_FINISH
	APlayerController* PC = NativeSelf<APlayerController>(Self, Stack);
	UViewport* Viewport = PC ? Cast<UViewport>(PC->Player) : nullptr;
	// The script passes the travel type before bItems, but SetPendingTravel takes them the other
	// way round. Both convert to integers, so a swap could compile unnoticed. Without a viewport
	// no travel is requested.
	if (UEngine* Engine = Viewport ? EngineOf(PC) : nullptr) Engine->SetPendingTravel(Viewport, *URL, bItems, TravelType, nullptr);
}

static void intAPlayerControllerexecCopyToClipboard(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	P_GET(FString, Text)
	P_FINISH
	appClipboardCopy(*Text);
}

static void intAPlayerControllerexecPasteFromClipboard(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	// Read only to move the script frame past the argument.
	P_GET(FString, Ignored)
	P_FINISH
	constexpr INT Room = 4096;
	TCHAR Buffer[Room];
	// Whatever count the clipboard reports, the text ends inside the buffer.
	const INT Count = appClipboardPaste(Buffer, Room);
	// A count of 0 or less puts the terminator at 0 and gives an empty string, 10 puts it at 10,
	// and 4096 or more puts it at 4095, the last element.
	Buffer[Count <= 0 ? 0 : (Count < Room ? Count : Room - 1)] = 0;
	P_RESULT(FString, FString(Buffer))
}

namespace
{
	// ConsoleCommand is listed twice because the controller and the plain actor have separate
	// handlers, told apart by the class in the symbol.
	FNativeSymbol GPlayerSessionNativeSymbols[] = {
		ACTOR_NATIVE_SYMBOL(APlayerController, SetViewTarget)
		ACTOR_NATIVE_SYMBOL(APlayerController, GetEntryLevel)
		ACTOR_NATIVE_SYMBOL(APlayerController, ResetKeyboard)
		ACTOR_NATIVE_SYMBOL(APlayerController, UpdateURL)
		ACTOR_NATIVE_SYMBOL(APlayerController, GetDefaultURL)
		ACTOR_NATIVE_SYMBOL(APlayerController, ConsoleCommand)
		ACTOR_NATIVE_SYMBOL(APlayerController, ClientTravel)
		ACTOR_NATIVE_SYMBOL(APlayerController, CopyToClipboard)
		ACTOR_NATIVE_SYMBOL(APlayerController, PasteFromClipboard)
		ACTOR_NATIVE_SYMBOL(AActor, ConsoleCommand)
		{nullptr, nullptr}};
}

// Single entry point for both tables: the controller's is searched first, then the level
// information's.
void* appFindSessionNativeSymbol(const TCHAR* Symbol)
{
	if (FNativeHandler* Found = appFindNativeSymbolIn(GPlayerSessionNativeSymbols, Symbol)) return Found;
	return appFindLevelInfoSessionNativeSymbol(Symbol);
}
