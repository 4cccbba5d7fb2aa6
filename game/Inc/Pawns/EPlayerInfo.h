// AEPlayerInfo: the player's identity. The player controller keeps it and
// sends its name as the PLAYERNAME= travel option; its behaviour is script.
#pragma once

#include "engine/Level/Actor.h"
#include "core/Base/Strings.h"

class AEPlayerInfo : public AActor
{
	DECLARE_CLASS(AEPlayerInfo, AActor, 0, Tessera)
	void StaticConstructor();

	FString PlayerName;
	INT ScriptValue = 0;
};
