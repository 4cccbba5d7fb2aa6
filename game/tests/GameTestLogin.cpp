// The game's rules sit above this library, so its tests log a player in with
// a login of their own: the script-side game's "Login" event brings the
// game's script-side controller and pawn in at the first player start.
#include "GameTestSupport.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/Actor.h"
#include "game/Pawns/PlayerSpawn.h"

namespace
{
	void intAGHGameInfoexecLogin(UObject* Self, FScriptFrame& Stack, void* Result)
	{
		(void)Result;
		AActor* Game = Cast<AActor>(Self);
		FLoginEventParms* P = reinterpret_cast<FLoginEventParms*>(Stack.Locals);
		if (!Game || !P) return;
		P->ReturnValue = appSpawnPlayerAt(Game->Level, appFindPlayerStart(Game->Level), gametest::ScriptClass(TEXT("GHPlayerController")),
			gametest::ScriptClass(TEXT("GHPawn")), P->Error);
	}

	FNativeSymbol GTestLoginSymbols[] = {
		{TEXT("intAGHGameInfoexecLogin"), &intAGHGameInfoexecLogin},
		{nullptr, nullptr},
	};

	void* FindTestLoginSymbol(const TCHAR* Symbol) { return appFindNativeSymbolIn(GTestLoginSymbols, Symbol); }

	const UBOOL GTestLoginInstalled = appInstallNativeSymbolLookup(&FindTestLoginSymbol);
}
