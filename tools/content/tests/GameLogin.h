// The game's login of a player as the level raises it: by name, with the
// event's parameter block, so the tests meet the login the engine calls.
#pragma once

#include "core/Object/UnFunction.h"
#include "core/Script/ScriptFrame.h"
#include "engine/Level/PlayerController.h"

namespace firstmapplay
{
	// The new player's controller, or none with the game's reason in Error.
	inline APlayerController* RaiseLogin(AActor* Game, FString& Error)
	{
		struct { FString Portal; FString Options; FString Error; APlayerController* ReturnValue; } Login{
			FString(), FString(TEXT("?Name=Player")), FString(), nullptr};
		UFunction* LoginEvent = Game ? Game->FindFunction(FName(TEXT("Login"))) : nullptr;
		if (!LoginEvent)
		{
			Error = TEXT("the game has no Login event");
			return nullptr;
		}
		appCallScriptEvent(Game, LoginEvent, &Login);
		Error = Login.Error;
		return Login.ReturnValue;
	}
}
