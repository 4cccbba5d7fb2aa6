/*
 * Sorts the statically registered classes into start-up groups by name and package, and registers
 * one group at a time by calling the accessor of each class in it.
 */
#include "launch/ClassGroups.h"

#include "core/Base/CharFunctions.h"
#include "core/Object/NativeTables.h"
#include "core/Package/StaticClassRegistry.h"

namespace
{
	UBOOL Is(const ANSICHAR* A, const ANSICHAR* B) { return appStricmpAnsi(A, B) == 0; }
}

// The order of the tests matters: the client and render-device names are taken out before the
// package test could claim them for the engine group. Names compare without regard to case.
EClassGroup appClassGroupOf(const ANSICHAR* Name, const ANSICHAR* Package)
{
	if (Is(Name, "UGameEngine")) return CLASSGROUP_GameEngine;
	if (Is(Name, "UClient")) return CLASSGROUP_Client;
	if (Is(Name, "URenderDevice") || Is(Package, "D3DDrv")) return CLASSGROUP_RenderDevice;
	if (Is(Package, "Engine") && !Is(Name, "UESList") && !Is(Name, "UEListNode")) return CLASSGROUP_Engine;
	return CLASSGROUP_Game;
}

INT appRegisterClassGroup(EClassGroup Group)
{
	INT Count = 0;
	// The Direct3D device goes before the interface it implements.
	for (INT Pass = 0; Pass < 2; ++Pass)
		for (INT Row = 0; Row < appStaticClassCount(); ++Row)
		{
			const FStaticClassRow* R = appStaticClassAt(Row);
			if (appClassGroupOf(R->Name, R->Package) != Group) continue;
			// Pass 0 takes the D3DDrv rows, pass 1 the rest; other groups finish in pass 0, so no
			// row is counted twice.
			if (Group == CLASSGROUP_RenderDevice && (Pass == 0) != Is(R->Package, "D3DDrv")) continue;
			if (Group != CLASSGROUP_RenderDevice && Pass == 1) continue;
			appStaticClassAccessor(Row)();
			++Count;
		}
	return Count;
}
