/*
 * Holds the current level gameplay object, which other code may replace; installing null puts the
 * built-in default back.
 */
#include "game/Rules/TesseraLevelGameplay.h"

namespace
{
	FTesseraLevelGameplay GDefaultLevelGameplay;
	FTesseraLevelGameplay* GLevelGameplay = &GDefaultLevelGameplay;
}

FTesseraLevelGameplay& appTesseraLevelGameplay()
{
	return *GLevelGameplay;
}

void appInstallTesseraLevelGameplay(FTesseraLevelGameplay* Gameplay)
{
	GLevelGameplay = Gameplay ? Gameplay : &GDefaultLevelGameplay;
}
