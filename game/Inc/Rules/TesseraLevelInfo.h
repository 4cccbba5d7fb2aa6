// ATesseraLevelInfo: the level information of the game's maps.
#pragma once

#include "engine/Level/LevelInfo.h"

class ATesseraLevelInfo : public ALevelInfo
{
	DECLARE_CLASS(ATesseraLevelInfo, ALevelInfo, 0, Tessera)
};
