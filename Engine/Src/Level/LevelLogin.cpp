// A player logging in: the game object makes the player controller from the
// URL's portal and options, then the level binds it to its viewport.
#include "engine/Level/Level.h"

#include "engine/Level/Info.h"
#include "engine/Level/LevelInfo.h"
#include "engine/Level/LevelServices.h"
#include "engine/Level/PlayerController.h"
#include "engine/Client/UnViewport.h"
#include "engine/Client/ActorInputSelector.h"
#include "core/Base/OutputDevice.h"
#include "core/Base/CoreGlobals.h"

namespace
{
	// The login options keep to the size of the game's option buffer (terminator included).
	constexpr INT LoginOptionsCapacity = 1024;
	constexpr DWORD LoginShowFlags = 0x3046680C;
	constexpr INT LoginRenderMode = 5;

	// An option that would overflow the buffer is left out whole: half an
	// option would mean something else to the game.
	void AppendOption(FString& Options, const FString& Option)
	{
		if (Options.Len() + 1 + Option.Len() >= LoginOptionsCapacity)
		{
			GLog->Logf(TEXT("Login option left out, the options are full: %s"), *Option);
			return;
		}
		Options += TEXT("?");
		Options += Option;
	}
}

FString ULevel::BuildLoginOptions(const FLevelURL& InURL) const
{
	FString Options;
	for (INT i = 0; i < InURL.Op.Num(); ++i) AppendOption(Options, InURL.Op(i));
	if (Services && Services->HasSwitch(TEXT("USECAMPOS"))) AppendOption(Options, FString(TEXT("USECAMPOS=True")));
	return Options;
}

APlayerController* ULevel::SpawnPlayActor(UPlayer* Player, const FLevelURL& InURL, FString& Error, INT PlayerIndex, INT Value)
{
	Error.Empty();
	ALevelInfo* Info = GetLevelInfo();
	AGameInfo* Game = Info ? Info->Game : nullptr;
	if (!Game)
	{
		Error = TEXT("The level has no game to log in to");
		return nullptr;
	}

	struct
	{
		FString Portal;
		FString Options;
		FString Error;
		APlayerController* ReturnValue;
	} Login{InURL.Portal, BuildLoginOptions(InURL), FString(), nullptr};
	Game->RaiseEvent(FName(TEXT("Login")), &Login);
	Error = Login.Error;
	APlayerController* Controller = Login.ReturnValue;
	if (!Controller || Controller->LoginLink == 0) return nullptr;

	UViewport* Viewport = Cast<UViewport>(Player);
	if (Viewport && Viewport->LocalPlayers && PlayerIndex >= 0 && PlayerIndex < Viewport->LocalPlayers->Num())
		Viewport->LocalPlayers->SetControllerWithId(static_cast<BYTE>(PlayerIndex), Controller, static_cast<BYTE>(Value));
	Controller->SetPlayer(Player);

	struct { APlayerController* Controller; } Enemy{Controller};
	Info->RaiseEvent(FName(TEXT("AISetPlayerAsEnemy")), &Enemy);
	Controller->ShowFlags = LoginShowFlags;
	Controller->RenderMode = LoginRenderMode;
	Controller->RaiseEvent(FName(TEXT("PlayerGiven")));
	return Controller;
}
