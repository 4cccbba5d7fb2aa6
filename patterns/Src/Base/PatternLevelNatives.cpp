// The pattern's script natives that act on the level around its characters:
// actors found by tag, reached by index only, each reading its parameters in order.
#include "patterns/Base/EPattern.h"

#include "core/Object/NativeRegistry.h"
#include "core/Script/CoreNatives.h"
#include "engine/Level/Pawn.h"
#include "game/Volumes/TakeDamageEvent.h"

namespace
{
	// Enough to kill anything the game's damage handlers know.
	constexpr INT KillDamage = 2000;
	constexpr INT KillDamageType = 8;

	// Only pawns carry health: an actor without it counts as neither dead nor alive.
	APawn* LivingBody(AActor* A) { return Cast<APawn>(A); }
}

void AEPattern::KillActorByTag(FName Tag, FName GuardTag)
{
	// A guard that is already down means the scene this kill belongs to is over.
	if (GuardTag != NAME_None)
		if (const APawn* Guard = LivingBody(FindActorByTag(GuardTag)); Guard && Guard->Health < 1) return;
	AActor* Victim = FindActorByTag(Tag);
	const APawn* Body = LivingBody(Victim);
	// The dead are not killed twice: their death handlers would run again.
	if (!Body || Body->Health < 1) return;
	FTakeDamageParms Parms;
	Parms.Damage = KillDamage;
	Parms.DamageType = KillDamageType;
	appRaiseTakeDamage(Victim, Parms);
}

static void intAEPatternexecKillActorByTag(UObject* Self, FScriptFrame& Stack, void* Result)
{
	(void)Result;
	P_GET(FName, Tag)
	P_GET_OPT(FName, GuardTag, NAME_None)
	P_FINISH
	if (AEPattern* P = Cast<AEPattern>(Self ? Self : Stack.Object)) P->KillActorByTag(Tag, GuardTag);
}
IMPLEMENT_NATIVE_FUNCTION(intAEPatternexecKillActorByTag, 2252)
