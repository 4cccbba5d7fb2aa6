#include "engine/Render/RenderGlobals.h"

UBOOL GIsSaveGame = 0;

INT appTextureLODBias(INT Group)
{
	// The client keeps no bias table yet: every group starts at level 0.
	(void)Group;
	return 0;
}

UBOOL appDeviceDrawsHighEndTextures()
{
	// The render device answers no capability questions yet; nothing is dropped.
	return 1;
}
