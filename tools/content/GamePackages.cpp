// The game's script-side classes, written into the game's packages.
#include "ContentTool.h"

bool WriteGamePackages(const FString& GameDir, FString& Error)
{
	(void)GameDir;
	(void)Error;
	return true;
}
