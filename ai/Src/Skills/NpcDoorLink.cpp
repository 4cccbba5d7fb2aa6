/*
 * Holds one shared door link, null until set, never deleted here.
 */
#include "ai/Skills/NpcDoorLink.h"

namespace
{
	FNpcDoorLink* GDoorLink = nullptr;
}

void appSetNpcDoorLink(FNpcDoorLink* Link) { GDoorLink = Link; }
FNpcDoorLink* appNpcDoorLink() { return GDoorLink; }
