// Whether anything stands between the NPC's weapon and its own muzzle (a gun
// poked through a wall or a window): a breakable thing there is broken, and
// the soldier knows it may not fire from where it stands.
#include "ai/Controller/EAIController.h"
#include "ai/Controller/EAIControllerHost.h"
#include "ai/Goals/NpcWeapon.h"

#include "engine/Level/Pawn.h"
#include "game/Pawns/EAIPawn.h"
#include "game/Volumes/TakeDamageEvent.h"

namespace
{
	constexpr DWORD MuzzleTraceFlags = 0x20000;
	// The bit of the actor flag word the shooting code reads as "breakable".
	constexpr DWORD BreakableActorFlag = 0x8000;
	constexpr INT BreakDamage = 2000;
}

UBOOL AEAIController::WeaponLineCheck()
{
	FNpcWeaponLink* Link = appNpcWeaponLink();
	AActor* Weapon = EPawn ? (EPawn->HandItem ? EPawn->HandItem : EPawn->PrimaryWeapon) : nullptr;
	FNpcWeaponView View;
	if (!Link || !Weapon || !Host || !Link->Read(Weapon, 0.f, View)) return 0;
	FNavLineHit Hit;
	if (!Host->World->LineBlocked(Hit, Weapon->Location, View.Muzzle, FVector(0.f, 0.f, 0.f), MuzzleTraceFlags, Pawn)) return 0;
	if (Hit.Actor && (Hit.Actor->ActorFlags2 & BreakableActorFlag))
	{
		FTakeDamageParms Damage;
		Damage.Damage = BreakDamage;
		Damage.Instigator = Pawn;
		Damage.HitLocation = Hit.Location;
		appRaiseTakeDamage(Hit.Actor, Damage);
	}
	return 1;
}
