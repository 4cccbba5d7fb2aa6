/*
 * Stores a single shared weapon link, null until one is set.
 */
#include "ai/Goals/NpcWeapon.h"

namespace
{
	FNpcWeaponLink* GWeaponLink = nullptr;
}

void appSetNpcWeaponLink(FNpcWeaponLink* Link) { GWeaponLink = Link; }
FNpcWeaponLink* appNpcWeaponLink() { return GWeaponLink; }
