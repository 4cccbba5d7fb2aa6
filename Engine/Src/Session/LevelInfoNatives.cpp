// The level information's script natives: the level's URL as text, the
// rumble events of the first player, the head-set query and the hooks the
// game's level information fills in.
#include "engine/Level/LevelInfo.h"

#include "../Level/ActorNativeSupport.h"
#include "engine/Level/Level.h"
#include "engine/Level/Pawn.h"
#include "engine/Level/PlayerController.h"
#include "engine/Session/EngineServices.h"
#include "engine/Session/SessionNatives.h"
#include "engine/Session/UnEngine.h"
#include "engine/Session/URL.h"

#include "core/Base/CoreGlobals.h"
#include "core/Base/Parse.h"
#include "core/System/ConfigCache.h"
#include "core/System/StartUp.h"

namespace
{
	// Copies the level's stored address into an FURL so that ToString can format it. These fields
	// are all overwritten, so nothing the FURL constructor put in them reaches the text.
	FURL URLOf(const FLevelURL& L)
	{
		FURL U;
		U.Protocol = L.Protocol;
		U.Host = L.Host;
		U.Port = L.Port;
		U.Map = L.Map;
		U.Op = L.Op;
		U.Portal = L.Portal;
		U.Valid = L.Valid;
		return U;
	}

	// The game's first player, whose controller the rumble events reach.
	APlayerController* FirstPlayer(ALevelInfo& Info)
	{
		// Slot order decides who is first. Without a level or a controller the result is null, and
		// the rumble natives then raise no event.
		if (!Info.Level) return nullptr;
		for (INT i = 0; i < Info.Level->Actors.Num(); ++i)
			if (APlayerController* PC = Cast<APlayerController>(Info.Level->Actors(i))) return PC;
		return nullptr;
	}

	// Shared body of the two rumble natives. The event name comes in through a function because a
	// string literal cannot be a template argument.
	template <const TCHAR* (*EventName)()> void RumbleNative(UObject* Self, FScriptFrame& Stack)
	{
		// RaiseEvent gets the address of this block, so the order and types of its fields must
		// match the parameters of the script event.
		struct FRumbleParms { INT A, B, C; } Parms{};
		// The arguments are taken off the script frame before Self or the player is looked at, so
		// the frame is consumed even when nobody is there to notify.
		P_GET(INT, A)
		P_GET(INT, B)
		P_GET(INT, C)
		P_FINISH
		Parms = {A, B, C};
		ALevelInfo* Info = NativeSelf<ALevelInfo>(Self, Stack);
		if (APlayerController* Player = Info ? FirstPlayer(*Info) : nullptr) Player->RaiseEvent(FName(EventName()), &Parms);
	}
	const TCHAR* RumbleShakeName() { return TEXT("RumbleShake"); }
	const TCHAR* RumbleVibrateName() { return TEXT("RumbleVibrate"); }
}

// Decides in order: with the NET switch the configuration answers; without an active sync session
// or a network bridge the answer is yes; in a session it is yes only if no player lacks voice.
UBOOL ALevelInfo::IsHeadSetPresent()
{
	if (appParseParam(appCmdLine(), TEXT("NET")))
	{
		// 1 is the answer when there is no configuration to ask.
		UBOOL Present = 1;
		if (GConfig) GConfig->GetBool(TEXT("Init"), TEXT("HeadSetPresent"), Present);
		return Present;
	}
	FEngineNetworkBridge* Bridge = appEngineServices().Network;
	if (!GTheEngine || !GTheEngine->IsSyncSessionActive() || !Bridge) return 1;
	TArray<UBOOL> Voice;
	// A session whose flags cannot be fetched counts as having no head set, whereas no session at
	// all counts as having one.
	if (!Bridge->GetPlayerVoiceFlags(Voice)) return 0;
	// One player without voice is enough: flags 1, 1, 0 give 0. An empty list passes the loop and
	// gives 1.
	for (UBOOL HasVoice : Voice)
		if (!HasVoice) return 0;
	return 1;
}

// This handler has no native number of its own and is found through its entry in the symbol table
// below.
static void intALevelInfoexecGetLocalURL(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ALevelInfo* Info = NativeSelf<ALevelInfo>(Self, Stack);
	// The script gets an empty string when Self is not a level information or has no level.
	P_RESULT(FString, Info && Info->Level ? URLOf(Info->Level->URL).ToString(0) : FString())
}

static void intALevelInfoexecGetAddressURL(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ALevelInfo* Info = NativeSelf<ALevelInfo>(Self, Stack);
	// Host "game" with port 7777 gives "game:7777"; an empty host still leaves the colon, as
	// ":7777".
	P_RESULT(FString, Info && Info->Level ? FString::Printf(TEXT("%s:%i"), *Info->Level->URL.Host, Info->Level->URL.Port) : FString())
}

static void intALevelInfoexecReserved(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Self;
	(void)Result;
	// The arguments are read although nothing uses them: the script frame has to move past them,
	// or execution would resume in the middle of the call.
	P_GET(BYTE, Kind)
	P_GET(INT, Value)
	P_FINISH
}
// Compiled script calls the native by this number, so it must agree with the script declaration
// and not be shared with another native.
IMPLEMENT_NATIVE_FUNCTION(intALevelInfoexecReserved, 1382)

static void intALevelInfoexecMarkControllersOf(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Object)
	P_FINISH
	if (ALevelInfo* Info = NativeSelf<ALevelInfo>(Self, Stack)) Info->MarkControllersOf(Object);
}
IMPLEMENT_NATIVE_FUNCTION(intALevelInfoexecMarkControllersOf, 1383)

static void intALevelInfoexecApplyDoorSwitch(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, Key)
	P_GET(INT, Quiet)
	P_FINISH
	if (ALevelInfo* Info = NativeSelf<ALevelInfo>(Self, Stack)) Info->ApplyDoorSwitch(Key, Quiet);
}
IMPLEMENT_NATIVE_FUNCTION(intALevelInfoexecApplyDoorSwitch, 1384)

static void intALevelInfoexecRumbleShake(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	RumbleNative<&RumbleShakeName>(Self, Stack);
}
IMPLEMENT_NATIVE_FUNCTION(intALevelInfoexecRumbleShake, 1385)

static void intALevelInfoexecRumbleVibrate(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	RumbleNative<&RumbleVibrateName>(Self, Stack);
}
IMPLEMENT_NATIVE_FUNCTION(intALevelInfoexecRumbleVibrate, 1386)

static void intALevelInfoexecForwardToInterface(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(INT, Value)
	P_FINISH
	if (ALevelInfo* Info = NativeSelf<ALevelInfo>(Self, Stack)) Info->ForwardToInterface(Value);
}
IMPLEMENT_NATIVE_FUNCTION(intALevelInfoexecForwardToInterface, 1387)

// The pattern's name, the label and the instigator.
static void intALevelInfoexecSendPatternEvent(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, Pattern)
	P_GET(FName, Label)
	P_GET(APawn*, Instigator)
	P_FINISH
	if (ALevelInfo* Info = NativeSelf<ALevelInfo>(Self, Stack)) Info->SendPatternLabel(Pattern, Label, Instigator);
}
IMPLEMENT_NATIVE_FUNCTION(intALevelInfoexecSendPatternEvent, 1541)

static void intALevelInfoexecIsHeadSetPresent(UObject* Self, FScriptFrame& Stack, void* Result)
{
	P_FINISH
	ALevelInfo* Info = NativeSelf<ALevelInfo>(Self, Stack);
	// Without a valid Self the answer is 0, unlike the 1 that IsHeadSetPresent gives outside a
	// session.
	P_RESULT(UBOOL, Info ? Info->IsHeadSetPresent() : 0)
}
IMPLEMENT_NATIVE_FUNCTION(intALevelInfoexecIsHeadSetPresent, 2520)

namespace
{
	// A handler needs an entry here to be found by name. The null pair marks the end, so new
	// entries go before it.
	FNativeSymbol GLevelInfoSessionNativeSymbols[] = {
		ACTOR_NATIVE_SYMBOL(ALevelInfo, GetLocalURL)
		ACTOR_NATIVE_SYMBOL(ALevelInfo, GetAddressURL)
		ACTOR_NATIVE_SYMBOL(ALevelInfo, Reserved)
		ACTOR_NATIVE_SYMBOL(ALevelInfo, MarkControllersOf)
		ACTOR_NATIVE_SYMBOL(ALevelInfo, ApplyDoorSwitch)
		ACTOR_NATIVE_SYMBOL(ALevelInfo, RumbleShake)
		ACTOR_NATIVE_SYMBOL(ALevelInfo, RumbleVibrate)
		ACTOR_NATIVE_SYMBOL(ALevelInfo, ForwardToInterface)
		ACTOR_NATIVE_SYMBOL(ALevelInfo, SendPatternEvent)
		ACTOR_NATIVE_SYMBOL(ALevelInfo, IsHeadSetPresent)
		{nullptr, nullptr}};
}

// appFindSessionNativeSymbol comes here after its own table has no match.
void* appFindLevelInfoSessionNativeSymbol(const TCHAR* Symbol)
{
	return appFindNativeSymbolIn(GLevelInfoSessionNativeSymbols, Symbol);
}
