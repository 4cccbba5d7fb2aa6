/*
 * Activates the level's AI zones in one pass for script: the native reads the instigator and the
 * key, and the function behind it picks the zones and activates them.
 */
#include "gameplay/Rules/AIZoneActivation.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/AIZone.h"
#include "engine/Level/Level.h"
#include "engine/Level/LevelInfo.h"
#include "gameplay/Rules/TesseraGameInfo.h"

#include "../GameplayNatives.h"

void appActivateAIZones(ALevelInfo* Info, APawn* Instigator, INT Key)
{
	if (!Info) return;
	// The key counts on a co-op map only; elsewhere it is ignored.
	const UBOOL bByKey = Info->IsCoopMap();
	// A zone's alarm can trigger actors that change the list: walk a copy.
	const TArray<AEAIZone*> Zones = Info->AIZones;
	for (INT i = 0; i < Zones.Num(); ++i)
	{
		AEAIZone* Zone = Zones(i);
		if (!Zone || Zone->IsPendingDelete() || !Zone->IsGameActivated()) continue;
		if (bByKey && !Zone->HasActivationKey(Key)) continue;
		// Without an instigator, or with one that was no pawn and became null in the cast, the
		// zone's own location is used.
		const FVector Where = Instigator ? Instigator->Location : Zone->Location;
		Zone->Activate(0, 0, Where, 0, Instigator);
	}
}

static void intATesseraGameInfoexecActivateAIZones(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(UObject*, Instigator)
	P_GET(INT, Key)
	P_FINISH
	if (ATesseraGameInfo* Game = GameplayNativeSelf<ATesseraGameInfo>(Self, Stack)) appActivateAIZones(Game->LevelInfo, Cast<APawn>(Instigator), Key);
}
IMPLEMENT_NATIVE_FUNCTION(intATesseraGameInfoexecActivateAIZones, 2347)
